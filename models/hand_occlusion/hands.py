"""Fingers and thumbs holding a book open, drawn over a flattened page with
their exact mask.

A digit is a tapered capsule along a gently bent centre line, from outside
the page (the hand) to its tip on the page, with the across-finger shading
of a cylinder, knuckle creases, a nail near the tip, a cast shadow on the
paper, and sometimes a shadow over the hand itself or a defocus blur (the
hand is nearer the camera than the page). The label is the digit's
geometric outline before any blur: what the program must paint out.

Skin tones come in named bands from very light to very dark, so figures can
be given per band; every band is drawn equally often.

    digits(rng, img, h, w, edges, band, page_width) -> (mask bool h x w, band name)
"""
import cv2
import numpy as np

# Band centres (sRGB) of lit skin, from very light to very dark, and the
# spread drawn around each; the bands do not overlap in lightness. The page
# is drawn at its paper's own reflectance, so skin is drawn at the CIELAB
# colour skin is measured at: the three pale bands sit in the ITA classes
# of their names (very light above 55 degrees at L* about 81 and a* 9,
# light 41-55, intermediate 28-41). Very light skin is well darker and
# redder than white paper; drawn near paper white it would be a colour no
# hand has, and a finger found by that would not be found in a photo.
BANDS = {
    "very_light": (np.float32([228, 195, 175]), 6),
    "light": (np.float32([211, 169, 145]), 6),
    "medium": (np.float32([192, 143, 112]), 8),
    "tan": (np.float32([168, 114, 78]), 10),
    "dark": (np.float32([118, 78, 54]), 9),
    "very_dark": (np.float32([70, 46, 34]), 7),
}
BAND_NAMES = tuple(BANDS)


def skin_colour(rng, band):
    centre, spread = BANDS[band]
    # Warmer or cooler undertone, and lightness within the band.
    tone = centre + rng.normal(0, spread * 0.5, 3).astype(np.float32)
    tone *= np.float32(rng.uniform(1 - spread / 200, 1 + spread / 200))
    return np.clip(tone, 0, 255)


def centre_line(rng, base, tip, bend, n):
    """Points from base to tip along a quadratic bend (a fraction of the
    length, to either side)."""
    t = np.linspace(0, 1, n)[:, None]
    d = tip - base
    normal = np.array([-d[1], d[0]]) / (np.linalg.norm(d) + 1e-6)
    mid = (base + tip) / 2 + normal * bend * np.linalg.norm(d)
    return (1 - t) ** 2 * base + 2 * (1 - t) * t * mid + t ** 2 * tip


def capsule_fields(points, radii, h, w, box):
    """For the pixels of box (x0, y0, x1, y1): the signed distance to the
    digit's edge (negative inside, in units of the local radius), the
    position along it (0 base .. 1 tip) and the side (-1 .. 1 across)."""
    x0, y0, x1, y1 = box
    yy, xx = np.mgrid[y0:y1, x0:x1].astype(np.float32)
    best = np.full(yy.shape, np.inf, np.float32)
    along = np.zeros(yy.shape, np.float32)
    side = np.zeros(yy.shape, np.float32)
    n = len(points)
    for k in range(n - 1):
        a, b = points[k], points[k + 1]
        ab = b - a
        length2 = float(ab @ ab) + 1e-9
        t = np.clip(((xx - a[0]) * ab[0] + (yy - a[1]) * ab[1]) / length2, 0, 1)
        px, py = a[0] + t * ab[0], a[1] + t * ab[1]
        r = radii[k] + t * (radii[k + 1] - radii[k])
        dist = np.hypot(xx - px, yy - py)
        score = dist / r - 1
        better = score < best
        best = np.where(better, score, best)
        along = np.where(better, (k + t) / (n - 1), along)
        cross = (ab[0] * (yy - a[1]) - ab[1] * (xx - a[0])) / np.sqrt(length2)
        side = np.where(better, cross / r, side)
    return best, along, side


