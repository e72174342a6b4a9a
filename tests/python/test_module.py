import sys

import pytest

from conftest import LIB_DIR

def test_module_attributes(V):
    assert V.__doc__ == "Velto Pellux API"
    assert V.ApiVersionStr == "1.3.0-rc1+78dad562"
    assert issubclass(V.VeltoConnectionError, Exception)
    assert V.VeltoConnectionError.__module__ == "Velto_PelluxApi"
    assert V.VeltoConnectionError.__doc__ is None


def test_constant_groups(V):
    assert V.KnownConnectionParameterInt.TcpSendBufferSize == "TcpSendBufferSize "
    assert V.KnownCategory.EthercatVID_Name == "EthercatVID"
    assert V.KnownCategory.EthercatPID_Name == "EthercatPID"
    assert V.KnownCategory.ServexError_Title == "ServexError_Title"
    assert list(vars(V.KnownConnectionParameterBool)) == ["TcpSetMultiValuesEnableMode3", "TcpNoDelay"]
    assert len(vars(V.KnownCategory)) == 21
    assert vars(V.KnownConnectionParameterString) == {"TcpHostName": "TcpHostName"}


def test_reimport_returns_the_cached_module(run_python):
    result = run_python("""
        import Velto_PelluxApi as first
        del sys.modules["Velto_PelluxApi"]
        import Velto_PelluxApi as second
        assert first is second
        assert first.VeltoConnectionError is second.VeltoConnectionError
        print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr


# Runs in the sub-interpreter; it reports through a file, which reads the same
# on every Python version whatever the sub-interpreter module does with errors.
SUB_INTERPRETER_IMPORT = """
import sys
sys.path.insert(0, {lib_dir!r})
try:
    import Velto_PelluxApi
    outcome = "imported"
except ImportError as error:
    outcome = f"ImportError: {{error}}"
with open({outcome_file!r}, "w") as file:
    file.write(outcome)
"""


@pytest.mark.skipif(sys.version_info < (3, 12), reason="Python before 3.12 cannot refuse sub-interpreters")
def test_an_isolated_sub_interpreter_cannot_import_the_module(run_python, tmp_path):
    outcome_file = tmp_path / "outcome"
    script = SUB_INTERPRETER_IMPORT.format(lib_dir=str(LIB_DIR), outcome_file=str(outcome_file))
    result = run_python(f"""
        import Velto_PelluxApi  # the main interpreter imports it
        try:
            import _interpreters as interpreters  # 3.13 and later
            interpreter = interpreters.create("isolated")
        except ImportError:
            import _xxsubinterpreters as interpreters
            interpreter = interpreters.create(isolated=True)
        interpreters.run_string(interpreter, {script!r})
        interpreters.destroy(interpreter)
    """)
    assert result.returncode == 0, result.stderr
    assert outcome_file.read_text() == "ImportError: module Velto_PelluxApi does not support loading in subinterpreters"
