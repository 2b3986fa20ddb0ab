"""Desk photographs of one page with the exact control grid of that page.

A scene is drawn the way scenes.py draws its sheets: every photo pixel is
sent back to the page through an inverse map (homography, then curl,
crumpling, a fold or a book page's bend into the gutter). The same map is
solved for the 25 x 25 evenly spaced points of the flat page (Newton steps
on the map itself), so the grid is where each point really went, not a fit.

    scene = geometry_scene(rng, long_side, pool, kind)
    scene.image (H x W x 3 RGB uint8), scene.grid (25 x 25 x 2, photo pixels,
    pixel centres at integers), scene.aspect (page width / height)

model_input and canvas_grid give what the program feeds the network and the
label in the network's frame: the photo padded onto the 3:4 canvas, area
averaged to 144 x 192, and the grid in the canvas' normalised frame.
"""
import os
import sys
from dataclasses import dataclass

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))

import scenes as sc  # noqa: E402

GRID = 25
CANVAS_W, CANVAS_H = 144, 192
KINDS = ("flat", "curved", "crumpled", "receipt", "card", "book")
KIND_CHANCES = (0.24, 0.17, 0.15, 0.12, 0.12, 0.20)
# Page kinds of sheets (pages.KINDS order: pdf, text, form, table, colourful,
# receipt, card, blank): colour graphics and nearly blank pages included.
SHEET_WEIGHTS = [0.3, 0.2, 0.1, 0.1, 0.14, 0.0, 0.0, 0.16]
BOOK_WEIGHTS = [0.45, 0.3, 0.0, 0.05, 0.12, 0.0, 0.0, 0.08]


@dataclass
class GeometryScene:
    image: np.ndarray
    grid: np.ndarray
    aspect: float
    kind: str
    inverse: object = None  # photo (x, y) -> page (u, v), before the quarter turns
    turns: int = 0          # quarter turns of the grid (upright_corner_first)


# ---------------------------------------------------------------- maps

def at(field, xx, yy):
    """A field drawn over the photo's pixels, read at any positions (its
    edge values carried on beyond the frame)."""
    return cv2.remap(field, xx.astype(np.float32), yy.astype(np.float32), cv2.INTER_LINEAR,
                     borderMode=cv2.BORDER_REPLICATE).astype(np.float64)


def homography_inverse(H):
    inv = np.linalg.inv(H)

    def apply(xx, yy):
        den = inv[2, 0] * xx + inv[2, 1] * yy + inv[2, 2]
        return (inv[0, 0] * xx + inv[0, 1] * yy + inv[0, 2]) / den, (inv[1, 0] * xx + inv[1, 1] * yy + inv[1, 2]) / den
    return apply


def curl_map(rng):
    """scenes.draw_sheet's separable curl, from sheet surface to page."""
    c = rng.uniform(-0.35, 0.35)
    table = np.linspace(0, 1, 1025)
    g = table + c * np.sin(np.pi * table) / np.pi
    amp_e, amp_d = rng.uniform(-0.06, 0.08), rng.uniform(-0.05, 0.05)
    phase = rng.uniform(0.7, 1.3)

    def apply(u, v):
        uu = np.where((u >= 0) & (u <= 1), np.interp(u, g, table), u)
        e = amp_e * np.sin(np.pi * np.clip(uu, 0, 1) * phase)
        d = amp_d * np.sin(np.pi * np.clip(uu, 0, 1))
        return uu, (v - d + 0.5 * e) / (1 + e)
    return apply


def crumple_map(rng, h, w, strength):
    """scenes.crumple's displacement, as a field over the photo."""
    cells = int(rng.integers(3, 9))
    field = sc.smooth_noise(rng, h, w, cells, 2) * strength
    shade = sc.smooth_noise(rng, h, w, cells * 2)[..., 0]
    ridges = (1 - np.abs(shade) * rng.uniform(0.05, 0.2)).astype(np.float32)
    field = np.ascontiguousarray(field.astype(np.float32))

    def apply(u, v, xx, yy):
        f = at(field, xx, yy)
        return u + f[..., 0], v + f[..., 1]
    return apply, ridges


