"""Flattened book pages with fingers and thumbs over them, as the program's
hand-occlusion model sees them, and the exact mask of the digits drawn.

A page is a single book page or a two-page spread joined at the gutter,
drawn from the manual pages and the page makers with pictures pasted in,
sometimes with a strip of the cover or desk left by an imperfect crop.
Digits (hands.py) reach in from the outer edges, the bottom or the top,
over margins, text and pictures; a share of pages has none. The page then
goes through light camera effects and becomes the program's sharpened
320 x 320 proxy (the same taps and filter as pageCleanupProxy); the label is
the digits' coverage of each proxy pixel, above one half.

    x, y, meta = sample(rng, pool)   # x 320 x 320 x 4 float32, y 320 x 320 uint8
"""
import copy
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))

from degrade import degrade  # noqa: E402
from pages import PagePool, _photo, paper_colour  # noqa: E402
import hands  # noqa: E402

SIZE = 320
# Book pages: manual pages and reports most, magazines with pictures,
# tables, and facing pages that are nearly blank.
BOOK_KINDS = ("pdf", "text", "colourful", "table", "blank")
BOOK_WEIGHTS = (0.4, 0.25, 0.2, 0.07, 0.08)
SHARPEN = np.float32([[-0.0625, -0.125, -0.0625], [-0.125, 1.75, -0.125], [-0.0625, -0.125, -0.0625]])
# A photographed page after flattening: the light, the camera's noise and
# compression; now and then the soft shadow of a hand that is not on the
# page (no label: the model must not take a shadow for a finger).
CAMERA = (("cast_shadow", dict(chance=0.2)),
          ("uneven_light", dict(chance=0.7, tilt=0.2, spot=0.3, clip=(0.45, 1.3), gain=(0.75, 1.15))),
          ("colour_cast", dict(spread=0.08)),
          ("blur", dict(chance=0.35, sigma=(0.3, 1.1))),
          ("noise", dict(sigma=(0, 6))), ("jpeg", dict(chance=0.6, quality=(45, 95))))
NO_DIGITS = 0.25
# Print: 8-bit levels below the brightest paper within 4 pixels.
INK_STEP = 24
# Widths of one book page in pixels: the frozen sets were drawn at the
# first; training draws a little smaller pages (cheaper, the same taps).
SET_WIDTHS = (360, 640)
TRAIN_WIDTHS = (320, 560)


def pool_for(pdf_pages):
    return PagePool(pdf_pages, fresh=0.15, size=12)


def with_pictures(rng, page):
    """Pastes one to three photographs (illustrations) into the page, some
    reaching its margins, where a thumb may lie over them."""
    page = page.copy()
    h, w = page.shape[:2]
    for _ in range(int(rng.integers(1, 4))):
        pw, ph = int(w * rng.uniform(0.2, 0.7)), int(h * rng.uniform(0.1, 0.35))
        px = int(rng.uniform(-0.1, 1.0) * (w - pw))
        py = int(rng.uniform(0, 1) * (h - ph))
        px = int(np.clip(px, 0, w - pw))
        page[py:py + ph, px:px + pw] = _photo(rng, pw, ph)
    return page


def book_page(rng, pool, width):
    kind = BOOK_KINDS[rng.choice(len(BOOK_KINDS), p=np.asarray(BOOK_WEIGHTS))]
    page, kind = pool.get(rng, kind)
    if rng.random() < 0.35:
        page = with_pictures(rng, page)
    h = int(round(width * page.shape[0] / page.shape[1]))
    return cv2.resize(page, (width, h), interpolation=cv2.INTER_AREA).astype(np.float32), kind


def spread_or_page(rng, pool, widths):
    """A single page, or two joined at the gutter (its shadow kept or not).
    Returns the picture, whether it is a spread, the first page's kind and
    the width of one page."""
    width = int(rng.integers(*widths))
    left, kind = book_page(rng, pool, width)
    if rng.random() < 0.4:
        return left, False, kind, width
    right, _ = book_page(rng, pool, width)
    h = max(left.shape[0], right.shape[0])
    img = np.zeros((h, 2 * width, 3), np.float32)
    paper = paper_colour(rng).astype(np.float32)
    img[:] = paper
    img[:left.shape[0], :width] = left
    img[:right.shape[0], width:] = right
    if rng.random() < 0.7:
        xx = np.arange(2 * width, dtype=np.float32)
        reach = width * rng.uniform(0.01, 0.12)
        img *= (1 - rng.uniform(0.1, 0.5) * np.exp(-np.abs(xx - width) / reach))[None, :, None]
    return img, True, kind, width


def crop_strip(rng, img):
    """An imperfect crop: a few per cent of cover or desk along one edge."""
    h, w = img.shape[:2]
    edge = int(rng.integers(4))
    depth = int(rng.uniform(0.005, 0.04) * (w if edge < 2 else h))
    colour = rng.uniform(20, 200, 3).astype(np.float32)
    if edge == 0:
        img[:, :depth] = colour
    elif edge == 1:
        img[:, w - depth:] = colour
    elif edge == 2:
        img[:depth] = colour
    else:
        img[h - depth:] = colour


