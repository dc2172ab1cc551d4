#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh release        -> build/release        (optimised, what run.sh starts)
#   scripts/build.sh release-check  -> build/release-check  (the same optimised build with
#                                      every warning an error; CI runs it)
#   scripts/build.sh ci             -> build/ci             (AddressSanitizer + UBSan, tests;
#                                      every warning an error, the tests' too)
#   scripts/build.sh tsan           -> build/tsan           (ThreadSanitizer, tests; scripts/tsan.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTS=OFF) ;;
  release-check) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF
                        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  ci)      flags=(-DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE_THREAD=ON -DBUILD_TESTS=ON -DBUILD_BENCH=OFF) ;;
  debug)   flags=(-DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTS=ON) ;;
  *) echo "usage: $0 [release|release-check|ci|tsan|debug]" >&2; exit 2 ;;
esac
# ccache, when present, shares compiled objects between build trees and checkouts.
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${flags[@]}"
cmake --build "$root/build/$kind" -j "$(nproc)"
