"""What the run tests share: the paths the build hands in, the places they work in, and the ways
they start programs (the monitor natively or under the Windows launcher, a tmux terminal, any
other program with a time limit).

The build registers each ctest test as one selection of these files (tests/CMakeLists.txt,
norlen_add_pytest) and gives the paths as options; a setting a test needs but was not given
fails that test, so that nothing passes by not running.
"""
import json
import os
import pathlib
import re
import secrets
import shutil
import subprocess
import time

import jsonschema
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "tools" / "fixtures"
SCHEMA = ROOT / "tools" / "monitor" / "schema" / "monitor-json.schema.json"

# Every program runs with a time limit, so that a hang fails the test rather than the suite.
TIMEOUT = 120

# --<name>: what the build hands in.
SETTINGS = {
    "work-dir": "the folder of this ctest test in the build tree (made afresh)",
    "emulator": "the launcher of Windows programs (cmake/wine-run); empty on Linux",
    "monitor": "the norlen-monitor program",
    "bare-plexom": "a messaging library without the simulator's functions",
    "bare-plexom-needs": "a DLL that bare-plexom needs beside it (a library built the maker's way)",
    "norlen-lib": "the Norlen library",
    "vurer-lib": "the logging library",
    "vurer-lib-needs": "a DLL that vurer-lib needs beside it",
    "tmux": "the tmux program",
    "bundle": "the installed bundle (dist/<platform>'s layout)",
    "platform": "linux or win32",
    "bundle-version": "the version the bundle carries (the project's)",
    "cmake": "the cmake program",
    "generator": "the CMake generator of this build",
    "cc": "the C compiler of this build",
    "pkg-config": "the pkg-config program",
    "nm": "llvm-nm",
    "ar": "llvm-ar",
    "objdump": "the MinGW objdump",
    "llvm-objdump": "llvm-objdump",
    "clang": "clang",
    "lld-link": "lld-link",
    "dlltool": "llvm-dlltool",
    "gdb": "gdb",
    "version-check": "the version_check program",
    "plexom-def": "the messaging stand-in's export list",
    "vurer-def": "the logging stand-in's export list",
}


def pytest_addoption(parser):
    group = parser.getgroup("norlen", "paths the build hands in")
    for name, text in SETTINGS.items():
        group.addoption(f"--{name}", default=None, help=text)


class Settings:
    def __init__(self, config):
        self._config = config

    def get(self, name):
        """The setting, or None (given empty is not given)."""
        return self._config.getoption(name.replace("-", "_")) or None

    def __getitem__(self, name):
        value = self.get(name)
        if value is None:
            pytest.fail(f"this test needs --{name} ({SETTINGS[name]})", pytrace=False)
        return value


@pytest.fixture(scope="session")
def settings(pytestconfig):
    return Settings(pytestconfig)


@pytest.fixture(scope="session")
def emulator(settings):
    """The launcher before a Windows program, as a list (empty on Linux)."""
    return [settings.get("emulator")] if settings.get("emulator") else []


@pytest.fixture(scope="session")
def make_dir(settings):
    """make_dir(name): an empty folder of that name in the test's work folder."""
    root = pathlib.Path(settings["work-dir"])

    def make(name):
        path = root / re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
        shutil.rmtree(path, ignore_errors=True)
        path.mkdir(parents=True)
        return path

    return make


@pytest.fixture
def work_dir(make_dir, request):
    """An empty folder for this test, kept after it for a look at what the programs left."""
    return make_dir(request.node.name)


@pytest.fixture(scope="class")
def class_dir(make_dir, request):
    """An empty folder for the tests of one class, which share one run."""
    return make_dir(request.cls.__name__)


class Result:
    """What a finished program gave: rc, out and err (text)."""

    def __init__(self, args, rc, out, err):
        self.args, self.rc, self.out, self.err = args, rc, out, err

    def __repr__(self):
        return (f"{' '.join(map(str, self.args))}\n exited {self.rc}\n"
                f"--- stderr\n{self.err[-4000:]}\n--- stdout\n{self.out[-4000:]}")


