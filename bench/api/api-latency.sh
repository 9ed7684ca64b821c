#!/usr/bin/env bash
# The JSON API as the phone app uses it, against the real quaverly binary (window drawn
# offscreen, built-in player, track database on), one request per connection:
#  1. GET /api/v1/state beside GET /show in the same run, on the demo library, and
#     their ratio: state asks the player three things (show, state, currentsongid);
#  2. search as you type at 100,000 tracks: /api/v1/search for the prefixes a visitor
#     types ("r", "ra", "rai", "rain") against a generated library
#     (tools/genlibrary.py --tracks 100000), beside /show in the same run.
#
#   bench/api/api-latency.sh [build folder, default build] [requests per target, default 200]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-200}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
trap stop_started EXIT

echo "== state and /show, demo library"
port=$(free_port)
start_quaverly "$build/quaverly" "$port" 0
"$here/latency.py" "$port" "$count" /show /api/v1/state | tee "$QV_ROOT/state.txt"
python3 - "$QV_ROOT/state.txt" <<'PY'
import re, sys
medians = [float(re.search(r"median +([0-9.]+)", line).group(1)) for line in open(sys.argv[1])]
print("state / show (medians): %.2f" % (medians[1] / medians[0]))
PY
stop_started

echo "== search as you type, 100,000 tracks"
port=$(free_port)
library_dir="$(mktemp -d)"
trap 'stop_started; rm -rf "$library_dir"' EXIT
python3 "$BENCH_REPO/tools/genlibrary.py" --tracks 100000 --seed 7 -o "$library_dir/library.xml"
start_quaverly "$build/quaverly" "$port" 0 "$library_dir/library.xml"
grep -q "Database update complete" "$QV_ROOT/quaverly.log" || { echo "the import did not finish" >&2; exit 1; }
"$here/latency.py" "$port" "$count" /show "/api/v1/search?q=r" "/api/v1/search?q=ra" "/api/v1/search?q=rai" \
  "/api/v1/search?q=rain" | tee "$QV_ROOT/search.txt"
python3 - "$QV_ROOT/search.txt" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
medians = [float(re.search(r"median +([0-9.]+)", line).group(1)) for line in lines]
for line, median in zip(lines[1:], medians[1:]):
    print("%s / show (medians): %.1f" % (line.split()[0], median / medians[0]))
PY
