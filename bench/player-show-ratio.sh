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
    ratios+=("$(percent_of "$base" "$show")")
    printf '%-6s %12.0f %12.0f %7s%%\n' "$round" "$base" "$show" "${ratios[-1]}"
  done
  printf '%s\n' "${ratios[@]}" | median_line "/show with $player"
  echo "load after: $(uptime)"
}

# percent_of BASE RATE: RATE as a percentage of BASE, one decimal.
percent_of() { awk -v b="$1" -v s="$2" 'BEGIN {printf "%.1f", 100*s/b}'; }

# median_line LABEL: the median and the spread of the percentages on standard input.
median_line() {
  sort -n | awk -v label="$1" '{v[NR] = $1} END {printf "%s: median %.1f%% of the minimal server (%.1f-%.1f%%, %d rounds)\n", label, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR], NR}'
}

wrk_rate() {
  taskset -c 1 wrk -t1 -c1 -d"$2s" "$1" | awk '/^Requests\/sec:/ {print $2}'
}

# The same measure for two builds at once, to see that a change lost nothing: /show and
# /api/v1/state of each, every one bracketed in the same round by the minimal server.
#   measure_before_after PLAYER BEFORE_BUILD AFTER_BUILD   (environment as above)
measure_before_after() {
  local player="$1" before="$2" after="$3" rounds="${ROUNDS:-5}" duration="${SECONDS_PER_RUN:-4}"
  local min_port before_port after_port roots=() round base rate column
  declare -A ratios=()
  before_port=$(free_port)
  QV_PLAYER="$player" start_quaverly "$before/quaverly" "$before_port" 0
  roots+=("$QV_ROOT")
  after_port=$(free_port)
  QV_PLAYER="$player" start_quaverly "$after/quaverly" "$after_port" 0
  roots+=("$QV_ROOT")
  min_port=$(free_port)
  taskset -c 0 "$after/bench_minimal_server" "$min_port" &
  STARTED_PIDS+=("$!")
  wait_for_port "$min_port"
  local columns=("before /show" "after /show" "before state" "after state")
  local urls=("http://127.0.0.1:$before_port/show" "http://127.0.0.1:$after_port/show"
              "http://127.0.0.1:$before_port/api/v1/state" "http://127.0.0.1:$after_port/api/v1/state")
  echo "load before: $(uptime)"
  printf '%-6s' round; printf ' %14s' "${columns[@]}"; echo
  for round in $(seq 1 "$rounds"); do
    printf '%-6s' "$round"
    for column in 0 1 2 3; do
      base=$(wrk_rate "http://127.0.0.1:$min_port/" "$duration")
      rate=$(wrk_rate "${urls[$column]}" "$duration")
      rate=$(percent_of "$base" "$rate")
      ratios[$column]+="$rate "
      printf ' %13s%%' "$rate"
    done
    echo
  done
  for column in 0 1 2 3; do
    printf '%s\n' ${ratios[$column]} | median_line "$player, ${columns[$column]}"
  done
  echo "load after: $(uptime)"
  stop_started
  rm -rf "${roots[@]}"
}
