#!/usr/bin/env bash
# Prints the include and link graph of the source folders: for each folder,
# the folders its sources include and the folders its libraries link, and
# checks that every arrow points to a lower tier:
#
#   0 platform/*   1 core   2 device, macro, uikit
#   3 mouse, keyboard, multidevice, apply
#   4 macro/ui, mouse/ui, mouse/sound/ui, keyboard/ui, multidevice/ui
#   5 shell   6 apps
#
# Then the same check by top folder, a sub-folder counted with its parent:
#
#   0 platform   1 core   2 device, uikit   3 macro, apply
#   4 mouse, keyboard, multidevice   5 shell   6 apps
#
# The platform folders may use each other (their own layering is theirs).
# The UI kit (uikit) sits on the platform and core only, so every page
# library above it may use it; the macro model knows no device, and the
# device kinds bind its macros. The UI library's string type has a row of
# its own (platform/dui/string), so a folder that takes only the string
# shows it. Tests and benchmarks are left out.
# Exit status 1 when an arrow points sideways or up.
#
# Usage: scripts/deps-graph.sh   (from anywhere; reads the tree, builds nothing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Folder and tier, in tier order (a path belongs to the longest folder that
# is a prefix of it).
folders=(
  "platform/win:0" "platform/hid:0" "platform/dui/string:0" "platform/dui:0" "platform/effect:0"
  "platform/audio:0" "platform/net:0"
  "core:1"
  "device:2" "macro:2" "uikit:2" "apply:3"
  "mouse:3" "keyboard:3" "multidevice:3"
  "macro/ui:4" "mouse/ui:4" "mouse/sound/ui:4" "keyboard/ui:4" "multidevice/ui:4"
  "shell:5" "apps:6"
)

names=()
declare -A tier
for f in "${folders[@]}"; do
  names+=("${f%%:*}")
  tier[${f%%:*}]=${f##*:}
done

# The folder a path belongs to: the longest folder that is a prefix of it.
folder_of() {
  local path=$1 best="" n
  for n in "${names[@]}"; do
    if [[ $path == "$n" || $path == "$n"/* ]] && [ ${#n} -gt ${#best} ]; then
      best=$n
    fi
  done
  printf '%s' "$best"
}

# The files of a folder, without those of the folders nested in it.
files_of() {
  local folder=$1 ext=$2 f
  [ -d "$folder" ] || return 0
  while IFS= read -r f; do
    if [ "$(folder_of "$f")" = "$folder" ]; then printf '%s\n' "$f"; fi
  done < <(find "$folder" -type f -name "$ext" | sort)
}

# Target -> folder, and target -> the targets it links, from the CMake files.
declare -A target_folder target_deps
while IFS= read -r cm; do
  folder=$(folder_of "$(dirname "$cm")")
  [ -n "$folder" ] || continue
  # One statement per line: join the lines of every parenthesised call.
  while IFS= read -r call; do
    words=($(printf '%s' "$call" | tr '()' '  '))
    cmd=${words[0]}
    target=${words[1]:-}
    case "$cmd" in
      add_module|add_library|add_executable)
        target_folder[$target]=$folder
        if [ "$cmd" = add_module ]; then
          deps=$(printf '%s\n' "${words[@]}" | awk 'f{print} $0=="DEPS"{f=1}')
          target_deps[$target]="${target_deps[$target]:-} $deps"
        fi ;;
      target_link_libraries)
        deps=$(printf '%s\n' "${words[@]:2}" | grep -v -x -e PRIVATE -e PUBLIC -e INTERFACE || true)
        target_deps[$target]="${target_deps[$target]:-} $deps" ;;
    esac
  done < <(sed 's/#.*//' "$cm" | tr '\n' ' ' | sed 's/)/)\n/g' |
           grep -o -E '(add_module|add_library|add_executable|target_link_libraries)\([^)]*\)' || true)
done < <(find platform core device uikit apply macro mouse keyboard multidevice shell apps -name CMakeLists.txt 2>/dev/null | sort)

violations=()
all_arrows=()
printf '%-20s %-4s %-62s %s\n' folder tier includes links
printf '%-20s %-4s %-62s %s\n' ------ ---- -------- -----
for folder in "${names[@]}"; do
  [ -d "$folder" ] || continue
  # Includes: "x/y/z.h" paths of the folder's sources that name another folder.
  includes=$( { files_of "$folder" '*.h'; files_of "$folder" '*.cpp'; } |
    xargs -r grep -h -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' |
    sed -E 's/.*"([^"]+)"/\1/' | while IFS= read -r inc; do folder_of "$inc"; echo; done |
    grep -v -x -e '' -e "$folder" | sort -u | tr '\n' ' ' || true)
  links=$(for t in "${!target_folder[@]}"; do
            [ "${target_folder[$t]}" = "$folder" ] || continue
            for d in ${target_deps[$t]:-}; do
              if [ -n "${target_folder[$d]:-}" ]; then echo "${target_folder[$d]}"; fi
            done
          done | grep -v -x "$folder" | sort -u | tr '\n' ' ' || true)
  printf '%-20s %-4s %-62s %s\n' "$folder" "${tier[$folder]}" "${includes:--}" "${links:--}"
  for to in $(printf '%s\n' $includes $links | sort -u); do
    all_arrows+=("$folder $to")
    [[ $folder == platform/* && $to == platform/* ]] && continue
    if [ "${tier[$to]}" -ge "${tier[$folder]}" ]; then
      violations+=("$folder -> $to")
    fi
  done
done

# By top folder: every arrow found above, with both ends cut to their top
# folder, must point to a lower top tier.
declare -A top_tier=([platform]=0 [core]=1 [device]=2 [uikit]=2 [macro]=3 [apply]=3
                     [mouse]=4 [keyboard]=4 [multidevice]=4 [shell]=5 [apps]=6)
declare -A top_arrows
for arrow in "${all_arrows[@]}"; do
  from=${arrow%% *}; to=${arrow##* }
  from=${from%%/*}; to=${to%%/*}
  [ "$from" = "$to" ] && continue
  top_arrows["$from $to"]=1
done
echo
printf '%-20s %-4s %s\n' 'top folder' tier uses
printf '%-20s %-4s %s\n' ---------- ---- ----
for top in platform core device uikit macro apply mouse keyboard multidevice shell apps; do
  uses=$(for a in "${!top_arrows[@]}"; do if [ "${a%% *}" = "$top" ]; then echo "${a##* }"; fi; done | sort | tr "\n" " ")
  printf '%-20s %-4s %s\n' "$top" "${top_tier[$top]}" "${uses:--}"
  for to in $uses; do
    if [ "${top_tier[$to]}" -ge "${top_tier[$top]}" ]; then violations+=("$top -> $to"); fi
  done
done
if [ ${#violations[@]} -ne 0 ]; then
  printf 'Points sideways or up: %s\n' "${violations[@]}" >&2
  exit 1
fi
echo "Every arrow points down."
