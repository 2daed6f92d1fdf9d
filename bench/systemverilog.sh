#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The SystemVerilog package's split against the library's on every one of
# the 2^32 words: the test's Verilator harness, built once with -O3, run
# over all of them (minutes on one core). Prints the time beside the words.
#
#   bench/systemverilog.sh [BUILD]   (BUILD: a build with the exports, build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
package=$build/exports/ctlword_pkg.sv
[ -f "$package" ] || { echo "no $package: build the project first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fields=$(/usr/bin/python3 -c 'import json, sys; print(" ".join(f["name"] for f in json.load(open(sys.argv[1]))["fields"]))' "$build/exports/layout.json")
{
  echo "module split(input logic [31:0] word, output logic [31:0] values [$(wc -w <<<"$fields")],"
  echo "             output logic warned, output logic marked);"
  echo "  import ctlword_pkg::*;"
  echo "  control_word_t w;"
  echo "  assign w = word;"
  k=0
  for f in $fields; do echo "  assign values[$k] = 32'(w.$f);"; k=$((k + 1)); done
  echo "  assign warned = warns(word);"
  echo "  assign marked = reserved(word);"
  echo "endmodule"
} >"$work/split.sv"
(cd "$work" && verilator --cc --exe --build -j 2 -O3 --top-module split -CFLAGS "-std=c++17 -O2 -I$OLDPWD/decoder/include" \
  "$OLDPWD/$package" split.sv "$OLDPWD/tests/systemverilog/harness.cpp" >/dev/null)
start=$(date +%s.%N)
"$work/obj_dir/Vsplit" all
end=$(date +%s.%N)
echo "every word, the package's split against the library's: $(awk -v a="$start" -v b="$end" "BEGIN { printf \"%.0f\", b - a }") s"
