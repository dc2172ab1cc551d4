#!/usr/bin/env bash
# Builds the ThreadSanitizer tree (build/tsan) and runs every test under it,
# the display tests under Xvfb. A report fails its test; the suppressions
# (tests/support/tsan.supp) name third-party libraries only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" tsan
export TSAN_OPTIONS="suppressions=$root/tests/support/tsan.supp second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$root/build/tsan"
. "$root/scripts/test-display.sh" force
"${test_display_wrap[@]}" ctest --output-on-failure -j "$(nproc)" </dev/null
