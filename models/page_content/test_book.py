"""The book clean-up examples and labels: the proxy is the program's, the two
photos differ only near the hands, the labels say what the drawing holds,
and the clean-up mask and paper colour follow the program's rules."""
import unittest

import numpy as np
import torch

import book
import cleanup
import measure
from pages import PagePool


def spelled_out_proxy(img, row, col):
    """One proxy pixel, computed as the program's description reads."""
    h, w = img.shape[:2]
    nx, ny = max(1, int(np.floor(w / 320.0 + 0.5))), max(1, int(np.floor(h / 320.0 + 0.5)))
    total = np.zeros(3)
    for ky in range(ny):
        y = float(np.clip(np.float32((np.float32(row) / np.float32(320) + np.float32(ky) / np.float32(h)) * h - 0.5),
                          0, h - 1))
        y0 = int(y)
        y1, fy = min(y0 + 1, h - 1), y - y0
        for kx in range(nx):
            x = float(np.clip(np.float32((np.float32(col) / np.float32(320) + np.float32(kx) / np.float32(w)) * w - 0.5),
                              0, w - 1))
            x0 = int(x)
            x1, fx = min(x0 + 1, w - 1), x - x0
            p = img.astype(np.float64) / 255
            total += (1 - fy) * ((1 - fx) * p[y0, x0] + fx * p[y0, x1]) + fy * ((1 - fx) * p[y1, x0] + fx * p[y1, x1])
    return total / (nx * ny)


class ProxyTest(unittest.TestCase):
    def test_matches_the_program_sampler(self):
        rng = np.random.default_rng(3)
        # 479 wide: one column tap; 960: three; 700 x 1100: two by four.
        for w, h in ((479, 333), (960, 500), (700, 1100)):
            img = rng.integers(0, 256, (h, w, 3), dtype=np.uint8)
            out = book.proxy(img)
            self.assertEqual(out.shape, (320, 320, 3))
            for r, c in ((0, 0), (319, 319), (17, 203), (160, 1)):
                np.testing.assert_allclose(out[r, c], spelled_out_proxy(img, r, c), atol=2e-5, err_msg=f"{w}x{h} {r},{c}")

    def test_sharpening_keeps_flat_paper_and_lifts_edges(self):
        img = np.full((640, 640, 3), 200, np.uint8)
        img[300:340] = 40
        sharp = book.proxy(img, sharpen=True)
        np.testing.assert_allclose(sharp[:100], 200 / 255, atol=1e-6)
        self.assertLess(sharp[150:170].min(), book.proxy(img)[150:170].min() - 0.02)


class ExampleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        rng = np.random.default_rng(8)
        pool = PagePool(None, fresh=1.0)
        cls.samples = [book.sample(rng, pool) for _ in range(6)]

    def test_photos_differ_only_near_the_hands(self):
        import cv2
        for s in self.samples:
            near = cv2.dilate((s["finger"] > 0).astype(np.uint8), np.ones((61, 61), np.uint8)) > 0
            self.assertGreater(near.mean(), 0.0)
            far = ~near
            # The far tails of the hands' soft shadows stay below 0.005; another
            # camera stream would differ everywhere by its noise.
            np.testing.assert_allclose(s["rgb"][far], s["clean"][far], atol=0.005)
            self.assertGreater(np.abs(s["rgb"] - s["clean"])[s["finger"] > 0.9].mean(), 0.02)

    def test_content_label_is_the_print_the_page_shows(self):
        for s in self.samples:
            label = book.content_label(s)
            self.assertTrue((label[s["finger"] > 0.02] == 0).all())
            self.assertTrue((s["ink"][label == 1] >= 1 / 12).all())
            self.assertTrue((s["ink"][(label == 0) & (s["finger"] <= 0.02)] == 0).all())
            # Hidden print counts in ink_all only.
            self.assertTrue((s["ink_all"] >= s["ink"] - 1e-6).all())
        self.assertGreater(sum((book.content_label(s) == 1).mean() for s in self.samples), 0.05)

    def test_print_mask_ignores_tint_and_light(self):
        page = np.full((50, 60, 3), (240, 230, 200), np.uint8)
        page[10:14, 5:50] = (30, 30, 30)
        page[30:40, 20:30] = (230, 222, 192)  # within the step: paper
        mask = book.print_mask(page, book.paper_of(page))
        self.assertEqual(mask.sum(), 4 * 45)