def fold_map(rng):
    """scenes.fold: a straight fold, a kink in position and in light."""
    a = rng.uniform(0, np.pi)
    n = np.array([np.cos(a), np.sin(a)])
    c = rng.uniform(0.3, 0.7)
    shift = rng.uniform(0.005, 0.02)
    lit = rng.uniform(0.8, 1.05)

    def apply(u, v):
        d = (u - 0.5) * n[0] + (v - 0.5) * n[1] + 0.5 - c
        side = d > 0
        return u + side * n[0] * shift * np.minimum(d, 0.2) * 5, v + side * n[1] * shift * np.minimum(d, 0.2) * 5

    def light(u, v):
        d = (u - 0.5) * n[0] + (v - 0.5) * n[1] + 0.5 - c
        return (np.where(d > 0, lit, 1.0) * (1 - 0.25 * np.exp(-np.abs(d) / 0.01))).astype(np.float32)
    return apply, light


def book_map(rng, right):
    """One page of an open book (scenes.draw_spread's bend): the page's
    unit square is the surface the homography places, the facing page lies
    beyond the spine. Returns the map to (page u, v) of the photographed
    page, the map to the facing page, and the gutter's light."""
    m = rng.uniform(0.0, 0.35)
    bulge, dip = rng.uniform(0.0, 0.08), rng.uniform(0.0, 0.08)
    lift = rng.uniform(-0.04, 0.04)
    tilt = rng.uniform(-0.02, 0.02)
    slope = rng.uniform(0.0, 0.14) if rng.random() < 0.4 else 0.0
    shade = 0.0 if rng.random() < 0.25 else rng.uniform(0.0, 0.6)
    reach = np.exp(rng.uniform(np.log(0.003), np.log(0.08)))

    def spine_distance(sp):
        # Signed, so that the solve stays smooth across the spine.
        a = np.abs(sp)
        s = a if m < 1e-3 else (-(1 - m) + np.sqrt((1 - m) ** 2 + 4 * m * a)) / (2 * m)
        return np.sign(sp) * s

    def bent(u, v):
        U = 1 + u if right else u  # spread surface: 0..2, spine at 1
        s = spine_distance(U - 1)
        sc_ = np.clip(np.abs(s), 0, 1)
        e = bulge * np.sin(np.pi * sc_) - dip * np.exp(-sc_ / 0.08) - slope * (1 - sc_)
        d = lift * np.sin(np.pi * sc_) + tilt * (U - 1)
        return s, (v - d + 0.5 * e) / (1 + e), sc_

    def page(u, v):
        s, vp, _ = bent(u, v)
        return (s if right else 1 + s), vp

    def facing(u, v):
        s, vp, _ = bent(u, v)
        return (1 + s if not right else s), vp  # the other page's u: inside 0..1 beyond the spine

    def light(u, v):
        _, _, sc_ = bent(u, v)
        return (1 - shade * np.exp(-sc_ / reach)).astype(np.float32)
    return page, facing, light


# ---------------------------------------------------------------- solving

def solve_grid(inverse, H, count=GRID):
    """Photo positions (pixel centres at integers) of the flat page's count x
    count points: Newton steps on the inverse map, from where the
    homography alone puts them. None when the map does not settle."""
    t = np.linspace(0, 1, count)
    pu, pv = np.meshgrid(t, t)
    pts = cv2.perspectiveTransform(np.stack([pu, pv], -1).reshape(-1, 1, 2), H).reshape(count, count, 2)
    x, y = pts[..., 0].astype(np.float64), pts[..., 1].astype(np.float64)
    eps = 0.25
    for _ in range(30):
        u, v = inverse(x, y)
        ru, rv = u - pu, v - pv
        ux1, vx1 = inverse(x + eps, y)
        ux0, vx0 = inverse(x - eps, y)
        uy1, vy1 = inverse(x, y + eps)
        uy0, vy0 = inverse(x, y - eps)
        a, b = (ux1 - ux0) / (2 * eps), (uy1 - uy0) / (2 * eps)
        c, d = (vx1 - vx0) / (2 * eps), (vy1 - vy0) / (2 * eps)
        det = a * d - b * c
        if not np.all(np.abs(det) > 1e-12):
            return None
        dx = (d * ru - b * rv) / det
        dy = (-c * ru + a * rv) / det
        step = np.hypot(dx, dy)
        limit = np.minimum(1.0, 20.0 / np.maximum(step, 1e-9))  # damped: no jumps across a fold
        x -= dx * limit
        y -= dy * limit
        if step.max() < 1e-4:
            break
    u, v = inverse(x, y)
    if np.abs(u - pu).max() > 1e-4 or np.abs(v - pv).max() > 1e-4:
        return None
    return np.stack([x, y], -1)


