"""A Norlen client: a message-only window, its message loop, and decoded events."""

import collections
import ctypes
import dataclasses
import itertools
import time
from typing import Optional, Tuple

from . import native as n


@dataclasses.dataclass(frozen=True)
class Notification:
    """One WM_QZNOTIFY, decoded by the kind that the pull returned.

    kind 0 has no id; kinds 1-4 and 9 carry values; kinds 0, 5, 8, 9 a text; kind 10 is a text
    of its own (`data` holds its bytes, zero bytes included; None when it was already gone)."""
    kind: int
    slot: int  # ring slot, or the text id for kind 10
    id: Optional[str] = None
    key: Optional[str] = None
    values: Tuple[int, ...] = ()
    text: Optional[str] = None
    data: Optional[bytes] = None


@dataclasses.dataclass(frozen=True)
class Answer:
    """The answer of one query, copied out of the library (its result is released already)."""
    cookie: int
    value: int
    head: bytes  # 28 bytes
    rebuild: str
    rec_count: int
    count: int
    rec_size: int
    records: Tuple[bytes, ...]


@dataclasses.dataclass(frozen=True)
class Snapshot:
    count: int
    reset_seed: int
    header: n.MsgHeader
    records: Tuple[bytes, ...]


class NorlenError(RuntimeError):
    pass


_class_numbers = itertools.count(1)


