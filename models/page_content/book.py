"""Flattened book pages with hands over them, for the two book clean-up
models (page content here, page repair in ../page_repair), with labels
exact from the drawing.

A page (a rendered manual page or one drawn by pages.py) is resized to the
size a flattened phone photo leaves it, tinted like book paper, shaded at a
gutter and lit unevenly; one or two hands reach in from its edges as one to
four finger-shaped capsules (sometimes with the ball of the hand), in skin
tones from pale to dark, with their own soft shadow. The same page is then
photographed twice by the same camera stream, with and without the hands,
so the two photos differ only where the hands and their shadows are.

What the program gives the models is reproduced in numpy (`proxy`): the
sharpened grey proxy of the photo with hands (the page-content input), and
the unsharpened proxy of it (the repair input) and of the photo without
hands (the repair truth). Labels at proxy resolution, as shares of each
proxy pixel's taps: `finger` (hand), `ink` (printed matter not under a hand)
and `ink_all` (printed matter, hidden or not). Printed matter is every pixel
of the page as drawn that differs from its paper colour (text, rules,
pictures, colour blocks), before tint, light or camera.
"""
import copy
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import degrade  # noqa: E402

SIZE = 320
# pages.KINDS order: pdf, text, form, table, colourful, receipt, card, blank.
# Books are text, mostly; cards and receipts are no book pages.
BOOK_WEIGHTS = [0.45, 0.33, 0.04, 0.05, 0.06, 0.0, 0.0, 0.07]
# A pixel of the drawn page is print when a channel is this far from the paper.
INK_STEP = 16
SHARPEN = np.array([[-0.0625, -0.125, -0.0625], [-0.125, 1.75, -0.125], [-0.0625, -0.125, -0.0625]], np.float32)

LIGHT = (("cast_shadow", dict(chance=0.25)), ("lamp", dict(chance=0.15)),
         ("uneven_light", dict(chance=0.8, tilt=0.2, spot=0.3, clip=(0.5, 1.25), gain=(0.7, 1.1))),
         ("colour_cast", dict(spread=0.08)))
CAMERA = (("blur", dict(chance=0.45, sigma=(0.3, 1.3), motion=0.1, length=(3, 5))),
          ("noise", dict(sigma=(0, 6), precision="fast")), ("jpeg", dict(chance=0.6, quality=(40, 95))))


# ------------------------------------------------------------- the program's proxy

def _taps(n):
    """Per output position: tap coordinates (taps x 320), as the program's
    table builds them in single precision."""
    taps = max(1, int(np.floor(n / 320.0 + 0.5)))
    i = np.arange(SIZE, dtype=np.float32) / np.float32(320)
    k = np.arange(taps, dtype=np.float32)[:, None] / np.float32(n)
    x = np.clip((i[None, :] + k) * np.float32(n) - np.float32(0.5), 0, n - 1)
    x0 = x.astype(np.int64)
    return x0, np.minimum(x0 + 1, n - 1), (x - x0).astype(np.float32)


def proxy(img, sharpen=False):
    """The 320 x 320 proxy of an H x W (x C) uint8 picture (0..1) or float
    field (as it is), as pageCleanupProxy samples it (rows first here: the
    sum is the same)."""
    if sharpen:
        img = cv2.filter2D(img, -1, SHARPEN, borderType=cv2.BORDER_REPLICATE)
    src = img.astype(np.float32) / (255.0 if img.dtype == np.uint8 else 1.0)
    h, w = src.shape[:2]
    c0, c1, fc = _taps(w)
    r0, r1, fr = _taps(h)
    extra = (1,) * (src.ndim - 2)
    rows = 0.0
    for b0, b1, g in zip(r0, r1, fr):
        g = g.reshape((-1, 1) + extra)
        rows = rows + src[b0] * (1 - g) + src[b1] * g
    out = 0.0
    for a0, a1, f in zip(c0, c1, fc):
        f = f.reshape((1, -1) + extra)
        out = out + rows[:, a0] * (1 - f) + rows[:, a1] * f
    return (out / (len(c0) * len(r0))).astype(np.float32)


