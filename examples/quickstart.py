"""A first session with the Velto Pellux API module - against a SIMULATED controller.

No Zentor is involved. The module loads its connection module from its own
directory, so this script lays out a temporary directory the way an
installation looks: the extension module, the resource library, and the
simulated controller of the test build under the TCP connection-module name.
The simulated controller records every call and answers as it is scripted
(through tests/python/simctl.py); here it is scripted to answer as a
controller would.
"""
import os
import pathlib
import shutil
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
LIB_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", ROOT / "build")) / "lib"
SIMULATED_DIR = LIB_DIR / "simulated"

sys.path.insert(0, str(ROOT / "tests" / "python"))
import simctl  # noqa: E402

module_dir = pathlib.Path(tempfile.mkdtemp(prefix="velto_quickstart_"))
for library in LIB_DIR.glob("Velto_PelluxApi*.so"):
    shutil.copy2(library, module_dir)
shutil.copy2(SIMULATED_DIR / simctl.MODULE_LIBRARY, module_dir / "Velto_PelluxApi_TCP.so")
sys.path.insert(0, str(module_dir))
import Velto_PelluxApi as V  # noqa: E402

print(f"{V.__doc__} {V.ApiVersionStr}, imported from {module_dir}")
print("Connection module: the SIMULATED controller, copied in as Velto_PelluxApi_TCP.so\n")

sim = simctl.Simulator(SIMULATED_DIR)
sim.reset()


def on_event(kind, code, text):
    print(f"  event from the connection module: {kind.name} {V.GetErrorName(V.ErrorCode(code))} {text}")


with V.VeltoConnectionTCP(on_event, "192.168.0.250", 23) as connection:
    sim.script("IsConnected", result=1)
    sim.script("GetConnectionType", result=V.ConnectionType.TCP.value)
    connection.OpenConnection()
    print("Connected:", connection.IsConnected(), "-", repr(connection.GetConnectionType()))

    connection.SetTcpCommandTimeout(2000)
    connection.SetConnectionParameterBoolValue(V.KnownConnectionParameterBool.TcpNoDelay, True)
    # A real controller keeps these; the simulated one answers as scripted.
    sim.script("GetTcpCommandTimeout", outputs={"value": 2000})
    sim.script("GetConnectionParameterBoolValue", outputs={"value": True})
    sim.script(9, outputs={"value": "192.168.0.250"})
    print("Command timeout (ms):", connection.GetTcpCommandTimeout())
    print("TcpNoDelay:", connection.GetConnectionParameterBoolValue(V.KnownConnectionParameterBool.TcpNoDelay))
    print("TcpHostName:", connection.GetConnectionParameterStringValue(V.KnownConnectionParameterString.TcpHostName))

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
    inputs = [value.decode() if isinstance(value, bytes) else value for value in call.args.values() if value is not None]
    print(f"  {call.name}({', '.join(map(repr, inputs))})")

shutil.rmtree(module_dir)
