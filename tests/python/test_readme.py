"""Every Python snippet in README.md runs as written, in a fresh interpreter
whose Velto_PelluxApi is installed as usual, with the simulated controller
under each connection-module name (it ignores host and port)."""
import os
import pathlib
import re
import subprocess
import sys

import pytest

from conftest import lay_out_module_dir

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"
SNIPPETS = re.findall(r"^```python\n(.*?)^```$", README.read_text(encoding="utf-8"), re.MULTILINE | re.DOTALL)
assert SNIPPETS, "README.md has no ```python snippets"


@pytest.mark.parametrize("snippet", SNIPPETS, ids=[f"snippet{number}" for number in range(1, len(SNIPPETS) + 1)])
def test_readme_snippet_runs(snippet, tmp_path):
    module_dir = lay_out_module_dir(tmp_path / "site")
    script = tmp_path / "snippet.py"
    script.write_text(snippet, encoding="utf-8")
    result = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, timeout=60, cwd=tmp_path,
                            env=dict(os.environ, PYTHONPATH=str(module_dir)))
    assert (result.returncode, result.stderr) == (0, ""), snippet + result.stderr