def grey(rgb):
    """OpenCV's RGB(A)-to-grey weights on floats."""
    return (0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]).astype(np.float32)


# ------------------------------------------------------------- the page

def paper_of(page):
    """The page's paper: its most frequent colour (drawn pages are set on one
    flat paper colour, rendered ones on white)."""
    small = page[::3, ::3].reshape(-1, 3).astype(np.int64)
    packed = (small[:, 0] << 16) | (small[:, 1] << 8) | small[:, 2]
    values, counts = np.unique(packed, return_counts=True)
    v = int(values[counts.argmax()])
    return np.array([v >> 16, (v >> 8) & 255, v & 255], np.float32)


def print_mask(page, paper):
    return (cv2.absdiff(page, np.uint8(np.rint(paper)) * np.ones_like(page)).max(-1) > INK_STEP).astype(np.float32)


def book_tint(rng):
    """The paper multiplier: white, cream, old yellow, or grey recycled paper."""
    r = rng.random()
    if r < 0.25:
        return np.ones(3, np.float32)
    if r < 0.7:
        return np.array([1.0, rng.uniform(0.92, 0.98), rng.uniform(0.78, 0.92)], np.float32)
    if r < 0.85:
        return np.array([rng.uniform(0.9, 0.98), rng.uniform(0.82, 0.9), rng.uniform(0.62, 0.78)], np.float32)
    v = rng.uniform(0.8, 0.94)
    return np.array([v, v, v * rng.uniform(0.95, 1.0)], np.float32)


def gutter(rng, h, w):
    side = rng.integers(2)
    t = np.linspace(0, 1, w, dtype=np.float32)
    t = t if side == 0 else 1 - t
    return 1 - rng.uniform(0.1, 0.5) * np.exp(-t / rng.uniform(0.02, 0.1))


# ------------------------------------------------------------- hands

def skin(rng):
    """A skin tone from pale to dark, warm."""
    t = rng.uniform(0, 1) ** 1.3
    pale, dark = np.array([238, 200, 178]), np.array([105, 68, 48])
    return np.clip(pale * (1 - t) + dark * t + rng.normal(0, 8, 3), 30, 250).astype(np.float32)


