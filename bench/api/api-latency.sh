#!/usr/bin/env bash
# The JSON API as the phone app uses it, against the real quaverly binary (window drawn
# offscreen, built-in player, track database on), one request per connection:
#  1. GET /api/v1/state beside GET /show in the same run, on the demo library, and
#     their ratio: state asks the player three things (show, state, currentsongid);
#  2. search as you type at 100,000 tracks: /api/v1/search for the prefixes a visitor
#     types ("r", "ra", "rai", "rain") against a generated library
#     (tools/genlibrary.py --tracks 100000), beside /show in the same run;
#  3. the Albums view at about 10,000 albums (tools/genlibrary.py --tracks 120000: 6–16
#     tracks an album): the album list's first page by artist and by name, and a cover
#     thumbnail once it is kept in the data folder (the first request makes it, the
#     measured ones read it), beside /show in the same run.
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
start_on_generated_library "$build/quaverly" "$port" 0 100000 7
"$here/latency.py" "$port" "$count" /show "/api/v1/search?q=r" "/api/v1/search?q=ra" "/api/v1/search?q=rai" \
  "/api/v1/search?q=rain" | tee "$QV_ROOT/search.txt"
python3 - "$QV_ROOT/search.txt" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
medians = [float(re.search(r"median +([0-9.]+)", line).group(1)) for line in lines]
for line, median in zip(lines[1:], medians[1:]):
    print("%s / show (medians): %.1f" % (line.split()[0], median / medians[0]))
PY

echo "== albums, about 10,000 albums"
stop_started
port=$(free_port)
start_on_generated_library "$build/quaverly" "$port" 0 120000 11
first=$(python3 - "$port" <<'PY'
import json, sys, urllib.request
answer = json.load(urllib.request.urlopen("http://127.0.0.1:%s/api/v1/albums?page=1" % sys.argv[1]))
art = answer["albums"][0]["art"]
kind = urllib.request.urlopen("http://127.0.0.1:%s%s?size=256" % (sys.argv[1], art)).headers["Content-Type"]
print("%d albums; the first album's cover: %s" % (answer["total"], kind), file=sys.stderr)
print(art)
PY
)
"$here/latency.py" "$port" "$count" /show "/api/v1/albums?page=1" "/api/v1/albums?sort=name&page=1" "$first?size=256"
