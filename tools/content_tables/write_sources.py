"""Writes content sources made from tables, or checks that they are what the tables make.

A table script calls write_or_check(outputs) with {path under content/: text}: without arguments
it rewrites the files that differ; with --check it writes nothing and returns 1 (naming them) when
any differs, so a test keeps the committed files true to their tables.
"""

import pathlib
import sys

CONTENT = pathlib.Path(__file__).resolve().parents[2] / "content"


def write_or_check(outputs):
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in outputs.items():
        path = CONTENT / name
        if path.exists() and path.read_text() == text:
            continue
        stale.append(name)
        if not check:
            path.write_text(text)
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0
