#!/usr/bin/env bash
# Checks of the scripts a new user runs first, on stand-ins for the system
# commands (nothing is installed). Usage: ScriptsTest.sh <case> <source root>
#   root-runs-apt-noninteractive      as root, apt-get runs with the
#                                      noninteractive frontend
#   sudo-passes-the-frontend          through sudo (which resets the
#                                      environment) apt-get still gets it
#   without-root-or-sudo-prints-the-apt-line
#                                      stops with the one apt-get line
#   run-script-and-readme-name-the-default-transport
#                                      both name the transport the program
#                                      falls back to
#   run-installs-only-what-running-needs
#                                      install-deps.sh run installs the
#                                      running list alone, run.sh asks for it
#   build-configures-a-tree-only-when-needed
#                                      build.sh configures a new tree, one
#                                      configured with other options or
#                                      without its cache; else it only builds
set -euo pipefail
case_name=$1
root=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/scripts-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A copy of the script and its package list, and a bin folder with only the
# commands the script may use; the stand-ins log what they were asked.
setup() {
  mkdir -p "$work/scripts" "$work/bin"
  cp "$root/scripts/install-deps.sh" "$work/scripts/"
  printf '# running list\nlibfoo-dev\n' > "$work/scripts/packages-run.txt"
  printf '# test list\nlibbar1\n' > "$work/scripts/packages-test.txt"
  for tool in bash grep dirname env cat; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/bash
exit 1
STUB
  cat > "$work/bin/apt-get" <<STUB
#!/bin/bash
echo "apt-get \$* frontend=\${DEBIAN_FRONTEND:-unset}" >> "$work/apt.log"
STUB
  chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"
}
fake_id() {
  cat > "$work/bin/id" <<STUB
#!/bin/bash
echo $1
STUB
  chmod +x "$work/bin/id"
}
# sudo as the real one: the command runs with a reset environment.
fake_sudo() {
  cat > "$work/bin/sudo" <<STUB
#!/bin/bash
[ "\$1" = "-n" ] && exit 0
[ "\$1" = "-v" ] && exit 0
exec env -i PATH="$work/bin" "\$@"
STUB
  chmod +x "$work/bin/sudo"
}
run_script() {
  set +e
  env -i PATH="$work/bin" HOME="$work" bash "$work/scripts/install-deps.sh" "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  set -e
}
# build.sh on a stand-in cmake that logs each call: a configure makes the
# tree's cache and Ninja file.
setup_build() {
  mkdir -p "$work/scripts" "$work/bin"
  cp "$root/scripts/build.sh" "$work/scripts/"
  for tool in bash cat dirname mkdir printf rm sed touch; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  cat > "$work/bin/nproc" <<'STUB'
#!/bin/bash
echo 2
STUB
  cat > "$work/bin/cmake" <<STUB
#!/bin/bash
echo "cmake \$*" >> "$work/cmake.log"
if [ "\$1" = "-S" ]; then mkdir -p "\$4" && touch "\$4/CMakeCache.txt" "\$4/build.ninja"; fi
STUB
  chmod +x "$work/bin/nproc" "$work/bin/cmake"
}
# Runs build.sh; the number of configures and of builds it asked for.
build() {
  rm -f "$work/cmake.log"
  env -i PATH="$work/bin" HOME="$work" bash "$work/scripts/build.sh" "$@" </dev/null >"$work/out" 2>"$work/err" ||
    fail "build.sh $*: $(cat "$work/err")"
  configures=$(grep -c '^cmake -S ' "$work/cmake.log" || true)
  builds=$(grep -c '^cmake --build ' "$work/cmake.log" || true)
}

