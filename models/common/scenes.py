"""Synthetic photographs of documents on desks, with exact page labels.

A scene is drawn at its final size: every page is sampled through an inverse
map (homography, then page curl or book-spread bending, then crumpling), and
the same map applied to an all-ones page gives its mask, so labels are exact.
Label values: 0 background, 1 the page whose box centre lies leftmost, 2 the
other page (the right page of an open book, or a second sheet).

    scene = make_scene(rng, long_side, page_source)
    scene.image (H x W x 3 RGB uint8), scene.label (H x W uint8), scene.kind
"""
from dataclasses import dataclass

import cv2
import numpy as np

from degrade import camera, degrade
from pages import EDGE_INK, PagePool, dense_text_page, heading_bar, ink_to_edge, make_page


@dataclass
class Scene:
    image: np.ndarray
    label: np.ndarray
    kind: str          # flat, curved, crumpled, spread, two, none
    page_kinds: tuple  # page sources used


# ---------------------------------------------------------------- helpers

def draw_page(rng, source, kind=None, weights=None):
    """A page from a PagePool, or drawn afresh from PdfPages."""
    if isinstance(source, PagePool):
        return source.get(rng, kind, weights)
    return make_page(rng, source, kind, weights)


def smooth_noise(rng, h, w, cells, channels=1):
    grid = rng.normal(0, 1, (cells, cells, channels)).astype(np.float32)
    out = cv2.resize(grid, (w, h), interpolation=cv2.INTER_CUBIC)
    return out.reshape(h, w, channels)


def random_aspect_size(rng, long_side):
    aspect = rng.choice([4 / 3, 3 / 4, 16 / 9, 9 / 16, 1.0, 3 / 2, 2 / 3], p=[.3, .25, .12, .08, .08, .1, .07])
    if aspect >= 1:
        return int(long_side), max(8, int(round(long_side / aspect)))
    return max(8, int(round(long_side * aspect))), int(long_side)


# ---------------------------------------------------------------- backgrounds

def wood(rng, h, w, dark=0.3, detail=1.0):
    base = np.array([rng.uniform(90, 200), rng.uniform(50, 140), rng.uniform(20, 90)], np.float32)
    if rng.random() < dark:
        base = base * rng.uniform(0.3, 0.7)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    a = rng.uniform(0, np.pi)
    t = xx * np.cos(a) + yy * np.sin(a)
    warp = smooth_noise(rng, h, w, 4)[..., 0] * rng.uniform(5, 30) * detail
    grain = np.sin((t + warp) / rng.uniform(1.5, 6.0) * (512 / max(h, w)))
    fine = smooth_noise(rng, h, w, max(8, int(w / (6 * detail))))[..., 0]
    v = 1 + 0.12 * grain + 0.05 * fine
    return base[None, None, :] * v[..., None]


def cloth(rng, h, w, detail=1.0):
    base = rng.uniform(20, 230, 3).astype(np.float32)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    p = rng.uniform(1.5, 4.0) * detail
    weave = np.sin(xx / p) * np.sin(yy / p)
    folds = smooth_noise(rng, h, w, 5)[..., 0]
    v = 1 + 0.06 * weave + 0.12 * folds
    return base[None, None, :] * v[..., None]


def plain(rng, h, w, pale=False, detail=1.0):
    r = rng.random() * (0.3 if pale else 1.0)
    if r < 0.3:  # white or light grey desk: pages are hard to tell apart
        base = np.full(3, rng.uniform(170, 250), np.float32) + rng.normal(0, 6, 3)
    elif r < 0.5:
        base = np.full(3, rng.uniform(10, 70), np.float32) + rng.normal(0, 6, 3)
    else:
        base = rng.uniform(30, 230, 3).astype(np.float32)
    grad = smooth_noise(rng, h, w, 2)[..., 0] * rng.uniform(0.02, 0.15)
    tex = smooth_noise(rng, h, w, max(8, int(w / (4 * detail))))[..., 0] * rng.uniform(0.0, 0.05)
    return base[None, None, :] * (1 + grad + tex)[..., None]


def clutter_colour(rng):
    """A colour no paper has: a pale box or disc on the desk is a blank card
    to the eye, and the label would call it desk."""
    c = rng.uniform(0, 255, 3)
    if c.min() > 130:  # all channels as bright as paper's
        if rng.random() < 0.5:
            c[rng.integers(3)] = rng.uniform(0, 110)
        else:
            c *= rng.uniform(0.2, 0.5)
    return tuple(float(v) for v in c)


