#!/usr/bin/python3
"""Checks every line of the files against the monitor's JSON Schema.

  validate_json_lines.py SCHEMA FIRST_TYPE FILE   (FIRST_TYPE: the type the first line must have)

Exit 0 when every line is valid, 1 with the first failures listed otherwise, 2 on bad usage.
"""
import json
import sys

import jsonschema


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    failures = []
    types = []
    with open(argv[3], encoding="ascii") as f:  # every line is printable ASCII
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            try:
                value = json.loads(line)
            except ValueError as e:
                failures.append(f"line {number}: not JSON ({e}): {line[:200]}")
                continue
            types.append(value.get("type") if isinstance(value, dict) else None)
            errors = list(validator.iter_errors(value))
            if errors:
                best = jsonschema.exceptions.best_match(errors)
                failures.append(f"line {number}: {best.message}: {line[:200]}")
    if not types:
        failures.append("no lines")
    elif types[0] != argv[2]:
        failures.append(f"the first line is of type {types[0]!r}, not {argv[2]!r}")
    for failure in failures[:20]:
        print(failure, file=sys.stderr)
    print(f"{len(types)} lines, {len(failures)} failures; types: {sorted(set(map(str, types)))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
