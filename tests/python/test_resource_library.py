import ctypes
import pathlib
import re
import shutil
import subprocess
import xml.etree.ElementTree as ET
from collections import Counter

import pytest

import simctl
from conftest import LIB_DIR

DOCUMENTS_DIR = pathlib.Path(__file__).parents[2] / "src" / "resources" / "documents"
BOM = b"\xef\xbb\xbf"
DECLARATION = b'<?xml version="1.0" encoding="utf-8"?>\r\n<root>\r\n'
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"
FORMS_ASSEMBLY = "System.Windows.Forms, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"

# Document name -> (begins with a byte-order mark, indentation, key schemes).
DOCUMENTS = {
    "AxisInfo.resx": (True, "  ", [
        r"AXISSTATUS_\d\d", r"ROBOTSTATUS_(0|[1-9]\d*)", r"MTYPE_\d{2,}", r"ATYPE_[sd]_(0|[1-9]\d*)",
        r"FormatUnknownSTATUS|Unknown_ATYPE_d|Unknown_ATYPE_s|StrShowDetails"]),
    "SystemErrors.resx": (True, "  ", [
        r"StrSysErr(Descr|Recovery)?0x[0-9a-f]{2,}",
        r"StrSysErrUndefined|StrSysErrGroupUndefined|StrSysErrGroup0x(ff|ff00|ff0000)"]),
    "ServexAlarms.resx": (True, "  ", [r"StrAlarmNo_[1-9]\d*_(Name|Description|Correction_Measures)"]),
    "Comms.resx": (True, "\t", [r"COMMSTYPE_(0|[1-9]\d*)_Name"]),
    "EthercatID.resx": (True, "\t", [r"StrEcatVID_[0-9a-f]{8}h", r"StrEcatPID_[0-9a-f]{8}h_[0-9a-f]{8}h"]),
    "EthercatStandardAlarms.resx": (False, "\t", [r"StrAlarmNo_[0-9A-F]{4}h_Name"]),
}

TELLING_ROWS = {
    "AxisInfo.resx": {
        "AXISSTATUS_00": "L (0) - Speed limit active",
        "AXISSTATUS_33": "(33) - VPU error",
        "ROBOTSTATUS_12": "M (12) - Collision detected",
        "MTYPE_00": "Idle",
        "MTYPE_52": "MOVEU",
        "ATYPE_s_0": "Virtual", "ATYPE_d_0": "Virtual",
        "ATYPE_s_4": "Step Enc", "ATYPE_d_4": "Stepper-Encoder",
        "ATYPE_s_15": "Velto CAN", "ATYPE_d_15": "Velto CAN",
        "ATYPE_s_65": "ECAT Pos", "ATYPE_d_65": "EtherCAT Position",
        "ATYPE_s_100": "P&D Out (HD)", "ATYPE_d_100": "Pulse and Direction output (High Density)",
        "ATYPE_s_105": "SSI Abs (HD)", "ATYPE_d_105": "SSI absolute, input only (High Density)",
        "FormatUnknownSTATUS": "({0}) - Unknown status flag",
        "StrShowDetails": "Show Details",
    },
    "SystemErrors.resx": {
        "StrSysErr0x01": "Ram error",
        "StrSysErrDescr0x100": "Problem detected in Slot Configuration.\n\nEtherCAT: Unable to find node configuration."
                               " Invalid mode/profile selected. Unknown Vendor ID. Unknown Product Code.",
        "StrSysErr0x80000": "Invalid Unit error",
        "StrSysErrRecovery0x1000000": "Cycle power.  Contact Velto if the error re-occurs.",
        "StrSysErrGroup0xff0000": "Unit error",
    },
    "ServexAlarms.resx": {
        "StrAlarmNo_10_Name": "Handshake Error",
        "StrAlarmNo_12_Correction_Measures": "Reload Encoder Library Servex5_ELIB.efw using Solvira",
        "StrAlarmNo_77_Name": "Encoder PSERR",
    },
    "Comms.resx": {"COMMSTYPE_0_Name": "Empty slot", "COMMSTYPE_42_Name": "Ethercat module",
                   "COMMSTYPE_62_Name": "Anybus module empty/ unrecognised"},
    "EthercatID.resx": {"StrEcatVID_00000002h": "Beckhoff Automation GmbH",
                        "StrEcatPID_00000002h_044c2c52h": "EK1100", "StrEcatVID_000000b7h": "ABB"},
    "EthercatStandardAlarms.resx": {"StrAlarmNo_2110h_Name": "Short circuit/earth leakage (input)",
                                    "StrAlarmNo_8611h_Name": "Following error", "StrAlarmNo_F004h_Name": "Control"},
}


@pytest.fixture(scope="module")
def get_resource():
    library = ctypes.CDLL(str(LIB_DIR / simctl.RESOURCE_LIBRARY))
    function = library.kyx_get_resource
    function.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t)]
    function.restype = ctypes.c_void_p

    def get(name, with_size=True):
        size = ctypes.c_size_t(12345)
        address = function(name.encode(), ctypes.byref(size) if with_size else None)
        return address, size.value

    return get


@pytest.fixture(scope="module")
def documents(get_resource):
    """The bytes that the library hands out, by document name."""
    result = {}
    for name in DOCUMENTS:
        address, size = get_resource(name)
        assert address, name
        result[name] = ctypes.string_at(address, size)
    return result


