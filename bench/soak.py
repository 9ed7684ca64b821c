#!/usr/bin/env python3
"""The load of bench/soak.sh against running Quaverly servers, its faults, its samples
and its verdict.

Against each server: 5 clients that follow the player's state (listening to
/api/v1/events when that answers 200, else polling /api/v1/state every second), 1 client
loading pages and pictures, a searcher (an API search every 5 s, and every minute a page
search whose first page builds the search-results playlist), and a commander (a command
every 10 s). Every 5 minutes the server's player process is killed (it is started again
at the next call); every 10 minutes MPD is stopped and started again. Each minute the
servers' memory (RSS), open files and answer times are sampled and printed as a row;
at the end a verdict: memory and open files flat (the last third of the run no higher
than the second by more than 5 %), and no failed answer outside the player's outages.
Memory is the median of a minute's samples (one a second); open files the fewest, those
held at rest, since every client connection open at a sample counts as one more.

    soak.py MINUTES NAME:PORT:PID [NAME:PORT:PID...] [--mpd PIDFILE CONF]

With --mpd, PIDFILE holds the process id of the MPD started with CONF; each restart
writes the new one there, and whoever stops MPD at the end reads it from there.
"""
import http.client
import json
import os
import random
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

TIMEOUT_S = 15           # an answer slower than this is a failed one
OUTAGE_MAX_S = 60        # an outage ends with the first good state after it, at the latest this late
KILL_EVERY_S = 300
MPD_RESTART_EVERY_S = 600
SAMPLE_EVERY_S = 1
SEARCH_TERMS = ["rain", "a", "ferry", "song", "night", "blue", "the", "love", "e", "river"]
PAGES = ["/show", "/listpl", "/dobrowse", "/artistbrowse.qv?startp=1", "/ilogo.gif", "/eclairs.jpg",
         "/app/", "/app/app.js", "/app/app.css", "/app/icon-192.png"]
COMMANDS = [("next", {}), ("previous", {}), ("volume", {"step": "up"}), ("volume", {"step": "down"}),
            ("playpause", {}), ("playpause", {})]

stop = threading.Event()
lock = threading.Lock()
answers = []   # (time asked, server, ms, ok, what: target and status or error)
outages = {}   # server -> [[start, end or None]]
events = {}    # server -> events received


def note(server, started, ok, what):
    with lock:
        answers.append((started, server, (time.monotonic() - started) * 1000, ok, what))


class Server:
    def __init__(self, described):
        name, port, pid = described.split(":")
        self.name, self.port, self.pid = name, int(port), int(pid)
        self.origin = "http://127.0.0.1:%d" % self.port
        self.samples = []  # (time, rss KiB, open files)
        outages[name] = []
        events[name] = 0

    def request(self, method, target, body=None, conn=None):
        """One request, on the kept connection conn if given (as a browser keeps one);
        returns (status, body bytes), or (None, error) when it failed. A kept connection
        that the server has closed meanwhile is made again once, as a browser does."""
        own = conn is None
        conn = conn or http.client.HTTPConnection("127.0.0.1", self.port, timeout=TIMEOUT_S)
        headers = {"Host": "127.0.0.1:%d" % self.port}
        if body is not None:
            headers.update({"Content-Type": "application/json", "Origin": self.origin})
        for attempt in (1, 2):
            reused = conn.sock is not None
            try:
                conn.request(method, target, body=None if body is None else json.dumps(body), headers=headers)
                response = conn.getresponse()
                data = response.read()
                if response.getheader("Connection", "").lower() == "close" or own:
                    conn.close()
                return response.status, data
            except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError) as error:
                conn.close()
                if not reused or attempt == 2:
                    return None, str(error)
            except (OSError, http.client.HTTPException) as error:
                conn.close()
                return None, str(error)

    def timed(self, method, target, body=None, conn=None, good=(200,)):
        started = time.monotonic()
        status, data = self.request(method, target, body, conn)
        ok = status in good
        note(self.name, started, ok, "%s %s: %s" % (method, target.split("?")[0], status or data))
        return ok, data

    def sample(self):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
            files = len(os.listdir("/proc/%d/fd" % self.pid))
        except (OSError, StopIteration):
            return
        with lock:
            self.samples.append((time.monotonic(), rss, files))

    def player_pids(self):
        """The processes Quaverly started for its player (its served player)."""
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
                ppid = int(stat[stat.rindex(")") + 2:].split()[1])
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    command = f.read().split(b"\0")[0].decode(errors="replace")
            except (OSError, ValueError):
                continue
            if ppid == self.pid and "/players/" in command:
                pids.append(int(entry))
        return pids


def begin_outage(server):
    with lock:
        outages[server].append([time.monotonic(), None])


def good_state(server, asked):
    """A good state, asked for after an outage began, ends it."""
    now = time.monotonic()
    with lock:
        for outage in outages[server]:
            if outage[1] is None and outage[0] < asked:
                outage[1] = now


