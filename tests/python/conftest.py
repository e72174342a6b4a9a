import importlib
import os
import pathlib
import subprocess
import sys
import textwrap

import pytest

import simctl

BUILD_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", pathlib.Path(__file__).parents[2] / "build"))
LIB_DIR = BUILD_DIR / "lib"
SIMULATED_DIR = LIB_DIR / "simulated"
PROBE_DIR = BUILD_DIR / "tests" / "probe"
TESTS_PYTHON_DIR = pathlib.Path(__file__).resolve().parent

CONNECTION_MODULES = simctl.CONNECTION_MODULES
MODULE_SOURCES = {
    "simulated": SIMULATED_DIR / simctl.MODULE_LIBRARY,
    "no_factory": SIMULATED_DIR / simctl.NO_FACTORY_LIBRARY,
}

sys.path.insert(0, str(LIB_DIR))


def lay_out_module_dir(directory, modules=None):
    """Makes `directory` what the extension module's directory is when installed:
    the extension module and the resource library (linked from the build), and a
    connection-module file per type. `modules` maps "TCP", "HUBRIX", "CORVANA"
    and "UNKNOWN" to "simulated" (the default of the first three), "no_factory"
    or None (no file; the default of UNKNOWN). Each file is a copy of its own,
    so the system loads and unloads each separately."""
    directory = pathlib.Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    simctl.install_module(LIB_DIR, directory)
    if simctl.WINDOWS:
        # The simulated module's own DLL beside it, where Windows looks for it
        # unless the process has it loaded already (as simctl has).
        simctl.copy_file(SIMULATED_DIR / simctl.CORE_LIBRARY, directory / simctl.CORE_LIBRARY)
    choices = {"TCP": "simulated", "HUBRIX": "simulated", "CORVANA": "simulated"} | dict(modules or {})
    for type_name, choice in choices.items():
        if choice is not None:
            simctl.copy_file(MODULE_SOURCES[choice], directory / CONNECTION_MODULES[type_name])
    return directory


@pytest.fixture(scope="session")
def module_dir(tmp_path_factory):
    """The directory the session's Velto_PelluxApi is imported from, with the
    simulated controller under all three connection-module names."""
    return lay_out_module_dir(tmp_path_factory.mktemp("modules"))


@pytest.fixture(scope="session")
def V(module_dir):
    sys.path.insert(0, str(module_dir))
    import Velto_PelluxApi

    return Velto_PelluxApi


@pytest.fixture
def sim():
    """The simulated controller, with no scripts and no records."""
    simulator = simctl.Simulator(SIMULATED_DIR)
    simulator.reset()
    return simulator


@pytest.fixture
def tcp(V, sim):
    """A TCP connection to the simulated controller; the test may release it itself."""
    connection = V.VeltoConnectionTCP()
    yield connection
    sim.reset()
    try:
        connection.__exit__(None, None, None)
    except V.VeltoConnectionError:
        pass  # released by the test


@pytest.fixture(scope="module")
def probe(V, request):
    """The test-only extension module built under tests/probe that the test file
    names in PROBE_MODULE. It uses the types Velto_PelluxApi registers, so V is
    imported first."""
    if str(PROBE_DIR) not in sys.path:
        sys.path.insert(0, str(PROBE_DIR))
    return importlib.import_module(request.module.PROBE_MODULE)


def read_only(array):
    array.flags.writeable = False
    return array


@pytest.fixture
def run_python():
    """Runs code in a fresh interpreter that imports from the build tree."""

    def run(code):
        script = f"import sys; sys.path.insert(0, {str(LIB_DIR)!r})\n" + textwrap.dedent(code)
        return subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)

    return run


SCENARIO_PREAMBLE = """\
import sys
sys.path[:0] = [{module_dir!r}, {tests_dir!r}]
import simctl
sim = simctl.Simulator({simulated_dir!r})
import Velto_PelluxApi as V
"""


@pytest.fixture
def run_scenario(tmp_path):
    """Runs a Python snippet in a fresh interpreter whose Velto_PelluxApi comes
    from a directory of its own (laid out as lay_out_module_dir does with
    `modules`); the snippet finds `V`, `simctl` and `sim` defined. Returns the
    finished process; with check=True a non-zero exit fails the test."""
    count = 0

    def run(code, modules=None, check=True, timeout=60):
        nonlocal count
        count += 1
        directory = lay_out_module_dir(tmp_path / f"scenario{count}", modules)
        preamble = SCENARIO_PREAMBLE.format(module_dir=str(directory), tests_dir=str(TESTS_PYTHON_DIR),
                                            simulated_dir=str(SIMULATED_DIR))
        result = subprocess.run([sys.executable, "-c", preamble + textwrap.dedent(code)], capture_output=True,
                                text=True, timeout=timeout)
        if check:
            assert result.returncode == 0, result.stdout + result.stderr
        return result

    return run
