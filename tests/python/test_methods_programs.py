"""Programs, files and BASIC functions: signatures, overloads, defaults,
callbacks and results."""
import re
import struct

import pytest

import simctl
from signatures import overloads

# Per method, per overload in registration order: (argument, default text or None).
NAMES_HANDLER = [("handler", None)]
NAMES_LIBRARY = NAMES_HANDLER + [("libName", None)]
NAMES_PAGE = NAMES_LIBRARY + [("offset", None), ("count", None)]
SIGNATURES = {
    "Dir": [[("handler", None)]],
    "StopProgram": [[("name", None)], [("name", None), ("process_number", None)]],
    "RunProgram": [[("name", None)], [("name", None), ("process_number", None)]],
    "SetAutoRun": [[("name", None), ("enable", None), ("process_number", "-1")]],
    "AutoRun": [[]],
    "GetRemoteFileCRC": [[("name", None)]],
    "GetLocalFileCRC": [[("path", None), ("isBinary", None)]],
    "FileExists": [[("name", None)]],
    "ClearVariables": [[]],
    "UploadFile": [[("local_file", None), ("remote_file", None), ("remote_file_type", None),
                    ("opt", None), ("handler", None)]],
    "DownloadFile": [[("local_file", None), ("remote_file", None), ("handler", None)]],
    "Delete": [[("remote_file", None), ("compiled_code_only", "False")]],
    "New": [[("target", None)]],
    "Compile": [[("remote_file", None), ("handler", None)]],
    "CompileAll": [[("handler", None)]],
    "Select": [[("remote_file", None), ("file_type", None)]],
    "GetProcessList": [[("handler", None)]],
    "SystemUpdate": [[("update_file", None), ("progress", None)]],
    "LoadProject": [[("project_file", None), ("handler", None)]],
    "GetBasicFunctionParamCount": [[("funcName", None)]],
    "GetBasicFunctionParamType": [[("funcName", None), ("paramIndex", None)]],
    "GetBasicFunctionNames": [NAMES_HANDLER, NAMES_LIBRARY, NAMES_PAGE],
    "GetBasicFunctionInfos": [NAMES_HANDLER, NAMES_LIBRARY, NAMES_PAGE],
}


def nothing(*arguments):
    return None


def test_signatures_and_argument_lines(V):
    for name, expected in SIGNATURES.items():
        found = overloads(getattr(V.VeltoConnection, name))
        assert [overload.arguments for overload in found] == expected, name
        for overload in found:
            assert overload.listed == overload.names, name
            assert ("\n\nArgs:\n" in overload.body) == bool(overload.arguments), name
            assert re.search(r"\n\nReturns:\n    \S", overload.body), name


@pytest.mark.parametrize("call, slot, expected", [
    (lambda c: c.StopProgram("P"), 104, {"name": b"P"}),
    (lambda c: c.StopProgram("P", -1), 103, {"name": b"P", "process_number": -1}),
    (lambda c: c.StopProgram(name="P", process_number=2**31 - 1), 103, {"name": b"P", "process_number": 2**31 - 1}),
    (lambda c: c.RunProgram("P"), 106, {"name": b"P"}),
    (lambda c: c.RunProgram("P", -2**31), 105, {"name": b"P", "process_number": -2**31}),
    (lambda c: c.SetAutoRun("P", True), 107, {"name": b"P", "enable": True, "process_number": -1}),
    (lambda c: c.SetAutoRun("P", enable=False, process_number=4), 107,
     {"name": b"P", "enable": False, "process_number": 4}),
    (lambda c: c.Delete("F"), 174, {"remote_file": b"F", "compiled_code_only": False}),
    (lambda c: c.Delete("F", True), 174, {"remote_file": b"F", "compiled_code_only": True}),
    (lambda c: c.GetBasicFunctionNames(nothing), 367, {"handler": simctl.Handler(False)}),
    (lambda c: c.GetBasicFunctionNames(nothing, ""), 366, {"handler": simctl.Handler(False), "libName": b""}),
    (lambda c: c.GetBasicFunctionNames(handler=None, libName="L", offset=0, count=2**32 - 1), 365,
     {"handler": simctl.Handler(True), "libName": b"L", "offset": 0, "count": 2**32 - 1}),
    (lambda c: c.GetBasicFunctionInfos(nothing), 370, {"handler": simctl.Handler(False)}),
    (lambda c: c.GetBasicFunctionInfos(nothing, ""), 369, {"handler": simctl.Handler(False), "libName": b""}),
    (lambda c: c.GetBasicFunctionInfos(nothing, "L", 3, 4), 368,
     {"handler": simctl.Handler(False), "libName": b"L", "offset": 3, "count": 4}),
])
def test_overloads_and_defaults_reach_their_operations(V, sim, tcp, call, slot, expected):
    assert call(tcp) is None
    (made,) = sim.calls()
    assert (made.slot, made.args, made.gil) == (slot, expected, False)


