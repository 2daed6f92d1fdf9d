#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Logs beyond one machine, in one run:

- ctlword.read_words on a 1,000,000-line mmiotrace log, against what a
  script does for the same words without it (python3 -m ctlword --json,
  each row parsed with json.loads): at least 5 times faster, the same words;
- ctlword.dask.read_logs of 24 logs of 500,000 lines (LOGS, LINES), the
  frame computed (its length and the count of words that warn), in a
  process of its own (Dask's synchronous scheduler, sharing its
  interpreter with no cluster's scheduler) and on distributed
  LocalClusters of 4 and 8 worker processes, one up at a time: at most 0.35 and 0.2 of the one process,
  where the machine has the cores (the bench says how many it had); each
  cluster as Dask comes (its scheduler sends a worker of one thread two
  partitions at a time, so that 24 partitions on 8 workers leave some
  with four), and with distributed.scheduler.worker-saturation "inf"
  (every partition sent at once, spread evenly).

Each figure is the best of ROUNDS (3), the rounds taken in turn: the one
process, then the cluster; each cluster's figure is against the one
process's best in its own rounds.

Usage: PYTHONPATH=build/python bench/cluster.py   (Debian's python3, with
python3-dask and python3-distributed)
"""

import json
import os
import random
import subprocess
import sys
import tempfile
import time
import warnings

ROUNDS = int(os.environ.get("ROUNDS", "3"))
LOGS = int(os.environ.get("LOGS", "24"))
LINES = int(os.environ.get("LINES", "500000"))
FIND = r"0xfe803e00 0x([0-9a-f]+)"


def write_log(path, lines, seed):
    rng = random.Random(seed)
    with open(path, "w", encoding="ascii") as f:
        for k in range(lines):
            if k % 10 == 9:
                f.write(f"W 4 {k / 1e6:.6f} 1 0xfe800010 0x{rng.getrandbits(32):08x} 0x0 0\n")
            else:
                f.write(f"W 4 {k / 1e6:.6f} 1 0xfe803e00 0x{rng.getrandbits(32):08x} 0x0 0\n")


def best(run):
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    import ctlword

    with tempfile.TemporaryDirectory() as work:
        one = os.path.join(work, "one.log")
        write_log(one, 1_000_000, 1)

        def by_json():
            out = subprocess.run([sys.executable, "-m", "ctlword", "--json", "--find", FIND, one],
                                 capture_output=True, check=True).stdout
            return [json.loads(line)["word"] for line in out.splitlines()]

        t_json, words_json = best(by_json)
        t_read, got = best(lambda: ctlword.read_words(one, find=FIND)["word"].tolist())
        same = "the same words" if got == words_json else "DIFFERENT WORDS"
        print(f"read_words, 1,000,000 lines: {t_read:.3f} s; --json and json.loads: {t_json:.3f} s "
              f"({t_json / t_read:.1f} x faster, goal at least 5 x; {same})")

        try:
            import ctlword.dask
            from distributed import Client, LocalCluster
        except ImportError as e:
            print(f"Dask: not measured ({e})")
            return
        folder = os.path.join(work, "logs")
        os.mkdir(folder)
        for k in range(LOGS):
            write_log(os.path.join(folder, f"{k:02d}.log"), LINES, k)

        import dask

        def count(scheduler):
            # The frame read once: its length and its words that warn, in one graph.
            frame = ctlword.dask.read_logs(folder, find=FIND)
            words, warned = dask.compute(frame["word"].count(), frame["warns"].sum(), scheduler=scheduler)
            return int(words), int(warned)

        def alone(_):
            # One process of its own, which no cluster's scheduler shares:
            # the frame read as count reads it, timed where it is read.
            code = ("import json, sys, time, dask, ctlword.dask\n"
                    "start = time.perf_counter()\n"
                    "frame = ctlword.dask.read_logs(sys.argv[1], find=sys.argv[2])\n"
                    "words, warned = dask.compute(frame['word'].count(), frame['warns'].sum(), scheduler='synchronous')\n"
                    "print(json.dumps([time.perf_counter() - start, int(words), int(warned)]))\n")
            run = subprocess.run([sys.executable, "-c", code, folder, FIND], capture_output=True, check=True, text=True)
            took, words, warned = json.loads(run.stdout)
            return took, (words, warned)

        # One cluster up at a time (idle workers of another, each with its
        # heartbeat and its profiler's thread, would take the cores this
        # one reads with), its rounds taken in turn with the one process's,
        # so that a slow spell of the machine falls on both.
        one, results = [], []
        for workers, goal in ((4, 0.35), (8, 0.2)):
            for saturation in (None, "inf"):
                config = {} if saturation is None else {"distributed.scheduler.worker-saturation": saturation}
                with dask.config.set(config), warnings.catch_warnings():
                    warnings.simplefilter("ignore")  # that the metrics' port is taken: another is
                    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                      dashboard_address=None) as cluster, \
                            Client(cluster, set_as_default=False) as client:
                        beside, many = [], []
                        for _ in range(ROUNDS):
                            took, counted = alone(None)
                            beside.append(took)
                            start = time.perf_counter()
                            counts = count(client.get)
                            many.append(time.perf_counter() - start)
                one += beside
                how = "as Dask comes" if saturation is None else "worker-saturation inf"
                results.append((f"on {workers} worker processes, {how}", workers, goal, min(many), min(beside),
                                counts == counted))
        t_one = min(one)
        print(f"{LOGS} logs of {LINES:,} lines, one process: {t_one:.2f} s ({counted[0]:,} words, "
              f"{counted[1]:,} warn); {os.cpu_count()} cores")
        for name, workers, goal, t_many, t_beside, same in results:
            note = "" if (os.cpu_count() or 1) >= workers else f", more workers than the {os.cpu_count()} cores"
            print(f"  {name}: {t_many:.2f} s, {t_many / t_beside:.2f} of one process in the same rounds "
                  f"({t_beside:.2f} s; goal at most {goal}{note}){'' if same else '; DIFFERENT COUNTS'}")


if __name__ == "__main__":
    main()
