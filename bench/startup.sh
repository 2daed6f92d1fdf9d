#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool's cost is its start-up. This counts the instructions of one run of
# `ctlword 40` under callgrind and compares them with the floor: a minimal C
# program that does nothing but write the same report with one write(2),
# built as a plain C program with cc -O2 (or $CC) and the same hardening as
# the tool (the flags the build chose, in BUILD_DIR/hardening-flags).
#
# The static tool (CTLWORD_STATIC=ON) is measured too, against the same
# floor linked -static-pie, and against the dynamic floor.
#
# Targets: each tool at most 1.05 times its own floor; the static tool under
# half of the dynamic floor. Every program runs in the caller's environment,
# as a user runs the tool: the C library reads the environment at start-up,
# so the counts, and the ratios a little, move with its size (printed).
#
# Usage: bench/startup.sh [BUILD_DIR [STATIC_BUILD_DIR]]
#        (default: build and build-static, configured if needed)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
static_build=${2:-$here/build-static}
arg=40

command -v valgrind >/dev/null || { echo "startup.sh: valgrind is needed (apt-get install valgrind)" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" >/dev/null
[ -f "$static_build/CMakeCache.txt" ] || cmake -S "$here" -B "$static_build" -DCTLWORD_STATIC=ON >/dev/null
cmake --build "$build" --target ctlword >/dev/null
cmake --build "$static_build" --target ctlword >/dev/null
tool=$build/ctlword
static_tool=$static_build/ctlword
read -r -a hardening <"$build/hardening-flags"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor program carries the tool's own report for the argument as data.
"$tool" "$arg" >"$work/report.txt"
cmp -s <("$static_tool" "$arg") "$work/report.txt" || { echo "startup.sh: the static tool writes another report" >&2; exit 2; }
{
  echo '#include <unistd.h>'
  echo 'static const char report[] = {'
  od -An -v -tx1 "$work/report.txt" | sed -E 's/ ?([0-9a-f]{2})/0x\1,/g'
  echo '};'
  echo 'int main(void) { (void)write(1, report, sizeof report); return 0; }'
} >"$work/floor.c"
"${CC:-cc}" -O2 "${hardening[@]}" -fPIE -pie -o "$work/floor" "$work/floor.c"
"${CC:-cc}" -O2 "${hardening[@]}" -fPIE -static-pie -o "$work/floor-static" "$work/floor.c"
for floor in floor floor-static; do
  cmp -s <("$work/$floor") "$work/report.txt" || { echo "startup.sh: the $floor program writes another report" >&2; exit 2; }
done

# Instructions of one run, as callgrind counts them: start-up, dynamic
# loading and exit included.
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
tool_ir=$(count "$tool" "$arg")
floor_ir=$(count "$work/floor")
static_ir=$(count "$static_tool" "$arg")
static_floor_ir=$(count "$work/floor-static")

echo "environment: $(env | wc -l) variables"
echo "ctlword $arg: $tool_ir instructions"
echo "floor (C, one write): $floor_ir instructions"
echo "static ctlword $arg: $static_ir instructions"
echo "static floor (C, one write, -static-pie): $static_floor_ir instructions"
awk -v t="$tool_ir" -v f="$floor_ir" -v s="$static_ir" -v sf="$static_floor_ir" 'BEGIN {
  ok = 1
  r = t / f; printf "ratio: %.4f (target 1.05 or less)\n", r; if (r > 1.05) ok = 0
  r = s / sf; printf "static ratio: %.4f (target 1.05 or less)\n", r; if (r > 1.05) ok = 0
  r = s / f; printf "static tool against the dynamic floor: %.4f (target under 0.5)\n", r; if (r >= 0.5) ok = 0
  exit (ok ? 0 : 1)
}'
