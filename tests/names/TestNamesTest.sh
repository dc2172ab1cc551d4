#!/usr/bin/env bash
# Every test of the tree has a name that reads as text. A parameterised
# test's ctest name ends in its parameter as GoogleTest prints it: a type
# without a printer of its own (PrintTo or operator<<) prints as the bytes
# of the object ("16-byte object <01-00 ...>"), a pointer as its address
# (twelve hex digits and more in a 64-bit process); such a name changes from
# build to build and no one can pick the case out with `ctest -R`.
# Usage: TestNamesTest.sh <ctest> <build tree>
set -euo pipefail
ctest=$1
tree=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

listing=$(cd "$tree" && "$ctest" -N) || fail "ctest -N did not list the tests of $tree"
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listing")
[ -n "$names" ] || fail "no test is listed in $tree"
bad=$(grep -E -e '[0-9]+-byte object <' -e '0x[0-9A-Fa-f]{12,}' <<<"$names" || true)
if [ -n "$bad" ]; then
  echo "Names that print a parameter as its bytes or its address (its type needs a PrintTo):" >&2
  echo "$bad" >&2
  fail "$(grep -c . <<<"$bad") test names do not read as text"
fi
echo "$(grep -c . <<<"$names") test names, each reads as text"