def add_clutter(rng, bg, page_source):
    h, w = bg.shape[:2]
    for _ in range(int(rng.integers(0, 6))):
        c = clutter_colour(rng)
        r = rng.random()
        if r < 0.35:  # books, phones, boxes
            cx, cy = rng.uniform(-0.1, 1.1) * w, rng.uniform(-0.1, 1.1) * h
            rw, rh = rng.uniform(0.05, 0.4) * w, rng.uniform(0.05, 0.4) * h
            box = cv2.boxPoints(((cx, cy), (rw, rh), rng.uniform(0, 180))).astype(np.int32)
            cv2.fillPoly(bg, [box], c)
        elif r < 0.6:  # mugs, tape
            cv2.circle(bg, (int(rng.uniform(0, w)), int(rng.uniform(0, h))), int(rng.uniform(0.03, 0.15) * w), c, -1)
        elif r < 0.8:  # pens, cables
            p1 = (int(rng.uniform(0, w)), int(rng.uniform(0, h)))
            p2 = (int(p1[0] + rng.uniform(-0.4, 0.4) * w), int(p1[1] + rng.uniform(-0.4, 0.4) * h))
            cv2.line(bg, p1, p2, c, int(rng.integers(1, max(2, w // 60))))
        else:  # another page mostly out of view
            page, _ = draw_page(rng, page_source, kind=rng.choice(["pdf", "text", "table", "blank"]))
            ph = int(rng.uniform(0.4, 1.0) * h)
            pw = max(4, int(ph * page.shape[1] / page.shape[0]))
            page = cv2.resize(page, (pw, ph), interpolation=cv2.INTER_AREA).astype(np.float32)
            side = rng.integers(4)
            centre = np.array([w / 2, h / 2])
            offset = np.array([[-(w / 2 + pw * 0.25), 0], [w / 2 + pw * 0.25, 0],
                               [0, -(h / 2 + ph * 0.25)], [0, h / 2 + ph * 0.25]][side])
            c0 = centre + offset + rng.normal(0, 0.1, 2) * [w, h]
            m = cv2.getRotationMatrix2D((pw / 2, ph / 2), rng.uniform(-30, 30), 1.0)
            m[:, 2] += c0 - [pw / 2, ph / 2]
            ones = cv2.warpAffine(np.ones((ph, pw), np.float32), m, (w, h), flags=cv2.INTER_LINEAR)
            if ones.sum() > 0.35 * pw * ph:
                # Most of a sheet in view is a page the photo may be of; the
                # label only holds for one cut off by the frame.
                continue
            warped = cv2.warpAffine(page, m, (w, h), flags=cv2.INTER_LINEAR, borderValue=(0, 0, 0))
            bg[:] = bg * (1 - ones[..., None]) + warped * ones[..., None]
    return bg


def dark_desk(rng, h, w, detail=1.0):
    """Dark brown wood, a near-black plain top or dark cloth."""
    r = rng.random()
    if r < 0.5:
        bg = wood(rng, h, w, dark=1.0, detail=detail)
        return bg * (rng.uniform(40, 80) / max(1.0, float(bg.reshape(-1, 3).mean(0).max())))
    if r < 0.75:
        base = np.full(3, rng.uniform(10, 70), np.float32) + rng.normal(0, 6, 3)
        grad = smooth_noise(rng, h, w, 2)[..., 0] * rng.uniform(0.02, 0.15)
        return base[None, None, :] * (1 + grad)[..., None]
    bg = cloth(rng, h, w, detail)
    return bg * (rng.uniform(25, 75) / max(1.0, float(bg.mean())))


def background(rng, h, w, page_source, pale=False, dark_wood=False, dark=False, detail=1.0):
    """dark_wood: more wooden desks, most of them dark brown. dark: a dark
    desk (dark_desk). detail: pixels per pixel of the size the textures
    were set for (their grain, weave and warp grow with it)."""
    r = rng.random()
    d = detail
    if dark:
        bg = dark_desk(rng, h, w, d)
    elif pale:
        bg = plain(rng, h, w, pale=True, detail=d)
    elif dark_wood:
        bg = wood(rng, h, w, 0.6, d) if r < 0.45 else cloth(rng, h, w, d) if r < 0.6 else plain(rng, h, w, detail=d)
    else:
        bg = wood(rng, h, w, detail=d) if r < 0.3 else cloth(rng, h, w, d) if r < 0.5 else plain(rng, h, w, detail=d)
    bg = np.ascontiguousarray(bg, dtype=np.float32)
    if rng.random() < 0.5:
        bg = add_clutter(rng, bg, page_source)
    return bg


# ---------------------------------------------------------------- geometry

def placement(rng, h, w, aspect, area_range, angle_mode, centre=None):
    """Homography from the unit page square to the image and the page size.
    centre: where the page's middle goes (as near as the frame allows)."""
    area = rng.uniform(*area_range) * w * h
    ph = np.sqrt(area * aspect)
    pw = area / ph
    if angle_mode == "any":
        angle = rng.uniform(-180, 180)
    elif angle_mode == "right":
        angle = rng.choice([90, 180, 270]) + rng.normal(0, 6)
    else:
        angle = rng.normal(0, 7)
    a = np.deg2rad(angle)
    rot = np.array([[np.cos(a), -np.sin(a)], [np.sin(a), np.cos(a)]])
    corners = np.array([[-pw / 2, -ph / 2], [pw / 2, -ph / 2], [pw / 2, ph / 2], [-pw / 2, ph / 2]])
    # Camera tilt: one side nearer than the other, plus free jitter.
    tilt = rng.uniform(0, 0.25) if rng.random() < 0.7 else 0.0
    which = rng.integers(4)
    shrink = np.ones(4)
    shrink[[which, (which + 1) % 4]] -= tilt
    corners = corners * np.array([1.0, 1.0]) * shrink[:, None]
    corners = corners + rng.normal(0, 0.025, (4, 2)) * [pw, ph]
    corners = corners @ rot.T
    lo, hi = corners.min(0), corners.max(0)
    span = hi - lo
    scale = min(1.0, 0.98 * w / span[0], 0.98 * h / span[1])
    corners *= scale
    lo, hi = corners.min(0), corners.max(0)
    # Mostly inside the frame; sometimes a margin short of it.
    slack_x = max(0.0, w - (hi[0] - lo[0]))
    slack_y = max(0.0, h - (hi[1] - lo[1]))
    cx = -lo[0] + rng.uniform(0, 1) * slack_x
    cy = -lo[1] + rng.uniform(0, 1) * slack_y
    if centre is not None:
        mid = (lo + hi) / 2
        cx = float(np.clip(centre[0] - mid[0], -lo[0], -lo[0] + slack_x))
        cy = float(np.clip(centre[1] - mid[1], -lo[1], -lo[1] + slack_y))
    corners += [cx, cy]
    src = np.float32([[0, 0], [1, 0], [1, 1], [0, 1]])
    return cv2.getPerspectiveTransform(src, corners.astype(np.float32))


def surface_coords(H, h, w):
    """Unit-square coordinates (before curl) of every image pixel."""
    inv = np.linalg.inv(H)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    den = inv[2, 0] * xx + inv[2, 1] * yy + inv[2, 2]
    u = (inv[0, 0] * xx + inv[0, 1] * yy + inv[0, 2]) / den
    v = (inv[1, 0] * xx + inv[1, 1] * yy + inv[1, 2]) / den
    return u, v


def crumple(rng, u, v, strength):
    h, w = u.shape
    cells = int(rng.integers(3, 9))
    field = smooth_noise(rng, h, w, cells, 2).astype(np.float64) * strength
    shade = smooth_noise(rng, h, w, cells * 2)[..., 0]
    ridges = 1 - np.abs(shade) * rng.uniform(0.05, 0.2)
    return u + field[..., 0], v + field[..., 1], ridges.astype(np.float32)


def fold(rng, u, v):
    """A straight fold across the page: a kink in position and in light."""
    a = rng.uniform(0, np.pi)
    n = np.array([np.cos(a), np.sin(a)])
    c = rng.uniform(0.3, 0.7)
    d = (u - 0.5) * n[0] + (v - 0.5) * n[1] + 0.5 - c
    side = d > 0
    shift = rng.uniform(0.005, 0.02)
    u2 = u + side * n[0] * shift * np.minimum(d, 0.2) * 5
    v2 = v + side * n[1] * shift * np.minimum(d, 0.2) * 5
    light = np.where(side, rng.uniform(0.8, 1.05), 1.0) * (1 - 0.25 * np.exp(-np.abs(d) / 0.01))
    return u2, v2, light.astype(np.float32)


def crease(rng, u, v):
    """A crease the sheet is bent along, the side beyond it turned from the
    light: a hard dark edge along the crease line (straight or gently bent),
    that side dark up to the sheet's edge or fading off, a thin darker line
    in the crease and often a faint bright ridge on the lit side. Shades the
    paper only, so the sheet stays one page (a spread's seam under a shadow
    looks much the same, and is two)."""
    if rng.random() < 0.6:
        # Mostly along or across the sheet, as folding it leaves creases.
        a = float(rng.choice([0.0, np.pi / 2])) + rng.normal(0, 0.12)
    else:
        a = rng.uniform(0, np.pi)
    n = np.array([np.cos(a), np.sin(a)])
    along = -(u - 0.5) * n[1] + (v - 0.5) * n[0]
    bend = rng.uniform(-0.25, 0.25) if rng.random() < 0.5 else 0.0
    d = (u - 0.5) * n[0] + (v - 0.5) * n[1] + 0.5 - rng.uniform(0.2, 0.8) + bend * along * along
    if rng.random() < 0.5:
        d = -d
    edge = rng.uniform(0.0015, 0.006)
    reach = np.inf if rng.random() < 0.5 else rng.uniform(0.05, 0.4)
    dark = 1 / (1 + np.exp(-np.clip(d / edge, -50, 50))) * np.exp(-np.maximum(d, 0) / reach)
    line = np.exp(-np.abs(d) / rng.uniform(0.002, 0.006)) * rng.uniform(0.05, 0.3)
    ridge = np.exp(np.minimum(d, 0) / 0.015) * (d < 0) * rng.uniform(0, 0.08)
    light = (1 - rng.uniform(0.3, 0.65) * dark) * (1 - line) * (1 + ridge)
    return light.astype(np.float32)


def sample_page(page, u, v):
    """Samples the page at unit coordinates; returns colours and coverage."""
    ph, pw = page.shape[:2]
    mx = (u * pw - 0.5).astype(np.float32)
    my = (v * ph - 0.5).astype(np.float32)
    colour = cv2.remap(page, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    inside = ((u >= 0) & (u <= 1) & (v >= 0) & (v <= 1)).astype(np.float32)
    # Anti-aliased coverage for the blend; the label is the exact inside test.
    soft = cv2.GaussianBlur(inside, (3, 3), 0.6)
    return colour.astype(np.float32), inside > 0.5, soft


def fit_page(page, target_w, target_h):
    """Shrinks the page picture to about the size it is drawn at."""
    ph, pw = page.shape[:2]
    s = max(target_w / pw, target_h / ph) * 1.5
    if s < 1:
        page = cv2.resize(page, (max(2, int(pw * s)), max(2, int(ph * s))), interpolation=cv2.INTER_AREA)
    return np.ascontiguousarray(page.astype(np.float32))


# ---------------------------------------------------------------- lighting and camera

def shifted(layer, off, angle):
    """layer moved by off pixels in direction angle (radians), the frame kept."""
    move = np.float32([[1, 0, off * np.cos(angle)], [0, 1, off * np.sin(angle)]])
    return cv2.warpAffine(layer, move, (layer.shape[1], layer.shape[0]))


def finger(rng, img, mask_any, h, w, across=False):
    """A finger or thumb over a page edge. across: a thumb holding a small
    card, reaching well over its face, sized to the card and casting its own
    shadow on it in a random light direction (a thumb on a card is a third
    of the card's height, not a fixed share of the frame)."""
    ys, xs = np.nonzero(mask_any)
    if len(xs) == 0:
        return
    edge = cv2.morphologyEx(mask_any.astype(np.uint8), cv2.MORPH_GRADIENT, np.ones((3, 3), np.uint8))
    ey, ex = np.nonzero(edge)
    if len(ex) == 0:
        return
    k = rng.integers(len(ex))
    px, py = ex[k], ey[k]
    cy, cx = ys.mean(), xs.mean()
    direction = np.array([px - cx, py - cy], np.float64)
    direction /= np.linalg.norm(direction) + 1e-6
    if across:
        size = np.sqrt(len(xs)) * rng.uniform(0.1, 0.18)
        length = size * rng.uniform(4, 7)
        tip = np.array([px, py]) - direction * size * rng.uniform(1.5, 3.5)
    else:
        size = min(h, w) * rng.uniform(0.03, 0.06)
        length = size * rng.uniform(2.5, 5)
        tip = np.array([px, py]) - direction * size * rng.uniform(0.3, 1.2)
    base = tip + direction * length
    skin = np.array([rng.uniform(150, 235), rng.uniform(100, 180), rng.uniform(80, 150)], np.float32)
    layer = np.zeros((h, w), np.float32)
    cv2.line(layer, tuple(int(v) for v in tip), tuple(int(v) for v in base), 1.0, int(size * 2))
    cv2.circle(layer, tuple(int(v) for v in tip), int(size), 1.0, -1)
    if across:
        angle = rng.uniform(0, 2 * np.pi)
        off = size * rng.uniform(0.2, 0.8)
        shadow = cv2.GaussianBlur(shifted(layer, off, angle), (0, 0), size * rng.uniform(0.15, 0.6))
        img *= (1 - rng.uniform(0.3, 0.6) * shadow)[..., None]
    else:
        shadow = cv2.GaussianBlur(np.roll(layer, (int(size * 0.3), int(size * 0.3)), (0, 1)), (0, 0), size * 0.5)
        img *= (1 - 0.4 * shadow)[..., None]
    shade = cv2.GaussianBlur(layer, (0, 0), size * 0.4)
    colour = skin[None, None, :] * (0.75 + 0.25 * shade[..., None])
    img[:] = img * (1 - layer[..., None]) + colour * layer[..., None]


def light_and_camera(rng, img, h, w, shadow=0.35, lamp=0.0, detail=1.0):
    """shadow: chance of a hand's or phone's cast shadow; lamp: chance of a
    large, very soft shadow or pool of light across page and desk alike, as
    under a desk lamp (a page half in it is still one page). detail: as
    degrade.camera's."""
    return degrade(rng, img, camera(shadow, lamp, detail))


def drop_shadow(rng, img, mask, h, w):
    off = (rng.normal(0, 0.006) * max(h, w), abs(rng.normal(0, 0.008)) * max(h, w))
    m = np.float32([[1, 0, off[0]], [0, 1, off[1]]])
    sh = cv2.warpAffine(mask.astype(np.float32), m, (w, h))
    sh = cv2.GaussianBlur(sh, (0, 0), max(0.5, rng.uniform(0.002, 0.01) * max(h, w)))
    img *= (1 - rng.uniform(0.1, 0.45) * sh * (~mask))[..., None]


def lifted_shadow(rng, img, mask, h, w):
    """The hard, offset shadow of a card or receipt that does not lie flat
    (a stiff card, a curled receipt, a phone's light close above): a dark
    rim a few card-thicknesses wide on whatever lies beside it, desk or a
    sheet beneath, which is not part of the card."""
    extent = np.sqrt(mask.sum())
    angle = rng.uniform(0, 2 * np.pi)
    off = extent * rng.uniform(0.02, 0.08)
    sh = shifted(mask.astype(np.float32), off, angle)
    sh = cv2.GaussianBlur(sh, (0, 0), max(0.5, extent * rng.uniform(0.005, 0.03)))
    img *= (1 - rng.uniform(0.3, 0.65) * sh * (~mask))[..., None]


def soft_shadow(rng, img, mask, h, w):
    """The soft shadow a card, receipt or small sheet casts when lit from
    above and in front: a broad dark blob mostly below it, much softer and
    wider than lifted_shadow's rim, on the desk only."""
    extent = np.sqrt(mask.sum())
    angle = rng.uniform(0.25, 0.75) * np.pi  # below, give or take 45 degrees
    off = extent * rng.uniform(0.04, 0.15)
    grow = int(extent * rng.uniform(0.0, 0.08)) | 1
    sh = shifted(cv2.dilate(mask.astype(np.float32), np.ones((grow, grow), np.uint8)), off, angle)
    sh = cv2.GaussianBlur(sh, (0, 0), max(1.0, extent * rng.uniform(0.04, 0.12)))
    img *= (1 - rng.uniform(0.3, 0.6) * sh * (~mask))[..., None]


def pale_margin(rng, img, mask, h, w):
    """Light falling unevenly across one edge of a page: a patchy glare a
    few to twenty per cent of the page across, centred on a point of its
    edge, washing the margin pale and spilling onto the desk beyond, so the
    paper's edge is faint there. The page stays page to the label."""
    edge = cv2.morphologyEx(mask.astype(np.uint8), cv2.MORPH_GRADIENT, np.ones((3, 3), np.uint8))
    ey, ex = np.nonzero(edge)
    if len(ex) == 0:
        return
    k = rng.integers(len(ex))
    extent = np.sqrt(mask.sum())
    long_axis = extent * rng.uniform(0.3, 0.9)
    short_axis = extent * rng.uniform(0.05, 0.2)
    ys, xs = np.nonzero(mask)
    # The glare's long axis runs along the edge: across the line to the centre.
    angle = np.degrees(np.arctan2(ey[k] - ys.mean(), ex[k] - xs.mean())) + 90
    glare = np.zeros((h, w), np.float32)
    cv2.ellipse(glare, (int(ex[k]), int(ey[k])), (int(long_axis), max(1, int(short_axis))), angle, 0, 360, 1.0, -1)
    glare = cv2.GaussianBlur(glare, (0, 0), max(1.0, short_axis * rng.uniform(0.3, 1.0)))
    patches = np.clip(0.6 + 0.5 * smooth_noise(rng, h, w, int(rng.integers(4, 12)))[..., 0], 0, 1)
    strength = rng.uniform(0.4, 0.85) * glare * patches
    white = np.array([rng.uniform(235, 255), rng.uniform(235, 255), rng.uniform(230, 255)], np.float32)
    img[:] = img * (1 - strength[..., None]) + white * strength[..., None]


def edge_field(rng, img, mask, h, w, outside=False):
    """Colour printed up to one edge of a flat sheet, seen in the photo: a
    dark field, a picture, or a colour close to the desk's just beyond that
    edge, so page meets desk with little but the paper's outline between
    them. Painted after the sheet, in the photo's own frame: a band of the
    page whose pixels would leave the page if moved outward across the
    chosen side of its bounding rectangle. outside: the band lies on the
    desk beyond that side instead (an object pushed up to the sheet), so
    colour meeting the page's edge is not taken for page either; desk to
    the label."""
    contours, _ = cv2.findContours(mask.astype(np.uint8), cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_SIMPLE)
    if not contours:
        return
    (cx, cy), (rw, rh), angle = cv2.minAreaRect(max(contours, key=cv2.contourArea))
    k = int(rng.integers(4))
    a = np.deg2rad(angle + 90 * k)
    normal = np.array([np.cos(a), np.sin(a)])
    across, along = (rw, rh) if k % 2 == 0 else (rh, rw)
    depth = across * rng.uniform(0.05, 0.3)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    n = (xx - cx) * normal[0] + (yy - cy) * normal[1]
    t = (yy - cy) * normal[0] - (xx - cx) * normal[1]
    if outside:
        band = ~mask & (n > across / 2) & (n < across / 2 + depth) & (np.abs(t) < along / 2)
    else:
        band = mask & (n > across / 2 - depth)
    if rng.random() < 0.4:  # along part of the edge only
        lo, hi = np.sort(rng.uniform(-0.5, 0.5, 2)) * along
        band &= (t >= lo) & (t <= hi)
    beyond = ~mask & (n > across / 2) & (n < across / 2 + max(3.0, 0.05 * across))
    if band.sum() < 16:
        return
    r = rng.random()
    if r < 0.4 and beyond.sum() > 16 and not outside:
        # The desk's own colour, a little lighter or darker.
        colour = np.median(img[beyond], 0) * rng.uniform(0.7, 1.35) * rng.uniform(0.92, 1.08, 3)
    elif r < 0.7:
        colour = rng.uniform(0, 255, 3) * (rng.uniform(0.1, 0.5) if rng.random() < 0.5 else 1.0)
    else:
        colour = None
    if colour is None:  # a picture
        field = smooth_noise(rng, h, w, int(rng.integers(3, 10)), 3) * rng.uniform(40, 110) \
            + rng.uniform(30, 220, 3)
    else:
        field = colour + smooth_noise(rng, h, w, int(rng.integers(2, 6)), 3) * rng.uniform(0, 15)
    img[band] = np.clip(field[band], 0, 255)


# ---------------------------------------------------------------- scene kinds

def draw_sheet(rng, img, h, w, page, area_range, angle_mode, curl, crumpled, folded, centre=None, creased=False):
    aspect = page.shape[0] / page.shape[1]
    H = placement(rng, h, w, aspect, area_range, angle_mode, centre)
    u, v = surface_coords(H, h, w)
    light = np.ones((h, w), np.float32)
    if curl:
        # Separable curl: u' = g(u) and v' = v (1 + e) + d - e / 2 in the
        # sheet's own frame; inverted exactly (g by table look-up).
        c = rng.uniform(-0.35, 0.35)
        grid = np.linspace(0, 1, 1025)
        g = grid + c * np.sin(np.pi * grid) / np.pi
        uu = np.interp(u, g, grid, left=-1, right=2)
        uu = np.where((u >= 0) & (u <= 1), uu, u)
        amp_e, amp_d = rng.uniform(-0.06, 0.08), rng.uniform(-0.05, 0.05)
        phase = rng.uniform(0.7, 1.3)
        e = amp_e * np.sin(np.pi * np.clip(uu, 0, 1) * phase)
        d = amp_d * np.sin(np.pi * np.clip(uu, 0, 1))
        vv = (v - d + 0.5 * e) / (1 + e)
        light *= (1 - 0.15 * np.abs(np.cos(np.pi * np.clip(uu, 0, 1))) * rng.uniform(0, 1)).astype(np.float32)
        u, v = uu, vv
    if crumpled:
        u, v, ridges = crumple(rng, u, v, rng.uniform(0.004, 0.015))
        light *= ridges
    if folded:
        u, v, shade = fold(rng, u, v)
        light *= shade
    if creased:
        light *= crease(rng, u, v)
    page = fit_page(page, w, h)
    colour, inside, soft = sample_page(page, u, v)
    drop_shadow(rng, img, inside, h, w)
    colour *= light[..., None]
    img[:] = img * (1 - soft[..., None]) + colour * soft[..., None]
    return inside


def draw_spread(rng, img, h, w, left, right, no_gutter=0.2):
    """An open book: two pages bent down into the gutter, on a cover.
    no_gutter: chance of pages meeting at the spine without any shadow."""
    aspect = max(left.shape[0] / left.shape[1], 1.1)
    H = placement(rng, h, w, aspect / 2, (0.35, 0.85), "upright")
    U, V = surface_coords(H, h, w)
    U = U * 2  # spread surface: U in [0, 2], spine at 1
    if rng.random() < 0.7:  # the cover, a little larger than the pages
        cover_margin = rng.uniform(0.0, 0.05)
        cover = (U > -cover_margin * 2) & (U < 2 + cover_margin * 2) & (V > -cover_margin) & (V < 1 + cover_margin)
        cover_colour = rng.uniform(20, 200, 3).astype(np.float32)
        img[cover] = img[cover] * 0.2 + cover_colour * 0.8
    # Bending as a function of the distance s from the spine.
    m = rng.uniform(0.0, 0.35)
    sp = np.abs(U - 1)
    s = sp if m < 1e-3 else (-(1 - m) + np.sqrt((1 - m) ** 2 + 4 * m * sp)) / (2 * m)
    bulge, dip = rng.uniform(0.0, 0.08), rng.uniform(0.0, 0.08)
    lift = rng.uniform(-0.04, 0.04)
    # Pages that fall away toward the spine over their whole width: the
    # edges slant in from the outer corners (a thick book held open).
    slope = rng.uniform(0.0, 0.14) if rng.random() < 0.4 else 0.0
    sc = np.clip(s, 0, 1)
    e = bulge * np.sin(np.pi * sc) - dip * np.exp(-sc / 0.08) - slope * (1 - sc)
    d = lift * np.sin(np.pi * sc) + rng.uniform(-0.02, 0.02) * (U - 1)
    Vp = (V - d + 0.5 * e) / (1 + e)
    left_side = U < 1
    u_left, u_right = 1 - s, s
    # The page block: edges of the pages below, showing at the outer side.
    block = np.zeros((h, w), bool)
    depth = rng.uniform(0.005, 0.03)
    for k in range(1, 4):
        t = depth * k / 3
        sk = s - t
        block |= (sk <= 1) & (s > 1) & (Vp + t * 0.5 > 0) & (Vp - t < 1) & (s < 1 + depth)
    img[block] = img[block] * 0.3 + np.float32([225, 220, 205]) * 0.7
    # From a deep shadow to none at all, or only a thin seam: the pages
    # must be told apart by the shape of their edges at the spine too.
    shade = 0.0 if rng.random() < no_gutter else rng.uniform(0.0, 0.6)
    reach = np.exp(rng.uniform(np.log(0.003), np.log(0.08)))
    gutter = (1 - shade * np.exp(-sc / reach)).astype(np.float32)
    labels = []
    for side, page, u in ((True, left, u_left), (False, right, u_right)):
        sel = left_side if side else ~left_side
        uu = np.where(sel, u, -1.0)
        page = fit_page(page, w // 2, h)
        colour, inside, soft = sample_page(page, uu, Vp)
        colour *= gutter[..., None]
        if rng.random() < 0.3:
            uu2, vv2, ridges = crumple(rng, uu, Vp, 0.002)
            colour *= ridges[..., None]
        img[:] = img * (1 - soft[..., None]) + colour * soft[..., None]
        labels.append(inside)
    return labels


def loose_sheet_under(rng, img, mask, page_source, kind=None, reach_range=(-0.01, 0.1), same_paper=None,
                      own_scale=False):
    """Another sheet cut off by the frame, reaching up to the page or in
    under it: the page has to be told from paper it touches by its edge.
    Painted where the page is not, as if beneath it; desk to the label, as
    any sheet the frame cuts off (add_clutter). kind: the sheet's page kind
    (default one of the text-like kinds); reach_range: how far past the
    page's edge it reaches, as a share of the long side (below 0 a gap).
    same_paper: the page's own picture, drawn turned round as the sheet in
    the page's tone, so only the page's edge and its shadow line tell the
    two apart (sheets from one pad or print run). own_scale: such a sheet
    drawn at the page's own size, its print as large as the page's."""
    h, w = mask.shape
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return
    x0, x1, y0, y1 = xs.min(), xs.max(), ys.min(), ys.max()
    gaps = np.array([x0, w - 1 - x1, y0, h - 1 - y1], np.float64)
    side = int(np.argmin(gaps)) if rng.random() < 0.75 else int(rng.integers(4))
    if same_paper is not None:
        sheet = np.ascontiguousarray(np.rot90(same_paper, 2))
    else:
        sheet, _ = draw_page(rng, page_source, kind=kind or rng.choice(["pdf", "text", "table", "form", "blank"]))
    if own_scale and same_paper is not None:
        ph = max(4, int(np.sqrt(mask.sum() * sheet.shape[0] / sheet.shape[1]) * rng.uniform(0.95, 1.05)))
    else:
        ph = int(rng.uniform(0.7, 1.4) * h)
    pw = max(4, int(ph * sheet.shape[1] / sheet.shape[0]))
    if side < 2 and rng.random() < 0.5:  # lying sideways: long side across
        sheet = np.ascontiguousarray(np.rot90(sheet))
        pw, ph = ph, pw
    sheet = cv2.resize(sheet, (pw, ph), interpolation=cv2.INTER_AREA).astype(np.float32)
    reach = rng.uniform(*reach_range) * max(h, w)  # past the page's edge; below 0 a gap
    centre = centre_beside(rng, (x0, x1, y0, y1), side, reach, pw / 2 if side < 2 else ph / 2)
    m, ones = placed(pw, ph, centre, rng.uniform(-12, 12), h, w)
    if not 0.01 * pw * ph < ones.sum() <= 0.35 * pw * ph:
        return
    # A sheet beneath lies in the page's shadow and a little apart in tone:
    # without such an edge it could not be told from the page's own margin.
    tone, shadow = ((0.93, 1.0), (0.12, 0.4)) if same_paper is not None else ((0.8, 1.0), (0.25, 0.5))
    paint_under(rng, img, mask, sheet, m, ones, tone, shadow)


def centre_beside(rng, box, side, reach, half):
    """Where a sheet's centre goes so that its edge lies `reach` past the
    page's box (x0, x1, y0, y1) on side 0-3 (left, right, top, bottom), at
    a random point along that side; half: its half extent across that side."""
    x0, x1, y0, y1 = box
    if side == 0:
        return x0 + reach - half, rng.uniform(y0, y1)
    if side == 1:
        return x1 - reach + half, rng.uniform(y0, y1)
    if side == 2:
        return rng.uniform(x0, x1), y0 + reach - half
    return rng.uniform(x0, x1), y1 - reach + half


def placed(pw, ph, centre, angle, h, w):
    """Affine map of a pw x ph sheet turned by angle (degrees) about its
    middle, set at centre, and its coverage of the h x w photo."""
    m = cv2.getRotationMatrix2D((pw / 2, ph / 2), angle, 1.0)
    m[:, 2] += [centre[0] - pw / 2, centre[1] - ph / 2]
    return m, cv2.warpAffine(np.ones((ph, pw), np.float32), m, (w, h))


def paint_under(rng, img, mask, sheet, m, ones, tone, shadow):
    """Paints the sheet (placed by the affine map m, covering ones) where
    the page is not, toned and in the page's shadow, as if beneath it."""
    h, w = mask.shape
    warped = cv2.warpAffine(sheet, m, (w, h)) * rng.uniform(*tone)
    page = mask.astype(np.float32)
    off = int(rng.uniform(0.002, 0.006) * max(h, w)) + 1
    shade = cv2.GaussianBlur(np.roll(page, (off, off), (0, 1)), (0, 0), off)
    warped *= (1 - rng.uniform(*shadow) * shade)[..., None]
    under = ones * (1 - cv2.GaussianBlur(page, (3, 3), 0.6))
    img[:] = img * (1 - under[..., None]) + warped * under[..., None]


def frame_cut_sheet(rng, img, mask, page_source):
    """A sheet of paper coming in from the frame's edge up to a card, a
    receipt or a small sheet, or in under it, mostly out of view: at a
    sheet's own scale (its print larger than a card's), tilted up to 30
    degrees, its in-view share no more than a frame-cut sheet's anywhere
    (add_clutter), so it is desk to the label. Where the page lies far
    from the edges the sheet is drawn larger, so that it can reach it, up
    to about one and a half frames (its print no larger than a sheet's
    near the camera); beyond that there is none."""
    h, w = mask.shape
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return
    x0, x1, y0, y1 = xs.min(), xs.max(), ys.min(), ys.max()
    extent = np.sqrt(mask.sum())
    gaps = np.array([x0, w - 1 - x1, y0, h - 1 - y1], np.float64)
    sheet, _ = draw_page(rng, page_source, kind=rng.choice(["pdf", "text", "table", "form", "blank"]))
    near = cv2.dilate(mask.astype(np.uint8), np.ones((5, 5), np.uint8)) > 0
    for _ in range(8):
        side = int(np.argmin(gaps)) if rng.random() < 0.7 else int(rng.integers(4))
        # From a small gap to well in under the page.
        reach = rng.uniform(-0.04, 0.6) * extent
        # Along the normal the sheet spans the gap, the reach and what lies
        # out of frame; in view is at most about `share` of it.
        share = rng.uniform(0.12, 0.35)
        depth = max(rng.uniform(0.4, 1.0) * h, (gaps[side] + reach) / share)
        if depth > 1.6 * h:
            continue
        aspect = sheet.shape[1] / sheet.shape[0]
        # The page's long side across or along the frame edge it comes from.
        ph, pw = (depth, depth * aspect) if rng.random() < 0.5 else (depth / aspect, depth)
        across = pw if side < 2 else ph  # its extent along the normal, untilted
        ph, pw = max(4, int(ph)), max(4, int(pw))
        angle = rng.uniform(-30, 30)
        centre = centre_beside(rng, (x0, x1, y0, y1), side, reach, across / 2)
        m, ones = placed(pw, ph, centre, angle, h, w)
        shown = (ones > 0.5) & ~mask
        if not 0.01 * pw * ph < ones.sum() <= 0.35 * pw * ph or not (shown & near).any():
            continue
        small = cv2.resize(sheet, (pw, ph), interpolation=cv2.INTER_AREA if pw < sheet.shape[1] else cv2.INTER_LINEAR)
        paint_under(rng, img, mask, small.astype(np.float32), m, ones, (0.8, 1.0), (0.25, 0.5))
        return


def sheet_on_sheet(rng, img, h, w, top, small, page_source):
    """A sheet, card or receipt lying on another sheet that is mostly in
    view: two pages, the one beneath labelled where it shows. Unlike a sheet
    the frame cuts off (desk to the label), one mostly in view is a page the
    photo may be of, and the two are told apart by the top sheet's edge and
    its shadow. Their left-first order is often a coin toss (level box
    centres), so the training lets the network choose it (--any-order)."""
    under, _ = draw_page(rng, page_source, kind=rng.choice(["pdf", "text", "table", "form", "blank"]))
    for _ in range(4):
        trial = img.copy()
        below = draw_sheet(rng, trial, h, w, under, (0.25, 0.6), "upright" if rng.random() < 0.7 else "any",
                           False, False, False)
        ys, xs = np.nonzero(below)
        if len(xs) < 64:
            continue
        k = rng.integers(len(xs))
        area = (0.03, 0.2) if small else (0.1, 0.35)
        above = draw_sheet(rng, trial, h, w, top, area, "upright" if rng.random() < 0.6 else "any",
                           False, False, False, centre=(xs[k], ys[k]))
        shows = below & ~above
        # Mostly in view, in one piece, and the top sheet really on it.
        if shows.sum() < 0.5 * below.sum() or (above & below).sum() < 0.05 * above.sum():
            continue
        count, _, stats, _ = cv2.connectedComponentsWithStats(shows.astype(np.uint8), connectivity=8)
        if count > 2 and np.sort(stats[1:, cv2.CC_STAT_AREA])[-2] > 0.02 * below.sum():
            continue
        img[:] = trial
        return [shows, above]
    # No fitting arrangement: the top sheet alone.
    return [draw_sheet(rng, img, h, w, top, (0.04, 0.45) if small else (0.12, 0.8), "upright",
                       False, False, False)]


def box_centre_x(mask):
    xs = np.nonzero(mask.any(0))[0]
    return (xs[0] + xs[-1]) / 2 if len(xs) else 1e9


def order_by_centre_x(masks):
    return sorted(masks, key=box_centre_x)


def ink_chance(edge_ink, page_kind):
    return EDGE_INK.get(page_kind, 0.0) if edge_ink is True else float(edge_ink)


# ---------------------------------------------------------------- scenes flat pages still lose

def pale_desk(rng, h, w, paper=None, detail=1.0):
    """A bright desk or cloth close to paper's own tone, often tinted (pink,
    blue, cream), with a broad light gradient and little texture. paper:
    the page's paper colour, which half the time the desk matches nearly."""
    if paper is not None and rng.random() < 0.5:
        base = paper * rng.uniform(0.93, 1.04) + rng.normal(0, 4, 3)
    else:
        base = np.full(3, rng.uniform(195, 250)) + rng.normal(0, 5, 3)
        if rng.random() < 0.6:
            tint = rng.normal(0, 1, 3)
            base = base + tint / max(1e-6, np.abs(tint).max()) * rng.uniform(5, 25)
    grad = smooth_noise(rng, h, w, 2)[..., 0] * rng.uniform(0.02, 0.1)
    tex = smooth_noise(rng, h, w, max(8, int(w / (4 * detail))))[..., 0] * rng.uniform(0.0, 0.03)
    return np.ascontiguousarray(base.astype(np.float32)[None, None, :] * (1 + grad + tex)[..., None])


def stippled_desk(rng, h, w, detail=1.0):
    """Grey speckled laminate or stone: fine dots of many tones and a few
    coloured flecks, as busy at a small card's scale as the card's print.
    detail: pixels per pixel of the size the dots were set for."""
    base = np.full(3, rng.uniform(80, 200), np.float32) + rng.normal(0, 6, 3).astype(np.float32)
    dots = cv2.GaussianBlur(rng.normal(0, 1, (h, w)).astype(np.float32), (0, 0), rng.uniform(0.5, 1.5) * detail)
    dots /= max(1e-6, float(dots.std()))
    bg = base[None, None, :] + (dots * rng.uniform(8, 30))[..., None]
    if detail == 1:
        flecks = rng.random((h, w)) < rng.uniform(0.0, 0.01)
        bg[flecks] = rng.uniform(0, 255, (int(flecks.sum()), 3))
    else:
        # A fleck is a dot of the old size: drawn on the old grid, enlarged.
        fh, fw = max(1, int(round(h / detail))), max(1, int(round(w / detail)))
        small = rng.random((fh, fw)) < rng.uniform(0.0, 0.01)
        colours = np.zeros((fh, fw, 3), np.float32)
        colours[small] = rng.uniform(0, 255, (int(small.sum()), 3))
        flecks = cv2.resize(small.astype(np.uint8), (w, h), interpolation=cv2.INTER_NEAREST) > 0
        bg[flecks] = cv2.resize(colours, (w, h), interpolation=cv2.INTER_NEAREST)[flecks]
    bg = cv2.GaussianBlur(bg, (0, 0), 0.6 * detail)
    grad = smooth_noise(rng, h, w, 2)[..., 0] * rng.uniform(0.02, 0.12)
    return np.ascontiguousarray(bg * (1 + grad)[..., None])


def shadow_across(rng, img, mask, h, w, soft, through=None, detail=1.0):
    """A shadow whose edge crosses the page (an arm, a lamp's shade, the
    photographer), part of the page in it and part not. soft: an edge
    blurred over several per cent of the frame, half the time a large
    shape rather than a half plane; else a hard cast edge, often two
    meeting in a wedge. through: points (x, y) one edge passes through
    (default the page's pixels). Page to the label in the shadow or out."""
    if through is None:
        ys, xs = np.nonzero(mask)
        through = np.stack([xs, ys], 1)
    if len(through) == 0:
        return
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    if soft and rng.random() < 0.5:
        # A broad shape over one part of the page, its corners rounded by the blur.
        px, py = through[rng.integers(len(through))]
        extent = np.sqrt(max(1, mask.sum()))
        a = rng.uniform(0, 2 * np.pi)
        size = extent * rng.uniform(0.8, 2.5)
        centre = (px + np.cos(a) * size * 0.5, py + np.sin(a) * size * 0.5)
        box = cv2.boxPoints((centre, (size * rng.uniform(1, 2), size), rng.uniform(0, 180)))
        sh = np.zeros((h, w), np.float32)
        cv2.fillPoly(sh, [box.astype(np.int32)], 1.0)
    else:
        sh = np.ones((h, w), np.float32)
        for _ in range(1 if soft or rng.random() < 0.5 else 2):
            px, py = through[rng.integers(len(through))]
            a = rng.uniform(0, 2 * np.pi)
            sh *= ((xx - px) * np.cos(a) + (yy - py) * np.sin(a) > 0).astype(np.float32)
    blur = rng.uniform(0.03, 0.1) * max(h, w) if soft else \
        rng.uniform(0.5 * detail, max(0.6 * detail, 0.006 * max(h, w)))
    sh = cv2.GaussianBlur(sh, (0, 0), blur)
    # Shade is lit by the sky or the room: a little bluer or warmer than the light.
    depth = rng.uniform(0.3, 0.65) * rng.uniform(0.9, 1.1, 3).astype(np.float32)
    img *= 1 - sh[..., None] * depth[None, None, :]


def paper_tone(page):
    return np.percentile(page.reshape(-1, page.shape[-1]), 75, axis=0).astype(np.float32)


LOST_CASES = ("shadow", "pale", "band", "overlap", "card", "spread")
LOST_CHANCES = (0.28, 0.14, 0.1, 0.16, 0.16, 0.16)
# Share of the spread case's books that pair a colourful page with a text
# page; the rest take two pages as the ordinary spread does. At 1 no draw of
# the random stream is taken, so runs and the probe draw as before.
SPREAD_COLOURFUL = 1.0
# Share of the shadow case's pale desks with things lying on them (the page
# may cover or touch them, and the shadow falls on both); at 0 no draw is taken.
SHADOW_CLUTTER = 0.0
# Share of the shadow case's sheets drawn crumpled or folded with a hard
# shadow along one crease instead (one page: the counterweight to a spread's
# shadowed seam); at 0 no draw is taken.
CREASE_SHADOWS = 0.0
# Share of the lost-region scenes drawn as a large curved sheet of dense print
# on tinted paper with a thumb over its edge (tinted_curved_scene); at 0 no
# draw is taken.
TINTED_CURVED = 0.0
# The tinted case drawn closer to the page it stands for: fresh pages of dense
# print only (the pool's pages carry edge graphics and lighter print), filling
# more of the frame, under tints that stay clear of white; off, it draws as before.
TINTED_DENSE = False
# In the dense mode, pages of uneven print instead (pages.dense_text_page).
TINTED_UNEVEN = False
# Paper tints of the dense mode (multipliers, lilac most often) and their chances.
DENSE_TINTS = np.array([[0.92, 0.83, 1.0], [1.0, 0.85, 0.92], [0.85, 0.92, 1.0], [0.88, 1.0, 0.88],
                        [1.0, 0.96, 0.82]])
DENSE_TINT_CHANCES = [0.4, 0.15, 0.15, 0.15, 0.15]
# Chances of a book's page kinds (pages.KINDS order).
SPREAD_PAGES = [0.45, 0.25, 0.0, 0.05, 0.1, 0.0, 0.0, 0.15]


def tinted_curved_scene(rng, long_side, page_source):
    """A curved sheet filling most of the frame, dense text on tinted paper
    (lilac, rose, pale green or blue, cream), held by a thumb or two over its
    edge, on a plain or wooden desk: one page, however much print is on it.
    Drawn rarely otherwise, and such a page's print was split off as a
    facing page."""
    w, h = random_aspect_size(rng, long_side)
    if TINTED_DENSE:
        page, pk = dense_text_page(rng, TINTED_UNEVEN), "text"
        tint = DENSE_TINTS[rng.choice(len(DENSE_TINTS), p=DENSE_TINT_CHANCES)] * rng.uniform(0.96, 1.04, 3)
    else:
        page, pk = draw_page(rng, page_source, kind=str(rng.choice(["text", "pdf"], p=[0.6, 0.4])))
        tint = rng.uniform(0.78, 1.0, 3)
        tint[rng.integers(3)] = 1.0
    # Multiplied, so the paper takes the tint and dark print stays dark.
    page = np.clip(page.astype(np.float32) * (tint / tint.max()), 0, 255).astype(page.dtype)
    img = plain(rng, h, w) if rng.random() < 0.6 else background(rng, h, w, page_source, dark_wood=True)
    mask = draw_sheet(rng, img, h, w, page, (0.7, 0.92) if TINTED_DENSE else (0.55, 0.9),
                      "upright" if rng.random() < 0.7 else "any", True, False, False)
    for _ in range(int(rng.choice([1, 2], p=[0.65, 0.35]))):
        finger(rng, img, mask, h, w)
    image = light_and_camera(rng, img, h, w, shadow=0.35, lamp=0.1)
    label = mask.astype(np.uint8)
    return Scene(image, label, "curved tinted", (pk,))


def lost_region_scene(rng, long_side, page_source, edge_ink=False, case=None):
    """One of the scenes whole regions of flat pages are still lost in:
    shadow, a pale page under a large soft shadow or half under a hard
    diagonal one (the mask followed the shadow); pale, a white page on a
    near-white desk; band, colour up to a page's edge; overlap, a sheet or
    card on paper beneath it (cut off by the frame, desk to the label, or
    mostly in view, a second page); card, a patterned card or receipt on a
    stippled or busy desk with thumbs across it; spread, an open book with
    a colourful page beside a text page under a shadow across the seam. In
    the shadow case CREASE_SHADOWS of the sheets are crumpled or folded,
    often grey, with a hard shadow along a crease instead (kind "crease").
    case: that case rather than one drawn by LOST_CHANCES; "tinted", or
    TINTED_CURVED of the drawn scenes, a tinted_curved_scene instead."""
    if case == "tinted" or case is None and TINTED_CURVED > 0 and rng.random() < TINTED_CURVED:
        return tinted_curved_scene(rng, long_side, page_source)
    w, h = random_aspect_size(rng, long_side)
    if case is None:
        case = LOST_CASES[rng.choice(len(LOST_CASES), p=LOST_CHANCES)]
    masks, kinds = [], []
    kind = "flat"
    if case == "spread":
        kind = "spread"
        img = background(rng, h, w, page_source, dark_wood=True)
        if SPREAD_COLOURFUL >= 1 or rng.random() < SPREAD_COLOURFUL:
            colourful, k1 = draw_page(rng, page_source, kind="colourful")
            text, k2 = draw_page(rng, page_source, kind=str(rng.choice(["pdf", "text", "table", "form"])))
            pair = [(colourful, k1), (text, k2)]
            if rng.random() < 0.5:
                pair.reverse()
            (left, k1), (right, k2) = pair
        else:
            # The ordinary spread's pages (make_scene): the shadow across the seam is
            # what is taught, without the colourful-beside-text pair that cost the
            # suite's gutterless book.
            left, k1 = draw_page(rng, page_source, weights=SPREAD_PAGES)
            right, k2 = draw_page(rng, page_source, weights=SPREAD_PAGES)
        right = cv2.resize(right, (left.shape[1], left.shape[0]), interpolation=cv2.INTER_AREA)
        kinds += [k1, k2]
        masks += draw_spread(rng, img, h, w, left, right, no_gutter=0.3)
        seam = (cv2.dilate(masks[0].astype(np.uint8), np.ones((5, 5), np.uint8)) > 0) & masks[1]
        ys, xs = np.nonzero(seam)
        shadow_across(rng, img, masks[0] | masks[1], h, w, soft=rng.random() < 0.3,
                      through=np.stack([xs, ys], 1) if len(xs) else None)
    else:
        creased = case == "shadow" and CREASE_SHADOWS > 0 and rng.random() < CREASE_SHADOWS
        if creased:
            kind = "crease"
        small = case == "card" or case == "overlap" and rng.random() < 0.6
        if small:
            page, pk = draw_page(rng, page_source, kind=str(rng.choice(["card", "receipt"], p=[0.6, 0.4])))
        elif case == "band":
            page, pk = draw_page(rng, page_source, kind=str(rng.choice(["colourful", "text", "pdf", "form"],
                                                                      p=[0.4, 0.2, 0.3, 0.1])))
        else:
            page, pk = draw_page(rng, page_source, kind=str(rng.choice(
                ["pdf", "text", "table", "form", "blank", "colourful"], p=[0.3, 0.2, 0.12, 0.1, 0.18, 0.1])))
        kinds.append(pk)
        if edge_ink and rng.random() < ink_chance(edge_ink, pk):
            page = ink_to_edge(rng, page)
        if creased and rng.random() < 0.5:
            # Grey paper, or white paper in dim light.
            page = np.clip(page.astype(np.float32) * rng.uniform(0.7, 0.92), 0, 255).astype(page.dtype)
        if case in ("shadow", "pale"):
            pale = case == "pale" or rng.random() < 0.5
            img = pale_desk(rng, h, w, paper_tone(page) if case == "pale" else None) if pale else \
                background(rng, h, w, page_source, dark_wood=True)
            if case == "shadow" and pale and SHADOW_CLUTTER > 0 and rng.random() < SHADOW_CLUTTER:
                img = add_clutter(rng, img, page_source)
        elif case == "card" and rng.random() < 0.5:
            img = stippled_desk(rng, h, w)
        else:
            img = background(rng, h, w, page_source, dark_wood=True)
        area = (0.04, 0.3) if small else (0.12, 0.7)
        angle = "upright" if rng.random() < 0.6 else "any"
        if case == "overlap" and rng.random() < 0.35:
            kind = "pile"
            masks += sheet_on_sheet(rng, img, h, w, page, small, page_source)
        else:
            crumpled = creased and rng.random() < 0.7
            masks.append(draw_sheet(rng, img, h, w, page, area, angle, False, crumpled, creased and not crumpled,
                                    creased=creased))
        main = masks[-1]
        if case == "overlap" and kind == "flat":
            for _ in range(int(rng.choice([1, 2], p=[0.6, 0.4]))):
                frame_cut_sheet(rng, img, main, page_source)
        if case == "band" or rng.random() < 0.2:
            edge_field(rng, img, main, h, w)
        if case == "band" and rng.random() < 0.4:
            edge_field(rng, img, main, h, w, outside=True)
        if case == "card":
            if rng.random() < 0.4:
                lifted_shadow(rng, img, main, h, w)
            for _ in range(int(rng.choice(3, p=[0.3, 0.45, 0.25]))):
                finger(rng, img, main, h, w, across=rng.random() < 0.6)
        # A creased sheet's own shadow is the crease's; now and then a cast one besides.
        if case == "shadow" and (not creased or rng.random() < 0.25) or case == "pale" and rng.random() < 0.4:
            shadow_across(rng, img, main, h, w, soft=rng.random() < 0.5)
        if case == "pale" and rng.random() < 0.3:
            pale_margin(rng, img, main, h, w)
    if case != "card" and rng.random() < 0.15:
        any_mask = np.zeros((h, w), bool)
        for m in masks:
            any_mask |= m
        finger(rng, img, any_mask, h, w)
    image = light_and_camera(rng, img, h, w, shadow=0.15, lamp=0.1)
    label = np.zeros((h, w), np.uint8)
    masks = [m for m in masks if m.sum() > 16]
    for i, m in enumerate(order_by_centre_x(masks)[:2]):
        label[m & (label == 0)] = i + 1
    return Scene(image, label, kind + " " + case, tuple(kinds))


def lost_region_options(ap):
    """The options that set what lost_region_scene draws (train.py, draw_cases.py)."""
    ap.add_argument("--lost-cases", default="",
                    help="only these of the lost-region cases (LOST_CASES, comma-separated), in their usual proportions")
    ap.add_argument("--spread-share", type=float, default=None,
                    help="the spread case's share of the lost-region scenes, the others in their proportions")
    ap.add_argument("--overlap-share", type=float, default=None,
                    help="the overlap case's share of the lost-region scenes, the others in their proportions")
    ap.add_argument("--spread-colourful", type=float, default=SPREAD_COLOURFUL,
                    help="share of its spreads pairing a colourful page with a text page")
    ap.add_argument("--shadow-clutter", type=float, default=SHADOW_CLUTTER,
                    help="share of its shadow case's pale desks with clutter on them")
    ap.add_argument("--crease-shadows", type=float, default=CREASE_SHADOWS,
                    help="share of its shadow case's sheets crumpled or folded with a hard shadow along a crease")
    ap.add_argument("--tinted-curved", type=float, default=TINTED_CURVED,
                    help="share of the lost-region scenes drawn as a large curved sheet of dense print on tinted "
                         "paper with a thumb over its edge")
    ap.add_argument("--tinted-dense", action="store_true",
                    help="that case drawn from fresh pages of dense print only, larger in the frame, clearer tints")
    ap.add_argument("--tinted-uneven", action="store_true",
                    help="with --tinted-dense: its pages' print uneven (weights mixed, stopping short, to one side)")


def use_lost_region_options(ap, args):
    """Sets this module's lost-region settings from lost_region_options' args
    (before scene workers fork, so that they draw with them); returns what
    differs from the defaults, to record with a run."""
    global LOST_CHANCES, SPREAD_COLOURFUL, SHADOW_CLUTTER, CREASE_SHADOWS, TINTED_CURVED, TINTED_DENSE, TINTED_UNEVEN
    used = {}
    if args.lost_cases:
        chosen = args.lost_cases.split(",")
        unknown = set(chosen) - set(LOST_CASES)
        if unknown:
            ap.error(f"--lost-cases: no such case {', '.join(sorted(unknown))}")
        kept = [c if name in chosen else 0.0 for name, c in zip(LOST_CASES, LOST_CHANCES)]
        LOST_CHANCES = tuple(c / sum(kept) for c in kept)
        used["lost_cases"] = args.lost_cases
    SPREAD_COLOURFUL, SHADOW_CLUTTER = args.spread_colourful, args.shadow_clutter
    CREASE_SHADOWS = args.crease_shadows
    if not 0 <= args.tinted_curved <= 1:
        ap.error("--tinted-curved is a share, from 0 to 1")
    TINTED_CURVED = args.tinted_curved
    if args.tinted_dense and TINTED_CURVED == 0:
        ap.error("--tinted-dense sets how --tinted-curved draws; give that a share too")
    if args.tinted_uneven and not args.tinted_dense:
        ap.error("--tinted-uneven is a form of --tinted-dense's pages; give that too")
    TINTED_DENSE, TINTED_UNEVEN = args.tinted_dense, args.tinted_uneven
    shares = {LOST_CASES.index(name): share for name, share in (("spread", args.spread_share),
                                                                ("overlap", args.overlap_share))
              if share is not None}
    if shares:
        if sum(shares.values()) > 1:
            ap.error("--spread-share and --overlap-share together exceed 1")
        rest = sum(c for k, c in enumerate(LOST_CHANCES) if k not in shares)
        LOST_CHANCES = tuple(shares[k] if k in shares else c / rest * (1 - sum(shares.values()))
                             for k, c in enumerate(LOST_CHANCES))
    if shares or SPREAD_COLOURFUL < 1 or SHADOW_CLUTTER > 0 or CREASE_SHADOWS > 0:
        used.update(lost_chances=[round(c, 4) for c in LOST_CHANCES], spread_colourful=SPREAD_COLOURFUL,
                    shadow_clutter=SHADOW_CLUTTER)
    # Recorded only when used, so that earlier runs' settings read as before.
    if CREASE_SHADOWS > 0:
        used["crease_shadows"] = CREASE_SHADOWS
    if args.overlap_share is not None:
        used["overlap_share"] = args.overlap_share
    if TINTED_CURVED > 0:
        used["tinted_curved"] = TINTED_CURVED
    if TINTED_DENSE:
        used["tinted_dense"] = True
    if TINTED_UNEVEN:
        used["tinted_uneven"] = True
    return used


# Share of scenes drawn by lost_region_scene when make_scene's lost_regions is on.
LOST_SHARE = 0.3


SCENE_KINDS = ["flat", "curved", "crumpled", "spread", "two", "none"]


def make_scene(rng, long_side, page_source, kind=None, page_kind=None, sheet_weights=None, hard_cases=False,
               piles=False, flat_costs=False, card_cases=False, light_cases=False, touch_cases=False,
               desk_fields=False, frame_sheets=False, edge_ink=False, region_cases=False, curved_kept=False,
               heading_bars=False, bar_pairs=False, lost_regions=False):
    """sheet_weights: chances of the page kinds for single sheets (pages.KINDS
    order); None keeps the pool's default mix. hard_cases: more of what the
    held-out figures showed the network gets wrong (cards and receipts on
    pale desks, in cast shadows, loose sheets touching the page, fingers
    over its edge, more single sheets against pairs, dark wooden desks,
    desk-lamp light and shadow); off, scenes are drawn as the held-out set
    was. piles (with hard_cases): also a sheet lying on another sheet that
    is mostly in view, two pages (kind "pile"), small cards on pale desks
    more often, and more open books without gutter shadow. flat_costs (with
    hard_cases): what still costs single sheets most: sheets cut off by the
    frame under or beside the page, often of the page's own kind, on 45 %
    of single sheets (desk to the label), and more fingers and thumbs over
    small cards and receipts. card_cases (with flat_costs): what still
    costs small cards: the hard offset shadow of a card or receipt that does
    not lie flat, over the desk and the sheets beside it, and thumbs holding
    the card reaching across its face with their own shadow. light_cases
    (with flat_costs): a soft shadow blob below small sheets, and patchy
    pale light across one edge of larger ones. touch_cases (with
    flat_costs): more crumpled single sheets; frame-cut sheets on more
    single sheets, half of them the page's own paper touching or under it
    with no gap (same_paper); colour fields up to one edge of flat sheets
    (edge_field). desk_fields (with touch_cases): as often, colour on the
    desk pushed up to a flat sheet's edge (edge_field outside).
    frame_sheets (with touch_cases): sheets of paper cut off by the frame
    reaching up to or in under cards, receipts and colourful pages (and
    now and then larger sheets), as they lie on a desk (frame_cut_sheet);
    same-paper sheets at the page's own size; colour up to a card's or
    receipt's edge more often; and more open books, since a same-paper
    sheet touching a page looks like a facing page. edge_ink: dark print
    of the page's own reaching to or close by its edges (pages.ink_to_edge)
    on single sheets and book pages, as often as pages.EDGE_INK says; a
    number instead of True is the chance for every page. region_cases (with
    frame_sheets): what still holds most of the flat pages' shortfall, whole
    regions of frame-cut sheets taken in and colour at a sheet's edge left
    out: more flat sheets, frame-cut sheets on more of them, and colour up to
    the edge, on the sheet or on the desk, more often. curved_kept (with
    region_cases): curved sheets as often as without region_cases (the
    extra flat sheets taken from open books and sheet pairs instead):
    trained with fewer of them, curved sheets fell on the held-out set.
    heading_bars (with curved_kept): cards, receipts and sheets with a dark
    heading bar a little way in from one edge (pages.heading_bar), most of
    them on a dark desk, alone or two side by side. bar_pairs (with
    heading_bars): sheet pairs twice as often, from open books and flat
    sheets (trained so, lone sheets and book pages were split between the
    two outputs more). lost_regions: LOST_SHARE of the scenes drawn by
    lost_region_scene instead, the scenes flat pages still lose whole
    regions in (off, not a draw of the stream is taken, so every earlier
    run and held-out set draws as before); a case's name (LOST_CASES)
    draws every scene as that case, for a probe set."""
    if isinstance(lost_regions, str):
        return lost_region_scene(rng, long_side, page_source, edge_ink, case=lost_regions)
    if lost_regions and rng.random() < LOST_SHARE:
        return lost_region_scene(rng, long_side, page_source, edge_ink)
    w, h = random_aspect_size(rng, long_side)
    first = None
    small_first = False
    if hard_cases:
        if kind is None and piles:
            kind = rng.choice(SCENE_KINDS + ["pile"], p=[0.34, 0.14, 0.1, 0.27, 0.07, 0.03, 0.05])
        elif kind is None and touch_cases and flat_costs and frame_sheets and region_cases and curved_kept \
                and heading_bars and bar_pairs:
            kind = rng.choice(SCENE_KINDS, p=[0.38, 0.12, 0.15, 0.22, 0.10, 0.03])
        elif kind is None and touch_cases and flat_costs and frame_sheets and region_cases and curved_kept:
            kind = rng.choice(SCENE_KINDS, p=[0.40, 0.12, 0.15, 0.25, 0.05, 0.03])
        elif kind is None and touch_cases and flat_costs and frame_sheets and region_cases:
            kind = rng.choice(SCENE_KINDS, p=[0.40, 0.11, 0.15, 0.26, 0.05, 0.03])
        elif kind is None and touch_cases and flat_costs and frame_sheets:
            kind = rng.choice(SCENE_KINDS, p=[0.33, 0.12, 0.16, 0.29, 0.07, 0.03])
        elif kind is None and touch_cases and flat_costs:
            kind = rng.choice(SCENE_KINDS, p=[0.33, 0.14, 0.16, 0.25, 0.09, 0.03])
        elif kind is None:
            kind = rng.choice(SCENE_KINDS, p=[0.36, 0.15, 0.1, 0.27, 0.09, 0.03])
        if kind in ("flat", "curved", "crumpled", "pile"):
            first = draw_page(rng, page_source, kind=page_kind, weights=sheet_weights)
            small_first = first[1] in ("card", "receipt")
        pale = small_first and rng.random() < (0.6 if piles else 0.45)
        # A heading bar near the edge of the flat sheet, or of both sheets of a pair.
        barred = heading_bars and (kind == "two" and rng.random() < 0.5 or kind == "flat" and first is not None
                                   and first[1] != "blank"
                                   and rng.random() < (0.6 if first[1] in ("card", "receipt") else 0.3))
        dark = barred and rng.random() < 0.75
        img = background(rng, h, w, page_source, pale=pale and not dark, dark_wood=True, dark=dark)
    else:
        barred = False
        img = background(rng, h, w, page_source)
        if kind is None:
            kind = rng.choice(SCENE_KINDS, p=[0.31, 0.15, 0.1, 0.29, 0.12, 0.03])
    masks = []
    kinds = []
    if kind in ("flat", "curved", "crumpled"):
        page, pk = first or draw_page(rng, page_source, kind=page_kind, weights=sheet_weights)
        kinds.append(pk)
        if edge_ink and rng.random() < ink_chance(edge_ink, pk):
            page = ink_to_edge(rng, page)
        if barred:
            page = heading_bar(rng, page)
        small = pk in ("card", "receipt")
        area = (0.04, 0.45) if small else (0.12, 0.8)
        r = rng.random()
        angle = "upright" if r < 0.6 else "any" if r < 0.85 else "right"
        masks.append(draw_sheet(rng, img, h, w, page, area, angle, curl=(kind == "curved"),
                                crumpled=(kind == "crumpled"), folded=(kind == "crumpled" and rng.random() < 0.5)))
        touch = hard_cases and flat_costs and touch_cases
        framed = touch and frame_sheets
        regions = framed and region_cases
        if touch and kind == "flat" and rng.random() < (0.6 if regions else 0.5 if framed and small else 0.35):
            edge_field(rng, img, masks[0], h, w)
        if touch and desk_fields and kind == "flat" and rng.random() < (0.5 if regions else 0.35):
            edge_field(rng, img, masks[0], h, w, outside=True)
        if touch:
            for _ in range(int(rng.choice(3, p=[0.4, 0.4, 0.2]))):
                if not small and rng.random() < 0.5:
                    loose_sheet_under(rng, img, masks[0], page_source, reach_range=(0.0, 0.12), same_paper=page,
                                      own_scale=framed)
                else:
                    gap = rng.random() < 0.25
                    loose_sheet_under(rng, img, masks[0], page_source,
                                      reach_range=(-0.06, -0.005) if gap else (0.0, 0.12))
        elif hard_cases and flat_costs:
            # One or two, a third of them apart from the page by a gap; half
            # carry text like the page's, so only the edge tells them apart.
            for _ in range(int(rng.choice(3, p=[0.55, 0.3, 0.15]))):
                like = pk if pk not in ("card", "receipt", "colourful") and rng.random() < 0.5 else None
                gap = rng.random() < 0.33
                loose_sheet_under(rng, img, masks[0], page_source, kind=like,
                                  reach_range=(-0.06, -0.005) if gap else (-0.01, 0.12))
        elif hard_cases and rng.random() < 0.15:
            loose_sheet_under(rng, img, masks[0], page_source)
        if framed and rng.random() < (0.8 if regions and (small or pk == "colourful") else 0.4 if regions
                                      else 0.6 if small or pk == "colourful" else 0.2):
            for _ in range(int(rng.choice([1, 2], p=[0.7, 0.3]))):
                frame_cut_sheet(rng, img, masks[0], page_source)
        if hard_cases and flat_costs and card_cases and small and rng.random() < (0.7 if pk == "card" else 0.45):
            lifted_shadow(rng, img, masks[0], h, w)
        if hard_cases and flat_costs and light_cases:
            if rng.random() < (0.5 if small else 0.15):
                soft_shadow(rng, img, masks[0], h, w)
            if not small and rng.random() < 0.35:
                pale_margin(rng, img, masks[0], h, w)
    elif kind == "spread":
        left, k1 = draw_page(rng, page_source, kind=page_kind, weights=SPREAD_PAGES)
        right, k2 = draw_page(rng, page_source, kind=page_kind, weights=SPREAD_PAGES)
        if edge_ink:
            left = ink_to_edge(rng, left) if rng.random() < ink_chance(edge_ink, k1) * 0.6 else left
            right = ink_to_edge(rng, right) if rng.random() < ink_chance(edge_ink, k2) * 0.6 else right
        right = cv2.resize(right, (left.shape[1], left.shape[0]), interpolation=cv2.INTER_AREA)
        kinds += [k1, k2]
        masks += draw_spread(rng, img, h, w, left, right, no_gutter=0.45 if piles else 0.2)
    elif kind == "pile":
        kinds.append(first[1])
        masks += sheet_on_sheet(rng, img, h, w, first[0], small_first, page_source)
    elif kind == "two":
        # Two separate sheets side by side (card front and back, receipts).
        for half in (0, 1):
            page, pk = draw_page(rng, page_source, kind=page_kind, weights=sheet_weights)
            kinds.append(pk)
            if barred and pk != "blank" and rng.random() < 0.8:
                page = heading_bar(rng, page)
            sub_w = w // 2
            sub = np.ascontiguousarray(img[:, half * sub_w:(half + 1) * sub_w])
            m = draw_sheet(rng, sub, h, sub_w, page, (0.15, 0.6), "upright", False, False, False)
            img[:, half * sub_w:(half + 1) * sub_w] = sub
            full = np.zeros((h, w), bool)
            full[:, half * sub_w:(half + 1) * sub_w] = m
            masks.append(full)
    if kind == "spread":
        fingers = int(rng.integers(0, 3))
    elif hard_cases and flat_costs and small_first:
        fingers = int(rng.choice(3, p=[0.3, 0.45, 0.25]))
    elif hard_cases:
        fingers = int(rng.choice(3, p=[0.6, 0.3, 0.1]))
    else:
        fingers = int(rng.random() < 0.15)
    any_mask = np.zeros((h, w), bool)
    for m in masks:
        any_mask |= m
    holds = hard_cases and flat_costs and card_cases and small_first and kind in ("flat", "curved", "crumpled")
    for _ in range(fingers):
        if holds and rng.random() < 0.5:
            finger(rng, img, masks[0], h, w, across=True)
        else:
            finger(rng, img, any_mask, h, w)
    image = light_and_camera(rng, img, h, w, shadow=0.6 if small_first else 0.35, lamp=0.35 if hard_cases else 0.0)
    label = np.zeros((h, w), np.uint8)
    masks = [m for m in masks if m.sum() > 16]
    for i, m in enumerate(order_by_centre_x(masks)[:2]):
        label[m & (label == 0)] = i + 1
    return Scene(image, label, str(kind), tuple(kinds))
