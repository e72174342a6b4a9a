import numpy as np
import pytest

UNIT_STATION_ERROR = (
    "Remote device reported an error.\r\n\r\n"
    "Unit Station Error can be raised by the remote device sending an Emergency Message. "
    "Check error codes and front panel indicators on the remote device.\r\n\r\n"
    "A remote axis will also raise the Fault Bit in DRIVE_STATUS. Therefore the Unit Station Error "
    "can be a duplicate of an error already signalled in AXISSTATUS.\r\n"
)

# (category, numeric key, text); "" where the category holds nothing under the key.
NUMERIC_CASES = [
    ("ErrorCode_Name", 0, "NoError"),
    ("ErrorCode_Description", 0, "No error."),
    ("ErrorCode_Name", 0x1_0000_0004, "InvalidContext"),
    ("ErrorCode_Description", 0x81_0000_0004, "Invalid context."),
    ("ErrorCode_Name", 0x4_0000_011E, "UnknownError"),
    ("ErrorCode_Name", 0x2_0000_0005, "SysErr_5"),
    ("SystemError_Title", 0x01, "Ram error"),
    ("SystemError_Title", 0x80000, "Invalid Unit error"),
    ("SystemError_Title", 0x1_0000_0001, "Ram error"),  # low 32 bits
    ("SystemError_Title", 0x03, ""),
    ("SystemError_Description", 0x80000, ""),
    ("SystemError_Description", 0x100000, UNIT_STATION_ERROR),
    ("SystemError_Resolution", 0x1000000, "Cycle power.  Contact Velto if the error re-occurs."),
    ("AxisStatus_Short", 1, "Speed limit active"),
    ("AxisStatus_Short", 3, ""),
    ("AxisStatus_Short", 1 << 22, "BiSS clean warning"),
    ("AxisStatus_Short", 1 << 33, "VPU error"),
    ("AxisStatus_Description", 1 << 33, "(33) - VPU error"),
    ("AxisStatus_Description", 1 << 14, ""),
    ("RobotStatus_Short", 1 << 12, "Collision detected"),
    ("RobotStatus_Description", 0x1000, "M (12) - Collision detected"),
    ("RobotStatus_Description", 0x1_0000_1000, "M (12) - Collision detected"),  # low 32 bits
    ("AxisType_Name", 4, "Step Enc"),
    ("AxisType_Name", 0x10004, "Step Enc"),  # low 16 bits
    ("AxisType_Name", 100, "P&D Out (HD)"),
    ("AxisType_Name", 28, ""),
    ("AxisType_Description", 65, "EtherCAT Position"),
    ("AxisType_Description", 105, "SSI absolute, input only (High Density)"),
    ("MotionType_Name", 0, "Idle"),
    ("MotionType_Name", 52, "MOVEU"),
    ("MotionType_Name", 17, ""),
    ("ServexError_Title", 16, "Handshake Error"),  # row "StrAlarmNo_10_Name": read as 0x10
    ("ServexError_Title", 10, ""),
    ("ServexError_Title", 0x1_0000_0012, "Encoder Library Load Error"),  # low 32 bits
    ("ServexError_Description", 0x10, "The handshake between DSP and FPGA failed"),
    ("ServexError_Resolution", 0x12, "Reload Encoder Library Servex5_ELIB.efw using Solvira"),
    ("ServexError_Title", 0x77, "Encoder PSERR"),
    ("ServexError_Resolution", 0x77, ""),
    ("MsBusSliceType_Name", 15, "MSAO4DV"),
    ("MsBusSliceType_Name", 1, "MSDI16N"),
    ("MsBusSliceType_Name", 0, ""),
    ("MsBusSliceType_Description", 8, "MS-Bus Digital Input(8) and Output(8) NPN"),
    ("CommsType_Name", 0, "Empty slot"),
    ("CommsType_Name", 42, "Ethercat module"),
    ("CommsType_Name", 1, ""),
    ("StdEthercatError_Name", 0x2110, "Short circuit/earth leakage (input)"),
    ("StdEthercatError_Name", 0x8611, "Following error"),
    ("StdEthercatError_Name", 0xF004, "Control"),
    ("StdEthercatError_Name", 2110, ""),
    ("EthercatVID", 2, "Beckhoff Automation GmbH"),
    ("EthercatVID", 0xB7, "ABB"),
    ("EthercatVID", 0x26C, "Nanotec Electronic GmbH & Co. KG"),
    ("EthercatVID", 0x5_0000_0002, "Beckhoff Automation GmbH"),  # low 32 bits
    ("EthercatVID", 3, ""),
    ("EthercatPID", 0x044C2C52_00000002, "EK1100"),
    ("EthercatPID", 0x044D2C52_00000002, "EK1101"),
    ("EthercatPID", 0x044C2C52_000000B7, ""),
    ("EthercatPID", 2, ""),
]


@pytest.mark.parametrize("category, key, text", NUMERIC_CASES)
def test_numeric_key(V, category, key, text):
    assert V.GetStringResource(category, key) == text


