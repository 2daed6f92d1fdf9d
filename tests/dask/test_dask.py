# SPDX-License-Identifier: MIT
"""ctlword.dask on a real cluster of this machine: distributed's
LocalCluster with two worker processes on 127.0.0.1, each partition read on
a worker. The frame's rows are held to python3 -m ctlword --json of the same
logs, a large plain log read in blocks among them; written with to_hdf and
read back, its categories and values are unchanged. Without Dask the module
imports as before, and ctlword.dask says in one line what to install.

The environment names the module's folder (PYTHONPATH), which the workers
inherit."""
import gzip
import json
import os
import subprocess
import sys

import pytest

import ctlword

# Where Dask is missing the test says so and skips; under CI, which
# installs it, that fails.
if os.environ.get("CI") == "true":
    import dask.dataframe as dd
    import distributed
    import pandas
else:
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("distributed")
    pandas = pytest.importorskip("pandas")

import ctlword.dask  # noqa: E402  (after the skips: it needs Dask)

FIND = r"0xfe803e00 0x(?P<word>[0-9a-f]+)"


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as c:
        yield c


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """Three logs: a gzip one, a plain one large enough to be read in
    blocks, and one with lines that are no word."""
    tmp = tmp_path_factory.mktemp("logs")
    words = [(k * 0x9E3779B1) & 0xFFFFFFFF for k in range(3000)] + [0x40, 0xC0040, 0x80000000]
    lines = [f"W 4 0.{k:06d} 1 0xfe803e00 0x{w:08x} 0x0 0\n" if k % 5 else f"W 4 0.{k:06d} 1 0xfe800010 0x1 0x0 0\n"
             for k, w in enumerate(words)]
    (tmp / "a.log.gz").write_bytes(gzip.compress("".join(lines[:1000]).encode()))
    (tmp / "b.log").write_text("".join(lines))
    (tmp / "c.log").write_text("".join(lines[:40]) + "no word here\n")
    return tmp


def table(*args):
    run = subprocess.run([sys.executable, "-m", "ctlword", "--json", *args], capture_output=True, check=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def expected(folder, *args):
    """The trace table's rows of each log, as the frame's columns say them."""
    out = []
    for log in sorted(folder.iterdir()):
        for row in table(*args, str(log)):
            entry = {"file": str(log), "line": row["line"], "word": row["word"], "warns": row["warning"],
                     "reserved": "reserved_bits" in row or any(row[f.name].get("reserved") for f in ctlword.FIELDS)}
            for f in ctlword.FIELDS:
                entry[f.name] = ctlword.dask.categories(f.name)[row[f.name]["value"]]
            out.append(entry)
    return out


def rows_of(frame):
    return [{k: (v.item() if hasattr(v, "item") else v) for k, v in row.items()}
            for row in frame.to_dict("records")]


def test_the_frame_is_the_trace_table_s_rows(client, folder):
    frame = ctlword.dask.read_logs(folder, find=FIND, blocksize=40_000)
    assert frame.npartitions > 3  # the large log is read in blocks
    assert all(name.startswith("read-logs-") for name, _ in frame.__dask_keys__())  # as the dashboard names them
    got = frame.compute()
    assert list(got.columns) == ["file", "line", "word", *(f.name for f in ctlword.FIELDS), "warns", "reserved"]
    assert rows_of(got) == expected(folder, "--find", FIND)
    # The same categories in every partition, the file column's too.
    for k in range(frame.npartitions):
        part = frame.get_partition(k).compute()
        assert list(part["file"].cat.categories) == [str(p) for p in sorted(folder.iterdir())]
        assert all(list(part[f.name].cat.categories) == ctlword.dask.categories(f.name) for f in ctlword.FIELDS)


def test_a_glob_and_a_list_read_the_same_logs(client, folder):
    by_glob = ctlword.dask.read_logs(str(folder / "*.log"), find=FIND).compute()
    by_list = ctlword.dask.read_logs([folder / "b.log", folder / "c.log"], find=FIND).compute()
    assert rows_of(by_glob) == rows_of(by_list)
    assert [r["line"] for r in rows_of(by_glob)] == [r["line"] for r in expected(folder, "--find", FIND)
                                                    if not r["file"].endswith(".gz")]
    with pytest.raises(FileNotFoundError, match="no file matches"):
        ctlword.dask.read_logs(str(folder / "*.nothing"))


def test_where_filters_by_the_condition_s_mask(client, folder):
    frame = ctlword.dask.read_logs(folder, find=FIND, blocksize=40_000)
    for condition in ("warns", "reserved", "atype == 4 and bop != 12", "opcode in (8, 12)"):
        got = ctlword.dask.where(frame, condition).compute()
        assert rows_of(got) == expected(folder, "--find", FIND, "--where", condition), condition
    with pytest.raises(ValueError, match="no field is named 'colour'"):
        ctlword.dask.where(frame, "colour == 1")


def test_a_time_group_is_a_column(client, folder):
    stamped = r"W 4 (?P<time>[0-9.]+) 1 0xfe803e00 0x(?P<word>[0-9a-f]+)"
    got = ctlword.dask.read_logs(folder / "c.log", find=stamped).compute()
    assert got["time"].tolist()[:2] == [pandas.Timedelta(microseconds=1), pandas.Timedelta(microseconds=2)]


def test_written_to_hdf_and_read_back_unchanged(client, folder, tmp_path):
    if os.environ.get("CI") != "true":
        pytest.importorskip("tables")
    frame = ctlword.dask.read_logs(folder, find=FIND, blocksize=40_000)
    frame.to_hdf(str(tmp_path / "words-*.h5"), "/words", format="table")
    back = dd.read_hdf(str(tmp_path / "words-*.h5"), "/words").compute()
    got = frame.compute()
    assert rows_of(back) == rows_of(got)
    for f in ctlword.FIELDS:
        assert list(back[f.name].cat.categories) == ctlword.dask.categories(f.name)


def test_without_dask_the_module_imports_and_ctlword_dask_says_what_to_install():
    code = ("import sys; sys.modules['dask'] = None; import ctlword; print(ctlword.decode(0x40).atype)\n"
            "try:\n    import ctlword.dask\nexcept ImportError as e:\n    print(e)\n")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    first, said = run.stdout.splitlines()
    assert first == "4"
    assert said.startswith("ctlword.dask needs Dask's dataframe, pandas and numpy (dask.dataframe is missing): "
                           "apt-get install python3-dask python3-pandas")


def test_the_docs_example_prints_what_it_says(tmp_path):
    import pathlib
    import re

    page = (pathlib.Path(__file__).parents[2] / "docs" / "dask.md").read_text()
    program = page.split("```py\n", 1)[1].split("```\n", 1)[0]
    (tmp_path / "example.py").write_text(program)
    run = subprocess.run([sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == re.findall(r"print\(.*\) *# (.*)", program)
