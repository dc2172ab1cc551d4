#!/usr/bin/env bash
# Builds the optimised tree and runs every benchmark. Without a display the
# benchmarks run under Xvfb (the display benchmarks need one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=ON
cmake --build "$root/build/bench" -j "$(nproc)"
wrap=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
for b in "$root"/build/bench/bench/*/bench_*; do
  [ -x "$b" ] || continue
  # Apply, click to saved state: each program's page, with the load average.
  if [ "$(basename "$b")" = bench_apply_click ]; then
    for program in brisling wrenfold; do
      echo "load: $(uptime)"
      HID_TRANSPORT=sim GSETTINGS_BACKEND=memory "${wrap[@]}" "$b" "$program"
    done
    continue
  fi
  if [ "$(basename "$b")" = bench_main_window_display ]; then
    for program in brisling wrenfold; do
      HID_TRANSPORT=sim GSETTINGS_BACKEND=memory "${wrap[@]}" "$b" "$program"
    done
  else
    HID_TRANSPORT=sim GSETTINGS_BACKEND=memory "${wrap[@]}" "$b"
  fi
done
