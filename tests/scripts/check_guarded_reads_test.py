"""The guarded-reads check on this tree and on small trees of its own: direct opens
that are listed pass, a planted one is reported with its file and line."""

import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(REPO, "scripts", "check-guarded-reads.py")


class GuardedReadsCheckTest(unittest.TestCase):
    def make_tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(subprocess.call, ["rm", "-rf", root])
        for path, text in files.items():
            full = os.path.join(root, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as source:
                source.write(text)
        return root

    def run_check(self, root):
        result = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def test_this_tree_opens_outside_input_only_through_the_guarded_reader(self):
        code, output = self.run_check(REPO)
        self.assertEqual(code, 0, output)

    def test_listed_opens_comments_and_the_reader_itself_pass(self):
        root = self.make_tree({
            "foundation/logging/VLLogger.cpp": "auto t = file.loadFileAsString();\n",
            "foundation/files/VLGuardedFileReader.cpp": "juce::FileInputStream s (file);\n",
            "engine/x/Other.cpp": "// a juce::FileInputStream here would block on a FIFO\n",
        })
        self.assertEqual(self.run_check(root), (0, ""))

    def test_an_unlisted_open_or_one_more_than_listed_is_reported(self):
        cases = {
            "processor/import/VLNew.cpp": "    juce::FileInputStream stream (file);\n",
            "foundation/logging/VLLogger.cpp": "a = f.loadFileAsString();\nb = g.loadFileAsData (block);\n",
            "effects/x/VLIr.cpp": "reader.reset (formats.createReaderFor (file));\n",
            "ui/y/VLCover.cpp": "auto in = url.createInputStream (options);\n",
        }
        for path, text in cases.items():
            with self.subTest(path=path):
                code, output = self.run_check(self.make_tree({path: text}))
                self.assertEqual(code, 1, output)
                self.assertIn("src/" + path + ":", output)
                self.assertIn("opens a file without the guarded reader", output)


if __name__ == "__main__":
    unittest.main()
