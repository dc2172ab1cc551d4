#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz for a while, all at once.
#   scripts/fuzz.sh [seconds]                 (default 60 seconds per target)
#   scripts/fuzz.sh --programs TREE [seconds]
# The first form builds build/fuzz with clang (-DFUZZ=ON: every library
# instrumented for the fuzzer and checked by AddressSanitizer and UBSan).
# The second runs the fuzz programs a clang tree built with
# -DFUZZ_PROGRAMS=ON already holds (CI's warning check, build/release-check):
# there the libraries are neither instrumented nor sanitized, so a short run
# shows that every target builds, starts and runs through its seeds and
# what the fuzzer makes of them, not what a fuzzing campaign would find.
# Each target's corpus is seeded from the runtime tree and the tests'
# fixtures (the first byte of a seed chooses the reader, as in
# tests/fuzz/targets/FuzzTargets.h); the targets run side by side and the
# script prints how many inputs each ran. An input that crashes, leaks,
# stalls (20 s) or trips a sanitizer is kept under <tree>/findings/ and the
# script fails; such an input belongs in tests/fuzz/regressions/<family>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=
if [ "${1:-}" = --programs ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--programs TREE] [seconds]" >&2; exit 2; }
  build=$(cd "$2" && pwd)
  shift 2
fi
seconds=${1:-60}
families=(ini json macro zip skin exchange update language state socket pagejson)

if [ -z "$build" ]; then
  build="$root/build/fuzz"
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ is needed (apt-get install clang libclang-rt-dev)" >&2
    exit 2
  fi
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF)
  if command -v ccache >/dev/null 2>&1; then
    flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${families[@]/#/fuzz_}" >/dev/null
fi
for family in "${families[@]}"; do
  if [ ! -x "$build/tests/fuzz/fuzz_$family" ]; then
    echo "fuzz.sh: $build holds no fuzz_$family (a clang tree with -DFUZZ=ON or -DFUZZ_PROGRAMS=ON is needed)" >&2
    exit 2
  fi
done

# seed <family> <choice byte> <file>...: one seed per file, the choice first,
# named after the file's path (a file that changed replaces its old seed).
# Builtins but one cat a file: the seeding stays quick on a busy machine.
seed() {
  local family=$1 choice=$2 dir="$build/corpus/$1" byte f
  shift 2
  mkdir -p "$dir"
  printf -v byte '\\%03o' "$choice"
  for f in "$@"; do
    [ -f "$f" ] || continue
    { printf "$byte"; cat "$f"; } >"$dir/seed-$choice-${f//\//_}"
  done
}
# stored_seeds <family>: the seeds kept in tests/fuzz/seeds/<family>/
# (their choice byte included), for files the runtime tree does not hold.
stored_seeds() {
  mkdir -p "$build/corpus/$1"
  local f
  for f in "$root/tests/fuzz/seeds/$1"/*; do
    [ -f "$f" ] && cp -f "$f" "$build/corpus/$1/seed-${f##*/}"
  done
  return 0
}
# seed_text <family> <choice byte> <name> <text>
seed_text() {
  mkdir -p "$build/corpus/$1"
  { printf "\\$(printf '%03o' "$2")"; printf '%s' "$4"; } >"$build/corpus/$1/seed-$2-$3"
}

cd "$root"
shopt -s globstar nullglob
# INI: the profile functions on every file, then each file by its reader.
seed ini 0 res/**/*.ini
seed ini 1 res/**/DeviceFeature.ini
seed ini 2 res/**/KBconfig.ini
seed ini 3 res/**/Setup.ini res/**/Config.ini
# JSON settings files, each by its reader (and any of them as a settings file).
seed json 0 res/**/*.json
seed json 1 res/**/MouseConfig.json res/**/ResetMouseConfig.json
seed json 2 res/**/KBconfig.json res/**/ResetKBConfig.json res/**/ExtKeys.json
seed json 3 res/**/Padconfig.json res/**/ResetPadconfig.json res/**/PublicLedconfig.json res/**/ResetPublicLedconfig.json
seed json 4 res-src/catalogue/Ndevice.json
seed json 5 res/**/LanguageText.json
seed json 6 res/sim-devices.json
# Macro files.
seed macro 0 res/MacroDock/**/*.json
seed macro 1 res/MouseDock/ShortCutMac.json res/MouseDock/CustomMac.json res/MouseDock/PUBG.json
seed macro 2 res/**/ComboMac.json
seed_text macro 3 legacy.dat $'[Init]\r\nDAT_VER=3\r\nMacMd5=MacMd5\r\n[Macros]\r\nmacroNum=2\r\n0=000001002003004005006007008009010011012\r\n1=  1 -2+3 99\r\n'
# The icon archive (the zip has no choice byte).
mkdir -p "$build/corpus/zip"
cp -f res/Home/Icons/Ndevice.zip "$build/corpus/zip/seed-Ndevice.zip"
# Skins, attribute lists and layout files.
seed skin 0 res/*.xml apps/dui-demo/skin/*.xml tests/platform/dui/fixtures/*.xml
seed_text skin 1 attributes $'pos=10,10,200,40\nwidth=120\nheight=30\npadding=1,2,3,4\ninset=2,2,2,2\nchildpadding=4\nfont=1\ntext=Hello\nbkcolor=#FF336699\nbkimage=file=\'a.png\' source=\'0,0,10,10\' corner=\'2,2,2,2\'\nmaxwidth=300\nminheight=5\nvalue=40\nmin=0\nmax=100\nitemheight=20\nfloat=true\n'
seed skin 2 res/**/Home.json
# Exchange files: macro groups (plain, legacy, password-protected), a
# keyboard's and a pad's settings.
stored_seeds exchange
seed exchange 4 res/KeyboardDock/*/Config/KBconfig.json
seed exchange 5 res/PadDock/*/Config/Padconfig.json
# The update check's files and the server's reply.
stored_seeds update
# Language files (no choice byte).
mkdir -p "$build/corpus/language"
for f in res/Language/*.ini res-wrenfold/Language/**/*.ini; do
  cp -f "$f" "$build/corpus/language/seed-${f//\//_}"
done
# Virtual devices' state files.
stored_seeds state
# What clients send to the local sockets (the journeys' requests).
stored_seeds socket
# The mouse page's led.json and DpiColor.json.
seed pagejson 0 res/**/led.json
seed pagejson 1 res/**/DpiColor.json

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
export HID_TRANSPORT=sim DUI_HOST=headless
# The targets write every input to files (flushed to disk by the atomic
# writes); memory-backed scratch folders keep them fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

rm -rf "$build/findings" "$build/logs"
mkdir -p "$build/logs"
pids=()
for family in "${families[@]}"; do
  mkdir -p "$build/findings/$family"
  # A state file holds the whole register space (64 KiB) and its header.
  max_len=65536
  [ "$family" = state ] && max_len=131072
  "$build/tests/fuzz/fuzz_$family" "$build/corpus/$family" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len="$max_len" \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/findings/$family/" \
    >"$build/logs/$family.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!families[@]}"; do
  family=${families[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$family.log" | grep -o '[0-9]*$' || true)
  findings=$(find "$build/findings/$family" -type f | wc -l)
  printf '%-8s %10s inputs  %s\n' "$family" "${runs:-?}" \
    "$([ "$status" -eq 0 ] && [ "$findings" -eq 0 ] && echo "no finding" || echo "FINDING (see $build/logs/$family.log)")"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
  fi
done
exit "$failed"