def test_every_known_category_answers(V):
    # A text under key 0 or 1 in each category proves every category is registered.
    answered = {
        value for value in vars(V.KnownCategory).values()
        if V.GetStringResource(value, 0) or V.GetStringResource(value, 1)
        or V.GetStringResource(value, 0x044C2C52_00000002) or V.GetStringResource(value, 0x2110)
    }
    assert answered == set(vars(V.KnownCategory).values())


@pytest.mark.parametrize("category", [
    "axisstatus_short", "AxisStatus_Short ", "AxisStatus", "EthercatVID_Name", "EthercatPID_Name", "",
])
def test_unknown_category_is_empty(V, category):
    assert V.GetStringResource(category, 1) == ""
    assert V.GetStringResource(category, 2) == ""


@pytest.mark.parametrize("key, text", [
    (4, "Step Enc"),
    (True, "Stepper"),
    (np.uint16(4), "Step Enc"),
    (np.int64(0x10004), "Step Enc"),
    ("4", ""),  # the text overload: no category takes text keys
    ("", ""),
])
def test_overload_reached_by_key_type(V, key, text):
    assert V.GetStringResource("AxisType_Name", key) == text


@pytest.mark.parametrize("args", [
    ("AxisStatus_Short",),
    (),
    ("AxisStatus_Short", -1),
    ("AxisStatus_Short", 1 << 64),
    ("AxisStatus_Short", 1.0),
    ("AxisStatus_Short", None),
    (1, 1),
    ("AxisStatus_Short", 1, 2),
])
def test_get_string_resource_type_errors(V, args):
    with pytest.raises(TypeError):
        V.GetStringResource(*args)


def test_get_string_resource_takes_no_keywords(V):
    with pytest.raises(TypeError):
        V.GetStringResource(category="AxisStatus_Short", key=1)


@pytest.mark.parametrize("vendor, text", [
    (2, "Beckhoff Automation GmbH"),
    (0xB7, "ABB"),
    (0x0800005A, "Schneider Electric"),
    (0, ""),
    (0xFFFFFFFF, ""),
])
def test_ethercat_vendor_name(V, vendor, text):
    assert V.GetEthercatVID_Name(vendor) == text
    assert V.GetStringResource("EthercatVID", vendor) == text


@pytest.mark.parametrize("vendor, product, text", [
    (2, 0x044C2C52, "EK1100"),
    (2, 0x1B813052, "EL7041"),
    (2, 0x12345678, ""),
    (3, 0x044C2C52, ""),
    (0x044C2C52, 2, ""),  # arguments swapped
])
def test_ethercat_product_name(V, vendor, product, text):
    assert V.GetEthercatPID_Name(vendor, product) == text
    assert V.GetStringResource("EthercatPID", product << 32 | vendor) == text


@pytest.mark.parametrize("function, args", [
    ("GetEthercatVID_Name", (-1,)),
    ("GetEthercatVID_Name", (1 << 32,)),
    ("GetEthercatVID_Name", (2.0,)),
    ("GetEthercatVID_Name", ("2",)),
    ("GetEthercatVID_Name", ()),
    ("GetEthercatPID_Name", (2,)),
    ("GetEthercatPID_Name", (2, -1)),
    ("GetEthercatPID_Name", (2, 1 << 32)),
])
def test_ethercat_name_type_errors(V, function, args):
    with pytest.raises(TypeError):
        getattr(V, function)(*args)


def test_error_code_categories_match_error_functions(V):
    for code in (V.ErrorCode.NoError, V.ErrorCode.InvalidContext, V.ErrorCode.Sys_Unknown,
                 V.ErrorCode.ControllerError_COMMAND_NOT_RECOGNISED, V.ErrorCode(0x2_0000_0005)):
        assert V.GetStringResource("ErrorCode_Name", int(code)) == V.GetErrorName(code)
        assert V.GetStringResource("ErrorCode_Description", int(code)) == V.GetErrorString(code)


def test_texts_are_stable_between_calls(V):
    first = V.GetStringResource("SystemError_Description", 0x100000)
    assert V.GetStringResource("SystemError_Description", 0x100000) == first


def test_docstrings(V):
    doc = V.GetStringResource.__doc__
    assert "Retrieves the string resource by category and optional numeric resource key within category" in doc
    assert "Retrieves the string resource by category and optional string resource key within category" in doc
    assert doc.index("numeric resource key") < doc.index("string resource key")
    assert V.GetEthercatVID_Name.__doc__.endswith(
        "Retrieves the name associated with a given EtherCAT Vendor ID (VID).\n")
    assert V.GetEthercatPID_Name.__doc__.endswith(
        "Retrieves the name associated with a given EtherCAT Vendor ID (VID) and Product ID (PID).\n")


def test_module_function_order(V):
    names = [name for name in vars(V) if name.startswith("Get")]
    functions = ["GetErrorName", "GetErrorString", "GetStringResource", "GetEthercatVID_Name", "GetEthercatPID_Name"]
    assert [name for name in names if name in functions] == functions