def upright_corner_first(grid):
    """The grid turned by quarter turns so that its first row runs to the
    right within 45 degrees: a page lying sideways or upside down is
    described from the corner nearest the photo's top left, so the label
    is the page's shape, not its print (a blank page has no top). Returns
    the grid and the number of turns (np.rot90's)."""
    best, best_angle, turns = grid, None, 0
    for k in range(4):
        g = np.rot90(grid, k)
        d = g[GRID // 2, -1] - g[GRID // 2, 0]
        angle = abs(np.arctan2(d[1], d[0]))
        if best_angle is None or angle < best_angle:
            best, best_angle, turns = g, angle, k
    return np.ascontiguousarray(best), turns


def turned_page_coords(u, v, turns):
    """Page coordinates after the grid's quarter turns: one np.rot90 turn
    makes the point (u, v) the point (v, 1 - u)."""
    for _ in range(turns % 4):
        u, v = v, 1 - u
    return u, v


MAP_H, MAP_W = 48, 36


def dense_labels(scene, back=None):
    """What the network's 48 x 36 map should say: the page point (u, v)
    each map cell shows, and which cells count (inside the photo, on the
    page or near it). back: the 2 x 3 map from a cut's canvas pixels to
    photo pixels (cut_box) when the input is that cut."""
    h, w = scene.image.shape[:2]
    cu = (np.arange(MAP_W) + 0.5) / MAP_W - 0.5
    cv = ((np.arange(MAP_H) + 0.5) / MAP_H - 0.5) / 0.75
    gu, gv = np.meshgrid(cu, cv)
    if back is None:
        photo = photo_grid(np.stack([gu, gv], -1), w, h)
    else:
        photo = photo_grid(np.stack([gu, gv], -1), CANVAS_W, CANVAS_H) @ back[:, :2].T + back[:, 2]
    x, y = photo[..., 0], photo[..., 1]
    with np.errstate(all="ignore"):
        u, v = scene.inverse(x, y)
    u, v = turned_page_coords(u, v, scene.turns)
    uv = np.nan_to_num(np.stack([u, v], -1), nan=-9.0, posinf=-9.0, neginf=-9.0)
    near = ((x >= -0.5) & (x <= w - 0.5) & (y >= -0.5) & (y <= h - 0.5)
            & (uv >= -0.25).all(-1) & (uv <= 1.25).all(-1))
    return np.clip(uv, -2, 3).astype(np.float32), near.astype(np.float32)


# ---------------------------------------------------------------- drawing

# The long side the scene's pixel-sized details (blur, noise, textures) were
# set for: a larger scene scales them, so that it is the same shot in more
# pixels and its page cut out at the program's second look shows the detail
# a camera's larger photo holds, no sharper a world.
DETAIL_SIDE = 320


def desk(rng, h, w, pool, page, detail=1.0):
    r = rng.random()
    if r < 0.45:
        return sc.background(rng, h, w, pool, dark_wood=rng.random() < 0.5, detail=detail)
    if r < 0.6:
        return sc.pale_desk(rng, h, w, sc.paper_tone(page) if rng.random() < 0.5 else None, detail)
    if r < 0.72:
        return sc.stippled_desk(rng, h, w, detail)
    if r < 0.85:
        return np.ascontiguousarray(sc.dark_desk(rng, h, w, detail), dtype=np.float32)
    return sc.background(rng, h, w, pool, pale=True, detail=detail)


def draw_page(rng, pool, kind):
    if kind == "receipt":
        return sc.draw_page(rng, pool, kind="receipt")
    if kind == "card":
        return sc.draw_page(rng, pool, kind="card")
    return sc.draw_page(rng, pool, weights=BOOK_WEIGHTS if kind == "book" else SHEET_WEIGHTS)


def geometry_scene(rng, long_side, pool, kind=None, page=None):
    """One page of the given kind (KINDS; drawn by KIND_CHANCES when None)
    on a desk, lit and photographed, with its grid. Redraws the rare scene
    whose page leaves the frame or whose map does not settle. page: that
    picture (RGB uint8) as the page instead of a drawn one."""
    if kind is None:
        kind = KINDS[rng.choice(len(KINDS), p=KIND_CHANCES)]
    while True:
        scene = _try_scene(rng, long_side, pool, kind, page)
        if scene is not None:
            return scene


def _try_scene(rng, long_side, pool, kind, given=None):
    w, h = sc.random_aspect_size(rng, long_side)
    page, page_kind = (given, "given") if given is not None else draw_page(rng, pool, kind)
    if rng.random() < 0.3 and kind != "book" and page_kind not in ("receipt", "card", "given"):
        page = sc.ink_to_edge(rng, page)
    detail = max(h, w) / DETAIL_SIDE
    img = desk(rng, h, w, pool, page, detail)
    small = kind in ("receipt", "card")
    area = (0.03, 0.3) if kind == "card" else (0.05, 0.4) if kind == "receipt" else \
        (0.25, 0.65) if kind == "book" else (0.12, 0.85)
    r = rng.random()
    angle = "upright" if r < 0.7 or kind == "book" else "any" if r < 0.9 else "right"
    aspect = page.shape[0] / page.shape[1]
    H = sc.placement(rng, h, w, aspect, area, angle)
    homo = homography_inverse(H)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    light_fns = []
    facing = None
    if kind == "book":
        right = rng.random() < 0.5
        page_map, facing_map, gutter = book_map(rng, right)

        def inverse(x, y):
            return page_map(*homo(x, y))
        facing = facing_map
        light_fns.append(gutter)
    else:
        curl = curl_map(rng) if kind == "curved" or kind == "receipt" and rng.random() < 0.6 else None
        crumpled = kind == "crumpled"
        crush, ridges = crumple_map(rng, h, w, rng.uniform(0.004, 0.015)) if crumpled else (None, None)
        folded = fold_map(rng) if crumpled and rng.random() < 0.5 else None

        def inverse(x, y):
            u, v = homo(x, y)
            if curl is not None:
                u, v = curl(u, v)
            if crush is not None:
                u, v = crush(u, v, x, y)
            if folded is not None:
                u, v = folded[0](u, v)
            return u, v
        if folded is not None:
            light_fns.append(folded[1])
        if curl is not None:
            strength = rng.uniform(0, 1)
            light_fns.append(lambda u, v: (1 - 0.15 * np.abs(np.cos(np.pi * np.clip(u, 0, 1))) * strength)
                             .astype(np.float32))
    grid = solve_grid(inverse, H)
    if grid is None:
        return None
    margin = 0.002 * max(h, w)
    if (grid[..., 0].min() < -0.5 + margin or grid[..., 1].min() < -0.5 + margin
            or grid[..., 0].max() > w - 0.5 - margin or grid[..., 1].max() > h - 0.5 - margin):
        return None

    u, v = inverse(xx, yy)
    light = np.ones((h, w), np.float32)
    for fn in light_fns:
        light *= fn(u, v)
    if kind == "crumpled":
        light *= ridges
    if facing is not None:
        # The facing page, the cover and the block of pages beneath.
        fu, fv = facing(*homo(xx, yy))
        if rng.random() < 0.7:
            cu, cv = homo(xx, yy)
            grow = rng.uniform(0.0, 0.05)
            su = cu + (1 if right else 0)
            cover = (su > -2 * grow) & (su < 2 + 2 * grow) & (cv > -grow) & (cv < 1 + grow)
            img[cover] = img[cover] * 0.2 + rng.uniform(20, 200, 3).astype(np.float32) * 0.8
        other, _ = draw_page(rng, pool, "book")
        other = cv2.resize(other, (page.shape[1], page.shape[0]), interpolation=cv2.INTER_AREA)
        other = sc.fit_page(other, w, h)
        side = (fu >= 0) & (fu <= 1)
        colour, inside, soft = sc.sample_page(other, np.where(side, fu, -1.0), fv)
        colour *= light[..., None]
        img[:] = img * (1 - soft[..., None]) + colour * soft[..., None]
    colour, inside, soft = sc.sample_page(sc.fit_page(page, w, h), u, v)
    if kind != "book":
        sc.drop_shadow(rng, img, inside, h, w)
    colour *= light[..., None]
    img[:] = img * (1 - soft[..., None]) + colour * soft[..., None]
    if inside.sum() < 64:
        return None

    if kind != "book" and rng.random() < 0.25:
        sc.loose_sheet_under(rng, img, inside, pool, reach_range=(-0.06, 0.1))
    if rng.random() < 0.2:
        sc.edge_field(rng, img, inside, h, w, outside=rng.random() < 0.5)
    if small:
        if rng.random() < 0.4:
            sc.lifted_shadow(rng, img, inside, h, w)
        elif rng.random() < 0.4:
            sc.soft_shadow(rng, img, inside, h, w)
    if rng.random() < 0.3:
        sc.shadow_across(rng, img, inside, h, w, soft=rng.random() < 0.5, detail=detail)
    if not small and rng.random() < 0.15:
        sc.pale_margin(rng, img, inside, h, w)
    fingers = int(rng.choice(3, p=[0.55, 0.3, 0.15]))
    for _ in range(fingers):
        sc.finger(rng, img, inside, h, w, across=small and rng.random() < 0.5)
    image = sc.light_and_camera(rng, img, h, w, shadow=0.5 if small else 0.35, lamp=0.3, detail=detail)
    grid, turns = upright_corner_first(grid)
    flat_aspect = page.shape[1] / page.shape[0]
    # A quarter turn of the grid swaps the page's sides.
    if _quarter_turned(grid, H):
        flat_aspect = 1 / flat_aspect
    return GeometryScene(image, grid.astype(np.float32), float(flat_aspect), kind, inverse, turns)


def _quarter_turned(grid, H):
    """Whether the grid's first row runs along the page's height (the page
    was turned by a quarter turn to put its nearest corner first)."""
    p = cv2.perspectiveTransform(np.float64([[[0, 0.5]], [[1, 0.5]], [[0.5, 0]], [[0.5, 1]]]), H).reshape(4, 2)
    along_width = p[1] - p[0]
    along_height = p[3] - p[2]
    row = grid[GRID // 2, -1] - grid[GRID // 2, 0]
    return abs(np.dot(row, along_height) / np.linalg.norm(along_height)) > \
        abs(np.dot(row, along_width) / np.linalg.norm(along_width))


# ---------------------------------------------------------------- the network's frame

def pad_geometry(w, h):
    """The program's placement of a w x h photo on the 3:4 canvas: the
    scales and the padded size."""
    r = np.float32(h * 144) / np.float32(w * 192)
    sx = r if r > 1 else np.float32(1)
    sy = np.float32(1) / r if r < 1 else np.float32(1)
    return float(sx), float(sy), int(np.float32(w) * sx), int(np.float32(h) * sy)


def padded(image, sx, sy, wo, ho):
    """The photo centred on the canvas, its outer rows and columns carried
    into the margins, sampled as the program's pad does."""
    hs, ws = image.shape[:2]
    if sx == 1 and sy == 1 and (wo, ho) == (ws, hs):
        return image
    i = np.arange(wo, dtype=np.float32)
    u = np.float32(ws) * (((i + np.float32(0.5)) / np.float32(wo) - np.float32(0.5)) * np.float32(sx) + np.float32(0.5)) - np.float32(0.5)
    j = np.arange(ho, dtype=np.float32)
    v = np.float32(hs) * (((j + np.float32(0.5)) / np.float32(ho) - np.float32(0.5)) * np.float32(sy) + np.float32(0.5)) - np.float32(0.5)
    u = np.clip(u, 0, ws - 1)
    v = np.clip(v, 0, hs - 1)
    mx, my = np.meshgrid(u, v)
    return cv2.remap(image, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)


def area_input(canvas, width=CANVAS_W, height=CANVAS_H):
    """The program's areaInput: each output pixel the mean of n x n bilinear
    samples one source pixel apart (n the rounded shrink factor)."""
    hs, ws = canvas.shape[:2]
    src = canvas.astype(np.float32) / 255.0
    if (ws, hs) == (width, height):
        return src
    nx = max(1, int(np.floor(np.float32(ws) / width + 0.5)))
    ny = max(1, int(np.floor(np.float32(hs) / height + 0.5)))
    nx, ny = (1 if nx < 2 else nx), (1 if ny < 2 else ny)
    kx = np.arange(nx, dtype=np.float32)
    ix = np.arange(width, dtype=np.float32)
    u = np.float32(ws) * (kx[None, :] / np.float32(ws) + ix[:, None] / np.float32(width)) - np.float32(0.5)
    ky = np.arange(ny, dtype=np.float32)
    iy = np.arange(height, dtype=np.float32)
    v = np.float32(hs) * (ky[None, :] / np.float32(hs) + iy[:, None] / np.float32(height)) - np.float32(0.5)
    u = np.clip(u, 0, ws - 1).reshape(-1)
    v = np.clip(v, 0, hs - 1).reshape(-1)
    mx, my = np.meshgrid(u, v)
    samples = cv2.remap(src, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    c = samples.shape[-1]
    return samples.reshape(height, ny, width, nx, c).mean((1, 3))


def model_input(image_rgb):
    """image_rgba as the program builds it from an upright RGB photo: a
    192 x 144 x 4 float array in 0..1, alpha 1."""
    h, w = image_rgb.shape[:2]
    sx, sy, wo, ho = pad_geometry(w, h)
    rgb = area_input(padded(image_rgb, sx, sy, wo, ho))
    return np.concatenate([rgb, np.ones(rgb.shape[:2] + (1,), np.float32)], -1)


def canvas_grid(grid, w, h):
    """Photo pixel positions to the canvas' normalised frame (the inverse of
    the program's conversion x = W (sx u + 0.5) - 0.5, y = H (sy 0.75 v + 0.5) - 0.5)."""
    sx, sy, _, _ = pad_geometry(w, h)
    u = ((grid[..., 0] + 0.5) / w - 0.5) / sx
    v = ((grid[..., 1] + 0.5) / h - 0.5) / (0.75 * sy)
    return np.stack([u, v], -1).astype(np.float32)


def photo_grid(canvas, w, h):
    """canvas_grid's inverse: the normalised frame to photo pixels."""
    sx, sy, _, _ = pad_geometry(w, h)
    x = w * (sx * canvas[..., 0].astype(np.float64) + 0.5) - 0.5
    y = h * (sy * canvas[..., 1].astype(np.float64) * 0.75 + 0.5) - 0.5
    return np.stack([x, y], -1)


def outline(grid):
    """The closed outline of a grid, its border points clockwise from the top left."""
    return np.concatenate([grid[0, :-1], grid[:-1, -1], grid[-1, :0:-1], grid[:0:-1, 0]])



# ---------------------------------------------------------------- the second look

SECOND_LOOK_FILL = 0.8  # the program's cut: the first outline's box spans this share of the canvas


def _axis_weights(start, side, count, extent):
    """The cut's weights along one axis, as bands: row i of the two
    count x n arrays gives the photo lines and weights of canvas pixel i,
    whose centre is photo pixel start + side i; bilinear at 1.5 photo pixels
    or less, else the mean over a box of the canvas pixel's size, the border
    carried on (a line past the border is the border's, listed again)."""
    lines, weights = [], []
    for i in range(count):
        c = start + side * i
        if side <= 1.5:
            k = np.floor(c)
            pairs = ((k, 1 - (c - k)), (k + 1, c - k))
        else:
            a, b = c - side / 2, c + side / 2
            pairs = [(k, (min(b, k + 0.5) - max(a, k - 0.5)) / side)
                     for k in np.arange(np.floor(a + 0.5), np.floor(b + 0.5) + 1)]
        lines.append([int(np.clip(k, 0, extent - 1)) for k, wt in pairs if wt > 0])
        weights.append([wt for _, wt in pairs if wt > 0])
    n = max(len(r) for r in lines)
    index = np.zeros((count, n), np.int64)
    weight = np.zeros((count, n))
    for i, (r, wt) in enumerate(zip(lines, weights)):
        index[i, :len(r)], weight[i, :len(wt)] = r, wt
    return index, weight


def cut_frame(lo, hi, fill=SECOND_LOOK_FILL):
    """Where the program cuts around a first outline whose box runs from lo
    to hi (photo pixels): the 2 x 3 map from the cut's canvas pixels to
    photo pixels and the photo pixels a canvas pixel spans."""
    centre, size = (lo + hi) / 2, np.maximum(hi - lo, 1.0)
    side = max(size[0] / CANVAS_W, size[1] / CANVAS_H) / fill
    origin = centre - side * (np.float64([CANVAS_W, CANVAS_H]) - 1) / 2
    return np.float64([[side, 0, origin[0]], [0, side, origin[1]]]), side


def cut_box(image, photo, fill=SECOND_LOOK_FILL):
    """The second look's input as the program cuts it around a first grid
    (photo pixels, [25, 25, 2]) from an RGB photo: a float 192 x 144 x 4
    array (alpha 1), the map back to photo pixels and its side."""
    pts = photo.reshape(-1, 2)
    back, side = cut_frame(pts.min(0), pts.max(0), fill)
    h, w = image.shape[:2]
    xi, xw = _axis_weights(back[0, 2], side, CANVAS_W, w)
    yi, yw = _axis_weights(back[1, 2], side, CANVAS_H, h)
    src = image.astype(np.float64) / 255.0
    # Rows first, then columns: only the photo lines each canvas pixel spans.
    rows = np.einsum("ib,ibwc->iwc", yw, src[yi])
    rgb = np.einsum("jb,ijbc->ijc", xw, rows[:, xi]).astype(np.float32)
    return np.concatenate([rgb, np.ones(rgb.shape[:2] + (1,), np.float32)], -1), back, side


def first_look_side(w, h):
    """Photo pixels a canvas pixel of the first look spans: a cut with a
    side at or above it would not enlarge the page, and the program looks
    once."""
    return pad_geometry(w, h)[2] / CANVAS_W


def missed_box(rng, grid, misses):
    """A first outline's box as a first look finds it: the true grid's box
    (photo pixels) moved and scaled by one of `misses` (rows of centre
    shift over the box's size and log size ratio, x then y, measured on
    training scenes), chosen at random. Returns lo, hi."""
    pts = grid.reshape(-1, 2).astype(np.float64)
    lo, hi = pts.min(0), pts.max(0)
    size = np.maximum(hi - lo, 1.0)
    dx, dy, gx, gy = misses[rng.integers(len(misses))]
    centre = (lo + hi) / 2 + np.float64([dx, dy]) * size
    half = size * np.exp([gx, gy]) / 2
    return centre - half, centre + half


def second_look(scene, lo, hi):
    """The program's second look at a scene around a first outline's box:
    the cut, its grid label in the cut's normalised frame and its map
    labels, or None where the program would look once (the cut would not
    enlarge the page)."""
    h, w = scene.image.shape[:2]
    back, side = cut_frame(lo, hi)
    if not side < first_look_side(w, h):
        return None
    corners = np.stack([lo, hi])
    image, back, side = cut_box(scene.image, corners[None], SECOND_LOOK_FILL)
    cut_pixels = (scene.grid.astype(np.float64) - back[:, 2]) / side
    uv, near = dense_labels(scene, back)
    return image, canvas_grid(cut_pixels, CANVAS_W, CANVAS_H), uv, near
