# Sourced by the benchmarks of the MPD and desktop players: /show of the real quaverly
# binary (window offscreen) serving through a player, against the minimal Qt server in
# the same run, measured as bench/server/serve-ratio.sh does: both servers pinned to one
# core, wrk (one thread, one connection) on the other. One line per round, then the
# median and the spread of the ratio.
#   measure_show_ratio PLAYER BUILD   (environment: ROUNDS, default 5; SECONDS_PER_RUN, default 4)
source "$(dirname "${BASH_SOURCE[0]}")/quaverly-run.sh"

measure_show_ratio() {
  local player="$1" build="$2" rounds="${ROUNDS:-5}" duration="${SECONDS_PER_RUN:-4}"
  local qv_port min_port ratios=()
  qv_port=$(free_port)
  min_port=$(free_port)
  QV_PLAYER="$player" start_quaverly "$build/quaverly" "$qv_port" 0
  taskset -c 0 "$build/bench_minimal_server" "$min_port" &
  STARTED_PIDS+=("$!")
  wait_for_port "$min_port"
  echo "first /show: $(curl -s "http://127.0.0.1:$qv_port/show" | grep -o 'Bench Artist[^<]*' | head -1)"
  echo "load before: $(uptime)"
  printf '%-6s %12s %12s %8s\n' round minimal /show show%
  for round in $(seq 1 "$rounds"); do
    local base show
    base=$(wrk_rate "http://127.0.0.1:$min_port/" "$duration")
    show=$(wrk_rate "http://127.0.0.1:$qv_port/show" "$duration")
    ratios+=("$(awk -v b="$base" -v s="$show" 'BEGIN {printf "%.1f", 100*s/b}')")
    printf '%-6s %12.0f %12.0f %7s%%\n' "$round" "$base" "$show" "${ratios[-1]}"
  done
  printf '%s\n' "${ratios[@]}" | sort -n | awk '{v[NR] = $1} END {printf "/show with %s: median %.1f%% of the minimal server (%.1f-%.1f%%, %d rounds)\n", p, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR}' p="$player"
  echo "load after: $(uptime)"
}

wrk_rate() {
  taskset -c 1 wrk -t1 -c1 -d"$2s" "$1" | awk '/^Requests\/sec:/ {print $2}'
}
