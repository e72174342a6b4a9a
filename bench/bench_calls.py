"""Times method calls through the binding (not run by CI).

The connection module is the null module of the test build (bench/null_module),
whose operations write a fixed output and return at once, so each figure is
the binding's own cost. Each method's time stands beside two floors measured
in the same run: an empty pybind11 method that keeps the GIL and one that
releases it (bench/reference_module.cpp). The array read is compared with a
NumPy copy of the same array. Times are medians of repeats.

    VELTO_BUILD_DIR=$PWD/build python3 bench/bench_calls.py
"""
import os
import pathlib
import shutil
import statistics
import sys
import tempfile
import timeit

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", ROOT / "build"))
ARRAY_LENGTH = 1_000_000
REPEATS = 15


def import_with_null_module():
    """Velto_PelluxApi from a temporary directory whose TCP module is the null module."""
    module_dir = pathlib.Path(tempfile.mkdtemp(prefix="velto_bench_"))
    for library in (BUILD_DIR / "lib").glob("Velto_PelluxApi*.so"):
        shutil.copy2(library, module_dir)
    shutil.copy2(BUILD_DIR / "bench" / "Velto_PelluxApi_Null.so", module_dir / "Velto_PelluxApi_TCP.so")
    sys.path[:0] = [str(module_dir), str(BUILD_DIR / "bench"), str(BUILD_DIR / "tests" / "probe")]
    import Velto_PelluxApi

    return Velto_PelluxApi, module_dir


def seconds_per_call(statements, number, **names):
    """Per Python statement, the median time of one run over repeats taken in
    turns, so that a busy moment of the machine touches every row alike."""
    samples = {statement: [] for statement in statements}
    for _ in range(REPEATS):
        for statement in statements:
            samples[statement].append(timeit.timeit(statement, number=number, globals=names) / number)
    return [statistics.median(times) for times in samples.values()]


def main():
    V, module_dir = import_with_null_module()
    import velto_bench_reference

    rows = [
        ("floor: empty method", "r.Empty()"),
        ("floor: empty method, GIL released", "r.EmptyReleasingGil()"),
        ("GetTcpPort() (GIL released)", "c.GetTcpPort()"),
        ("SetTcpPort(23) (GIL released)", "c.SetTcpPort(23)"),
        ("MoveAbsMulti(4 float64 in place)", "c.MoveAbsMulti(positions)"),
        (f"GetMultiTableValues({ARRAY_LENGTH:,} float64 in place)", "c.GetMultiTableValues(0, n, values)"),
        ("IsConnected() (GIL held)", "c.IsConnected()"),
        ("GetAxisParameter_ACCEL(0) (GIL held)", "c.GetAxisParameter_ACCEL(0)"),
        ("SetAxisParameter_ACCEL(0, 1.5) (GIL held)", "c.SetAxisParameter_ACCEL(0, 1.5)"),
    ]
    with V.VeltoConnectionTCP() as connection:
        names = {"r": velto_bench_reference.Reference(), "c": connection, "positions": np.zeros(4),
                 "values": np.zeros(ARRAY_LENGTH), "n": ARRAY_LENGTH}
        times = seconds_per_call([statement for _, statement in rows], 100_000, **names)
        (copy,) = seconds_per_call(["values.copy()"], 100, **names)
    floors = times[:2]
    print(f"{'call':<46} {'time':>10} {'x empty method':>16} {'x GIL released':>16}")
    for (label, _), seconds in zip(rows, times):
        print(f"{label:<46} {seconds * 1e9:8.1f}ns" + "".join(f" {seconds / floor:16.2f}" for floor in floors))
    print(f"the {ARRAY_LENGTH:,} float64 array copied by NumPy: {copy * 1e6:.1f}us; "
          f"GetMultiTableValues takes {times[5] / copy:.5f} x that")
    print("x empty method, x GIL released: ratios to the empty pybind11 method that keeps the GIL and to the one "
          "that releases it, timed in the same run; medians of repeats taken in turns")
    shutil.rmtree(module_dir)


if __name__ == "__main__":
    main()
