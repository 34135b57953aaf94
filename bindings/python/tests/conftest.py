import ctypes
import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bindings", "layouts"))

import prototypes  # noqa: E402

import norlen  # noqa: E402


@pytest.fixture(scope="session")
def layouts():
    return prototypes.read_layouts(os.environ["NORLEN_LAYOUTS"])


@pytest.fixture(scope="session")
def exports():
    return prototypes.read_exports(os.path.join(ROOT, "include", "norlen.h"))


class Simulator:
    """The stand-in's control calls (plexom_sim.h) that the tests script it with."""

    def __init__(self):
        lib = ctypes.CDLL(os.environ["PLEXOM_LIBRARY"])
        c = ctypes
        for name, result, args in [
                ("PlexomSim_Reset", None, []),
                ("PlexomSim_SetStatus", None, [c.c_char_p, c.c_long]),
                ("PlexomSim_SetAutoAnswer", None, [c.c_int]),
                ("PlexomSim_Notify", c.c_long, [c.c_int, c.c_char_p, c.c_int, c.c_char_p,
                                                c.c_int, c.c_char_p, c.c_int, c.c_long,
                                                c.c_long]),
                ("PlexomSim_Complete", c.c_long, [c.c_ulong, c.c_long, c.c_long, c.c_char_p,
                                                  c.c_ulong])]:
            function = getattr(lib, name)
            function.restype, function.argtypes = result, args
            setattr(self, name[len("PlexomSim_"):], function)

    def notify(self, slot, t1=b"", t2=b"", t3=b"", i1=0, i2=0):
        return self.Notify(slot, t1, len(t1), t2, len(t2), t3, len(t3), i1, i2)


@pytest.fixture(scope="session")
def sim():
    return Simulator()


@pytest.fixture
def client(sim):
    with norlen.Client("pytest") as c:
        sim.Reset()  # the generated feed off: only what a test scripts arrives
        yield c
    sim.Reset()
