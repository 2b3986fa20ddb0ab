"""The finger mask's data: the label lies exactly where fingers were drawn,
they reach in from the edges asked for, the skin bands are what their names
say, and the proxy is the one the program builds."""
import os
import sys
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
import hands  # noqa: E402
from pages import PagePool  # noqa: E402


def luminance(rgb):
    return rgb @ np.float32([0.299, 0.587, 0.114])


def cielab(rgb):
    """CIELAB (D65) of sRGB 8-bit colours."""
    c = np.asarray(rgb, np.float64) / 255
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    xyz = lin @ np.array([[0.4124, 0.2126, 0.0193], [0.3576, 0.7152, 0.1192], [0.1805, 0.0722, 0.9505]])
    xyz /= (0.95047, 1.0, 1.08883)
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def drawn(seed, band, edges, h=420, w=300, paper=(250, 250, 250)):
    """Digits over a flat page, without blur or a shadow over the hand."""
    rng = np.random.default_rng(seed)
    img = np.empty((h, w, 3), np.float32)
    img[:] = paper
    before = img.copy()
    mask, got = hands.digits(rng, img, h, w, edges, band, w, blur_chance=0.0, shadow_chance=0.0)
    return before, img, mask, got


class Labels(unittest.TestCase):
    def test_mask_is_what_was_painted(self):
        # Every masked pixel was painted in skin, and every pixel that looks
        # like the hand's skin is masked but for the anti-aliased rim: on
        # white paper for the dark bands, on black-printed paper for the
        # light ones (the contrasting case of each).
        for seed, band in enumerate(hands.BAND_NAMES):
            paper = (250, 250, 250) if band not in ("very_light", "light") else (30, 30, 30)
            with self.subTest(band=band):
                before, img, mask, got = drawn(seed, band, ["left", "bottom"], paper=paper)
                self.assertEqual(got, band)
                self.assertGreater(mask.sum(), 500)
                changed = np.abs(img - before).sum(-1)
                self.assertGreater(changed[mask].min(), 20)
                # Shadow only darkens; skin-like outside the mask means a rim pixel.
                skin = hands.BANDS[band][0]
                near_skin = np.abs(img - skin).sum(-1) < 60
                rim = np.zeros_like(mask)
                rim[1:-1, 1:-1] = (mask[:-2, 1:-1] | mask[2:, 1:-1] | mask[1:-1, :-2] | mask[1:-1, 2:])[...]
                self.assertEqual(int((near_skin & ~mask & ~rim).sum()), 0)

    def test_digits_reach_in_from_the_edges_asked_for(self):
        cases = {"left": lambda m: m[:, 0], "right": lambda m: m[:, -1], "top": lambda m: m[0], "bottom": lambda m: m[-1]}
        for seed, (edge, border) in enumerate(cases.items()):
            with self.subTest(edge=edge):
                _, _, mask, _ = drawn(10 + seed, "medium", [edge])
                self.assertTrue(border(mask).any())
                # and no other edge (a digit is much shorter than the page)
                others = [b(mask).any() for e, b in cases.items() if e != edge]
                self.assertFalse(any(others))

    def test_bands_are_ordered_from_very_light_to_very_dark(self):
        rng = np.random.default_rng(3)
        ranges = [[luminance(hands.skin_colour(rng, b)) for _ in range(300)] for b in hands.BAND_NAMES]
        for lighter, darker in zip(ranges, ranges[1:]):
            self.assertGreater(min(lighter), max(darker))

    def test_pale_bands_are_the_colour_of_measured_skin(self):
        # The page is drawn at its paper's reflectance, so lit skin must be
        # at measured skin colour: the ITA class (arctan((L* - 50) / b*)) the
        # band is named after, very light no paler than the fairest skin is
        # (L* about 81 at the lit top of a finger) and with blood's redness;
        # drawn near paper white it is a colour no hand has.
        rng = np.random.default_rng(4)
        classes = {"very_light": (55, 90), "light": (41, 55), "medium": (28, 41)}
        for band, (low, high) in classes.items():
            with self.subTest(band=band):
                lab = cielab([hands.skin_colour(rng, band) for _ in range(400)])
                ita = np.degrees(np.arctan2(lab[:, 0] - 50, lab[:, 2]))
                self.assertTrue(low < np.median(ita) < high, np.median(ita))
                if band == "very_light":
                    self.assertLess(np.percentile(lab[:, 0], 95), 86)
                    self.assertGreater(np.median(lab[:, 1]), 6)

    def test_sample_labels_follow_the_digits(self):
        pool = PagePool(None, size=1)
        x, y, meta = data.sample(np.random.default_rng(5), pool, "dark", True)
        self.assertEqual(x.shape, (320, 320, 4))
        self.assertEqual(y.shape, (320, 320))
        self.assertEqual(meta["band"], "dark")
        self.assertTrue((x[..., 3] == 1).all())
        self.assertGreater(y.sum(), 30)
        # Dark skin: the labelled proxy pixels are darker than the page's paper.
        self.assertLess(np.median(luminance(x[..., :3][y > 0])), np.median(luminance(x[..., :3][y == 0])))
        _, empty, meta = data.sample(np.random.default_rng(5), pool, None, False)
        self.assertEqual(int(empty.sum()), 0)
        self.assertEqual(meta["band"], "none")
        # Same stream, same page.
        _, again, _ = data.sample(np.random.default_rng(5), PagePool(None, size=1), "dark", True)
        np.testing.assert_array_equal(again, y)

    def test_truth_is_the_same_page_without_the_digits(self):
        # Asking for the truth draws the same page; the bare twin went
        # through the same camera, so it differs from the photo only where
        # the digits (and the shadow they cast) are.
        x, y, _ = data.sample(np.random.default_rng(8), PagePool(None, size=1), "tan", True)
        x2, y2, meta = data.sample(np.random.default_rng(8), PagePool(None, size=1), "tan", True, truth=True)
        np.testing.assert_array_equal(x, x2)
        np.testing.assert_array_equal(y, y2)
        apart = np.abs(meta["photo"].astype(int) - meta["bare"].astype(int)).max(-1)
        self.assertGreater((apart[meta["mask"]] > 40).mean(), 0.95)
        self.assertLess((apart[~meta["mask"]] > 40).mean(), 0.002)
        self.assertTrue(meta["ink"].any() and not meta["ink"].all())


