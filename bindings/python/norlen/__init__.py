"""Python binding of Norlen (ctypes only): load the library, subscribe, receive decoded
notifications through a message-only window, run queries and read the counters.

    with norlen.Client("my client") as client:
        client.add("DEMO", "ALPHA")
        cookie = client.query("DEMO", "ALPHA", 20261222, 1, 5)
        for event in client.events(3.0):
            print(event)
"""

from .client import Answer, Client, NorlenError, Notification, Snapshot, message_parameters
from .native import (LAYOUTS, NORLEN_KIND_TEXT, WM_QZNOTIFY, WM_QZREQNOTIFY, Native,
                     payload_length)

__all__ = ["Answer", "Client", "LAYOUTS", "Native", "NorlenError", "Notification",
           "NORLEN_KIND_TEXT", "Snapshot", "WM_QZNOTIFY", "WM_QZREQNOTIFY", "message_parameters",
           "payload_length"]
__version__ = "1.0.0"
