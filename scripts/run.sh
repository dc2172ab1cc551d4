#!/usr/bin/env bash
# Fresh machine to running program: installs what is missing for it, builds
# the optimised tree and starts the program in a window.
#
#   bash scripts/run.sh            Brisling
#   bash scripts/run.sh wrenfold   Wrenfold
#
# HID_TRANSPORT chooses how devices are reached: hidapi (the default) for
# real devices through hidraw, sim for the virtual devices of
# HID_SIM_DEVICES. When it is not set and no device of the product line
# (vendor 30FA) is reachable through hidraw, this script starts the program
# on the demo line of res/sim-devices.json instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-brisling}
case "$program" in
  brisling|wrenfold) ;;
  *) echo "usage: $0 [brisling|wrenfold] [program arguments]" >&2; exit 2 ;;
esac
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set): $program needs an X11 display" >&2
  exit 1
fi
# Only the packages that building and running the programs needs (the
# tests' own come with scripts/test.sh).
"$root/scripts/install-deps.sh" run
# Only what it runs: both programs (a second start of either brings the
# running one forward), sim-memory and the window-effect library. A tree
# built before is only brought up to date.
"$root/scripts/build.sh" release brisling wrenfold sim-memory UiFeatureEffect
exe="$root/build/release/apps/$program/$program"
if [ ! -x "$exe" ]; then
  echo "run.sh: $program is not part of the tree yet (no $exe)" >&2
  exit 1
fi
# Virtual devices keep what they save here between runs, as the hardware does.
export HID_SIM_STATE=${HID_SIM_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/$program/sim}
if [ -z "${HID_TRANSPORT:-}" ]; then
  if grep -qsi '^HID_ID=[0-9A-F]*:000030FA:' /sys/class/hidraw/*/device/uevent; then
    export HID_TRANSPORT=hidapi
  else
    echo "run.sh: no device of the product line found through hidraw; starting on the demo devices (HID_TRANSPORT=sim)"
    export HID_TRANSPORT=sim
    export HID_SIM_DEVICES=${HID_SIM_DEVICES:-$root/res/sim-devices.json}
  fi
fi
exec "$exe" "${@:2}"
