"""The layout table as the 32-bit Windows compiler sees norlen.h (NORLEN_LAYOUTS, written under
Wine), against what the bindings assume there: their packed layouts are the Python binding's
(the same on every platform), and every width that differs between platforms is the 32-bit one
that prototypes.py gives the VBA check and the bindings' comments."""

import ctypes
import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import prototypes  # noqa: E402

from norlen import native as n  # noqa: E402

WIN32 = prototypes.ABIS["win32"]
PACKED = [n.NotifyRecord, n.NotifyTextValues, n.NotifyKeyValue, n.NotifyKeyValues,
          n.NotifyKeyText, n.NotifyKeyShortText, n.MSGParamQuery, n.NorlenQueryInfo,
          n.NorlenStats, n.MsgHeader]
# Fields of the window structures that are pointer-wide (handles, message parameters,
# pointers); the others keep their width.
POINTER_TYPES = (ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_ssize_t, n.WNDPROC)


@pytest.fixture(scope="module")
def table():
    return prototypes.read_layouts(os.environ["NORLEN_LAYOUTS"])


def test_platform_widths_are_those_of_32_bit_windows(table):
    expected = {"int": 4, "long": WIN32["long"], "unsigned_long": WIN32["long"],
                "pointer": WIN32["pointer"], "HWND": WIN32["pointer"], "WPARAM": WIN32["pointer"],
                "LPARAM": WIN32["pointer"], "LRESULT": WIN32["pointer"], "UINT": 4, "DWORD": 4}
    assert table["ctype"] == expected


@pytest.mark.parametrize("cls", PACKED, ids=lambda c: c.__name__)
def test_packed_layouts_are_the_same_as_on_linux(table, cls):
    assert ctypes.sizeof(cls) == table["struct"][cls.__name__]
    ours = [(f[0], getattr(cls, f[0]).offset, getattr(cls, f[0]).size) for f in cls._fields_]
    assert ours == table["field"][cls.__name__]


@pytest.mark.parametrize("cls", [n.MSG, n.WNDCLASSA], ids=lambda c: c.__name__)
def test_window_structures_with_32_bit_pointers(table, cls):
    offset, fields = 0, []
    for name, field_type in cls._fields_:
        width = WIN32["pointer"] if field_type in POINTER_TYPES else ctypes.sizeof(field_type)
        align = min(width, 4)
        offset = (offset + align - 1) // align * align
        fields.append((name, offset, width))
        offset += width
    assert fields == table["field"][cls.__name__]
    assert offset == table["struct"][cls.__name__]


def test_kinds_and_constants(table):
    assert {k: n.payload_length(k) for k in table["kind"]} == table["kind"]
    for name, value in table["const"].items():
        assert getattr(n, name) == value, name
