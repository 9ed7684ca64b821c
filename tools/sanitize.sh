#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UBSan in build-sanitize/ and runs it:
# a memory or undefined-behaviour error fails the test that meets it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/prerequisites.sh --tests
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUAVERLY_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt keeps some objects for the life of the process; leaks are not what this run looks for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