def digit(rng, h, w, base, tip, radius, thumb):
    """One digit's fields over the frame: coverage (soft, for drawing),
    the exact mask, its colour factor (shading, creases, nail) and the
    nail's own colour weight."""
    length = np.linalg.norm(tip - base)
    points = centre_line(rng, base, tip, rng.uniform(-0.08, 0.08), 12)
    t = np.linspace(0, 1, len(points))
    # Widest a little behind the tip's rounding, narrowing towards the hand
    # only slightly; a thumb is broader near its tip.
    profile = 1.0 - 0.12 * (1 - t) + (0.08 if thumb else 0.0) * t
    radii = radius * profile
    pad = int(radius * 1.4) + 2
    x0 = int(max(0, min(points[:, 0].min(), tip[0]) - pad))
    x1 = int(min(w, max(points[:, 0].max(), tip[0]) + pad))
    y0 = int(max(0, min(points[:, 1].min(), tip[1]) - pad))
    y1 = int(min(h, max(points[:, 1].max(), tip[1]) + pad))
    if x1 <= x0 or y1 <= y0:
        return None
    sd, along, side = capsule_fields(points, radii, h, w, (x0, y0, x1, y1))
    box = (slice(y0, y1), slice(x0, x1))
    inside = sd < 0
    cover = np.clip(0.5 - sd * radius, 0, 1)  # about a pixel of anti-aliasing
    # Cylinder shading: darker towards the sides, the light from one side.
    light_side = rng.uniform(-0.6, 0.6)
    shade = 0.72 + 0.28 * np.sqrt(np.clip(1 - side ** 2, 0, 1)) + 0.08 * side * light_side
    # Knuckle creases: thin darker bands across, away from the tip.
    for c in rng.uniform(0.15, 0.7, int(rng.integers(0, 3))):
        width = rng.uniform(0.01, 0.025) * (radius * 2 / max(length, 1)) * 6
        shade *= 1 - rng.uniform(0.06, 0.18) * np.exp(-((along - c) / max(width, 1e-3)) ** 2)
    # The nail: an ellipse on the centre line just behind the tip.
    nail = np.zeros_like(sd)
    if rng.random() < 0.75:
        nail_length = radius * rng.uniform(1.0, 1.6) / max(length, 1)
        centre = 1 - nail_length * rng.uniform(0.55, 0.8)
        across = rng.uniform(0.5, 0.7)
        e = ((along - centre) / nail_length * 2) ** 2 + (side / across) ** 2
        nail = np.clip((1 - e) * 4, 0, 1) * inside
    return dict(box=box, cover=cover, inside=inside, shade=shade, nail=nail, radius=radius)


def entry_points(rng, edge, h, w, margin_frac):
    """A point on the given page edge (left, right, top, bottom), the inward
    direction, and a reach (how far the tip lies into the page, as a share
    of the short side)."""
    if edge in ("left", "right"):
        y = rng.uniform(0.08, 0.92) * h
        x = -2.0 if edge == "left" else w + 1.0
        inward = np.array([1.0 if edge == "left" else -1.0, 0.0])
    else:
        x = rng.uniform(0.1, 0.9) * w
        y = -2.0 if edge == "top" else h + 1.0
        inward = np.array([0.0, 1.0 if edge == "top" else -1.0])
    angle = rng.normal(0, 0.35)
    c, s = np.cos(angle), np.sin(angle)
    inward = np.array([c * inward[0] - s * inward[1], s * inward[0] + c * inward[1]])
    return np.array([x, y]), inward, margin_frac


