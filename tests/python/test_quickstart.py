"""The README's first command runs examples/quickstart.py: it must keep working,
explain itself when there is no test build, and leave nothing behind."""
import os
import pathlib
import subprocess
import sys

import simctl
from conftest import BUILD_DIR, LIB_DIR, SIMULATED_DIR

QUICKSTART = pathlib.Path(__file__).resolve().parents[2] / "examples" / "quickstart.py"


def run_quickstart(build_dir, temp_dir):
    temp_dir.mkdir()
    return subprocess.run([sys.executable, str(QUICKSTART)], capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, VELTO_BUILD_DIR=str(build_dir), TMPDIR=str(temp_dir)))


def test_quickstart_runs_a_session_against_the_simulated_controller(tmp_path):
    result = run_quickstart(BUILD_DIR, tmp_path / "temp")
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stderr == ""
    lines = result.stdout.splitlines()
    assert "SIMULATED controller" in lines[1]
    event = "  event callback received: <EventType.Message: 2>, 0x0 (NoError), 'connected to 192.168.0.250:23'"
    assert lines.index(event) < lines.index("Connected: True - <ConnectionType.TCP: 1>")
    assert "TcpHostName: 192.168.0.250" in lines
    assert "VeltoConnectionError: 'A bad argument has been passed' with <ErrorCode.BadArgument: 4294967308>" in lines
    assert lines[-3:] == ["  IsConnected()", "  CloseConnection()", "  Release()"]
    assert list((tmp_path / "temp").iterdir()) == []


def test_quickstart_without_a_test_build_says_what_is_missing(tmp_path):
    result = run_quickstart(tmp_path / "no_build", tmp_path / "temp")
    assert result.returncode != 0
    assert result.stdout == ""
    (line,) = result.stderr.splitlines()
    assert str(tmp_path / "no_build" / "lib" / "Velto_PelluxApi") in line
    assert "scripts/quickstart.sh` sets up, builds it" in line
    assert list((tmp_path / "temp").iterdir()) == []


def test_quickstart_removes_its_directory_when_the_session_fails(tmp_path):
    # A build whose extension module is no library: the import fails mid-way.
    broken = tmp_path / "broken" / "lib"
    (broken / "simulated").mkdir(parents=True)
    for library in SIMULATED_DIR.glob("*" + simctl.LIBRARY_SUFFIX):
        simctl.copy_file(library, broken / "simulated" / library.name)
    simctl.install_module(LIB_DIR, broken)
    for extension in broken.glob("Velto_PelluxApi.*"):
        extension.unlink()  # a link into the build on Linux
        extension.write_bytes(b"not a library")
    result = run_quickstart(broken.parent, tmp_path / "temp")
    assert result.returncode != 0
    assert "ImportError" in result.stderr
    assert list((tmp_path / "temp").iterdir()) == []
