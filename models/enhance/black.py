"""Washed-out and dark pages for the black-level pair, with exact labels.

The program divides the photo by the illumination field (q = photo / L),
then, where the gate's score is below 0, maps q to (q - k) / (1 - k) with k
interpolated from the 20 x 20 map. Every page here is drawn clean (its ink
dark, as printed), put through a tone map T that washes it out, then lit and
photographed: photo = camera(T(page) x light). Under the true light q is
T(page), so the label is the k that brings T's ink back to the clean page's
ink level d: (T(d) - k) / (1 - k) = d, k = (T(d) - d) / (1 - d); a washed
page's ink T(d) is at least WASHED_INK, lighter than any dark print. For faint
print T is that very lift, k smooth over the page, and the label undoes it
exactly on every pixel; for the other washes it is exact at the ink's level.

Washes (the gate should lift them):
- faint: toner or ink running out, T(x) = k + (1 - k) x with a smooth k;
- overexposed: a photo taken too bright, T(x) = min(1, g x) ** gamma (the
  paper clips to white, the ink greys);
- grey_ink: thin toner, the dark tones lifted most, T(x) = x + c (1 - x) ** p;
- low_contrast: a flat scan, T(x) = a + (b - a) x (grey paper, grey ink).
Dark pages (the gate should leave them, the map should say 0): the page as
drawn, sometimes with a lift too slight to matter (k below 0.04).
"""
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)
import data  # noqa: E402
import degrade  # noqa: E402
import scenes  # noqa: E402
from contract import contract, spread_field  # noqa: E402

CELLS = 20
WASHES = ("faint", "overexposed", "grey_ink", "low_contrast")
WASH_WEIGHTS = (0.35, 0.25, 0.2, 0.2)
WASHED_SHARE = 0.5
LEVEL = (0.12, 0.5)  # black levels drawn for washed pages; the map's range ends at 0.5
# A washed page's ink after the wash is at least this light (0..1): black
# print lifted by a tenth is still dark print, and the gate should leave it.
WASHED_INK = 0.35
SLIGHT = 0.04  # a dark page's largest lift
# Page kinds (data.KINDS); blank pages have no ink to wash, so they are
# only ever dark pages.
KINDS = data.KINDS
KIND_WEIGHTS = data.KIND_WEIGHTS
LONG_SIDE = (480, 760)
LIGHT_SCALE = 3  # the light is drawn at a third of the size: it is smooth


def luma(img):
    return img @ np.array([0.299, 0.587, 0.114], np.float32)


def ink_level(page):
    """The clean page's ink level d (0..1), the colour it was printed in: the
    5th percentile of what is far darker than its paper, read on the page as
    drawn (at a camera's size thin strokes blend with the paper; the lift
    the program applies is the ink's own); 0.15 when there is hardly any ink."""
    y = luma(page.astype(np.float32) / (255.0 if page.dtype == np.uint8 else 1.0))
    ink = y < np.percentile(y, 90) - 0.35
    if ink.sum() < 50:
        return 0.15
    return float(np.clip(np.percentile(y[ink], 5), 0.0, 0.45))


def lift_of(tone, d):
    """The black level that brings T's ink back to level d."""
    return (tone(d) - d) / (1 - d)


def wash(rng, page, kind, d):
    """(T(page), k 20 x 20) for a clean page in 0..1 of ink level d and a
    wash kind."""
    if kind == "faint":
        low = max(LEVEL[0], (WASHED_INK - d) / (1 - d))
        k = rng.uniform(low, LEVEL[1]) + rng.uniform(0, 0.15) * scenes.smooth_noise(rng, CELLS, CELLS,
                                                                            int(rng.integers(2, 5)))[..., 0]
        k = np.clip(k, low, LEVEL[1]).astype(np.float32)
        full = spread_field(k[..., None], *page.shape[:2])
        return full + (1 - full) * page, k
    if kind == "none":
        k = np.full((CELLS, CELLS), rng.uniform(0, SLIGHT) if rng.random() < 0.3 else 0.0, np.float32)
        return k[0, 0] + (1 - k[0, 0]) * page, k
    for _ in range(50):
        if kind == "overexposed":
            g, gamma = rng.uniform(1.0, 1.5), rng.uniform(0.35, 0.85)
            tone = lambda x, g=g, gamma=gamma: np.minimum(1.0, g * x) ** gamma  # noqa: E731
        elif kind == "grey_ink":
            c, p = rng.uniform(0.2, 0.7), rng.uniform(1.3, 3.0)
            tone = lambda x, c=c, p=p: x + c * (1 - x) ** p  # noqa: E731
        else:
            a, b = rng.uniform(0.15, 0.5), rng.uniform(0.8, 0.97)
            tone = lambda x, a=a, b=b: a + (b - a) * x  # noqa: E731
        k = lift_of(tone, d)
        if LEVEL[0] <= k <= LEVEL[1] and tone(d) >= WASHED_INK:
            return tone(page).astype(np.float32), np.full((CELLS, CELLS), k, np.float32)
    return wash(rng, page, "faint", d)


