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
import collections
import json
import os
import re
import sys

File = collections.namedtuple("File", "local macros usings calls spaces idents public includes system")
# System headers that define macros of plain names (X11's None, Bool, Status,
# Expose, ...), which break or change whatever comes after them.
MACRO_HEADERS = re.compile(r"X11/")
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\S")
KEYWORDS = {
    "const", "constexpr", "static", "inline", "extern", "volatile", "unsigned", "signed", "int", "long",
    "short", "char", "bool", "float", "double", "void", "auto", "struct", "class", "enum", "union", "typename",
    "template", "noexcept", "override", "final", "mutable", "thread_local", "decltype", "sizeof", "return",
    "operator", "new", "delete", "nullptr", "true", "false", "this", "alignas", "explicit", "friend", "virtual",
}


LITERAL = re.compile(r"""//[^\n]*|/\*.*?\*/|\bR"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""",
                     re.S)


def strip(text):
    """Comments and literals out, newlines kept."""

    def blank(m):
        kept = "\n" * m.group(0).count("\n")
        return kept if m.group(0)[0] == "/" else '""' + kept

    return LITERAL.sub(blank, text)


def scan(path):
    """What a file keeps to itself and what it uses: its file-local names
    (namespace, name), the macros it leaves defined, its namespace-scope
    usings (namespace, text), the names it calls unqualified (namespace,
    name), the namespaces it opens and every identifier it holds."""
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    text = strip(raw)
    code, defined = [], {}
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("#"):
            full = line
            while full.endswith("\\") and i + 1 < len(lines):
                i += 1
                full = full[:-1] + lines[i]
            m = re.match(r"\s*#\s*(define|undef)\s+(\w+)", full)
            if m and m.group(1) == "define":
                defined[m.group(2)] = True
            elif m:
                defined.pop(m.group(2), None)
            code.append("")
        else:
            code.append(line)
        i += 1
    tokens = TOKEN.findall("\n".join(code))

    local, public, usings = set(), set(), []
    # Scopes: ("ns", name) for a namespace (name "" when unnamed), ("x",) for
    # a transparent extern "C" block, ("o",) for anything else.
    stack = []
    stmt = []
    pending = [False]
    enumerator = False
    calls = set()
    spaces = {""}
    before = prev = None

    def at_namespace():
        return all(s[0] in ("ns", "x", "grp") for s in stack)

    def in_unnamed():
        return any(s == ("ns", "") for s in stack)

    def where():
        return "::".join(s[1] for s in stack if s[0] == "ns" and s[1])

    def declare(stmt, body):
        if not stmt or not at_namespace():
            return
        if stmt[0] == "using" and (len(stmt) < 3 or stmt[2] != "="):
            usings.append((where(), " ".join(stmt)))
            return
        if stmt[0] in ("template", "namespace", "extern", "static_assert", "friend"):
            if stmt[0] != "template":
                return
        into = local if in_unnamed() or "static" in stmt else public
        # Skip template parameter lists.
        s, depth, flat = stmt, 0, []
        for t in s:
            if t == "<":
                depth += 1
            elif t == ">" and depth:
                depth -= 1
            elif depth == 0:
                flat.append(t)
        if flat and flat[0] == "using" and len(flat) > 2 and flat[2] == "=":
            into.add((where(), flat[1]))
            return
        for kw in ("struct", "class", "enum", "union"):
            if flat and flat[0] == kw or (len(flat) > 1 and flat[0] in ("static", "const") and flat[1] == kw):
                after = flat[flat.index(kw) + 1:]
                if after and after[0] == "class":
                    after = after[1:]
                elif kw == "enum" and body:
                    pending[0] = True
                if after and re.match(r"[A-Za-z_]\w*$", after[0]) and (body or len(after) == 1):
                    into.add((where(), after[0]))
                return
        if "operator" in flat:
            return
        name = None
        for k, t in enumerate(flat):
            if t == "(":
                # A function: the name before its parameters; a member
                # defined here (Class::Name) is no name of the file's.
                if k and re.match(r"[A-Za-z_]\w*$", flat[k - 1]) and flat[k - 1] not in KEYWORDS:
                    if k < 2 or flat[k - 2] != "::":
                        name = flat[k - 1]
                break
            if t in ("=", "[", "{", ","):
                if k and re.match(r"[A-Za-z_]\w*$", flat[k - 1]) and flat[k - 1] not in KEYWORDS:
                    name = flat[k - 1]
                break
        else:
            if len(flat) > 1 and re.match(r"[A-Za-z_]\w*$", flat[-1]) and flat[-1] not in KEYWORDS:
                name = flat[-1]
        if name:
            into.add((where(), name))

    for t in tokens:
        if t == "{":
            if stmt and stmt[0] == "namespace" and at_namespace():
                names = [x for x in stmt[1:] if x not in ("::", "inline")]
                if not names:
                    stack.append(("ns", ""))
                else:
                    for nm in names:
                        stack.append(("ns", nm))
                    stack.append(("grp", len(names)))
                    spaces.add(where())
            elif stmt[:2] == ["extern", '"'] or stmt == ["extern", '""']:
                stack.append(("x",))
            else:
                declare(stmt, True)
                # The enumerators of a plain enum are names of the scope
                # around it.
                stack.append(("e",) if pending[0] else ("o",))
                pending[0] = False
                enumerator = True
            stmt = []
        elif t == "}":
            if stack:
                top = stack.pop()
                if top[0] == "grp":
                    for _ in range(top[1]):
                        stack.pop()
            if at_namespace():
                stmt = []
        elif t == ";":
            declare(stmt, False)
            stmt = []
        else:
            if at_namespace():
                stmt.append(t)
            elif stack and stack[-1] == ("e",) and all(x[0] in ("ns", "x", "grp") for x in stack[:-1]):
                if enumerator and re.match(r"[A-Za-z_]\w*$", t):
                    (local if in_unnamed() else public).add((where(), t))
                enumerator = t == ","
            if t == "(" and prev and re.match(r"[A-Za-z_]\w*$", prev) and before not in (".", "->", "::"):
                calls.add((where(), prev))
        before, prev = prev, t
    macros = {m for m in defined if not m.endswith("_H") and not m.endswith("_H_")}
    idents = set(re.findall(r"[A-Za-z_]\w*", text))
    includes = re.findall(r'^\s*#\s*include\s+"([^"]+)"', raw, re.M)
    system = re.findall(r"^\s*#\s*include\s+<([^>]+)>", raw, re.M)
    return local, macros, usings, calls, spaces, idents, public, includes, system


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


