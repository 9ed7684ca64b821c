#!/usr/bin/env bash
# A soak: the real quaverly binary (window drawn offscreen) on the demo profile with the
# built-in player, and a second one with the MPD player in front of a real MPD when mpd
# is installed, under a steady load for MINUTES minutes, with the player killed every 5
# minutes and MPD restarted every 10 (bench/soak.py says what the load is). Prints one row
# a minute (memory, open files, answer times, failed answers) and a verdict; exits 1 when
# memory or open files grow or an answer failed outside the player's outages.
#
#   bench/soak.sh MINUTES [build folder, default build]
#
# Needs python3; for the MPD part mpd, sox and flac (tools/prerequisites.sh).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 MINUTES [build folder]" >&2; exit 2; }
minutes="$1"
build=$(cd "${2:-build}" && pwd)
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/quaverly-run.sh"
source "$here/music-run.sh"

all_cpus="0-$(($(nproc) - 1))"
dir=$(mktemp -d)
roots=()
cleanup() {
  stop_started
  if [ -s "$dir/mpd.pid" ]; then
    local pid
    pid=$(cat "$dir/mpd.pid")
    { kill "$pid" && while kill -0 "$pid"; do sleep 0.1; done; } 2>/dev/null || true
  fi
  for root in "${roots[@]}"; do rm -rf "$root"; done
  rm -rf "$dir"
}
trap cleanup EXIT

# Starts quaverly with the given player, keeping its profile until the end.
start_soaked() {
  local player="$1" port="$2"
  QV_PLAYER="$player" start_quaverly "$build/quaverly" "$port" "$all_cpus"
  roots+=("$QV_ROOT")
  QV_ROOT=""  # stop_started removes only the last profile; cleanup removes them all
}

targets=()
port=$(free_port)
start_soaked builtin "$port"
targets+=("builtin:$port:$QV_PID")

mpd_args=()
if command -v mpd >/dev/null && command -v sox >/dev/null && command -v flac >/dev/null; then
  # Songs of two minutes, so that tracks end and the next one plays.
  make_songs "$dir/music/Album" 6
  mpd_port=$(free_port)
  start_mpd "$dir" "$mpd_port"
  echo "$MPD_PID" > "$dir/mpd.pid"
  port=$(free_port)
  MPD_HOST=127.0.0.1 MPD_PORT=$mpd_port start_soaked mpd "$port"
  targets+=("mpd:$port:$QV_PID")
  mpd_args=(--mpd "$dir/mpd.pid" "$dir/mpd.conf")
else
  echo "# no mpd (or sox, flac): the built-in player alone"
fi

echo "# $(date -u '+%Y-%m-%d %H:%M:%S UTC'), $minutes minutes, $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
python3 "$here/soak.py" "$minutes" "${targets[@]}" "${mpd_args[@]}" || status=$?
echo "# load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
