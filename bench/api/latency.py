#!/usr/bin/env python3
"""Sequential request latency against a running Quaverly: one request per connection,
as the app's poll sends them; the median and the 90th percentile in milliseconds.

    latency.py PORT COUNT TARGET...     (prints one line per target)
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from http_once import once  # noqa: E402


def main():
    port, count, targets = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    for target in targets:
        once(port, target)  # warm
        times = sorted(once(port, target) for _ in range(count))
        print("%-40s median %7.2f ms  p90 %7.2f ms" % (target, statistics.median(times), times[int(len(times) * 0.9)]))


main()