def meet(a, b):
    """Whether names of namespace a can be found from namespace b or back:
    one encloses the other."""
    a, b = a.split("::") if a else [], b.split("::") if b else []
    n = min(len(a), len(b))
    return a[:n] == b[:n]


def closure(path, roots, cache, memo):
    """The project headers a file includes, and those they include."""
    if path in memo:
        return memo[path]
    memo[path] = set()
    found = set()
    for inc in cache_scan(path, cache).includes:
        for base in roots + [os.path.dirname(path)]:
            header = os.path.join(base, inc)
            if os.path.isfile(header):
                found.add(header)
                found |= closure(header, roots, cache, memo)
                break
    memo[path] = found
    return found


def cache_scan(path, cache):
    if path not in cache:
        cache[path] = File(*scan(path))
    return cache[path]


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().split("\n")[-1].strip(), file=sys.stderr)
        return 2
    build, folders = sys.argv[1], [os.path.join(os.path.abspath(f), "") for f in sys.argv[2:]]
    cache, memo = {}, {}
    problems = 0
    seen = 0

    def report(text):
        nonlocal problems
        problems += 1
        print(text)

    for unit, members in units(build, folders):
        seen += 1
        info = [(m, cache_scan(m, cache)) for m in members]
        for k, (m, a) in enumerate(info):
            mine = {n for _ns, n in a.local}
            for other, b in info[k + 1:]:
                # A name both files keep to themselves, in namespaces where
                # one's lookup finds the other's, or a macro both define.
                for name in sorted({n for ns, n in a.local for ons, on in b.local if on == n and meet(ns, ons)}):
                    report(f"{unit}: {name} is file-local in {m} and in {other}")
                for name in sorted(a.macros & b.macros):
                    report(f"{unit}: macro {name} is defined in {m} and in {other}")
                # What a file keeps to itself reaches every later file of the
                # unit and the headers it includes: a macro, a using at
                # namespace scope, a file-local name that the later file
                # calls or that it or its headers declare for the namespace
                # (the local one would join, or hide, the names meant there).
                own = {n for _ns, n in b.local}
                for name in sorted((a.macros & b.idents) - b.macros):
                    report(f"{unit}: macro {name} of {m} reaches {other}")
                for header in sorted(h for h in a.system if MACRO_HEADERS.match(h)):
                    report(f"{unit}: the macros of <{header}> of {m} reach {other}")
                for u in a.usings:
                    # A using inside a namespace matters to a later file
                    # only where that file opens the namespace again.
                    if u not in b.usings and any(meet(u[0], ns) and len(ns) >= len(u[0]) for ns in b.spaces):
                        report(f"{unit}: '{u[1]}' of {m} reaches {other}")
                called = {n for ns, n in a.local for cns, c in b.calls if c == n and n not in own and meet(ns, cns)}
                for name in sorted(called):
                    report(f"{unit}: {name}, file-local in {m}, is called in {other}")
                declared = set()
                for header in closure(other, folders, cache, memo) | {other}:
                    h = cache_scan(header, cache)
                    declared |= {n for ns, n in a.local for hns, hn in h.public if hn == n and meet(ns, hns)}
                for name in sorted(declared - called - own):
                    report(f"{unit}: {name}, file-local in {m}, is declared for {other}")
                # And back: what the earlier file and its headers declare is
                # seen by the later one, whose file-local name of the same
                # namespace it would join or hide.
                earlier = set()
                for header in closure(m, folders, cache, memo) | {m}:
                    h = cache_scan(header, cache)
                    earlier |= {n for ns, n in b.local for hns, hn in h.public if hn == n and meet(ns, hns)}
                for name in sorted(earlier - mine):
                    report(f"{unit}: {name}, file-local in {other}, is declared for {m}")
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
