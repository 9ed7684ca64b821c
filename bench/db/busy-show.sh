#!/usr/bin/env bash
# How long a request waits behind the database's background work, in the real quaverly
# binary (window drawn offscreen, built-in player, normal style, 20 results per page) on
# a generated library of 20,000 tracks (tools/genlibrary.py --tracks 20000 --seed 3).
# /show every 50 ms and /images/title.png every 20 ms (busy_show.py) while:
#   idle     nothing runs (the floor of this machine at this moment);
#   import   a full import runs (the web settings route's "reload database");
#   reload   a playlist reload runs (its "reload playlists");
#   results  page 1 of a search for "e" is sent and its search-results playlist (about
#            16,000 tracks) is built; a first such search has warmed the player's cache.
# Prints one line per case and round: the work's duration, the count, p99 and slowest of
# each, and (where perf can trace the process) the longest turns of its event loop.
#   bench/db/busy-show.sh [build folder, default build] [rounds, default 2]
#   environment: CPUS, the cores quaverly may use (default 0-1; "0" pins it to one)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-2}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
library_dir="$(mktemp -d)"
trap 'stop_started; rm -rf "$library_dir"' EXIT

python3 "$BENCH_REPO/tools/genlibrary.py" --tracks 20000 --seed 3 -o "$library_dir/library.xml"
port=$(free_port)
start_quaverly "$build/quaverly" "$port" "${CPUS:-0-1}" "$library_dir/library.xml"
log="$QV_ROOT/quaverly.log"
wait_for_line() {
  for _ in $(seq 1 6000); do
    grep -q "$1" "$log" && return 0
    sleep 0.1
  done
  echo "no log line with \"$1\"" >&2
  return 1
}
wait_for_line "Database searches are available"

search="/search.qv?search=e&type=name&startp=1"
settings="/setprefs?webinterface=normal&displayart=displayart&usedb=usedb&pageresults=pageresults&pages=20"
built="results to Quaverly Search Results playlist"
available="Database searches are available"
# The player reads the library into its cache once; the first build is not measured.
python3 "$here/busy_show.py" "$port" "$log" "$QV_PID" warm-up "$search" "$built" >/dev/null

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); quaverly on cores ${CPUS:-0-1}"
for round in $(seq 1 "$rounds"); do
  python3 "$here/busy_show.py" "$port" "$log" "$QV_PID" "idle" - 3
  python3 "$here/busy_show.py" "$port" "$log" "$QV_PID" "import" "$settings&reloaddbnow=reloaddbnow" "$available"
  python3 "$here/busy_show.py" "$port" "$log" "$QV_PID" "reload" "$settings&reloadplnow=reloadplnow" "$available"
  python3 "$here/busy_show.py" "$port" "$log" "$QV_PID" "results" "$search" "$built"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