case "$case_name" in
  root-runs-apt-noninteractive)
    setup; fake_id 0; run_script
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
    grep -q '^apt-get install -y -qq --no-install-recommends libfoo-dev libbar1 frontend=noninteractive$' "$work/apt.log" ||
      fail "apt-get not run noninteractive: $(cat "$work/apt.log")"
    ;;
  sudo-passes-the-frontend)
    setup; fake_id 1000; fake_sudo; run_script
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
    grep -q '^apt-get update -qq frontend=noninteractive$' "$work/apt.log" || fail "update: $(cat "$work/apt.log")"
    grep -q '^apt-get install -y -qq --no-install-recommends libfoo-dev libbar1 frontend=noninteractive$' \
      "$work/apt.log" || fail "install: $(cat "$work/apt.log")"
    ;;
  without-root-or-sudo-prints-the-apt-line)
    setup; fake_id 1000; run_script
    [ "$status" -ne 0 ] || fail "the script went on without root"
    [ ! -e "$work/apt.log" ] || fail "apt-get was run"
    # On a machine whose package lists are empty the install line alone
    # fails: the lists' update comes first.
    grep -n -e '^  apt-get update$' -e '^  apt-get install -y --no-install-recommends libfoo-dev libbar1$' \
      "$work/err" | cut -d: -f2- | tr '\n' '|' | grep -q '^  apt-get update|  apt-get install' ||
      fail "no update and install lines, in that order: $(cat "$work/err")"
    grep -qi 'root' "$work/err" || fail "the message does not say root is needed"
    ;;
  run-script-and-readme-name-the-default-transport)
    fallback=$(grep -o 'name ? name : "[a-z]*"' "$root/platform/hid/Hid.cpp" | grep -o '"[a-z]*"' | tr -d '"')
    [ -n "$fallback" ] || fail "no fallback transport found in platform/hid/Hid.cpp"
    grep -q "^- \`$fallback\` (default)" "$root/README.md" || fail "README does not name $fallback as the default"
    grep -q "$fallback.*(the default)" "$root/scripts/run.sh" || fail "run.sh does not name $fallback as the default"
    for other in hidapi sim; do
      [ "$other" = "$fallback" ] && continue
      ! grep -q "$other (the default" "$root/scripts/run.sh" || fail "run.sh calls $other the default"
      ! grep -q "^- \`$other\` (default)" "$root/README.md" || fail "README calls $other the default"
    done
    ;;
  run-installs-only-what-running-needs)
    setup; fake_id 0; run_script run
    [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
    grep -q '^apt-get install -y -qq --no-install-recommends libfoo-dev frontend=noninteractive$' "$work/apt.log" ||
      fail "not the running list alone: $(cat "$work/apt.log")"
    grep -q '^"$root/scripts/install-deps.sh" run$' "$root/scripts/run.sh" || fail "run.sh installs more than it needs"
    for script in test.sh tsan.sh bench.sh; do
      grep -q '^"$root/scripts/install-deps.sh"$' "$root/scripts/$script" || fail "$script does not install everything"
    done
    ;;
  build-configures-a-tree-only-when-needed)
    setup_build
    build release brisling
    [ "$configures" -eq 1 ] && [ "$builds" -eq 1 ] || fail "a new tree: $configures configures, $builds builds"
    grep -q -- '--target brisling$' "$work/cmake.log" || fail "not the target asked for: $(cat "$work/cmake.log")"
    build release brisling
    [ "$configures" -eq 0 ] && [ "$builds" -eq 1 ] || fail "a second build: $configures configures, $builds builds"
    build ci
    [ "$configures" -eq 1 ] || fail "another tree was not configured"
    # Other options (a compiler cache installed since, a changed script).
    printf 'other\n' > "$work/build/release/.configured-options"
    build release brisling
    [ "$configures" -eq 1 ] || fail "a tree configured with other options was not configured again"
    build release brisling
    [ "$configures" -eq 0 ] || fail "configured again with the same options"
    rm "$work/build/release/CMakeCache.txt"
    build release brisling
    [ "$configures" -eq 1 ] || fail "a tree without its cache was not configured again"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
