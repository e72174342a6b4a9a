"""A first session with the Velto Pellux API module - against a SIMULATED controller.

No Zentor is involved. The module loads its connection module from its own
directory, so this script lays out a temporary directory the way an
installation looks: the extension module, the resource library, and the
simulated controller of the test build under the TCP connection-module name.
The simulated controller records every call and answers as it is scripted
(through tests/python/simctl.py); here it is scripted to answer as a
controller would.

The test build is looked for in build/ beside this script's folder, or in the
build tree that VELTO_BUILD_DIR names.
"""
import importlib.machinery
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", ROOT / "build"))
LIB_DIR = BUILD_DIR / "lib"
SIMULATED_DIR = LIB_DIR / "simulated"

sys.path.insert(0, str(ROOT / "tests" / "python"))
import simctl  # noqa: E402


def missing_part_of_the_test_build():
    """The first file of the test build that is not there, or None."""
    extension_modules = [LIB_DIR / f"Velto_PelluxApi{suffix}" for suffix in importlib.machinery.EXTENSION_SUFFIXES]
    if not any(path.exists() for path in extension_modules):
        return extension_modules[0]
    for path in (LIB_DIR / simctl.RESOURCE_LIBRARY, SIMULATED_DIR / simctl.MODULE_LIBRARY,
                 SIMULATED_DIR / simctl.CORE_LIBRARY):
        if not path.exists():
            return path
    return None


def lay_out_module_dir(module_dir):
    simctl.install_module(LIB_DIR, module_dir)
    simctl.copy_file(SIMULATED_DIR / simctl.MODULE_LIBRARY, module_dir / simctl.CONNECTION_MODULES["TCP"])


def session(module_dir):
    sys.path.insert(0, str(module_dir))
    import Velto_PelluxApi as V

    print(f"{V.__doc__} {V.ApiVersionStr}, imported from {module_dir}")
    print(f"Connection module: the SIMULATED controller, copied in as {simctl.CONNECTION_MODULES['TCP']}\n")

    sim = simctl.Simulator(SIMULATED_DIR)
    sim.reset()

    def on_event(kind, code, text):
        # The connection module reports errors, warnings and messages here, from any thread.
        print(f"  event callback received: {kind!r}, {code:#x} ({V.GetErrorName(V.ErrorCode(code))}), {text!r}")

    with V.VeltoConnectionTCP(on_event, "192.168.0.250", 23) as connection:
        sim.script("OpenConnection", events=[(V.EventType.Message, 0, "connected to 192.168.0.250:23")])
        sim.script("IsConnected", result=1)
        sim.script("GetConnectionType", result=V.ConnectionType.TCP.value)
        connection.OpenConnection()
        print("Connected:", connection.IsConnected(), "-", repr(connection.GetConnectionType()))

        connection.SetTcpCommandTimeout(2000)
        connection.SetConnectionParameterBoolValue(V.KnownConnectionParameterBool.TcpNoDelay, True)
        # A real controller keeps these; the simulated one answers as scripted.
        sim.script("GetTcpCommandTimeout", outputs={"value": 2000})
        sim.script("GetConnectionParameterBoolValue", outputs={"value": True})
        sim.script("GetConnectionParameterStringValue(param, value)", outputs={"value": "192.168.0.250"})
        print("Command timeout (ms):", connection.GetTcpCommandTimeout())
        print("TcpNoDelay:", connection.GetConnectionParameterBoolValue(V.KnownConnectionParameterBool.TcpNoDelay))
        print("TcpHostName:",
              connection.GetConnectionParameterStringValue(V.KnownConnectionParameterString.TcpHostName))

        # A failing code from the module surfaces as VeltoConnectionError(message, ErrorCode).
        sim.script("SetConnectionParameterIntValue", result=V.ErrorCode.BadArgument.value)
        try:
            connection.SetConnectionParameterIntValue(V.KnownConnectionParameterInt.TcpConnectTimeoutMS, -1)
        except V.VeltoConnectionError as error:
            message, code = error.args
            print(f"\nVeltoConnectionError: {message!r} with {code!r}")

    print("\nAfter the with block, connected:", connection.IsConnected())
    print("Calls the simulated controller received:")
    for call in sim.calls():
        inputs = [value.decode() if isinstance(value, bytes) else value
                  for value in call.args.values() if value is not None]
        print(f"  {call.name}({', '.join(map(repr, inputs))})")


def main():
    missing = missing_part_of_the_test_build()
    if missing is not None:
        builder = pathlib.Path(os.path.relpath(ROOT / "scripts" / "quickstart.sh")).as_posix()
        sys.exit(f"quickstart.py needs the test build, but {missing} is missing: "
                 f"`bash {builder}` sets up, builds it and runs this session")
    with tempfile.TemporaryDirectory(prefix="velto_quickstart_") as directory:
        module_dir = pathlib.Path(directory)
        lay_out_module_dir(module_dir)
        # The session runs in an interpreter of its own, which has let go of
        # the module's files by the time the directory is removed: Windows
        # deletes no DLL that a process holds.
        sys.stdout.flush()
        session_process = subprocess.run([sys.executable, __file__, str(module_dir)])
    sys.exit(session_process.returncode)


if __name__ == "__main__":
    if len(sys.argv) == 2:
        session(pathlib.Path(sys.argv[1]))
    else:
        main()
