#!/usr/bin/env python3
"""Who waits while the player or a client is slow, in the real quaverly binary.

Each case starts quaverly (window drawn offscreen) on a demo profile of its own, with
QUAVERLY_LATENESS_LOG set so that a 10 ms timer inside it reports how late the event
loop ran it, and measures from outside:

  hung-player   a served player that reads calls and, while a gate file exists, never
                answers. With the gate in place: the first /api/v1/state (it waits out
                the 10 s limit), then 20 more (answered at once, with the message), and
                meanwhile a picture, an app file and a database search again and again.
                Then the gate goes, and the time until a state without the message.
  mpd-held      MPD's port held by a socket that accepts and never greets, the MPD
                player pointed at it: the same reads, then the socket goes, a real MPD
                starts on the port, and the time until its real state shows.
  slow-reader   clients that ask for a page of more than 2 MB (a 20,000-track playlist)
                and never read it, while others ask for a picture and /show.

Prints, per case, the count, p99 and slowest of each request, the timings of the state
reads, and the loop's worst lateness.

    waiting.py BUILD_FOLDER [CASE ...]
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from http_once import request  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PLAYER_LIMIT_S = 10


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))] if ordered else float("nan")


class Poller(threading.Thread):
    """Asks for target every `every` seconds and keeps each answer's time."""

    def __init__(self, port, target, every):
        super().__init__(daemon=True)
        self.port, self.target, self.every = port, target, every
        self.times, self.failures = [], 0
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            elapsed, status, _ = request(self.port, self.target)
            if status == 200:
                self.times.append(elapsed)
            else:
                self.failures += 1
            self.stop.wait(self.every)

    def line(self):
        return "%-34s n=%4d p99 %7.1f ms  slowest %7.1f ms  failed %d" % (
            self.target[:34], len(self.times), percentile(self.times, 99), max(self.times, default=float("nan")),
            self.failures)


