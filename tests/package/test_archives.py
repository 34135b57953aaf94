"""The release archives of one platform as a user meets them: unpacked into an empty folder away
from the source tree, their README's list of files against what they hold (both ways), the
version in every file that carries one, the README's C sample built from the archive alone by
each of the README's commands and run, and (Linux) the Python sample run from the unpacked
bindings.

Environment: NORLEN_SOURCE (the source tree, for VERSION), NORLEN_PACKAGES (the folder that
./run package writes), NORLEN_PLATFORM (linux, win32 or win64), and for Windows NORLEN_EMULATOR
(the program that runs a Windows program here)."""

import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

import pytest

SOURCE = os.environ["NORLEN_SOURCE"]
PACKAGES = os.environ["NORLEN_PACKAGES"]
PLATFORM = os.environ["NORLEN_PLATFORM"]
WINDOWS = PLATFORM != "linux"
SUFFIX = {"linux": "linux-x86_64", "win32": "win32", "win64": "win64"}[PLATFORM]
KIND = "zip" if WINDOWS else "tar.gz"

with open(os.path.join(SOURCE, "VERSION")) as _f:
    VERSION = _f.read().strip()
TOP = "norlen-%s-%s" % (VERSION, SUFFIX)


def archive_path(debug):
    path = os.path.join(PACKAGES, "%s%s.%s" % (TOP, "-debug" if debug else "", KIND))
    if not os.path.exists(path):
        pytest.fail("%s is missing: ./run package %s writes it" % (path, PLATFORM))
    return path


def members(path):
    """The archive's entries (files and links), each under the archive's one top folder."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            names = [n for n in archive.namelist() if not n.endswith("/")]
    else:
        with tarfile.open(path) as archive:
            names = [m.name for m in archive.getmembers() if not m.isdir()]
    outside = [n for n in names if not n.startswith(TOP + "/")]
    assert not outside, "entries outside %s/: %s" % (TOP, outside)
    return {n[len(TOP) + 1:] for n in names}


def unpack(path, folder):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            archive.extractall(folder)
    else:
        with tarfile.open(path) as archive:
            archive.extractall(folder)


@pytest.fixture(scope="module")
def unpacked():
    """Both archives unpacked into one fresh folder outside the source tree: the folder TOP."""
    folder = tempfile.mkdtemp(prefix="norlen-archive-")
    assert not os.path.realpath(folder).startswith(os.path.realpath(SOURCE) + os.sep)
    for debug in (False, True):
        unpack(archive_path(debug), folder)
    yield os.path.join(folder, TOP)
    shutil.rmtree(folder)


def readme(unpacked):
    with open(os.path.join(unpacked, "README.md")) as f:
        return f.read()


def block(text, marker, language):
    """The code block that follows the line <!-- marker --> of the README."""
    match = re.search(r"<!-- %s -->\n```%s\n(.*?)```" % (re.escape(marker), language), text, re.S)
    assert match, "the archive's README has no %s block after <!-- %s -->" % (language, marker)
    return match.group(1)


@pytest.mark.parametrize("marker,debug", [("files", False), ("debug files", True)])
def test_readme_lists_exactly_the_archive(unpacked, marker, debug):
    listed = {line.split()[0] for line in block(readme(unpacked), marker, "text").splitlines()
              if line.strip()}
    held = members(archive_path(debug))
    assert sorted(held - listed) == [], "in the archive but not in its README's list"
    assert sorted(listed - held) == [], "in the README's list but not in the archive"


def run(command, cwd, env=None, timeout=180):
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, universal_newlines=True, timeout=timeout)
    assert result.returncode == 0, "%s ended with %d:\n%s" % (command, result.returncode,
                                                             result.stdout)
    return result.stdout


def windows_launcher(folder):
    """A folder with `wine`, the program that runs a Windows program here, for PATH. That program
    runs with the PATH of before, where `wine` is Wine itself."""
    launcher = os.path.join(folder, "launcher")
    os.makedirs(launcher)
    with open(os.path.join(launcher, "wine"), "w") as f:
        f.write("#!/bin/sh\nPATH='%s' exec '%s' \"$@\"\n"
                % (os.environ["PATH"], os.environ["NORLEN_EMULATOR"]))
    os.chmod(os.path.join(launcher, "wine"), 0o755)
    return launcher


def user_env(unpacked, work, path_first=()):
    """What a user's shell has: NORLEN set to the unpacked folder, no library path."""
    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "PYTHONPATH")}
    env["NORLEN"] = unpacked
    prefix = list(path_first) + ([windows_launcher(work)] if WINDOWS else [])
    env["PATH"] = os.pathsep.join(prefix + [env["PATH"]])
    return env


def expect_sample_output(output):
    assert re.search(r"DEMO/ALPHA = -?[0-9]+\n", output), "no DEMO/ALPHA value:\n" + output
    assert "answer: 5 records\n" in output, "no answer:\n" + output


