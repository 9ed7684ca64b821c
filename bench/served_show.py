#!/usr/bin/env python3
"""A served player's own share of /show: "itunes show" calls straight to its serve
program, in the framing of docs/players.md, without Quaverly in between.

    served_show.py <serve program> <calls> <label>
"""
import subprocess
import sys
import time

serve = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def call(*fields):
    frame = b"%d\n" % len(fields) + b"".join(b"%d\n%s\n" % (len(f), f) for f in fields)
    serve.stdin.write(frame)
    serve.stdin.flush()
    return serve.stdout.read(int(serve.stdout.readline()) + 1)


print("show:", call(b"itunes", b"show", b"x", b"x", b"itunes").decode().strip())
count = int(sys.argv[2])
start = time.perf_counter()
for _ in range(count):
    call(b"itunes", b"show", b"x", b"x", b"itunes")
print("%s alone: %.3f ms per show call" % (sys.argv[3], (time.perf_counter() - start) * 1000 / count))
serve.stdin.close()
serve.wait()
