# SPDX-License-Identifier: MIT
"""The docs' worked examples are run: each ```console block of the README
and of the pages in docs/ is a session, each line that starts with "$ " a
command (a line ending in a backslash goes on to the next), and the lines
after it what it prints on standard output, exactly. Each block runs in a
folder of its own with bash, python3 the interpreter the module is built for
with the built module on its path, and /usr/share/ctlword/ the build's
exports. Every command must exit 0 (an example that shows a status echoes
it), and what it writes on standard error is not compared (an example that
shows it redirects it). A block whose program is not installed is skipped,
except under CI. (ctest runs it with empty_parameter_set_mark=fail_at_collect:
a reading that found no block fails.)

The environment names the source folder (CTLWORD_SOURCE), the module's
folder (CTLWORD_PYTHON_DIR) and the exports (CTLWORD_EXPORTS).
"""
import os
import pathlib
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ["CTLWORD_SOURCE"])
PAGES = [SOURCE / "README.md", *sorted((SOURCE / "docs").glob("*.md"))]


def sessions():
    """Each console block: its page and line, and its commands, each with
    the lines it prints."""
    for page in PAGES:
        lines = page.read_text(encoding="utf-8").splitlines()
        at = 0
        while at < len(lines):
            if lines[at] != "```console":
                at += 1
                continue
            start, commands = at + 1, []
            at += 1
            while lines[at] != "```":
                line = lines[at]
                if line.startswith("$ "):
                    command = line[2:]
                    while command.endswith("\\"):
                        at += 1
                        command += "\n" + lines[at]
                    commands.append((command, []))
                else:
                    assert commands, f"{page.name}:{at + 1}: output before any command"
                    commands[-1][1].append(line)
                at += 1
            yield pytest.param(commands, id=f"{page.name}:{start}")


@pytest.mark.parametrize("commands", sessions())
def test_the_example_prints_what_it_shows(commands, tmp_path):
    bin_dir = tmp_path / ".bin"
    bin_dir.mkdir()
    (bin_dir / "python3").write_text(f'#!/bin/sh\nexec "{sys.executable}" "$@"\n')
    (bin_dir / "python3").chmod(0o755)
    env = {**os.environ, "PATH": f"{bin_dir}:{os.environ['PATH']}", "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]}
    exports = os.environ["CTLWORD_EXPORTS"]
    for command, shows in commands:
        run = subprocess.run(["bash", "-c", command.replace("/usr/share/ctlword/", exports + "/")], cwd=tmp_path,
                             env=env, capture_output=True, text=True, timeout=60)
        if run.returncode == 127 and not os.environ.get("CI"):
            pytest.skip(f"not installed: {run.stderr.strip()}")
        assert run.returncode == 0, f"{command}\n{run.stderr}"
        assert run.stdout.splitlines() == shows, command
