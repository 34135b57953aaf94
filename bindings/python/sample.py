"""What the C sample of the README does: one symbol, one query, three seconds of messages."""

import sys

import norlen


def main(seconds=3.0):
    with norlen.Client("example") as client:
        client.add("DEMO", "ALPHA")
        client.query("DEMO", "ALPHA", 20261222, 1, 5)
        for event in client.events(seconds):
            if isinstance(event, norlen.Notification) and event.kind == 1:
                print("%s/%s = %d" % (event.id, event.key, event.values[0]))
            elif isinstance(event, norlen.Answer):
                print("answer: %d records" % event.count)
    return 0


if __name__ == "__main__":
    sys.exit(main(float(sys.argv[1]) if len(sys.argv) > 1 else 3.0))
