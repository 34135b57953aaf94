"""How fast the Python binding hands on notifications: Client.events() against a bare ctypes
loop that peeks each message and pulls its record, on the same queue of messages, in the same
process, in alternating rounds.

Every round first has the simulator post one batch of kind-1 notifications (outside the
timing: each post is a round trip to a library thread), then times one loop draining exactly
that batch. A batch stays below the ring's capacity, so every pull finds its own record.
Prints each loop's rate (median of the rounds, with its range) and the ratio events()/bare,
with the goal of at least 0.5.

Run by `./run bench`, or by hand with the environment of the binding's tests:
  NORLEN_LIBRARY=.../libnorlen.so PLEXOM_LIBRARY=.../libplexom.so python3 python_events_bench.py
"""

import argparse
import ctypes
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bindings", "python"))

import norlen  # noqa: E402
from norlen import native as n  # noqa: E402

GOAL = 0.5


class Feed:
    """The stand-in's control calls that post a batch: kind 1, one identifier and 256 keys in
    turn (the binding keeps decoded names; a feed of a few hundred symbols repeats them)."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        c = ctypes
        self.reset = lib.PlexomSim_Reset
        self.reset.restype, self.reset.argtypes = None, []
        self.notify = lib.PlexomSim_Notify
        self.notify.restype = c.c_long
        self.notify.argtypes = [c.c_int, c.c_char_p, c.c_int, c.c_char_p, c.c_int, c.c_char_p,
                                c.c_int, c.c_long, c.c_long]

    def post(self, count):
        notify = self.notify
        for i in range(count):
            key = b"KEY%d" % (i % 256)
            if notify(1, b"BENCH", 5, key, len(key), None, 0, i, 0) < 0:
                raise SystemExit("the simulator has no sink: did QZMInit fail?")


def bare_loop(client, count):
    """What a client written straight against ctypes does: peek, pull the slot into one buffer,
    read the kind. No decoding, no window procedure, nothing kept."""
    lib, win = client.lib, client.win
    peek, pull = win.PeekMessageA, lib.QZMGetNotify
    msg = n.MSG()
    msg_ref = ctypes.byref(msg)
    buffer = (ctypes.c_ubyte * n.NORLEN_PAYLOAD_CAPACITY)()
    kind = ctypes.c_int(-1)
    kind_ref = ctypes.byref(kind)
    remove, notify = n.PM_REMOVE, n.WM_QZNOTIFY
    pulled = 0
    while pulled < count:
        if peek(msg_ref, None, 0, 0, remove):
            if msg.message == notify:
                pull(msg.lParam, buffer, kind_ref)
                pulled += 1
    return pulled


def events_loop(client, count):
    received = 0
    for _ in client.events():
        received += 1
        if received == count:
            break
    return received


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--batch", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=100)
    # `./run bench` hands every benchmark the harness's own options; the rounds stand for them.
    parser.add_argument("--benchmark_min_time", help=argparse.SUPPRESS)
    parser.add_argument("--benchmark_repetitions", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.batch >= n.NORLEN_RING_CAPACITY:
        parser.error("a batch must stay below the ring's %d slots" % n.NORLEN_RING_CAPACITY)
    feed = Feed(os.environ["PLEXOM_LIBRARY"])
    loops = {"bare": bare_loop, "events": events_loop}
    seconds = {name: [] for name in loops}
    with norlen.Client("python events bench", check_interval=1e9) as client:
        feed.reset()  # the generated feed off: only the batches arrive
        client.pump(0.1)
        for round in range(args.rounds + 2):
            # Each loop goes first every other round, so that neither always meets a queue
            # that the other's batch left warm.
            order = list(loops.items()) if round % 2 else list(loops.items())[::-1]
            for name, loop in order:
                feed.post(args.batch)
                start = time.perf_counter()
                got = loop(client, args.batch)
                took = time.perf_counter() - start
                if got != args.batch:
                    raise SystemExit("%s received %d of %d" % (name, got, args.batch))
                if round >= 2:  # the first rounds warm the caches and the allocator
                    seconds[name].append(took)
        stats = client.stats()
        lost = stats.OverwrittenUnread + stats.PullsRefused + stats.PostsFailed
    rates = {name: sorted(args.batch / s for s in took) for name, took in seconds.items()}
    for name, r in rates.items():
        print("python %-7s %10.0f notifications/s (range %.0f-%.0f, %d rounds of %d)" %
              (name, statistics.median(r), r[0], r[-1], len(r), args.batch))
    ratios = sorted(e / b for e, b in zip((args.batch / s for s in seconds["events"]),
                                          (args.batch / s for s in seconds["bare"])))
    ratio = statistics.median(ratios)
    print("python events()/bare ctypes loop: %.2fx (range %.2f-%.2f; goal >= %.1fx) %s" %
          (ratio, ratios[0], ratios[-1], GOAL, "met" if ratio >= GOAL else "MISSED"))
    if lost:
        print("records lost or refused: %d (the batches must fit the ring)" % lost)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
