"""Every method registered on VeltoConnection reaches its interface operations.

For each method and each operation of that name in tests/contract_manifest.json,
the method is called with distinct values derived from the operation's
parameters; the test checks that exactly that slot was called, with the
arguments in order, with the GIL held or released as the method's kind
demands, and that the scripted outputs come back as the result. Method
families extend it by registering methods: nothing here names them.
"""
import itertools

import numpy as np
import pytest

import simctl

GIL_HOLDING_OPERATIONS = {"IsConnected", "GetConnectionType"}
INTEGER_RANGES = {"int8": (-128, 127), "uint8": (0, 255), "int16": (-2**15, 2**15 - 1), "uint16": (0, 2**16 - 1),
                  "int32": (-2**31, 2**31 - 1), "uint32": (0, 2**32 - 1), "int64": (-2**63, 2**63 - 1),
                  "uint64": (0, 2**64 - 1)}
DTYPES = {"double": np.float64, "float": np.float32, "int32": np.int32, "uint32": np.uint32, "uint8": np.uint8,
          "uint64": np.uint64, "Range": np.dtype([("start", "<u4"), ("count", "<u4")])}
ARRAY_LENGTH = 3


class Values:
    """Distinct values, one after the other, for the types of the contract."""

    def __init__(self, V):
        self.V = V
        self.counter = itertools.count(1)

    def scalar(self, type_name):
        k = next(self.counter)
        if type_name == "bool":
            return k % 2 == 1
        if type_name in ("double", "float"):
            return k + 0.25
        low, high = INTEGER_RANGES[type_name]
        value = (k * 37 + 5) % min(high, 1000)
        return -value if low < 0 and k % 2 else value

    def member(self, type_name):
        members = list(getattr(self.V, type_name))
        return members[next(self.counter) % len(members)]

    def text(self):
        return f"text{next(self.counter)}"

    def range(self):
        value = self.V.Range()
        value.start, value.count = next(self.counter), 2
        return value

    def element(self, param):
        if param["type"] == "string_view":
            return self.text()
        if param["type"] == "Range":
            return self.range()
        if param.get("kind") == "enum" or "underlying" in param:
            return self.member(param["type"])
        return self.scalar(param["type"])


def array_length(op, param, arguments):
    rule = param.get("sized_by")
    if rule is None:
        return ARRAY_LENGTH
    source = arguments[op.param_index(rule["arg"])]
    if rule["rule"] == "value":
        return source
    if rule["rule"] == "length":
        return len(source)
    if rule["rule"] == "range_count":
        return source.count
    return int(source["count"].sum())


def make_argument(values, op, param, arguments):
    """The Python value for one argument, and what the operation should receive."""
    kind = param["kind"]
    if kind in ("scalar", "enum") and param["dir"] == "inout":
        return 64, 64
    if kind == "scalar":
        value = values.scalar(param["type"])
        if any(p.get("sized_by", {}).get("arg") == param["name"] and p["sized_by"]["rule"] == "value"
               for p in op.params):
            value = ARRAY_LENGTH
        return value, value
    if kind == "enum":
        member = values.member(param["type"])
        return member, int(member)
    if kind == "text":
        text = values.text()
        return text, text.encode()
    if kind == "buffer":
        text = values.text()
        return text, text.encode()
    if kind == "record":
        value = values.range()
        return value, (value.start, value.count)
    if kind == "callback":
        return (lambda *arguments: None), simctl.Handler(False)
    if kind == "vector":
        items = [values.element(param) for _ in range(2)]
        if param["dir"] == "inout":
            expected = [b""] * 2 if param["type"] == "string_view" else items
            return items, simctl.Elements(2, expected)
        return items, simctl.Elements(2, [received(item) for item in items])
    if kind == "array":
        length = array_length(op, param, arguments)
        dtype = DTYPES[param.get("underlying", param["type"])]
        if param["dir"] == "out":
            return np.zeros(length, dtype=dtype), simctl.Elements(length, None)
        if param["type"] == "Range":
            array = np.array([(values.scalar("uint8"), 1) for _ in range(length)], dtype=dtype)
            return array, simctl.Elements(length, [tuple(int(x) for x in item) for item in array.tolist()])
        array = np.array([values.scalar(param["type"]) for _ in range(length)], dtype=dtype)
        return array, simctl.Elements(length, array.tolist())
    raise AssertionError(f"no value for {param}")


def received(item):
    if isinstance(item, str):
        return item.encode()
    if hasattr(item, "start"):
        return (item.start, item.count)
    return int(item) if not isinstance(item, float) else item


def scripted_output(values, param):
    """A value for the module to write, and what the method should return for it."""
    kind = param["kind"]
    if kind == "scalar":
        value = values.scalar(param["type"])
        return value, value
    if kind == "enum":
        member = values.member(param["type"])
        return int(member), member
    if kind == "text":
        text = values.text()
        return text, text
    if kind == "record":
        size = simctl.MANIFEST["records"][param["type"]]
        return bytes(range(size)), None
    if kind == "vector":
        items = [values.scalar(param["type"]) for _ in range(2)]
        return items, items
    raise AssertionError(f"no output for {param}")


def methods(V):
    return sorted(name for name in vars(V.VeltoConnection) if not name.startswith("_"))


def test_every_method_has_operations(V):
    names = {op.name for op in simctl.OPERATIONS}
    assert [name for name in methods(V) if name not in names] == []


def test_each_method_reaches_its_slots(V, sim, tcp):
    values = Values(V)
    routed = []
    for name in methods(V):
        for op in (op for op in simctl.OPERATIONS if op.name == name):
            python_params = [param for param in op.params if param["python"]]
            arguments, expected = [], {}
            for param in python_params:
                argument, receives = make_argument(values, op, param, arguments)
                arguments.append(argument)
                expected[param["name"]] = receives

            outputs, results = {}, []
            for param in op.params:
                if not param["python"]:
                    outputs[param["name"]], result = scripted_output(values, param)
                    results.append(result)
                    expected[param["name"]] = None
            result_code = 0
            if op.result in ("bool", "ConnectionType"):
                result_code = 1
                results = [True if op.result == "bool" else V.ConnectionType.TCP]
            sim.script(op, result=result_code, outputs=outputs)

            calls = len(sim.calls())
            answer = getattr(tcp, name)(*arguments)
            made = sim.calls()[calls:]
            assert [(call.interface, call.slot) for call in made] == [(op.interface, op.slot)], name
            (call,) = made
            assert list(call.args.items()) == list(expected.items()), name
            # The named accessors of the parameter interfaces keep the GIL too.
            holds_gil = name in GIL_HOLDING_OPERATIONS or op.interface != "IConnection"
            assert call.gil is holds_gil, name

            if any(result is None for result in results):
                assert type(answer).__name__ == op.params[-1]["type"], name
            elif not results:
                assert answer is None, name
            else:
                assert answer == (results[0] if len(results) == 1 else tuple(results)), name
            routed.append((op.interface, op.slot))
    assert len(routed) == len(set(routed)) >= 24
