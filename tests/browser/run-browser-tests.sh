#!/bin/sh
# Runs the browser tests against the Quaverly in the given build folder. Exits 77 (a skip
# for CTest) when node, the npm packages or Chromium are missing.
#   tests/browser/run-browser-tests.sh BUILD_FOLDER
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD_FOLDER" >&2; exit 2; }
build=$(cd "$1" && pwd)
cd "$(dirname "$0")"
skip() { echo "browser tests skipped: $*"; exit 77; }
command -v node >/dev/null || skip "node is not installed (tools/prerequisites.sh installs it)"
[ -d node_modules/playwright-core ] || skip "playwright-core is missing (run npm ci in tests/browser)"
[ -x "${QUAVERLY_CHROMIUM:-/usr/bin/chromium}" ] || skip "Chromium is not installed (Debian package chromium)"
QUAVERLY_BUILD_DIR="$build" exec node --test
