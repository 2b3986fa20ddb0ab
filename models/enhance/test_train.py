"""The illumination loss's smoothness term and the start from the first
nets' colour field."""
import os
import sys
import tempfile
import unittest

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import train  # noqa: E402
from net import Illumination, load  # noqa: E402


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
