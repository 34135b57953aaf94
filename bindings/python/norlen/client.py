"""A Norlen client: a message-only window, its message loop, and decoded events."""

import collections
import ctypes
import dataclasses
import itertools
import threading
import time
import weakref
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

# A window's procedure lives as long as the window, not as long as its Client: the library may
# post to the window until DestroyWindow, and a message dispatched to a freed ctypes callback
# jumps into freed memory. Windows that could not be destroyed (a Client finalised on another
# thread than its own) keep their procedure here for the life of the process.
_procedures = {}

# The library serves one window at a time: QZMInit from a second one ends the first's start.
# So one Client per loaded library is open at a time (by the library's handle).
_open_clients = {}

_STOPPED_ELSEWHERE = ("the library was stopped outside this Client (QZMFini was called); "
                      "close() this Client and open a new one")

_INT32 = (-(1 << 31), (1 << 31) - 1)
_LONG = (-(1 << (8 * ctypes.sizeof(n.c_long) - 1)), (1 << (8 * ctypes.sizeof(n.c_long) - 1)) - 1)
_ULONG = (0, (1 << (8 * ctypes.sizeof(n.c_ulong))) - 1)

# pump(0) takes what is queued; under a feed that never pauses the queue is never empty, so it
# stops after this long at the latest.
_QUEUED_PASS = 0.05

# The loop's names as module globals: each message reads them, and n.NAME is two lookups.
_WM_QZNOTIFY, _WM_QZREQNOTIFY, _WM_QUIT = n.WM_QZNOTIFY, n.WM_QZREQNOTIFY, n.WM_QUIT
_PM_REMOVE, _KIND_TEXT = n.PM_REMOVE, n.NORLEN_KIND_TEXT


def message_parameters(message, wparam, lparam):
    """The two numbers of a Norlen message, as the library posted them (32 bits each):
    WM_QZNOTIFY gives (kind, slot), kind 10 (kind, text id); WM_QZREQNOTIFY gives
    (completion value, cookie). wparam and lparam are what the window procedure or MSG holds.

    In a 64-bit process the message parameters are 64 bits wide and a 32-bit library's values
    arrive widened: lParam (signed) sign-extended, so a cookie of 0x80000000 and more arrives
    negative; wParam (unsigned) zero-extended, so a completion value of -1 arrives as
    0xFFFFFFFF. In a 32-bit process the same bits arrive as they are. So every number is read
    from the low 32 bits: a cookie unsigned, a slot, a text id, a kind and a completion value
    signed."""
    if 0 <= wparam <= 0x7FFFFFFF and 0 <= lparam <= 0x7FFFFFFF:
        return wparam, lparam  # nothing above bit 31: as posted (every slot and kind)
    value = wparam & 0xFFFFFFFF
    if value > 0x7FFFFFFF:
        value -= 0x100000000
    number = lparam & 0xFFFFFFFF
    if number > 0x7FFFFFFF and message != _WM_QZREQNOTIFY:
        number -= 0x100000000
    return value, number


def _integer(value, name, bounds=_INT32):
    """value as an int that fits the C argument, or TypeError/ValueError naming the argument
    (ctypes would silently cut it: 2**32 + 5 would become 5)."""
    if not isinstance(value, int):
        raise TypeError("%s must be an int, not %s" % (name, type(value).__name__))
    if not bounds[0] <= value <= bounds[1]:
        raise ValueError("%s must be from %d to %d, not %d" % (name, bounds[0], bounds[1], value))
    return value


