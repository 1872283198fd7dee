#!/usr/bin/env python3
"""Cases for vora-render and its reader (tools/render): what a screen and a
text come to, as the magazine plays and loads them.

Run:  python3 tools/render/test_render.py   (VORA_RENDER names the program)
"""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import render  # noqa: E402


class Screens(unittest.TestCase):
    # (bytes of a screen file, [(column, row, character code, attribute)], scrolls, clipped)
    CASES = [
        (b"\x1b[3;5HA", [(5, 3, 65, 7)], 0, 0),
        (b"\x1b[1;31mR|14Y|17B", [(1, 1, 82, 12), (2, 1, 89, 14), (3, 1, 66, 0x1E)], 0, 0),
        (b"|1", [(1, 1, 124, 7), (2, 1, 32, 7)], 0, 0),  # "|" drawn, the end cut short
        (b"ab\x1acd", [(1, 1, 97, 7), (3, 1, 32, 7)], 0, 0),   # Ctrl-Z ends the play
        (b"\x1b[25;1H\n", [], 1, 0),                          # LF on row 25 scrolls
        (b"\x1b[24;80HXY", [(80, 24, 88, 7)], 0, 1),           # Y in the pending-wrap column
        (b"\x1b[10;10H\x01", [(10, 10, 1, 7)], 0, 0),
    ]

    def test_cases(self):
        screens = render.render_data("screen", [c[0] for c in self.CASES])
        for (data, cells, scrolls, clipped), scr in zip(self.CASES, screens):
            with self.subTest(data=data):
                self.assertEqual(len(scr.cells), 25)
                self.assertTrue(all(len(r) == 80 for r in scr.cells))
                self.assertEqual((scr.scrolls, scr.clipped), (scrolls, clipped))
                for x, y, code, attr in cells:
                    self.assertEqual(scr.cells[y - 1][x - 1], (code, attr), (x, y))

    def test_rows_show_the_pc_glyphs(self):
        # the row line for the eye: 1, full block, light shade as the PC draws them
        with tempfile.NamedTemporaryFile(suffix=".ans") as tmp:
            tmp.write(b"\x01\xdb\xb0")
            tmp.flush()
            text = subprocess.run(render.command() + ["screen", render._tool_path(tmp.name)],
                                  capture_output=True, check=True).stdout.decode("utf-8")
        first = [ln for ln in text.split("\n") if ln.startswith("row ")][0]
        self.assertEqual(first[:7], "row \u263a\u2588\u2591")
        self.assertEqual(len(first), 4 + 80)

    def test_cursor_and_attribute_after_the_play(self):
        scr = render.play(b"\x1b[5;7H\x1b[0;1;32m")
        self.assertEqual(scr.cursor, (7, 5))
        self.assertEqual(scr.attr, 10)


class Texts(unittest.TestCase):
    def test_lines_and_cells(self):
        doc = render.load(b"|14ab\r\ncd\r\n")
        self.assertEqual(doc.line_count, 2)
        self.assertEqual(doc.lines[0][:3], [(ord("a"), 14), (ord("b"), 14), (0, 0)])
        self.assertEqual(doc.lines[1][:2], [(ord("c"), 14), (ord("d"), 14)])

    def test_line_ends_and_wrap(self):
        doc = render.load(b"x" * 81 + b"\nz")
        # the cursor before the LF: line 2, column 2 (the 81st x wrapped)
        self.assertEqual(doc.eols, [(81, "lf", 2, 2)])
        self.assertEqual(doc.end, (3, 2))
        self.assertEqual(doc.line_count, 3)

    def test_pipe_readings(self):
        # |07 a colour, |$F read as 15 by the document's number reading, |ab text
        doc = render.load(b"|07x|$Fy|abz")
        self.assertEqual(doc.pipes, {0: 7, 4: 15, 8: -1})
        self.assertEqual([c for c, _ in doc.lines[0][:6]], [ord(c) for c in "xy|abz"])

    def test_pipe_code_across_a_line_end(self):
        doc = render.load(b"a|\r\n12b")
        self.assertEqual(doc.pipes, {1: 12})
        self.assertEqual(doc.lines[1][0], (ord("b"), 12))

    def test_ctrl_z_stops_loading(self):
        doc = render.load(b"ab\x1acd")
        self.assertEqual(doc.stop, 2)
        self.assertEqual(doc.end, (1, 3))
        self.assertEqual(doc.lines[0][2], (0, 0))

    def test_empty_text_is_one_line(self):
        doc = render.load(b"")
        self.assertEqual((doc.line_count, doc.eols, doc.pipes, doc.stop), (1, [], {}, None))


class Program(unittest.TestCase):
    def test_a_missing_file_fails(self):
        with self.assertRaises(render.RenderError):
            render.render_files("screen", ["/nonexistent/screen.ans"])


if __name__ == "__main__":
    unittest.main()
