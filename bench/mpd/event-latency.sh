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
mpd_pid=""
cleanup() {
  stop_started
  [ -n "$mpd_pid" ] && kill "$mpd_pid" 2>/dev/null && wait "$mpd_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

make_songs "$dir/music/Album" 3
mpd_port=$(free_port)
start_mpd "$dir" "$mpd_port"
mpd_pid=$MPD_PID

export MPD_HOST=127.0.0.1 MPD_PORT=$mpd_port QUAVERLY_DATA="$dir/player" QUAVERLY_TEMP="$dir/temp"
player="$build/players/mpd"
# Wait until MPD answers with its songs scanned, then play them in a loop: MPD's
# software volume needs a playing output.
for _ in $(seq 100); do
  "$player/itunes" showplaylist 1 x itunes 2>/dev/null | grep -q 'Song 3' && break
  sleep 0.1
done
"$player/plcontrol" repeat all >/dev/null
"$player/itunes" playpause x x itunes >/dev/null

qv_port=$(free_port)
QV_PLAYER=mpd start_quaverly "$build/quaverly" "$qv_port" 0-1
echo "load before: $(uptime)"
"$here/event_latency.py" "$qv_port" "$mpd_port" "$changes"
echo "load after: $(uptime)"
