"""The schema of the monitor's JSON lines against the examples of docs/monitor-json.md, and its
refusals (the run tests take a line it accepts as a line the monitor may write)."""
import json

import pytest

from conftest import ROOT

TYPES = ["start", "notify", "text", "query", "result", "reconnect", "summary", "header", "call",
         "lost"]


@pytest.fixture(scope="module")
def examples():
    """The examples of docs/monitor-json.md: the lines that begin with {"type":."""
    text = (ROOT / "docs" / "monitor-json.md").read_text(encoding="utf-8")
    return [line for line in text.splitlines() if line.startswith('{"type":')]


def test_docs_give_a_valid_example_of_every_type(examples, work_dir, follows_schema):
    for kind in TYPES:
        assert any(line.startswith(f'{{"type":"{kind}"') for line in examples), \
            f"docs/monitor-json.md has no example of '{kind}'"
    (work_dir / "examples.jsonl").write_text("\n".join(examples) + "\n")
    follows_schema(work_dir / "examples.jsonl", "start")


DROP = object()  # the field taken out


# Each a change to the documented start line that no monitor writes.
@pytest.mark.parametrize("change", [
    {"ts": DROP},             # a required field missing
    {"type": "begin"},        # no such type
    {"simulator": "yes"},     # a field of the wrong type
    {"extra": 1},             # a field the format does not have
    {"ts": "yesterday"},      # a time not in its one form
    {"t": -1},                # a time before the start
], ids=["missing", "type", "wrong_type", "extra", "ts", "t"])
def test_schema_refuses_a_line_no_monitor_writes(examples, schema_validator, change):
    start = json.loads(examples[0])
    assert schema_validator.is_valid(start)
    changed = {**start, **change}
    changed = {name: value for name, value in changed.items() if value is not DROP}
    assert not schema_validator.is_valid(changed)
