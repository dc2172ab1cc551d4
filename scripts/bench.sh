#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark. Without a display the
# benchmarks run under Xvfb (the display benchmarks need one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=ON
cmake --build "$root/build/bench" -j "$(nproc)"
. "$root/scripts/test-display.sh"
wrap=("${test_display_wrap[@]}")
echo "load: $(uptime)"
for b in "$root"/build/bench/bench/*/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in
    # These measure each program in turn; the load average goes with them.
    bench_macro_group | bench_apply_click | bench_main_window_display)
      for program in brisling wrenfold; do
        echo "load: $(uptime)"
        HID_TRANSPORT=sim GSETTINGS_BACKEND=memory "${wrap[@]}" "$b" "$program"
      done
      ;;
    *)
      HID_TRANSPORT=sim GSETTINGS_BACKEND=memory "${wrap[@]}" "$b"
      ;;
  esac
done
