#!/usr/bin/env python3
"""Lists every function and global declared at namespace scope in more than one header of the game
(platform, engine, world, critters, ui, game). Members of types do not count; overloads are told
apart by their parameter types, parameter names are ignored. Prints nothing and exits 0 when each
is declared once. Needs Universal Ctags."""
import collections
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["platform", "engine", "world", "critters", "ui", "game"]


def parameter_types(signature):
    inner = signature.strip()[1:-1].strip()
    if inner in ("", "void"):
        return ()
    types = []
    for param in inner.split(","):
        param = param.split("=")[0].strip()
        # Drop a trailing parameter name: the last identifier after a type, '*' or '&'.
        m = re.match(r"^(.*?[\w>\]\*&\s])\s*\b([A-Za-z_]\w*)(\s*\[[^\]]*\])?$", param)
        if m and re.search(r"[\w>\*&]", m.group(1)) and m.group(1).strip() not in ("const", "unsigned", "signed"):
            param = m.group(1) + (m.group(3) or "")
        # int32_t is int on every target: the same function either way.
        types.append(re.sub(r"\bint32_t\b", "int", re.sub(r"\s+", " ", param)).replace(" ", ""))
    return tuple(types)


def main():
    headers = sorted(str(p.relative_to(ROOT)) for f in FOLDERS for p in (ROOT / f).rglob("*.h"))
    out = subprocess.run(
        ["ctags", "-f", "-", "--language-force=c++", "--kinds-c++=px", "--fields=+sS", "--extras=-q", *headers],
        cwd=ROOT, check=True, capture_output=True, text=True).stdout
    where = collections.defaultdict(set)
    for line in out.splitlines():
        cols = line.split("\t")
        name, path, fields = cols[0], cols[1], cols[3:]
        if any(re.match(r"^(class|struct|union|enum):", f) for f in fields):
            continue
        sig = next((f[len("signature:"):] for f in fields if f.startswith("signature:")), None)
        key = name if sig is None else name + "(" + ",".join(parameter_types(sig)) + ")"
        where[key].add(path)
    twice = {k: v for k, v in where.items() if len(v) > 1}
    for key in sorted(twice):
        print(f"{key}: {' '.join(sorted(twice[key]))}")
    return 1 if twice else 0


if __name__ == "__main__":
    sys.exit(main())
