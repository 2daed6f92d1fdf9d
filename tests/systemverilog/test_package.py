# SPDX-License-Identifier: MIT
"""The SystemVerilog package (ctlword_pkg.sv) in the tools its users run:
verilator --lint-only -Wall finds nothing in it; a testbench reads words
with $readmemh (the golden words, every reserved bit, the warning's words
and a few thousand random ones), splits each with the package and prints
each field's value, name and text, the warning and the reserved mark, in
Verilator and in Icarus Verilog alike, and every line is the tool's own
reading; and a Verilator C++ harness holds the package's split to the
library's on 1,000,000 words.

The environment names the package (CTLWORD_SV_PACKAGE), the layout
(CTLWORD_LAYOUT), the decoder's headers (CTLWORD_INCLUDE), the golden
words (CTLWORD_GOLDEN) and the module's folder (PYTHONPATH). A tool that is
missing is said and skipped; under CI, which installs them, that fails."""
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys

import pytest

import ctlword

sys.path.insert(0, str(pathlib.Path(__file__).parents[1]))
from golden import golden_words  # noqa: E402  (the list's one reader in Python)

HERE = pathlib.Path(__file__).parent
PACKAGE = os.environ["CTLWORD_SV_PACKAGE"]
with open(os.environ["CTLWORD_LAYOUT"], encoding="utf-8") as f:
    LAYOUT = json.load(f)


def tool(name):
    found = shutil.which(name)
    if found is None:
        if os.environ.get("CI") == "true":
            pytest.fail(f"{name} is missing, and CI installs it")
        pytest.skip(f"{name} is missing")
    return found


def words():
    golden = [int(w, 16) for w in golden_words(os.environ["CTLWORD_GOLDEN"])]
    rule = LAYOUT["warnings"][0]
    when, other = (next(f for f in LAYOUT["fields"] if f["name"] == rule[k]) for k in ("field", "other"))
    warned = [rule["value"] << when["low"] | v << other["low"] for v in range(1 << other["width"])]
    rng = random.Random(7)
    return golden + [0, 0xFFFFFFFF] + [1 << b for b in range(32)] + warned + [rng.getrandbits(32) for _ in range(3000)]


def bench_source(count):
    """The testbench, written from the layout: a line a word, | between
    each field's value, name and text, then the warning and the mark."""
    shown = [f"w.{f['name']}, {f['name']}_name(w.{f['name']}), {f['name']}_text(w.{f['name']})"
             for f in LAYOUT["fields"]]
    form = "%08x" + "|%0d|%s|%s" * len(LAYOUT["fields"]) + "|%0d|%0d"
    return f"""module tb;
  import ctlword_pkg::*;
  logic [31:0] words [0:{count - 1}];
  control_word_t w;
  initial begin
    $readmemh("words.hex", words);
    for (int k = 0; k < {count}; k++) begin
      w = words[k];
      $display("{form}", words[k], {", ".join(shown)}, warns(words[k]), reserved(words[k]));
    end
    $finish;
  end
endmodule
"""


def expected(word):
    w = ctlword.decode(word)
    cells = [f"{word:08x}"]
    for f in ctlword.FIELDS:
        value = getattr(w, f.name)
        cells += [str(value), {v: n for n, v in f.names.items()}.get(value, ""), f.texts[value]]
    cells += [str(int(w.warns)), str(int(bool(w.reserved or w.reserved_bits)))]
    return "|".join(cells)


@pytest.fixture(scope="module")
def bench(tmp_path_factory):
    work = tmp_path_factory.mktemp("sv")
    each = words()
    (work / "words.hex").write_text("".join(f"{w:08x}\n" for w in each))
    (work / "tb.sv").write_text(bench_source(len(each)))
    return work, each


def test_verilator_lints_the_package_clean(tmp_path):
    run = subprocess.run([tool("verilator"), "--lint-only", "-Wall", PACKAGE], cwd=tmp_path, capture_output=True,
                         text=True)
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")


def test_verilator_testbench_reads_each_word_as_the_tool(bench):
    work, each = bench
    subprocess.run([tool("verilator"), "--binary", "-j", "2", "-Wno-fatal", "--top-module", "tb", PACKAGE, "tb.sv"],
                   cwd=work, check=True, capture_output=True)
    run = subprocess.run(["obj_dir/Vtb"], cwd=work, capture_output=True, text=True, check=True, timeout=300)
    shown = [line for line in run.stdout.splitlines() if "|" in line]
    assert shown == [expected(w) for w in each]


def test_icarus_testbench_reads_each_word_as_the_tool(bench):
    work, each = bench
    subprocess.run([tool("iverilog"), "-g2012", "-o", "tb.vvp", PACKAGE, "tb.sv"], cwd=work, check=True,
                   capture_output=True)
    run = subprocess.run([tool("vvp"), "-n", "tb.vvp"], cwd=work, capture_output=True, text=True, check=True, timeout=300)
    shown = [line for line in run.stdout.splitlines() if "|" in line]
    assert shown == [expected(w) for w in each]


def test_the_package_s_split_is_the_library_s_on_a_million_words(tmp_path):
    names = [f["name"] for f in LAYOUT["fields"]]
    assigns = "\n".join(f"  assign values[{k}] = 32'(w.{n});" for k, n in enumerate(names))
    (tmp_path / "split.sv").write_text(f"""module split(input logic [31:0] word, output logic [31:0] values [{len(names)}],
             output logic warned, output logic marked);
  import ctlword_pkg::*;
  control_word_t w;
  assign w = word;
{assigns}
  assign warned = warns(word);
  assign marked = reserved(word);
endmodule
""")
    include = os.environ["CTLWORD_INCLUDE"]
    subprocess.run([tool("verilator"), "--cc", "--exe", "--build", "-j", "2", "-O3", "--top-module", "split",
                    "-CFLAGS", f"-std=c++17 -O2 -I{include}", PACKAGE, "split.sv", str(HERE / "harness.cpp")],
                   cwd=tmp_path, check=True, capture_output=True)
    run = subprocess.run(["obj_dir/Vsplit"], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert (run.returncode, run.stdout) == (0, "1000000 words alike\n")


@pytest.mark.parametrize("simulator", ["verilator", "iverilog"])
def test_the_docs_example_prints_what_it_says(tmp_path, simulator):
    import re

    page = (pathlib.Path(__file__).parents[2] / "docs" / "systemverilog.md").read_text()
    example = page.split("```systemverilog\n", 1)[1].split("```\n", 1)[0]
    (tmp_path / "example.sv").write_text(example)
    if simulator == "verilator":
        subprocess.run([tool("verilator"), "--binary", "-Wno-fatal", "--top-module", "example", PACKAGE, "example.sv"],
                       cwd=tmp_path, check=True, capture_output=True)
        run = subprocess.run(["obj_dir/Vexample"], cwd=tmp_path, capture_output=True, text=True, check=True, timeout=300)
    else:
        subprocess.run([tool("iverilog"), "-g2012", "-o", "example.vvp", PACKAGE, "example.sv"], cwd=tmp_path,
                       check=True, capture_output=True)
        run = subprocess.run([tool("vvp"), "-n", "example.vvp"], cwd=tmp_path, capture_output=True, text=True,
                             check=True)
    printed = [line for line in run.stdout.splitlines() if not line.startswith(("-", "VCD"))]
    assert printed == re.findall(r"// prints: (.*)", example)
