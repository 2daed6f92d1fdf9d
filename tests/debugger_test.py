#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""ctlword in GDB and LLDB: a small program built with -g is stopped in
each debugger; `ctlword word` must print the tool's report of the word,
byte for byte, the record must show every field with its value's name, and
a value that is not an integer or is wider than 32 bits must be the
debugger's own one-line error, never a Python traceback.

usage: debugger_test.py gdb|lldb DEBUGGER PROGRAM TOOL PYTHON_DIR
"""
import glob
import os
import subprocess
import sys


def run(debugger, kind, program, python_dir):
    env = dict(os.environ)
    paths = [python_dir]
    if kind == "lldb":
        # Debian's lldb-14 looks for its own module in a folder that does not
        # exist: it is in llvm's dist-packages.
        paths += sorted(glob.glob("/usr/lib/llvm-*/lib/python3*/dist-packages"))
        commands = ["command script import ctlword.lldb", "breakpoint set -n stop", "run",
                    "ctlword word", "frame variable record", "ctlword not_a_word", "ctlword too_wide",
                    "script print('end of the script')"]
        # Sourced, so that an error is one line and the commands go on after it.
        script = os.path.join(os.path.dirname(program), "ctlword-test.lldb")
        with open(script, "w", encoding="ascii") as f:
            f.write("\n".join(commands) + "\n")
        argv = [debugger, "--no-lldbinit", "-b", "-o", f"command source -e false {script}", program]
    else:
        commands = ["python import ctlword.gdb", "break stop", "run", "ctlword word", "print record",
                    "ctlword not_a_word", "ctlword too_wide", "python print('end of the script')"]
        argv = [debugger, "-nx", "-batch", *[a for c in commands for a in ("-ex", c)], program]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    return subprocess.run(argv, capture_output=True, text=True, env=env, timeout=120)


def main():
    kind, debugger, program, tool, python_dir = sys.argv[1:6]
    done = run(debugger, kind, program, python_dir)
    said = done.stdout + done.stderr
    failures = []
    want = subprocess.run([tool, "40"], capture_output=True, text=True, check=True).stdout
    if want not in done.stdout:
        failures.append(f"ctlword word: the report is not the tool's:\n{want}")
    sys.path.insert(0, python_dir)
    import ctlword

    record = ctlword.decode(0x40)
    for f in ctlword.FIELDS:
        value = getattr(record, f.name)
        name = {v: n for n, v in f.names.items()}.get(value)
        shown = (f"{f.name}={value}" if kind == "lldb" else f"{f.name} = {value}") + (f" ({name})" if name else "")
        if shown not in said:
            failures.append(f"the record does not show {shown!r}")
    for line in ("ctlword: not_a_word is not an integer",
                 "ctlword: too_wide is 0x10000000000, wider than the 32-bit word"):
        if line not in said:
            failures.append(f"no one-line error {line!r}")
    if "Traceback" in said:
        failures.append("a Python traceback")
    if "end of the script" not in said:
        failures.append("the debugger stopped before the end of its commands")
    if failures:
        print(said)
        print("\n".join(failures))
        return 1
    print(f"{kind}: the report, the record and the errors as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main())
