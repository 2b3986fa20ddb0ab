"""The grid label is where the page's points are in the photo: a page of
dots at known grid points, drawn by every scene kind, shows each dot where
its label says (to a pixel); the program's frame conversion and mirroring
keep it there; and the network's reading of a map of page coordinates
gives back the grid and its outline when the map is the true one, for
every flip the training draws."""
import os
import sys
import unittest
from unittest import mock

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import data  # noqa: E402
import evaluate  # noqa: E402
import train  # noqa: E402
from net import MAP_H, MAP_W, GeometryNet  # noqa: E402
from pages import PagePool  # noqa: E402

NODES = (6, 12, 18)


def dotted_page(height=1100, width=800):
    page = np.full((height, width, 3), 235, np.uint8)
    yy, xx = np.mgrid[0:height, 0:width]
    for r in NODES:
        for c in NODES:
            cx, cy = c / 24 * width, r / 24 * height
            page[(xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 < 14 ** 2] = 10
    return page


def dark_centre(image, at, radius=7):
    """Centroid of the darkness within radius of at (photo pixels)."""
    grey = image.astype(np.float64).mean(-1)
    x0, y0 = int(round(at[0])), int(round(at[1]))
    ys, xs = np.mgrid[y0 - radius:y0 + radius + 1, x0 - radius:x0 + radius + 1]
    inside = (ys >= 0) & (xs >= 0) & (ys < grey.shape[0]) & (xs < grey.shape[1])
    ys, xs = ys[inside], xs[inside]
    patch = grey[ys, xs]
    weight = np.clip(np.percentile(patch, 90) - patch, 0, None)
    weight[weight < 0.5 * weight.max()] = 0
    if weight.sum() == 0:
        return None
    return np.array([(xs * weight).sum(), (ys * weight).sum()]) / weight.sum()


class GridLabel(unittest.TestCase):
    def test_dots_lie_at_their_grid_points_in_every_kind(self):
        page = dotted_page()
        pool = PagePool(None)
        for k, kind in enumerate(data.KINDS):
            errors = []
            for i in range(3):
                rng = np.random.default_rng([11, k, i])
                s = data.geometry_scene(rng, 640, pool, kind, page=page)
                for r in NODES:
                    for c in NODES:
                        at = s.grid[r, c]
                        centre = dark_centre(s.image, at)
                        if centre is None:
                            continue
                        errors.append(np.linalg.norm(centre - at))
            # Small cards and receipts blur their dots and thumbs cover some.
            with self.subTest(kind=kind):
                self.assertGreaterEqual(len(errors), 20)
                # A half-pixel slip in a convention would show in the large pages.
                self.assertLessEqual(np.median(errors), 0.6 if kind in ("card", "receipt") else 0.25)
                self.assertGreaterEqual(np.mean(np.array(errors) <= 1.0), 0.6)

    def test_dots_lie_at_their_grid_points_in_the_second_look(self):
        # The cut around a missed box, its label in the cut's own frame.
        page = dotted_page()
        pool = PagePool(None)
        miss = [[0.03, -0.02, 0.06, -0.04]]
        for k, kind in enumerate(("flat", "card", "book")):
            errors, i = [], 0
            while len(errors) < 12:
                s = data.geometry_scene(np.random.default_rng([12, k, i]), 320, pool, kind, page=page)
                i += 1
                look = data.second_look(s, *data.missed_box(np.random.default_rng(0), s.grid, miss))
                if look is None:  # the program would look once
                    continue
                image, grid = look[0][..., :3] * 255, data.photo_grid(look[1], data.CANVAS_W, data.CANVAS_H)
                for r in NODES:
                    for c in NODES:
                        centre = dark_centre(image, grid[r, c], radius=4)
                        if centre is not None:
                            errors.append(np.linalg.norm(centre - grid[r, c]))
            with self.subTest(kind=kind):
                # A slip of the cut's origin or scale moves every dot alike.
                self.assertLessEqual(np.median(errors), 0.35)

    def test_frame_conversion_and_mirror(self):
        rng = np.random.default_rng(3)
        s = data.geometry_scene(rng, 320, PagePool(None), "curved")
        h, w = s.image.shape[:2]
        canvas = data.canvas_grid(s.grid, w, h)
        np.testing.assert_allclose(data.photo_grid(canvas, w, h), s.grid, atol=2e-3)
        # The canvas holds the photo centred: its pixel (x, y) is canvas
        # fraction ((x + 0.5) / w - 0.5) / sx + 0.5 across.
        x = data.model_input(s.image)
        self.assertEqual(x.shape, (192, 144, 4))
        mirrored = data.canvas_grid(np.stack([w - 1 - s.grid[..., 0], s.grid[..., 1]], -1), w, h)
        np.testing.assert_allclose(mirrored[..., 0], -canvas[..., 0], atol=1e-5)


    def test_true_map_reads_back_as_the_grid(self):
        # With second looks, half of each scene's inputs are cuts.
        misses = {kind: [[0.02, 0.01, -0.03, 0.04]] for kind in data.KINDS}
        for second in (None, misses):
            with self.subTest(second_looks=second is not None):
                self.check_true_map(train.Scenes(4 * len(data.KINDS), second))

    def check_true_map(self, scenes):
        rng = np.random.default_rng(5)
        images, grids, maps, nears, _ = scenes(rng, PagePool(None), 0)
        # The near-page logit of a sure map: +-20.
        dense = torch.cat([maps.permute(0, 3, 1, 2), (nears * 40 - 20).unsqueeze(1)], 1)
        for linear in (False, True):
            with self.subTest(linear=linear):
                read = GeometryNet(linear=linear).grid_from(dense).reshape(grids.shape)
                error = ((read - grids).abs().sum(-1) * 144).mean((1, 2)).numpy()  # canvas pixels
                self.assertLess(error.max(), 0.6)
                # The four flips of a scene read back alike (the two of each look).
                flips = error.reshape(-1, 4)
                np.testing.assert_allclose(flips[:, 3], flips[:, 0], atol=0.05)
                np.testing.assert_allclose(flips[:, 2], flips[:, 1], atol=0.05)
        # The outline is what the photo is cut along: the weighted mean is
        # drawn inwards where the page meets the photo's border (up to 2 %
        # of the page diagonal); the local fits keep every outline well
        # inside the 1.5 % the model is held to.
        outline = [evaluate.outline_error(r.numpy(), g.numpy()) for r, g in zip(read, grids)]
        self.assertLess(max(outline), 0.012)


class SceneLoss(unittest.TestCase):
    """--scene-loss: a page's loss is its error as a share of that page, so
    a card counts as much as a sheet; the default weighs pixels and area."""

    @staticmethod
    def batch():
        t = torch.linspace(0, 1, data.GRID)
        gv, gu = torch.meshgrid(t, t, indexing="ij")
        unit = torch.stack([gu, gv], -1) - 0.5
        sheet = unit * torch.tensor([0.7, 0.9])              # most of the canvas
        card = unit * torch.tensor([0.16, 0.1]) + 0.1        # a card's size, off centre
        grids = torch.stack([sheet, card])
        maps = torch.rand(2, MAP_H, MAP_W, 2)
        nears = torch.zeros(2, MAP_H, MAP_W)
        nears[0, 4:44, 3:33] = 1                             # 1 200 cells
        nears[1, 20:26, 15:24] = 1                           # 54 cells
        return grids, maps, nears

    def losses(self, erring, per_scene, share=0.01):
        """Grid and map loss with one page off by `share` of its own size:
        its grid moved across by that share of its diagonal, its map's page
        coordinates by that share of the page."""
        grids, maps, nears = self.batch()
        grid = grids[(slice(None),) + train.TRAIN_POINTS].reshape(2, -1, 2).clone()
        uv = maps.clone()
        grid[erring, :, 0] += share * train.page_diagonals(grids)[erring]
        uv[erring] += share * nears[erring].unsqueeze(-1)
        g, m, _ = train.loss_terms(grid, uv, grids, maps, nears, train.point_weights(), per_scene)
        return g.item(), m.item()

    def test_card_and_sheet_with_the_same_share_of_error_cost_alike(self):
        sheet, card = self.losses(0, True), self.losses(1, True)
        np.testing.assert_allclose(sheet, card, rtol=1e-4)
        # In per cent of the diagonal, over the batch's two scenes; the map's
        # two coordinates each off by 1 %.
        w = train.point_weights()[train.TRAIN_POINTS].mean().item()
        np.testing.assert_allclose(sheet, (w / 2, 1.0), rtol=1e-4)

    def test_default_loss_weighs_pixels_and_area(self):
        # The default is kept for resumed runs: the sheet's error costs more.
        sheet, card = self.losses(0, False), self.losses(1, False)
        self.assertGreater(sheet[0], 4 * card[0])
        self.assertGreater(sheet[1], 10 * card[1])


class LargeScenes(unittest.TestCase):
    class Drawn(Exception):
        pass

    def drawn(self, scenes, draws):
        """(long side, kind) of the first scene of each of `draws` batches."""
        seen = []

        def record(rng, side, pool, kind=None):
            seen.append((side, kind))
            raise self.Drawn

        with mock.patch.object(data, "geometry_scene", record):
            for i in range(draws):
                with self.assertRaises(self.Drawn):
                    scenes(np.random.default_rng([7, i]), None, i)
        return seen

    def test_large_scenes_are_drawn_of_the_kinds_asked_for(self):
        chances = train.large_kind_chances("0,1,0,0,3,0")
        seen = self.drawn(train.Scenes(4, large=1.0, large_kinds=chances), 200)
        sides, kinds = zip(*seen)
        self.assertTrue(all(train.LARGE_SIDES[0] <= s <= train.LARGE_SIDES[1] for s in sides))
        self.assertEqual(set(kinds), {"curved", "card"})
        # 3 to 1: 150 cards expected, se about 6.
        self.assertLess(abs(kinds.count("card") - 150), 25)
        # Without --large every scene is the small one of any kind.
        self.assertEqual(set(self.drawn(train.Scenes(4, large_kinds=chances), 20)), {(train.LONG_SIDE, None)})

    def test_chances_must_name_every_kind(self):
        for text in ("0.5,0.5", "1,1,1,1,1,-1", "0,0,0,0,0,0"):
            with self.subTest(text=text), self.assertRaises(SystemExit):
                train.large_kind_chances(text)


if __name__ == "__main__":
    unittest.main()