def versions_carried(unpacked):
    """(where, the version that it carries) for every file of the archive that carries one."""
    found = []
    with open(os.path.join(unpacked, "bindings/python/pyproject.toml")) as f:
        found.append(("pyproject.toml", re.search(r'^version = "(.*)"', f.read(), re.M).group(1)))
    with open(os.path.join(unpacked, "bindings/python/norlen/__init__.py")) as f:
        found.append(("__version__", re.search(r'__version__ = "(.*)"', f.read()).group(1)))
    with open(os.path.join(unpacked, "CHANGELOG.md")) as f:
        found.append(("CHANGELOG.md", re.search(r"^## (\S+)", f.read(), re.M).group(1)))
    found.append(("README.md", re.match(r"# Norlen (\S+)", readme(unpacked)).group(1)))
    work = tempfile.mkdtemp(prefix="norlen-version-")
    try:
        env = user_env(unpacked, work)
        if WINDOWS:
            # The monitor prints its own version and the one in the loaded Norlen.dll's resource.
            # bin/ as it is unpacked (with x86/, the 64-bit library's host and its libraries).
            shutil.copytree(os.path.join(unpacked, "bin"), work, dirs_exist_ok=True)
            output = run(["wine", "norlen-monitor.exe", "--version"], work, env)
            found.append(("norlen-monitor.exe", re.search(r"norlen-monitor (\S+)", output).group(1)))
            found.append(("Norlen.dll's resource", re.search(r"Norlen (\S+)", output).group(1)))
            # The soak run drives our simulator in-process: the 32-bit archive's alone.
            if PLATFORM == "win32":
                output = run(["wine", "norlen-soak.exe", "--version"], work, env)
                found.append(("norlen-soak.exe", re.search(r"norlen-soak (\S+)", output).group(1)))
        else:
            output = run([os.path.join(unpacked, "bin/norlen-monitor"), "--version"], work, env)
            found.append(("norlen-monitor", re.search(r"norlen-monitor (\S+)", output).group(1)))
            found.append(("libnorlen.so's name", re.search(r"Norlen (\S+)", output).group(1)))
            output = run([os.path.join(unpacked, "bin/norlen-soak"), "--version"], work, env)
            found.append(("norlen-soak", re.search(r"norlen-soak (\S+)", output).group(1)))
            with open(os.path.join(unpacked, "lib/pkgconfig/norlen.pc")) as f:
                found.append(("norlen.pc", re.search(r"^Version: (\S+)", f.read(), re.M).group(1)))
            output = run(["objdump", "-p", os.path.join(unpacked, "lib/libnorlen.so.1")], work)
            found.append(("libnorlen.so's soname",
                          re.search(r"SONAME\s+libnorlen\.so\.(\S+)", output).group(1)))
    finally:
        shutil.rmtree(work)
    return found


def test_every_file_carries_the_version(unpacked):
    major = VERSION.split(".")[0]
    expected = {"libnorlen.so's soname": major}
    stale = [(where, version) for where, version in versions_carried(unpacked)
             if version != expected.get(where, VERSION)]
    assert stale == [], "not version %s" % VERSION


BUILDS = ["mingw"] if WINDOWS else ["cc", "pkg-config", "cmake"]


@pytest.mark.parametrize("build", BUILDS)
def test_readme_sample_builds_from_the_archive_and_runs(unpacked, build):
    text = readme(unpacked)
    work = tempfile.mkdtemp(prefix="norlen-sample-")
    try:
        with open(os.path.join(work, "client.c"), "w") as f:
            f.write(re.search(r"```c\n(.*?)```", text, re.S).group(1))
        output = run(["bash", "-euo", "pipefail", "-c", block(text, "build " + build, "sh")],
                     work, user_env(unpacked, work))
        expect_sample_output(output)
        client = os.path.join(work, "build" if build == "cmake" else "")
        assert os.path.isdir(os.path.join(client, "Log")), "no log in Log beside the client"
    finally:
        shutil.rmtree(work)


@pytest.mark.skipif(WINDOWS, reason="a Windows Python runs the Windows bindings' sample")
def test_python_sample_runs_from_the_unpacked_bindings(unpacked):
    # The library writes its log beside the interpreter's executable: a copy of this one runs
    # it, from the work folder, so that no folder is written beside the system's.
    work = tempfile.mkdtemp(prefix="norlen-python-")
    try:
        host = os.path.join(work, "host")
        os.makedirs(host)
        shutil.copy(os.path.realpath(sys.executable), os.path.join(host, "python3"))
        env = user_env(unpacked, work, [host])
        env["PYTHONHOME"] = sys.base_prefix
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        output = run(["bash", "-euo", "pipefail", "-c", block(readme(unpacked), "run python", "sh")],
                     work, env)
        expect_sample_output(output)
        assert os.path.isdir(os.path.join(host, "Log")), "no log beside the interpreter"
    finally:
        shutil.rmtree(work)
