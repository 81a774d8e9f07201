#!/usr/bin/env python3
"""Summarises a coverage run of the game (see scripts/coverage.sh).

Reads the gcov counts of every object file of the game library, keeps the lines of files under
engine/, world/, critters/, ui/ and game/, and prints per folder how many of their lines ran. Then,
from the log the coverage build writes (engine/ran_log.h), it lists the trigger kinds, behaviour
numbers and death handlers that never ran, against the kind table the game defined, the
behaviour dispatch in critters/ai_tick.cpp and the death handler table.
"""
import argparse
import json
import os
import re
import subprocess
import sys
from collections import defaultdict

FOLDERS = ["engine", "world", "critters", "ui", "game"]


def gcov_json(gcno, objdir):
    """The gcov JSON of one object file (its counts, or none when it never ran)."""
    out = subprocess.run(["gcov", "--json-format", "--stdout", "--object-directory", objdir, gcno],
                         cwd=objdir, capture_output=True, text=True)
    docs = []
    for line in out.stdout.splitlines():
        line = line.strip()
        if line.startswith("{"):
            docs.append(json.loads(line))
    return docs


def line_counts(build, source):
    """{relative source path: {line: count}} over the game's object files."""
    source = os.path.realpath(source)
    counts = defaultdict(dict)
    for root, _, files in os.walk(os.path.abspath(build)):
        if "CMakeFiles" not in root or "tests" in root.split(os.sep):
            continue
        for name in files:
            if not name.endswith(".gcno"):
                continue
            for doc in gcov_json(os.path.join(root, name), root):
                cwd = doc.get("current_working_directory", root)
                for f in doc.get("files", []):
                    path = os.path.realpath(os.path.join(cwd, f["file"]))
                    if not path.startswith(source + os.sep):
                        continue
                    rel = os.path.relpath(path, source)
                    if rel.split(os.sep)[0] not in FOLDERS or rel.endswith("ran_log.cpp"):
                        continue
                    per_file = counts[rel]
                    for ln in f.get("lines", []):
                        n = ln["line_number"]
                        per_file[n] = max(per_file.get(n, 0), ln["count"])
    return counts


def read_ran_log(path):
    defined, kinds, behaviours, deaths = {}, set(), set(), set()
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                word, _, rest = line.rstrip("\n").partition(" ")
                if word == "kind-defined":
                    number, _, name = rest.partition(" ")
                    defined[int(number)] = name
                elif word == "kind":
                    kinds.add(int(rest))
                elif word == "behaviour":
                    behaviours.add(int(rest))
                elif word == "death":
                    deaths.add(rest)
    return defined, kinds, behaviours, deaths


def behaviour_table(source):
    """[(numbers, function)] from the cases of dispatchAI."""
    rows = []
    with open(os.path.join(source, "critters/ai_tick.cpp"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\s*((?:case \d+: )+)(\w+)\(", line)
            if m:
                rows.append(([int(n) for n in re.findall(r"\d+", m.group(1))], m.group(2)))
    return rows


def death_handler_names(source):
    """The names of the death handler table, wherever it is defined."""
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    text = f.read()
                m = re.search(r"DeathHandlerRow DeathHandlerTable\[\d+\] = \{", text)
                if m:
                    table = text[m.end():]
                    return re.findall(r'\{"(\w+)", \w+\}', table[:table.index("};")])
    return []


def ranges(numbers, names):
    """Consecutive kind numbers of the same name stem as 'a-b name'."""
    out, run = [], []
    stem = lambda n: re.sub(r"[\d\s]+$", "", names.get(n, ""))
    for n in sorted(numbers):
        if run and (n != run[-1] + 1 or stem(n) != stem(run[0])):
            out.append(run)
            run = []
        run.append(n)
    if run:
        out.append(run)
    return [(f"{r[0]}" if len(r) == 1 else f"{r[0]}-{r[-1]}") + f" {names.get(r[0], '')}" for r in out]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", default=".")
    ap.add_argument("--ran-log", required=True)
    ap.add_argument("--lines", action="store_true", help="list the lines never run, per file")
    args = ap.parse_args()

    counts = line_counts(args.build, args.source)
    if not counts:
        sys.exit("coverage: no gcov data under " + args.build)
    print("Lines of the game run by the end-to-end and play-through tests")
    total_run = total_all = 0
    for folder in FOLDERS:
        files = {p: c for p, c in counts.items() if p.split(os.sep)[0] == folder}
        if not files:
            continue
        run = sum(1 for c in files.values() for v in c.values() if v > 0)
        alll = sum(len(c) for c in files.values())
        total_run += run
        total_all += alll
        print(f"  {folder + '/':10} {run:6} of {alll:6} lines  {100.0 * run / max(alll, 1):5.1f} %")
    print(f"  {'all':10} {total_run:6} of {total_all:6} lines  {100.0 * total_run / max(total_all, 1):5.1f} %")
    if args.lines:
        for path in sorted(counts):
            missed = sorted(n for n, v in counts[path].items() if v == 0)
            if missed:
                print(f"{path}: {', '.join(map(str, missed))}")

    defined, kinds, behaviours, deaths = read_ran_log(args.ran_log)
    never_kinds = sorted(set(defined) - kinds)
    print(f"\nTrigger kinds fired: {len(kinds & set(defined))} of {len(defined)} with a handler; never fired:")
    for line in ranges(never_kinds, defined):
        print("  " + line)
    rows = behaviour_table(args.source)
    numbered = sorted({n for ns, _ in rows for n in ns})
    never_behaviours = [(ns, fn) for ns, fn in rows if not any(n in behaviours for n in ns)]
    ran = sum(1 for ns, _ in rows if any(n in behaviours for n in ns))
    print(f"\nBehaviours run: {ran} of {len(rows)} ({len(numbered)} numbers); never run:")
    for ns, fn in never_behaviours:
        print(f"  {'/'.join(map(str, ns))} {fn}")
    handlers = death_handler_names(args.source)
    never_deaths = [h for h in handlers if h not in deaths]
    print(f"\nDeath handlers called: {len(handlers) - len(never_deaths)} of {len(handlers)}; never called:")
    for h in never_deaths:
        print("  " + h)


if __name__ == "__main__":
    main()
