"""Checks the connection interfaces' tables under both C++ ABIs.

The maker's connection modules are built with Microsoft's compiler, the Linux
and mingw-w64 builds use the Itanium ABI; both must give every slot of the
five interfaces the operation that tests/contract_manifest.json names, with
its argument types, and the object its six table pointers at offsets 0 to 40.
clang computes both layouts (--target=x86_64-pc-windows-msvc and
--target=x86_64-linux-gnu) and prints them; this script compares the prints
with the manifest. The Microsoft build also compiles the records' size and
offset checks under that ABI. Exits non-zero and lists the differences.
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent
NAMESPACE = "Velto::PelluxApi::Shared::"
CLANG = os.environ.get("VELTO_CLANGXX", "clang++")

# Standard headers that the interface headers include; for the Microsoft
# target each leads to the stand-in.
STANDARD_HEADERS = ("cstddef", "cstdint", "functional", "string", "string_view", "type_traits", "vector")

# A class derived from the object whose constructor makes clang lay out, and
# print, the tables of every interface and the object itself.
PROBE = """\
#include "shared/connection_interface.hpp"

struct LayoutProbe : Velto::PelluxApi::Shared::ConnectionObject {
    LayoutProbe();
};
LayoutProbe::LayoutProbe() = default;
"""

TARGETS = {"Microsoft": "x86_64-pc-windows-msvc", "Itanium": "x86_64-linux-gnu"}

SCALARS = {"int8": "std::int8_t", "int16": "std::int16_t", "int32": "std::int32_t", "int64": "std::int64_t",
           "uint8": "std::uint8_t", "uint16": "std::uint16_t", "uint32": "std::uint32_t",
           "uint64": "std::uint64_t", "double": "double", "float": "float", "bool": "bool",
           "string_view": "std::string_view", "string": "std::string"}
OBJECT_PARTS = ["IConnection", "IReservedInterface", "IAxisParameters", "ISystemParameters",
                "IProcessParameters", "ISlotParameters"]


# ---------------------------------------------------------------- expectation

def spelled(type_name):
    return SCALARS.get(type_name, type_name)


def argument_types(param):
    """The C++ argument types that carry one manifest argument, as clang prints them."""
    kind, t, direction = param["kind"], spelled(param["type"]), param["dir"]
    if kind == "array":
        return [f"const {t} *" if direction == "in" else f"{t} *"] + (["std::uint32_t"] if param["counted"] else [])
    if kind == "buffer":
        return ["char *"]
    if kind == "vector":
        return [f"const std::vector<{t}> &" if direction == "in" else f"std::vector<{t}> &"]
    if kind == "callback":
        return [f"const {t} &"]
    return [t if direction == "in" else f"{t} &"]


def expected_slots(manifest):
    """{interface: [(result, name, [argument types]) per slot]}. An unused slot
    between two overloads of one name is one more overload of that name, taking
    a tag type named after the slot; any other unused slot has a name of its own."""
    operations = {}
    for operation in manifest["operations"]:
        operations.setdefault(operation["interface"], []).append(operation)
    expected = {}
    for interface, rows in operations.items():
        spans = {}
        for row in rows:
            if row["name"]:
                first, _ = spans.get(row["name"], (row["slot"], row["slot"]))
                spans[row["name"]] = (first, row["slot"])
        slots = []
        for row in rows:
            result = {"code": "ErrorCode", "unread": "ErrorCode"}.get(row["result"], row["result"])
            if row["name"]:
                slots.append((result, row["name"], [t for p in row["params"] for t in argument_types(p)]))
                continue
            group = [name for name, (first, last) in spans.items() if first < row["slot"] < last]
            tag = f"UnusedSlot{row['slot']}"
            slots.append((result, group[0], [tag]) if group else (result, tag, []))
        expected[interface] = slots
    return expected


# ---------------------------------------------------------------- clang's prints

def split_arguments(text):
    arguments, depth, current = [], 0, ""
    for character in text:
        if character in "<(":
            depth += 1
        elif character in ">)":
            depth -= 1
        if character == "," and depth == 0:
            arguments.append(current.strip())
            current = ""
        else:
            current += character
    return arguments + [current.strip()] if current.strip() else arguments


def table_slots(dump):
    """{interface: {slot: (result, name, [argument types])}} from the
    "VTable indices" (Itanium) or "VFTable indices" (Microsoft) prints."""
    tables, current = {}, None
    for line in dump.replace(NAMESPACE, "").splitlines():
        header = re.match(r"^VF?Table indices for '(\w+)' \(\d+ entr(?:y|ies)\)\.$", line, re.IGNORECASE)
        if header:
            current = tables.setdefault(header.group(1), {})
            continue
        entry = re.match(r"^\s*(\d+) \| (.+?) \w+::(\w+)\((.*)\)$", line)
        if entry and current is not None:
            current[int(entry.group(1))] = (entry.group(2), entry.group(3), split_arguments(entry.group(4)))
        elif not line.strip():
            current = None
    return tables


def object_layout(dump):
    """([(offset, interface) of each table pointer], size) of ConnectionObject."""
    lines = dump.replace(NAMESPACE, "").splitlines()
    start = next((i for i, line in enumerate(lines) if re.match(r"^\s*0 \| class ConnectionObject$", line)),
                 len(lines))
    pointers, size = [], None
    for line in lines[start + 1:]:
        pointer = re.match(r"^\s*(\d+) \|\s+\((\w+) vf?table pointer\)$", line)
        if pointer:
            pointers.append((int(pointer.group(1)), pointer.group(2)))
        size_match = re.search(r"\[sizeof=(\d+)", line)
        if size_match:
            size = int(size_match.group(1))
            break
    return pointers, size


def dump_layouts(abi, work):
    target = TARGETS[abi]
    command = [CLANG, "-std=c++20", f"--target={target}", "-I", str(ROOT / "src"),
               "-Xclang", "-fdump-vtable-layouts", "-Xclang", "-fdump-record-layouts",
               "-S", "-emit-llvm", "-o", os.devnull, str(work / "probe.cpp")]
    if abi == "Microsoft":
        command[1:1] = ["-nostdinc++", "-isystem", str(work / "msvc_include")]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{target}: the interfaces or the records do not compile:\n{run.stderr}")
    return run.stdout


# ---------------------------------------------------------------- comparison

def differences(abi, dump, expected):
    found = []
    tables = table_slots(dump)
    for interface, slots in expected.items():
        table = tables.get(interface, {})
        if sorted(table) != list(range(len(slots))):
            found.append(f"{abi}: {interface} has {len(table)} slots, the contract {len(slots)}")
        for slot, wanted in enumerate(slots):
            actual = table.get(slot)
            if actual is not None and actual != wanted:
                found.append(f"{abi}: {interface} slot {slot} holds {format_entry(actual)}, "
                             f"the contract {format_entry(wanted)}")
    pointers, size = object_layout(dump)
    wanted_pointers = [(8 * index, part) for index, part in enumerate(OBJECT_PARTS)]
    if pointers != wanted_pointers or size != 8 * len(OBJECT_PARTS):
        found.append(f"{abi}: the object holds table pointers {pointers} in {size} bytes, "
                     f"not {wanted_pointers} in {8 * len(OBJECT_PARTS)}")
    return found


def format_entry(entry):
    result, name, arguments = entry
    return f"{result} {name}({', '.join(arguments)})"


def main():
    manifest = json.loads((ROOT / "tests" / "contract_manifest.json").read_text(encoding="utf-8"))
    expected = expected_slots(manifest)
    with tempfile.TemporaryDirectory() as directory:
        work = pathlib.Path(directory)
        (work / "probe.cpp").write_text(PROBE)
        (work / "msvc_include").mkdir()
        for header in STANDARD_HEADERS:
            (work / "msvc_include" / header).write_text(f'#include "{HERE / "msvc_std_stand_in.hpp"}"\n')
        found = [line for abi in TARGETS for line in differences(abi, dump_layouts(abi, work), expected)]
    if found:
        print("\n".join(found))
        sys.exit(f"interface layouts: {len(found)} differences from the contract")
    slots = sum(len(slots) for slots in expected.values())
    print(f"interface layouts: {slots} slots and the six table pointers agree with the contract "
          f"under the {' and '.join(TARGETS)} ABIs")


if __name__ == "__main__":
    main()
