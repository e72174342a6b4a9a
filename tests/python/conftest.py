import os
import pathlib
import sys

import pytest

BUILD_DIR = pathlib.Path(os.environ.get("VELTO_BUILD_DIR", pathlib.Path(__file__).parents[2] / "build"))
LIB_DIR = BUILD_DIR / "lib"

sys.path.insert(0, str(LIB_DIR))


@pytest.fixture(scope="session")
def V():
    import Velto_PelluxApi

    return Velto_PelluxApi
