#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool's cost is its start-up. This measures `ctlword 40` against its
# floor: a minimal C program that does nothing but write the same report
# with one write(2), built each tool's way with the tool's own hardening:
# - the dynamic tool (glibc) against the floor built as a glibc PIE
#   (cc -O2, or $CC, with the flags in BUILD_DIR/hardening-flags);
# - the static tool (musl static-pie) against the floor linked exactly as
#   the tool is (the recipe in STATIC_BUILD_DIR/musl-static-pie).
#
# Instructions, as callgrind counts them (the same for the same binary and
# environment, whatever else the machine does):
# - the dynamic tool at most 1.05 times its floor;
# - the static tool at most 2,500 instructions beyond its floor (its own
#   work: the reading, the report, and relocating its name tables at start;
#   the floor has no work of its own, so a ratio would say nothing), and
#   under half of the dynamic floor.
# Wall time: the four programs run ROUNDS times (2,000) in alternation, and
# each ratio is the median of the ratios of one round's runs, never one
# absolute time. The figures are printed; the limits are generous, so that
# they hold on any quiet machine, virtual or bare metal:
# - the static tool at most 1.5 times its floor ($CTLWORD_WALL_FLOOR_LIMIT);
# - the static tool no slower than the dynamic tool
#   ($CTLWORD_WALL_DYNAMIC_LIMIT, 1.0). How much faster depends on the
#   machine: the dynamic tool's start-up (loading, and glibc reading the
#   processor's features with cpuid, which traps on a virtual machine)
#   against the cost of starting any process at all.
#
# Every program runs in the caller's environment, as a user runs the tool:
# the C library reads the environment at start-up, so the counts, and the
# ratios a little, move with its size (printed).
#
# Usage: bench/startup.sh [BUILD_DIR [STATIC_BUILD_DIR [STATIC_TOOL]]]
#        (default: build and build-static, configured if needed; STATIC_TOOL
#        measures another program in the static tool's place, to see a
#        target fail: build-static-glibc/ctlword, say)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
static_build=${2:-$here/build-static}
rounds=${ROUNDS:-2000}
floor_limit=${CTLWORD_WALL_FLOOR_LIMIT:-1.5}
dynamic_limit=${CTLWORD_WALL_DYNAMIC_LIMIT:-1.0}
arg=40

command -v valgrind >/dev/null || { echo "startup.sh: valgrind is needed (apt-get install valgrind)" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" >/dev/null
[ -f "$static_build/CMakeCache.txt" ] || cmake -S "$here" -B "$static_build" -DCTLWORD_STATIC=ON >/dev/null
cmake --build "$build" --target ctlword >/dev/null
cmake --build "$static_build" --target ctlword >/dev/null
tool=$build/ctlword
static_tool=${3:-$static_build/ctlword}
read -r -a hardening <"$build/hardening-flags"
[ -f "$static_build/musl-static-pie" ] ||
  { echo "startup.sh: $static_build is not a musl static build (no musl-static-pie)" >&2; exit 2; }
{ read -r -a musl_compile; read -r -a musl_first; read -r -a musl_last; } <"$static_build/musl-static-pie"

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
  echo 'int main(void) { return write(1, report, sizeof report) < 0; }'
} >"$work/floor.c"
cc=${CC:-cc}
"$cc" -O2 "${hardening[@]}" -fPIE -pie -o "$work/floor" "$work/floor.c"
"$cc" -O2 "${musl_compile[@]}" -c -o "$work/floor-static.o" "$work/floor.c"
"$cc" "${musl_first[@]}" "$work/floor-static.o" "${musl_last[@]}" -o "$work/floor-static"
for floor in floor floor-static; do
  cmp -s <("$work/$floor") "$work/report.txt" || { echo "startup.sh: the $floor program writes another report" >&2; exit 2; }
done
"$cc" -O2 -o "$work/alternate" "$here/bench/alternate.c"

# Instructions of one run, as callgrind counts them: start-up, dynamic
# loading and exit included; the profile is kept for the breakdown below.
count() {
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
tool_ir=$(count "$work/tool.cg" "$tool" "$arg")
floor_ir=$(count "$work/floor.cg" "$work/floor")
static_ir=$(count "$work/static.cg" "$static_tool" "$arg")
static_floor_ir=$(count "$work/static-floor.cg" "$work/floor-static")

# Each function's own instructions in a profile, "count name" per line.
functions() {
  callgrind_annotate --inclusive=no "$1" 2>/dev/null |
    sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%) *[^:]*:\([^ ([]*\).*/\1 \2/p' | tr -d ,
}
# What the static tool's instructions beyond its floor are spent on: the
# functions whose counts differ most (_start_c is musl's start, which
# relocates the tool's name tables, pointers every one).
beyond=$(awk 'NR == FNR { floor[$2] = $1; next }
              { extra = $1 - floor[$2]; if (extra > 0) print extra, $2 }' \
             <(functions "$work/static-floor.cg") <(functions "$work/static.cg") |
           sort -rn | head -n 5 | awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }')

echo "environment: $(env | wc -l) variables"
echo "ctlword $arg: $tool_ir instructions"
echo "floor (C, one write): $floor_ir instructions"
echo "static ctlword $arg: $static_ir instructions"
echo "static floor (C, one write, musl static-pie): $static_floor_ir instructions"
echo "the static tool beyond its floor: $((static_ir - static_floor_ir)) instructions, most in: ${beyond:-(no profile)}"

# Wall time: one line a round, the four programs' times in this order.
"$work/alternate" "$rounds" "$tool" "$arg" -- "$work/floor" -- "$static_tool" "$arg" -- \
  "$work/floor-static" >"$work/times"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wall_dynamic=$(awk '{ print $1 / $2 }' "$work/times" | median)
wall_floor=$(awk '{ print $3 / $4 }' "$work/times" | median)
wall_static=$(awk '{ print $3 / $1 }' "$work/times" | median)
wall_us=$(awk '{ d += $1; s += $3 } END { printf "%.0f us dynamic, %.0f us static", d / NR / 1000, s / NR / 1000 }' "$work/times")
echo "wall time, medians of $rounds paired runs (means: $wall_us):"

awk -v t="$tool_ir" -v f="$floor_ir" -v s="$static_ir" -v sf="$static_floor_ir" \
    -v wd="$wall_dynamic" -v wf="$wall_floor" -v ws="$wall_static" \
    -v fl="$floor_limit" -v dl="$dynamic_limit" 'BEGIN {
  ok = 1
  r = t / f; printf "ratio: %.4f (target 1.05 or less)\n", r; if (r > 1.05) ok = 0
  d = s - sf; printf "static beyond its floor: %d instructions (target 2500 or less)\n", d; if (d > 2500) ok = 0
  r = s / f; printf "static tool against the dynamic floor: %.4f (target under 0.5)\n", r; if (r >= 0.5) ok = 0
  printf "wall: dynamic tool against its floor: %.3f\n", wd
  printf "wall: static tool against its floor: %.3f (target %s or less)\n", wf, fl; if (wf > fl) { ok = 0; print "wall: missed" }
  printf "wall: static tool against the dynamic tool: %.3f (target %s or less)\n", ws, dl; if (ws > dl) { ok = 0; print "wall: missed" }
  exit (ok ? 0 : 1)
}'
