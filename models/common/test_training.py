#!/usr/bin/env python3
"""A resumed run draws the batches an unbroken run would have drawn next
(training.Stream), through the loader's worker processes as training uses it.
    /usr/bin/python3 -m unittest test_training    (from models/common)"""
import unittest

import numpy as np
import torch

from training import Stream


class Pool:
    """State kept between batches, as a page pool is: what a batch draws
    depends on the batches before it in its chunk."""

    def __init__(self, rng):
        self.seen = [float(rng.random())]


def draw(rng, pool, index):
    pool.seen.append(float(rng.random()))
    return torch.tensor([index, sum(pool.seen)], dtype=torch.float64)


def batches(workers, first, count, chunk=4):
    stream = Stream(7, workers, first, draw, Pool, chunk)
    loader = torch.utils.data.DataLoader(stream, batch_size=None, num_workers=workers)
    out = []
    for b in loader:
        out.append(b.tolist())
        if len(out) == count:
            return out


class Resume(unittest.TestCase):
    def test_resumed_equals_unbroken(self):
        for workers in (0, 1, 3):
            whole = batches(workers, 0, 30)
            with self.subTest(workers=workers):
                self.assertEqual([i for i, _ in whole], list(range(30)))
                # Inside a chunk, on its edge, and where workers stand at different chunks.
                for first in (1, 5, 8, 13):
                    self.assertEqual(batches(workers, first, 30 - first), whole[first:])

    def test_streams_differ_by_seed(self):
        a = [v for _, v in batches(0, 0, 6)]
        b = Stream(8, 0, 0, draw, Pool, 4)
        self.assertNotEqual(a, [float(x[1]) for x, _ in zip(b, range(6))])

    def test_other_worker_count_refused(self):
        stream = Stream(7, 2, 0, draw, Pool, 4)
        with self.assertRaises(Exception):
            next(iter(torch.utils.data.DataLoader(stream, batch_size=None, num_workers=1)))


if __name__ == "__main__":
    np.seterr(all="raise")
    unittest.main()
