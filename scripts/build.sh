#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh release        -> build/release        (optimised: the programs, sim-memory,
#                                      the effect library and the UI library's demo window;
#                                      run.sh builds only what it runs)
#   scripts/build.sh release-check  -> build/release-check  (the same optimised build made by clang,
#                                      the benchmarks and the fuzz programs with it, every
#                                      warning an error; CI runs it)
#   scripts/build.sh ci             -> build/ci             (AddressSanitizer + UBSan, tests;
#                                      every warning an error, the tests' too)
#   scripts/build.sh tsan           -> build/tsan           (ThreadSanitizer, tests; scripts/tsan.sh)
#   scripts/build.sh debug          -> build/debug          (tests with full debug information,
#                                      each test file compiled alone)
# Names after the kind build only those targets of the tree:
#   scripts/build.sh release brisling sim-memory
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
targets=("${@:2}")
compiler=()
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF) ;;
  # The release's optimisation without its debug information: the check is
  # for warnings, and the benchmarks are built here, as they are measured.
  # clang makes it, so that what clang alone refuses (its warnings, its limits
  # on compile-time evaluation) is seen; GCC's warnings are checked by the
  # test trees. The fuzz programs build on it (scripts/fuzz.sh --programs).
  release-check) compiler=(clang clang++)
                 flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
                        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DBUILD_TESTS=OFF -DBUILD_BENCH=ON
                        -DFUZZ_PROGRAMS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  # The test trees: line tables only (enough for the sanitizers' stack
  # traces) and the files of each folder (libraries and tests) compiled a few
  # at a time as one unit; no benchmarks.
  ci)      flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DSANITIZE=ON
                  -DBUILD_TESTS=ON -DBUILD_BENCH=OFF -DUNITY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DSANITIZE_THREAD=ON -DBUILD_TESTS=ON
                  -DBUILD_BENCH=OFF -DUNITY=ON) ;;
  debug)   flags=(-DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTS=ON) ;;
  *) echo "usage: $0 [release|release-check|ci|tsan|debug]" >&2; exit 2 ;;
esac
# A tree that another compiler configured starts afresh (CMake itself would
# start it afresh without the options given here).
if [ ${#compiler[@]} -gt 0 ]; then
  cache="$root/build/$kind/CMakeCache.txt"
  configured=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache" 2>/dev/null || true)
  if [ -f "$cache" ] && [ "${configured##*/}" != "${compiler[1]}" ]; then
    rm -rf "$cache" "$root/build/$kind/CMakeFiles"
  fi
  flags+=(-DCMAKE_C_COMPILER="${compiler[0]}" -DCMAKE_CXX_COMPILER="${compiler[1]}")
fi
# ccache, when present, shares compiled objects between build trees and checkouts.
if command -v ccache >/dev/null 2>&1; then
  flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
# A tree is configured when it is new or was configured with other options;
# otherwise the build alone runs: it checks the tree's CMake files and the
# sources they glob, and configures again itself when they changed.
tree="$root/build/$kind"
options=$(printf '%s\n' "${flags[@]}")
if [ ! -f "$tree/build.ninja" ] || [ ! -f "$tree/CMakeCache.txt" ] ||
   [ "$(cat "$tree/.configured-options" 2>/dev/null)" != "$options" ]; then
  rm -f "$tree/.configured-options"
  cmake -S "$root" -B "$tree" -G Ninja "${flags[@]}"
  printf '%s\n' "$options" > "$tree/.configured-options"
fi
cmake --build "$tree" -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
