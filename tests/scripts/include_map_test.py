"""scripts/include-map.py on small trees of its own: a tree whose arrows all point
down passes, and each way of breaking the layers is named and fails."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts/include-map.py"


def run_on(files):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        done = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True,
                              timeout=60)
        return done.returncode, done.stdout


SOUND = {
    "framework/system/Strings.h": "#pragma once\n",
    "framework/graphics/Rect.h": '#include "system/Strings.h"\n',
    "framework/graphics/Bitmap.h": '#include "Rect.h"\n#include "../system/Strings.h"\n#include <vector>\n',
    "engine/Field.h": '#include "graphics/Rect.h"\n#include "engine/Rules.h"\n',
    "engine/Rules.h": "#pragma once\n",
    "hack/Pacing.h": '#include "engine/Rules.h"\n',
    "x11/Driver.cpp": '#include "hack/Pacing.h"\n#include "x11/Driver.h"\n#include "wayland-client.h"\n',
    "x11/Driver.h": "#pragma once\n",
    "wayland/Surface.cpp": '#include "hack/Pacing.h"\n',
    "app/Main.cpp": '#include "forms/Form.h"\n',
    "forms/Form.h": '#include "engine/Field.h"\n',
}


class IncludeMap(unittest.TestCase):
    def test_a_tree_whose_arrows_point_down_passes(self):
        code, out = run_on(SOUND)
        self.assertEqual(code, 0, out)
        for arrow in ("framework/graphics -> framework/system (2)", "x11 -> hack (1)", "app -> forms (1)",
                      "engine -> framework/graphics (1)"):
            self.assertIn(arrow, out)
        self.assertIn("Arrows up or across the layers: 0", out)
        self.assertIn("Circles: 0", out)

    def test_each_wrong_arrow_is_named_with_its_line(self):
        cases = [
            ("the engine reaching a front end", "engine/Field.h", '#include "x11/Driver.h"\n', "engine -> x11"),
            ("the shared folder reaching a front end", "hack/Pacing.h", '#include "x11/Driver.h"\n',
             "hack -> x11"),
            ("one front end including another's", "wayland/Surface.cpp", '#include "x11/Driver.h"\n',
             "wayland -> x11"),
            ("graphics reaching the engine", "framework/graphics/Rect.h", '#include "engine/Rules.h"\n',
             "framework/graphics -> engine"),
            ("the product reaching the tests", "engine/Rules.h", '#include "tests/unit/Picture.h"\n',
             "engine -> tests"),
        ]
        for why, name, text, arrow in cases:
            with self.subTest(why):
                files = dict(SOUND, **{name: text})
                files.setdefault("tests/unit/Picture.h", "#pragma once\n")
                code, out = run_on(files)
                self.assertEqual(code, 1, out)
                wrong = out.split("Arrows up or across the layers:")[1].split("Circles:")[0]
                self.assertIn(arrow, wrong)
                self.assertIn(f"{name}:1 includes", wrong)

    def test_a_circle_is_named(self):
        files = dict(SOUND, **{"framework/system/Strings.h": '#include "graphics/Rect.h"\n'})
        code, out = run_on(files)
        self.assertEqual(code, 1, out)
        self.assertIn("Circles: 1\n  framework/graphics <-> framework/system", out)


if __name__ == "__main__":
    unittest.main()
