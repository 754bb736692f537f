#!/usr/bin/env python3
"""The include picture of the product's sources: which folder includes which.

Reads every #include "..." of the C and C++ files of the product (tests and benchmarks
are not the product), resolves it as the compiler does (beside the including file,
then from the top of the tree, then from framework/), and prints each folder, each
arrow between two folders with how many includes make it, and then every arrow that
goes the wrong way and every circle of folders. Exits with 1 when there is either.

The layers, lowest first; an arrow must point to a lower layer:
  framework/system
  framework/graphics
  engine, about, framework/ui      (the star field; the About texts; Win32 controls)
  hack                             (what the two Linux programs share)
  forms, x11, wayland, web,        (the front ends: none includes another's files)
  desktop                          (the Linux settings window)
  app                              (the Windows program's entry, over forms)

  scripts/include-map.py [source tree, default: this one]
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

LAYERS = [
    ["framework/system"],
    ["framework/graphics"],
    ["engine", "about", "framework/ui"],
    ["hack"],
    ["forms", "x11", "wayland", "web", "desktop"],
    ["app"],
]
RANK = {room: rank for rank, rooms in enumerate(LAYERS) for room in rooms}
# Where a quoted include is looked for after the including file's own folder: the
# include folders the build files give.
SEARCH = ["", "framework"]
SOURCES = {".c", ".cc", ".cpp", ".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def room_of(path):
    """The folder a file belongs to: the longest layer name that holds it."""
    text = path.as_posix()
    found = [room for room in RANK if text == room or text.startswith(room + "/")]
    return max(found, key=len) if found else None


def resolve(root, including, name):
    for base in [including.parent] + [root / folder for folder in SEARCH]:
        candidate = (base / name).resolve()
        if candidate.is_file() and candidate.is_relative_to(root):
            return candidate.relative_to(root)
    return None  # a system header or one the build makes


def arrows_of(root):
    files = defaultdict(int)
    arrows = defaultdict(list)
    for room in RANK:
        for path in sorted(p for p in (root / room).rglob("*") if p.suffix in SOURCES and p.is_file()):
            files[room] += 1
            read_includes(root, room, path, arrows)
    return files, arrows


def read_includes(root, room, path, arrows):
    relative = path.relative_to(root)
    for line_number, name in lines_included(path):
        target = resolve(root, path, name)
        if target is None:
            continue
        # A file outside every layer (a test's, say) is named by its top folder.
        other = room_of(target) or target.parts[0]
        if other != room:
            arrows[(room, other)].append(f"{relative}:{line_number} includes {target}")


def lines_included(path):
    text = path.read_text(errors="replace")
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def wrong_way(arrows):
    """Arrows that do not point to a lower layer, or leave the layers."""
    return sorted((a, b) for a, b in arrows if a not in RANK or b not in RANK or RANK[a] <= RANK[b])


def circles(arrows):
    """The folders that reach each other, each group once (Tarjan's components)."""
    graph = defaultdict(set)
    for a, b in arrows:
        graph[a].add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1]).resolve()
    files, arrows = arrows_of(root)
    print("Folders (layer, source files):")
    for room in sorted(files, key=lambda r: (RANK[r], r)):
        print(f"  {RANK[room]} {room} ({files[room]})")
    print("Arrows (includes):")
    for (a, b), where in sorted(arrows.items()):
        print(f"  {a} -> {b} ({len(where)})")
    bad = wrong_way(arrows)
    print(f"Arrows up or across the layers: {len(bad)}")
    for a, b in bad:
        print(f"  {a} -> {b}")
        for line in arrows[(a, b)]:
            print(f"    {line}")
    loops = circles(arrows)
    print(f"Circles: {len(loops)}")
    for group in loops:
        print("  " + " <-> ".join(group))
    return 1 if bad or loops else 0


if __name__ == "__main__":
    sys.exit(main())
