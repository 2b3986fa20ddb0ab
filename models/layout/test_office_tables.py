#!/usr/bin/env python3
"""The office table pages' truth: blocks read off the page's HTML with their
labels, and each block's box the ink inside its own fill.
    /usr/bin/python3 -m unittest test_office_tables    (from models/layout)"""
import re
import unittest

import numpy as np

import office_tables
from layouts import CAPTION, DOC_TITLE, HEADING, TABLE, TEXT


class Blocks(unittest.TestCase):
    def test_labels(self):
        body = ('<h2 style="text-align:center">清单</h2><h3>4. Experiments</h3><p>Some text.</p>'
                '<p style="text-align:center">Table 2: a caption.</p><table><tr><td>a</td></tr></table>'
                '<p><b>Sales by region</b></p><table><tr><td>b</td></tr></table>'
                '<p style="text-align:center">centred, no table after</p>'
                '<p style="font-size:20pt;text-align:left"><b>INVOICE</b></p>')
        self.assertEqual([b[0] for b in office_tables.blocks(body)],
                         [DOC_TITLE, HEADING, TEXT, CAPTION, TABLE, CAPTION, TABLE, TEXT, DOC_TITLE])

    def test_filled_page_colours_every_block_and_every_cell(self):
        doc = ('<html><body><p style="text-align:right">x</p><table><tr><th style="background:#4472c4;">h</th>'
               '<td>c</td></tr></table></body></html>')
        out = office_tables.filled(doc)
        first, second = ("#%02x%02x%02x" % office_tables.FILLS[k] for k in (0, 1))
        self.assertIn(f'text-align:right;background:{first};color:{first};', out)
        # The fill comes after a cell's own background, so it wins.
        self.assertIn(f'background:#4472c4;;background:{second};color:{second};', out)
        self.assertEqual(out.count(f"background:{second}"), 2)


class Drawn(unittest.TestCase):
    def test_figures_drawn_anew_in_the_text_only(self):
        # Digits of the style sheet and of the markup set the page: they stay.
        doc = ('<html><head><style>body { font-size: 11pt; }</style></head><body>'
               '<p style="margin:0.3em 0">No. 2026-0412</p>'
               '<table width="100%"><tr><td>4,800.00</td></tr></table></body></html>')
        out = office_tables.renumbered(doc, np.random.default_rng(3))
        keep = lambda text: re.sub(r">[^<]*<", "><", text.partition("<body>")[2])  # noqa: E731
        self.assertEqual(keep(out), keep(doc))
        self.assertEqual(out.partition("<body>")[0], doc.partition("<body>")[0])
        self.assertRegex(out, r">No\. \d{4}-\d{4}<.*>\d,\d{3}\.\d\d<")
        self.assertNotEqual(out, doc)

    def test_changed_cells(self):
        scored = "<table><tr><td>a</td><th>b</th><td>c</td></tr></table>"
        self.assertEqual(office_tables.changed_cells(scored, scored), 0)
        self.assertAlmostEqual(office_tables.changed_cells(scored.replace(">b<", ">x<"), scored), 1 / 3)
        self.assertEqual(office_tables.changed_cells("<p>no table</p>", scored), 1.0)


class Truth(unittest.TestCase):
    def page(self):
        """A ruled table whose fill stops a pixel inside its rules, and a line
        of text right under it whose glyphs reach into the table's two-pixel margin."""
        plain = np.full((60, 80, 3), 255, np.uint8)
        mask = plain.copy()
        mask[10:30, 10:70] = office_tables.FILLS[0]
        plain[9, 9:71] = plain[30, 9:71] = 0  # the rules, outside the fill
        plain[15:20, 20:30] = 0  # a cell's text
        plain[12:20, 60:68] = 230  # a light band: the table's, no text's ink
        mask[31:45, 10:70] = office_tables.FILLS[1]
        plain[31:40, 12:50] = 0  # the text under it, its top row at the table's margin
        return plain, mask

    def test_each_block_takes_its_own_ink(self):
        plain, mask = self.page()
        self.assertEqual(office_tables.truth(plain, mask, [TABLE, TEXT]),
                         [[TABLE, 9, 9, 71, 31], [TEXT, 12, 31, 50, 40]])

    def test_a_block_without_ink_is_left_out(self):
        plain, mask = self.page()
        plain[31:40] = 255
        self.assertEqual(office_tables.truth(plain, mask, [TABLE, TEXT]), [[TABLE, 9, 9, 71, 31]])


if __name__ == "__main__":
    unittest.main()
