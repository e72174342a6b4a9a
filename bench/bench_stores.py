"""First-use cost of the resource stores and the cost of a lookup.

For every string-resource category, a fresh interpreter imports the module,
makes one call that builds no store (an unknown category: the fixed cost of a
first call, printed apart), and then times its first GetStringResource of the
category (which builds and loads the category's store) and a repeated lookup.
Beside each, as many other fresh interpreters read the category's document
from the resource library with ctypes, parse a tiny document once, and then
time Python's xml.etree.ElementTree.fromstring on the document's bytes: the
cold parse of the same bytes. Both are medians over the fresh interpreters.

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

# Runs in a fresh interpreter: the first call builds no store, the second
# builds the category's.
CHILD = """
import json, sys, time
sys.path.insert(0, sys.argv[1])
import Velto_PelluxApi as V
category, key, lookups = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
get = V.GetStringResource
start = time.perf_counter_ns()
get("", key)
first_call = time.perf_counter_ns() - start
start = time.perf_counter_ns()
text = get(category, key)
first = time.perf_counter_ns() - start
start = time.perf_counter_ns()
for _ in range(lookups):
    get(category, key)
lookup = (time.perf_counter_ns() - start) / lookups
print(json.dumps({"first_call": first_call, "first": first, "lookup": lookup, "found": bool(text)}))
"""

# Runs in a fresh interpreter: a cold ElementTree parse of a document's bytes.
ELEMENTTREE_CHILD = """
import ctypes, sys, time
import xml.etree.ElementTree as ET
library = ctypes.CDLL(sys.argv[1])
get_resource = library.kyx_get_resource
get_resource.restype = ctypes.c_void_p
get_resource.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t)]
size = ctypes.c_size_t()
address = get_resource(sys.argv[2].encode(), ctypes.byref(size))
data = ctypes.string_at(address, size.value)
ET.fromstring(b"<root/>")
start = time.perf_counter_ns()
ET.fromstring(data)
print(time.perf_counter_ns() - start)
"""


def child(*arguments):
    return subprocess.run([sys.executable, "-c", *map(str, arguments)],
                          check=True, capture_output=True, text=True).stdout


def first_use(category, key, runs):
    results = [json.loads(child(CHILD, LIB_DIR, category, key, LOOKUPS)) for _ in range(runs)]
    assert all(r["found"] for r in results), f"{category} {key:#x} gave no text"
    return {name: statistics.median(r[name] for r in results) for name in ("first_call", "first", "lookup")}


def cold_elementtree_parse(document, runs):
    return statistics.median(int(child(ELEMENTTREE_CHILD, LIB_DIR / "Velto_PelluxApi_Res.so", document))
                             for _ in range(runs))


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7, help="fresh interpreters per category (median taken)")
    args = parser.parse_args()

    documents = document_bytes()
    parse_ns = {name: cold_elementtree_parse(name, args.runs) for name in documents}

    print(f"{'category':28} {'document':29} {'bytes':>7} {'first use':>10} {'ET parse':>10} {'ratio':>6} "
          f"{'lookup':>8} {'first call':>10}")
    for category, key, document in CATEGORIES:
        times = first_use(category, key, args.runs)
        first, lookup, first_call = times["first"], times["lookup"], times["first_call"]
        if document:
            print(f"{category:28} {document:29} {len(documents[document]):7d} {first / 1e3:8.1f}us "
                  f"{parse_ns[document] / 1e3:8.1f}us {first / parse_ns[document]:6.2f} {lookup:6.0f}ns "
                  f"{first_call / 1e3:8.1f}us")
        else:
            print(f"{category:28} {'(built in)':29} {'':7} {first / 1e3:8.1f}us {'':>10} {'':>6} {lookup:6.0f}ns "
                  f"{first_call / 1e3:8.1f}us")
    print("first use: the first GetStringResource of the category, after one call that builds no store "
          "(first call: its time); ET parse: xml.etree.ElementTree.fromstring on the same bytes, the first "
          "parse of a document after a tiny one; ratio: first use / ET parse; medians over fresh interpreters; "
          "lookup: mean of a repeated call from Python")


if __name__ == "__main__":
    main()
