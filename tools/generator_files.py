"""The command line that every generator (tools/gen_*.py) shares.

A generator hands `run` a function that renders all its files; `run` writes
the ones whose bytes differ from the checked-in files, or with --check writes
nothing and exits non-zero naming them (tools/check_generated.py runs every
generator that way).
"""
import argparse
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]


class TableError(Exception):
    """A source table that cannot be read; reported as one line, not a traceback."""


def run(description, render_files):
    """`render_files()` returns {path: text or bytes}; text is written as UTF-8."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--check", action="store_true", help="compare with the checked-in files, write nothing")
    args = parser.parse_args()
    generator = pathlib.Path(sys.argv[0]).name
    try:
        files = render_files()
    except TableError as error:
        sys.exit(f"{generator}: {error}")
    stale = []
    for path, content in files.items():
        data = content.encode("utf-8") if isinstance(content, str) else content
        if path.exists() and path.read_bytes() == data:
            continue
        stale.append(str(path.relative_to(ROOT)))
        if not args.check:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if args.check and stale:
        sys.exit(f"{generator}: out of date: " + ", ".join(stale))
