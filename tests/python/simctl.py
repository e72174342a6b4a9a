"""Drives the simulated controller (tests/simulated) from Python.

The simulated controller is the connection module that the tests load in place
of the maker's. Each of its operations records the call and answers as the
test scripted it. Its state lives in libvelto_simulated_controller (.so, or
.dll on Windows), which stays loaded for the life of the process, so scripts
and records survive the system loading and unloading the connection-module
files.

Operations are named by IConnection slot (an int), by (interface, slot), or
by name where the name is unique (named accessors, most methods); where
overloads share a name, their argument names tell them apart, written as a
call: "GetConnectionParameterStringValue(param, value)". Arguments are
numbered and named as tests/contract_manifest.json lists them; outputs are
called "value" (or as the manifest names them).

    sim.script(3, outputs={"value": 8080})                # GetTcpPort answers 8080
    sim.script("GetConnectionParameterStringValue(param, value)", outputs={"value": "zentor"})
    sim.script("SetConnectionParameterIntValue", result=0x1_0000_000C)
    sim.script(85, callbacks=[(file_info_bytes, "PROG1")], worker=True)
    sim.script(23, block=True, block_timeout=2.0)          # OpenConnection waits
    assert sim.wait_blocked(23); ...; sim.release(23)
    call = sim.last_call(3); call.args, call.gil, call.thread, call.callbacks
"""
import _ctypes
import ctypes
import dataclasses
import json
import os
import pathlib
import shutil
import struct
import sys

MANIFEST_PATH = pathlib.Path(__file__).resolve().parents[1] / "contract_manifest.json"
MANIFEST = json.loads(MANIFEST_PATH.read_text(encoding="utf-8"))
INTERFACES = {entry["name"]: entry["position"] for entry in MANIFEST["interfaces"]}
INTERFACE_NAMES = {position: name for name, position in INTERFACES.items()}
CALLBACKS = MANIFEST["callbacks"]

WINDOWS = sys.platform == "win32"
LIBRARY_SUFFIX = ".dll" if WINDOWS else ".so"
CORE_LIBRARY = "libvelto_simulated_controller" + LIBRARY_SUFFIX
MODULE_LIBRARY = "Velto_PelluxApi_Simulated" + LIBRARY_SUFFIX
NO_FACTORY_LIBRARY = "Velto_PelluxApi_NoFactory" + LIBRARY_SUFFIX
RESOURCE_LIBRARY = "Velto_PelluxApi_Res" + LIBRARY_SUFFIX
# The connection-module file of each connection type, as the loader names it;
# UNKNOWN serves any other type value.
CONNECTION_MODULES = {"TCP": "Velto_PelluxApi_TCP" + LIBRARY_SUFFIX,
                      "HUBRIX": "Velto_PelluxApi_HUBRIX" + LIBRARY_SUFFIX,
                      "CORVANA": "Velto_PelluxApi_Corvana" + LIBRARY_SUFFIX,
                      "UNKNOWN": "Velto_PelluxApi_UNKNOWN" + LIBRARY_SUFFIX}


def install_module(lib_dir, directory):
    """Puts into `directory` what lies in the extension module's directory once
    installed: the module and the resource library from the build's `lib_dir`;
    on Windows also the C++ runtime DLLs, one copy for the module and the
    connection modules. Linked on Linux; copied on Windows, where links need a
    right that users may lack."""
    lib_dir, directory = pathlib.Path(lib_dir), pathlib.Path(directory)
    if WINDOWS:
        for library in [*lib_dir.glob("Velto_PelluxApi*.pyd"), *lib_dir.glob("*.dll")]:
            copy_file(library, directory / library.name)
    else:
        for library in lib_dir.glob("Velto_PelluxApi*.so"):
            (directory / library.name).symlink_to(library)


def unload(library):
    """Unloads a library that ctypes loaded."""
    (_ctypes.FreeLibrary if WINDOWS else _ctypes.dlclose)(library._handle)


