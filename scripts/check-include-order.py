#!/usr/bin/env python3
"""Checks that the libraries under src/ include one way.

The order is the one src/CMakeLists.txt lists: each vl_add_library names its folder and
the libraries it depends on. A file of a library may include headers of its own library
and of the libraries it depends on, directly or through them; an include of any other
library's header (one above it, or beside it) is reported with its file and line.

    check-include-order.py [--root REPO]

Exits 0 when every include keeps the order, 1 when one does not, 2 when the library
list cannot be read.
"""

import argparse
import os
import re
import sys

LIBRARY = re.compile(r"vl_add_library\s*\(\s*(\w+)\s+DIRECTORY\s+(\S+)((?:\s+DEPENDS(?:\s+[\w:]+)+)?)\s*\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c", ".mm")


def read_libraries(cmake_text):
    """The libraries in the order listed: name -> (folder, direct dependencies)."""
    # Comments may name vl_add_library too; only code counts.
    code = "\n".join(line.split("#", 1)[0] for line in cmake_text.splitlines())
    libraries = {}
    for name, folder, depends in LIBRARY.findall(code):
        names = depends.split()[1:] if depends.strip() else []
        libraries[name] = (folder.strip("/"), names)
    return libraries


def reachable(libraries):
    """For each library, every library it may include: itself and all it depends on."""
    allowed = {}

    def visit(name, trail):
        if name in allowed:
            return allowed[name]
        if name in trail:
            raise ValueError("the libraries depend on each other in a cycle: " + " -> ".join(trail + [name]))
        below = {name}
        for dependency in libraries[name][1]:
            if dependency in libraries:
                below |= visit(dependency, trail + [name])
        allowed[name] = below
        return below

    for name in libraries:
        visit(name, [])
    return allowed


def library_of(path, folders):
    """The library whose folder holds a path relative to src/, or None."""
    best = None
    for folder, name in folders.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, name)
    return best[1] if best else None


def check(root):
    src = os.path.join(root, "src")
    with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as cmake:
        libraries = read_libraries(cmake.read())
    if not libraries:
        raise ValueError("src/CMakeLists.txt lists no vl_add_library")
    allowed = reachable(libraries)
    folders = {folder: name for name, (folder, _) in libraries.items()}

    problems = []
    for name, (folder, _) in libraries.items():
        for directory, _, files in os.walk(os.path.join(src, folder)):
            for file in sorted(files):
                if not file.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(directory, file)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = library_of(match.group(1), folders)
                        if included is not None and included not in allowed[name]:
                            problems.append("%s:%d: %s includes %s, a header of %s, which is not below it"
                                            % (os.path.relpath(path, root), number, name, match.group(1), included))
    return problems


def main():
    parser = argparse.ArgumentParser(description="Checks that the libraries under src/ include one way.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the repository (default: the one holding this script)")
    arguments = parser.parse_args()

    try:
        problems = check(arguments.root)
    except (OSError, ValueError) as error:
        print("check-include-order: %s" % error, file=sys.stderr)
        return 2

    for problem in problems:
        print(problem)
    if problems:
        print("check-include-order: %d include(s) reach a library that is not below the one including it." % len(problems))
        return 1
    print("check-include-order: every library includes only itself and the libraries below it.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
