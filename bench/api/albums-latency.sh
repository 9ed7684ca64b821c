#!/usr/bin/env bash
# The Albums view's requests against the real quaverly binary (window drawn offscreen,
# built-in player, track database on), one request per connection, on a generated
# library of about 10,000 albums (tools/genlibrary.py --tracks 120000: 6–16 tracks an
# album): the first page of the album list by artist and by name, and a cover thumbnail
# once it is kept in the data folder (the first request makes it, the measured ones
# read it), beside /show in the same run.
#
#   bench/api/albums-latency.sh [build folder, default build] [requests per target, default 200]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
count=${2:-200}
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
library_dir="$(mktemp -d)"
trap 'stop_started; rm -rf "$library_dir"' EXIT

python3 "$BENCH_REPO/tools/genlibrary.py" --tracks 120000 --seed 11 -o "$library_dir/library.xml"
port=$(free_port)
start_quaverly "$build/quaverly" "$port" 0 "$library_dir/library.xml"
grep -q "Database update complete" "$QV_ROOT/quaverly.log" || { echo "the import did not finish" >&2; exit 1; }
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
