"""Cut-out pages that are still bent, for the straightening model.

A page (a rendered manual page or one drawn by pages.py, in both scripts) is
taken as the flat truth. A smooth warp S, given on the normalised frame of
the program's field (0 at the centre of the first of 320 cells, 1 at the
centre of the last), says for every point p of the flat page where it lies
in the bent picture: q = S(p) = p + d(p). The picture is drawn by inverting
S (q - d(p) = p, solved by fixed-point steps on a coarse grid) and sampling
the flat page there; where the inverse leaves the page, the desk that the
cut-out kept shows. S itself, clamped to the frame, is the label: it is
exactly the backward grid the program remaps with.

Warp kinds, all as they remain after the page was cut out by its corners:
- flat: nothing (the identity; a flat page must stay as it is);
- curl: the sheet curled along one axis, so its lines bend (with the
  foreshortening of the tilted part);
- book: a book page's bulge near the gutter, lines dropping or rising into
  the spine, the text there squeezed and shaded;
- perspective: the corners found slightly off, a small homography;
- mixed: a curl, a perspective residue and a crumpled sheet's low waves.
Amplitudes run from barely visible (what a first pass leaves for a second)
to a strong curl. Light, shadows and the camera come from degrade.py.
"""
import os
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import degrade  # noqa: E402
from contract import contract  # noqa: E402,F401  (the program's sampler)

SIZE = 320
KINDS = ("flat", "curl", "book", "perspective", "mixed")
KIND_WEIGHTS = (0.2, 0.25, 0.2, 0.15, 0.2)
# The page kinds of pages.py, manual pages most.
PAGE_WEIGHTS = [0.4, 0.22, 0.08, 0.07, 0.08, 0.06, 0.04, 0.05]

# Light (drawn on a sheet of ones a quarter of the size: it is smooth) and
# then the camera, on the picture itself.
LIGHT = (("cast_shadow", dict(chance=0.25)), ("lamp", dict(chance=0.15)),
         ("uneven_light", dict(chance=0.7, tilt=0.15, spot=0.3, clip=(0.45, 1.3), gain=(0.75, 1.1))),
         ("colour_cast", dict(spread=0.08)))
CAMERA = (("blur", dict(chance=0.45, sigma=(0.3, 1.3), motion=0.1, length=(3, 5))),
          ("noise", dict(sigma=(0, 6), precision="fast")), ("jpeg", dict(chance=0.6, quality=(40, 95))))


