"""Times method calls against the simulated controller (not run by CI).

Each figure is printed as a ratio to a floor measured in the same run: the
calls to an empty Python function, the array read to a NumPy copy of the same
array. The simulated controller records every call, so its own cost is part
of each figure.

    VELTO_BUILD_DIR=$PWD/build python3 bench/bench_calls.py
"""
import os
import pathlib
import shutil
import sys
import tempfile
import timeit

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", ROOT / "build"))
LIB_DIR = BUILD_DIR / "lib"
SIMULATED_DIR = LIB_DIR / "simulated"
ARRAY_LENGTH = 1_000_000

sys.path.insert(0, str(ROOT / "tests" / "python"))
import simctl  # noqa: E402

module_dir = pathlib.Path(tempfile.mkdtemp(prefix="velto_bench_"))
for library in LIB_DIR.glob("Velto_PelluxApi*.so"):
    shutil.copy2(library, module_dir)
shutil.copy2(SIMULATED_DIR / simctl.MODULE_LIBRARY, module_dir / "Velto_PelluxApi_TCP.so")
sys.path[:0] = [str(module_dir), str(BUILD_DIR / "tests" / "probe")]
import Velto_PelluxApi as V  # noqa: E402
import velto_frame_probe  # noqa: E402  (array methods through the frame until their family registers them)

sim = simctl.Simulator(SIMULATED_DIR)


def seconds_per_call(statement, number):
    """The best of five runs; the simulated controller's records are dropped before each."""
    return min(timeit.repeat(statement, setup=sim.reset, number=number, repeat=5)) / number


def empty():
    pass


def report(label, seconds, floor_label, floor):
    print(f"{label:<44} {seconds * 1e6:10.3f} us  {seconds / floor:10.4g} x {floor_label} ({floor * 1e6:.3f} us)")


with V.VeltoConnectionTCP() as connection:
    probe = velto_frame_probe.ProbeConnection(connection)
    values = np.zeros(ARRAY_LENGTH)

    call_floor = seconds_per_call(empty, 200_000)
    report("GetTcpPort (GIL released)", seconds_per_call(connection.GetTcpPort, 50_000), "empty call", call_floor)
    report("IsConnected (GIL held)", seconds_per_call(connection.IsConnected, 50_000), "empty call", call_floor)

    copy_floor = seconds_per_call(values.copy, 200)
    report(f"GetMultiTableValues, {ARRAY_LENGTH:,} float64 in place",
           seconds_per_call(lambda: probe.GetMultiTableValues(0, ARRAY_LENGTH, values), 2_000),
           "NumPy copy", copy_floor)

shutil.rmtree(module_dir)
