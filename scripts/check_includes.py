#!/usr/bin/python3
"""Fails when a C++ source includes a file of a folder it may not use (the ctest include_layers).

The folders and what each may include are declared in layers.txt at the root. A file belongs to
the longest declared folder its path starts with; it may include its own folder, the folders its
line names, and what those may include in turn. Quoted includes are checked where they name a
file of the checkout (from the root, beside the including file, or from tests/ for the tests);
system and library headers are not ours to check.

  scripts/check_includes.py                  check every tracked .cpp and .h
  scripts/check_includes.py FILE...          check these files only
  scripts/check_includes.py --root DIR ...   another tree with its own layers.txt
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if sys.argv[1:2] == ["--root"] and len(sys.argv) > 2:
    ROOT = os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(path):
    """Folder -> the folders its line names, in file order."""
    layers = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            folder, uses = words[0], words[1:]
            if folder in layers:
                sys.exit(f"check_includes: layers.txt:{number}: {folder} is declared twice")
            layers[folder] = uses
    for folder, uses in layers.items():
        for used in uses:
            if not any(f == used or f.startswith(used + "/") for f in layers):
                sys.exit(f"check_includes: layers.txt: {folder} names {used}, which is not declared")
    return layers


def members(layers, name):
    """The declared folders a name stands for: itself, or every module inside it."""
    return [f for f in layers if f == name or f.startswith(name + "/")]


def reachable(layers):
    """Folder -> every folder it may include, itself first; fails on a cycle."""
    done, busy = {}, []

    def visit(folder):
        if folder in done:
            return done[folder]
        if folder in busy:
            cycle = busy[busy.index(folder):] + [folder]
            sys.exit("check_includes: layers.txt has a cycle: " + " -> ".join(cycle))
        busy.append(folder)
        seen = {folder}
        for used in layers[folder]:
            for member in members(layers, used):
                seen |= visit(member)
        busy.pop()
        done[folder] = seen
        return seen

    return {folder: visit(folder) for folder in layers}


def owner(layers, path):
    """The longest declared folder `path` lies in; a test folder not declared stands for its
    subject (tests/data for data). None for files outside every folder."""
    best = None
    for folder in layers:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    if best is None and path.startswith("tests/"):
        subject = os.path.dirname(path)[len("tests/"):]
        while subject and subject not in layers:
            subject = os.path.dirname(subject)
        if subject:
            return "tests/" + subject
    return best


def allowed_for(layers, may, folder):
    if folder in may:
        return may[folder]
    # An undeclared test folder: its subject, what that may include, and the tests' support.
    subject = folder[len("tests/"):]
    return {folder, "tests/support"} | may[subject]


def resolve(path, target):
    for base in ("", os.path.dirname(path), "tests" if path.startswith("tests/") else None):
        if base is None:
            continue
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def sources(argv):
    if argv:
        return [os.path.relpath(os.path.abspath(a), ROOT) for a in argv]
    try:
        out = subprocess.run(["git", "ls-files", "--", "*.cpp", "*.h"], cwd=ROOT, check=True,
                             capture_output=True, text=True).stdout
        return out.split()
    except (OSError, subprocess.CalledProcessError):
        found = []
        for top, _, names in os.walk(ROOT):
            rel = os.path.relpath(top, ROOT)
            if rel.startswith(("build", ".")):
                continue
            found += [os.path.normpath(os.path.join(rel, n)) for n in names if n.endswith((".cpp", ".h"))]
        return found


def main(argv):
    layers = read_layers(os.path.join(ROOT, "layers.txt"))
    may = reachable(layers)
    for folder in layers:
        if folder.startswith("tests/"):
            may[folder] |= {"tests/support"}
    bad = []
    files = sources(argv)
    for path in files:
        folder = owner(layers, path)
        if folder is None:
            continue
        allowed = allowed_for(layers, may, folder)
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(path, m.group(1))
                used = owner(layers, target) if target else None
                if used is None or used in allowed:
                    continue
                bad.append(f"{path}:{number}: {folder} may not include {target} ({used})")
    if bad:
        print(f"check_includes: {len(bad)} include(s) against layers.txt:")
        print("\n".join("  " + b for b in bad))
        return 1
    print(f"check_includes: {len(files)} files keep to layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
