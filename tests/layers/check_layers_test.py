#!/usr/bin/env python3
"""The layer check on small trees: a clean one passes, each planted wrong include is reported."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).with_name("check_layers.py")

# A tree whose includes all follow the layer order.
CLEAN = {
    "shell/web/url.h": "",
    "shell/platform/error.h": "",
    "shell/backend/backend.h": '#include "shell/platform/error.h"\n#include "shell/web/url.h"\n',
    "shell/runtime/page_bridge.h": "",
    "shell/acl/registry.h": '#include "shell/web/url.h"\n',
    "shell/bridge/bridge.h": '#include "shell/acl/registry.h"\n#include "shell/backend/backend.h"\n',
    "shell/runtime/app.h": '#include "shell/bridge/bridge.h"\n#include <vector>\n',
    "shell/core/facility.cpp": '#include "shell/runtime/app.h"\n',
    "shell/plugins/opener/opener.h": '#include "shell/core/facility.h"\n#include "shell/runtime/app.h"\n',
    "shell/plugins/opener/opener.cpp": '#include "shell/plugins/opener/opener.h"\n',
    "shell/plugins/deep_link/link.h": '#include "shell/runtime/app.h"\n',
    "shell/backend/gtk/window.cpp": '#include "shell/backend/backend.h"\n#include "shell/runtime/page_bridge.h"\n'
                                    '#include "shell/backend/gtk/glib.h"\n#include <gtk/gtk.h>\n',
    "shell/backend/gtk/glib.h": "",
    "config/context.cpp": '#include "shell/plugins/opener/opener.h"\n#include "shell/backend/backend.h"\n',
    "src/main.cpp": '#include "config/context.h"\n#include "shell/plugins/deep_link/link.h"\n',
    "page/desktop.js": "// no includes\n",
}

# Each planted include: where it goes, what it includes, and what the report must say.
PLANTED = [
    ("shell/web/url.cpp", "shell/platform/error.h", "web may not include platform"),
    ("shell/acl/registry.cpp", "shell/bridge/bridge.h", "acl may not include bridge"),
    ("shell/bridge/bridge.cpp", "shell/runtime/app.h", "bridge may not include runtime"),
    ("shell/backend/gtk/window.cpp", "shell/plugins/opener/opener.h",
     "backend may not include plugin"),
    ("shell/backend/gtk/window.cpp", "shell/bridge/bridge.h", "backend may not include bridge"),
    ("shell/backend/gtk/window.cpp", "config/context.h", "backend may not include config"),
    ("shell/plugins/opener/opener.cpp", "shell/backend/gtk/glib.h",
     "plugin may not include backend"),
    ("shell/plugins/opener/opener.cpp", "shell/plugins/deep_link/link.h",
     "shell/plugins/opener may not include shell/plugins/deep_link"),
    ("shell/runtime/app.cpp", "config/context.h", "runtime may not include config"),
    ("shell/core/facility.cpp", "src/main.h", "runtime may not include program"),
    ("config/context.cpp", "src/main.h", "config may not include program"),
    ("src/main.cpp", "shell/backend/gtk/glib.h", "program may not include backend"),
    ("shell/runtime/app.cpp", "tests/support/fixture.h", "which is in no layer"),
]


def plant(root, files):
    for path, text in files.items():
        file = root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.write_text(text)


def run_checker(root):
    return subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True,
                          text=True)


class LayerCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            plant(Path(folder), CLEAN)
            result = run_checker(folder)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, "")

    def test_each_planted_include_fails_with_file_line_and_rule(self):
        for source, target, rule in PLANTED:
            with self.subTest(source=source, target=target), \
                    tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                plant(root, CLEAN)
                (root / target).parent.mkdir(parents=True, exist_ok=True)
                (root / target).touch()
                with open(root / source, "a") as file:
                    file.write(f'\n// below the others\n  #  include "{target}"\n')
                result = run_checker(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                line = len((root / source).read_text().splitlines())
                reported = result.stdout.splitlines()
                self.assertEqual(len(reported), 1, result.stdout)
                self.assertTrue(reported[0].startswith(f"{source}:{line}: includes {target}"),
                                reported[0])
                self.assertIn(rule, reported[0])

    def test_angle_includes_of_the_project_are_checked_too(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            plant(root, CLEAN)
            (root / "shell/acl/more.cpp").write_text("#include <shell/runtime/app.h>\n")
            result = run_checker(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("shell/acl/more.cpp:1: includes shell/runtime/app.h", result.stdout)

    def test_a_file_in_a_folder_of_no_layer_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            plant(root, CLEAN)
            plant(root, {"shell/newpart/thing.cpp": '#include "shell/web/url.h"\n'})
            result = run_checker(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("shell/newpart/thing.cpp:1: the file is in no layer", result.stdout)


if __name__ == "__main__":
    unittest.main()
