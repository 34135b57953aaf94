#!/usr/bin/python3
"""Compares two --record files apart from their times.

  compare_records.py FIRST SECOND [MIN_RATIO]

The calls and queries must be equal and in the same order, except that an answer (OnReqNotify)
may come at another place among the notifications: a replay that runs ahead of the client holds
an answer until its query has been sent. With MIN_RATIO, the second file's last time must be at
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

    def answer(value):
        return value.get("op") == "OnReqNotify"

    for kind, pick in (("notifications", lambda v: not answer(v)), ("answers", answer)):
        a = [v for v in first if pick(v)]
        b = [v for v in second if pick(v)]
        if len(a) != len(b):
            problems.append(f"{len(a)} {kind} recorded first, {len(b)} second")
        for number, (x, y) in enumerate(zip(a, b)):
            if x != y:
                problems.append(f"{kind} {number} differ: {x} / {y}")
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