def digit_edges(rng, spread):
    """The edges fingers reach in from: the outer sides most, the bottom
    and top now and then; one hand or two."""
    if spread:
        choices = [["left"], ["right"], ["left", "right"], ["bottom"], ["left", "bottom"]]
        p = [0.25, 0.25, 0.35, 0.08, 0.07]
    else:
        choices = [["left"], ["right"], ["bottom"], ["top"], ["left", "right"], ["right", "bottom"]]
        p = [0.3, 0.3, 0.12, 0.06, 0.12, 0.1]
    return choices[rng.choice(len(choices), p=p)]


def axis_taps(n):
    """The proxy's sampling table along one axis of n pixels (as the
    program builds it): per output position, its taps' lower index, upper
    index and fraction."""
    taps = max(1, int(np.floor(n / 320.0 + 0.5)))
    i = np.arange(SIZE, dtype=np.float32)[:, None]
    k = np.arange(taps, dtype=np.float32)[None, :]
    x = (i / np.float32(320) + k / np.float32(n)) * np.float32(n) - np.float32(0.5)
    x = np.clip(x, 0, n - 1).astype(np.float32)
    x0 = x.astype(np.int64)
    return x0, np.minimum(x0 + 1, n - 1), (x - x0).astype(np.float32)


def resample(field):
    """Mean of the bilinear taps per proxy pixel of an h x w (x c) float
    field, separably: columns, then rows."""
    h, w = field.shape[:2]
    c0, c1, fc = axis_taps(w)
    r0, r1, fr = axis_taps(h)
    f = field if field.ndim == 3 else field[..., None]
    fcx = fc[..., None]
    cols = ((1 - fcx) * f[:, c0] + fcx * f[:, c1]).mean(axis=2)  # h x 320 x c
    frx = fr[..., None, None]
    out = ((1 - frx) * cols[r0] + frx * cols[r1]).mean(axis=1)  # 320 x 320 x c
    return out if field.ndim == 3 else out[..., 0]


def proxy(rgb8):
    """The program's sharpened proxy of an RGB uint8 page (RGBA, 0..1)."""
    sharp = cv2.filter2D(rgb8, -1, SHARPEN, borderType=cv2.BORDER_REPLICATE)
    out = resample(sharp.astype(np.float32)) / np.float32(255)
    return np.concatenate([out, np.ones((SIZE, SIZE, 1), np.float32)], -1).astype(np.float32)


def sample(rng, pool, band=None, with_digits=None, widths=SET_WIDTHS, truth=False):
    """One page: (proxy, label, meta). band forces the skin band;
    with_digits forces digits on (True) or off (False). truth: meta also
    holds the page as photographed ("photo", 8 bits), the same page without
    the digits through the same camera ("bare") and the print the page
    carries ("ink", where it is darker than the paper nearby); the page and
    its label are the same either way."""
    img, spread, kind, width = spread_or_page(rng, pool, widths)
    if rng.random() < 0.25:
        crop_strip(rng, img)
    h, w = img.shape[:2]
    if with_digits is None:
        with_digits = rng.random() >= NO_DIGITS
    clean = img.copy() if truth else None
    mask = np.zeros((h, w), bool)
    if with_digits:
        mask, band = hands.digits(rng, img, h, w, digit_edges(rng, spread), band, width)
    twin = copy.deepcopy(rng) if truth else None
    page = degrade(rng, img, CAMERA)
    label = (resample(mask.astype(np.float32)) > 0.5).astype(np.uint8)
    meta = dict(band=band if with_digits else "none", spread=spread, kind=kind)
    if truth:
        near = cv2.dilate(clean, np.ones((9, 9), np.uint8))
        meta.update(photo=page, mask=mask, ink=(near - clean).max(-1) > INK_STEP, bare=degrade(twin, clean, CAMERA))
    return proxy(page), label, meta


def flipped(rng, x, y):
    """The page turned over left to right, upside down or both, with its
    label: exact, and for the price of a copy (drawing is the bound)."""
    axes = [(1,), (0,), (0, 1)][rng.integers(3)]
    return np.flip(x, axes).copy(), np.flip(y, axes).copy()


def batch(rng, pool, n, band_share=None, with_bands=False):
    """n pages: n / 2 drawn, each beside a flipped copy. band_share (one
    weight a skin band, in hands.BAND_NAMES order) draws the bands that
    often instead of equally; None keeps the stream of equal bands.
    with_bands: also each page's band ("none" without digits); the pages
    drawn are the same either way."""
    xs, ys, names = [], [], []
    for _ in range(n // 2):
        band = None
        if band_share is not None:
            band = hands.BAND_NAMES[rng.choice(len(hands.BAND_NAMES), p=band_share)]
        x, y, meta = sample(rng, pool, band=band, widths=TRAIN_WIDTHS)
        fx, fy = flipped(rng, x, y)
        xs += [x, fx]
        ys += [y, fy]
        names += [meta["band"]] * 2
    if with_bands:
        return np.stack(xs), np.stack(ys), names
    return np.stack(xs), np.stack(ys)
