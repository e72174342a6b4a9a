"""Times the conversion of a Python list into an array argument (not run by CI).

For float64, int32 and uint32 arguments and lists of n = 10 ... 10^7 numbers,
the conversion is the time of a call with the list less that of the same call
with a NumPy array of the argument's dtype (used in place); it is printed
beside np.asarray(list, dtype) of the same list, timed in the same run, and
as a ratio to it. The connection module is the null module of the test build.
Times are medians of repeats.

    VELTO_BUILD_DIR=$PWD/build python3 bench/bench_sequences.py [--max-exponent 7]
"""
import argparse
import shutil
import statistics
import timeit

import numpy as np

from bench_calls import import_with_null_module

REPEATS = 7
ELEMENTS_PER_REPEAT = 2_000_000

# dtype, the list of n numbers, the call (Python source) that converts `values`.
CASES = [
    (np.float64, lambda n: [i + 0.5 for i in range(n)], "c.MoveAbsMulti(values)"),
    (np.int32, lambda n: list(range(n)), "c.SetMultiAxisBase(values)"),
    # ParamBlockDefineVr takes a list as its vector form; the frame probe binds
    # the array form alone.
    (np.uint32, lambda n: list(range(n)), "probe.ParamBlockDefineVr(values)"),
]


def seconds(statement, n, **names):
    number = max(1, ELEMENTS_PER_REPEAT // n)
    return statistics.median(timeit.repeat(statement, number=number, repeat=REPEATS, globals=names)) / number


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max-exponent", type=int, default=7, help="largest list: 10**N numbers")
    args = parser.parse_args()

    V, module_dir = import_with_null_module()
    import velto_frame_probe

    print(f"{'dtype':8} {'n':>10} {'conversion':>12} {'np.asarray':>12} {'ratio':>7} {'call, list':>12} {'ratio':>7}")
    with V.VeltoConnectionTCP() as connection:
        probe = velto_frame_probe.ProbeConnection(connection)
        for dtype, make_list, call in CASES:
            for exponent in range(1, args.max_exponent + 1):
                n = 10**exponent
                listed = make_list(n)
                array = np.asarray(listed, dtype=dtype)
                with_list = seconds(call, n, c=connection, probe=probe, values=listed)
                in_place = seconds(call, n, c=connection, probe=probe, values=array)
                asarray = seconds("asarray(values, dtype)", n, asarray=np.asarray, values=listed, dtype=dtype)
                conversion = with_list - in_place
                print(f"{np.dtype(dtype).name:8} {n:>10,} {conversion * 1e6:10.3f}us {asarray * 1e6:10.3f}us "
                      f"{conversion / asarray:7.2f} {with_list * 1e6:10.3f}us {with_list / asarray:7.2f}")
    print("conversion: call with the list less the call with an array of the dtype; "
          "call, list: the whole call with the list")
    shutil.rmtree(module_dir)


if __name__ == "__main__":
    main()