def hands(rng, h, w):
    """Coverage (h x w, 0..1, antialiased), colour (h x w x 3) and the soft
    shadow the hands cast (h x w, the share of light taken)."""
    scale = 4  # drawn at a quarter-pixel grid for smooth edges
    cover = np.zeros((h, w), np.uint8)
    short = min(h, w)
    for _ in range(1 if rng.random() < 0.75 else 2):
        edge = rng.choice(4, p=[0.35, 0.35, 0.22, 0.08])  # left, right, bottom, top
        along = rng.uniform(0.08, 0.92)
        start = {0: (0, along * h), 1: (w, along * h), 2: (along * w, h), 3: (along * w, 0)}[edge]
        inward = {0: (1, 0), 1: (-1, 0), 2: (0, -1), 3: (0, 1)}[edge]
        angle = np.arctan2(inward[1], inward[0]) + np.radians(rng.uniform(-40, 40))
        d = np.array([np.cos(angle), np.sin(angle)])
        across = np.array([-d[1], d[0]])
        fingers = int(rng.choice([1, 2, 3, 4], p=[0.45, 0.25, 0.2, 0.1]))
        width = short * rng.uniform(0.035, 0.1) * (1.25 if fingers == 1 else 1.0)
        fan = np.radians(rng.uniform(-8, 8))
        for f in range(fingers):
            offset = (f - (fingers - 1) / 2) * width * rng.uniform(1.0, 1.15)
            a = angle + fan * (f - (fingers - 1) / 2)
            df = np.array([np.cos(a), np.sin(a)])
            base = np.array(start) + across * offset - d * width
            tip = base + df * width * rng.uniform(1.5, 5.5)
            p = [tuple(int(v * scale) for v in base), tuple(int(v * scale) for v in tip)]
            cv2.line(cover, p[0], p[1], 255, max(1, int(width)), cv2.LINE_AA, shift=2)
            cv2.circle(cover, p[1], int(width * scale / 2), 255, -1, cv2.LINE_AA, shift=2)
        if rng.random() < 0.3:  # the ball of the hand at the edge
            centre = np.array(start) - d * width * rng.uniform(0.5, 1.5)
            axes = (int(width * rng.uniform(1.5, 3) * scale), int(width * rng.uniform(1.2, 2.2) * scale))
            cv2.ellipse(cover, tuple(int(v * scale) for v in centre), axes, float(np.degrees(angle)), 0, 360, 255, -1,
                        cv2.LINE_AA, shift=2)
    layer = cover.astype(np.float32) / 255.0
    if not layer.any():
        return layer, np.zeros((h, w, 3), np.float32), np.zeros((h, w), np.float32)
    sigma = max(1.0, short * 0.01)
    inner = cv2.GaussianBlur(layer, (0, 0), sigma * 2)
    colour = skin(rng)[None, None, :] * (0.7 + 0.35 * inner[..., None])
    colour = colour + rng.normal(0, 4, (h // 8 + 1, w // 8 + 1, 1)).astype(np.float32).repeat(8, 0).repeat(8, 1)[:h, :w]
    angle = rng.uniform(0, 2 * np.pi)
    off = short * rng.uniform(0.005, 0.03)
    move = np.float32([[1, 0, off * np.cos(angle)], [0, 1, off * np.sin(angle)]])
    shadow = cv2.GaussianBlur(cv2.warpAffine(layer, move, (w, h)), (0, 0), sigma * rng.uniform(1, 4))
    return layer, np.clip(colour, 0, 255), shadow * rng.uniform(0.15, 0.5)


# ------------------------------------------------------------- samples

def pool(split="train", fresh=0.1, pinned=False):
    import pages
    if pinned:
        pages.pin_heldout_text(True)
    pdf = pages.PdfPages(split)
    if not len(pdf):
        raise SystemExit(f"no rendered {split} manual pages: run models/common/render_pdfs.py")
    return pages.PagePool(pdf, fresh=fresh, size=24)


def sample(rng, page_pool, with_hands=True):
    """One example: dict of "grey" (the content input), "rgb" (the repair
    input picture, before its mask), "clean" (the repair truth), "finger",
    "ink", "ink_all" (320 x 320 shares) and the page kind."""
    page, kind = page_pool.get(rng, weights=BOOK_WEIGHTS)
    paper = paper_of(page)
    long_side = rng.uniform(640, 1300)
    s = long_side / max(page.shape[:2])
    size = (max(16, int(page.shape[1] * s)), max(16, int(page.shape[0] * s)))
    page = cv2.resize(page, size, interpolation=cv2.INTER_AREA)
    printed = print_mask(page, paper)
    h, w = printed.shape
    lit = page.astype(np.float32) * book_tint(rng)
    if rng.random() < 0.6:
        lit *= gutter(rng, h, w)[None, :, None]
    light = np.ones((max(2, h // 4), max(2, w // 4), 3), np.float32)
    for name, params in LIGHT:
        light = degrade.STEPS[name](rng, light, **params)
    light = cv2.resize(light, (w, h), interpolation=cv2.INTER_LINEAR)
    if with_hands:
        cover, colour, shadow = hands(rng, h, w)
    else:
        cover, colour, shadow = np.zeros((h, w), np.float32), np.zeros((h, w, 3), np.float32), np.zeros((h, w), np.float32)
    held = (lit * (1 - shadow)[..., None]) * (1 - cover[..., None]) + colour * cover[..., None]
    # One camera stream for both photos: they differ only where the hands are.
    twin = copy.deepcopy(rng)
    photo = degrade.degrade(rng, held * light, CAMERA)
    bare = degrade.degrade(twin, lit * light, CAMERA)
    # Pictures and shares share the sampler: one pass each.
    pictures = proxy(np.concatenate([photo, bare], -1))
    shares = proxy(np.stack([cover, printed * (1 - cover), printed], -1))
    return {"grey": grey(proxy(photo, sharpen=True)), "rgb": pictures[..., :3], "clean": pictures[..., 3:],
            "finger": shares[..., 0], "ink": shares[..., 1], "ink_all": shares[..., 2], "kind": kind}


# ------------------------------------------------------------- labels the trainings share

def content_label(s):
    """1 on printed matter a proxy pixel shows (a twelfth of its taps or more)
    and no hand in it; 0 on paper and on hands; -1 (ignored) on faint edges."""
    ink, finger = s["ink"], s["finger"]
    label = np.where(ink >= 1 / 12, 1.0, np.where(ink > 0.0, -1.0, 0.0)).astype(np.float32)
    label[finger > 0.02] = 0.0
    return label


OCCLUDED = 0.05      # the program takes a finger where the hand answer is above this
FINGER_LIKE = 0.07   # sure content this near the finger's colour is the finger
FINGER_APART = 0.16  # around the finger, only colours this far from it are kept as page


def finger_tone_distance(rgb, occlusion, threshold=OCCLUDED):
    """fingerToneDistance: per pixel, the largest channel difference from the
    median colour of the occluded pixels of the (sharpened) proxy; None when
    nothing is occluded."""
    occluded = occlusion > threshold
    if not occluded.any():
        return None
    tone = np.median(rgb[..., :3][occluded], 0).astype(np.float32)
    return np.abs(rgb[..., :3] - tone).max(-1)


def cleanup_mask(occlusion, content, distance=None, threshold=OCCLUDED, widen=12, like=FINGER_LIKE):
    """The program's clean-up mask (combineCleanupMasks): the occlusion
    widened by 12 pixels, except over sure content that is neither occluded
    nor of the finger's colour (distance: finger_tone_distance; None keeps
    all sure content, as this did before the tone)."""
    k = 2 * widen + 1
    widened = cv2.dilate(occlusion.astype(np.float32), np.ones((k, k), np.uint8), borderType=cv2.BORDER_CONSTANT,
                         borderValue=0)
    kept = content >= 0.95
    if distance is not None:
        kept &= distance > like
    return ((widened > threshold) & ((occlusion > threshold) | ~kept)).astype(np.float32)


def keep_brighter_page(mask, occlusion, distance, rgb, painted, threshold=OCCLUDED, apart=FINGER_APART, reach=1):
    """keepBrighterPage: the mask without the pixels around the finger (more
    than `reach` pixels from it, farther than `apart` from its colour) where
    the page proxy is brighter than what would be painted there (painted:
    H x W x 3, clipped)."""
    out = mask.copy()
    side = 2 * reach + 1
    around = cv2.dilate(occlusion.astype(np.float32), np.ones((side, side), np.uint8), borderType=cv2.BORDER_CONSTANT,
                        borderValue=0) <= threshold
    if distance is not None:
        around &= distance > apart
    out[around & (grey(rgb[..., :3]) > grey(painted))] = 0
    return out


def occlusion_like(rng, finger):
    """An occlusion answer as a fair hand model might give it: the hand cut at
    a random share, its rim a pixel or two off either way."""
    occ = (finger > rng.uniform(0.2, 0.8)).astype(np.uint8)
    k = int(rng.integers(-2, 3))
    if k > 0:
        occ = cv2.dilate(occ, np.ones((2 * k + 1, 2 * k + 1), np.uint8))
    elif k < 0:
        occ = cv2.erode(occ, np.ones((1 - 2 * k, 1 - 2 * k), np.uint8))
    return occ.astype(np.float32)
