"""The README's first command runs examples/quickstart.py: it must keep working."""
import os
import pathlib
import subprocess
import sys

from conftest import BUILD_DIR

QUICKSTART = pathlib.Path(__file__).resolve().parents[2] / "examples" / "quickstart.py"


def test_quickstart_runs_a_session_against_the_simulated_controller():
    result = subprocess.run([sys.executable, str(QUICKSTART)], capture_output=True, text=True, timeout=120,
                            env=dict(os.environ, VELTO_BUILD_DIR=str(BUILD_DIR)))
    assert result.returncode == 0, result.stdout + result.stderr
    assert "SIMULATED controller" in result.stdout
    assert "VeltoConnectionError: 'A bad argument has been passed' with <ErrorCode.BadArgument" in result.stdout
    assert result.stdout.rstrip().endswith("CloseConnection()\n  Release()")
