#!/usr/bin/env python3
"""From a change in MPD to the event that tells the app: the time from sending MPD a
volume change to the moment the state event with that volume arrives on Quaverly's
/api/v1/events stream. Changes come at random moments, so that they fall anywhere
between two of Quaverly's checks; prints the median, the 95th percentile and the worst.

    event_latency.py QUAVERLY_PORT MPD_PORT [CHANGES, default 200]
"""
import json
import queue
import random
import socket
import sys
import threading
import time


def mpd_command(sock, reader, line):
    sock.sendall(line.encode() + b"\n")
    while True:
        answer = reader.readline().decode()
        if answer == "OK\n":
            return
        if answer.startswith("ACK") or not answer:
            raise SystemExit(f"MPD refused {line!r}: {answer.strip()}")


def stream_states(port, states):
    """Puts (arrival time, state) for each state event of the stream into states."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(f"GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    reader = sock.makefile("rb")
    while reader.readline() not in (b"\r\n", b""):
        pass  # the header block
    data = None
    for raw in reader:
        line = raw.decode().rstrip("\n")
        if line.startswith("data: "):
            data = line[6:]
        elif line == "" and data is not None:
            states.put((time.monotonic(), json.loads(data)))
            data = None


def main():
    quaverly_port, mpd_port = int(sys.argv[1]), int(sys.argv[2])
    changes = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    mpd = socket.create_connection(("127.0.0.1", mpd_port))
    mpd_reader = mpd.makefile("rb")
    mpd_reader.readline()  # the greeting
    states = queue.Queue()
    threading.Thread(target=stream_states, args=(quaverly_port, states), daemon=True).start()
    first = states.get(timeout=30)[1]
    if first.get("volume") is None:
        raise SystemExit(f"the player tells no volume: {first}")
    rng = random.Random(7)
    volume = first["volume"]
    took = []
    for _ in range(changes):
        time.sleep(rng.uniform(0.05, 0.15))
        volume = 30 if volume != 30 else 60
        sent = time.monotonic()
        mpd_command(mpd, mpd_reader, f"setvol {volume}")
        while True:
            arrived, state = states.get(timeout=10)
            if state.get("volume") == volume:
                took.append((arrived - sent) * 1000)
                break
    took.sort()
    p = lambda q: took[min(len(took) - 1, int(q * len(took)))]
    print(f"MPD change to event, {len(took)} changes: median {p(0.5):.1f} ms, "
          f"95th percentile {p(0.95):.1f} ms, worst {took[-1]:.1f} ms")


if __name__ == "__main__":
    main()
