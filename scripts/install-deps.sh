#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are not there yet.
# Installing needs root: the script runs apt-get itself as root, through
# sudo otherwise. Without either it prints the commands to run as root
# (the package lists' update, then the install) and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v -e '^#' -e '^[[:space:]]*$' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All build packages are installed."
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
