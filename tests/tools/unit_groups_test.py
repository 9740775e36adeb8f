#!/usr/bin/env python3
"""The grouping of the test build's units (tools/unit-groups.py) places
files that would meet in different units, fills the first unit that takes a
file, and scans a changed file again despite its kept scan."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "unit-groups.py")
ORDER = ["first.cpp", "second.cpp", "third.cpp", "fourth.cpp"]


def units(root, cap, cache):
    listed = os.path.join(root, "list.txt")
    with open(listed, "w", encoding="utf-8") as f:
        f.write("".join(os.path.join(root, "src", n) + "\n" for n in ORDER))
    out = subprocess.run([sys.executable, SCRIPT, os.path.join(root, "src"), str(cap), listed, cache],
                         check=True, capture_output=True, text=True).stdout
    return {os.path.basename(line.split("\t")[0]): line.split("\t")[1] for line in out.splitlines()}


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(HERE, "unitgroups"), os.path.join(tmp, "src"))
        cache = os.path.join(tmp, "scans.pkl")
        # (what is changed, byte cap, the unit of each file): the shared
        # helper keeps second.cpp from first.cpp's unit, the macro fourth.cpp
        # from third.cpp's; once second.cpp names its helper apart (a scan
        # of the same size kept from the run before must not hide that) it joins the first
        # unit; a cap below two files keeps each alone.
        cases = [
            (None, 150000, ["_0", "_1", "_0", "_1"]),
            (None, 150000, ["_0", "_1", "_0", "_1"]),
            ("second.cpp", 150000, ["_0", "_0", "_0", "_1"]),
            (None, 100, ["_0", "_1", "_2", "_3"]),
        ]
        for changed, cap, want in cases:
            if changed:
                path = os.path.join(tmp, "src", changed)
                with open(path, encoding="utf-8") as f:
                    text = f.read().replace("helper", "helpe2")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            got = units(tmp, cap, cache)
            if [got[n] for n in ORDER] != want:
                print(f"after {changed or 'no change'}, cap {cap}: got {got}, want {dict(zip(ORDER, want))}")
                failed += 1
    print("unit grouping: " + ("failed" if failed else "ok"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