class Proxy(unittest.TestCase):
    def test_taps_average_the_footprint_as_the_program_does(self):
        # A ramp 960 wide: three taps a column at 3i - 0.5, 3i + 0.5, 3i + 1.5
        # (clamped), bilinear; rows are all equal.
        ramp = np.zeros((480, 960, 3), np.float32)
        ramp[..., 0] = np.floor(np.arange(960) * 255 / 959)[None]
        got = data.resample(ramp)[160, :, 0]
        for i in (0, 1, 100, 319):
            expected = 0.0
            for x in (3 * i - 0.5, 3 * i + 0.5, 3 * i + 1.5):
                x = max(0.0, x)
                x0 = int(x)
                f = x - x0
                expected += ramp[0, x0, 0] * (1 - f) + ramp[0, min(x0 + 1, 959), 0] * f
            self.assertAlmostEqual(got[i], expected / 3, places=3)
        # Widths below 480 give one tap, 480 two.
        self.assertEqual(data.axis_taps(479)[0].shape, (320, 1))
        self.assertEqual(data.axis_taps(480)[0].shape, (320, 2))

    def test_sharpened_flat_page_is_the_page(self):
        flat = np.empty((300, 479, 3), np.uint8)
        flat[:] = (200, 100, 50)
        p = data.proxy(flat)
        np.testing.assert_allclose(p[10, 10], [200 / 255, 100 / 255, 50 / 255, 1], atol=1e-6)
        # An edge is sharpened: an overshoot each side of a dark bar's edge
        # (proxy column i samples half a pixel before i: 98.5 and 100.5), the
        # filter's result rounded to 8 bits first (237.5 and 12.5).
        page = np.full((320, 320, 3), 200, np.uint8)
        page[:, 100:120] = 50
        p = data.proxy(page)
        self.assertAlmostEqual(p[5, 99, 0] * 255, (200 + 238) / 2, places=3)
        self.assertAlmostEqual(p[5, 101, 0] * 255, (12 + 50) / 2, places=3)


if __name__ == "__main__":
    unittest.main()
