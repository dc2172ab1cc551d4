#!/usr/bin/env bash
# Fresh machine to test results: installs what is missing, builds with the
# sanitizers and runs every test (the GTK smoke tests under Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" ci
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$root/build/ci"
. "$root/scripts/test-display.sh" force
"${test_display_wrap[@]}" ctest --output-on-failure -j "$(nproc)" </dev/null
