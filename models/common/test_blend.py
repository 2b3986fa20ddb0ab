#!/usr/bin/env python3
"""Weights between two checkpoints of one net (blend.blend).
    /usr/bin/python3 -m unittest test_blend    (from models/common)"""
import unittest

import torch

from blend import blend

START = {"w": torch.tensor([0.0, 4.0]), "bn.num_batches_tracked": torch.tensor(10)}
END = {"w": torch.tensor([2.0, 0.0]), "bn.num_batches_tracked": torch.tensor(25)}


class Blend(unittest.TestCase):
    def test_shares(self):
        for share, want in ((0.0, [0.0, 4.0]), (1.0, [2.0, 0.0]), (0.25, [0.5, 3.0])):
            with self.subTest(share=share):
                out = blend(START, END, share)
                self.assertTrue(torch.allclose(out["w"], torch.tensor(want)))
                # Counters are the end's, whatever the share.
                self.assertEqual(int(out["bn.num_batches_tracked"]), 25)
                self.assertEqual(out["bn.num_batches_tracked"].dtype, torch.int64)

    def test_nets_that_differ_are_refused(self):
        with self.assertRaises(ValueError):
            blend(START, {"w": END["w"]}, 0.5)

    def test_inputs_unchanged(self):
        before = START["w"].clone()
        blend(START, END, 0.5)
        self.assertTrue(torch.equal(START["w"], before))


if __name__ == "__main__":
    unittest.main()
