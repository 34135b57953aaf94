"""docs/reference.md against include/norlen.h: every export of the header has its section, headed
by its name, whose C block is the header's declaration exactly (white space aside); there is no
section for anything else, the sections come in the header's order, and each says its results,
and its log line.

Environment: NORLEN_SOURCE, the source tree."""

import os
import re

import pytest

SOURCE = os.environ["NORLEN_SOURCE"]


def declarations(header_text):
    """{name: declaration} of every NORLEN_API declaration, comments removed, in order."""
    text = re.sub(r"/\*.*?\*/", " ", header_text, flags=re.S)
    found = {}
    for declaration in re.findall(r"^NORLEN_API\s[^;]*;", text, re.M):
        name = re.search(r"NORLEN_CALL\s+(\w+)\s*\(", declaration).group(1)
        found[name] = " ".join(declaration.split())
    return found


def sections(page_text):
    """{name: (heading, body)} of the page's level-2 sections, in order."""
    found = {}
    for heading, body in re.findall(r"^## ([^\n]+)\n(.*?)(?=^## |\Z)", page_text, re.M | re.S):
        found[heading.split()[0]] = (heading, body)
    return found


def read(path):
    with open(os.path.join(SOURCE, path)) as f:
        return f.read()


HEADER = declarations(read("include/norlen.h"))
PAGE = sections(read("docs/reference.md"))


def test_the_page_has_a_section_for_each_export_and_no_other():
    assert len(HEADER) >= 20, "the header's declarations were not found"
    assert list(PAGE) == list(HEADER), "sections against the header's exports, in its order"


@pytest.mark.parametrize("name", sorted(HEADER))
def test_each_section_gives_the_exact_declaration_its_results_and_log(name):
    heading, body = PAGE.get(name, ("", ""))
    blocks = re.findall(r"```c\n(.*?)```", body, re.S)
    assert [" ".join(b.split()) for b in blocks] == [HEADER[name]], heading or name
    assert re.search(r"^Results:", body, re.M), "%s says nothing of its results" % name
    assert re.search(r"^Log:", body, re.M), "%s says nothing of its log line" % name
