"""The version is set in VERSION alone; the files of the source tree that cannot read it carry a
copy, and each copy must be that version: the Python binding's package metadata and module, the
change log's newest entry (a version without its entry is a release nobody described), and the
README's list of the Linux bundle, whose library files are named by the version.

Environment: NORLEN_SOURCE, the source tree."""

import os
import re

import pytest

SOURCE = os.environ["NORLEN_SOURCE"]


def read(path):
    with open(os.path.join(SOURCE, path)) as f:
        return f.read()


VERSION = read("VERSION").strip()

# Where a copy of the version is, as a pattern whose group is the copy.
COPIES = [
    ("bindings/python/pyproject.toml", r'^version = "([^"]*)"'),
    ("bindings/python/norlen/__init__.py", r'^__version__ = "([^"]*)"'),
    ("CHANGELOG.md", r"^## (\S+)"),
    ("README.md", r"^dist/linux/lib/libnorlen\.so\.(\d+\.\d+\.\d+) "),
]


def test_version_is_a_release_number():
    assert re.fullmatch(r"\d+\.\d+\.\d+", VERSION), VERSION


@pytest.mark.parametrize("path,pattern", COPIES, ids=[c[0] for c in COPIES])
def test_copy_is_the_version(path, pattern):
    match = re.search(pattern, read(path), re.M)
    assert match, "%s holds no version" % path
    assert match.group(1) == VERSION, "%s says %s, VERSION %s" % (path, match.group(1), VERSION)
