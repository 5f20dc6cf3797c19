#!/usr/bin/env python3
"""Checks the client's includes against the module table of docs/ARCHITECTURE.md: a file of
src/MODULE may include only MODULE, what its line allows and, through those, what they allow;
the table itself must have no cycle; inside game/ no file outside a mode's folder includes
that folder; devserver/ includes nothing of the client. Prints every include that breaks it; exit 1 if any."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def table():
    uses = {}
    for line in (ROOT / "docs/ARCHITECTURE.md").read_text().splitlines():
        m = re.match(r"^\| `([a-z/]+)` \| (.*) \|$", line)
        if m:
            uses[m.group(1)] = re.findall(r"`([a-z/]+)`", m.group(2))
    return uses


def module_of(path):  # path relative to src/
    parts = path.split("/")
    if parts[0] == "engine" and len(parts) > 2 and parts[1] == "backend":
        return "engine/backend/" + parts[2]
    return parts[0] if len(parts) > 1 else None


# Inside game/ each match mode has a folder of its own; game/ and game/input/ are what they share.
GAME_SHARED_FOLDERS = {"input"}


def mode_folder(path):  # path relative to src/; the mode folder of a game file, else None
    parts = path.split("/")
    if parts[0] == "game" and len(parts) > 2 and parts[1] not in GAME_SHARED_FOLDERS:
        return parts[1]
    return None


def main():
    uses = table()
    errors = []
    for m, deps in uses.items():
        errors += [f"table: {m} uses unknown module {d}" for d in deps if d not in uses]

    def closure(m, seen=()):
        if m in seen:
            errors.append("table: cycle " + " -> ".join(seen + (m,)))
            return set()
        out = set()
        for d in uses.get(m, []):
            out |= {d} | closure(d, seen + (m,))
        return out

    allowed = {m: closure(m) for m in uses}
    for f in sorted((ROOT / "src").rglob("*")):
        if f.suffix not in (".h", ".cpp"):
            continue
        rel = f.relative_to(ROOT / "src").as_posix()
        m = module_of(rel)
        if m is None:
            continue
        if m not in uses:
            errors.append(f"src/{rel}: module {m} has no line in docs/ARCHITECTURE.md")
            continue
        for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
            inc = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not inc or "/" not in inc.group(1):
                continue
            target = module_of(inc.group(1))
            if target == m == "game":
                # A mode folder uses game/ and game/input/, never another mode's folder;
                # what two modes share moves down into game/.
                theirs = mode_folder(inc.group(1))
                if theirs is not None and theirs != mode_folder(rel):
                    errors.append(f"src/{rel}:{n}: only game/{theirs}/ may include {inc.group(1)}")
                continue
            if target in (None, m) or target in allowed[m]:
                continue
            errors.append(f"src/{rel}:{n}: {m} may not include {inc.group(1)} ({target})")
    # The reference server is written from the wire formats: nothing of the client's code.
    for f in sorted((ROOT / "devserver").rglob("*")):
        if f.suffix not in (".h", ".cpp"):
            continue
        for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
            inc = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if inc and module_of(inc.group(1)) in uses:
                errors.append(f"{f.relative_to(ROOT)}:{n}: the server may not include {inc.group(1)}")
    for e in dict.fromkeys(errors):
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