def is_loaded(file_name):
    """Whether a library of that file name is loaded in this process."""
    if WINDOWS:
        get_module_handle = ctypes.WinDLL("kernel32").GetModuleHandleW
        get_module_handle.argtypes, get_module_handle.restype = [ctypes.c_wchar_p], ctypes.c_void_p
        return get_module_handle(file_name) is not None
    with open("/proc/self/maps") as maps:
        return file_name in maps.read()


def windows_error_text(number, built_in):
    """The text the module gives a Windows error number: the system's own on
    Windows; elsewhere `built_in`, from the module's table of standard texts."""
    return ctypes.FormatError(number) if WINDOWS else built_in


def copy_file(source, target):
    """Copies a file's bytes alone: shutil.copy2 calls CopyFile2 on Windows,
    which Wine lacks."""
    shutil.copyfile(source, target)


TIMEOUT = 0x81_0000_0006          # default answer of a blocked call nobody released
WORKER_REFUSED = 0x81_0000_0011   # callbacks on a worker while the caller holds the GIL
FACTORY_MODES = {"create": 0, "no_object": 1, "fail": 2, "fail_with_object": 3}
FIRE_OUTCOMES = ["delivered", "no_callback", "threw", "worker_refused"]
FORMATS = {"int8": "b", "uint8": "B", "int16": "h", "uint16": "H", "int32": "i", "uint32": "I",
           "int64": "q", "uint64": "Q", "double": "d", "float": "f", "bool": "?"}


@dataclasses.dataclass(frozen=True)
class Operation:
    interface: str
    position: int
    slot: int
    name: str | None
    result: str
    params: list

    def param_index(self, name):
        for index, param in enumerate(self.params):
            if param["name"] == name:
                return index
        raise KeyError(f"{self.name} has no argument {name!r}")


OPERATIONS = [Operation(entry["interface"], INTERFACES[entry["interface"]], entry["slot"], entry["name"],
                        entry["result"], entry["params"]) for entry in MANIFEST["operations"]]
_BY_SLOT = {(op.position, op.slot): op for op in OPERATIONS}
_BY_NAME = {}
for _op in OPERATIONS:
    _BY_NAME.setdefault(_op.name, []).append(_op)


def _signature(op):
    return f"{op.name}({', '.join(param['name'] for param in op.params)})"


def _without_spaces(text):
    return "".join(text.split())


_BY_SIGNATURE = {}
for _op in OPERATIONS:
    _BY_SIGNATURE.setdefault(_without_spaces(_signature(_op)), []).append(_op)


def operation(op):
    """The operation named by an IConnection slot, (interface, slot), a unique name, or a
    name with its argument names: "SetMotion(axis, speed)"."""
    if isinstance(op, Operation):
        return op
    if isinstance(op, int):
        return _BY_SLOT[(0, op)]
    if isinstance(op, tuple):
        interface, slot = op
        return _BY_SLOT[(INTERFACES.get(interface, interface), slot)]
    found = _BY_SIGNATURE.get(_without_spaces(op), []) if "(" in op else _BY_NAME.get(op, [])
    if len(found) != 1:
        choices = "; ".join(f"{_signature(candidate)} is slot {candidate.slot}" for candidate in found)
        raise KeyError(f"{op!r} names {len(found)} operations" + (f": {choices}" if found else ""))
    return found[0]


# ---------------------------------------------------------------- bytes

def _texts(items):
    out = b""
    for item in items:
        data = item.encode() if isinstance(item, str) else bytes(item)
        out += struct.pack("<I", len(data)) + data
    return out


def _element(entry, value):
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    type_name = entry["type"]
    if type_name == "Range":
        return struct.pack("<II", *value)
    return struct.pack("<" + FORMATS[entry.get("underlying", type_name)], value)


def pack(entry, value):
    """The raw bytes of a value for an argument or callback argument."""
    kind = entry["kind"]
    if kind in ("array", "vector"):
        if entry["type"] == "string_view":
            return _texts(value)
        if isinstance(value, (bytes, bytearray)):
            return bytes(value)
        return b"".join(_element(entry, item) for item in value)
    if isinstance(value, str):
        return value.encode()
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if kind == "record":
        if entry["type"] == "Range":
            return struct.pack("<II", *value)
        raise TypeError(f"record {entry['type']} takes its bytes")
    return _element(entry, int(value) if kind == "enum" else value)


