#!/usr/bin/env bash
# Fresh machine to running program: installs what is missing, builds the
# optimised tree and starts the program. Devices are reached through
# hidapi (the default); HID_TRANSPORT=sim with HID_SIM_DEVICES runs it on
# virtual devices instead (README, "Devices").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
program=${1:-brisling}
# Virtual devices keep what they save here between runs, as the hardware does.
export HID_SIM_STATE=${HID_SIM_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/brisling/sim}
exe="$root/build/release/apps/$program"
if [ -x "$exe" ]; then
  cd "$root/build/release/apps"
  exec "$exe" "${@:2}"
fi
echo "Built everything under build/release. The program '$program' will start from"
echo "build/release/apps/$program once its main window is part of the tree."
