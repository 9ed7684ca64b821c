#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan and UBSan) in build-fuzz/ and runs them.
#   tools/fuzz.sh TARGET SECONDS   one target, e.g. tools/fuzz.sh fuzz_request_framing 600
#   tools/fuzz.sh all SECONDS      every target in turn (CI runs this with 30 s)
# Each run starts from tests/fuzz/corpus/<target> (new inputs it finds stay in
# build-fuzz/corpus/<target>), first replays tests/fuzz/regressions/<target>, and stops at
# the first crash or sanitizer report, leaving the input in build-fuzz/crashes/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { echo "usage: tools/fuzz.sh TARGET|all SECONDS" >&2; exit 2; }
which_target="$1"
seconds="$2"
tools/prerequisites.sh --tests
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUAVERLY_FUZZ=ON -DQUAVERLY_TESTS=OFF >/dev/null
targets=()
for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
if [ "$which_target" != all ]; then
  [[ " ${targets[*]} " == *" $which_target "* ]] || { echo "no such fuzz target: $which_target" >&2; exit 2; }
  targets=("$which_target")
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# run LOG COMMAND...: the command's output goes to LOG; on failure its end is shown.
run() {
  local log="$1"; shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "FAILED: $target (see $log; the input is in build-fuzz/crashes/$target)"
    exit 1
  fi
}

for target in "${targets[@]}"; do
  work="build-fuzz/corpus/$target"
  crashes="build-fuzz/crashes/$target"
  mkdir -p "$work" "$crashes"
  regressions="tests/fuzz/regressions/$target"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "== $target: regression cases"
    run "build-fuzz/$target-regressions.log" "build-fuzz/fuzz/$target" "$regressions"/*
  fi
  dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
  echo "== $target: $seconds s"
  run "build-fuzz/$target.log" "build-fuzz/fuzz/$target" "$work" "tests/fuzz/corpus/$target" "${dict[@]}" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$crashes/" -print_final_stats=1
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "build-fuzz/$target.log" || true
done
echo "== fuzzing passed: ${targets[*]}"