def _unpack_elements(entry, data):
    type_name = entry["type"]
    if type_name == "Range":
        return [tuple(item) for item in struct.iter_unpack("<II", data)]
    if type_name in MANIFEST["records"]:
        size = MANIFEST["records"][type_name]
        return [data[i:i + size] for i in range(0, len(data), size)]
    code = FORMATS[entry.get("underlying", type_name)]
    return [item[0] for item in struct.iter_unpack("<" + code, data)]


@dataclasses.dataclass
class Elements:
    """An array or vector as the operation received it."""
    count: int
    values: list | None  # None where the module only writes
    null: bool = False


@dataclasses.dataclass
class Handler:
    empty: bool


def _decode_argument(entry, record):
    kind, direction = entry["kind"], entry["dir"]
    data = bytes.fromhex(record["hex"]) if "hex" in record else None
    if kind == "callback":
        return Handler(record["empty"])
    if kind in ("array", "vector"):
        if direction == "out" and kind == "vector":
            return None
        if "items" in record:
            values = [bytes.fromhex(item) for item in record["items"]]
        else:
            values = _unpack_elements(entry, data) if data is not None else None
        return Elements(record.get("count", 0), values, record.get("null", False))
    if kind == "buffer":
        return None if record.get("null") else data
    if data is None:
        return None  # an output
    if kind == "text":
        return data
    if kind == "record":
        return _unpack_elements(entry, data)[0] if entry["type"] == "Range" else data
    value = struct.unpack("<" + FORMATS[entry.get("underlying", entry["type"])], data)[0]
    return value


# ---------------------------------------------------------------- records

@dataclasses.dataclass
class CallbackCall:
    param: str | None  # None: the event callback
    thread: int
    gil: bool | None
    result: bool | None
    error: str | None


def _callback_calls(records, op=None):
    return [CallbackCall(op.params[r["param"]]["name"] if r["param"] is not None and op else None,
                         r["thread"], r["gil"], r["result"], r["error"]) for r in records]


@dataclasses.dataclass
class Call:
    seq: int
    object: int
    interface: str
    slot: int
    name: str
    thread: int
    gil: bool | None
    after_release: bool
    args: dict
    result: int | None
    blocked: bool
    timed_out: bool
    worker_refused: bool
    callbacks: list

    @property
    def arg_list(self):
        return list(self.args.values())


def _call(record):
    op = _BY_SLOT[(record["interface"], record["slot"])]
    args = {param["name"]: _decode_argument(param, arg) for param, arg in zip(op.params, record["args"])}
    return Call(record["seq"], record["object"], op.interface, op.slot, record["name"], record["thread"],
                record["gil"], record["after_release"], args, record["result"], record["blocked"],
                record["timed_out"], record["worker_refused"], _callback_calls(record["callbacks"], op))


@dataclasses.dataclass
class FactoryCall:
    module: str
    type: int
    version: bytes | None
    version_text: bytes | None
    context: str  # "null", "empty" or "set"
    thread: int
    gil: bool | None
    result: int
    object: int   # 0: no object made
    events: list


def _hex_or_none(text):
    return None if text is None else bytes.fromhex(text)


# ---------------------------------------------------------------- control

