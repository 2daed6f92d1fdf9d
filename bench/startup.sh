#!/usr/bin/env bash
# The tool's cost is its start-up. This counts the instructions of one run of
# `ctlword 40` under callgrind and compares them with the floor: a minimal C
# program that does nothing but write the same report with one write(2),
# built as a plain C program with cc -O2 (or $CC). The target is a ratio of 1.05 or less.
#
# Usage: bench/startup.sh [BUILD_DIR]   (default: build, configured if needed)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
arg=40

command -v valgrind >/dev/null || { echo "startup.sh: valgrind is needed (apt-get install valgrind)" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" --target ctlword >/dev/null
tool=$build/ctlword

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor program carries the tool's own report for the argument as data.
"$tool" "$arg" >"$work/report.txt"
{
  echo '#include <unistd.h>'
  echo 'static const char report[] = {'
  od -An -v -tx1 "$work/report.txt" | sed -E 's/ ?([0-9a-f]{2})/0x\1,/g'
  echo '};'
  echo 'int main(void) { (void)write(1, report, sizeof report); return 0; }'
} >"$work/floor.c"
"${CC:-cc}" -O2 -o "$work/floor" "$work/floor.c"
cmp -s <("$work/floor") "$work/report.txt" || { echo "startup.sh: the floor program writes another report" >&2; exit 2; }

# Instructions of one run, as callgrind counts them: start-up, dynamic
# loading and exit included.
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
tool_ir=$(count "$tool" "$arg")
floor_ir=$(count "$work/floor")

echo "ctlword $arg: $tool_ir instructions"
echo "floor (C, one write): $floor_ir instructions"
awk -v t="$tool_ir" -v f="$floor_ir" 'BEGIN {
  r = t / f
  printf "ratio: %.4f (target 1.05 or less)\n", r
  exit (r <= 1.05 ? 0 : 1)
}'
