"""Re-runs every checked-in generator (tools/gen_*.py) in check mode.

Each generator compares what it would write with the checked-in files and
exits non-zero on any difference.
"""
import pathlib
import subprocess
import sys

tools = pathlib.Path(__file__).resolve().parent
failed = [g.name for g in sorted(tools.glob("gen_*.py"))
          if subprocess.run([sys.executable, str(g), "--check"]).returncode != 0]
if failed:
    sys.exit("generated files are out of date: " + ", ".join(failed))
