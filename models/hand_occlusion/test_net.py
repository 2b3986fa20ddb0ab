"""A wider finger net, with or without the stage at the proxy's own size,
starts where the narrow one stopped: the same answer on the same page, also
when started through train.py's --widen, and its new layers learn from the
first step."""
import os
import sys
import tempfile
import types
import unittest

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import train  # noqa: E402
from net import FingerNet, build, widened  # noqa: E402

# A loaded machine makes many threads far slower than one.
torch.set_num_threads(1)


def trained_looking():
    """A narrow net whose batch norms have moved off their neutral start,
    as a trained one's have: widening must keep every old channel's scale."""
    torch.manual_seed(5)
    net = FingerNet(8)
    for m in net.modules():
        if isinstance(m, torch.nn.BatchNorm2d):
            m.running_mean.uniform_(-0.3, 0.3)
            m.running_var.uniform_(0.5, 2.0)
            m.weight.data.uniform_(0.5, 1.5)
            m.bias.data.uniform_(-0.2, 0.2)
    return net.eval()


def page():
    torch.manual_seed(6)
    return torch.rand(1, 320, 320, 4)


class Widened(unittest.TestCase):
    def test_wider_net_answers_what_the_narrow_one_did(self):
        narrow = trained_looking()
        with torch.no_grad():
            expected = narrow.logits(page())
        for width, fine in ((12, False), (12, True), (8, True)):
            with self.subTest(width=width, fine=fine):
                wide = FingerNet(width, fine=fine)
                wide.load_state_dict(widened(narrow.state_dict(), width, fine))
                wide.eval()
                with torch.no_grad():
                    torch.testing.assert_close(wide.logits(page()), expected, atol=1e-5, rtol=1e-5)
                # The new channels and the fine stage are not dead.
                wide.train()
                wide.logits(page()).square().mean().backward()
                grown = wide.head.weight.grad[:, narrow.head.weight.shape[1]:]
                self.assertGreater(grown.abs().sum().item() if width > 8 else 1.0, 0)
                if fine:
                    self.assertGreater(wide.fine_head.weight.grad.abs().sum().item(), 0)

    def test_widen_option_starts_the_phase_from_the_widened_average(self):
        narrow = trained_looking()
        with tempfile.TemporaryDirectory() as folder:
            init = os.path.join(folder, "narrow.pt")
            # The raw weights are garbage: the phase must start from the average.
            torch.save({"model": {k: torch.zeros_like(v) for k, v in narrow.state_dict().items()},
                        "ema": narrow.state_dict(), "state": {"step": 7, "run": 1, "seconds": 0.0, "log": []},
                        "config": {"width": 8}}, init)
            args = types.SimpleNamespace(init=init, init_optimiser=False, out=os.path.join(folder, "wide"))
            ck = torch.load(train.widened_start(args, {"width": 12, "fine": True}))
            wide = build(ck["config"])
            wide.load_state_dict(ck["model"])
            wide.eval()
            with torch.no_grad():
                torch.testing.assert_close(wide.logits(page()), narrow.logits(page()), atol=1e-5, rtol=1e-5)
            self.assertEqual(ck["state"]["step"], 7)
            # Moments of the narrow net do not fit; nor does a narrower target.
            for bad, config in ((dict(init_optimiser=True), {"width": 12, "fine": True}), ({}, {"width": 6, "fine": False})):
                with self.subTest(bad=bad, config=config), self.assertRaises(SystemExit):
                    train.widened_start(types.SimpleNamespace(**dict(vars(args), **bad)), config)


if __name__ == "__main__":
    unittest.main()
