"""The library's exports and layouts as ctypes declarations, one for one with norlen.h.

On Windows this loads Norlen.dll with WinDLL (every export is __stdcall) and the window calls
from user32.dll and kernel32.dll; Norlen.dll is a 32-bit DLL, so only a 32-bit Python can load
it. On Linux it loads libnorlen.so and the Win32 window-message emulation libwin32msg.so that
the library posts its messages through.

Widths follow the C header on each platform: a cookie is `unsigned long` (c_ulong: 4 bytes on
Windows, 8 on 64-bit Linux), the counters of NorlenStats are 64-bit on both.
"""

import ctypes
import os
import sys

IS_WINDOWS = sys.platform == "win32"

if IS_WINDOWS:
    _Library = ctypes.WinDLL
    CALLBACK = ctypes.WINFUNCTYPE
else:
    _Library = ctypes.CDLL
    CALLBACK = ctypes.CFUNCTYPE

c_int32 = ctypes.c_int32
c_uint32 = ctypes.c_uint32
c_uint64 = ctypes.c_uint64
c_char = ctypes.c_char
c_ubyte = ctypes.c_ubyte
c_int = ctypes.c_int
c_long = ctypes.c_long
c_ulong = ctypes.c_ulong
c_void_p = ctypes.c_void_p
c_char_p = ctypes.c_char_p
POINTER = ctypes.POINTER

# Window messages and notification kinds.
WM_USER = 0x0400
WM_QZNOTIFY = WM_USER + 120  # wParam = kind, lParam = ring slot (kind 10: text id)
WM_QZREQNOTIFY = WM_USER + 140  # wParam = completion value, lParam = cookie
WM_QUIT = 0x0012
PM_REMOVE = 0x0001
QS_ALLINPUT = 0x04FF

NORLEN_KIND_TEXT_VALUES = 0
NORLEN_KIND_KEY_VALUE_1 = 1
NORLEN_KIND_KEY_VALUE_2 = 2
NORLEN_KIND_KEY_VALUES = 3
NORLEN_KIND_KEY_VALUE_4 = 4
NORLEN_KIND_KEY_TEXT_5 = 5
NORLEN_KIND_KEY_TEXT_8 = 8
NORLEN_KIND_SHORT_TEXT = 9
NORLEN_KIND_TEXT = 10

NORLEN_RING_CAPACITY = 1024
NORLEN_PAYLOAD_CAPACITY = 384
NORLEN_MAX_TEXTS = 4096


class NotifyRecord(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("Kind", c_int32), ("Payload", c_ubyte * 384), ("Length", c_uint32)]


class NotifyTextValues(ctypes.Structure):  # kind 0
    _pack_ = 1
    _fields_ = [("Text", c_char * 256), ("Key", c_char * 17), ("Reserved", c_ubyte * 3),
                ("Value1", c_int32), ("Value2", c_int32)]


class NotifyKeyValue(ctypes.Structure):  # kinds 1, 2, 4
    _pack_ = 1
    _fields_ = [("Id", c_char * 9), ("Key", c_char * 17), ("Reserved", c_ubyte * 2),
                ("Value", c_int32)]


class NotifyKeyValues(ctypes.Structure):  # kind 3
    _pack_ = 1
    _fields_ = [("Id", c_char * 9), ("Key", c_char * 17), ("Reserved", c_ubyte * 2),
                ("Value1", c_int32), ("Value2", c_int32)]


class NotifyKeyText(ctypes.Structure):  # kinds 5, 8
    _pack_ = 1
    _fields_ = [("Id", c_char * 9), ("Key", c_char * 17), ("Text", c_char * 256)]


class NotifyKeyShortText(ctypes.Structure):  # kind 9
    _pack_ = 1
    _fields_ = [("Id", c_char * 9), ("Key", c_char * 17), ("ShortText", c_char * 33),
                ("Reserved", c_ubyte * 1), ("Value", c_int32)]


class MSGParamQuery(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("BID", c_char * 9), ("Key", c_char * 19), ("TradeDate", c_int32),
                ("ResetSeed", c_int32), ("RecCount", c_int32)]