def digits(rng, img, h, w, edges, band=None, page_width=None, blur_chance=0.3, shadow_chance=0.3):
    """Draws one or two digits (fingers side by side, or a thumb) reaching
    in from each of the given page edges, into img (float32 h x w x 3, in
    place). Returns the mask of what was drawn and the skin band (one hand
    colour per page). page_width: the width of one book page (of a spread,
    half the picture), which sizes the digits: a finger is 1.5 to 2.5 cm
    wide on a page of 13 to 21 cm."""
    band = band or BAND_NAMES[rng.integers(len(BAND_NAMES))]
    skin = skin_colour(rng, band)
    short = min(h, w)
    mask = np.zeros((h, w), bool)
    paint = np.zeros((h, w, 3), np.float32)
    alpha = np.zeros((h, w), np.float32)
    shadow = np.zeros((h, w), np.float32)
    for edge in edges:
        thumb = rng.random() < 0.55
        count = 1 if thumb else int(rng.integers(1, 3))
        radius = (page_width or w) * rng.uniform(0.035, 0.07) * (1.2 if thumb else 1.0)
        start, inward, _ = entry_points(rng, edge, h, w, 0)
        # Reach: from just over the edge to well across the margin, now and
        # then into the text.
        reach = radius * rng.choice([rng.uniform(1.2, 3.0), rng.uniform(3.0, 7.0)], p=[0.6, 0.4])
        normal = np.array([-inward[1], inward[0]])
        for k in range(count):
            base = start - inward * radius * rng.uniform(2, 4) + normal * radius * 2.05 * k
            tip = start + inward * reach * rng.uniform(0.75, 1.0) + normal * radius * 2.05 * k
            d = digit(rng, h, w, base, tip, radius * rng.uniform(0.9, 1.05), thumb)
            if d is None:
                continue
            box = d["box"]
            tone = skin * rng.uniform(0.94, 1.06, 3).astype(np.float32)
            # Nails: paler and pinker than the skin, with a glint.
            nail_colour = np.clip(tone * 0.55 + np.float32([235, 190, 185]) * 0.45, 0, 255)
            colour = tone * d["shade"][..., None]
            colour = colour * (1 - d["nail"][..., None]) + nail_colour * d["nail"][..., None] * (
                0.95 + 0.15 * d["nail"][..., None])
            texture = cv2.GaussianBlur(rng.normal(0, 1, d["cover"].shape).astype(np.float32), (0, 0),
                                       max(0.8, d["radius"] * 0.15))
            colour = colour * (1 + rng.uniform(0.02, 0.07) * texture[..., None])
            # Later digits lie over earlier ones; a dark seam where they meet.
            new = d["cover"]
            seam = np.clip(alpha[box] * new * 1.5, 0, 1)
            paint[box] = paint[box] * (1 - new[..., None]) + colour * new[..., None] * (1 - 0.35 * seam[..., None])
            alpha[box] = np.maximum(alpha[box], new)
            mask[box] |= d["inside"]
            shadow[box] = np.maximum(shadow[box], new)
    if not mask.any():
        return mask, band
    # The hand's shadow on the paper, offset away from the light.
    angle = rng.uniform(0, 2 * np.pi)
    off = short * rng.uniform(0.004, 0.025)
    move = np.float32([[1, 0, off * np.cos(angle)], [0, 1, off * np.sin(angle)]])
    cast = cv2.warpAffine(shadow, move, (w, h))
    cast = cv2.GaussianBlur(cast, (0, 0), short * rng.uniform(0.004, 0.02))
    img *= (1 - rng.uniform(0.15, 0.55) * cast)[..., None]
    # A shadow over the hand itself (the other hand, the camera).
    if rng.random() < shadow_chance:
        paint *= np.float32(rng.uniform(0.45, 0.8))
    # The hand nearer the camera than the page: out of focus.
    if rng.random() < blur_chance:
        sigma = short * rng.uniform(0.002, 0.008)
        premul = cv2.GaussianBlur(paint * alpha[..., None], (0, 0), sigma)
        alpha = cv2.GaussianBlur(alpha, (0, 0), sigma)
        paint = premul / np.maximum(alpha, 1e-4)[..., None]
    img[:] = img * (1 - alpha[..., None]) + paint * alpha[..., None]
    return mask, band
