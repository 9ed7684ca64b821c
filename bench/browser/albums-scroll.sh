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
trap stop_started EXIT
port=$(free_port)
start_on_generated_library "$binary" "$port" 0 22000 5
node "$here/albums-scroll.mjs" "http://127.0.0.1:$port"
