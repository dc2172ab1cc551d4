#!/usr/bin/env bash
# Installs the Debian packages that are not there yet:
#   scripts/install-deps.sh        everything: building and running the
#                                  programs (packages-run.txt), the tests,
#                                  checks and tools (packages-test.txt)
#   scripts/install-deps.sh run    only what building and running the
#                                  programs needs (scripts/run.sh)
# Installing needs root: the script runs apt-get itself as root, through
# sudo otherwise. Without either it prints the commands to run as root
# (the package lists' update, then the install) and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case "${1:-all}" in
  run) lists=("$here/packages-run.txt") ;;
  all) lists=("$here/packages-run.txt" "$here/packages-test.txt") ;;
  *) echo "usage: $0 [run|all]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -e '^#' -e '^[[:space:]]*$')
# One query for all of them: the packages installed, by name.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null | grep ' install ok installed$' || true)
missing=()
for p in "${wanted[@]}"; do
  grep -Fxq "$p install ok installed" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All needed packages are installed."
  exit 0
fi
# sudo resets the environment: the frontend setting goes on the command line.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [ "$(id -u)" -eq 0 ]; then
  run=("${apt[@]}")
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
  run=(sudo "${apt[@]}")
else
  echo "Installing Debian packages needs root, and sudo is not available to this user; run these as root, then start again:" >&2
  echo "  apt-get update" >&2
  echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${run[@]}" update -qq
"${run[@]}" install -y -qq --no-install-recommends "${missing[@]}" </dev/null
