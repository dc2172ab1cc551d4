#!/usr/bin/env bash
# check-layout.sh <C++ compiler> <source root>
# The compile-time layout check under one compiler: LargeLayout.cpp must
# compile as it is, and fail with LAYOUT_OVERLAP on its static assertion
# (not on the compiler's limit on constant evaluation, which would also
# stop a sound layout).
set -uo pipefail
compiler=$1
root=$2
source="$(dirname "$0")/LargeLayout.cpp"
compile() { "$compiler" -std=c++20 -fsyntax-only -I"$root" "$@" "$source" 2>&1; }

if ! out=$(compile); then
  printf '%s\n' "$out"
  echo "FAIL: the sound layout does not compile with $compiler" >&2
  exit 1
fi
if out=$(compile -DLAYOUT_OVERLAP); then
  echo "FAIL: the overlapping layout compiles with $compiler" >&2
  exit 1
fi
if ! grep -Eq 'static.assert(ion)? failed' <<<"$out"; then
  printf '%s\n' "$out"
  echo "FAIL: the overlapping layout stops $compiler elsewhere than at its static assertion" >&2
  exit 1
fi
echo "$compiler: the sound layout compiles, the overlapping one fails its static assertion"
