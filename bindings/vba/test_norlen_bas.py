"""VBA cannot run here, so Norlen.bas is checked mechanically against norlen.h: every Declare
(name, argument count, ByVal/ByRef, argument widths, result) under each ABI its branch serves,
every Type (field names, order, offsets and widths as VBA lays them out), the constants and the
payload length of each kind."""

import os
import re
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bindings", "layouts"))

import prototypes  # noqa: E402

BAS = os.path.join(HERE, "Norlen.bas")

# VBA's element widths; LongPtr is pointer-wide.
WIDTHS = {"Byte": 1, "Integer": 2, "Long": 4, "Currency": 8, "Double": 8, "LongLong": 8}
# The ABIs each branch of the module serves: VB6 and older VBA only 32-bit; VBA7 both.
BRANCHES = {"classic": ["win32"], "vba7": ["win32", "win64"]}


def vba_width(vba_type, abi):
    if vba_type == "LongPtr":
        return prototypes.ABIS[abi]["pointer"]
    return WIDTHS[vba_type]


def read_module():
    with open(BAS) as f:
        lines = [line.split("'")[0].rstrip() for line in f]
    branch = None
    declares = {"classic": {}, "vba7": {}}
    types, consts, kinds = {}, {}, {}
    current = None
    for line in lines:
        words = line.split()
        if line.startswith("#If VBA7"):
            branch = "vba7"
        elif line.startswith("#Else"):
            branch = "classic"
        elif line.startswith("#End If"):
            branch = None
        elif line.startswith("Public Declare"):
            assert branch, "a Declare outside the #If VBA7 branches: " + line
            m = re.match(r"Public Declare (PtrSafe )?(Function|Sub) (\w+) Lib \"Norlen\.dll\" "
                         r"\((.*)\)(?: As (\w+))?$", line)
            assert m, "unreadable: " + line
            ptrsafe, kind, name, params, result = m.groups()
            assert bool(ptrsafe) == (branch == "vba7"), "PtrSafe exactly in the VBA7 branch: " + name
            args = []
            for param in filter(None, (p.strip() for p in params.split(","))):
                pm = re.match(r"^(ByVal|ByRef) (\w+) As (\w+)$", param)
                assert pm, "%s: say ByVal or ByRef and the type: %s" % (name, param)
                args.append(pm.groups())
            declares[branch][name] = (kind, result, args)
        elif line.startswith("Public Type "):
            current = words[2]
            types[current] = []
        elif line.strip() == "End Type":
            current = None
        elif current and line.strip():
            fm = re.match(r"^\s+(\w+)(?:\(0 To (\d+)\))? As (\w+)$", line)
            assert fm, "unreadable field: " + line
            name, upper, vba_type = fm.groups()
            types[current].append((name, int(upper) + 1 if upper else 1, vba_type))
        elif line.startswith("Public Const "):
            cm = re.match(r"Public Const (\w+) As Long = (.+)$", line)
            consts[cm.group(1)] = cm.group(2)
        else:
            km = re.match(r"^\s+Case ([\d, ]+): NorlenPayloadLength = (\d+)$", line)
            if km:
                for kind in km.group(1).split(","):
                    kinds[int(kind)] = int(km.group(2))
    return declares, types, consts, kinds


DECLARES, TYPES, CONSTS, KINDS = read_module()


@pytest.fixture(scope="module")
def header_exports():
    return {e.name: e for e in prototypes.read_exports(os.path.join(ROOT, "include", "norlen.h"))}


@pytest.mark.parametrize("branch", sorted(BRANCHES))
def test_every_export_is_declared_once(branch, header_exports):
    assert sorted(DECLARES[branch]) == sorted(header_exports)


def expected_pointee(c_type):
    """What a ByRef argument must be declared as for a C pointer: a Type of the same name, or a
    scalar of the pointee's width (None: the width decides)."""
    pointee = c_type.text.replace("const", "").strip()[:-1].strip()  # one * less
    return pointee.replace("struct ", "") if pointee[-1:] != "*" and pointee not in (
        "unsigned char", "char", "int", "long", "unsigned long") else None


