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
REPEATS = 9


def import_with_null_module():
    """Velto_PelluxApi from a temporary directory whose TCP module is the null module."""
    module_dir = pathlib.Path(tempfile.mkdtemp(prefix="velto_bench_"))
    for library in (BUILD_DIR / "lib").glob("Velto_PelluxApi*.so"):
        shutil.copy2(library, module_dir)
    shutil.copy2(BUILD_DIR / "bench" / "Velto_PelluxApi_Null.so", module_dir / "Velto_PelluxApi_TCP.so")
    sys.path[:0] = [str(module_dir), str(BUILD_DIR / "bench"), str(BUILD_DIR / "tests" / "probe")]
    import Velto_PelluxApi

    return Velto_PelluxApi, module_dir


def seconds_per_call(statement, number, **names):
    """The median over repeats of `statement` (Python source) run `number` times."""
    return statistics.median(timeit.repeat(statement, number=number, repeat=REPEATS, globals=names)) / number


def main():
    V, module_dir = import_with_null_module()
    import velto_bench_reference

    reference = velto_bench_reference.Reference()
    floors = [("empty method", seconds_per_call("r.Empty()", 500_000, r=reference)),
              ("empty method, GIL released", seconds_per_call("r.EmptyReleasingGil()", 500_000, r=reference))]
    print(f"{'method':<46} {'time':>10}" + "".join(f" {'x ' + label:>28}" for label, _ in floors))
    for label, floor in floors:
        print(f"{'floor: ' + label:<46} {floor * 1e9:8.1f}ns")

    def report(label, seconds):
        print(f"{label:<46} {seconds * 1e9:8.1f}ns" + "".join(f" {seconds / floor:28.2f}" for _, floor in floors))

    rows = [
        ("GetTcpPort (GIL released)", "c.GetTcpPort()"),
        ("SetTcpPort(23) (GIL released)", "c.SetTcpPort(23)"),
        ("MoveAbsMulti(4 float64 in place)", "c.MoveAbsMulti(positions)"),
        ("IsConnected (GIL held)", "c.IsConnected()"),
        ("GetAxisParameter_ACCEL(0) (GIL held)", "c.GetAxisParameter_ACCEL(0)"),
        ("SetAxisParameter_ACCEL(0, 1.5) (GIL held)", "c.SetAxisParameter_ACCEL(0, 1.5)"),
    ]
    with V.VeltoConnectionTCP() as connection:
        names = {"c": connection, "positions": np.zeros(4), "values": np.zeros(ARRAY_LENGTH), "n": ARRAY_LENGTH}
        for label, statement in rows:
            report(label, seconds_per_call(statement, 200_000, **names))
        read = seconds_per_call("c.GetMultiTableValues(0, n, values)", 20_000, **names)
        report(f"GetMultiTableValues({ARRAY_LENGTH:,} float64 in place)", read)
        copy = seconds_per_call("values.copy()", 200, **names)
        print(f"  the same array copied by NumPy: {copy * 1e6:.1f}us, {read / copy:.4f} x the copy")
    shutil.rmtree(module_dir)


if __name__ == "__main__":
    main()