class Simulator:
    def __init__(self, library_dir):
        self.library_dir = pathlib.Path(library_dir)
        if WINDOWS:
            # The C++ runtime DLLs that the library needs lie beside the
            # extension module, a directory up.
            os.add_dll_directory(self.library_dir.parent)
        # CDLL releases the GIL around each call, so the simulated controller
        # may call Python callbacks from its own threads meanwhile.
        lib = ctypes.CDLL(str(self.library_dir / CORE_LIBRARY))
        u32, u64, i32, size, data = ctypes.c_uint32, ctypes.c_uint64, ctypes.c_int32, ctypes.c_size_t, ctypes.c_char_p
        signatures = {
            "velto_sim_reset": (None, []),
            "velto_sim_script": (ctypes.c_int, [u32, u32, ctypes.c_int, data, size]),
            "velto_sim_script_factory": (ctypes.c_int, [i32, u64, data, size]),
            "velto_sim_release": (None, [u32, u32]),
            "velto_sim_wait_blocked": (ctypes.c_int, [u32, u32, u32, u32]),
            "velto_sim_call_count": (u32, [u32, u32]),
            "velto_sim_state_json": (size, [ctypes.c_char_p, size]),
            "velto_sim_fire_event": (i32, [u32, i32, u64, data, size, ctypes.c_int]),
        }
        for name, (restype, argtypes) in signatures.items():
            function = getattr(lib, name)
            function.restype, function.argtypes = restype, argtypes
        self._lib = lib

    def reset(self):
        """Forgets scripts and records; connection objects stay."""
        self._lib.velto_sim_reset()

    def script(self, op, result=0, outputs=None, callbacks=(), events=(), worker=False, block=False,
               block_timeout=5.0, timeout_result=TIMEOUT, once=False, throws=False):
        """Sets how an operation answers from now on (once=True: for the next call only, before
        the standing answer).

        result: the code returned (IsConnected and GetConnectionType: their value).
        outputs: {argument name or index: value} for what the module writes (out-parameters,
            filled arrays, in/out vectors, buff and buff_size); a value is a number, a str or
            bytes (raw), a (start, count) for a Range, a list for arrays and vectors.
            Scripted outputs are written whatever the result, so a test can show that the
            system ignores them after a failure; unscripted out-parameters are
            value-initialised when the result is 0.
        callbacks: calls of the operation's callback, each a tuple of its arguments (a bare
            value for one argument); records as bytes.
        events: (EventType, code, text) reported through the kept event callback, after the
            callbacks.
        worker: make those calls from a thread that is joined before the operation returns.
        block: wait, before anything else, until release(); after block_timeout seconds the
            call returns timeout_result instead.
        throws: after everything else, throw a C++ exception instead of returning.
        """
        op = operation(op)
        out = struct.pack("<QBBBIQ", result, bool(worker), bool(block), bool(throws),
                          int(block_timeout * 1000), timeout_result)
        written = {}
        for key, value in (outputs or {}).items():
            index = op.param_index(key) if isinstance(key, str) else key
            written[index] = pack(op.params[index], value)
        out += struct.pack("<I", len(written))
        for index, data in written.items():
            out += struct.pack("<II", index, len(data)) + data
        items = []
        if callbacks:
            index = next(i for i, p in enumerate(op.params) if p["kind"] == "callback")
            items += [(index, CALLBACKS[op.params[index]["type"]]["args"], args) for args in callbacks]
        items += [(-1, CALLBACKS["EventCallback"]["args"], event) for event in events]
        out += _items(items)
        if self._lib.velto_sim_script(op.position, op.slot, int(once), out, len(out)) != 0:
            raise ValueError("the simulated controller refused the script")

    def script_factory(self, mode="create", result=0, events=()):
        """How kyx_factory answers: create (0 and an object), no_object (0 without one),
        fail (result, no object) or fail_with_object (result with the pointer set); events are
        reported through the connection's context during the call."""
        out = _items([(-1, CALLBACKS["EventCallback"]["args"], event) for event in events])
        if self._lib.velto_sim_script_factory(FACTORY_MODES[mode], result, out, len(out)) != 0:
            raise ValueError("the simulated controller refused the factory script")

    def release(self, op):
        op = operation(op)
        self._lib.velto_sim_release(op.position, op.slot)

    def wait_blocked(self, op, count=1, timeout=5.0):
        """True once `count` calls of the operation have reached their block."""
        op = operation(op)
        return bool(self._lib.velto_sim_wait_blocked(op.position, op.slot, count, int(timeout * 1000)))

    def call_count(self, op):
        op = operation(op)
        return self._lib.velto_sim_call_count(op.position, op.slot)

    def fire_event(self, event_type, code, text, connection=0, worker=False):
        """Reports an event through a connection's kept event callback (0: the latest
        connection); returns "delivered", "no_callback", "threw" or "worker_refused"."""
        data = text.encode() if isinstance(text, str) else bytes(text)
        outcome = self._lib.velto_sim_fire_event(connection, int(event_type), code, data, len(data), int(worker))
        return FIRE_OUTCOMES[outcome]

    def state(self):
        """Everything recorded, as the simulated controller reports it."""
        while True:
            needed = self._lib.velto_sim_state_json(None, 0)
            buffer = ctypes.create_string_buffer(needed + 4096)
            if self._lib.velto_sim_state_json(buffer, len(buffer)) <= len(buffer):
                return json.loads(buffer.value.decode("utf-8", errors="replace"))

    def calls(self, op=None):
        """The recorded calls, in order; only those of one operation when given."""
        calls = [_call(record) for record in self.state()["calls"]]
        if op is None:
            return calls
        op = operation(op)
        return [call for call in calls if (call.interface, call.slot) == (op.interface, op.slot)]

    def last_call(self, op=None):
        calls = self.calls(op)
        assert calls, f"no call of {op!r}"
        return calls[-1]

    def factory_calls(self):
        return [FactoryCall(r["module"], r["type"], _hex_or_none(r["version"]), _hex_or_none(r["version_text"]),
                            r["context"], r["thread"], r["gil"], r["result"], r["object"],
                            _callback_calls(r["events"])) for r in self.state()["factory"]]

    def events(self):
        """Events fired with fire_event: object, type, code, text (bytes), outcome, call."""
        return self.state()["events"]

    def objects(self):
        """Connection objects ever made: id, type, module, released, address, event_callback."""
        return self.state()["objects"]

    def loaded_modules(self):
        """{module file name: times loaded minus times unloaded}."""
        counts = {}
        for record in self.state()["modules"]:
            counts[record["module"]] = counts.get(record["module"], 0) + (1 if record["loaded"] else -1)
        return counts


