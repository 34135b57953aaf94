"""Whole runs of norlen-monitor on the simulator, and what they print, write and exit with.

A class is one run (or one kind of run) whose tests read its output; each class is one ctest
test (monitor_run_<mode>). The runs marked Linux in tests/tools/CMakeLists.txt use what only a
POSIX system gives (signals, /dev/full, file size limits, a terminal).
"""
import json
import os
import re
import shutil
import signal
import subprocess
import time

import pytest

from conftest import FIXTURES

# What the simulator's feed publishes: every ring kind and the kind-10 texts.
KINDS = {0, 1, 2, 3, 4, 5, 8, 9, 10}
KEYS = ["--key", "DEMO:ALPHA", "--key", "DEMO:BRAVO"]
QUERY = ["--query", "DEMO,ALPHA,20261222,1,5"]
SUBSCRIPTION = KEYS + QUERY

# The rows that the board must show for fixtures/board.jsonl: what the simulator replays.
BOARD_ALPHA = r"DEMO +ALPHA +1042 +\+42 +- +- +1010 7 +- +- +- +1042 LAST 10\.42 "
BOARD_BRAVO = r"DEMO +BRAVO +4990 +-10 +-3 4 +77 +- +- +- +QUOTE 49\.90 +- "
BOARD_ROWS = f"\n{BOARD_ALPHA}[^\n]*\n{BOARD_BRAVO}"
BOARD_TEXT = r"text 1 \(11 bytes\): NEWS \\x01 TEXT"
BOARD_HEADER = r"id +key +last +change"

WRITE_FAILED = "norlen-monitor: the output could not be written\n"
# A record file of whole lines: the header first, and a line end last.
WHOLE_RECORD = re.compile(r'\{"type":"header"[^\n]*\n(.*\n)?', re.S)


def json_lines(text):
    """The lines of a --json run, each checked to be a JSON object with a type."""
    objects = []
    for line in text.splitlines():
        if not line:
            continue
        value = json.loads(line)
        assert isinstance(value, dict) and isinstance(value.get("type"), str), line
        objects.append(value)
    assert objects, "no lines"
    return objects


def of_type(objects, kind):
    return [o for o in objects if o["type"] == kind]


def assert_summary_agrees(objects):
    """One summary, last, whose counts are those of the lines before it."""
    assert len(of_type(objects, "summary")) == 1
    summary = objects[-1]
    assert summary["type"] == "summary"
    per_kind = [0] * 11
    for line in of_type(objects, "notify"):
        assert 0 <= line["kind"] <= 10, line
        per_kind[line["kind"]] += 1
    per_kind[10] += len(of_type(objects, "text"))
    assert summary["per_kind"] == per_kind
    assert summary["notifications"] == len(of_type(objects, "notify")) + len(
        of_type(objects, "text"))
    assert summary["reconnects"] == len(of_type(objects, "reconnect"))
    assert summary["refused"] == 0
    assert isinstance(summary["stats"], dict)
    assert summary["stats"]["posts_failed"] == 0


class MonitorRun:
    """A class whose tests share one run of the monitor with ARGS (and ENV), in a folder of its
    own."""

    ARGS = ()
    ENV = {}

    @pytest.fixture(scope="class")
    def result(self, monitor, class_dir):
        return monitor.run(*self.ARGS, cwd=class_dir, env=self.ENV)

    @pytest.fixture(scope="class")
    def objects(self, result):
        assert result.rc == 0, result
        return json_lines(result.out)


