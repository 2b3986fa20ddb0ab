#!/usr/bin/env python3
"""Where the truth is silent: the ink no truth box holds is found as whole
drawings (not rules, specks or the boxes' own ink) at any render
resolution, and the heat map's negatives there and on the classes a source
never names weigh nothing, while true peaks still count.
    /usr/bin/python3 -m unittest test_ignore    (from models/common)"""
import unittest

import cv2
import numpy as np

from ignore import keep_map, unlabelled_ink

TEXT_BOX = (20, 20, 120, 50)     # labelled paragraph
FIGURE = (40, 80, 150, 170)      # a drawing the truth has no box for
CAPTION_BOX = (60, 175, 130, 185)


def page():
    """A 100 dpi page: a labelled paragraph, a framed drawing with a curve,
    its labelled caption under it, a thin rule and a speck of dust."""
    grey = np.full((220, 180), 255, np.uint8)
    for y in range(22, 50, 7):
        grey[y:y + 4, 22:118] = 40
    x1, y1, x2, y2 = FIGURE
    cv2.rectangle(grey, (x1, y1), (x2 - 1, y2 - 1), 0, 1)
    cv2.line(grey, (x1 + 5, y2 - 5), (x2 - 5, y1 + 5), 0, 2)
    grey[177:183, 62:128] = 60
    grey[200:202, 10:170] = 0    # a rule across the page
    grey[10:13, 160:163] = 0     # a speck
    return grey


class UnlabelledInk(unittest.TestCase):
    def test_finds_the_drawing_alone(self):
        found = unlabelled_ink(page(), np.array([TEXT_BOX, CAPTION_BOX], np.float32))
        self.assertEqual(len(found), 1, found)
        np.testing.assert_allclose(found[0], FIGURE, atol=3)

    def test_without_truth_the_paragraph_is_ink_too(self):
        found = unlabelled_ink(page(), np.zeros((0, 4), np.float32))
        self.assertTrue(any(np.allclose(b, TEXT_BOX, atol=4) for b in found), found)

    def test_a_finer_render_gives_the_same_drawing(self):
        # Pages train at 100, 200 and 300 dpi; a stroke thinned by
        # resampling must not split the drawing or shift it.
        for unit in (2.0, 3.0):
            fine = cv2.resize(page(), None, fx=unit, fy=unit, interpolation=cv2.INTER_LINEAR)
            boxes = np.array([TEXT_BOX, CAPTION_BOX], np.float32) * unit
            found = unlabelled_ink(fine, boxes, unit)
            self.assertEqual(len(found), 1, (unit, found))
            np.testing.assert_allclose(found[0] / unit, FIGURE, atol=3)

    def test_strokes_near_together_are_one_drawing(self):
        grey = np.full((100, 200), 255, np.uint8)
        grey[20:40, 20:40] = 0
        grey[20:40, 46:66] = 0     # 6 pixels on: the same drawing
        grey[20:40, 120:140] = 0   # far off: a drawing of its own
        found = sorted(unlabelled_ink(grey, np.zeros((0, 4), np.float32)).tolist())
        self.assertEqual(len(found), 2, found)
        np.testing.assert_allclose(found[0], (18, 18, 68, 42))

    def test_a_blank_or_fully_labelled_page_has_nothing(self):
        self.assertEqual(len(unlabelled_ink(np.full((50, 50), 250, np.uint8), [])), 0)
        grey = page()
        self.assertEqual(len(unlabelled_ink(grey[:60], np.array([TEXT_BOX], np.float32))), 0)


class KeepMap(unittest.TestCase):
    def test_silent_classes_and_unlabelled_places(self):
        # 64-pixel input, stride 8: 8 x 8 positions, centres at 4, 12, ..., 60.
        ignore = np.array([[0, 0, 32, 32]], np.float32)
        labelled = np.array([[0, 0, 16, 16]], np.float32)   # a caption inside the drawing
        keep = keep_map(3, 64, 8, ignore, labelled, silent=[2])
        self.assertTrue((keep[2] == 0).all())
        for c in (0, 1):
            self.assertEqual(keep[c, 3, 3], 0)   # centre (28, 28): the drawing
            self.assertEqual(keep[c, 0, 0], 1)   # centre (4, 4): the caption's own truth
            self.assertEqual(keep[c, 1, 3], 0)
            self.assertEqual(keep[c, 4, 4], 1)   # centre (36, 36): outside
        self.assertEqual(int((keep[0] == 0).sum()), 16 - 4)

    def test_nothing_silent_keeps_everything(self):
        keep = keep_map(2, 64, 8)
        self.assertTrue((keep == 1).all())
        self.assertEqual(keep.shape, (2, 8, 8))


try:
    import torch
except ImportError:  # the mask logic above needs no PyTorch
    torch = None


@unittest.skipIf(torch is None, "no PyTorch")
class HeatLoss(unittest.TestCase):
    def test_ignored_negatives_cost_nothing_and_peaks_still_count(self):
        from detector import focal_loss
        target = torch.zeros(1, 2, 4, 4)
        target[0, 0, 1, 1] = 1.0
        logits = torch.full((1, 2, 4, 4), -4.0)
        logits[0, 0, 1, 1] = 3.0   # the true peak, found
        logits[0, 1, 2, 2] = 3.0   # a confident false peak
        plain = focal_loss(logits, target)
        self.assertEqual(float(focal_loss(logits, target, torch.ones_like(target))), float(plain))
        keep = torch.ones_like(target)
        keep[0, 1, 2, 2] = 0.0
        self.assertLess(float(focal_loss(logits, target, keep)), 0.1 * float(plain))
        # The true peak under a zero weight is still learnt.
        missed = logits.clone()
        missed[0, 0, 1, 1] = -4.0
        zero = torch.zeros_like(target)
        self.assertGreater(float(focal_loss(missed, target, zero)), 1.0)

    def test_a_batch_carries_the_weights_when_samples_name_them(self):
        from detect_train import Samples

        def sample(rng):
            img = np.full((64, 64, 3), 255, np.uint8)
            return (img, np.array([[8, 8, 24, 24]], np.float32), np.array([5]),
                    (np.array([[32, 32, 64, 64]], np.float32), (7,)))

        parts = Samples(sample, (5, 7), 64, 2)(np.random.default_rng(0), None, 0)
        self.assertEqual(len(parts), 5)
        keep = parts[4]
        self.assertEqual(tuple(keep.shape), (2, 2, 8, 8))
        self.assertTrue((keep[:, 1] == 0).all())
        self.assertEqual(float(keep[0, 0, 5, 5]), 0.0)
        self.assertEqual(float(keep[0, 0, 1, 1]), 1.0)
        plain = Samples(lambda rng: sample(rng)[:3], (5, 7), 64, 2)(np.random.default_rng(0), None, 0)
        self.assertEqual(len(plain), 4)


if __name__ == "__main__":
    unittest.main()