class _Window:
    """What a Client started, apart from the Client itself, so that finalising a dropped
    Client needs nothing of it: the window, its class, the library's start and the cookies
    sent and not yet released."""

    def __init__(self, native):
        self.lib = native.lib
        self.win = native.win
        self.library_key = getattr(native.lib, "_handle", id(native.lib))
        self.thread = threading.get_ident()
        self.hwnd = None
        self.class_name = None
        self.started = False
        self.stopped_elsewhere = False  # every call raises until close()
        self.cookies = set()

    def finish(self):
        """Stops the library if this window's start is still the library's, releases every
        cookie it sent (QZMRelease lets a result go after QZMFini too; a cookie not answered
        yet is cancelled), and destroys the window."""
        if self.started:
            self.started = False
            self.lib.QZMFini()
            for cookie in sorted(self.cookies):
                self.lib.QZMRelease(cookie)  # an answer read or not
                self.lib.QZMCancel(cookie)  # a cookie never answered
        self.cookies.clear()
        self.stopped_elsewhere = False
        if _open_clients.get(self.library_key) is self:
            del _open_clients[self.library_key]
        if self.hwnd is not None and threading.get_ident() == self.thread:
            self.destroy()

    def destroy(self):
        msg = n.MSG()
        while self.win.PeekMessageA(ctypes.byref(msg), self.hwnd, 0, 0, n.PM_REMOVE):
            pass
        self.win.DestroyWindow(self.hwnd)
        self.win.UnregisterClassA(self.class_name, self.win.GetModuleHandleA(None))
        _procedures.pop(self.hwnd, None)
        self.hwnd = None