class TestJsonRun(MonitorRun):
    ARGS = ["--json", "--duration", "4", *SUBSCRIPTION]

    def test_lines_follow_the_schema(self, result, class_dir, follows_schema):
        (class_dir / "out.jsonl").write_text(result.out)
        follows_schema(class_dir / "out.jsonl", "start")

    def test_summary_comes_last_and_agrees_with_the_lines(self, objects):
        assert_summary_agrees(objects)

    def test_every_published_kind_appears_whole(self, objects):
        seen = set()
        for line in of_type(objects, "notify"):
            # The monitor keeps up with the feed, so no slot is overwritten before it is pulled.
            assert line["posted_kind"] == line["kind"], line
            assert line["decoded"] is True, line
            assert line["key"], line
            seen.add(line["kind"])
        for line in of_type(objects, "text"):
            assert line["taken"] is True, line
            assert line["length"] > 0, line
            # The monitor shows the first 120 bytes of a text.
            assert line["abbreviated"] == (line["length"] > 120), line
            seen.add(10)
        assert seen >= KINDS

    def test_every_query_is_answered_and_released(self, objects):
        queries = of_type(objects, "query")
        assert queries
        results = {line["cookie"]: line for line in of_type(objects, "result")}
        for query in queries:
            assert query["accepted"] is True, query
            assert query["cookie"] in results, f"no answer for {query}"
            result = results[query["cookie"]]
            assert result["found"] is True, result
            assert result["released"] is True, result
            assert len(result["head"]) == 56, result
            assert result["records_read"] is True, result
            assert len(result["records"]) == min(result["count"], 4), result
            for record in result["records"]:
                assert len(record) == 2 * result["rec_size"], result
        assert objects[-1]["queries_answered"] == len(queries)


class TestCountedRun(MonitorRun):
    # The long duration is only a bound: the count ends the run. No query: the run may end
    # before its answer, and an unanswered query makes the exit status 1.
    ARGS = ["--json", "--count", "5", "--duration", "100", *KEYS]

    def test_summary_comes_last_and_agrees_with_the_lines(self, objects):
        assert_summary_agrees(objects)

    def test_stops_after_the_count(self, objects):
        assert len(of_type(objects, "notify")) + len(of_type(objects, "text")) == 5
        assert objects[-1]["notifications"] == 5
        assert objects[-1]["interrupted"] is False


class TestReconnectRun(MonitorRun):
    # Nothing subscribed: only the simulator's keep-alives (every 500 ms) arrive, and checks
    # every 50 ms find gaps without them.
    ARGS = ["--json", "--duration", "2", "--check-interval", "50", "--id", "NOTHING"]

    def test_lines_follow_the_schema(self, result, class_dir, follows_schema):
        (class_dir / "out.jsonl").write_text(result.out)
        follows_schema(class_dir / "out.jsonl", "start")

    def test_every_fresh_sink_is_reported_in_order(self, objects):
        reconnects = of_type(objects, "reconnect")
        assert reconnects
        assert [r["sink_registrations"] for r in reconnects] == list(
            range(1, len(reconnects) + 1))
        summary = objects[-1]
        assert summary["reconnects"] == len(reconnects)
        assert summary["stats"]["sink_registrations"] == len(reconnects)


class TestHumanRun(MonitorRun):
    ARGS = ["--duration", "4", "--stats", *SUBSCRIPTION]

    @pytest.fixture(scope="class")
    def lines(self, result):
        assert result.rc == 0, result
        lines = [line for line in result.out.splitlines() if line]
        assert len(lines) >= 3, result
        return lines

    def test_header_summary_by_kind_and_stats_table(self, lines):
        assert lines[0].split() == ["t", "event", "kind", "slot", "id", "key", "values", "text"]
        at = max((i for i, line in enumerate(lines) if line.startswith("summary: ")), default=0)
        assert at != 0, "no summary"
        assert "queries 1 sent, 1 answered" in lines[at]
        assert lines[at + 1].startswith("  by kind:")
        # --stats: the whole table follows.
        assert any(line.split()[:1] == ["sink_registrations"] and len(line.split()) == 2
                   for line in lines[at:])

    def test_every_published_kind_has_rows(self, lines):
        seen = set()
        for line in lines:
            tokens = line.split()
            if len(tokens) < 4 or tokens[1] not in ("notify", "text"):
                continue
            assert "(pull refused)" not in line
            seen.add(int(tokens[2]))
        assert seen >= KINDS

    def test_query_row_and_its_answer(self, lines):
        cookies = [line.split()[-1] for line in lines if line.split()[1:2] == ["query"]]
        assert cookies and cookies[-1].startswith("cookie="), "no query row"
        cookie = cookies[-1]
        answers = [i for i, line in enumerate(lines[:-1]) if line.split()[1:2] == ["result"]]
        assert answers
        for i in answers:
            assert f"{cookie} rebuild=" in lines[i]
            assert " released" in lines[i]
            head = lines[i + 1].split()
            assert head[0] == "head"
            assert len(head) == 29  # "head" and 28 bytes


