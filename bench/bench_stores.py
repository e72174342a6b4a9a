"""First-use cost of the resource stores and the cost of a lookup.

For every string-resource category, a fresh interpreter imports the module and
times its first GetStringResource (which builds and loads the category's store)
and then a repeated lookup. Beside each, the same run times Python's own
xml.etree.ElementTree.fromstring on the bytes of the category's document, read
from the resource library with ctypes.

    python3 bench/bench_stores.py [--runs N]
"""
import argparse
import ctypes
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

BUILD_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))
LIB_DIR = BUILD_DIR / "lib"

# Category, a key it holds, the document behind it (None: built-in tables).
CATEGORIES = [
    ("ErrorCode_Name", 0x1_0000_0004, None),
    ("ErrorCode_Description", 0x1_0000_0004, None),
    ("SystemError_Title", 0x01, "SystemErrors.resx"),
    ("SystemError_Description", 0x01, "SystemErrors.resx"),
    ("SystemError_Resolution", 0x01, "SystemErrors.resx"),
    ("AxisStatus_Short", 1, "AxisInfo.resx"),
    ("AxisStatus_Description", 1, "AxisInfo.resx"),
    ("RobotStatus_Short", 1, "AxisInfo.resx"),
    ("RobotStatus_Description", 1, "AxisInfo.resx"),
    ("AxisType_Name", 4, "AxisInfo.resx"),
    ("AxisType_Description", 4, "AxisInfo.resx"),
    ("MotionType_Name", 52, "AxisInfo.resx"),
    ("ServexError_Title", 0x10, "ServexAlarms.resx"),
    ("ServexError_Description", 0x10, "ServexAlarms.resx"),
    ("ServexError_Resolution", 0x10, "ServexAlarms.resx"),
    ("MsBusSliceType_Name", 15, None),
    ("MsBusSliceType_Description", 15, None),
    ("CommsType_Name", 42, "Comms.resx"),
    ("StdEthercatError_Name", 0x8611, "EthercatStandardAlarms.resx"),
    ("EthercatVID", 2, "EthercatID.resx"),
    ("EthercatPID", 0x044C2C52_00000002, "EthercatID.resx"),
]

LOOKUPS = 200_000

# Runs in a fresh interpreter: the first call builds the store.
CHILD = """
import json, sys, time
sys.path.insert(0, sys.argv[1])
import Velto_PelluxApi as V
category, key, lookups = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
get = V.GetStringResource
start = time.perf_counter_ns()
text = get(category, key)
first = time.perf_counter_ns() - start
start = time.perf_counter_ns()
for _ in range(lookups):
    get(category, key)
lookup = (time.perf_counter_ns() - start) / lookups
print(json.dumps({"first": first, "lookup": lookup, "found": bool(text)}))
"""


def first_use(category, key, runs):
    results = []
    for _ in range(runs):
        out = subprocess.run([sys.executable, "-c", CHILD, str(LIB_DIR), category, str(key), str(LOOKUPS)],
                             check=True, capture_output=True, text=True).stdout
        results.append(json.loads(out))
    assert all(r["found"] for r in results), f"{category} {key:#x} gave no text"
    return statistics.median(r["first"] for r in results), statistics.median(r["lookup"] for r in results)


def document_bytes():
    library = ctypes.CDLL(str(LIB_DIR / "Velto_PelluxApi_Res.so"))
    get_resource = library.kyx_get_resource
    get_resource.restype = ctypes.c_void_p
    get_resource.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t)]
    documents = {}
    for name in sorted({document for _, _, document in CATEGORIES if document}):
        size = ctypes.c_size_t()
        address = get_resource(name.encode(), ctypes.byref(size))
        documents[name] = ctypes.string_at(address, size.value)
    return documents


def elementtree_parse(data, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter_ns()
        ET.fromstring(data)
        times.append(time.perf_counter_ns() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7, help="fresh interpreters per category (median taken)")
    args = parser.parse_args()

    documents = document_bytes()
    parse_ns = {name: elementtree_parse(data, max(args.runs, 50)) for name, data in documents.items()}

    print(f"{'category':28} {'document':29} {'bytes':>7} {'first use':>10} {'ET parse':>10} {'ratio':>6} {'lookup':>8}")
    slower = []
    for category, key, document in CATEGORIES:
        first, lookup = first_use(category, key, args.runs)
        if document:
            ratio = first / parse_ns[document]
            if ratio > 1:
                slower.append(category)
            print(f"{category:28} {document:29} {len(documents[document]):7d} {first / 1e3:8.1f}us "
                  f"{parse_ns[document] / 1e3:8.1f}us {ratio:6.2f} {lookup:6.0f}ns")
        else:
            print(f"{category:28} {'(built in)':29} {'':7} {first / 1e3:8.1f}us {'':>10} {'':>6} {lookup:6.0f}ns")
    print("first use: median over fresh interpreters of the first GetStringResource; "
          "ET parse: median of xml.etree.ElementTree.fromstring on the same bytes; "
          "lookup: mean of a repeated call from Python")
    if slower:
        print("slower than ElementTree:", ", ".join(slower))


if __name__ == "__main__":
    main()
