"""What each source file keeps to itself, and where two files compiled as
one unit meet: shared by the test of the build's units (check-units.py) and
by the grouping that forms them (unit-groups.py), so that both apply the
same rules."""
import collections
import os
import re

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


class _Scopes(list):
    """A scope stack that counts its scopes other than namespaces, which
    the scan asks about at each token."""

    opaque = 0

    def append(self, scope):
        self.opaque += scope[0] not in ("ns", "x", "grp")
        super().append(scope)

    def pop(self):
        scope = super().pop()
        self.opaque -= scope[0] not in ("ns", "x", "grp")
        return scope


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
    stack = _Scopes()
    stmt = []
    pending = [False]
    enumerator = False
    calls = set()
    spaces = {""}
    before = prev = None

    def at_namespace():
        return stack.opaque == 0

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


def meet(a, b):
    """Whether names of namespace a can be found from namespace b or back:
    one encloses the other."""
    a, b = a.split("::") if a else [], b.split("::") if b else []
    n = min(len(a), len(b))
    return a[:n] == b[:n]


def closure(path, roots, scanned, memo):
    """The project headers a file includes, and those they include
    (scanned: path -> File)."""
    if path in memo:
        return memo[path]
    memo[path] = set()
    found = set()
    for inc in scanned(path).includes:
        for base in roots + [os.path.dirname(path)]:
            header = os.path.join(base, inc)
            if os.path.isfile(header):
                found.add(header)
                found |= closure(header, roots, scanned, memo)
                break
    memo[path] = found
    return found


def by_name(pairs):
    """(namespace, name) pairs as name: namespaces."""
    names = collections.defaultdict(set)
    for ns, n in pairs:
        names[n].add(ns)
    return names


class Scanner:
    """The files scanned so far, the project headers below the roots that
    each includes, and the names those declare for their namespaces."""

    def __init__(self, roots, stored=None):
        self.roots, self.cache, self.memo, self.seen, self.index = roots, {}, {}, {}, {}
        # Scans of an earlier run (path: (mtime, size, File)), taken again
        # for a file that has not changed since.
        self.stored = stored if stored is not None else {}

    def file(self, path):
        if path not in self.cache:
            st = os.stat(path)
            key = (st.st_mtime_ns, st.st_size)
            entry = self.stored.get(path)
            if entry is None or entry[0] != key:
                entry = self.stored[path] = (key, File(*scan(path)))
            self.cache[path] = entry[1]
        return self.cache[path]

    def names(self, path):
        """A file's file-local names and the names it calls, each as
        name: namespaces."""
        if path not in self.index:
            f = self.file(path)
            self.index[path] = (by_name(f.local), by_name(f.calls))
        return self.index[path]

    def visible(self, path):
        """The names (name: namespaces) that a file and the project headers
        it includes declare other than file-locally."""
        if path not in self.seen:
            headers = closure(path, self.roots, self.file, self.memo) | {path}
            self.seen[path] = by_name(pair for header in headers for pair in self.file(header).public)
        return self.seen[path]

    def clashes(self, m, other):
        """Where file m, earlier in a unit, and file other, later in it,
        meet: one text for each meeting."""
        a, b = self.file(m), self.file(other)
        b_local, b_calls = self.names(other)
        # A name both files keep to themselves, in namespaces where one's
        # lookup finds the other's, or a macro both define.
        for name in sorted({n for ns, n in a.local if any(meet(ns, ons) for ons in b_local.get(n, ()))}):
            yield f"{name} is file-local in {m} and in {other}"
        for name in sorted(a.macros & b.macros):
            yield f"macro {name} is defined in {m} and in {other}"
        # What a file keeps to itself reaches every later file of the unit
        # and the headers it includes: a macro, a using at namespace scope,
        # a file-local name that the later file calls or that it or its
        # headers declare for the namespace (the local one would join, or
        # hide, the names meant there).
        own = {n for _ns, n in b.local}
        mine = {n for _ns, n in a.local}
        for name in sorted((a.macros & b.idents) - b.macros):
            yield f"macro {name} of {m} reaches {other}"
        for header in sorted(h for h in a.system if MACRO_HEADERS.match(h)):
            yield f"the macros of <{header}> of {m} reach {other}"
        for u in a.usings:
            # A using inside a namespace matters to a later file only where
            # that file opens the namespace again.
            if u not in b.usings and any(meet(u[0], ns) and len(ns) >= len(u[0]) for ns in b.spaces):
                yield f"'{u[1]}' of {m} reaches {other}"
        called = {n for ns, n in a.local if n not in own and any(meet(ns, cns) for cns in b_calls.get(n, ()))}
        for name in sorted(called):
            yield f"{name}, file-local in {m}, is called in {other}"
        later = self.visible(other)
        declared = {n for ns, n in a.local if any(meet(ns, hns) for hns in later.get(n, ()))}
        for name in sorted(declared - called - own):
            yield f"{name}, file-local in {m}, is declared for {other}"
        # And back: what the earlier file and its headers declare is seen by
        # the later one, whose file-local name of the same namespace it would
        # join or hide.
        earlier = self.visible(m)
        for name in sorted({n for ns, n in b.local if any(meet(ns, hns) for hns in earlier.get(n, ()))} - mine):
            yield f"{name}, file-local in {other}, is declared for {m}"