class TestUsage:
    # One line that says what is wrong, one that points to --help, and no run.
    @pytest.mark.parametrize("args, reason", [
        (["--duration", "1", "--query", "DEMO,ALPHA,twenty,1,5"], "TRADEDATE 'twenty'"),
        (["--count", "0"], "--count: '0' is not a whole number"),
        (["--duration", "abc"], "--duration: 'abc' is not a number"),
        (["--id", "--duration", "0.3"], "--id: '--duration' is an option"),
        (["--key", "DEMO:ABCDEFGHIJKLMNOPQ"], "KEY 'ABCDEFGHIJKLMNOPQ' is longer than 16"),
    ])
    def test_bad_argument_exits_2_with_reason_and_help_pointer(self, monitor, work_dir, args,
                                                              reason):
        result = monitor.run(*args, cwd=work_dir)
        assert result.rc == 2, result
        assert re.fullmatch(f"norlen-monitor: [^\n]*{re.escape(reason)}[^\n]*\n"
                            r"Run 'norlen-monitor --help' for the options\.\n", result.err), result
        assert result.out == "", "a bad argument must not start a run"

    def test_unwritable_record_file_is_named_and_exits_1(self, monitor, work_dir):
        result = monitor.run("--duration", "1", "--key", "DEMO:ALPHA", "--record",
                             "no-such-folder/record.jsonl", cwd=work_dir)
        assert result.rc == 1, result
        assert result.err.startswith(
            "norlen-monitor: cannot create the record file 'no-such-folder/record.jsonl'"), result

    def test_help_lists_exit_statuses_and_simulator_settings(self, monitor, work_dir):
        result = monitor.run("--help", cwd=work_dir)
        assert result.rc == 0, result
        for text in ("Usage:", "Exit status: 0", "PLEXOM_SIM_REPLAY_SPEED"):
            assert text in result.out

    def test_version_names_monitor_and_library(self, monitor, work_dir):
        result = monitor.run("--version", cwd=work_dir)
        assert result.rc == 0, result
        assert re.match(r"norlen-monitor [0-9]+\.[0-9]+\.[0-9]+\nNorlen [0-9]+\.[0-9]+\.[0-9]+",
                        result.out), result


def test_bad_simulator_settings_reported_once_and_run_goes_on(monitor, work_dir):
    result = monitor.run("--duration", "1", cwd=work_dir, env={
        "PLEXOM_SIM_RATE": "abc", "PLEXOM_SIM_SYMBOLS": "garbage", "PLEXOM_SIM_THREADS": "-5"})
    assert result.rc == 0, result
    for line in ("PLEXOM_SIM_RATE='abc' is not a whole number from 0 to 10000; using 20",
                 "PLEXOM_SIM_THREADS='-5' is not a whole number from 2 to 64; using 4",
                 "PLEXOM_SIM_SYMBOLS='garbage' holds no ID:KEY entry"):
        assert result.err.count(line) == 1 and f"plexom: {line}" in result.err, result
    # The default market, since the list held nothing usable.
    assert re.search("ALPHA +SPOT", result.out), result


def test_bare_messaging_library_needs_keys_and_notifies_all_the_same(monitor, settings, emulator,
                                                                    work_dir):
    # A messaging library without the simulator's functions, as a vendor's would be.
    bare = settings["bare-plexom"]
    program, env = None, {}
    if emulator:
        # Windows finds DLLs beside the executable first.
        app = work_dir / "app"
        app.mkdir()
        for name in ("norlen-lib", "vurer-lib", "bare-plexom"):
            shutil.copy(settings[name], app)
        for name in ("bare-plexom-needs", "vurer-lib-needs"):
            if settings.get(name):
                shutil.copy(settings[name], app)
        program = shutil.copy(monitor.program, app)
    else:
        env = {"LD_LIBRARY_PATH": os.path.dirname(bare)}
    result = monitor.run("--duration", "1", cwd=work_dir, env=env, program=program)
    assert result.rc == 2, result
    assert re.search("not the simulator.*pass --id ID or --key ID:KEY", result.err, re.S), result
    result = monitor.run("--json", "--duration", "2", "--key", "DEMO:ALPHA", cwd=work_dir,
                         env=env, program=program)
    assert result.rc == 0, result
    assert '"simulator":false' in result.out, "the start line says so"
    assert re.search('"type":"notify",[^\n]*"key":"ALPHA"', result.out), result