class NorlenQueryInfo(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("cbSize", c_uint32), ("Value", c_int32), ("RecCount", c_int32),
                ("Count", c_int32), ("RecSize", c_int32), ("Rebuild", c_char),
                ("Reserved", c_ubyte * 3), ("Head", c_ubyte * 28)]


STATS_COUNTERS = ("KeepAlives", "Posted", "PostsFailed", "OverwrittenUnread", "PullsRefused",
                  "TextsStored", "TextsTaken", "TextsEvicted", "QueriesSent",
                  "CompletionsAccepted", "CompletionsIgnored", "CompletionsFailed",
                  "ResultsStored", "ResultsPurged", "SinkRegistrations")


class NorlenStats(ctypes.Structure):
    # Not packed in C, but every field already sits at a multiple of its width.
    _pack_ = 1
    _fields_ = ([("cbSize", c_uint32), ("Reserved", c_uint32), ("Recorded", c_uint64 * 11)] +
                [(name, c_uint64) for name in STATS_COUNTERS])


class MsgHeader(ctypes.Structure):
    """The messaging library's snapshot header, laid out as the stand-in gives it."""
    _pack_ = 1
    _fields_ = [("Id", c_char * 9), ("Key", c_char * 17), ("Reserved", c_ubyte * 2),
                ("Count", c_int32), ("ResetSeed", c_int32), ("RecSize", c_int32),
                ("LastValue", c_int32), ("UpdateSeq", c_int32)]


# The payload layout and length of each kind that QZMGetNotify copies (NORLEN_PAYLOAD_LENGTH).
LAYOUTS = {0: NotifyTextValues, 1: NotifyKeyValue, 2: NotifyKeyValue, 3: NotifyKeyValues,
           4: NotifyKeyValue, 5: NotifyKeyText, 8: NotifyKeyText, 9: NotifyKeyShortText}


def payload_length(kind):
    """Bytes that QZMGetNotify copies for a kind; 0 for kind 10 and numbers that are no kind."""
    layout = LAYOUTS.get(kind)
    return ctypes.sizeof(layout) if layout else 0


# Window types. Handles and message parameters are pointer-wide on every platform.
HWND = c_void_p
WPARAM = ctypes.c_size_t
LPARAM = ctypes.c_ssize_t
LRESULT = ctypes.c_ssize_t
UINT = ctypes.c_uint
DWORD = ctypes.c_uint32
WNDPROC = CALLBACK(LRESULT, HWND, UINT, WPARAM, LPARAM)
HWND_MESSAGE = -3


class POINT(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32)]


class MSG(ctypes.Structure):
    _fields_ = [("hwnd", HWND), ("message", UINT), ("wParam", WPARAM), ("lParam", LPARAM),
                ("time", DWORD), ("pt", POINT)]


class WNDCLASSA(ctypes.Structure):
    _fields_ = [("style", UINT), ("lpfnWndProc", WNDPROC), ("cbClsExtra", c_int),
                ("cbWndExtra", c_int), ("hInstance", c_void_p), ("hIcon", c_void_p),
                ("hCursor", c_void_p), ("hbrBackground", c_void_p),
                ("lpszMenuName", c_char_p), ("lpszClassName", c_char_p)]