class Client:
    """Starts the library on a message-only window of the calling thread; stop it with close()
    or a `with` block. Every call, and iterating events(), must happen on that thread: the
    library posts to the window, and only its thread receives the messages.

    Records are pulled and texts taken as soon as their message is dispatched (the ring keeps
    no read position: a record left for 1,024 further ones is gone). Answers are read and
    released on their message unless auto_release is False; then answer() and release() are
    the caller's."""

    def __init__(self, name="python client", library=None, check_interval=5.0,
                 auto_release=True, encoding="latin-1", native=None):
        self.native = native or n.Native(library)
        self.lib = self.native.lib
        self.win = self.native.win
        self.encoding = encoding
        self.auto_release = auto_release
        self.check_interval = check_interval
        self._pending = collections.deque()
        self._hwnd = None
        # The window procedure must outlive the window: ctypes frees a callback with its object.
        self._wndproc = n.WNDPROC(self._window_procedure)
        self._class_name = b"NorlenPython%d" % next(_class_numbers)
        wc = n.WNDCLASSA()
        wc.lpfnWndProc = self._wndproc
        wc.hInstance = self.win.GetModuleHandleA(None)
        wc.lpszClassName = self._class_name
        if not self.win.RegisterClassA(ctypes.byref(wc)):
            raise NorlenError("RegisterClassA failed")
        self._hwnd = self.win.CreateWindowExA(0, self._class_name, b"", 0, 0, 0, 0, 0,
                                              n.HWND_MESSAGE, None, wc.hInstance, None)
        if not self._hwnd:
            self.win.UnregisterClassA(self._class_name, wc.hInstance)
            raise NorlenError("CreateWindowExA failed")
        if self.lib.QZMInit(self._hwnd, 0, name.encode(encoding), None) != 1:
            self.lib.QZMFini()  # a failed start may leave a messaging client behind
            self._destroy_window()
            raise NorlenError("QZMInit failed")
        self._next_check = time.monotonic() + check_interval

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Stops the library (QZMFini) and destroys the window. Messages still queued are
        dropped unread."""
        if self._hwnd is None:
            return
        self.lib.QZMFini()
        self._destroy_window()

    def _destroy_window(self):
        msg = n.MSG()
        while self.win.PeekMessageA(ctypes.byref(msg), self._hwnd, 0, 0, n.PM_REMOVE):
            pass
        self.win.DestroyWindow(self._hwnd)
        self.win.UnregisterClassA(self._class_name, self.win.GetModuleHandleA(None))
        self._hwnd = None

    # Subscriptions and snapshots ------------------------------------------------------------

    def _text(self, value):
        return None if value is None else value.encode(self.encoding)

    def connect(self, id, mode=0):
        return self.lib.QZMsgConnect(self._text(id), mode) == 1

    def disconnect(self, id):
        self.lib.QZMsgDisconnect(self._text(id))

    def add(self, id, key, mode=0):
        return self.lib.QZAddMsg(self._text(id), self._text(key), mode) == 1

    def remove(self, id, key):
        self.lib.QZRemoveMsg(self._text(id), self._text(key))

    def clear_buffer(self, id, key):
        self.lib.QZMsgClearBuffer(self._text(id), self._text(key))

    def update_data(self, id, key):
        self.lib.QZMsgUpdateData(self._text(id), self._text(key))

    def snapshot(self, id, key, first=0, count=None):
        """A copy of a subscribed symbol's buffered records, or None."""
        handle = self.lib.QZGetMsgSymbol(self._text(id), self._text(key))
        if not handle:
            return None
        try:
            header = n.MsgHeader()
            self.lib.QZGetMsgSymbolHeader(handle, ctypes.byref(header))
            total = self.lib.QZGetMsgSymbolCount(handle)
            data = ctypes.POINTER(ctypes.c_ubyte)()
            size = ctypes.c_long(0)
            # The result is the number of records returned, *plOut their size; the data stays
            # inside the snapshot, so it is copied before the snapshot is released.
            returned = self.lib.QZGetMsgSymbolData(handle, ctypes.byref(data), ctypes.byref(size),
                                                   first, total if count is None else count)
            size = size.value
            records = tuple(ctypes.string_at(ctypes.addressof(data.contents) + i * size, size)
                            for i in range(returned)) if data and size > 0 else ()
            return Snapshot(total, self.lib.QZGetMsgSymbolResetSeed(handle), header, records)
        finally:
            self.lib.QZReleaseMsgSymbol(handle)

    # Queries ---------------------------------------------------------------------------------

    def query(self, bid, key, trade_date, reset_seed, rec_count):
        """Sends a query; returns its cookie. Raises NorlenError when the library refused it."""
        bid, key = self._text(bid), self._text(key)
        if len(bid) > 8 or len(key) > 18:
            raise ValueError("a BID has at most 8 bytes, a Key at most 18")
        q = n.MSGParamQuery(bid, key, trade_date, reset_seed, rec_count)
        cookie = n.c_ulong(0)
        if self.lib.QZMQuery(ctypes.byref(q), ctypes.byref(cookie)) != 1:
            raise NorlenError("QZMQuery refused (cookie %d)" % cookie.value)
        return cookie.value

    def cancel(self, cookie):
        return self.lib.QZMCancel(cookie) == 1

    def answer(self, cookie):
        """The answer of a cookie once it has arrived and until it is released, else None."""
        info = n.NorlenQueryInfo()
        if self.lib.QZMGetQueryInfo(cookie, ctypes.byref(info), ctypes.sizeof(info)) != 1:
            return None
        size = info.RecSize * info.Count
        buffer = (ctypes.c_ubyte * max(size, 1))()
        if self.lib.QZMGetQueryRecords(cookie, buffer, size) != 1:
            return None
        raw = bytes(buffer)[:size]
        records = tuple(raw[i * info.RecSize:(i + 1) * info.RecSize] for i in range(info.Count)) \
            if info.RecSize else (b"",) * info.Count
        return Answer(cookie, info.Value, bytes(info.Head), info.Rebuild.decode("latin-1"),
                      info.RecCount, info.Count, info.RecSize, records)

    def release(self, cookie):
        return self.lib.QZMRelease(cookie) == 1

    # Texts and counters ----------------------------------------------------------------------

    def take_text(self, text_id):
        """The kind-10 text's bytes, removed from the library; None when there is none."""
        length = self.lib.QZMGetTextLength(text_id)
        buffer = (ctypes.c_ubyte * max(length, 1))()
        if self.lib.QZMTakeText(text_id, buffer, length) != 1:
            return None
        return bytes(buffer)[:length]

    def stats(self):
        """The counters since QZMInit, or None when the library is not started."""
        stats = n.NorlenStats()
        stats.cbSize = ctypes.sizeof(stats)
        if self.lib.QZMGetStats(ctypes.byref(stats), ctypes.sizeof(stats)) != 1:
            return None
        return stats

    # The message loop ------------------------------------------------------------------------

    def pump(self, seconds=0.0):
        """Runs the message loop for up to `seconds` (0: only what is queued) and returns the
        events that arrived, in order."""
        return list(self.events(seconds))

    def events(self, seconds=None, until=None):
        """Yields events (Notification, Answer) as the message loop receives them, for
        `seconds` (None: for ever), or until until(event) is true for one. Calls
        QZMCheckConnect every check_interval seconds."""
        deadline = None if seconds is None else time.monotonic() + seconds
        msg = n.MSG()
        while True:
            while self._pending:
                event = self._pending.popleft()
                if isinstance(event, Exception):
                    raise event
                yield event
                if until is not None and until(event):
                    return
            now = time.monotonic()
            if now >= self._next_check:
                self.lib.QZMCheckConnect()
                self._next_check = now + self.check_interval
            if self.win.PeekMessageA(ctypes.byref(msg), None, 0, 0, n.PM_REMOVE):
                if msg.message == n.WM_QUIT:
                    return
                self.win.TranslateMessage(ctypes.byref(msg))
                self.win.DispatchMessageA(ctypes.byref(msg))
                continue
            if deadline is not None and now >= deadline:
                return
            wait = 0.05 if deadline is None else min(0.05, deadline - now)
            self.win.MsgWaitForMultipleObjects(0, None, 0, int(wait * 1000) + 1, n.QS_ALLINPUT)

    def _window_procedure(self, hwnd, message, wparam, lparam):
        # ctypes would print an exception raised here and return 0: it is handed on instead.
        try:
            if message == n.WM_QZNOTIFY:
                self._pending.append(self._pull(wparam, lparam))
                return 0
            if message == n.WM_QZREQNOTIFY:
                cookie = lparam & ((1 << (8 * ctypes.sizeof(n.c_ulong))) - 1)
                answer = self.answer(cookie)
                if answer is not None:
                    if self.auto_release:
                        self.release(cookie)
                    self._pending.append(answer)
                return 0
        except Exception as error:  # raised again by events(), on the caller's side of ctypes
            self._pending.append(error)
            return 0
        return self.win.DefWindowProcA(hwnd, message, wparam, lparam)

    def _decode(self, raw):
        return raw.decode(self.encoding)

    def _pull(self, wparam, slot):
        if wparam == n.NORLEN_KIND_TEXT:
            data = self.take_text(slot)
            text = None if data is None else self._decode(data)
            return Notification(n.NORLEN_KIND_TEXT, slot, text=text, data=data)
        buffer = (ctypes.c_ubyte * n.NORLEN_PAYLOAD_CAPACITY)()
        kind = ctypes.c_int(-1)
        self.lib.QZMGetNotify(slot, buffer, ctypes.byref(kind))
        kind = kind.value  # decode by the kind pulled: the slot may hold a newer record
        layout = n.LAYOUTS.get(kind)
        if layout is None:
            return Notification(kind, slot)
        r = layout.from_buffer_copy(buffer)
        d = self._decode
        if kind == n.NORLEN_KIND_TEXT_VALUES:
            return Notification(kind, slot, None, d(r.Key), (r.Value1, r.Value2), d(r.Text))
        if layout is n.NotifyKeyValue:
            return Notification(kind, slot, d(r.Id), d(r.Key), (r.Value,))
        if layout is n.NotifyKeyValues:
            return Notification(kind, slot, d(r.Id), d(r.Key), (r.Value1, r.Value2))
        if layout is n.NotifyKeyText:
            return Notification(kind, slot, d(r.Id), d(r.Key), (), d(r.Text))
        return Notification(kind, slot, d(r.Id), d(r.Key), (r.Value,), d(r.ShortText))
