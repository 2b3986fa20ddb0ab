"""The black-level labels against the program's rule: the lift the label
asks for must bring each wash's ink back to the clean page's, and the field
must be spread over the page as the program interpolates it."""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import black  # noqa: E402
from contract import axis_samples, spread_field  # noqa: E402


def lifted(q, k):
    """The program's black-level step on q (0..1) with k per pixel."""
    k = np.clip(k, 0, 0.5)
    return np.clip((q - k) / (1 - k), 0, 1)


def printed_page(ink):
    """Paper with a block of print of level `ink` and a soft edge around it."""
    page = np.full((60, 80, 3), 0.94, np.float32)
    page[20:40, 20:60] = ink
    page[19, 20:60] = page[40, 20:60] = (ink + 0.94) / 2
    return page


class Labels(unittest.TestCase):
    def test_each_wash_lifts_its_ink_back(self):
        rng = np.random.default_rng(1)
        for ink in (0.02, 0.15, 0.3):
            page = printed_page(ink)
            d = black.ink_level(page)
            self.assertAlmostEqual(d, ink, places=3)
            for kind in black.WASHES:
                toned, k = black.wash(rng, page, kind, d)
                with self.subTest(ink=ink, kind=kind):
                    self.assertTrue(black.LEVEL[0] - 1e-6 <= k.min() and k.max() <= black.LEVEL[1] + 1e-6)  # float32 cells
                    full = spread_field(k[..., None], *page.shape[:2])
                    core = toned[25:35, 25:55]
                    self.assertGreaterEqual(core.min(), black.WASHED_INK - 1e-4)
                    np.testing.assert_allclose(lifted(core, full[25:35, 25:55]), ink, atol=2e-3)
                    if kind == "faint":  # exact on every pixel, edges and paper too
                        np.testing.assert_allclose(lifted(toned, full), page, atol=2e-3)

    def test_dark_pages_ask_for_almost_nothing(self):
        rng = np.random.default_rng(2)
        page = printed_page(0.05)
        for _ in range(20):
            toned, k = black.wash(rng, page, "none", 0.05)
            self.assertLessEqual(k.max(), black.SLIGHT)
            self.assertLessEqual(np.abs(toned - page).max(), black.SLIGHT)


class Spreading(unittest.TestCase):
    def test_the_programs_axis_rule(self):
        # Output i samples u = i / (N - 1) * M - 0.5: the ends land half a
        # cell outside the grid and are held at its first and last cell.
        lower, upper, fraction = axis_samples(5, 20)
        np.testing.assert_array_equal(lower, [0, 4, 9, 14, 19])
        np.testing.assert_array_equal(upper, [1, 5, 10, 15, 19])
        np.testing.assert_allclose(fraction, [0.0, 0.5, 0.5, 0.5, 0.0])

    def test_a_field_spreads_bilinearly(self):
        field = np.zeros((2, 2, 1), np.float32)
        field[0, 1] = field[1, 1] = 1.0  # right column
        spread = spread_field(field, 3, 5)[..., 0]
        # Columns at u = -0.5, 0, 0.5, 1, 1.5, clamped to 0..1.
        np.testing.assert_allclose(spread[1], [0.0, 0.0, 0.5, 1.0, 1.0])
        np.testing.assert_allclose(spread[:, 2], [0.5, 0.5, 0.5])


if __name__ == "__main__":
    unittest.main()
