"""The binding's declarations against the table that norlen.h gives the C compiler."""

import ctypes

import pytest

from norlen import native as n

STRUCTS = {cls.__name__: cls for cls in (
    n.NotifyRecord, n.NotifyTextValues, n.NotifyKeyValue, n.NotifyKeyValues, n.NotifyKeyText,
    n.NotifyKeyShortText, n.MSGParamQuery, n.NorlenQueryInfo, n.NorlenStats, n.MsgHeader,
    n.MSG, n.WNDCLASSA)}


def test_every_struct_of_the_table_is_declared(layouts):
    assert sorted(layouts["struct"]) == sorted(STRUCTS)


@pytest.mark.parametrize("name", sorted(STRUCTS))
def test_struct_size_and_fields(layouts, name):
    cls = STRUCTS[name]
    assert ctypes.sizeof(cls) == layouts["struct"][name]
    ours = [(f[0], getattr(cls, f[0]).offset, getattr(cls, f[0]).size) for f in cls._fields_]
    assert ours == layouts["field"][name]


def test_payload_length_of_every_kind(layouts):
    assert {k: n.payload_length(k) for k in layouts["kind"]} == layouts["kind"]


def test_constants(layouts):
    for name, value in layouts["const"].items():
        assert getattr(n, name) == value, name


def test_platform_widths(layouts):
    widths = layouts["ctype"]
    assert ctypes.sizeof(n.c_ulong) == widths["unsigned_long"]  # the cookie
    assert ctypes.sizeof(n.c_long) == widths["long"]
    for name, ours in [("HWND", n.HWND), ("WPARAM", n.WPARAM), ("LPARAM", n.LPARAM),
                       ("LRESULT", n.LRESULT), ("UINT", n.UINT), ("DWORD", n.DWORD),
                       ("pointer", ctypes.c_void_p), ("int", ctypes.c_int)]:
        assert ctypes.sizeof(ours) == widths[name], name


def test_exports_match_the_header(exports):
    """Every export is declared, with the header's argument count and widths on this ABI."""
    abi = "win32" if n.IS_WINDOWS else "linux64"
    assert sorted(e.name for e in exports) == sorted(n.EXPORTS)
    for export in exports:
        result, args = n.EXPORTS[export.name]
        assert len(args) == len(export.args), export
        for (arg_name, c_type), ours in zip(export.args, args):
            assert ctypes.sizeof(ours) == c_type.width(abi), (export.name, arg_name)
        if export.result.base == "void" and not export.result.pointer:
            assert result is None, export.name
        else:
            assert ctypes.sizeof(result) == export.result.width(abi), export.name