def test_documents_are_handed_out_byte_for_byte(documents):
    for name, (with_bom, _, _) in DOCUMENTS.items():
        content = documents[name]
        assert content == (DOCUMENTS_DIR / name).read_bytes(), name
        assert content.startswith((BOM if with_bom else b"") + DECLARATION), name


@pytest.mark.parametrize("name", ["axisinfo.resx", "AxisInfo", "AxisInfo.resx ", "", "AxisInfo.resx.x", "Axis"])
def test_unknown_names_are_refused(get_resource, name):
    assert get_resource(name) == (None, 0)


def test_null_size_still_returns_the_address(get_resource):
    address, _ = get_resource("Comms.resx")
    assert get_resource("Comms.resx", with_size=False)[0] == address


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm")
@pytest.mark.skipif(simctl.WINDOWS, reason="nm lists ELF exports; the Windows C++ tests check the DLL's")
def test_kyx_get_resource_is_the_only_export():
    listing = subprocess.run(["nm", "-D", "--defined-only", str(LIB_DIR / simctl.RESOURCE_LIBRARY)],
                             capture_output=True, text=True, check=True).stdout
    assert [line.split()[-1] for line in listing.splitlines()] == ["kyx_get_resource"]


def rows_of(root):
    return [(data.get("name"), data.find("value").text or "") for data in root.findall("data")]


@pytest.mark.parametrize("name", DOCUMENTS)
def test_document_form(documents, name):
    with_bom, indent, schemes = DOCUMENTS[name]
    content = documents[name]
    text = content[len(BOM) if with_bom else 0:].decode("utf-8")
    assert re.search(r"(?<!\r)\n|\r(?!\n)", text) is None, "a line break other than CR LF"
    assert text.endswith("</root>\r\n")

    root = ET.fromstring(content)
    assert [child.tag for child in root][:5] == ["{http://www.w3.org/2001/XMLSchema}schema"] + ["resheader"] * 4
    assert {h.get("name"): h.find("value").text for h in root.findall("resheader")} == {
        "resmimetype": "text/microsoft-resx", "version": "2.0",
        "reader": "System.Resources.ResXResourceReader, " + FORMS_ASSEMBLY,
        "writer": "System.Resources.ResXResourceWriter, " + FORMS_ASSEMBLY}
    assert all(child.tag == "data" for child in list(root)[5:])

    for data in root.findall("data"):
        assert list(data.attrib) == ["name", XML_SPACE] and data.get(XML_SPACE) == "preserve"
        assert [child.tag for child in data] == ["value"] and not data.find("value").attrib

    # Texts as stored: three-line rows, the only entities &amp; &lt; &gt;, no leading white space.
    body = text[text.index("</xsd:schema>"):]
    stored = re.findall(indent + r'<data name="([^"]*)" xml:space="preserve">\r\n'
                        + indent * 2 + r"<value>([^<]*)</value>\r\n" + indent + r"</data>\r\n", body)
    assert len(stored) == len(root.findall("data"))
    for key, value in stored:
        assert re.fullmatch(r"([^&]|&(amp|lt|gt);)*", key + value), key
        assert value[:1].strip(), key

    rows = rows_of(root)
    for key, _ in rows:
        assert any(re.fullmatch(scheme, key) for scheme in schemes), key
    # Only EtherCAT ids may have a second, overriding row.
    assert max(Counter(key for key, _ in rows).values()) <= (2 if name == "EthercatID.resx" else 1)
    texts = dict(rows)
    for key, expected in TELLING_ROWS[name].items():
        assert texts.get(key) == expected, key


def test_row_sets(documents):
    def keys(name):
        return [key for key, _ in rows_of(ET.fromstring(documents[name]))]

    axis_keys = keys("AxisInfo.resx")
    axis_type_codes = [*range(0, 28), *range(30, 39), *range(40, 70), 71, 72, *range(75, 89), *range(100, 106)]
    assert len(axis_keys) == 279
    for kind in "sd":
        assert sorted(int(k[8:]) for k in axis_keys if k.startswith(f"ATYPE_{kind}_")) == axis_type_codes
    assert sum(k.startswith("AXISSTATUS_") for k in axis_keys) == 33
    assert sum(k.startswith("ROBOTSTATUS_") for k in axis_keys) == 13
    assert sum(k.startswith("MTYPE_") for k in axis_keys) == 51

    system_keys = keys("SystemErrors.resx")
    assert len(system_keys) == 63
    assert "StrSysErrDescr0x80000" not in system_keys and "StrSysErrRecovery0x80000" not in system_keys

    texts = dict(rows_of(ET.fromstring(documents["SystemErrors.resx"])))
    assert [k for k, t in texts.items() if t.endswith("\n")] == ["StrSysErrDescr0x100000"]

    assert "StrAlarmNo_77_Correction_Measures" not in keys("ServexAlarms.resx")
    assert [int(k[10:-5]) for k in keys("Comms.resx")] == [
        0, 32, 37, 39, 40, 41, 42, 43, 44, 56, *range(62, 76)]
    alarm_codes = [int(k[11:15], 16) for k in keys("EthercatStandardAlarms.resx")]
    assert alarm_codes == sorted(alarm_codes) and alarm_codes[0] == 0x2110 and alarm_codes[-1] == 0xF004