def test_replay_records_the_same_calls_fast_and_at_the_recorded_pace(monitor, work_dir,
                                                                     follows_schema):
    # Record a live run, replay it as fast as possible while recording again: the two
    # recordings agree apart from times. Then replay it at the recorded pace.
    env = {"PLEXOM_SIM_RATE": "100"}
    args = ["--json", *SUBSCRIPTION]
    first = monitor.run(*args, "--duration", "2", "--record", "first.jsonl", cwd=work_dir, env=env)
    assert first.rc == 0, first
    follows_schema(work_dir / "first.jsonl", "header")
    env.update(PLEXOM_SIM_REPLAY=work_dir / "first.jsonl", PLEXOM_SIM_REPLAY_SPEED="0")
    second = monitor.run(*args, "--duration", "2", "--record", "second.jsonl", cwd=work_dir,
                         env=env)
    assert second.rc == 0, second
    follows_schema(work_dir / "second.jsonl", "header")
    (work_dir / "out.jsonl").write_text(second.out)
    follows_schema(work_dir / "out.jsonl", "start")
    env.update(PLEXOM_SIM_REPLAY_SPEED="1")
    paced = monitor.run(*args, "--duration", "3", "--record", "paced.jsonl", cwd=work_dir,
                        env=env)
    assert paced.rc == 0, paced

    def load(name):  # the header, the other lines, and the last time, with no times in them
        header, lines, last = None, [], 0.0
        for line in (work_dir / name).read_text(encoding="ascii").splitlines():
            value = json.loads(line)
            last = max(last, value.pop("t"))
            del value["ts"]
            if value["type"] == "header":
                header = value
            else:
                lines.append(value)
        return header, lines, last

    recorded = load("first.jsonl")
    assert recorded[1], "the first recording is empty"
    replayed, replayed_at_pace = load("second.jsonl"), load("paced.jsonl")
    assert replayed[:2] == recorded[:2]
    assert replayed_at_pace[:2] == recorded[:2]
    # At the recorded pace the replay takes the recorded time.
    assert replayed_at_pace[2] >= 0.8 * recorded[2]


def test_replay_of_hostile_files_skips_bad_lines_and_refuses_bad_pace(monitor, work_dir):
    # An endless line (/dev/zero) is refused at once, naming the file and the line, and the
    # generated feed runs.
    result = monitor.run("--json", "--duration", "1", *KEYS, cwd=work_dir,
                         env={"PLEXOM_SIM_REPLAY": "/dev/zero"})
    assert result.rc == 0, result
    assert re.search("plexom: PLEXOM_SIM_REPLAY='/dev/zero' line 1 is longer than 8388608 bytes"
                     "[^\n]*using the generated feed", result.err), result
    assert '"type":"notify"' in result.out, "the generated feed"
    # A time the clock cannot hold and an integer out of range are bad lines, reported with
    # their numbers; a pace too slow is refused as a setting.
    (work_dir / "hostile.jsonl").write_text(
        '{"type":"header","t":0,"format":"norlen-record","version":1}\n'
        '{"type":"call","t":1e28,"op":"OnNotify1","args":["DEMO","ALPHA",1]}\n'
        '{"type":"call","t":0.1,"op":"OnNotify1","args":["DEMO","ALPHA",18446744073709551615]}\n'
        '{"type":"call","t":0.2,"op":"OnNotify1","args":["DEMO","ALPHA",77]}\n')
    result = monitor.run("--json", "--duration", "1.5", *KEYS, cwd=work_dir, env={
        "PLEXOM_SIM_REPLAY": work_dir / "hostile.jsonl", "PLEXOM_SIM_REPLAY_SPEED": "1e-9"})
    assert result.rc == 0, result
    for message in (
            "PLEXOM_SIM_REPLAY_SPEED='1e-9' is not 0 or a number from 0.01 to 1000; using 1",
            "hostile.jsonl' line 2: time \"t\" beyond 10000000 seconds; skipped",
            "hostile.jsonl' line 3: OnNotify1 argument 3 is not a 32-bit integer; skipped"):
        assert message in result.err, result
    values = re.findall('"kind":1,[^\n]*', result.out)
    assert any('"values":[77]' in v for v in values), "the replay gives 77"
    assert not any('"values":[-1]' in v for v in values), "the replay gives 77 alone"


