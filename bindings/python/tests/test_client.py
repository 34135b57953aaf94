"""The Client against the Linux library on the simulator: every kind, a text, a query, the
counters and the stop."""

import ctypes
import struct

import pytest

import norlen
from norlen import Notification

ID8, KEY16 = "ABCDEFGH", "KEY4567890123456"  # fields filled up to their last byte but one

# slot scripted, its arguments, and the notification the client must yield
KINDS = [
    (0, dict(t1=b"text and values", t2=b"KEY0", i1=11, i2=-12),
     Notification(0, 0, None, "KEY0", (11, -12), "text and values")),
    (1, dict(t1=b"ID1", t2=b"KEY1", i1=101), Notification(1, 0, "ID1", "KEY1", (101,))),
    (2, dict(t1=b"ID2", t2=b"KEY2", i1=-202), Notification(2, 0, "ID2", "KEY2", (-202,))),
    (3, dict(t1=b"ID3", t2=b"KEY3", i1=301, i2=302),
     Notification(3, 0, "ID3", "KEY3", (301, 302))),
    (4, dict(t1=ID8.encode(), t2=KEY16.encode(), i1=2 ** 31 - 1),
     Notification(4, 0, ID8, KEY16, (2 ** 31 - 1,))),
    (7, dict(t1=b"ID5", t2=b"KEY5", t3=b"T" * 255), Notification(5, 0, "ID5", "KEY5", (), "T" * 255)),
    (8, dict(t1=b"ID8", t2=b"KEY8", t3=b"QUOTE 1 / 2"),
     Notification(8, 0, "ID8", "KEY8", (), "QUOTE 1 / 2")),
    (10, dict(t1=b"ID9", t2=b"KEY9", t3=b"S" * 32, i1=-909),
     Notification(9, 0, "ID9", "KEY9", (-909,), "S" * 32)),
]


def without_slot(event):
    return Notification(event.kind, 0, event.id, event.key, event.values, event.text, event.data)


def test_every_kind_is_decoded(client, sim):
    for slot, args, _ in KINDS:
        assert sim.notify(slot, **args) >= 0
    events = client.pump(0.5)
    assert [without_slot(e) for e in events] == [expected for _, _, expected in KINDS]
    assert len({e.slot for e in events}) == len(KINDS), "each record has a slot of its own"


def test_text_is_taken_whole(client, sim):
    data = b"NEWS with a zero\x00 inside " + bytes(range(256)) + b"end"
    sim.notify(9, t1=data, i1=1, i2=len(data))
    (event,) = client.pump(0.5)
    assert (event.kind, event.data) == (norlen.NORLEN_KIND_TEXT, data)
    assert event.text == data.decode("latin-1")
    assert client.take_text(event.slot) is None, "a taken text is gone"


def test_counters(client, sim):
    for slot, args, _ in KINDS:
        sim.notify(slot, **args)
    sim.notify(9, t1=b"a text", i1=1, i2=6)
    sim.notify(5)  # a keep-alive posts nothing
    client.pump(0.5)
    stats = client.stats()
    assert stats.cbSize == ctypes.sizeof(stats)
    assert list(stats.Recorded) == [1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1]
    assert (stats.KeepAlives, stats.Posted, stats.PostsFailed) == (1, 9, 0)
    assert (stats.TextsStored, stats.TextsTaken) == (1, 1)


def answer_of(client, cookie):
    events = client.events(5.0, until=lambda e: isinstance(e, norlen.Answer))
    answers = [e for e in events if isinstance(e, norlen.Answer)]
    assert [a.cookie for a in answers] == [cookie]
    return answers[0]


def test_query_answer_is_read_and_released(client):
    cookie = client.query("DEMO", "ALPHA", 20261222, 1, 5)
    assert cookie > 0
    answer = answer_of(client, cookie)
    assert (answer.value, answer.rebuild, answer.rec_count, answer.count, answer.rec_size) == \
        (5, "1", 5, 5, 16)
    assert answer.head == b"DEMO".ljust(9, b"\0") + b"ALPHA".ljust(19, b"\0")
    assert [struct.unpack("<iiii", r)[:2] for r in answer.records] == \
        [(i, 20261222) for i in range(5)]
    assert client.answer(cookie) is None, "released on its message"
    assert client.stats().QueriesSent == 1


def test_query_kept_until_released(sim):
    with norlen.Client("pytest", auto_release=False) as client:
        sim.Reset()
        cookie = client.query("B", "K", 1, 0, 3)
        answer = answer_of(client, cookie)
        assert client.answer(cookie) == answer
        assert answer.rebuild == "0"
        assert client.release(cookie)
        assert client.answer(cookie) is None
        assert not client.release(cookie)


def test_empty_answer_has_no_records(client, sim):
    sim.SetAutoAnswer(0)
    cookie = client.query("B", "K", 1, 1, 1)
    assert sim.Complete(cookie, 0, 7, None, 0) == 0
    answer = answer_of(client, cookie)
    assert (answer.value, answer.count, answer.records, answer.head) == (7, 0, (), bytes(28))


def test_refused_query_raises(client, sim):
    sim.SetStatus(b"ExecReq", -1)
    with pytest.raises(norlen.NorlenError):
        client.query("B", "K", 1, 1, 1)
    with pytest.raises(ValueError):
        client.query("NINE_BYTE", "K", 1, 1, 1)


def test_snapshot(client):
    assert client.add("SNAP", "ONE")
    client.update_data("SNAP", "ONE")
    snapshot = client.snapshot("SNAP", "ONE")
    assert snapshot.count >= 1 and snapshot.header.Id == b"SNAP"
    assert len(snapshot.records) == snapshot.count
    assert all(len(r) == 16 for r in snapshot.records)
    assert client.snapshot("NOT", "SUBSCRIBED") is None


def test_context_manager_stops_the_library(sim):
    with norlen.Client("pytest") as client:
        assert client.stats() is not None
    assert client.stats() is None, "QZMFini ran"
