"""The ink colour measure: under the true light it must read the colour of
pictures and stamps, not the camera's noise that dividing by a dim light
multiplies, and still see a field that is off over them. And the sets'
pages: drawn from text that the program's own files cannot change."""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import evaluate  # noqa: E402
from evaluate import data  # noqa: E402
import pages  # noqa: E402


def lit_page(rng):
    """Cream paper with a red and a blue block, half of it in a shadow at a
    quarter of the light, photographed with noise of 6 levels."""
    page = np.full((160, 160, 3), (236, 230, 214), np.float32)
    page[30:70, 20:140] = (200, 40, 40)
    page[100:140, 20:140] = (40, 60, 170)
    light = np.full(page.shape, 0.9, np.float32)
    light[:, :80] = 0.25
    photo = np.clip(page * light + rng.normal(0, 6, page.shape), 0, 255).astype(np.uint8)
    return photo, page.astype(np.uint8), light


class InkColour(unittest.TestCase):
    def test_reads_the_colour_not_the_noise(self):
        photo, unlit, light = lit_page(np.random.default_rng(3))
        paper, colour = evaluate.masks(unlit)
        self.assertGreater(colour.sum(), 5000)
        reference = evaluate.render(unlit, np.ones_like(light))
        darker_over_ink = light * np.where(colour[..., None], 0.75, 1.0)
        cases = (("the true light", light, 0, 4),
                 ("a field 15 % too bright", light * 1.15, 6, 99),
                 ("a field that dims with the pictures", darker_over_ink, 6, 99))
        for name, field, low, high in cases:
            with self.subTest(name):
                de = evaluate.ink_de(evaluate.render(photo, field), reference, colour)
                self.assertTrue(low < de < high, de)
        # Per pixel, the noise alone put the true light near the bar.
        out = evaluate.render(photo, light)
        per_pixel = np.linalg.norm(evaluate.lab(out)[colour] - evaluate.lab(reference)[colour], axis=-1).mean()
        self.assertGreater(per_pixel, 5)


class SetText(unittest.TestCase):
    def setUp(self):
        self.kept = pages.LATIN, pages.CHINESE, pages.HANZI

    def tearDown(self):
        pages.LATIN, pages.CHINESE, pages.HANZI = self.kept

    def test_validation_text_does_not_follow_the_live_files(self):
        # As if the translation files had grown since the set was frozen.
        pages.CHINESE = pages.CHINESE + ["新加的界面文字"]
        data.pin_text(False)
        self.assertNotIn("新加的界面文字", pages.CHINESE)
        self.assertEqual(len(pages.CHINESE), 5414)  # the set's text as frozen
        first = pages.text_page(np.random.default_rng(9701))
        pages.CHINESE = pages.CHINESE[::-1]
        data.pin_text(False)
        np.testing.assert_array_equal(pages.text_page(np.random.default_rng(9701)), first)


if __name__ == "__main__":
    unittest.main()
