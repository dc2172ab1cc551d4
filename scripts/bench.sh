#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=ON
cmake --build "$root/build/bench" -j "$(nproc)"
for b in "$root"/build/bench/bench/*/bench_*; do
  [ -x "$b" ] && HID_TRANSPORT=sim "$b"
done