def pointee_width(c_type, abi):
    pointee = c_type.text.replace("const", "").strip()[:-1].strip()
    return prototypes.CType(pointee).width(abi)


CASES = [(branch, abi, name) for branch, abis in sorted(BRANCHES.items()) for abi in abis
         for name in sorted(DECLARES[branch])]


@pytest.mark.parametrize("branch,abi,name", CASES)
def test_declare_matches_the_header(branch, abi, name, header_exports):
    kind, result, args = DECLARES[branch][name]
    export = header_exports[name]
    if branch == "classic":
        assert "LongPtr" not in [t for _, _, t in args] + [result], "LongPtr needs VBA7"
    assert len(args) == len(export.args), name
    for (passing, arg_name, vba_type), (c_name, c_type) in zip(args, export.args):
        where = "%s(%s) under %s" % (name, c_name, abi)
        assert arg_name == c_name, where
        if not c_type.pointer:
            assert passing == "ByVal", where
            assert vba_width(vba_type, abi) == c_type.width(abi), where
        elif c_type.base == "char" and c_type.const:
            assert (passing, vba_type) == ("ByVal", "String"), where
        elif c_type.base == "void" and c_type.text.count("*") == 1:
            assert passing == "ByVal" and vba_width(vba_type, abi) == c_type.width(abi), where
        else:
            assert passing == "ByRef", where
            struct = expected_pointee(c_type)
            if struct:
                assert vba_type == struct, where
            else:
                assert vba_width(vba_type, abi) == pointee_width(c_type, abi), where
    if export.result.base == "void" and not export.result.pointer:
        assert (kind, result) == ("Sub", None), name
    else:
        assert kind == "Function" and vba_width(result, abi) == export.result.width(abi), name


@pytest.fixture(scope="module")
def layouts():
    return prototypes.read_layouts(os.environ["NORLEN_LAYOUTS"])


def vba_layout(fields, abi):
    """Offsets as VBA lays out a Type: each member on a multiple of its element's width, at most
    4 bytes in 32-bit VBA (8 in 64-bit), and the size rounded up to the widest alignment."""
    limit = 4 if prototypes.ABIS[abi]["pointer"] == 4 else 8
    offset, widest, out = 0, 1, []
    for name, count, vba_type in fields:
        element = vba_width(vba_type, abi)
        align = min(element, limit)
        widest = max(widest, align)
        offset = (offset + align - 1) // align * align
        out.append((name, offset, element * count))
        offset += element * count
    return out, (offset + widest - 1) // widest * widest


# The table's window structures are the emulation's: VBA uses a form's window instead.
WINDOW_STRUCTS = {"MSG", "WNDCLASSA"}


def test_every_layout_of_the_header_is_a_type(layouts):
    assert sorted(TYPES) == sorted(set(layouts["struct"]) - WINDOW_STRUCTS)


@pytest.mark.parametrize("abi", ["win32", "win64"])
@pytest.mark.parametrize("name", sorted(TYPES))
def test_type_matches_the_layout(layouts, name, abi):
    fields, size = vba_layout(TYPES[name], abi)
    assert fields == layouts["field"][name]
    assert size == layouts["struct"][name]


def test_constants(layouts):
    names = {k: v for k, v in layouts["const"].items()
             if k.startswith("NORLEN_") or k.startswith("WM_QZ") or k == "WM_USER"}
    values = {}
    for name, text in CONSTS.items():
        values[name] = eval(text.replace("&H", "0x"), {}, dict(values))  # noqa: S307
    assert {k: values.get(k) for k in names} == names


def test_payload_length_of_every_kind(layouts):
    assert {k: KINDS.get(k, 0) for k in layouts["kind"]} == layouts["kind"]
