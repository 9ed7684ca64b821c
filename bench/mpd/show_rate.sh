#!/usr/bin/env bash
# /show of the real quaverly driving a real MPD through the served MPD player (one kept
# connection), against the minimal Qt server in the same run (bench/player-show-ratio.sh).
# MPD runs on a free loopback port over a few generated songs, in a temporary folder, and
# is stopped by its process id at the end.
#
#   bench/mpd/show_rate.sh [build folder, default build-bench] [player-alone calls, default 1000]
#   environment: ROUNDS, SECONDS_PER_RUN (see bench/player-show-ratio.sh), BEFORE
#
# Needs mpd, sox, flac and wrk (tools/prerequisites.sh) and a build with -DQUAVERLY_BENCH=ON.
set -euo pipefail
source "$(dirname "$0")/../player-show-ratio.sh"
source "$(dirname "$0")/../music-run.sh"
build=$(cd "${1:-$BENCH_REPO/build-bench}" && pwd)
requests=${2:-1000}
[ -x "$build/bench_minimal_server" ] || { echo "build the benchmarks first: cmake -B build-bench -DQUAVERLY_BENCH=ON" >&2; exit 2; }

dir=$(mktemp -d)
trap 'stop_music_run "$dir"' EXIT
play_on_mpd "$dir" "$build"
player="$build/players/mpd"

# The player's own share: served "show" calls straight to serve, without Quaverly.
"$(dirname "$0")/../served_show.py" "$player/serve" "$requests" "served MPD player"

# With BEFORE set to another build folder, both builds side by side instead (bench/no-loss.sh).
if [ -n "${BEFORE:-}" ]; then
  measure_before_after mpd "$(cd "$BEFORE" && pwd)" "$build"
else
  measure_show_ratio mpd "$build"
fi
