#!/usr/bin/env python3
"""Fails when an #include runs against the layer order of the tree.

Usage: check_layers.py <source root>

Reads every #include of a project header in shell/, config/, src/ and page/ and checks that the
including file's layer may know the included file's layer. Each violation is reported as
`file:line: ...` with the rule it breaks; the exit status is 1 when there is any.
"""

import re
import sys
from pathlib import Path

# The folders whose files are checked.
CHECKED_FOLDERS = ("shell", "config", "src", "page")
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".js"}

# Where each layer's files are, lowest layer first. The longest matching path decides, so a file
# named here belongs to its own layer whatever its folder. A path ending in "/*" makes each of its
# subfolders a part of its own: one part never includes another (one plugin knows no other
# plugin, one backend no other backend).
LAYERS = [
    ("web", ["shell/web"]),
    ("platform", ["shell/platform"]),
    ("seam", ["shell/backend/backend.h", "shell/runtime/page_bridge.h",
              "shell/runtime/icon_image.h"]),
    ("acl", ["shell/acl"]),
    ("bridge", ["shell/bridge"]),
    ("runtime", ["shell/runtime", "shell/core", "shell/page"]),
    ("plugin", ["shell/plugins/*"]),
    ("backend", ["shell/backend/*"]),
    ("config", ["config"]),
    ("program", ["src", "page"]),
]

# What each layer may include besides its own files, one rule a line, with the reason.
RULES = {
    "web": ([], "web primitives know nothing above them"),
    "platform": (["web"], "platform utilities serve every layer and use none of them"),
    "seam": (["web", "platform"], "the plain values through which the runtime and a backend meet"),
    "acl": (["web", "platform", "seam"], "access control knows no bridge, runtime or facility"),
    "bridge": (["web", "platform", "seam", "acl"],
               "the bridge sees the application only through its own CommandHost"),
    "runtime": (["web", "platform", "seam", "acl", "bridge"],
                "the runtime and core facilities know no plugin, backend or product"),
    "plugin": (["web", "platform", "seam", "acl", "bridge", "runtime"],
               "a plugin knows no other plugin, no backend's inside and no product"),
    "backend": (["web", "platform", "seam"],
                "a backend knows no plugin, bridge or product: only the seam"),
    "config": (["web", "platform", "seam", "acl", "bridge", "runtime", "plugin"],
               "the product's configuration knows the shell but no backend's inside"),
    "program": (["web", "platform", "seam", "acl", "bridge", "runtime", "plugin", "config"],
                "the program builds on everything but a backend's inside"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def layer_of(path):
    """(layer, part) of a path relative to the root, or None when it is in no layer."""
    best = None
    for name, prefixes in LAYERS:
        for prefix in prefixes:
            family = prefix.endswith("/*")
            base = prefix[:-2] if family else prefix
            if path != base and not path.startswith(base + "/"):
                continue
            part = None
            if family:
                rest = path[len(base) + 1:].split("/")
                if len(rest) < 2:  # a file beside the parts, not in one
                    continue
                part = base + "/" + rest[0]
            if best is None or len(base) > best[2]:
                best = (name, part, len(base))
    return None if best is None else best[:2]


def included_path(root, source, text, quoted):
    """The project path an include names, or None for a header from outside the project."""
    if quoted:
        beside = (root / source).parent / text
        if beside.is_file() and not (root / text).is_file():
            return beside.resolve().relative_to(root.resolve()).as_posix()
    first = text.split("/", 1)[0]
    if first in CHECKED_FOLDERS or (root / first).is_dir() and "/" in text:
        return text
    return None if not quoted else text


def check(root):
    root = Path(root)
    problems = []
    for folder in CHECKED_FOLDERS:
        for file in sorted((root / folder).rglob("*")):
            if not file.is_file() or file.suffix not in SOURCE_SUFFIXES:
                continue
            source = file.relative_to(root).as_posix()
            own = layer_of(source)
            if own is None:
                problems.append(f"{source}:1: the file is in no layer; add its folder to LAYERS")
                continue
            allowed, reason = RULES[own[0]]
            lines = file.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                text = match.group(1) or match.group(2)
                target = included_path(root, source, text, match.group(1) is not None)
                if target is None:
                    continue
                where = f"{source}:{number}: includes {text}"
                other = layer_of(target)
                if other is None:
                    problems.append(f"{where}, which is in no layer of the tree")
                elif other[0] == own[0]:
                    if other[1] != own[1]:
                        problems.append(f"{where}: {own[1]} may not include {other[1]} ({reason})")
                elif other[0] not in allowed:
                    problems.append(f"{where}: {own[0]} may not include {other[0]} ({reason})")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
