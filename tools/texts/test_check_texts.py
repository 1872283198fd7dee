#!/usr/bin/env python3
"""Cases for check_texts.py, taken from how the viewer lays out a text.

Run:  python3 tools/texts/test_check_texts.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_texts import Checker  # noqa: E402


def check(data):
    c = Checker("t", data)
    c.run()
    return c


class LineCount(unittest.TestCase):
    def test_empty_file_is_one_line(self):
        self.assertEqual(check(b"").line_count, 1)

    def test_final_line_end_adds_no_line(self):
        self.assertEqual(check(b"ab\ncd\n").line_count, 2)

    def test_empty_line_between_counts(self):
        self.assertEqual(check(b"ab\n\ncd").line_count, 3)

    def test_eighty_columns_wrap_and_fault(self):
        c = check(b"x" * 80 + b"\r\nnext\r\n")
        self.assertEqual(c.line_count, 3)
        self.assertTrue(any("80 visible" in f[2] for f in c.faults))

    def test_seventy_nine_columns_fine(self):
        c = check(b"|07" + b"x" * 79 + b"\r\n")
        self.assertEqual(c.faults, [])
        self.assertEqual(c.max_vis, 79)

    def test_too_many_lines(self):
        c = check(b"|07\n" + b"a\n" * 5000)
        self.assertTrue(any("5000" in f[2] for f in c.faults))

    def test_4999_lines_fine(self):
        c = check(b"|07a\n" + b"a\n" * 4998)
        self.assertEqual(c.line_count, 4999)
        self.assertEqual(c.faults, [])


class Pipes(unittest.TestCase):
    def test_codes_take_no_columns(self):
        c = check(b"|14|17" + b"x" * 79 + b"\n")
        self.assertEqual(c.faults, [])

    def test_literal_pipe_takes_three_columns(self):
        c = check(b"|07" + b"x" * 77 + b"| g\n")
        self.assertEqual(c.max_vis, 80)
        self.assertTrue(c.faults)
        self.assertTrue(any("literal" in n[2] for n in c.notes))

    def test_24_is_literal(self):
        c = check(b"|07|24\n")
        self.assertEqual(c.max_vis, 3)

    def test_strtoint_forms_are_faults(self):
        for pair in (b" 7", b"$F", b"x1", b"%1", b"&7", b"+5", b"X9"):
            c = check(b"|07a |" + pair + b" b\n")
            self.assertTrue(c.faults, pair)

    def test_zero_forms_are_faults(self):
        for pair in (b" 0", b"x0", b"-0", b"$0"):
            self.assertTrue(check(b"|07|" + pair + b"\n").faults, pair)

    def test_pipe_at_line_end(self):
        self.assertTrue(check(b"|07a |\nbc\n").faults)
        self.assertTrue(check(b"|07a |x\nbc\n").faults)

    def test_shell_pipe_and_c_or_are_fine(self):
        c = check(b"|07ls | grep a; a ||b\n")
        self.assertEqual(c.faults, [])

    def test_pairs_read_as_the_document_reads_them(self):
        # the colour in the fault is the one the viewer's document took
        for pair, colour in ((b"$F", 15), (b"%1", 1), (b"+5", 5), (b"1a", None), (b"x1", 1)):
            c = check(b"|07a |" + pair + b" b\n")
            if colour is None:
                self.assertTrue(any("literal" in n[2] for n in c.notes), pair)
            else:
                self.assertTrue(any("colour %d" % colour in f[2] for f in c.faults), pair)
        for pair in (b"7 ", b"24"):
            c = check(b"|07a |" + pair + b" b\n")
            self.assertEqual(c.faults, [], pair)
            self.assertTrue(any("literal" in n[2] for n in c.notes), pair)


class Controls(unittest.TestCase):
    def test_tab(self):
        self.assertTrue(check(b"|07a\tb\n").faults)

    def test_sgr_is_fine_and_zero_width(self):
        c = check(b"\x1b[1;33m" + b"x" * 79 + b"\x1b[0m\n")
        self.assertEqual(c.faults, [])

    def test_cursor_move_and_clear(self):
        self.assertTrue(check(b"|07\x1b[5Cx\n").faults)
        self.assertTrue(check(b"|07\x1b[2Jx\n").faults)

    def test_form_feed(self):
        self.assertTrue(check(b"|07a\x0cb\n").faults)

    def test_ctrl_z_in_the_middle(self):
        self.assertTrue(check(b"|07a\n\x1amore\n").faults)
        self.assertEqual(check(b"|07a\n\x1a").faults, [])

    def test_bare_cr(self):
        self.assertTrue(check(b"|07abc\rd\n").faults)
        self.assertEqual(check(b"|07abc\r\nd\r\n").faults, [])


if __name__ == "__main__":
    unittest.main()
