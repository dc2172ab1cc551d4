#!/usr/bin/env bash
# Runs one test program with a home folder and XDG folders of its own,
# removed afterwards, so no test reads or writes anything in the user's
# home (GTK's recently-used list, its settings and caches, autostart
# entries, the programs' per-user folders). Every test executable runs
# through it (add_module_tests sets it as the target's launcher).
set -u
base=$(mktemp -d "${TMPDIR:-/tmp}/test-home.XXXXXX") || exit 1
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/config" "$base/data" "$base/cache" "$base/state" "$base/runtime"
chmod 700 "$base/runtime"
export HOME="$base/home" \
       XDG_CONFIG_HOME="$base/config" XDG_DATA_HOME="$base/data" XDG_CACHE_HOME="$base/cache" \
       XDG_STATE_HOME="$base/state" XDG_RUNTIME_DIR="$base/runtime"
# GTK keeps its settings (the file chooser's among them) in memory, not in
# dconf: no session bus is needed and nothing is written anywhere.
export GSETTINGS_BACKEND=memory
"$@"
