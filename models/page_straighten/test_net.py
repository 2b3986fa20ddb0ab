#!/usr/bin/env python3
"""The slope head's sums give back the displacement the slopes came from;
a mirrored training scene's label still undoes its bend; the orientation
channels read a line's slope with its sign.
    /usr/bin/python3 -m unittest test_net    (from models/page_straighten)"""
import unittest

import cv2
import numpy as np
import torch

import data
import net
import train
from test_data import ruled_page


class SlopeSumTest(unittest.TestCase):
    def test_the_sums_of_a_warps_slopes_give_the_warp_back(self):
        identity = data.forward(None, net.COARSE)
        for kind in ("curl", "book", "perspective", "mixed"):
            with self.subTest(kind=kind):
                d, _ = data.make_warp(np.random.default_rng([3, 9]), kind)
                res = torch.from_numpy(data.forward(d, net.COARSE) - identity).permute(2, 0, 1)[None]
                back = net.integrate(net.slopes_of(res), res.mean((2, 3)))
                np.testing.assert_allclose(back.numpy(), res.numpy(), atol=1e-6)


class MirrorTest(unittest.TestCase):
    def test_a_mirrored_scenes_label_undoes_its_bend(self):
        page = ruled_page()
        d, _ = data.make_warp(np.random.default_rng([1, 5]), "book")
        bent = data.bend(page, d, (120, 100, 80))
        res = data.forward(d) - data.forward(None)
        picture, flipped = train.mirrored(bent, res)
        back = data.straighten(picture, data.forward(None) + flipped)
        inner = (slice(80, -80), slice(80, -80))
        wrong = data.straighten(picture, data.forward(None) + res)
        self.assertLess(np.abs(back[inner].astype(int) - page[:, ::-1][inner]).mean(), 8.0)
        self.assertGreater(np.abs(wrong[inner].astype(int) - page[:, ::-1][inner]).mean(), 12.0)


class OrientationTest(unittest.TestCase):
    def test_reads_the_slope_of_ruled_lines(self):
        page = cv2.resize(ruled_page(), (320, 320), interpolation=cv2.INTER_AREA)
        for slope in (-0.06, 0.0, 0.06):
            with self.subTest(slope=slope):
                shear = np.float32([[1, 0, 0], [slope, 1, -slope * 160]])
                tilted = cv2.warpAffine(page, shear, (320, 320), borderMode=cv2.BORDER_REPLICATE)
                rgb = torch.from_numpy(tilted.astype(np.float32) / 255).permute(2, 0, 1)[None]
                got = float(net.orientation(rgb)[0, 0, 60:260, 60:260].mean())
                # Lines falling to the right (y grows with x) read negative; the
                # characters between the rules take a fifth off the reading.
                self.assertAlmostEqual(got, -2 * slope * 0.82, delta=0.01)


if __name__ == "__main__":
    unittest.main()