class Client:
    """Starts the library on a message-only window of the calling thread; stop it with close()
    or a `with` block. Every call, and iterating events(), must happen on that thread: the
    library posts to the window, and only its thread receives the messages.

    One Client is open at a time in a process (the library serves one window): a second one
    raises NorlenError until the first is closed. A Client dropped without close() is closed
    when it is collected (on another thread than its own, its window stays, idle).

    Records are pulled and texts taken as soon as their message is dispatched (the ring keeps
    no read position: a record left for 1,024 further ones is gone). Answers are read and
    released on their message unless auto_release is False; then answer() and release() are
    the caller's. close() releases every cookie the Client sent, answered or not."""

    def __init__(self, name="python client", library=None, check_interval=5.0,
                 auto_release=True, encoding="latin-1", native=None):
        self.native = native or n.Native(library)
        self.lib = self.native.lib
        self.win = self.native.win
        self.encoding = encoding
        self.auto_release = auto_release
        self.check_interval = check_interval
        self._pending = collections.deque()
        name = self._text(name, "name")
        window = _Window(self.native)
        other = _open_clients.get(window.library_key)
        if other is not None:
            raise NorlenError(
                "another norlen.Client is open in this process; the library serves one window "
                "at a time, so close() that one (or leave its with block) before opening another")
        self._window = window
        # The procedure holds the Client weakly: a dropped Client is collected at once, and a
        # message that reaches its window meanwhile goes to DefWindowProcA.
        this = weakref.ref(self)
        def procedure(hwnd, message, wparam, lparam):
            client = this()
            if client is None:
                return window.win.DefWindowProcA(hwnd, message, wparam, lparam)
            return client._window_procedure(hwnd, message, wparam, lparam)
        wndproc = n.WNDPROC(procedure)
        window.class_name = b"NorlenPython%d" % next(_class_numbers)
        wc = n.WNDCLASSA()
        wc.lpfnWndProc = wndproc
        wc.hInstance = self.win.GetModuleHandleA(None)
        wc.lpszClassName = window.class_name
        if not self.win.RegisterClassA(ctypes.byref(wc)):
            raise NorlenError("RegisterClassA failed")
        hwnd = self.win.CreateWindowExA(0, window.class_name, b"", 0, 0, 0, 0, 0, n.HWND_MESSAGE,
                                        None, wc.hInstance, None)
        if not hwnd:
            self.win.UnregisterClassA(window.class_name, wc.hInstance)
            raise NorlenError("CreateWindowExA failed")
        window.hwnd = hwnd
        _procedures[hwnd] = wndproc
        self._finalizer = weakref.finalize(self, window.finish)
        if self.lib.QZMInit(hwnd, 0, name, None) != 1:
            self.lib.QZMFini()  # a failed start may leave a messaging client behind
            self._finalizer()
            raise NorlenError("QZMInit failed")
        window.started = True
        _open_clients[window.library_key] = window
        self._next_check = time.monotonic() + check_interval

    @property
    def encoding(self):
        """The code page of every text, both ways (latin-1 maps every byte). A change applies
        to the texts of an events() iteration started after it."""
        return self._encoding

    @encoding.setter
    def encoding(self, encoding):
        self._encoding = encoding
        self._pull = _puller(self.lib, encoding)

    @property
    def _hwnd(self):
        return self._window.hwnd

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Stops the library (QZMFini), releases every cookie this Client sent and destroys the
        window. Messages still queued are dropped unread."""
        self._finalizer()

    def _check_started(self):
        """Raises NorlenError when the library this Client started was stopped by someone else
        (QZMFini called outside it): every call would fail without a word."""
        window = self._window
        if window.stopped_elsewhere:
            raise NorlenError(_STOPPED_ELSEWHERE)
        if not window.started:
            return
        stats = n.NorlenStats()
        stats.cbSize = ctypes.sizeof(stats)
        if self.lib.QZMGetStats(ctypes.byref(stats), ctypes.sizeof(stats)) != 1:
            window.started = False  # not ours to stop any more
            window.stopped_elsewhere = True
            window.cookies.clear()
            if _open_clients.get(window.library_key) is window:
                del _open_clients[window.library_key]
            raise NorlenError(_STOPPED_ELSEWHERE)

    # Subscriptions and snapshots ------------------------------------------------------------

    def _text(self, value, name):
        """A text argument as the library's bytes; None stays NULL. A bytes value, a NUL inside
        (C would end the text there) or a character the encoding lacks is refused by name."""
        if value is None:
            return None
        if not isinstance(value, str):
            raise TypeError("%s must be a str, not %s" % (name, type(value).__name__))
        if "\0" in value:
            raise ValueError("%s %r holds a NUL character, which would cut it there" %
                             (name, value))
        try:
            return value.encode(self.encoding)
        except UnicodeEncodeError as error:
            raise ValueError("%s %r cannot be written in %s: %s" %
                             (name, value, self.encoding, error.reason)) from None

    def connect(self, id, mode=0):
        self._check_started()
        return self.lib.QZMsgConnect(self._text(id, "id"), _integer(mode, "mode")) == 1

    def disconnect(self, id):
        self._check_started()
        self.lib.QZMsgDisconnect(self._text(id, "id"))

    def add(self, id, key, mode=0):
        self._check_started()
        return self.lib.QZAddMsg(self._text(id, "id"), self._text(key, "key"),
                                 _integer(mode, "mode")) == 1

    def remove(self, id, key):
        self._check_started()
        self.lib.QZRemoveMsg(self._text(id, "id"), self._text(key, "key"))

    def clear_buffer(self, id, key):
        self._check_started()
        self.lib.QZMsgClearBuffer(self._text(id, "id"), self._text(key, "key"))

    def update_data(self, id, key):
        self._check_started()
        self.lib.QZMsgUpdateData(self._text(id, "id"), self._text(key, "key"))

    def snapshot(self, id, key, first=0, count=None):
        """A copy of a subscribed symbol's buffered records, or None."""
        self._check_started()
        id, key = self._text(id, "id"), self._text(key, "key")
        first = _integer(first, "first", _LONG)
        if count is not None:
            count = _integer(count, "count", _LONG)
        handle = self.lib.QZGetMsgSymbol(id, key)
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
        self._check_started()
        bid, key = self._text(bid, "bid"), self._text(key, "key")
        if bid is None or key is None:
            raise TypeError("bid and key must be a str, not None")
        if len(bid) > 8 or len(key) > 18:
            raise ValueError("a BID has at most 8 bytes, a Key at most 18")
        q = n.MSGParamQuery(bid, key, _integer(trade_date, "trade_date"),
                            _integer(reset_seed, "reset_seed"), _integer(rec_count, "rec_count"))
        cookie = n.c_ulong(0)
        if self.lib.QZMQuery(ctypes.byref(q), ctypes.byref(cookie)) != 1:
            raise NorlenError("QZMQuery refused (cookie %d)" % cookie.value)
        self._window.cookies.add(cookie.value)
        return cookie.value

    def cancel(self, cookie):
        done = self.lib.QZMCancel(_integer(cookie, "cookie", _ULONG)) == 1
        if done:
            self._window.cookies.discard(cookie)
        return done

    def answer(self, cookie):
        """The answer of a cookie once it has arrived and until it is released, else None."""
        info = n.NorlenQueryInfo()
        cookie = _integer(cookie, "cookie", _ULONG)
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
        done = self.lib.QZMRelease(_integer(cookie, "cookie", _ULONG)) == 1
        if done:
            self._window.cookies.discard(cookie)
        return done

    # Texts and counters ----------------------------------------------------------------------

    def take_text(self, text_id):
        """The kind-10 text's bytes, removed from the library; None when there is none."""
        return _take_text(self.lib, _integer(text_id, "text_id"))

    def stats(self):
        """The counters since QZMInit, or None once this Client is closed. Raises NorlenError
        when the library was stopped by someone else."""
        self._check_started()
        stats = n.NorlenStats()
        stats.cbSize = ctypes.sizeof(stats)
        if self.lib.QZMGetStats(ctypes.byref(stats), ctypes.sizeof(stats)) != 1:
            return None
        return stats

    # The message loop ------------------------------------------------------------------------

    def pump(self, seconds=0.0):
        """Runs the message loop for up to `seconds` (0: only what is queued) and returns the
        events that arrived, in order. It keeps every event of those seconds, which under a
        fast feed is a lot: to hand each one on as it arrives, iterate events() instead."""
        return list(self.events(seconds))

    def events(self, seconds=None, until=None):
        """Yields events (Notification, Answer) as the message loop receives them, for
        `seconds` (None: for ever; 0: what is queued), or until until(event) is true for one.
        The time is checked after every message, so a feed faster than the caller does not
        hold it past `seconds`. Calls QZMCheckConnect every check_interval seconds."""
        self._check_started()
        monotonic = time.monotonic
        start = monotonic()
        deadline = None if seconds is None else start + (seconds if seconds > 0 else _QUEUED_PASS)
        msg = n.MSG()
        msg_ref = ctypes.byref(msg)
        peek = self.win.PeekMessageA
        hwnd = self._window.hwnd
        pull, answer_of = self._pull, self._answer_of
        pending = self._pending
        next_check = self._next_check
        while True:
            while pending:
                event = pending.popleft()
                if isinstance(event, Exception):
                    raise event
                yield event
                if until is not None and until(event):
                    return
            now = monotonic()
            if deadline is not None and now >= deadline:
                return
            if now >= next_check:
                self._check_started()
                self.lib.QZMCheckConnect()
                next_check = self._next_check = now + self.check_interval
            if not peek(msg_ref, None, 0, 0, _PM_REMOVE):
                if seconds is not None and seconds <= 0:
                    return
                wait = 0.05 if deadline is None else min(0.05, deadline - now)
                self.win.MsgWaitForMultipleObjects(0, None, 0, int(wait * 1000) + 1,
                                                   n.QS_ALLINPUT)
                continue
            # This window's own messages are handled here rather than dispatched: a call back
            # from C into Python costs more than the pull. Every other message, and ours when
            # another loop dispatches them, goes through the window procedure.
            message = msg.message
            if message == _WM_QZNOTIFY and msg.hwnd == hwnd:
                kind, slot = message_parameters(message, msg.wParam, msg.lParam)
                event = pull(kind, slot)
            elif message == _WM_QZREQNOTIFY and msg.hwnd == hwnd:
                event = answer_of(*message_parameters(message, msg.wParam, msg.lParam))
                if event is None:
                    continue
            elif message == _WM_QUIT:
                return
            else:
                self.win.TranslateMessage(msg_ref)
                self.win.DispatchMessageA(msg_ref)
                continue
            yield event
            if until is not None and until(event):
                return

    def _window_procedure(self, hwnd, message, wparam, lparam):
        # ctypes would print an exception raised here and return 0: it is handed on instead.
        try:
            if message == _WM_QZNOTIFY:
                self._pending.append(self._pull(*message_parameters(message, wparam, lparam)))
                return 0
            if message == _WM_QZREQNOTIFY:
                answer = self._answer_of(*message_parameters(message, wparam, lparam))
                if answer is not None:
                    self._pending.append(answer)
                return 0
        except Exception as error:  # raised again by events(), on the caller's side of ctypes
            self._pending.append(error)
            return 0
        return self.win.DefWindowProcA(hwnd, message, wparam, lparam)

    def _answer_of(self, completion_value, cookie):
        """The Answer of a WM_QZREQNOTIFY, released unless auto_release is False; None when it
        is gone. Its value is the completion value that QZMGetQueryInfo gives, the same one the
        message carries."""
        answer = self.answer(cookie)
        if answer is not None and self.auto_release:
            self.release(cookie)  # and no longer one of those close() releases
        return answer


