#!/usr/bin/env python3
"""Which text regions the trim drops as lying inside another (export.Trimmed's
nested rule), on a page of ruled-off lines of ink.
    /usr/bin/python3 -m unittest test_trim    (from models/layout)"""
import unittest

import torch

from export import Trimmed, trim_options
from layouts import HEADING, TABLE, TEXT

SIDE = 800


class Rows(torch.nn.Module):
    """Stands in for the net: the same rows for any page."""

    def __init__(self, rows):
        super().__init__()
        self.rows = torch.tensor(rows, dtype=torch.float32)

    def forward(self, image, im_shape, scale_factor):
        return self.rows.clone()


def page():
    """Lines of ink 8 pixels high every 20 from y 100 to 500, x 100 to 600."""
    image = torch.ones(1, 3, SIDE, SIDE)
    for y in range(100, 500, 20):
        image[:, :, y:y + 8, 100:600] = 0.0
    return image


def kept(rows, switch):
    """Which rows keep a score after the trim."""
    model = Trimmed(Rows(rows), **trim_options(switch)).eval()
    with torch.no_grad():
        out = model(page(), torch.tensor([[SIDE * 1.0, SIDE * 1.0]]), torch.ones(1, 2))
    return [bool(s > 0) for s in out[:, 1]]


OUTER = [95, 95, 605, 505]        # every line
INNER = [95, 175, 605, 245]       # lines at 180 to 240
OUT_BELOW = [95, 175, 605, 605]   # those and blank paper under the last line: trims to them
HALF = [95, 95, 605, 305]         # the upper half


class NestedTest(unittest.TestCase):
    def test_cases(self):
        # (what, rows, kept with the nested share 0.9, with "any" too, with a score margin of 0.05 and a
        # least area share of 0.2 instead)
        cases = [
            ("worse region inside a better one", [[TEXT, 0.6, *OUTER], [TEXT, 0.35, *INNER]],
             [True, True], [True, False], [True, False], [True, True]),
            ("better region inside a worse one", [[TEXT, 0.41, *OUTER], [TEXT, 0.43, *INNER]],
             [True, True], [True, True], [True, False], [True, True]),
            ("a little better, half the worse one", [[TEXT, 0.41, *OUTER], [TEXT, 0.43, *HALF]],
             [True, True], [True, True], [True, False], [True, False]),
            ("clearly better, half the worse one", [[TEXT, 0.38, *OUTER], [TEXT, 0.62, *HALF]],
             [True, True], [True, True], [True, False], [True, True]),
            ("inside only once trimmed to its ink", [[TEXT, 0.6, *OUTER], [TEXT, 0.35, *OUT_BELOW]],
             [True, True], [True, False], [True, False], [True, False]),
            ("the same lines found as a heading and as text", [[HEADING, 0.5, *INNER], [TEXT, 0.4, *INNER]],
             [True, True], [True, False], [True, False], [True, False]),
            ("text inside a table stays", [[TABLE, 0.9, *OUTER], [TEXT, 0.4, *INNER]],
             [True, True], [True, True], [True, True], [True, True]),
            ("a table inside text stays", [[TEXT, 0.9, *OUTER], [TABLE, 0.4, *INNER]],
             [True, True], [True, True], [True, True], [True, True]),
            ("an outer region the program does not keep", [[TEXT, 0.25, *OUTER], [TEXT, 0.4, *INNER]],
             [True, True], [True, True], [True, True], [True, True]),
            ("a region a fifth outside", [[TEXT, 0.6, 95, 95, 605, 205], [TEXT, 0.4, 95, 175, 605, 265]],
             [True, True], [True, True], [True, True], [True, True]),
        ]
        base = "--trim=x2,y2"
        for what, rows, off, nested, any_, margin in cases:
            with self.subTest(what):
                self.assertEqual(kept(rows, base), off)
                self.assertEqual(kept(rows, base + ",n0.9"), nested)
                self.assertEqual(kept(rows, base + ",n0.9,any"), any_)
                self.assertEqual(kept(rows, base + ",n0.9,m0.05,r0.2"), margin)


if __name__ == "__main__":
    unittest.main()