def poller(server, index):
    conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=TIMEOUT_S)
    time.sleep(index * 0.2)
    while not stop.is_set():
        asked = time.monotonic()
        ok, data = server.timed("GET", "/api/v1/state", conn=conn)
        if ok:
            try:
                state = json.loads(data)
                if state.get("track") and not state.get("message"):
                    good_state(server.name, asked)
            except ValueError:
                pass
        stop.wait(1.0)


def listener(server, index):
    """Follows /api/v1/events; a stream that ends or fails counts as a failed answer."""
    while not stop.is_set():
        started = time.monotonic()
        try:
            sock = socket.create_connection(("127.0.0.1", server.port), timeout=TIMEOUT_S + 30)
            sock.sendall(("GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % server.port).encode())
            buffer = b""
            head_seen = False
            while not stop.is_set():
                chunk = sock.recv(65536)
                if not chunk:
                    break
                buffer += chunk
                if not head_seen and b"\r\n\r\n" in buffer:
                    head_seen = True
                    note(server.name, started, buffer.startswith(b"HTTP/1.1 200"), "events: " + buffer[:12].decode(errors="replace"))
                    buffer = buffer[buffer.index(b"\r\n\r\n") + 4:]
                while b"\n\n" in buffer:
                    block, buffer = buffer.split(b"\n\n", 1)
                    if any(line.startswith(b"data:") for line in block.split(b"\n")):
                        with lock:
                            events[server.name] += 1
                        good_state(server.name, time.monotonic())
            sock.close()
        except OSError:
            pass
        if not stop.is_set():
            note(server.name, time.monotonic(), False, "events: the stream ended")
            stop.wait(1.0)


def page_client(server):
    playlists = []
    while not stop.is_set():
        ok, data = server.timed("GET", "/api/v1/playlists")
        if ok:
            try:
                playlists = [p["id"] for p in json.loads(data).get("playlists", [])]
            except ValueError:
                pass
        targets = PAGES + ["/showplaylist.qv?plid=%s&startp=1" % p for p in playlists[:3]]
        for target in targets:
            if stop.is_set():
                return
            server.timed("GET", target)
            stop.wait(1.0)


def searcher(server):
    next_build = time.monotonic() + 30
    while not stop.is_set():
        term = random.choice(SEARCH_TERMS)
        server.timed("GET", "/api/v1/search?q=%s" % term)
        if time.monotonic() >= next_build:
            # Page 1 of a search on the pages builds the search-results playlist.
            server.timed("GET", "/search.qv?search=%s&type=name&startp=1" % term)
            next_build += 60
        stop.wait(5.0)


def commander(server):
    while not stop.is_set():
        word, body = random.choice(COMMANDS)
        server.timed("POST", "/api/v1/%s" % word, body=body)
        stop.wait(10.0)


def sampler(servers):
    while not stop.is_set():
        for server in servers:
            server.sample()
        stop.wait(SAMPLE_EVERY_S)


def kill_players(servers):
    for server in servers:
        pids = server.player_pids()
        begin_outage(server.name)
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        print("# %s: killed its player %s" % (server.name, pids or "(none running)"), flush=True)


def restart_mpd(pidfile, conf, servers):
    with open(pidfile) as f:
        pid = int(f.read())
    for server in servers:
        begin_outage(server.name)
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(200):
            os.kill(pid, 0)
            time.sleep(0.05)
    except ProcessLookupError:
        pass
    process = subprocess.Popen(["mpd", "--no-daemon", conf], stderr=subprocess.DEVNULL, start_new_session=True)
    with open(pidfile, "w") as f:
        f.write(str(process.pid))
    print("# MPD restarted: %d -> %d" % (pid, process.pid), flush=True)


def in_outage(server, asked, ms):
    """Whether an answer asked for at `asked` and lasting ms met one of the server's outages."""
    answered = asked + ms / 1000
    for start, end in outages[server]:
        last = min(end if end is not None else start + OUTAGE_MAX_S, start + OUTAGE_MAX_S)
        if asked <= last and answered >= start:
            return True
    return False


def at_minute(server, minute, begin):
    """The server's memory (MiB, the median) and open files (the fewest) in a minute."""
    lo, hi = begin + minute * 60, begin + (minute + 1) * 60
    with lock:
        mine = [x for x in server.samples if lo <= x[0] < hi]
    if not mine:
        return None, None
    return statistics.median(x[1] for x in mine) / 1024, min(x[2] for x in mine)


def minute_row(servers, minute, begin):
    lo, hi = begin + minute * 60, begin + (minute + 1) * 60
    with lock:
        window = [a for a in answers if lo <= a[0] < hi]
    times = sorted(a[2] for a in window if a[3])
    failed = [a for a in window if not a[3]]
    outside = [a for a in failed if not in_outage(a[1], a[0], a[2])]
    cells = ["%4d" % (minute + 1)]
    for server in servers:
        rss, files = at_minute(server, minute, begin)
        cells += ["%9.1f" % (rss if rss is not None else float("nan")),
                  "%6.0f" % (files if files is not None else float("nan"))]
    cells += ["%7d" % len(window),
              "%8.1f" % (statistics.median(times) if times else float("nan")),
              "%8.1f" % (times[int(len(times) * 0.9)] if times else float("nan")),
              "%8.0f" % (times[-1] if times else float("nan")),
              "%7d" % (len(failed) - len(outside)), "%7d" % len(outside)]
    return "  ".join(cells), len(outside)


def print_failures():
    """The failed answers by server and kind, within the outages and outside them."""
    counts = {}
    with lock:
        for asked, server, ms, ok, what in answers:
            if not ok:
                key = (server, "outage" if in_outage(server, asked, ms) else "outside", what)
                counts[key] = counts.get(key, 0) + 1
    for (server, when, what), count in sorted(counts.items(), key=lambda item: -item[1])[:12]:
        print("failed %5d  %-8s %-7s %s" % (count, server, when, what))


def header(servers):
    cells = [" min"]
    for server in servers:
        cells += ["%9s" % (server.name[:5] + " MiB"), "%6s" % "files"]
    cells += ["%7s" % "answers", "%8s" % "med ms", "%8s" % "p90 ms", "%8s" % "max ms",
              "%7s" % "outage", "%7s" % "failed"]
    return "  ".join(cells)


def thirds_verdict(servers, minutes, begin):
    reasons = []
    third = minutes // 3
    if third < 1:
        return ["too short to compare thirds"]
    for server in servers:
        for column, label in ((0, "memory (MiB)"), (1, "open files")):
            def mean_of(first, last):
                values = [at_minute(server, m, begin)[column] for m in range(first, last)]
                values = [v for v in values if v is not None]
                return statistics.mean(values) if values else None
            second = mean_of(third, 2 * third)
            last = mean_of(minutes - third, minutes)
            if second is None or last is None:
                reasons.append("%s: no %s samples" % (server.name, label))
                continue
            change = 100 * (last - second) / second
            verdict = "flat" if last <= second * 1.05 else "GROWS"
            print("%s %s: second third %.1f, last third %.1f (%+.1f %%) %s" % (
                server.name, label, second, last, change, verdict))
            if verdict != "flat":
                reasons.append("%s: %s grows by %.1f %%" % (server.name, label, change))
    return reasons


def main():
    args = sys.argv[1:]
    mpd = None
    if "--mpd" in args:
        at = args.index("--mpd")
        mpd = (args[at + 1], args[at + 2])
        del args[at:at + 3]
    minutes = int(args[0])
    servers = [Server(described) for described in args[1:]]

    threads = []
    for server in servers:
        listen = probe_events(server)
        print("# %s on port %d: %s" % (server.name, server.port,
                                        "listening to /api/v1/events" if listen else "polling /api/v1/state"))
        for index in range(5):
            threads.append(threading.Thread(target=listener if listen else poller, args=(server, index)))
        threads += [threading.Thread(target=f, args=(server,)) for f in (page_client, searcher, commander)]
    threads.append(threading.Thread(target=sampler, args=(servers,)))
    for thread in threads:
        thread.daemon = True
        thread.start()

    begin = time.monotonic()
    print(header(servers), flush=True)
    failures_outside = 0
    next_kill, next_mpd = begin + KILL_EVERY_S, begin + MPD_RESTART_EVERY_S
    for minute in range(minutes):
        end = begin + (minute + 1) * 60
        while time.monotonic() < end:
            now = time.monotonic()
            if now >= next_kill:
                kill_players(servers)
                next_kill += KILL_EVERY_S
            if mpd and now >= next_mpd:
                restart_mpd(mpd[0], mpd[1], [s for s in servers if s.name == "mpd"])
                next_mpd += MPD_RESTART_EVERY_S
            time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        # The row of a minute waits for that minute's answers to come in.
        time.sleep(0.5)
        row, outside = minute_row(servers, minute, begin)
        failures_outside += outside
        print(row, flush=True)
    stop.set()
    for thread in threads:
        thread.join(TIMEOUT_S + 5)

    for server in servers:
        if events[server.name]:
            print("%s: %d events received" % (server.name, events[server.name]))
    print_failures()
    reasons = thirds_verdict(servers, minutes, begin)
    if failures_outside:
        reasons.append("%d failed answers outside the player's outages" % failures_outside)
    print("verdict: " + ("PASS" if not reasons else "FAIL (" + "; ".join(reasons) + ")"))
    return 0 if not reasons else 1


def probe_events(server):
    """Whether /api/v1/events answers 200 (its stream is then closed at once)."""
    try:
        sock = socket.create_connection(("127.0.0.1", server.port), timeout=5)
        sock.sendall(("GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % server.port).encode())
        head = sock.recv(64)
        sock.close()
        return head.startswith(b"HTTP/1.1 200")
    except OSError:
        return False


if __name__ == "__main__":
    sys.exit(main())
