#!/usr/bin/env python3
"""The degradation recipes draw the streams the shipped models' training and
held-out data were drawn with: each recipe's output on small fixed pages and
seeds is pinned to the digest the callers' own code gave before they shared
degrade.py. A changed step, order of draws or precision changes a digest.
    /usr/bin/python3 -m unittest test_degrade    (from models/common)"""
import hashlib
import unittest

import cv2
import numpy as np

import degrade as dg

RECIPES = {
    "camera 0.35 0.1": dg.camera(0.35, 0.1),  # flat and curved scenes
    "camera 0.15 0.1": dg.camera(0.15, 0.1),  # lost-region scenes
    "camera 0.6 0.35": dg.camera(0.6, 0.35),  # hard cases
    "camera 0.35 0": dg.camera(0.35, 0.0),    # before lamps: no lamp draw at all
    "scanned": dg.scanned(),
    "scanned fast": dg.scanned(fast=True),
    "flattened": dg.FLATTENED,
    "office scan": dg.OFFICE_SCAN,
}


def page(seed, h=96, w=128):
    """Rows of dark ink on paper and a coloured block: enough structure for
    blur, light and JPEG to change it."""
    r = np.random.default_rng(seed)
    img = np.full((h, w, 3), 235, np.uint8)
    for y in range(8, h - 8, 11):
        img[y:y + 5, 10:w - int(r.integers(10, 40))] = r.integers(0, 90, 3)
    img[h // 2:, :w // 3] = r.integers(0, 255, 3)
    return img


def run(name, seed):
    img = page(100 + seed)
    if name.startswith("camera"):
        img = img.astype(np.float32)  # the scenes hand over float desks
    elif name == "office scan":
        img = img[..., 1].copy()      # read as grey
    out = dg.degrade(np.random.default_rng(seed), img, RECIPES[name])
    return hashlib.sha256(out.tobytes() + str(out.shape).encode()).hexdigest()[:16]


CASES = [(name, tuple(range(8))) for name in RECIPES]

PINNED = {
    ("camera 0.35 0.1", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "1254580c8c281e34", "17ab0fa8b0276151", "25d0bfb5e94ff762", "eee7c6c5a48f8059",
        "9ed936da51851fac", "99b2613e77fbac1d", "6a5dcf6b60dbfede", "52cccaa64227a279",
    ],
    ("camera 0.15 0.1", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "1254580c8c281e34", "17ab0fa8b0276151", "396abe3f499f2c58", "eee7c6c5a48f8059",
        "9ed936da51851fac", "99b2613e77fbac1d", "6a5dcf6b60dbfede", "52cccaa64227a279",
    ],
    ("camera 0.6 0.35", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "ecd7dc45a3cfd64a", "898712479c5b33ca", "25d0bfb5e94ff762", "eee7c6c5a48f8059",
        "9ed936da51851fac", "99b2613e77fbac1d", "f8bf88c86df42b30", "52cccaa64227a279",
    ],
    ("camera 0.35 0", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "003e8327aa9da2e9", "34d5478cfaf6b542", "8d03a1e0a385adaa", "4875ad88bd99ccc6",
        "01a7de5b5ef0eeab", "dd52d8252d442ed5", "fe8c511ae2da00b8", "11c2c1a4040ef45a",
    ],
    ("scanned", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "9c265a8a5343cc9a", "e90698fcf4cad12b", "fba97b71fd1b428d", "489ad5c9b4cc6da5",
        "ca0d637719ee1c9a", "5c145980c32f6a62", "30d897380deffa5a", "fd6a39fb8d8345ba",
    ],
    ("scanned fast", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "618a1ef3269690aa", "bec161369f44feb7", "fba97b71fd1b428d", "64ff968d8cc62cd8",
        "ca0d637719ee1c9a", "5c145980c32f6a62", "4c41934f9493602a", "fd6a39fb8d8345ba",
    ],
    ("flattened", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "6b1a695df5b45dbd", "6ebeb9ff42e25dd4", "27eacbc1371eea59", "976c3f98f32e3392",
        "feda6e296371ca4f", "33596c1376ab1067", "12eff7f81a13f72a", "0f19369151f47135",
    ],
    ("office scan", (0, 1, 2, 3, 4, 5, 6, 7)): [
        "e0d8ec7ad5fd91dd", "5d341b1c146a5d5a", "1dede7b652e2bdba", "e03622a62fd36521",
        "36166343c7f92318", "0f3a5e8cb67c34a0", "8bf334725efa106f", "b0f8c5b8bb25ac1f",
    ],
}


class Recipes(unittest.TestCase):
    def test_streams_are_the_pinned_ones(self):
        for (name, seeds), digests in PINNED.items():
            for seed, digest in zip(seeds, digests):
                with self.subTest(recipe=name, seed=seed):
                    self.assertEqual(run(name, seed), digest)

    def test_every_recipe_is_pinned(self):
        self.assertEqual(sorted(name for name, _ in PINNED), sorted(RECIPES))

    def test_seeds_differ(self):
        # A recipe that ignored its stream would pin one digest eight times.
        for (name, _), digests in PINNED.items():
            with self.subTest(recipe=name):
                self.assertGreater(len(set(digests)), 4)

    def test_clean_input_is_left_alone(self):
        # Callers keep the clean page beside its degraded copy.
        for name in RECIPES:
            img = page(7)
            if name == "office scan":
                img = img[..., 1].copy()
            before = img.copy()
            out = dg.degrade(np.random.default_rng(3), img, RECIPES[name])
            with self.subTest(recipe=name):
                np.testing.assert_array_equal(img, before)
                self.assertEqual(out.dtype, np.uint8)


def fine_detail(img):
    """What is left of an image once its broad light is taken away: the
    noise and the sharpness of its edges."""
    g = img.astype(np.float32).mean(-1)
    return float(np.abs(g - cv2.GaussianBlur(g, (0, 0), 3)).mean())


class LargerPhoto(unittest.TestCase):
    def test_a_larger_photo_is_the_same_shot(self):
        # Four times the pixels with detail 4, shrunk back by area, must look
        # like the small shot of the same draws; the old recipe at that size
        # (a camera as sharp and clean per pixel) leaves the small image
        # sharper where it drew blur, noisier where it drew little.
        big = np.kron(page(5).astype(np.float32), np.ones((4, 4, 1), np.float32))
        off = []
        for seed in range(6):
            small = fine_detail(dg.degrade(np.random.default_rng(seed), page(5).astype(np.float32),
                                           dg.camera(0.35, 0.1)))

            def shrunk(recipe):
                out = dg.degrade(np.random.default_rng(seed), big.copy(), recipe)
                return fine_detail(cv2.resize(out, (128, 96), interpolation=cv2.INTER_AREA))
            with self.subTest(seed=seed):
                self.assertAlmostEqual(shrunk(dg.camera(0.35, 0.1, detail=4)) / small, 1, delta=0.1)
            off.append(abs(shrunk(dg.camera(0.35, 0.1)) / small - 1))
        self.assertGreater(np.mean(off), 0.2)

if __name__ == "__main__":
    unittest.main()
