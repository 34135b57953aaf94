"""The two numbers of Norlen's messages, as every kind of process receives them, and the
Client's two ways to a message: its own loop, and the window procedure when another loop
dispatches."""

import ctypes
import os

import pytest

import norlen
from norlen import native as n
from norlen import message_parameters

NOTIFY, ANSWER = n.WM_QZNOTIFY, n.WM_QZREQNOTIFY

# wParam and lParam as the window procedure gets them (WPARAM unsigned, LPARAM signed), and the
# numbers they must give. A 64-bit window gets a 32-bit library's lParam sign-extended and its
# wParam zero-extended; the 64-bit Linux library posts in its own process, a negative value
# sign-extended in wParam; a 32-bit process gets the 32 bits as they are.
CASES = [
    # process, message, wparam, lparam, (value, number)
    ("64-bit window", ANSWER, 3, -0x80000000, (3, 0x80000000)),
    ("64-bit window", ANSWER, 3, -1, (3, 0xFFFFFFFF)),
    ("64-bit window", ANSWER, 0xFFFFFFFF, 7, (-1, 7)),
    ("64-bit window", ANSWER, 0x80000000, 7, (-2 ** 31, 7)),
    ("64-bit window", NOTIFY, n.NORLEN_KIND_TEXT, 4096, (10, 4096)),
    ("64-bit Linux library", ANSWER, 0, 0xFFFFFFFF, (0, 0xFFFFFFFF)),
    ("64-bit Linux library", ANSWER, 2 ** 64 - 1, 7, (-1, 7)),
    ("64-bit Linux library", ANSWER, 2 ** 64 - 2 ** 31, 7, (-2 ** 31, 7)),
    ("32-bit process", ANSWER, 0xFFFFFFFF, -0x80000000, (-1, 0x80000000)),
    ("32-bit process", ANSWER, 0x80000000, -1, (-2 ** 31, 0xFFFFFFFF)),
    ("32-bit process", NOTIFY, 1, 1023, (1, 1023)),
]


@pytest.mark.parametrize("process, message, wparam, lparam, expected", CASES)
def test_message_parameters_read_the_low_32_bits(process, message, wparam, lparam, expected):
    assert message_parameters(message, wparam, lparam) == expected


class Poster:
    """PostMessageA of the emulation that the library posts through: a message with the
    parameters a 64-bit window would receive from the 32-bit library."""

    def __init__(self):
        self.post = ctypes.CDLL(os.environ["NORLEN_WIN32MSG"]).PostMessageA
        self.post.restype = ctypes.c_int
        self.post.argtypes = [n.HWND, n.UINT, n.WPARAM, n.LPARAM]


def dispatch_elsewhere(client):
    """What a caller's own message loop does (a GUI toolkit's, say): every queued message is
    dispatched, so the Client's window procedure receives its messages."""
    msg = n.MSG()
    while client.win.PeekMessageA(ctypes.byref(msg), None, 0, 0, n.PM_REMOVE):
        client.win.TranslateMessage(ctypes.byref(msg))
        client.win.DispatchMessageA(ctypes.byref(msg))


@pytest.mark.parametrize("loop", ["events", "dispatched elsewhere"])
def test_a_widened_cookie_reaches_its_answer(sim, loop):
    # The answer's own message first; then the same message again with lParam widened as a
    # 64-bit window receives a cookie of 0x80000000 and more (the bits above 32 set): the Client
    # reads the same cookie, and its answer, from either.
    with norlen.Client("pytest", auto_release=False) as client:
        sim.Reset()
        cookie = client.query("DEMO", "ALPHA", 20261222, 1, 5)
        events = list(client.events(5.0, until=lambda e: isinstance(e, norlen.Answer)))
        assert [e.cookie for e in events if isinstance(e, norlen.Answer)] == [cookie]
        widened = cookie - (1 << 32)
        assert Poster().post(client._hwnd, ANSWER, 5, widened)
        if loop != "events":
            dispatch_elsewhere(client)
        answers = [e for e in client.pump(0) if isinstance(e, norlen.Answer)]
        assert [(a.cookie, a.value) for a in answers] == [(cookie, 5)]
        assert client.release(cookie)


@pytest.mark.parametrize("loop", ["events", "dispatched elsewhere"])
def test_both_loops_decode_every_message_in_order(client, sim, loop):
    for i in range(3):
        sim.notify(1, t1=b"ID", t2=b"KEY%d" % i, i1=i)
    sim.notify(9, t1=b"a text", i1=1, i2=6)
    if loop != "events":
        dispatch_elsewhere(client)
    events = client.pump(0.5)
    assert [(e.kind, e.key, e.values, e.data) for e in events] == [
        (1, "KEY0", (0,), None), (1, "KEY1", (1,), None), (1, "KEY2", (2,), None),
        (10, None, (), b"a text")]
