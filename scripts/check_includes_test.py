#!/usr/bin/python3
"""The include check on small trees of its own (the ctest include_layers_check): an include up the
graph, one beside it and one into a test folder's neighbour fail with their line; includes down
the graph, of a module's own folder and of tests/support pass; a cycle or an unknown name in
layers.txt is refused before any file is read."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

LAYERS = """\
eng/core
eng/draw     eng/core
eng/sound    eng/core
game         eng
app          game
tests/support game
"""


def run(files, layers=LAYERS):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "layers.txt"), "w") as f:
            f.write(layers)
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


BASE = {
    "eng/core/node.h": "#pragma once\n",
    "eng/draw/camera.h": '#include "eng/core/node.h"\n',
    "eng/sound/clip.h": '#include "eng/core/node.h"\n#include <vector>\n',
    "game/board.cpp": '#include "eng/draw/camera.h"\n#include "eng/sound/clip.h"\n',
    "app/main.cpp": '#include "game/board.cpp"\n#include "eng/core/node.h"\n',
    "tests/support/fixture.h": '#include "game/board.cpp"\n',
    "tests/game/board_test.cpp": '#include "support/fixture.h"\n#include "game/board.cpp"\n',
}


class IncludeCheckTest(unittest.TestCase):
    def test_includes_down_the_graph_pass(self):
        status, out = run(BASE)
        self.assertEqual(status, 0, out)
        self.assertIn("7 files keep to layers.txt", out)

    def test_includes_against_the_graph_fail_with_their_line(self):
        cases = [
            ("eng/core/node.cpp", '#include "eng/draw/camera.h"\n',
             'eng/core/node.cpp:1: eng/core may not include eng/draw/camera.h (eng/draw)'),
            ("eng/draw/sprite.cpp", '// a picture\n#include "eng/sound/clip.h"\n',
             'eng/draw/sprite.cpp:2: eng/draw may not include eng/sound/clip.h (eng/sound)'),
            ("game/rules.cpp", '#include "app/main.cpp"\n',
             'game/rules.cpp:1: game may not include app/main.cpp (app)'),
            ("tests/eng/core/node_test.cpp", '#include "game/board.cpp"\n',
             'tests/eng/core/node_test.cpp:1: tests/eng/core may not include game/board.cpp (game)'),
        ]
        for path, text, line in cases:
            with self.subTest(path=path):
                status, out = run({**BASE, path: text})
                self.assertEqual(status, 1, out)
                self.assertIn(line, out)

    def test_a_bad_table_is_refused(self):
        for layers, says in [(LAYERS.replace("eng/core\n", "eng/core game\n"), "has a cycle"),
                             (LAYERS + "tools nothing\n", "names nothing, which is not declared")]:
            with self.subTest(says=says):
                status, out = run(BASE, layers)
                self.assertNotEqual(status, 0, out)
                self.assertIn(says, out)


if __name__ == "__main__":
    unittest.main()
