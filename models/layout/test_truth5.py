#!/usr/bin/env python3
"""Where manual truth 5 joins and cuts (data.truth5): a monospaced name over
its indented description, and line-numbered listings cut at empty rows.
    /usr/bin/python3 -m unittest test_truth5    (from models/layout)"""
import unittest

import numpy as np

import data
from layouts import TEXT

H, PITCH = 10.0, 14.0  # line height and spacing, pixels


def page(rows, blocks):
    """(regions, lines, types) of a page from rows (x1, x2, row, mono,
    number, alone), the row counted in pitches from the top, and blocks
    given as the lists of rows' indices whose lines they join."""
    lines = np.array([[x1, 100 + r * PITCH, x2, 100 + r * PITCH + H, 0, 3] for x1, x2, r, *_ in rows], np.float32)
    types = np.array([[m, n, a] for *_, m, n, a in rows], np.float32)
    regions = [[TEXT, *lines[ids, :2].min(0), *lines[ids, 2:4].max(0)] for ids in blocks]
    return np.array(regions, np.float32), lines, types


def spans(regions):
    """Each text block as the rows it covers (first, last)."""
    return sorted((int(round((y1 - 100) / PITCH)), int(round((y2 - H - 100) / PITCH)))
                  for _, _, y1, _, y2 in regions)


class Names(unittest.TestCase):
    def test_entries(self):
        # The name at x 100, a description indented under it; a paragraph
        # lower on the page gives a one-row description its spacing.
        name, tag = (100, 200, 0, 1, -1, 0), (450, 500, 0, 0, -1, 0)
        two = [(150, 500, 1, 0, -1, 0), (150, 400, 2, 0, -1, 0)]
        para = [(100, 500, 10, 0, -1, 0), (100, 500, 11, 0, -1, 0)]
        cases = [
            ("name over its description", [name] + two, [[0], [1, 2]], [(0, 2)]),
            ("one-row description, its spacing the page's", [name, two[0]], [[0], [1]], [(0, 1)]),
            ("name in the text type", [(100, 200, 0, 0, -1, 0)] + two, [[0], [1, 2]], [(0, 0), (1, 2)]),
            ("description not indented", [name, (100, 500, 1, 0, -1, 0), (100, 400, 2, 0, -1, 0)], [[0], [1, 2]],
             [(0, 0), (1, 2)]),
            ("a blank between them", [name, (150, 500, 2, 0, -1, 0), (150, 400, 3, 0, -1, 0)], [[0], [1, 2]],
             [(0, 0), (2, 3)]),
            ("a signature with its tag on its row", [name, tag] + two, [[0], [1], [2, 3]], [(0, 0), (0, 0), (1, 2)]),
        ]
        for title, rows, blocks, want in cases:
            with self.subTest(title):
                n = len(rows)
                got = data.truth5(*page(rows + para, blocks + [[n, n + 1]]))[0]
                self.assertEqual(spans(got), sorted(want + [(10, 11)]))


def listing(numbers, code_mono=1, prose_first=False):
    """Rows of a numbered listing: None for an empty row (its number alone)."""
    rows = [(100, 400, 0, 0, -1, 0)] if prose_first else []
    for k, n in enumerate(numbers, len(rows)):
        empty = n is None
        rows.append((100, 110 if empty else 300 + 10 * (k % 3), k, 0 if empty else code_mono, 20 + k, int(empty)))
    return rows


class Listings(unittest.TestCase):
    def test_cuts(self):
        cases = [
            # pdftotext's cuts at each change of indent are mended; the empty rows 3 and 6 end their pieces.
            ("cut only at empty rows", listing([1, 1, 1, None, 1, 1, None, 1]), [[0, 1], [2, 3], [4], [5, 6, 7]],
             [(0, 3), (4, 6), (7, 7)]),
            ("prose joined to the first row is parted", listing([1, 1, 1, 1], prose_first=True), [[0, 1], [2, 3, 4]],
             [(0, 0), (1, 4)]),
            ("numbered prose is left as it is", listing([1, 1, 1, 1], code_mono=0), [[0, 1], [2, 3]], [(0, 1), (2, 3)]),
            ("two numbered rows are no listing", listing([1, 1]), [[0], [1]], [(0, 0), (1, 1)]),
        ]
        for title, rows, blocks, want in cases:
            with self.subTest(title):
                got = data.truth5(*page(rows, blocks))[0]
                self.assertEqual(spans(got), want)

    def test_numbered_rows_inside_a_listing_stay_its_own(self):
        # A data frame printed inside a session: code lines without numbers above and below.
        rows = [(100, 300, 0, 1, -1, 0)] + [(100, 300, k, 1, k, 0) for k in (1, 2, 3)] + [(100, 300, 4, 1, -1, 0)]
        got = data.truth5(*page(rows, [[0, 1, 2, 3, 4]]))[0]
        self.assertEqual(spans(got), [(0, 4)])


if __name__ == "__main__":
    unittest.main()
