#!/usr/bin/python3
"""Compares two --record files apart from their times.

  compare_records.py FIRST SECOND [MIN_RATIO]

The headers, calls and queries must be equal and in the same order. With MIN_RATIO, the second file's last time must be at
least MIN_RATIO times the first's (a replay at the recorded pace takes the recorded time).
Exit 0 when they agree, 1 with the first difference otherwise.
"""
import json
import sys


def load(path):
    header = None
    lines = []
    last = 0.0
    with open(path, encoding="ascii") as f:
        for line in f:
            value = json.loads(line)
            last = max(last, value["t"])
            for name in ("t", "ts"):
                del value[name]
            if value["type"] == "header":
                header = value
            else:
                lines.append(value)
    return header, lines, last


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    first_header, first, first_last = load(argv[1])
    second_header, second, second_last = load(argv[2])
    problems = []
    if first_header != second_header:
        problems.append(f"headers differ: {first_header} / {second_header}")

    if len(first) != len(second):
        problems.append(f"{len(first)} lines recorded first, {len(second)} second")
    for number, (x, y) in enumerate(zip(first, second), 2):
        if x != y:
            problems.append(f"line {number} differs: {x} / {y}")
            break
    if not first:
        problems.append("the first recording is empty")
    if len(argv) == 4 and second_last < float(argv[3]) * first_last:
        problems.append(f"the second run took {second_last} s, the first {first_last} s")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(first)} and {len(second)} lines compared, {len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
