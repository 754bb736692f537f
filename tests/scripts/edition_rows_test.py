"""The editions' main files open with the same labelled rows as the README's table of the
editions, row for row and word for word, so that neither can change without the other."""
import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LABELS = ["Started by", "Ends on", "Frame rate", "Settings", "A bad value", "Pacing"]
# The README's columns, left to right, and the main file of each.
MAIN_FILES = ["app/Cosmara.cpp", "x11/main.cpp", "wayland/main.cpp", "web/page.js"]


def plain(text):
    """The words of a row, whatever its markup and line breaks."""
    return " ".join(text.replace("`", "").split())


def readme_rows(text):
    """{label: [cell per edition]} from the README's table whose header names the four
    editions."""
    lines = text.splitlines()
    for at, line in enumerate(lines):
        if line.startswith("| |") and "Windows" in line and "Web" in line:
            break
    else:
        raise AssertionError("README.md has no table of the editions")
    rows = {}
    for line in lines[at + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        rows[plain(cells[0]).capitalize()] = [plain(cell) for cell in cells[1:]]
    return rows


def opening_rows(text):
    """{label: text} from the rows of a file's opening comment: a line "//   Label  text",
    continued on the lines below it indented further."""
    rows, label = {}, None
    pattern = re.compile(r"//   (" + "|".join(map(re.escape, LABELS)) + r")  +(\S.*)$")
    for line in text.splitlines():
        if not line.startswith("//"):
            break
        match = pattern.match(line)
        if match:
            label = match.group(1)
            rows[label] = match.group(2)
        elif label and re.match(r"//     +\S", line):
            rows[label] += " " + line[2:].strip()
        else:
            label = None
    return {name: plain(value) for name, value in rows.items()}


class EditionRows(unittest.TestCase):
    def test_the_readme_table_has_the_six_rows_for_the_four_editions(self):
        rows = readme_rows((ROOT / "README.md").read_text())
        self.assertEqual(list(rows), LABELS)
        for label, cells in rows.items():
            self.assertEqual(len(cells), len(MAIN_FILES), label)

    def test_each_main_file_opens_with_the_readme_rows_of_its_edition(self):
        rows = readme_rows((ROOT / "README.md").read_text())
        for column, name in enumerate(MAIN_FILES):
            with self.subTest(file=name):
                found = opening_rows((ROOT / name).read_text())
                self.assertEqual(list(found), LABELS, "the rows or their order")
                for label in LABELS:
                    self.assertEqual(found[label], rows[label][column], label)

    def test_rows_are_read_across_lines_and_end_where_the_comment_or_table_ends(self):
        comment = ("//   Started by   the browser; Full\n//                screen\n// Beside those:\n"
                   "//   - not a row\n//   Ends on      a key\n#include <x>\n//   Pacing  late\n")
        self.assertEqual(opening_rows(comment), {"Started by": "the browser; Full screen", "Ends on": "a key"})
        table = "| | Windows | Web |\n|---|---|---|\n| started by | `x`  one | two |\n\n| pacing | a | b |\n"
        self.assertEqual(readme_rows(table), {"Started by": ["x one", "two"]})
        self.assertRaises(AssertionError, readme_rows, table.replace("Windows", "A"))


if __name__ == "__main__":
    unittest.main()
