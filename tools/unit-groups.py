#!/usr/bin/env python3
"""Groups a library's files into the units of the sanitized test build.

Each file, in the order given, goes into the first unit of its folder where
it meets no file-local name, macro or using of the files already there (the
rules of tools/unitscan.py, which the test UnityUnits applies to the units
of the build) and which stays within BYTES of source; a file that fits no
unit opens a new one. The same files give the same units. Prints one line
per file: the file, a tab, its unit's name (the folder as an identifier and
the unit's number).
A CACHE file keeps the files' scans for the next run, which scans again
only the files changed since.
  tools/unit-groups.py ROOT BYTES LIST [CACHE]   (LIST: paths, one a line)
"""
import os
import pickle
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unitscan  # noqa: E402


def group(root, cap, files, scanner=None):
    """(file, unit name) for each of the files below root, in their order."""
    scanner = scanner or unitscan.Scanner([os.path.join(os.path.abspath(root), "")])
    folders = {}
    placed = []
    for path in files:
        folder = os.path.dirname(os.path.relpath(path, root))
        units = folders.setdefault(folder, [])
        size = os.path.getsize(path)
        for k, (members, used) in enumerate(units):
            if used + size <= cap and not any(next(scanner.clashes(m, path), None) for m in members):
                break
        else:
            k = len(units)
            units.append(([], 0))
        units[k][0].append(path)
        units[k] = (units[k][0], units[k][1] + size)
        name = re.sub(r"\W", "_", folder)
        placed.append((path, f"{'_' if name[:1].isdigit() else ''}{name}_{k}"))
    return placed


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip().split("\n")[-1].strip(), file=sys.stderr)
        return 2
    root, cap = sys.argv[1], int(sys.argv[2])
    with open(sys.argv[3], encoding="utf-8") as f:
        files = [line.strip() for line in f if line.strip()]
    cache = sys.argv[4] if len(sys.argv) == 5 else None
    stored = {}
    if cache and os.path.isfile(cache):
        try:
            with open(cache, "rb") as f:
                stored = pickle.load(f)
        except Exception:  # an unreadable cache is scanned again
            stored = {}
    scanner = unitscan.Scanner([os.path.join(os.path.abspath(root), "")], stored)
    for path, unit in group(root, cap, files, scanner):
        print(f"{path}\t{unit}")
    if cache:
        # Only what this run read, so that a removed file's scan goes.
        kept = {p: stored[p] for p in scanner.cache}
        with open(cache + ".new", "wb") as f:
            pickle.dump(kept, f, pickle.HIGHEST_PROTOCOL)
        os.replace(cache + ".new", cache)
    return 0


if __name__ == "__main__":
    sys.exit(main())