def test_query_never_answered_exits_1_after_the_summary(monitor, work_dir):
    # The recording holds the query but no answer: the replay never answers it.
    result = monitor.run("--duration", "1", *SUBSCRIPTION, cwd=work_dir,
                         env={"PLEXOM_SIM_REPLAY": FIXTURES / "unanswered.jsonl"})
    assert result.rc == 1, result
    assert "norlen-monitor: 1 query was never answered (cookie 1)" in result.err, result
    assert re.search("summary: [^\n]*1 sent, 0 answered", result.out), result


REPLAYED_BOARD = {"PLEXOM_SIM_REPLAY": FIXTURES / "board.jsonl", "PLEXOM_SIM_REPLAY_SPEED": "0"}


def test_board_not_on_a_terminal_prints_plain_frames(monitor, work_dir):
    result = monitor.run("--board", "--duration", "1.5", "--refresh", "200", *KEYS, cwd=work_dir,
                         env=REPLAYED_BOARD)
    assert result.rc == 0, result
    assert "\x1b" not in result.out, "escape sequences where the output is not a terminal"
    frames = re.findall(f"\n{BOARD_HEADER}", result.out)
    assert len(frames) >= 3, f"{len(frames)} frames in 1.5 s at 200 ms"
    assert re.search(BOARD_ROWS, result.out), result
    assert re.search(BOARD_TEXT, result.out), "the latest text"
    assert "posts_failed=0 overwritten_unread=0" in result.out, "the status line"


@pytest.mark.parametrize("seed", ["1", "4"])
def test_board_of_the_market_has_one_row_per_symbol(monitor, work_dir, seed):
    # Each kind 0 lands on the row of the identifier its text names (none makes a row without
    # an identifier).
    result = monitor.run("--board", "--duration", "1.5", "--refresh", "500", cwd=work_dir,
                         env={"PLEXOM_SIM_SEED": seed})
    assert result.rc == 0, result
    at = result.out.rfind("\nid ")
    assert at >= 0, result
    last = result.out[at:]
    end = last.find("\n\n")
    last = last[:end] if end >= 0 else last
    rows = re.findall("\n[^\n]+", last)[1:]  # less the column names
    assert len(rows) == 8 and "\n- " not in last, f"{len(rows)} rows for 8 symbols:\n{last}"


def test_board_on_a_small_terminal_says_how_many_rows_are_hidden(monitor, tmux, work_dir):
    # 12 rows for the market's 8 symbols: the title stays on the first line.
    tmux.start(160, 12, f"cd '{work_dir}' && '{monitor.program}' --board --duration 3 "
               "--refresh 100 2> err.txt; sleep 30", env=monitor.ENV)
    screen = tmux.wait_for(lambda screen, attempt: "not shown" in screen and attempt > 10)
    (work_dir / "screen.txt").write_text(screen)
    assert re.match("norlen-monitor +[0-9.]+ s", screen), screen
    assert "\nlibrary: posted=" in screen, screen
    assert "\n4 of 8 symbols not shown: the terminal has 12 rows" in screen, screen


