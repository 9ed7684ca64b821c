#!/usr/bin/env bash
# How soon the app hears of a change made in MPD: the real quaverly (window offscreen)
# with the served MPD player over a real MPD, an /api/v1/events listener, and volume
# changes sent straight to MPD at random moments (bench/mpd/event_latency.py). MPD runs
# on a free loopback port over a few generated songs, in a temporary folder, and is
# stopped by its process id at the end.
#
#   bench/mpd/event-latency.sh [build folder, default build] [changes, default 200]
#
# Needs mpd, sox and flac (tools/prerequisites.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../quaverly-run.sh"
source "$here/../music-run.sh"
build=$(cd "${1:-$BENCH_REPO/build}" && pwd)
changes=${2:-200}

dir=$(mktemp -d)
trap 'stop_music_run "$dir"' EXIT
# MPD's software volume needs a playing output.
play_on_mpd "$dir" "$build"

qv_port=$(free_port)
QV_PLAYER=mpd start_quaverly "$build/quaverly" "$qv_port" 0-1
echo "load before: $(uptime)"
"$here/event_latency.py" "$qv_port" "$MPD_PORT" "$changes"
echo "load after: $(uptime)"