class Quaverly:
    """The real binary on a demo profile in a folder of its own."""

    def __init__(self, build, settings, library=None):
        self.root = tempfile.mkdtemp(prefix="qv-waiting-")
        self.port = free_port()
        subprocess.run([os.path.join(REPO, "tools", "demo-profile.sh"), self.root, str(self.port)], check=True,
                       stdout=subprocess.DEVNULL)
        plist = os.path.join(self.root, "config", "Quaverly", "Quaverly.plist")
        text = open(plist, encoding="utf-8").read()
        if library:
            settings = dict(settings, iTunesFile=library)
        for key, value in settings.items():
            text = set_key(text, key, value)
        open(plist, "w", encoding="utf-8").write(text)
        self.lateness = os.path.join(self.root, "lateness.log")
        self.log = os.path.join(self.root, "quaverly.log")
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                   XDG_DATA_HOME=os.path.join(self.root, "data"), XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"),
                   TMPDIR=self.root, HOME=os.path.join(self.root, "home"), QT_QPA_PLATFORM="offscreen",
                   QUAVERLY_LATENESS_LOG=self.lateness)
        self.process = subprocess.Popen([os.path.join(build, "quaverly")], env=env, stdout=open(self.log, "w"),
                                        stderr=subprocess.STDOUT)
        self.wait_for_line("Listening on", 30)

    def wait_for_line(self, text, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if os.path.exists(self.log) and text in open(self.log, encoding="utf-8", errors="replace").read():
                return
            time.sleep(0.05)
        sys.exit("no log line with %r within %d s" % (text, seconds))

    def worst_lateness(self, since_ms):
        worst = 0
        if os.path.exists(self.lateness):
            for line in open(self.lateness):
                stamp, late = line.split()
                if int(stamp) >= since_ms:
                    worst = max(worst, int(late))
        return worst

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def set_key(plist, key, value):
    """The preferences text with KEY's value replaced (a string, an integer or a Boolean)."""
    import re
    if isinstance(value, bool):
        element = "<true/>" if value else "<false/>"
        pattern = r"(<key>%s</key>\s*)<(true|false)/>" % re.escape(key)
    elif isinstance(value, int):
        element = "<integer>%d</integer>" % value
        pattern = r"(<key>%s</key>\s*)<integer>[^<]*</integer>" % re.escape(key)
    else:
        element = "<string>%s</string>" % value
        pattern = r"(<key>%s</key>\s*)<string>[^<]*</string>" % re.escape(key)
    if re.search(pattern, plist):
        return re.sub(pattern, lambda m: m.group(1) + element, plist)
    return plist.replace("</dict>\n</plist>", "\t<key>%s</key>\n\t%s\n</dict>\n</plist>" % (key, element))


def now_ms():
    return int(time.time() * 1000)


def state_reads(port, count):
    """The times of count state reads in a row, and whether each carried a message."""
    reads = []
    for _ in range(count):
        elapsed, status, body = request(port, "/api/v1/state")
        reads.append((elapsed, status, b"is not answering" in body))
    return reads


def report_reads(name, reads):
    times = [t for t, _, _ in reads]
    print("  %s: %d reads, slowest %.1f ms, p99 %.1f ms, every one with the message: %s" % (
        name, len(reads), max(times), percentile(times, 99), all(m for _, _, m in reads)))


def until_real_state(port, give_up_s=30):
    """Seconds until a state read no longer says the player is not answering (a stopped
    MPD has a message of its own)."""
    start = time.perf_counter()
    while time.perf_counter() - start < give_up_s:
        _, status, body = request(port, "/api/v1/state")
        if status == 200 and b"is not answering" not in body:
            return time.perf_counter() - start
        time.sleep(0.02)
    return float("inf")


def while_player_waits(q, hold, release, release_wait, database=True):
    """The common measurement of the two player cases. Without a database a search is a
    player call, so it is left out."""
    pollers = [Poller(q.port, "/images/title.png", 0.02), Poller(q.port, "/app/app.js", 0.05)]
    if database:
        pollers.append(Poller(q.port, "/api/v1/search?q=an&type=all", 0.1))
    hold()
    since = now_ms()
    for p in pollers:
        p.start()
    first_ms, status, body = request(q.port, "/api/v1/state")
    print("  first state read: %.0f ms, status %d, message %s" % (first_ms, status,
                                                                   body.split(b'"message":')[1][:90]))
    report_reads("later state reads", state_reads(q.port, 20))
    for p in pollers:
        p.stop.set()
    for p in pollers:
        p.join()
        print("  " + p.line())
    release()
    release_wait()
    recovered = until_real_state(q.port)
    print("  real state %.2f s after the player answers again" % recovered)
    print("  loop lateness, worst: %d ms" % q.worst_lateness(since))


SERVE = r'''#!/usr/bin/env python3
# Answers calls as a player would; while the gate file exists it answers nothing.
import os, sys
gate = sys.argv[0] + ".gate"
stdin, stdout = sys.stdin.buffer, sys.stdout.buffer
def field():
    n = stdin.readline()
    if not n:
        sys.exit(0)
    data = stdin.read(int(n))
    stdin.read(1)
    return data
import time
while True:
    count = stdin.readline()
    if not count:
        sys.exit(0)
    fields = [field() for _ in range(int(count))]
    while os.path.exists(gate):
        time.sleep(0.01)
    word = fields[1].decode() if len(fields) > 1 else ""
    reply = {"show": "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Library%@1%@%@",
             "state": "playing%@50%@false%@off%@", "currentsongid": "1"}.get(word, "")
    data = reply.encode()
    stdout.write(b"%d\n%s\n" % (len(data), data))
    stdout.flush()
'''


def case_hung_player(build):
    folder = tempfile.mkdtemp(prefix="qv-hung-player-")
    serve = os.path.join(folder, "serve")
    with open(serve, "w") as f:
        f.write(SERVE)
    for name in ("serve", ):
        os.chmod(os.path.join(folder, name), 0o755)
    for name in ("itunes", "qvresults", "plcontrol"):
        with open(os.path.join(folder, name), "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(folder, name), 0o755)
    gate = serve + ".gate"
    q = Quaverly(build, {"Player": folder, "AutoPlay": False})
    try:
        q.wait_for_line("Database searches are available", 60)
        request(q.port, "/api/v1/state")  # the player started and answering
        print("hung-player (a served player that reads calls and never answers)")
        opened = []
        while_player_waits(q, lambda: open(gate, "w").close(), lambda: (os.remove(gate), opened.append(time.time())),
                           lambda: None)
    finally:
        q.stop()
        shutil.rmtree(folder, ignore_errors=True)


def start_mpd(root, port):
    music = os.path.join(root, "music")
    os.makedirs(music, exist_ok=True)
    os.makedirs(os.path.join(root, "playlists"), exist_ok=True)
    conf = os.path.join(root, "mpd.conf")
    with open(conf, "w") as f:
        f.write('music_directory "%s"\nplaylist_directory "%s/playlists"\ndb_file "%s/database"\n'
                'state_file "%s/state"\nbind_to_address "127.0.0.1"\nport "%d"\n'
                'audio_output {\n type "null"\n name "null"\n mixer_type "software"\n}\n' % (music, root, root, root,
                                                                                             port))
    return subprocess.Popen(["mpd", "--no-daemon", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def greets(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            return s.recv(64).startswith(b"OK MPD")
    except OSError:
        return False


def case_mpd_held(build):
    if not shutil.which("mpd"):
        print("mpd-held: skipped, mpd is not installed")
        return
    port = free_port()
    holder = socket.socket()
    holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    holder.bind(("127.0.0.1", port))
    holder.listen(64)
    held = []

    def accept():  # takes every connection and says nothing
        while True:
            try:
                held.append(holder.accept()[0])
            except OSError:
                return

    accepting = threading.Thread(target=accept, daemon=True)
    accepting.start()
    root = tempfile.mkdtemp(prefix="qv-mpd-")
    mpd = []
    q = Quaverly(build, {"Player": "mpd", "MPDHost": "127.0.0.1", "MPDPort": port, "AutoPlay": False,
                         "UseDB": False})
    try:
        print("mpd-held (MPD's port held by a socket that accepts and never greets)")

        def release():
            # Stop accepting first (a shutdown wakes the blocked accept), so that no
            # connection taken at the last moment is left open, silent, after the others.
            holder.shutdown(socket.SHUT_RDWR)
            accepting.join()
            holder.close()
            for c in held:
                c.close()
            mpd.append(start_mpd(root, port))

        def greeted():
            while not greets(port):
                time.sleep(0.01)

        # MPD's library cannot be imported while it does not answer: no database here.
        while_player_waits(q, lambda: None, release, greeted, database=False)
    finally:
        q.stop()
        for m in mpd:
            m.terminate()
            m.wait()
        shutil.rmtree(root, ignore_errors=True)


def case_slow_reader(build):
    library_dir = tempfile.mkdtemp(prefix="qv-library-")
    library = os.path.join(library_dir, "library.xml")
    subprocess.run([sys.executable, os.path.join(REPO, "tools", "genlibrary.py"), "--tracks", "20000", "--seed", "3",
                    "-o", library], check=True)
    q = Quaverly(build, {"UseDB": False, "AutoLoadDB": False}, library)
    try:
        _, status, body = request(q.port, "/listpl")
        library_id = body.split(b"/showplaylist.qv?plid=")[1].split(b"\"")[0].decode()
        page = "/showplaylist.qv?plid=%s" % library_id
        size = len(request(q.port, page)[2])
        print("slow-reader (clients that never read a page of %.1f MB)" % (size / 1e6))
        for readers in (1, 3):
            lazy = []
            for _ in range(readers):
                s = socket.socket()
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.connect(("127.0.0.1", q.port))
                s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % page).encode())
                lazy.append(s)
            since = now_ms()
            pollers = [Poller(q.port, "/images/title.png", 0.02), Poller(q.port, "/show", 0.05)]
            for p in pollers:
                p.start()
            time.sleep(8)  # well within the 10 s that a client may take nothing
            for p in pollers:
                p.stop.set()
            for p in pollers:
                p.join()
            print("  %d reader(s) that never read:" % readers)
            for p in pollers:
                print("    " + p.line())
            print("    loop lateness, worst: %d ms" % q.worst_lateness(since))
            for s in lazy:
                s.close()
    finally:
        q.stop()
        shutil.rmtree(library_dir, ignore_errors=True)


CASES = {"hung-player": case_hung_player, "mpd-held": case_mpd_held, "slow-reader": case_slow_reader}

if __name__ == "__main__":
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    for name in sys.argv[2:] or list(CASES):
        CASES[name](build)
    print("load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
