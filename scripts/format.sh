#!/usr/bin/env bash
# Formats C++ files with the repository's .clang-format.
#   scripts/format.sh            files changed against HEAD (staged, unstaged, untracked)
#   scripts/format.sh --all      every C++ file of the tree
#   scripts/format.sh FILE...    the files named
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
elif [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <( { git diff --name-only HEAD; git ls-files --others --exclude-standard; } \
                          | grep -E '\.(cpp|h)$' | sort -u)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
[ ${#existing[@]} -eq 0 ] && exit 0
clang-format -i "${existing[@]}"
