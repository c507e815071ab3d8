"""The include-order check on small trees of its own: a clean one, one with a planted
upward include, one with an include beside the library's own order, and a cycle."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "check-include-order.py")

LIBRARIES = """
    # vl_add_library(vl_ignored DIRECTORY commented DEPENDS vl_high) is a comment.
    vl_add_library(vl_low  DIRECTORY low)
    vl_add_library(vl_mid  DIRECTORY mid  DEPENDS vl_low vl_resources)
    vl_add_library(vl_side DIRECTORY side DEPENDS vl_low)
    vl_add_library(vl_high DIRECTORY ui/high
                   DEPENDS vl_mid)
"""


class IncludeOrderCheckTest(unittest.TestCase):
    def make_tree(self, libraries, files):
        root = tempfile.mkdtemp()
        self.addCleanup(subprocess.call, ["rm", "-rf", root])
        os.makedirs(os.path.join(root, "src"))
        with open(os.path.join(root, "src", "CMakeLists.txt"), "w") as cmake:
            cmake.write(textwrap.dedent(libraries))
        for path, text in files.items():
            full = os.path.join(root, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as source:
                source.write(textwrap.dedent(text))
        return root

    def run_check(self, root):
        result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def clean_files(self):
        return {
            "low/a/Low.h": "#pragma once\n#include <vector>\n",
            "mid/b/Mid.h": '#include "low/a/Low.h"\n#include <VLResources.h>\n',
            "ui/high/c/High.cpp": '#include "ui/high/c/High.h"\n#include "mid/b/Mid.h"\n#include <low/a/Low.h>\n',
            "side/d/Side.cpp": '#include "low/a/Low.h"\n',
        }

    def test_a_tree_that_includes_downward_passes(self):
        code, output = self.run_check(self.make_tree(LIBRARIES, self.clean_files()))
        self.assertEqual(code, 0, output)

    def test_a_planted_upward_include_fails_naming_its_file_and_line(self):
        cases = [
            ("low/a/Low.cpp", '#include "low/a/Low.h"\n\n#include "mid/b/Mid.h"\n', "src/low/a/Low.cpp:3: vl_low includes mid/b/Mid.h"),
            ("mid/b/Mid.cpp", '  #  include <ui/high/c/High.h>\n', "src/mid/b/Mid.cpp:1: vl_mid includes ui/high/c/High.h"),
            # A library beside another is not below it either.
            ("ui/high/c/Other.cpp", '#include "side/d/Side.h"\n', "src/ui/high/c/Other.cpp:1: vl_high includes side/d/Side.h"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                files = self.clean_files()
                files[path] = text
                code, output = self.run_check(self.make_tree(LIBRARIES, files))
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_a_cycle_in_the_library_list_is_refused(self):
        cyclic = """
            vl_add_library(vl_low DIRECTORY low DEPENDS vl_mid)
            vl_add_library(vl_mid DIRECTORY mid DEPENDS vl_low)
        """
        code, output = self.run_check(self.make_tree(cyclic, {"low/a/Low.h": "\n"}))
        self.assertEqual(code, 2, output)
        self.assertIn("cycle", output)

    def test_the_project_itself_keeps_the_order(self):
        code, output = self.run_check(os.path.dirname(os.path.dirname(SCRIPT)))
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