def run(args, cwd, env=None, timeout=TIMEOUT, newlines=False, stdin=subprocess.DEVNULL):
    """Runs args in cwd with env added to this environment; the Result. newlines: "\\r\\n" read as
    "\\n" (what a Windows program writes)."""
    full_env = dict(os.environ)
    for name, value in (env or {}).items():
        if value is None:
            full_env.pop(name, None)
        else:
            full_env[name] = str(value)
    done = subprocess.run([str(a) for a in args], cwd=cwd, env=full_env, stdin=stdin,
                          capture_output=True, timeout=timeout)
    out, err = (stream.decode("utf-8", "replace") for stream in (done.stdout, done.stderr))
    if newlines:
        out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
    return Result(args, done.returncode, out, err)


def ok(args, cwd, env=None):
    """Runs args as run() does and fails the test unless it exits 0; the Result (out holds
    stdout and then stderr)."""
    result = run(args, cwd, env)
    assert result.rc == 0, result
    result.out += result.err
    return result


class Monitor:
    """norlen-monitor, started natively or under the Windows launcher, on a fast simulator feed:
    every ring kind turns up within a short run (texts come every 1 to 3 seconds whatever the
    rate, hence runs of some seconds)."""

    ENV = {"PLEXOM_SIM_RATE": "200"}

    def __init__(self, program, emulator):
        self.program = pathlib.Path(program)
        self.emulator = emulator

    def command(self, *args, program=None):
        return [str(a) for a in (*self.emulator, program or self.program, *args)]

    def environment(self):
        """This environment with the feed's settings, for a program started by hand."""
        return {**os.environ, **self.ENV}

    def run(self, *args, cwd, env=None, program=None):
        return run(self.command(*args, program=program), cwd, {**self.ENV, **(env or {})},
                   newlines=bool(self.emulator))


@pytest.fixture(scope="session")
def monitor(settings, emulator):
    return Monitor(settings["monitor"], emulator)


class Tmux:
    """A tmux server of its own (a socket no other test uses) with one session, read back with
    capture-pane; the server is ended when the test is."""

    def __init__(self, program):
        self.program = program
        self.socket = f"norlen-{secrets.token_hex(4)}"

    def _tmux(self, *args, env=None):
        return run([self.program, "-L", self.socket, *args], cwd=None, env=env, timeout=30)

    def start(self, width, height, command, env=None):
        """Runs the shell command in a terminal of that size; the server, and so the command,
        has this environment with env added."""
        started = self._tmux("-f", "/dev/null", "new-session", "-d", "-x", width, "-y", height,
                             "-s", "board", command, env=env)
        assert started.rc == 0, f"tmux did not start: {started}"

    def screen(self):
        return self._tmux("capture-pane", "-p", "-t", "board").out

    def wait_for(self, ready, attempts=41, pause=0.1):
        """The screen once ready(screen, attempt) holds, or after the attempts."""
        screen = ""
        for attempt in range(attempts):
            time.sleep(pause)
            screen = self.screen()
            if ready(screen, attempt):
                break
        return screen

    def kill(self):
        self._tmux("kill-server")


@pytest.fixture
def tmux(settings):
    terminal = Tmux(settings["tmux"])
    yield terminal
    terminal.kill()


@pytest.fixture(scope="session")
def schema_validator():
    with open(SCHEMA, encoding="utf-8") as f:
        return jsonschema.Draft202012Validator(json.load(f))


@pytest.fixture(scope="session")
def follows_schema(schema_validator):
    """follows_schema(path, first_type): fails unless every line of the file is printable ASCII,
    JSON and valid under the monitor's schema, and the first is of type first_type."""

    def check(path, first_type):
        failures = []
        types = []
        text = pathlib.Path(path).read_bytes().decode("ascii")
        for number, line in enumerate(text.splitlines(), 1):
            try:
                value = json.loads(line)
            except ValueError as e:
                failures.append(f"line {number}: not JSON ({e}): {line[:200]}")
                continue
            types.append(value.get("type") if isinstance(value, dict) else None)
            errors = list(schema_validator.iter_errors(value))
            if errors:
                best = jsonschema.exceptions.best_match(errors)
                failures.append(f"line {number}: {best.message}: {line[:200]}")
        assert types, f"{path}: no lines"
        assert types[0] == first_type, f"{path}: the first line is of type {types[0]!r}"
        assert not failures, f"{path}:\n" + "\n".join(failures[:20])

    return check
