import pytest

import simctl

WINDOWS_ERROR_5 = simctl.windows_error_text(5, "Access is denied.")

LOOKUPS = [
    # value, name, message
    (0, "NoError", "No error."),
    (0x81_0000_0004, "InvalidContext", "Invalid context."),
    (0x1_0000_0004, "InvalidContext", "Invalid context."),
    (0x81_0000_0000, "Api_Unknown", "API unspecified error."),
    (0x1_0000_0000, "Api_Unknown", "API unspecified error."),
    (0x1_0000_0019, "Project", "The project has errors or is invalid"),
    (0x81_0000_0019, "Project", "The project has errors or is invalid"),
    (0x1_0000_001A, "UnknownError", "Unknown error."),
    (0x4_0000_0000, "NoError", "No error."),
    (0x4_0000_0001, "ControllerError_COMMAND_NOT_RECOGNISED", "Command not recognized"),
    (0x4_0000_0002, "ControllerError_INVALID_TRANSFER_TYPE", "Invalid transfer type"),
    (0x4_0000_004F, "ControllerError_COMMAND_NOT_ALLOWED_WHEN_RUNNING_SOLVIRA",
     "Command not allowed when running Solvira"),
    (0x4_0000_00A2, "ControllerError_PARAMETER_CAN_ONLY_BE_CHANGED_USING_ZT_CONFIG",
     "Parameter can only be changed using ZT_CONFIG"),
    (0x4_0000_0080, "ControllerError_FILE_ERROR__DISK_FULL", "File error: Disk full"),
    (0x4_0000_00E0, "ControllerError_TABLE_LOCATION_WRITE_PROTECTED", "TABLE location write protected "),
    (0x4_0000_011D, "ControllerError_INVALID_FIRMWARE_VERSION", "Invalid firmware version"),
    (0x4_0000_0042, "UnknownError", "Unknown error."),  # a number without a name
    (0x4_0000_011E, "UnknownError", "Unknown error."),
    (0x5_0000_0001, "ControllerError_COMMAND_NOT_RECOGNISED", "Command not recognized"),
    (0x2_0000_0000, "NoError", "No error."),
    (0x2_FFFF_FFFF, "UnknownError", "Unknown error."),
    (0x2_0000_0005, "SysErr_5", WINDOWS_ERROR_5),
    (0x6_0000_0005, "SysErr_5", WINDOWS_ERROR_5),
    (0x3_0000_0005, "SysErr_5", WINDOWS_ERROR_5),
    (0xFFFF_FFFF, "UnknownError", "Unknown error."),
    (0x80_0000_0000, "UnknownError", "Unknown error."),
]


@pytest.mark.parametrize("value, name, message", LOOKUPS, ids=[hex(row[0]) for row in LOOKUPS])
def test_lookup(V, value, name, message):
    code = V.ErrorCode(value)
    assert V.GetErrorName(code) == name
    assert V.GetErrorString(code) == message


def test_windows_error_without_text_keeps_its_name(V):
    code = V.ErrorCode(0x2_0000_0000 | 0xDEAD_BEEF)
    assert V.GetErrorName(code) == f"SysErr_{0xDEAD_BEEF}"
    assert V.GetErrorString(code) == ""


@pytest.mark.parametrize("function", ["GetErrorName", "GetErrorString"])
@pytest.mark.parametrize("argument", [0, 0x1_0000_0004, "NoError", None])
def test_plain_values_are_refused(V, function, argument):
    with pytest.raises(TypeError):
        getattr(V, function)(argument)


def test_functions(V):
    assert V.GetErrorName.__doc__.endswith(
        "\nRetrieves the string alias name for the passed API error code (see ErrorCode)\n")
    assert V.GetErrorString.__doc__.endswith(
        "\nRetrieves the string representation (message) for the passed API error code (see ErrorCode)\n")
    with pytest.raises(TypeError):
        V.GetErrorName(code=V.ErrorCode.NoError)
