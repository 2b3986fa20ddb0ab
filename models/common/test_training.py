#!/usr/bin/env python3
"""A resumed run draws the batches an unbroken run would have drawn next
(training.Stream), through the loader's worker processes as training uses it,
also when the run began from a checkpoint saved before batches were counted.
    /usr/bin/python3 -m unittest test_training    (from models/common)"""
import os
import tempfile
import unittest

import numpy as np
import torch

from training import Run, Stream, same_lr_schedule, same_options, same_seed, stream_start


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


class OldCheckpoint(unittest.TestCase):
    def test_resume_goes_on_from_its_step(self):
        """A run from a checkpoint without a batch count drew its stream from
        the checkpoint's step; resumed, it must go on there, not at the few
        batches it has counted since (another stream's start)."""
        with tempfile.TemporaryDirectory() as folder:
            net = torch.nn.Linear(2, 1)
            old = os.path.join(folder, "old.pt")
            torch.save({"model": net.state_dict(), "state": {"step": 400, "run": 3, "seconds": 0.0, "log": []}},
                       old)
            run = Run(os.path.join(folder, "runs"), net, torch.optim.SGD(net.parameters(), 0.1), {}, old)
            self.assertEqual(stream_start(run, 1), 400)
            for _ in range(5):
                run.stepped(2)
            run.save()
            resumed = Run(os.path.join(folder, "runs"), net, torch.optim.SGD(net.parameters(), 0.1), {})
            self.assertEqual((resumed.step, stream_start(resumed, 1)), (405, 410))

    def test_seed_kept(self):
        """The seed a run drew from stays with it: a resume with another
        would draw another stream, so it stops; a new run started from
        another run's weights draws from its own."""
        with tempfile.TemporaryDirectory() as folder:
            net = torch.nn.Linear(2, 1)
            opt = torch.optim.SGD(net.parameters(), 0.1)
            runs = os.path.join(folder, "runs")
            old = os.path.join(folder, "old.pt")
            torch.save({"model": net.state_dict(), "state": {"step": 9, "run": 1, "seconds": 0.0, "log": []}}, old)
            run = Run(runs, net, opt, {}, old)
            same_seed(run, 5)
            run.save()
            for seed, refused in ((5, False), (6, True)):
                with self.subTest(seed=seed):
                    resumed = Run(runs, net, opt, {})
                    if refused:
                        with self.assertRaises(SystemExit):
                            same_seed(resumed, seed)
                    else:
                        same_seed(resumed, seed)
            fresh = Run(os.path.join(folder, "other"), net, opt, {}, run.path)
            same_seed(fresh, 6)
            self.assertEqual(fresh.state["seed"], 6)

    def test_options_kept(self):
        """A checkpoint from before an option existed resumes under its
        default and keeps it; another value, or a list of weights that
        differs, is refused; a new run from its weights sets its own."""
        with tempfile.TemporaryDirectory() as folder:
            net = torch.nn.Linear(2, 1)
            opt = torch.optim.SGD(net.parameters(), 0.1)
            runs = os.path.join(folder, "runs")
            Run(runs, net, opt, {}).save()
            run = Run(runs, net, opt, {})
            same_options(run, paper=0.0, band_loss=[2.0, 1.0])
            run.save()
            for options, refused in ((dict(paper=0.0, band_loss=[2.0, 1.0]), False), (dict(paper=1.0), True),
                                     (dict(band_loss=[1.0, 1.0]), True), (dict(band_loss=None), True)):
                with self.subTest(options=options):
                    resumed = Run(runs, net, opt, {})
                    if refused:
                        with self.assertRaises(SystemExit):
                            same_options(resumed, **options)
                    else:
                        same_options(resumed, **options)
            # A new run from these weights with other options: its own are kept.
            phase = Run(os.path.join(folder, "next"), net, opt, {}, run.path)
            same_options(phase, paper=1.0, band_loss=None)
            phase.save()
            self.assertEqual((phase.state["paper"], phase.state["band_loss"]), (1.0, None))
            with self.assertRaises(SystemExit):
                same_options(Run(os.path.join(folder, "next"), net, opt, {}), paper=0.0)

    def test_lr_schedule_kept(self):
        """A resume goes on along the schedule its phase began with, so it
        still ends annealed where it was meant to; another end or peak is
        refused, and a new phase from the run's weights sets its own."""
        with tempfile.TemporaryDirectory() as folder:
            net = torch.nn.Linear(2, 1)
            opt = torch.optim.SGD(net.parameters(), 0.1)
            runs = os.path.join(folder, "runs")
            planned = dict(peak=5e-4, steps=400, start=100, warmup=0)
            run = Run(runs, net, opt, {})
            run.state["step"] = 100
            same_lr_schedule(run, **planned)
            rates = []
            for _ in range(300):
                run.set_lr(**planned)
                rates.append(opt.param_groups[0]["lr"])
                run.stepped()
            self.assertAlmostEqual(rates[0], 5e-4)
            self.assertLess(rates[-1], 1e-7)
            run.state["step"] = 250
            run.save()
            for change, refused in (({}, False), (dict(steps=350), True), (dict(peak=7e-4), True)):
                with self.subTest(change=change):
                    resumed = Run(runs, net, opt, {})
                    if refused:
                        with self.assertRaises(SystemExit):
                            same_lr_schedule(resumed, **dict(planned, **change))
                    else:
                        resumed.set_lr(**same_lr_schedule(resumed, **planned))
                        self.assertEqual(opt.param_groups[0]["lr"], rates[150])
            fresh = Run(os.path.join(folder, "next"), net, opt, {}, run.path)
            self.assertEqual(same_lr_schedule(fresh, **dict(planned, steps=900))["steps"], 900)


if __name__ == "__main__":
    np.seterr(all="raise")
    unittest.main()
