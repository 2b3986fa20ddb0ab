"""The illumination loss's smoothness and paper-tone terms, the start from
the first nets' colour field, and the averaged weights a run ships."""
import os
import sys
import tempfile
import unittest

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import train  # noqa: E402
from net import Illumination, load, trained  # noqa: E402
from training import Run  # noqa: E402


class Fixed:
    """Stands in for the net: always the same log field."""

    def __init__(self, log_field):
        self.field = log_field

    def log_field(self, _):
        return self.field


def shadowed_light(cells):
    """A light at full strength with a sharp shadow at half over the left
    third, as the label at 320 x 320 (channel 3: no ink anywhere)."""
    y = torch.ones(1, 320, 320, 4)
    y[:, :, :106, :3] = 0.5
    y[..., 3] = 0
    pooled = torch.nn.functional.adaptive_avg_pool2d(y.permute(0, 3, 1, 2), cells)
    return y, torch.log(pooled[:, :3])


class Smoothness(unittest.TestCase):
    def test_costs_the_steps_the_light_has_not(self):
        y, truth = shadowed_light(80)
        x = torch.ones(1, 320, 320, 4)
        lines = torch.zeros_like(truth)
        lines[:, :, ::4] = 0.05  # text lines copied into the light
        level = torch.full_like(truth, 0.05)  # the whole page too bright
        for name, pred, dearer in (("the light itself", truth, False), ("its level off", truth + level, False),
                                   ("text copied into it", truth + lines, True)):
            with self.subTest(name):
                plain, smooth = (train.loss_of(Fixed(pred), x, y, w).item() for w in (0.0, 3.0))
                self.assertEqual(smooth > plain + 1e-4, dearer, (plain, smooth))


def lit_page():
    """Cream paper with a dark block of ink over its middle, under the
    shadowed light: the photo (no camera) and the label with the unlit page."""
    y, truth = shadowed_light(80)
    unlit = torch.empty(1, 320, 320, 3)
    unlit[:] = torch.tensor([0.92, 0.88, 0.8])
    unlit[:, 120:200, 60:260] = 0.1
    y[:, 120:200, 60:260, 3] = 1
    y = torch.cat([y, unlit], -1)
    photo = torch.cat([unlit * y[..., :3], torch.ones(1, 320, 320, 1)], -1)
    return photo, y, truth


class PaperTone(unittest.TestCase):
    def test_costs_the_level_over_the_paper_either_way(self):
        x, y, truth = lit_page()
        under_ink = torch.zeros_like(truth)
        under_ink[:, :, 34:46, 20:60] = -0.3  # inside the ink block at the net's grid
        for name, offset, cost in (("the light itself", 0.0, 0.0), ("too dark, blowing the paper out", -0.1, 0.1),
                                   ("too bright", 0.1, 0.1), ("off under the ink only", under_ink, 0.0)):
            with self.subTest(name):
                got = train.paper_tone(truth + offset, x, y)
                torch.testing.assert_close(got, torch.full_like(got, cost), atol=2e-3, rtol=0)
                plain, toned = (train.loss_of(Fixed(truth + offset), x, y, 0.0, w).item() for w in (0.0, 1.0))
                self.assertAlmostEqual(toned - plain, cost, delta=2e-3)


class Averaged(unittest.TestCase):
    def test_kept_across_a_resume_shipped_and_carried_on(self):
        torch.manual_seed(2)
        with tempfile.TemporaryDirectory() as folder:
            net = Illumination(cells=80)
            opt = torch.optim.SGD(net.parameters(), lr=0.1)
            run = Run(folder, net, opt, {}, config={"cells": 80})
            run.keep_average(0.5)
            start = {k: v.clone() for k, v in net.state_dict().items()}
            with torch.no_grad():
                net.head.bias.add_(1.0)
            run.average()
            run.finish()
            again = Run(folder, Illumination(cells=80), opt, {})
            again.keep_average(0.5)  # goes on with the kept average, not the weights stepped
            self.assertAlmostEqual(again.extra["ema"]["head.bias"].item(), start["head.bias"].item() + 0.5, places=5)
            path = os.path.join(folder, "last.pt")
            for raw, bias in ((False, start["head.bias"] + 0.5), (True, start["head.bias"] + 1.0)):
                with self.subTest(raw=raw):
                    torch.testing.assert_close(trained(path, raw).head.bias.data, bias)
            # a new phase goes on from what was scored, the average
            torch.testing.assert_close(train.start_point(path)[1]["model"]["head.bias"], start["head.bias"] + 0.5)


class ColourStart(unittest.TestCase):
    def test_the_grey_net_computes_the_colour_fields_mean(self):
        torch.manual_seed(1)
        old = Illumination(cells=80)
        old.head = torch.nn.Conv2d(old.head.in_channels, 3, 1)
        state = {k: v for k, v in old.state_dict().items() if not k.startswith("colour.")}
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "last.pt")
            torch.save({"model": state, "state": {"step": 1600}}, path)
            ck = load(path)
        new = Illumination(cells=ck["config"]["cells"])
        new.load_state_dict(ck["model"])
        old.colour.weight.data.zero_()
        old.colour.bias.data.zero_()
        x = torch.rand(2, 3, 320, 320)
        old.eval(), new.eval()
        with torch.no_grad():
            expected = old.log_field(x).mean(1, keepdim=True).expand(-1, 3, -1, -1)
            torch.testing.assert_close(new.log_field(x), expected, rtol=1e-5, atol=1e-5)


if __name__ == "__main__":
    unittest.main()