class ProgramRuleTest(unittest.TestCase):
    def test_cleanup_mask(self):
        occ = np.zeros((64, 64), np.float32)
        occ[30:34, 30:34] = 1.0
        content = np.zeros_like(occ)
        content[31, 20] = 0.95   # sure print beside the hand: kept
        content[31, 21] = 0.94   # not sure: repaired
        content[32, 32] = 1.0    # occluded: repaired whatever it says
        mask = book.cleanup_mask(occ, content)
        cases = (((31, 20), 0), ((31, 21), 1), ((32, 32), 1), ((31, 18), 1), ((31, 17), 0), ((45, 45), 1),
                 ((46, 46), 0))
        for (r, c), want in cases:
            self.assertEqual(mask[r, c], want, (r, c))

    def test_sure_content_of_the_fingers_colour_is_the_finger(self):
        # The program's fixture: a dark finger half found, the rest of it and
        # a black stroke past its tip sure content.
        rgb = np.full((320, 320, 3), (0.95, 0.93, 0.88), np.float32)
        occ = np.zeros((320, 320), np.float32)
        content = np.zeros_like(occ)
        rgb[100:130, 0:51] = (0.27, 0.18, 0.13)
        occ[100:130, 0:41] = 1.0
        content[100:130, 41:51] = 1.0
        rgb[112:114, 51:53] = 0.1
        content[112:114, 51:53] = 1.0
        distance = book.finger_tone_distance(rgb, occ)
        mask = book.cleanup_mask(occ, content, distance)
        self.assertEqual(mask[100:130, 41:51].sum(), 300)
        self.assertEqual(mask[112:114, 51:53].sum(), 0)
        self.assertEqual(book.cleanup_mask(occ, content)[100:130, 41:51].sum(), 0)
        self.assertIsNone(book.finger_tone_distance(rgb, np.zeros_like(occ)))

    def test_brighter_page_around_the_finger_is_kept(self):
        # The program's row: finger, bright paper next to it, bright paper,
        # shadow, a pixel of the finger's colour, paper outside the mask.
        rgb = np.full((1, 6, 3), 0.9, np.float32)
        rgb[0, 0], rgb[0, 3] = (0.8, 0.6, 0.5), 0.6
        occ = np.array([[1, 0, 0, 0, 0, 0]], np.float32)
        distance = np.array([[0, 0.3, 0.3, 0.3, 0.1, 0.3]], np.float32)
        mask = np.array([[1, 1, 1, 1, 1, 0]], np.float32)
        kept = book.keep_brighter_page(mask, occ, distance, rgb, np.full((1, 6, 3), 0.8, np.float32))
        np.testing.assert_array_equal(kept, [[1, 1, 0, 1, 1, 0]])
        np.testing.assert_array_equal(mask, [[1, 1, 1, 1, 1, 0]])

    def test_paper_colour_is_the_ring_pixel_at_the_85th_percentile(self):
        mask = np.zeros((5, 5), np.float32)
        mask[2, 2] = 1.0
        rgb = np.zeros((5, 5, 3), np.float32)
        grey = np.zeros((5, 5), np.float32)
        for k, (r, c) in enumerate(((1, 2), (2, 1), (2, 3), (3, 2))):
            rgb[r, c] = (0.1 * (k + 1), 0.5, 250 / 255 + 1e-3)
            grey[r, c] = 0.1 * (k + 1)
        colour = measure.paper_colour(rgb, grey, mask)
        np.testing.assert_allclose(colour, np.floor(np.array([0.4, 0.5, 250 / 255 + 1e-3]) * 255) / 255)
        self.assertFalse(measure.white(colour))
        self.assertTrue(measure.white(np.array([250, 251, 255]) / 255))
        self.assertFalse(measure.white(np.array([249, 255, 255]) / 255))
        self.assertIsNone(measure.paper_colour(rgb, grey, np.zeros_like(mask)))


class RepairLossTest(unittest.TestCase):
    def test_dark_guess_on_paper_costs_more_than_a_light_one(self):
        x = torch.zeros(1, 8, 8, 4)
        x[..., 3] = 1.0
        y = torch.full((1, 8, 8, 3), 0.8)
        paper = torch.ones(1, 8, 8, 1)

        class Fixed(torch.nn.Module):
            def __init__(self, value):
                super().__init__()
                self.value = value

            def forward(self, inp):
                return torch.cat([torch.full((1, 8, 8, 3), self.value), inp[..., 3:]], -1)
        darker = cleanup.repair_loss(Fixed(0.6), (x, y, paper))
        lighter = cleanup.repair_loss(Fixed(1.0), (x, y, paper))
        self.assertGreater(float(darker), 2 * float(lighter))
        # Under print the two errors cost the same.
        self.assertAlmostEqual(float(cleanup.repair_loss(Fixed(0.6), (x, y, 0 * paper))),
                               float(cleanup.repair_loss(Fixed(1.0), (x, y, 0 * paper))), places=5)

    def test_smooth_fill_carries_the_light_across_the_hole(self):
        # Paper lit from left to right, a hole across the middle: the fill
        # keeps the tone of each side and stays between them.
        ramp = torch.linspace(0.5, 0.9, 64).view(1, 1, 1, 64).expand(1, 3, 64, 64).contiguous()
        known = torch.ones(1, 1, 64, 64)
        known[..., 20:44, 16:48] = 0
        fill = cleanup.smooth_fill(ramp * known, known)
        torch.testing.assert_close(fill[..., known[0, 0] > 0], ramp[..., known[0, 0] > 0])
        hole = fill[0, 0, 32, 16:48]
        self.assertTrue((hole[1:] >= hole[:-1] - 1e-6).all())
        self.assertLess(float((hole - ramp[0, 0, 32, 16:48]).abs().max()), 0.08)

    def test_paper_colour_graph_paints_the_programs_colour(self):
        rng = np.random.default_rng(4)
        rgb = rng.uniform(0.5, 1.0, (40, 40, 3)).astype(np.float32)
        mask = np.zeros((40, 40), np.float32)
        mask[10:20, 5:30] = 1.0
        x = torch.from_numpy(np.concatenate([rgb, mask[..., None]], -1)[None])
        out = cleanup.PaperColourRepair()(x)[0].numpy()
        want = measure.paper_colour(rgb, book.grey(rgb), mask)
        np.testing.assert_allclose(out[mask > 0][:, :3], np.broadcast_to(want, (250, 3)), atol=1e-6)
        np.testing.assert_array_equal(out[mask == 0][:, :3], rgb[mask == 0])

    def test_outside_the_mask_the_picture_passes(self):
        net = cleanup.RepairModel()
        net.eval()
        x = torch.rand(1, 32, 32, 4)
        x[..., 3] = 0.0
        x[:, 10:20, 10:20, 3] = 1.0
        out = net(x)
        keep = x[..., 3] == 0
        torch.testing.assert_close(out[..., :3][keep], x[..., :3][keep])


if __name__ == "__main__":
    unittest.main()
