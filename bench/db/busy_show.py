#!/usr/bin/env python3
"""Latency of /show and of a cheap picture while background work runs in a Quaverly.

One client asks /show every 50 ms, another /images/title.png every 20 ms, each request on
its own connection. Shortly after both have started, TRIGGER is requested once (the
request that starts the work); both stop once the process's log has gained a line
holding END (the work's last line). The picture needs no player and no database, so
its slowest answer is how late the event loop was at worst, seen from outside. With
the TRIGGER "-", nothing is requested and END is the seconds to measure for (an idle
baseline).

Where perf can trace the process, the event loop is also measured from inside: the
longest turn, from the main thread's return from poll() (events to handle) to its next
call of poll(), is the longest that any event, a timer's included, waited behind the
work. A busy machine lengthens it by the time the thread waited for a core.

    busy_show.py PORT LOG PID NAME TRIGGER END
Prints one line: NAME, the work's duration, count, p99 and slowest of each request, and
the longest turns of the loop.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from http_once import once  # noqa: E402

SHOW_EVERY = 0.050
PICTURE_EVERY = 0.020
# However the work goes, the measurement ends after this long.
MAX_SECONDS = 600


class Poller(threading.Thread):
    """Requests target every `every` seconds (or at once when one took longer)."""

    def __init__(self, port, target, every):
        super().__init__(daemon=True)
        self.port, self.target, self.every = port, target, every
        self.times = []
        self.stop = threading.Event()

    def run(self):
        next_at = time.perf_counter()
        while not self.stop.is_set():
            self.times.append(once(self.port, self.target))
            next_at += self.every
            delay = next_at - time.perf_counter()
            if delay > 0:
                self.stop.wait(delay)
            else:
                next_at = time.perf_counter()


class LoopTurns:
    """Records the main thread's poll() calls with perf while it runs; none without perf."""

    def __init__(self, pid):
        self.data = None
        if not shutil.which("perf"):
            return
        self.data = tempfile.mktemp(suffix=".perf")
        self.process = subprocess.Popen(
            ["perf", "record", "-q", "-e", "syscalls:sys_enter_poll", "-e", "syscalls:sys_exit_poll",
             "-t", str(pid), "-o", self.data], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.3)  # until it traces

    def longest(self):
        """The longest turns in milliseconds, longest first; empty without perf."""
        if not self.data:
            return []
        self.process.send_signal(signal.SIGINT)
        self.process.wait()
        script = subprocess.run(["perf", "script", "-i", self.data, "-F", "time,event"],
                                capture_output=True, text=True).stdout
        os.unlink(self.data)
        turns, returned = [], None
        for line in script.splitlines():
            fields = line.split()
            if len(fields) < 2:
                continue
            at = float(fields[0].rstrip(":"))
            if "sys_exit_poll" in fields[1]:
                returned = at
            elif returned is not None:
                turns.append((at - returned) * 1000)
                returned = None
        return sorted(turns, reverse=True)


def log_lines_with(path, text):
    with open(path, encoding="utf-8", errors="replace") as f:
        return sum(text in line for line in f)


def summary(times):
    ordered = sorted(times)
    p99 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]
    return "%4d  p99 %6.1f ms  slowest %6.1f ms" % (len(ordered), p99, ordered[-1])


def main():
    port, log, pid, name, trigger, end = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), *sys.argv[4:7]
    idle = trigger == "-"
    before = 0 if idle else log_lines_with(log, end)
    show = Poller(port, "/show", SHOW_EVERY)
    picture = Poller(port, "/images/title.png", PICTURE_EVERY)
    turns = LoopTurns(pid)
    show.start()
    picture.start()
    time.sleep(0.2)
    started = time.perf_counter()
    if idle:
        time.sleep(float(end))
    else:
        once(port, trigger)
        while log_lines_with(log, end) == before and time.perf_counter() - started < MAX_SECONDS:
            time.sleep(0.05)
        if log_lines_with(log, end) == before:
            sys.exit("%s: no line with %r after %d s" % (name, end, MAX_SECONDS))
    took = time.perf_counter() - started
    time.sleep(0.2)
    show.stop.set()
    picture.stop.set()
    show.join()
    picture.join()
    longest = turns.longest()
    loop = "  loop turns: longest %s ms" % " ".join("%.1f" % t for t in longest[:3]) if longest else ""
    print("%-8s %6.2f s   /show %s   title.png %s%s" % (name, took, summary(show.times), summary(picture.times), loop))


main()
