#!/usr/bin/env python3
"""Sequential request latency against a running Quaverly: one request per connection,
as the app's poll sends them; the median and the 90th percentile in milliseconds.

    latency.py PORT COUNT TARGET...     (prints one line per target)
"""
import socket
import statistics
import sys
import time


def once(port, target):
    request = ("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (target, port)).encode()
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(request)
        received = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            received += chunk
    elapsed = (time.perf_counter() - start) * 1000
    if not received.startswith(b"HTTP/1.1 200"):
        sys.exit("%s answered: %r" % (target, received[:200]))
    return elapsed


def main():
    port, count, targets = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    for target in targets:
        once(port, target)  # warm
        times = sorted(once(port, target) for _ in range(count))
        print("%-40s median %7.2f ms  p90 %7.2f ms" % (target, statistics.median(times), times[int(len(times) * 0.9)]))


main()
