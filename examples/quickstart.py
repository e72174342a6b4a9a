"""A first look at the Velto Pellux API module."""
import os
import sys

build_dir = os.environ.get("VELTO_BUILD_DIR")
if build_dir:
    sys.path.insert(0, os.path.join(build_dir, "lib"))

import Velto_PelluxApi as V

print(V.__doc__, V.ApiVersionStr)
print("Known connection parameters:", vars(V.KnownConnectionParameterInt))