# name: (result, argument types), exactly as norlen.h declares them.
EXPORTS = {
    "QZMInit": (c_int, [HWND, c_int, c_char_p, c_char_p]),
    "QZMFini": (None, []),
    "QZMCheckConnect": (None, []),
    "QZMGetNotify": (None, [c_int, POINTER(c_ubyte), POINTER(c_int)]),
    "QZMGetTextLength": (c_int, [c_int]),
    "QZMTakeText": (c_int, [c_int, POINTER(c_ubyte), c_int]),
    "QZMsgConnect": (c_int, [c_char_p, c_int]),
    "QZMsgDisconnect": (None, [c_char_p]),
    "QZAddMsg": (c_int, [c_char_p, c_char_p, c_int]),
    "QZRemoveMsg": (None, [c_char_p, c_char_p]),
    "QZMsgClearBuffer": (None, [c_char_p, c_char_p]),
    "QZMsgUpdateData": (None, [c_char_p, c_char_p]),
    "QZGetMsgSymbol": (c_void_p, [c_char_p, c_char_p]),
    "QZReleaseMsgSymbol": (None, [c_void_p]),
    "QZGetMsgSymbolCount": (c_long, [c_void_p]),
    "QZGetMsgSymbolResetSeed": (c_long, [c_void_p]),
    "QZGetMsgSymbolHeader": (c_int, [c_void_p, POINTER(MsgHeader)]),
    "QZGetMsgSymbolData": (c_long, [c_void_p, POINTER(POINTER(c_ubyte)), POINTER(c_long),
                                    c_long, c_long]),
    "QZMQuery": (c_int, [POINTER(MSGParamQuery), POINTER(c_ulong)]),
    "QZMCancel": (c_int, [c_ulong]),
    "QZMGetInterfaceQuery": (c_int, [c_ulong, POINTER(c_void_p)]),
    "QZMRelease": (c_int, [c_ulong]),
    "QZMGetStats": (c_int, [POINTER(NorlenStats), c_int]),
    "QZMGetQueryInfo": (c_int, [c_ulong, POINTER(NorlenQueryInfo), c_int]),
    "QZMGetQueryRecords": (c_int, [c_ulong, POINTER(c_ubyte), c_int]),
}

# The window calls a client needs: (library, result, argument types).
WINDOW_CALLS = {
    "RegisterClassA": ("user32", ctypes.c_ushort, [POINTER(WNDCLASSA)]),
    "UnregisterClassA": ("user32", c_int, [c_char_p, c_void_p]),
    "CreateWindowExA": ("user32", HWND, [DWORD, c_char_p, c_char_p, DWORD, c_int, c_int, c_int,
                                         c_int, HWND, c_void_p, c_void_p, c_void_p]),
    "DestroyWindow": ("user32", c_int, [HWND]),
    "DefWindowProcA": ("user32", LRESULT, [HWND, UINT, WPARAM, LPARAM]),
    "PeekMessageA": ("user32", c_int, [POINTER(MSG), HWND, UINT, UINT, UINT]),
    "TranslateMessage": ("user32", c_int, [POINTER(MSG)]),
    "DispatchMessageA": ("user32", LRESULT, [POINTER(MSG)]),
    "MsgWaitForMultipleObjects": ("user32", DWORD, [DWORD, c_void_p, c_int, DWORD, DWORD]),
    "GetTickCount": ("kernel32", DWORD, []),
    "GetModuleHandleA": ("kernel32", c_void_p, [c_char_p]),
}


def _declare(library, name, result, args):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = args
    return function


class Native:
    """The loaded library (`lib`) with every export declared, and the window calls (`win`).

    library: path or name of Norlen.dll / libnorlen.so; default the NORLEN_LIBRARY environment
    variable, else the platform's name found by the system's loader (on Windows, Python 3.8 and
    later search neither PATH nor the current folder: give the full path, so that the DLLs
    beside it are found too, or add the folder with os.add_dll_directory). window_library (Linux
    only): the emulation; default NORLEN_WIN32MSG, else libwin32msg.so beside the library."""

    def __init__(self, library=None, window_library=None):
        library = library or os.environ.get("NORLEN_LIBRARY") or (
            "Norlen.dll" if IS_WINDOWS else "libnorlen.so")
        self.lib = _Library(library)
        for name, (result, args) in EXPORTS.items():
            _declare(self.lib, name, result, args)
        if IS_WINDOWS:
            modules = {"user32": ctypes.WinDLL("user32"), "kernel32": ctypes.WinDLL("kernel32")}
        else:
            if window_library is None:
                window_library = os.environ.get("NORLEN_WIN32MSG")
            if window_library is None:
                folder = os.path.dirname(library)
                window_library = os.path.join(folder, "libwin32msg.so") if folder else \
                    "libwin32msg.so"
            emulation = ctypes.CDLL(window_library)
            modules = {"user32": emulation, "kernel32": emulation}

        class Window:
            pass

        self.win = Window()
        for name, (module, result, args) in WINDOW_CALLS.items():
            setattr(self.win, name, _declare(modules[module], name, result, args))