def light_for(rng, h, w, wash_kind, case=None):
    """(light h x w x 3, lighting case): flat scans are evenly lit, photos
    lit as the illumination model's pages."""
    if case is None:
        case = "even" if wash_kind == "low_contrast" else \
            data.CASES[rng.choice(len(data.CASES), p=np.array(data.CASE_WEIGHTS) / sum(data.CASE_WEIGHTS))]
    if case == "even":
        return np.full((h, w, 3), rng.uniform(*data.GAIN), np.float32), case
    light = data.light_field(rng, h // LIGHT_SCALE, w // LIGHT_SCALE, case)
    return cv2.resize(light, (w, h), interpolation=cv2.INTER_LINEAR), case


def sample(rng, pool, kind=None, wash_kind=None, case=None, clean=False):
    """One example: a dict with the contract picture "x" (320 x 320 x 3,
    0..1), the label "k" (20 x 20), "washed", and for scoring the clean
    page, the photo and the light at the page's size (0..1), its page kind,
    wash and lighting case; with `clean`, also "clean_photo": the unwashed
    page under the same light and camera."""
    kind = kind or KINDS[rng.choice(len(KINDS), p=np.array(KIND_WEIGHTS) / sum(KIND_WEIGHTS))]
    page, kind = pool.get(rng, kind)
    page = data.stamped(rng, page)
    if wash_kind is None:
        washed = kind != "blank" and rng.random() < WASHED_SHARE
        wash_kind = WASHES[rng.choice(len(WASHES), p=np.array(WASH_WEIGHTS))] if washed else "none"
    d = ink_level(page)
    s = rng.uniform(*LONG_SIDE) / max(page.shape[:2])
    page = cv2.resize(page, (max(2, int(page.shape[1] * s)), max(2, int(page.shape[0] * s))),
                      interpolation=cv2.INTER_AREA).astype(np.float32) / 255.0
    toned, k = wash(rng, page, wash_kind, d)
    light, case = light_for(rng, *page.shape[:2], wash_kind, case)
    camera = int(rng.integers(1 << 31))
    photo = degrade.degrade(np.random.default_rng(camera), np.clip(toned, 0, 1) * light * 255.0, data.CAMERA)
    got = {"x": contract(photo), "k": k, "washed": wash_kind != "none", "page": page,
           "photo": photo.astype(np.float32) / 255.0, "light": light, "kind": kind, "wash": wash_kind, "case": case}
    if clean:
        got["clean_photo"] = degrade.degrade(np.random.default_rng(camera), page * light * 255.0,
                                             data.CAMERA).astype(np.float32) / 255.0
    return got


def batch(rng, pool, n):
    """RGBA contract pictures [n, 320, 320, 4] and labels [n, 21, 20]: the
    black level (rows 0 to 19) and in row 20 the gate's class (1: washed)."""
    xs, ys = [], []
    for _ in range(n):
        got = sample(rng, pool)
        xs.append(got["x"])
        ys.append(np.concatenate([got["k"], np.full((1, CELLS), float(got["washed"]), np.float32)]))
    x = np.stack(xs).astype(np.float32)
    return np.concatenate([x, np.ones(x.shape[:3] + (1,), np.float32)], -1), np.stack(ys)
