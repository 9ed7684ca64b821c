#!/usr/bin/env bash
# /show of the real quaverly driving a real mpv (with the mpv-mpris plugin) through the
# served desktop player, against the minimal Qt server in the same run
# (bench/player-show-ratio.sh). mpv and a private session bus run in a temporary folder
# and are stopped by their process ids at the end.
#
#   bench/mpris/show_rate.sh [build folder, default build-bench] [player-alone calls, default 1000]
#   environment: ROUNDS, SECONDS_PER_RUN (see bench/player-show-ratio.sh), BEFORE
#
# Needs dbus-daemon, mpv, mpv-mpris, sox and flac (tools/prerequisites.sh --tests) and a
# build with -DQUAVERLY_BENCH=ON.
set -euo pipefail
source "$(dirname "$0")/../player-show-ratio.sh"
source "$(dirname "$0")/../music-run.sh"
build=$(cd "${1:-$BENCH_REPO/build-bench}" && pwd)
requests=${2:-1000}
[ -x "$build/bench_minimal_server" ] || { echo "build the benchmarks first: cmake -B build-bench -DQUAVERLY_BENCH=ON" >&2; exit 2; }

dir=$(mktemp -d)
bus_pid=""
mpv_pid=""
cleanup() {
  stop_started
  [ -n "$mpv_pid" ] && kill "$mpv_pid" 2>/dev/null && wait "$mpv_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

make_songs "$dir/music" 3
ls "$dir"/music/*.flac > "$dir/list.m3u"

{ read -r address; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$address QUAVERLY_DATA="$dir/player" QUAVERLY_TEMP="$dir/temp"
mpv --no-config --no-video --ao=null --idle=yes --no-terminal --loop-playlist=inf \
  --script=/usr/lib/mpv-mpris/mpris.so --playlist="$dir/list.m3u" &
mpv_pid=$!
player="$build/players/mpris"
for _ in $(seq 100); do
  "$player/itunes" show x x itunes 2>/dev/null | grep -q 'Song 1' && break
  sleep 0.1
done

"$(dirname "$0")/../served_show.py" "$player/serve" "$requests" "served desktop player"

# With BEFORE set to another build folder, both builds side by side instead (bench/no-loss.sh).
if [ -n "${BEFORE:-}" ]; then
  measure_before_after mpris "$(cd "$BEFORE" && pwd)" "$build"
else
  measure_show_ratio mpris "$build"
fi
