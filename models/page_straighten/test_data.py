#!/usr/bin/env python3
"""The generator's label is the warp it drew: remapping the bent picture with
it, as the program does, gives the flat page back; a flat page's label is
the identity; the line measure finds a bend and none on a straightened page.
    /usr/bin/python3 -m unittest test_data    (from models/page_straighten)"""
import unittest

import cv2
import numpy as np

import data


def ruled_page(h=900, w=640):
    page = np.full((h, w, 3), 235, np.uint8)
    for y in range(60, h - 60, 30):
        cv2.rectangle(page, (50, y), (w - 50, y + 8), (30, 30, 30), -1)
    for x in range(50, w - 50, 45):
        page[:, x:x + 3] = (235, 235, 235)  # word gaps
    return page


class LabelTest(unittest.TestCase):
    def test_the_label_undoes_each_kind_of_bend(self):
        page = ruled_page()
        for kind in ("curl", "book", "perspective", "mixed"):
            for seed in range(3):
                with self.subTest(kind=kind, seed=seed):
                    rng = np.random.default_rng([seed, 5])
                    d, _ = data.make_warp(rng, kind)
                    bent = data.bend(page, d, (120, 100, 80))
                    back = data.straighten(bent, data.forward(d))
                    inner = (slice(80, -80), slice(80, -80))
                    before = np.abs(bent[inner].astype(int) - page[inner]).mean()
                    after = np.abs(back[inner].astype(int) - page[inner]).mean()
                    # Interpolation blurs the rules' edges a little; the bend is gone.
                    self.assertLess(after, 8.0)
                    if before > 10:
                        self.assertLess(after, before / 3)

    def test_a_flat_page_is_its_own_label(self):
        page = ruled_page()
        identity = data.forward(None)
        self.assertEqual(identity[0, 319].tolist(), [1.0, 0.0])
        np.testing.assert_allclose(identity[5, 7], [7 / 319, 5 / 319], atol=1e-7)
        np.testing.assert_array_equal(data.bend(page, None, (0, 0, 0)), page)
        back = data.straighten(page, identity)
        self.assertLessEqual(np.abs(back[20:-20, 20:-20].astype(int) - page[20:-20, 20:-20]).max(), 1)


class LineMeasureTest(unittest.TestCase):
    def test_finds_the_bend_of_a_curl_and_none_once_straightened(self):
        page = ruled_page()
        lines = data.text_lines(page)
        self.assertGreater(len(lines), 20)

        def d(x, y):
            return 0 * x, 0.03 * np.sin(np.pi * x)
        bent = data.line_deviation(data.forward(None), d, lines)
        straight = data.line_deviation(data.forward(d), d, lines)
        # An arch of 0.03 over the lines: about half of it lies off their best straight line.
        self.assertGreater(min(b for b, _ in bent), 0.01)
        self.assertLess(max(b for b, _ in straight), 0.001)


if __name__ == "__main__":
    unittest.main()
