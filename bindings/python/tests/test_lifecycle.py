"""The Client as careless use meets it: dropped without close(), opened twice, closed with
answers unread, handed values that do not fit, pumped under a feed faster than Python."""

import ctypes
import os
import subprocess
import sys
import textwrap
import time

import pytest

import norlen


def run_script(source, timeout=60, **env):
    """Runs source in a fresh interpreter (a crash there cannot take the tests with it) and
    returns its output; fails on a signal, a non-zero status or the timeout."""
    environment = dict(os.environ, **env)
    try:
        done = subprocess.run([sys.executable, "-c", textwrap.dedent(source)], env=environment,
                              capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        pytest.fail("the script did not end within %d s" % timeout)
    assert done.returncode == 0, "status %d\n%s%s" % (done.returncode, done.stdout, done.stderr)
    return done.stdout


def library_started(native):
    stats = norlen.native.NorlenStats()
    return native.lib.QZMGetStats(ctypes.byref(stats), ctypes.sizeof(stats)) == 1


def test_dropped_client_is_finalised_and_never_crashes():
    # The first client's window has a queue full of messages when it is dropped; the second
    # one pumps the thread's queue, which holds them.
    run_script("""
        import ctypes, gc, time
        import norlen
        for round in range(3):
            first = norlen.Client("first")
            first.add("DEMO", "ALPHA")
            native = first.native
            time.sleep(0.2)
            del first
            gc.collect()
            stats = norlen.native.NorlenStats()
            assert native.lib.QZMGetStats(ctypes.byref(stats), ctypes.sizeof(stats)) == 0, \\
                "a dropped Client stops the library"
            second = norlen.Client("second")
            second.add("DEMO", "BRAVO")
            events = second.pump(0.5)
            assert events, "the second one receives"
            second.close()
        """, PLEXOM_SIM_RATE="2000")


def test_second_client_is_refused_and_a_foreign_stop_is_reported(sim):
    with norlen.Client("first") as first:
        with pytest.raises(norlen.NorlenError, match="another norlen.Client is open"):
            norlen.Client("second")
        assert first.stats() is not None, "the first one still runs"
        first.lib.QZMFini()  # stopped behind its back
        for call in (first.stats, lambda: first.add("DEMO", "ALPHA"), lambda: first.pump(0.1)):
            with pytest.raises(norlen.NorlenError, match="stopped outside this Client"):
                call()
    with norlen.Client("third") as third:  # the stopped one no longer holds the library
        assert third.stats() is not None
    assert not library_started(third.native)


def test_close_releases_every_cookie_it_sent(sim):
    # One answer arrived but its message was never handled, one query was never answered.
    with norlen.Client("cookies") as client:
        sim.Reset()
        answered = client.query("DEMO", "ALPHA", 20261222, 1, 5)
        info = norlen.native.NorlenQueryInfo()
        deadline = time.monotonic() + 5
        while client.lib.QZMGetQueryInfo(answered, ctypes.byref(info), ctypes.sizeof(info)) != 1:
            assert time.monotonic() < deadline, "the answer never arrived"
            time.sleep(0.01)
        sim.SetAutoAnswer(0)
        unanswered = client.query("DEMO", "BRAVO", 20261222, 1, 5)
    assert client.lib.QZMGetQueryInfo(answered, ctypes.byref(info), ctypes.sizeof(info)) == 0, \
        "the unread answer was released"
    with norlen.Client("next") as client:
        sim.SetAutoAnswer(0)
        assert client.query("DEMO", "BRAVO", 1, 1, 1) == unanswered, \
            "the unanswered cookie is free again"
    sim.Reset()


BAD_ARGUMENTS = [
    # call, exception, what its message names
    (lambda c: c.query("DEMO", "ALPHA", 2 ** 32 + 5, 1, 5), ValueError, "trade_date"),
    (lambda c: c.query("DEMO", "ALPHA", 1, -2 ** 31 - 1, 5), ValueError, "reset_seed"),
    (lambda c: c.query("DEMO", "ALPHA", 1, 1, 5.0), TypeError, "rec_count"),
    (lambda c: c.add("DE\0MO", "ALPHA"), ValueError, "id"),
    (lambda c: c.add("DEMO", "AL\0PHA"), ValueError, "key"),
    (lambda c: c.add(b"DEMO", "ALPHA"), TypeError, "id"),
    (lambda c: c.query("DEMO", b"ALPHA", 1, 1, 1), TypeError, "key"),
    (lambda c: c.add("DEMO", "ALPHA", 2 ** 32), ValueError, "mode"),
    (lambda c: c.connect("D\u20acMO"), ValueError, "id"),
    (lambda c: c.release(-1), ValueError, "cookie"),
    (lambda c: c.snapshot("DEMO", "ALPHA", count=2 ** 64), ValueError, "count"),
]


@pytest.mark.parametrize("call, error, argument", BAD_ARGUMENTS)
def test_values_that_do_not_fit_are_refused_by_name(client, call, error, argument):
    with pytest.raises(error, match=r"\b%s\b" % argument):
        call(client)
    assert client.stats().QueriesSent == 0, "nothing reached the library"


def test_pump_keeps_its_time_under_a_feed_faster_than_python():
    # 16 symbols at 10,000 notifications a second each: more than Python takes, so the queue is
    # never empty. Without a deadline checked on every pass, neither call ever returned.
    out = run_script("""
        import time
        import norlen
        with norlen.Client("flood") as client:
            for i in range(16):
                client.add("DEMO", "S%d" % i)
            client.pump(0.2)
            for seconds in (0.5, 0):
                start = time.monotonic()
                events = client.pump(seconds)
                print("%s %.2f %d" % (seconds, time.monotonic() - start, len(events)))
        """, timeout=30, PLEXOM_SIM_RATE="10000", PLEXOM_SIM_THREADS="8")
    for line in out.split("\n")[:2]:
        seconds, took, count = line.split()
        assert float(took) < float(seconds) + 5, out  # returned while the feed still ran
