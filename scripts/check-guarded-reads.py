#!/usr/bin/env python3
"""Checks that src/ opens files from outside only through the guarded reader.

JUCE's direct ways of opening a file (FileInputStream, File::createInputStream,
URL::createInputStream, loadFileAsString, loadFileAsData, an AudioFormatManager's
createReaderFor on a file, a format's createMemoryMappedReader) block on a FIFO, read a
device without end and read any size. Outside input goes through
foundation/files/VLGuardedFileReader (readBinary, readText, readXml), or checks
VLGuardedFileReader::isRegularFile first where a stream must be opened. Each direct open
that remains is listed below with why it is safe; any other is reported with its file and
line.

    check-guarded-reads.py [--root REPO]

Exits 0 when every direct open is listed, 1 when one is not.
"""

import argparse
import os
import re
import sys

OPEN = re.compile(r"\bFileInputStream\b|\bcreateInputStream\s*\(|\bloadFileAsString\s*\(|\bloadFileAsData\s*\("
                  r"|\bcreateMemoryMappedReader\s*\(|\bcreateReaderFor\s*\(\s*(?:file|\w+File)\s*\)")

# (file under src/, how many direct opens it may hold): why each is safe.
ALLOWED = {
    ("foundation/logging/VLLogger.cpp", 1): "the program's own log file",
    ("ui/shell/dialogs/VLConsoleLogModal.cpp", 1): "the program's own log file",
    ("processor/loading/VLFileManagerPresetApply.cpp", 1): "URLs that are no local file; local ones are read guarded",
    ("processor/library/VLFileManagerLibraries.cpp", 1): "the archive, after isRegularFile",
    ("store/download/VLOnlineManagerInstall.cpp", 1): "the downloaded archive, after isRegularFile",
    ("engine/oscillators/VLWavetableFile.cpp", 1): "after isRegularFile",
    ("engine/samples/VLWaveCacheFile.cpp", 1): "the chunk check's stream, which is opened after isRegularFile",
    ("foundation/files/VLAudioFileChunks.h", 1): "the stream for audio readers, opened after isRegularFile",
    ("foundation/files/VLAudioFileChunks.cpp", 5): "the stream for audio readers and its probe, after isRegularFile",
}


def strip_comments(line):
    return line.split("//", 1)[0]


def find_opens(src):
    """Every direct open: relative path -> list of (line number, text)."""
    found = {}
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            if relative.startswith("foundation/files/VLGuardedFileReader."):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code = strip_comments(line)
                    if OPEN.search(code):
                        found.setdefault(relative, []).append((number, line.strip()))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()

    allowed = {path: count for (path, count) in ALLOWED}
    problems = []

    for relative, opens in sorted(find_opens(os.path.join(args.root, "src")).items()):
        if len(opens) > allowed.get(relative, 0):
            for number, text in opens:
                problems.append(f"src/{relative}:{number}: opens a file without the guarded reader: {text}")

    for line in problems:
        print(line)

    if problems:
        print("Read outside input through foundation/files/VLGuardedFileReader, or check "
              "VLGuardedFileReader::isRegularFile first and list the open in scripts/check-guarded-reads.py.")
        return 1

    return 0


if __name__ == "__main__":
    sys.exit(main())
