"""The exports of norlen.h as data, read from the header itself: name, result and arguments,
each with its C type, and the width of each C type under each ABI a binding targets."""

import re

# Widths in bytes of the C types that the exports use, per ABI: 32-bit Windows (the DLL),
# 64-bit Linux (the shared library), and 64-bit Windows, which only matters for a VBA module
# written for 64-bit Office.
ABIS = {
    "win32": {"long": 4, "pointer": 4},
    "linux64": {"long": 8, "pointer": 8},
    "win64": {"long": 4, "pointer": 8},
}


class CType:
    def __init__(self, text):
        self.text = " ".join(text.replace("*", " * ").split())
        self.pointer = "*" in self.text
        self.base = self.text.replace("*", "").replace("const", "").strip()
        self.const = self.text.startswith("const")

    def width(self, abi):
        widths = ABIS[abi]
        if self.pointer or self.base == "HWND":
            return widths["pointer"]
        return {"void": 0, "int": 4, "long": widths["long"], "unsigned long": widths["long"],
                "char": 1, "unsigned char": 1}[self.base]

    def __repr__(self):
        return self.text


class Export:
    def __init__(self, name, result, args):
        self.name = name
        self.result = result
        self.args = args  # [(name, CType)]

    def __repr__(self):
        return "%s %s(%s)" % (self.result, self.name,
                               ", ".join("%s %s" % (t, n) for n, t in self.args))


def read_exports(header_path):
    """Every NORLEN_API declaration of the header, in order."""
    with open(header_path) as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    exports = []
    pattern = r"NORLEN_API\s+([^;]+?)\s*NORLEN_CALL\s+(\w+)\s*\(([^)]*)\)\s*;"
    for result, name, params in re.findall(pattern, text):
        args = []
        params = " ".join(params.split())
        if params and params != "void":
            for param in params.split(","):
                m = re.match(r"^(.*?)(\w+)$", param.strip())
                args.append((m.group(2), CType(m.group(1))))
        exports.append(Export(name, CType(result), args))
    return exports


def read_layouts(table_path):
    """The table that norlen_layouts prints: {"struct": {name: size}, "field": {struct:
    [(field, offset, width)]}, "kind": {kind: length}, "const": {name: value},
    "ctype": {name: width}}."""
    table = {"struct": {}, "field": {}, "kind": {}, "const": {}, "ctype": {}}
    with open(table_path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "struct":
                table["struct"][words[1]] = int(words[2])
                table["field"][words[1]] = []
            elif words[0] == "field":
                table["field"][words[1]].append((words[2], int(words[3]), int(words[4])))
            elif words[0] == "kind":
                table["kind"][int(words[1])] = int(words[2])
            elif words[0] == "const":
                table["const"][words[1]] = int(words[2])
            elif words[0] == "ctype":
                table["ctype"][words[1]] = int(words[2])
    return table


def main(argv):
    """prototypes.py HEADER ABI: one line per export, "export NAME RESULT ARG...", each a width
    in bytes under ABI, with a * before the width of a pointer (void: 0)."""
    header, abi = argv[1], argv[2]

    def word(c_type):
        return ("*" if c_type.pointer else "") + str(c_type.width(abi))

    for export in read_exports(header):
        print(" ".join(["export", export.name, word(export.result)] +
                       [word(t) for _, t in export.args]))
    return 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv))