@pytest.mark.parametrize("call", [
    lambda c: c.GetBasicFunctionNames(nothing, "L", 1),
    lambda c: c.GetBasicFunctionInfos(nothing, "L", 1),
    lambda c: c.GetBasicFunctionNames(nothing, "L", -1, 1),
    lambda c: c.GetBasicFunctionParamType("F", -1),
    lambda c: c.GetBasicFunctionParamType("F", 2**32),
    lambda c: c.StopProgram("P", 2**31),
    lambda c: c.RunProgram("P", 1.0),
    lambda c: c.SetAutoRun("P", True, -2**31 - 1),
    lambda c: c.Dir(5),
    lambda c: c.LoadProject("project", "not callable"),
    lambda c: c.Select("P", 0),
    lambda c: c.UploadFile("a", "b", 0, 0, None),
    lambda c: c.New(None),
])
def test_arguments_that_do_not_convert_do_not_reach_the_module(V, sim, tcp, call):
    with pytest.raises(TypeError):
        call(tcp)
    assert sim.calls() == []


def test_results(V, sim, tcp):
    sim.script("GetRemoteFileCRC", outputs={"value": 0xFFFF})
    sim.script("GetLocalFileCRC", outputs={"value": 0x1234})
    sim.script("FileExists", outputs={"value": -3})
    sim.script("GetBasicFunctionParamCount", outputs={"value": 2**32 - 1})
    sim.script("GetBasicFunctionParamType", outputs={"value": 0x22})
    assert tcp.GetRemoteFileCRC("PROG") == 0xFFFF
    assert tcp.GetLocalFileCRC("/tmp/prog.bas", False) == 0x1234
    assert tcp.FileExists("SD:dir/file.txt") is V.FileExistsFlags.HasFileOpenForWriting
    assert tcp.GetBasicFunctionParamCount("F") == 2**32 - 1
    assert tcp.GetBasicFunctionParamType("F", 1) is V.BasicDataType.Boolean
    assert sim.last_call("GetLocalFileCRC").args == {"path": b"/tmp/prog.bas", "isBinary": False, "value": None}

    sim.script("GetRemoteFileCRC", outputs={"value": 7}, result=0x1_0000_000C)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.GetRemoteFileCRC("PROG")
    assert raised.value.args == ("A bad argument has been passed", V.ErrorCode.BadArgument)


def record(fields, values):
    return tuple(getattr(values, field) for field in fields)


FILE_INFO = ("type", "size", "compiled_size", "autorun_process", "flags")
PROCESS_INFO = ("process", "status", "line", "time_millisecond", "cpu_usage")
PROGRESS_INFO = ("total_length", "current_pos", "evt")