def _items(items):
    out = struct.pack("<I", len(items))
    for param, arg_entries, args in items:
        if not isinstance(args, tuple):
            args = (args,)
        out += struct.pack("<iI", param, len(args))
        for entry, value in zip(arg_entries, args):
            data = pack(entry, value)
            out += struct.pack("<I", len(data)) + data
    return out


# ---------------------------------------------------------------- direct calls

class VersionRecord(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint16), ("minor", ctypes.c_uint16), ("patch", ctypes.c_uint16),
                ("build", ctypes.c_uint16), ("text", ctypes.c_char_p), ("text_length", ctypes.c_uint64)]


def call_factory(module, connection_type, version=None):
    """Calls kyx_factory of a module file (a ctypes library) without context;
    returns (code, address of the IConnection part or 0)."""
    factory = module.kyx_factory
    factory.restype = ctypes.c_uint64
    factory.argtypes = [ctypes.c_uint32, ctypes.POINTER(VersionRecord), ctypes.c_void_p,
                        ctypes.POINTER(ctypes.c_void_p)]
    connection = ctypes.c_void_p()
    code = factory(connection_type, version, None, ctypes.byref(connection))
    return code, connection.value or 0


def table_function(address, op, restype, *argtypes, hold_gil=False):
    """The function in an operation's table entry, bound to the object at `address`
    (the IConnection part): call it with the operation's C arguments. It runs with
    the GIL released unless hold_gil is set."""
    op = operation(op)
    part = address + op.position * ctypes.sizeof(ctypes.c_void_p)
    table = ctypes.c_void_p.from_address(part).value
    entry = ctypes.c_void_p.from_address(table + op.slot * ctypes.sizeof(ctypes.c_void_p)).value
    prototype = ctypes.PYFUNCTYPE if hold_gil else ctypes.CFUNCTYPE
    function = prototype(restype, ctypes.c_void_p, *argtypes)(entry)
    return lambda *args: function(part, *args)
