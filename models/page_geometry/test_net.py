"""A widened network starts where the narrow one stopped: the same map from
the same photo (so the same grid), through train.py's --widen as well. The
grid itself is not compared: read off an untrained net's map its fits are
ill-conditioned and magnify rounding."""
import os
import sys
import tempfile
import unittest

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import train  # noqa: E402
from net import GRID, GeometryNet, Mirrored, from_checkpoint, widened  # noqa: E402

# A loaded machine makes many threads far slower than one.
torch.set_num_threads(1)


def trained_looking(linear=True):
    """A net whose batch norms have moved off their neutral start, as a
    trained one's have: widening must keep every old channel's scale."""
    torch.manual_seed(4)
    net = GeometryNet(linear=linear)
    for m in net.modules():
        if isinstance(m, torch.nn.BatchNorm2d):
            m.running_mean.uniform_(-0.3, 0.3)
            m.running_var.uniform_(0.5, 2.0)
            m.weight.data.uniform_(0.5, 1.5)
            m.bias.data.uniform_(-0.2, 0.2)
    return net.eval()


class Widened(unittest.TestCase):
    def test_wider_net_computes_what_the_narrow_one_did(self):
        narrow = trained_looking()
        photo = torch.rand(1, 192, 144, 4)
        with torch.no_grad():
            dense = narrow.dense(photo)
        for width in (1.25, 2.0):
            with self.subTest(width=width):
                wide = GeometryNet(width, linear=True)
                wide.load_state_dict(widened(narrow.state_dict(), width))
                wide.eval()
                with torch.no_grad():
                    self.assertGreater(wide.u4[0].weight.shape[0], narrow.u4[0].weight.shape[0])
                    torch.testing.assert_close(wide.dense(photo), dense, atol=1e-5, rtol=1e-5)
                # The new channels are not dead: they get gradient from the start.
                wide.train()
                wide.dense(photo).square().mean().backward()
                self.assertGreater(wide.out.weight.grad[:, narrow.out.weight.shape[1]:].abs().sum().item(), 0)

    def test_widen_option_starts_the_phase_from_the_widened_average(self):
        narrow = trained_looking()
        with tempfile.TemporaryDirectory() as folder:
            init = os.path.join(folder, "narrow.pt")
            torch.save({"model": {k: torch.zeros_like(v) for k, v in narrow.state_dict().items()},
                        "ema": narrow.state_dict(), "state": {"step": 7, "run": 1, "seconds": 0.0, "log": []},
                        "config": {"width": 1.0, "linear": True}}, init)
            args = train.parse_args(["--init", init, "--out", os.path.join(folder, "wide"), "--widen", "1.5", "--linear"])
            path, width = train.widened_start(args, train.start_width(args))
            self.assertEqual(width, 1.5)
            wide = from_checkpoint(torch.load(path), weights="model")
            photo = torch.rand(1, 192, 144, 4)
            with torch.no_grad():
                torch.testing.assert_close(wide.dense(photo), narrow.dense(photo), atol=1e-5, rtol=1e-5)
            # Moments of the narrow net do not fit the wide one.
            args.init_optimizer = True
            with self.assertRaises(SystemExit):
                train.widened_start(args, 1.0)


class BrightBox(torch.nn.Module):
    """Reads the page as the box of the input's bright pixels, the grid
    spanning it column by column from its left edge: exactly as a network
    that agrees with its own mirrors would, for any box off the centre."""

    def forward(self, image_rgba):
        t = torch.linspace(0, 1, GRID)
        grids = []
        for image in image_rgba:
            rows, cols = torch.nonzero(image[..., 0] > 0.5, as_tuple=True)
            w, h = image.shape[1], image.shape[0]
            u0, u1 = cols.min() / w - 0.5, (cols.max() + 1) / w - 0.5
            v0, v1 = (rows.min() / h - 0.5) * h / w, ((rows.max() + 1) / h - 0.5) * h / w
            u = u0 + (u1 - u0) * t.view(1, GRID)
            v = v0 + (v1 - v0) * t.view(GRID, 1)
            grids.append(torch.stack(torch.broadcast_tensors(u, v), -1))
        grid = torch.stack(grids)
        return grid, grid[..., 0].new_ones(len(grid))


class MirroredReads(unittest.TestCase):
    def test_each_mirrors_grid_comes_back_to_the_photos_frame(self):
        photo = torch.zeros(1, 192, 144, 4)
        photo[0, 20:90, 10:60, 0] = 1.0  # top left, so a mirror not undone moves it
        box = BrightBox()
        with torch.no_grad():
            plain, _ = box(photo)
            for count in (2, 4):
                with self.subTest(mirrors=count):
                    grid, aspect = Mirrored(box, count)(photo)
                    self.assertEqual(tuple(grid.shape), (1, GRID, GRID, 2))
                    self.assertEqual(tuple(aspect.shape), (1,))
                    torch.testing.assert_close(grid, plain, atol=1e-6, rtol=0)
                    width, height = (plain[0, 0, -1] - plain[0, 0, 0]).norm(), (plain[0, -1, 0] - plain[0, 0, 0]).norm()
                    self.assertAlmostEqual(aspect.item(), (width / height).item(), places=4)


if __name__ == "__main__":
    unittest.main()
