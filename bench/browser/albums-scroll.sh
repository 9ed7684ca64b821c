#!/usr/bin/env bash
# Starts the real quaverly binary (built-in player, window offscreen) on a generated
# library of about 2,000 albums (tools/genlibrary.py --tracks 22000) and scrolls the
# phone app's Albums grid to its end in Debian's headless Chromium at 390 × 844,
# printing the longest task of Chromium's performance timeline meanwhile.
#   bench/browser/albums-scroll.sh [quaverly binary]
# Needs Debian's chromium and `npm ci` in bench/browser once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
binary="${1:-$BENCH_REPO/build/quaverly}"
library_dir="$(mktemp -d)"
trap 'stop_started; rm -rf "$library_dir"' EXIT
python3 "$BENCH_REPO/tools/genlibrary.py" --tracks 22000 --seed 5 -o "$library_dir/library.xml"
port=$(free_port)
start_quaverly "$binary" "$port" 0 "$library_dir/library.xml"
node "$here/albums-scroll.mjs" "http://127.0.0.1:$port"