def test_board_on_a_terminal_is_redrawn_in_place_then_summary_below(monitor, tmux, work_dir):
    replay = " ".join(f"{name}='{value}'" for name, value in REPLAYED_BOARD.items())
    tmux.start(180, 30, f"cd '{work_dir}' && {replay} '{monitor.program}' --board --duration 4 "
               f"--refresh 100 {' '.join(KEYS)} 2> err.txt; echo \"exit=$?\" > rc.txt; sleep 30",
               env=monitor.ENV)
    # While it runs: wait until the replayed rows are on the screen.
    running = tmux.wait_for(lambda screen, attempt: re.search(BOARD_BRAVO, screen) and
                            "n/s" in screen and attempt > 10)
    (work_dir / "running.txt").write_text(running)
    # After the end: the last frame in place, then the summary below it.
    rc_file = work_dir / "rc.txt"
    for _ in range(81):
        if rc_file.exists():
            break
        time.sleep(0.1)
    final = tmux.screen()
    (work_dir / "final.txt").write_text(final)
    for screen in (running, final):
        assert re.search(BOARD_ROWS, screen), screen
        assert re.search(BOARD_TEXT, screen), screen
        # Redrawn in place: one header on the screen however many frames were drawn.
        assert len(re.findall(BOARD_HEADER, screen)) == 1, screen
    assert re.match("norlen-monitor +[0-9.]+ s +10 notifications", running), running
    assert re.search(r"summary: 4\.[0-9]+ s, 10 notifications", final), final
    assert "exit=0" in rc_file.read_text()


def test_sigterm_ends_the_run_with_summary_and_exit_0(monitor, work_dir):
    # As Ctrl+C does: QZMFini, the summary, exit 0.
    with open(work_dir / "out.txt", "w") as out:
        process = subprocess.Popen(
            monitor.command("--json", "--duration", "60", "--key", "DEMO:ALPHA"), cwd=work_dir,
            env=monitor.environment(), stdout=out, stderr=subprocess.PIPE)
        time.sleep(1.5)
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=30)
    assert process.returncode == 0, err
    assert re.search('"type":"summary"[^\n]*"interrupted":true',
                     (work_dir / "out.txt").read_text()), err


def test_full_output_exits_1_and_says_so(monitor, work_dir):
    # An output that cannot take the lines (Linux's /dev/full).
    with open("/dev/full", "w") as full:
        done = subprocess.run(monitor.command("--json", "--duration", "0.5", "--key",
                                              "DEMO:ALPHA"), cwd=work_dir,
                              env=monitor.environment(), stdout=full,
                              stderr=subprocess.PIPE, text=True, timeout=30)
    assert done.returncode == 1, done.stderr
    assert "norlen-monitor: the output could not be written" in done.stderr


@pytest.mark.parametrize("format_flags", [[], ["--json"]], ids=["human", "json"])
def test_pipe_closed_stops_with_one_line_and_exit_1(monitor, work_dir, follows_schema,
                                                    format_flags):
    # A reader that goes away after one line (as `| head -1`): the run stops at the failed write
    # long before its duration, with QZMFini, one line on stderr and exit 1, and the record file
    # holds whole lines.
    process = subprocess.Popen(
        monitor.command(*format_flags, "--duration", "60", *SUBSCRIPTION, "--record",
                        "rec.jsonl"), cwd=work_dir, env=monitor.environment(),
        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert process.stdout.readline()
    process.stdout.close()
    err = process.stderr.read().decode()
    process.wait(timeout=30)
    assert process.returncode == 1, err
    assert err == WRITE_FAILED
    assert WHOLE_RECORD.fullmatch((work_dir / "rec.jsonl").read_text())
    follows_schema(work_dir / "rec.jsonl", "header")


def test_record_file_at_size_limit_is_cut_to_whole_lines_and_exit_1(monitor, work_dir,
                                                                    follows_schema):
    # A file size limit, whose signal is ignored as on a full disk, stands for a full file
    # system: the error line, exit 1, and the file cut back to its last whole line.
    limit = 64 * 512

    def limited():
        import resource
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    done = subprocess.run(monitor.command("--json", "--duration", "60", *SUBSCRIPTION,
                                          "--record", "rec.jsonl"), cwd=work_dir,
                          env=monitor.environment(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, timeout=30, preexec_fn=limited)
    assert done.returncode == 1, done.stderr
    assert "norlen-monitor: cannot write the record file 'rec.jsonl'" in done.stderr
    record = (work_dir / "rec.jsonl").read_text()
    assert len(record) >= 1000, "the limit was not reached as planned"
    assert WHOLE_RECORD.fullmatch(record)
    follows_schema(work_dir / "rec.jsonl", "header")
