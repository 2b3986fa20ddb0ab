#!/usr/bin/env python3
"""How the export scripts' parity check compares detector rows
(parity.row_difference): kept rows matched by label and overlap, rows at the
keep threshold allowed to fall either side of it.
    /usr/bin/python3 -m unittest test_parity    (from models/common)"""
import math
import unittest

import numpy as np

from parity import row_difference

KEEP, MARGIN = 0.3, 0.02
A = [22, 0.90, 10, 10, 100, 40]
B = [21, 0.60, 10, 50, 200, 150]


def rows(*r):
    return np.array(r or np.zeros((0, 6)), np.float64).reshape(-1, 6)


class Rows(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("the same rows", rows(A, B), rows(A, B), (0.0, 0.0)),
            ("order does not matter", rows(A, B), rows(B, A), (0.0, 0.0)),
            ("a moved edge", rows(A), rows([22, 0.90, 10, 10, 100.25, 40]), (0.0, 0.25)),
            ("a moved score", rows(A), rows([22, 0.9005, 10, 10, 100, 40]), (0.0005, 0.0)),
            ("a kept row missing", rows(A, B), rows(A), (math.inf, math.inf)),
            ("a kept row of another label", rows(A), rows([21, *A[1:]]), (math.inf, math.inf)),
            ("a row kept on one side only, at the threshold", rows(A, [22, 0.305, 0, 0, 9, 9]),
             rows(A, [22, 0.295, 0, 0, 9, 9]), (0.0, 0.0)),
            ("rows the program drops are not compared", rows(A, [22, 0.1, 0, 0, 9, 9]), rows(A), (0.0, 0.0)),
        ]
        for name, expected, got, want in cases:
            with self.subTest(name):
                score, side = row_difference(expected, got, KEEP, MARGIN)
                self.assertAlmostEqual(score, want[0], places=6)
                self.assertAlmostEqual(side, want[1], places=6)

    def test_nearest_of_its_label_is_its_match(self):
        # Two text rows side by side: each is matched to its own, not its neighbour.
        left, right = [22, 0.8, 0, 0, 50, 20], [22, 0.8, 60, 0, 110, 20]
        score, side = row_difference(rows(left, right), rows(right, [22, 0.8, 0, 0, 50.5, 20]), KEEP, MARGIN)
        self.assertAlmostEqual(side, 0.5)


if __name__ == "__main__":
    unittest.main()