def _take_text(lib, text_id):
    length = lib.QZMGetTextLength(text_id)
    buffer = (ctypes.c_ubyte * max(length, 1))()
    if lib.QZMTakeText(text_id, buffer, length) != 1:
        return None
    return bytes(buffer)[:length]


_KEY_VALUE_KINDS = frozenset(k for k, layout in n.LAYOUTS.items() if layout is n.NotifyKeyValue)
_KINDS_WITH_ID = frozenset(k for k, layout in n.LAYOUTS.items() if hasattr(layout, "Id"))
# Every layout with an Id starts with the Id (9 bytes) and the Key (17), as norlen.h lays out.
_KEY_OFFSET = n.NotifyKeyValue.Key.offset
_ID_AND_KEY = _KEY_OFFSET + n.NotifyKeyValue.Key.size
# How many identifier and key pairs a Client keeps decoded; past that it starts again.
_NAMES_KEPT = 4096
_new = object.__new__


def _puller(lib, encoding):
    """pull(posted_kind, slot): the Notification of a WM_QZNOTIFY, its record pulled into one
    buffer and decoded at once by the kind that the pull returned (the slot may hold a newer
    record than the one posted), or its text taken. The buffer is read through each layout laid
    over it (no copy; a char field reads up to its first NUL, as in C), and everything a
    message uses is bound here, so that it costs no attribute lookup."""
    get_notify = lib.QZMGetNotify
    buffer = (ctypes.c_ubyte * n.NORLEN_PAYLOAD_CAPACITY)()
    kind_pulled = ctypes.c_int(-1)
    kind_ref = ctypes.byref(kind_pulled)
    text_values = n.NotifyTextValues.from_buffer(buffer)
    key_value = n.NotifyKeyValue.from_buffer(buffer)
    key_values = n.NotifyKeyValues.from_buffer(buffer)
    key_text = n.NotifyKeyText.from_buffer(buffer)
    short_text = n.NotifyKeyShortText.from_buffer(buffer)
    # A record's Id and Key repeat from one notification to the next, so their text is kept by
    # their raw bytes: one lookup instead of two fields read and two decodes.
    id_and_key = (ctypes.c_char * _ID_AND_KEY).from_buffer(buffer)
    names = {}

    def decode_names(raw):
        if len(names) >= _NAMES_KEPT:
            names.clear()
        found = names[raw] = (raw[:_KEY_OFFSET].partition(b"\0")[0].decode(encoding),
                              raw[_KEY_OFFSET:].partition(b"\0")[0].decode(encoding))
        return found

    def pull(posted_kind, slot):
        data = None
        if posted_kind == _KIND_TEXT:
            kind, id, key, values = posted_kind, None, None, ()
            data = _take_text(lib, slot)
            text = None if data is None else data.decode(encoding)
        else:
            get_notify(slot, buffer, kind_ref)
            kind = kind_pulled.value
            if kind in _KINDS_WITH_ID:
                raw = id_and_key.raw
                found = names.get(raw)
                id, key = decode_names(raw) if found is None else found
                if kind in _KEY_VALUE_KINDS:
                    values, text = (key_value.Value,), None
                elif kind == n.NORLEN_KIND_KEY_VALUES:
                    values, text = (key_values.Value1, key_values.Value2), None
                elif kind == n.NORLEN_KIND_SHORT_TEXT:
                    values, text = (short_text.Value,), short_text.ShortText.decode(encoding)
                else:
                    values, text = (), key_text.Text.decode(encoding)
            elif kind == n.NORLEN_KIND_TEXT_VALUES:
                r = text_values
                id, key = None, r.Key.decode(encoding)
                values, text = (r.Value1, r.Value2), r.Text.decode(encoding)
            else:
                id, key, values, text = None, None, (), None
        # Made without Notification's __init__: a frozen dataclass sets each field through
        # object.__setattr__, which costs a third of all the binding does per message. The
        # instance is the same (its fields in its __dict__) and stays frozen.
        event = _new(Notification)
        fields = event.__dict__
        fields["kind"] = kind
        fields["slot"] = slot
        fields["id"] = id
        fields["key"] = key
        fields["values"] = values
        fields["text"] = text
        fields["data"] = data
        return event

    return pull
