#!/usr/bin/env python3
"""Fails when files compiled together as one unit could change each other.

A unity build compiles several .cpp files as one: what one file keeps to
itself (a helper in an unnamed namespace, a static function or variable, a
macro it leaves defined, a using at namespace scope) is seen by every file
after it in the unit and by the headers those include. Where two such names
meet the compiler often fails, but not always: an overload from another
file's unnamed namespace may silently win, a macro may silently change the
next file. For each unit the build compiles now (the unity_*.cxx files of
its compile_commands.json) whose files lie below one of the FOLDERs, this
lists:
  - a name two files keep to themselves in namespaces where one's lookup
    finds the other's, and a macro both define;
  - a macro of one file that a later file uses, and a system header of
    one file that defines macros of plain names (X11's) with a file after
    it;
  - a using at namespace scope that reaches a later file not making it;
  - a file-local name that a later file calls, or that it or the project
    headers it includes declare in such a namespace, and back.
Project headers are found below the FOLDERs. What to do about a clash is
said in cmake/ZyqUnits.cmake.
  tools/check-units.py BUILD_DIR FOLDER...
"""
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unitscan  # noqa: E402


def units(build, folders):
    """The units of the files below the folders that the build compiles now,
    from its compile_commands.json."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    for path in sorted({e["file"] for e in entries if re.search(r"/Unity/unity_[^/]*\.cxx$", e["file"])}):
        with open(path, encoding="utf-8") as u:
            members = re.findall(r'#include\s+"([^"]+)"', u.read())
        if len(members) > 1 and any(all(m.startswith(f) for m in members) for f in folders):
            yield path, members


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().split("\n")[-1].strip(), file=sys.stderr)
        return 2
    build, folders = sys.argv[1], [os.path.join(os.path.abspath(f), "") for f in sys.argv[2:]]
    scanner = unitscan.Scanner(folders)
    problems = 0
    seen = 0

    def report(text):
        nonlocal problems
        problems += 1
        print(text)

    for unit, members in units(build, folders):
        seen += 1
        for k, m in enumerate(members):
            for other in members[k + 1:]:
                for text in scanner.clashes(m, other):
                    report(f"{unit}: {text}")
    if seen == 0:
        print(f"check-units: no unity units in {build}/compile_commands.json", file=sys.stderr)
        return 2
    if problems:
        print(f"check-units: {problems} clash(es) in {seen} units; give the helper a name of its own, or keep the"
              " file apart (see cmake/ZyqUnits.cmake)")
        return 1
    print(f"check-units: {seen} units, no clashes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