def photographed(rng, img):
    h, w = img.shape[:2]
    light = np.ones((max(2, h // 4), max(2, w // 4), 3), np.float32)
    for name, params in LIGHT:
        light = degrade.STEPS[name](rng, light, **params)
    img = img * cv2.resize(light, (w, h), interpolation=cv2.INTER_LINEAR)
    return degrade.degrade(rng, img, CAMERA)


# ------------------------------------------------------------------ warps

def _bump(rng):
    """A smooth 1-D profile on [0, 1], of size about 1, from a few random
    low harmonics; pinned to 0 at both ends on most pages (the cut-out's
    corners sit on the page's corners)."""
    k = np.arange(1, 4)
    a = rng.normal(0, 1, 3) / k ** 1.3
    phase = rng.uniform(0, 2 * np.pi, 3)
    pinned = rng.random() < 0.7

    def f(t):
        t = np.asarray(t, np.float64)
        v = sum(a[i] * np.sin(np.pi * k[i] * t + (0 if pinned else phase[i])) for i in range(3))
        if not pinned:
            v = v - sum(a[i] * np.sin(phase[i]) for i in range(3))
        return v
    peak = np.abs(f(np.linspace(0, 1, 65))).max()
    return lambda t: f(t) / max(peak, 1e-6)


def _amplitude(rng, low=0.004, high=0.08):
    return float(np.exp(rng.uniform(np.log(low), np.log(high)))) * rng.choice([-1, 1])


def curl(rng):
    """Lines bent by a curl along x (or, on a quarter of the pages, the
    columns bent by one along y); the bent part also foreshortens."""
    bend, squeeze = _bump(rng), _bump(rng)
    a = _amplitude(rng)
    tilt = rng.uniform(-0.5, 0.5)
    b = abs(a) * rng.uniform(0, 0.4) * rng.choice([-1, 1])
    swap = rng.random() < 0.25

    def d(x, y):
        u, v = (y, x) if swap else (x, y)
        along = b * squeeze(u) * 0.5
        across = a * bend(u) * (1 + tilt * (v - 0.5))
        return (across, along) if swap else (along, across)
    return d


def book(rng):
    """A book page: the gutter on the left or right; near it the page
    bulges, its lines run down (or up) into the spine, more so towards the
    top and bottom, and the text is squeezed towards the gutter."""
    side = rng.choice([0, 1])
    width = rng.uniform(0.08, 0.35)
    power = rng.uniform(1.5, 3)
    drop = _amplitude(rng, 0.005, 0.06)
    fan = _amplitude(rng, 0.005, 0.08) if rng.random() < 0.7 else 0.0
    squeeze = abs(_amplitude(rng, 0.003, 0.04))
    sag = _amplitude(rng, 0.002, 0.02) if rng.random() < 0.5 else 0.0
    yc = rng.uniform(0.3, 0.7)

    def g(x):
        t = np.clip((x if side == 0 else 1 - x) / width, 0, None)
        return np.exp(-t ** power)

    def d(x, y):
        near = g(x)
        t = (x if side == 0 else 1 - x) / width
        dy = near * (drop + fan * (y - yc)) + sag * np.sin(np.pi * x) * np.sin(np.pi * y)
        # The text runs into the spine foreshortened; the spine edge stays.
        dx = (-squeeze if side == 0 else squeeze) * np.minimum(t, 1.0) * near
        return dx, dy
    return d, side


def perspective(rng, scale=0.03):
    """The unit square's corners moved by up to `scale` each: a small
    homography, identity at scale 0."""
    src = np.float32([[0, 0], [1, 0], [1, 1], [0, 1]])
    dst = (src + rng.normal(0, scale / 2, (4, 2)).clip(-scale, scale)).astype(np.float32)
    h = cv2.getPerspectiveTransform(src, dst)

    def d(x, y):
        w = h[2, 0] * x + h[2, 1] * y + h[2, 2]
        return (h[0, 0] * x + h[0, 1] * y + h[0, 2]) / w - x, (h[1, 0] * x + h[1, 1] * y + h[1, 2]) / w - y
    return d


def waves(rng, scale=0.006):
    """A crumpled and smoothed sheet: a few low waves in both axes."""
    k = rng.uniform(1.5, 4, (2, 3))
    ph = rng.uniform(0, 2 * np.pi, (2, 3))
    dirs = rng.uniform(0, np.pi, (2, 3))
    amp = rng.uniform(0, scale, (2, 3)) / np.arange(1, 4)

    def d(x, y):
        out = []
        for c in range(2):
            out.append(sum(amp[c, i] * np.sin(np.pi * k[c, i] * (np.cos(dirs[c, i]) * x + np.sin(dirs[c, i]) * y)
                                              + ph[c, i]) for i in range(3)))
        return out[0], out[1]
    return d


def make_warp(rng, kind):
    """The displacement d(x, y) -> (dx, dy) of a kind, in the normalised
    frame, and the gutter side for a book page (else None)."""
    if kind == "flat":
        return None, None
    if kind == "curl":
        return curl(rng), None
    if kind == "book":
        return book(rng)
    if kind == "perspective":
        return perspective(rng, rng.uniform(0.005, 0.035)), None
    parts = [curl(rng), perspective(rng, rng.uniform(0.0, 0.02)), waves(rng, rng.uniform(0.002, 0.008))]

    def d(x, y):
        dx = dy = 0
        for p in parts:
            a, b = p(x, y)
            dx, dy = dx + a, dy + b
        return dx, dy
    return d, None


def grid(n):
    """The normalised positions of an n x n field (cell centres)."""
    t = np.linspace(0, 1, n)
    return np.meshgrid(t, t)


def forward(d, n=SIZE):
    """S on the n x n field: n x n x 2, x then y, clamped to the frame."""
    x, y = grid(n)
    if d is None:
        return np.stack([x, y], -1).astype(np.float32)
    dx, dy = d(x, y)
    return np.clip(np.stack([x + dx, y + dy], -1), 0, 1).astype(np.float32)


def inverse(d, x, y, steps=12):
    """Where the flat page's point lies that S carries to (x, y): p with
    p + d(p) = (x, y), by fixed-point steps (the warps are gentle enough
    that they contract)."""
    if d is None:
        return x, y
    px, py = x.copy(), y.copy()
    for _ in range(steps):
        dx, dy = d(px, py)
        px, py = x - dx, y - dy
    return px, py


def pixel_to_unit(p, size):
    """Pixel centre p of a side of `size` pixels to the normalised frame."""
    return ((p + 0.5) / size - 0.5 / SIZE) * SIZE / (SIZE - 1)


def unit_to_pixel(u, size):
    return size * (u * 0.996875 + 0.0015625) - 0.5


def bend(page, d, desk, coarse=6):
    """The bent picture of `page` (same size): every pixel takes the flat
    page's colour at S's inverse, or the desk's where that is off the page.
    The inverse is solved on a grid `coarse` times sparser and enlarged."""
    if d is None:
        return page.copy()
    h, w = page.shape[:2]
    gh, gw = max(2, h // coarse), max(2, w // coarse)
    # Sparse grid points at the pixel positions they stand for, first and
    # last on the first and last pixel; enlarged corner to corner.
    ys = np.linspace(0, h - 1, gh)
    xs = np.linspace(0, w - 1, gw)
    gx, gy = np.meshgrid(pixel_to_unit(xs, w), pixel_to_unit(ys, h))
    px, py = inverse(d, gx, gy)
    fx, fy = np.meshgrid(np.linspace(0, gw - 1, w, dtype=np.float32), np.linspace(0, gh - 1, h, dtype=np.float32))
    mx = cv2.remap(unit_to_pixel(px, w).astype(np.float32), fx, fy, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    my = cv2.remap(unit_to_pixel(py, h).astype(np.float32), fx, fy, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    out = cv2.remap(page, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_CONSTANT, borderValue=desk)
    return out


def gutter_shade(rng, img, side):
    """The shadow in a book's gutter, falling off away from the spine."""
    h, w = img.shape[:2]
    x = np.linspace(0, 1, w, dtype=np.float32)
    t = x if side == 0 else 1 - x
    shade = 1 - rng.uniform(0.15, 0.55) * np.exp(-t / rng.uniform(0.02, 0.12))
    return img * shade[None, :, None]


# ---------------------------------------------------------------- samples

def pool(split="train", fresh=0.1):
    import pages  # the fonts and texts load with it; the warps need neither
    pdf = pages.PdfPages(split)
    if not len(pdf):
        raise SystemExit(f"no rendered {split} manual pages: run models/common/render_pdfs.py")
    return pages.PagePool(pdf, fresh=fresh, size=24)


def desk_colour(rng):
    return tuple(float(v) for v in np.clip(rng.normal([120, 100, 80], 45), 0, 255))


def sample(rng, pool, kind=None):
    """One example: dict with the contract picture "x" (320 x 320 x 3, 0..1),
    the label "grid" (320 x 320 x 2), the flat page and its photo at working size ("page", "photo"),
    the warp "d", the kinds."""
    kind = kind or KINDS[rng.choice(len(KINDS), p=np.array(KIND_WEIGHTS) / sum(KIND_WEIGHTS))]
    page, page_kind = pool.get(rng, weights=PAGE_WEIGHTS)
    # The cut-out page at the size a phone photo leaves it.
    long_side = int(rng.uniform(560, 1100))
    s = long_side / max(page.shape[:2])
    page = cv2.resize(page, (max(8, int(page.shape[1] * s)), max(8, int(page.shape[0] * s))),
                      interpolation=cv2.INTER_AREA)
    d, side = make_warp(rng, kind)
    bent = bend(page, d, desk_colour(rng)).astype(np.float32)
    if side is not None and rng.random() < 0.7:
        bent = gutter_shade(rng, bent, side)
    photo = photographed(rng, bent)
    return {"x": contract(photo), "grid": forward(d), "page": page, "photo": photo, "d": d, "kind": kind,
            "page_kind": page_kind}


def rgba(xs):
    x = np.stack(xs).astype(np.float32)
    return np.concatenate([x, np.ones(x.shape[:3] + (1,), np.float32)], -1)


def batch(rng, state, n):
    got = [sample(rng, state) for _ in range(n)]
    return rgba([g["x"] for g in got]), np.stack([g["grid"] for g in got])


# ------------------------------------------------------------- line truth

def text_lines(page, min_width=0.12):
    """The flat page's text lines as (y, x0, x1) in the normalised frame:
    ink joined along rows into line-shaped pieces, wide enough to judge a
    bend by."""
    h, w = page.shape[:2]
    s = 960.0 / max(h, w)
    small = cv2.resize(page, (max(8, int(w * s)), max(8, int(h * s))), interpolation=cv2.INTER_AREA)
    g = cv2.cvtColor(small, cv2.COLOR_RGB2GRAY).astype(np.float32)
    paper = cv2.dilate(cv2.GaussianBlur(g, (0, 0), 3), np.ones((15, 15), np.uint8))
    ink = ((paper - g) > 60).astype(np.uint8)
    sh, sw = ink.shape
    joined = cv2.morphologyEx(ink, cv2.MORPH_CLOSE, np.ones((1, max(3, sw // 60)), np.uint8))
    n, labels, stats, cents = cv2.connectedComponentsWithStats(joined, connectivity=8)
    lines = []
    for i in range(1, n):
        x, y, bw, bh, area = stats[i]
        if bw < min_width * sw or bh > 0.03 * sh or bh < 2 or bw < 6 * bh or area < 0.25 * bw * bh:
            continue
        cy = (y + bh / 2.0) / sh
        lines.append((float(pixel_to_unit(cy * h - 0.5, h)),
                      float(pixel_to_unit(x / sw * w, w)), float(pixel_to_unit((x + bw) / sw * w, w))))
    return lines


def line_deviation(predicted, d, lines, n=SIZE):
    """How far from straight each flat line lies in the straightened page:
    the straightened page at p shows the flat page at S^-1(predicted(p));
    along each column of the line's span the row where that reaches the
    line's y is found. Per line: the largest distance of those rows from
    their fitted straight line (its bend) and from their mean row (bend and
    tilt), in page heights."""
    cx, cy = inverse(d, predicted[..., 0].astype(np.float64), predicted[..., 1].astype(np.float64))
    out = []
    rows = np.linspace(0, 1, n)
    for y0, x0, x1 in lines:
        cols = np.arange(int(np.ceil(x0 * (n - 1))), int(np.floor(x1 * (n - 1))) + 1)
        found_x, found_y = [], []
        for c in cols:
            # The first crossing of the line's y down the column (the field
            # may be flat where the page was clamped at the frame).
            above = cy[:, c] - y0
            cross = np.nonzero((above[:-1] <= 0) & (above[1:] > 0))[0]
            if not len(cross):
                continue
            k = cross[0]
            t = -above[k] / (above[k + 1] - above[k])
            found_x.append(rows[c])
            found_y.append(rows[k] + t * (rows[k + 1] - rows[k]))
        if len(found_x) < 8:
            continue
        fx, fy = np.array(found_x), np.array(found_y)
        fit = np.polyval(np.polyfit(fx, fy, 1), fx)
        out.append((float(np.abs(fy - fit).max()), float(np.abs(fy - fy.mean()).max())))
    return out


def straighten(photo, field):
    """What the program does with a field: enlarge it to the picture's size,
    turn it into pixel positions and remap, edges replicated."""
    h, w = photo.shape[:2]
    big = cv2.resize(field.astype(np.float32), (w, h), interpolation=cv2.INTER_LINEAR)
    mx = (w * (big[..., 0] * np.float32(0.996875) + np.float32(0.0015625)) - 0.5).astype(np.float32)
    my = (h * (big[..., 1] * np.float32(0.996875) + np.float32(0.0015625)) - 0.5).astype(np.float32)
    return cv2.remap(photo, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)


def compose(first, second):
    """The field of two passes: the second pass's output at p shows the
    first pass's output at second(p), which shows the picture at
    first(second(p))."""
    n = first.shape[0]
    pos = (second * (n - 1)).astype(np.float32)
    return cv2.remap(first.astype(np.float32), pos[..., 0], pos[..., 1], cv2.INTER_LINEAR,
                     borderMode=cv2.BORDER_REPLICATE)