@pytest.mark.parametrize("method, leading, callbacks, received", [
    ("Dir", (), [(struct.pack("<iIIiI", 0, 10, 20, 3, 2), "PROG")],
     lambda V: [((V.FileType.BASIC, 10, 20, 3, V.FileFlags.Autorun), "PROG")]),
    ("GetProcessList", (), [(struct.pack("<iIiQd", 5, 7, 12, 2**40, 12.5), "P5")],
     lambda V: [((5, V.ProcessStatus.Suspended, 12, 2**40, 12.5), "P5")]),
    ("UploadFile", ("local", "FIFO:f"), [struct.pack("<IIi", 100, 0, 0), struct.pack("<IIi", 100, 100, 2)],
     lambda V: [((100, 0, V.ProgressEvent.Start),), ((100, 100, V.ProgressEvent.Finish),)]),
    ("DownloadFile", ("local", "SD:f"), [struct.pack("<IIi", 0, 5, 1)],
     lambda V: [((0, 5, V.ProgressEvent.Progress),)]),
    ("Compile", ("PROG",), [(4, "syntax", 12, 3, "PROG"), (1, "", 0, 2**32 - 1, "")],
     lambda V: [(V.CompileMessageType.CompileError, "syntax", 12, 3, "PROG"),
                (V.CompileMessageType.Compiling, "", 0, 2**32 - 1, "")]),
    ("CompileAll", (), [(6, "link", 1, 2, "LIB")], lambda V: [(V.CompileMessageType.LinkError, "link", 1, 2, "LIB")]),
    ("SystemUpdate", ("RAM:update.bin",), [(2, 0.5, "loading")],
     lambda V: [(V.UpdateSystemProgressStage.Load, 0.5, "loading")]),
])
def test_callbacks_receive_records_and_values(V, sim, tcp, method, leading, callbacks, received):
    op = simctl.operation(method)
    sim.script(op, callbacks=callbacks, worker=True)
    seen = []

    def handler(*arguments):
        fields = {"FileInfo": FILE_INFO, "ProcessInfo": PROCESS_INFO, "ProgressInfo": PROGRESS_INFO}
        seen.append(tuple(record(fields[type(a).__name__], a) if type(a).__name__ in fields else a
                          for a in arguments))

    if method == "UploadFile":
        leading += (V.FileType.FifoFile, V.FileTransferOption.CompressOnly)
    assert getattr(tcp, method)(*leading, handler) is None
    assert seen == received(V)
    assert [type(item) for item in seen[0]] == [type(item) for item in received(V)[0]]
    call = sim.last_call(op)
    assert call.gil is False and all(c.gil is False and c.thread != call.thread for c in call.callbacks)


@pytest.mark.parametrize("method, leading", [
    ("Dir", ()), ("GetProcessList", ()), ("DownloadFile", ("l", "r")), ("Compile", ("P",)), ("CompileAll", ()),
    ("SystemUpdate", ("u",)), ("LoadProject", ("p",)), ("GetBasicFunctionNames", ()), ("GetBasicFunctionInfos", ()),
])
def test_none_as_handler_reaches_the_module_as_no_callback(V, sim, tcp, method, leading):
    getattr(tcp, method)(*leading, None)
    (call,) = sim.calls()
    assert call.args["handler" if method != "SystemUpdate" else "progress"] == simctl.Handler(True)


def test_load_project_handler_decides_whether_the_load_goes_on(V, sim, tcp):
    sim.script("LoadProject", callbacks=["A.bas", "B.bas", "C.bas"])
    names = []

    def handler(name):
        names.append(name)
        if name == "C.bas":
            raise LookupError(name)
        return name == "A.bas"

    with pytest.raises(LookupError, match="C.bas"):
        tcp.LoadProject("/projects/demo.sproj", handler)
    assert names == ["A.bas", "B.bas", "C.bas"]
    # A raising handler answers false, as a refusing one does.
    assert [c.result for c in sim.last_call("LoadProject").callbacks] == [True, False, False]

    # The module cancels and fails: its code wins over the handler's exception.
    sim.script("LoadProject", callbacks=["C.bas"], result=0x1_0000_0001)
    with pytest.raises(V.VeltoConnectionError, match="Non-fatal generic failure."):
        tcp.LoadProject("/projects/demo.sproj", handler)


def test_basic_function_names_and_infos(V, sim, tcp):
    sim.script(365, callbacks=["ABS", "SIN"])
    names = []
    tcp.GetBasicFunctionNames(lambda name: names.append(name) or True, "math", 0, 2)
    assert names == ["ABS", "SIN"]
    assert [c.result for c in sim.last_call(365).callbacks] == [True, True]

    texts = b"".join(struct.pack("<I", len(text)) + text for text in (b"value", b"digits"))
    sim.script(369, callbacks=[("ROUND", 7, "math", 0x10, struct.pack("<2i", 0x10, 0x20), texts)])
    infos = []
    tcp.GetBasicFunctionInfos(lambda *arguments: infos.append(arguments), "math")
    assert infos == [("ROUND", 7, "math", V.BasicDataType.Float,
                      ((V.BasicDataType.Float, "value"), (V.BasicDataType.Integer, "digits")))]
