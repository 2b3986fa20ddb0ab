"""The finger mask's loss: weighing pages by their skin band changes only
how much each page counts, and the pages a batch draws are the same
whether or not their bands are asked for."""
import os
import sys
import unittest

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
import train  # noqa: E402
from pages import PagePool  # noqa: E402


class Fixed(torch.nn.Module):
    """Answers fixed logits, whatever the page."""

    def __init__(self, logits):
        super().__init__()
        self.fixed = logits

    def logits(self, x):
        return self.fixed


def pages():
    # Two pages with a finger (one found, one missed) and one without.
    y = torch.zeros(3, 1, 16, 16)
    y[0, :, 4:10, 4:10] = 1
    y[1, :, 2:8, 8:14] = 1
    logits = torch.full_like(y, -4.0)
    logits[0, :, 4:10, 4:10] = 4.0
    return Fixed(logits), y


class BandLoss(unittest.TestCase):
    def test_equal_weights_are_the_per_page_loss(self):
        net, y = pages()
        plain, _ = train.loss_of(net, None, y, per_page=True)
        for w in (1.0, 2.5):
            with self.subTest(weight=w):
                weighed, _ = train.loss_of(net, None, y, per_page=True, weight=torch.full((3,), w))
                self.assertAlmostEqual(weighed.item(), plain.item(), places=5)

    def test_a_heavier_band_pulls_the_loss_to_its_pages(self):
        # The missed finger is a very light page: weighing that band up
        # raises the loss, down lowers it.
        net, y = pages()
        bands = ["light", "very_light", "none"]
        plain, _ = train.loss_of(net, None, y, per_page=True)
        heavy = train.page_weights(bands, train.band_weights("4,1,1,1,1,1", "--band-loss"))
        light = train.page_weights(bands, train.band_weights("0.25,1,1,1,1,1", "--band-loss"))
        self.assertEqual(heavy.tolist(), [1.0, 4.0, 1.0])
        self.assertGreater(train.loss_of(net, None, y, True, heavy)[0].item(), plain.item() + 0.05)
        self.assertLess(train.loss_of(net, None, y, True, light)[0].item(), plain.item() - 0.05)

    def test_weights_are_six_non_negative_numbers(self):
        for text in ("1,1,1", "1,1,1,1,1,-1", "0,0,0,0,0,0"):
            with self.subTest(text=text), self.assertRaises(SystemExit):
                train.band_weights(text, "--band-loss")
        self.assertIsNone(train.band_weights("", "--band-loss"))

    def test_asking_for_the_bands_draws_the_same_pages(self):
        share = train.band_share("3,2,2,1,1,1.5")
        x, y = data.batch(np.random.default_rng(4), PagePool(None, size=1), 4, share)
        x2, y2, bands = data.batch(np.random.default_rng(4), PagePool(None, size=1), 4, share, with_bands=True)
        np.testing.assert_array_equal(x, x2)
        np.testing.assert_array_equal(y, y2)
        self.assertEqual(len(bands), 4)
        self.assertEqual(bands[0], bands[1])  # a page and its flipped copy
        for band, label in zip(bands, y2):
            self.assertEqual(band == "none", not label.any())


if __name__ == "__main__":
    unittest.main()
