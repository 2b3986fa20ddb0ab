"""Pages under known light, for the illumination model.

A page is drawn by the shared page makers (pages.py, with red stamps from
layouts.py), then lit by a light field built from the shared degradation
steps applied to a sheet of ones: the cast shadow of a hand or a phone, a
lamp's pool or shadow, light falling off across the page, a colour cast,
creases. The photo is page x light, then the camera's blur, noise and JPEG.
Because the light is drawn apart from the page, it is the exact label: the
program divides the photo by it, and paper tone, pictures and stamps are
ink, never light. The light never exceeds 1 (the program clamps the field
there), its brightest point lies between `GAIN` of full light.

Both the photo and the field are brought to the 320 x 320 contract picture
by area averaging, as the program does for any page size.
"""
import os
import sys

import cv2
import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import degrade  # noqa: E402
import layouts  # noqa: E402
import pages  # noqa: E402
import scenes  # noqa: E402

SIZE = 320
GAIN = (0.55, 1.0)
# Page kinds drawn (pages.KINDS without the rendered manuals, which need a
# rendered cache; their pages are text pages like the drawn ones).
KINDS = ("text", "form", "table", "colourful", "receipt", "card", "blank")
KIND_WEIGHTS = (0.3, 0.12, 0.1, 0.25, 0.08, 0.1, 0.05)
CASES = ("hand", "phone", "lamp", "falloff", "crease", "mixed", "even")
CASE_WEIGHTS = (0.2, 0.15, 0.15, 0.15, 0.1, 0.2, 0.05)
# Lighting cases scored but not trained on by the shipped illumination run:
# the shadow of a hand drawn as palm and fingers (the run trained on the
# shared polygon-shaped cast shadows).
PROBES = ("fingers",)


def hand_shadow(rng, h, w):
    """The soft shadow of a hand held over the page: a palm and four or
    five fingers, reaching in from a side, at any angle and size."""
    sh = np.zeros((h, w), np.float32)
    side = max(h, w)
    palm = side * rng.uniform(0.12, 0.25)
    angle = rng.uniform(0, 2 * np.pi)
    d = np.array([np.cos(angle), np.sin(angle)])
    centre = np.array([w, h]) / 2 - d * side * rng.uniform(0.3, 0.6) + rng.normal(0, 0.15, 2) * [w, h]
    cv2.ellipse(sh, tuple(int(v) for v in centre), (int(palm), int(palm * rng.uniform(0.8, 1.1))),
                float(np.degrees(angle)), 0, 360, 1.0, -1)
    across = np.array([-d[1], d[0]])
    fingers = int(rng.integers(4, 6))
    for f in range(fingers):
        offset = (f - (fingers - 1) / 2) / max(1, fingers - 1) * 1.5 * palm
        spread = rng.normal(0, 0.12) + (f - (fingers - 1) / 2) * rng.uniform(0, 0.12)
        fd = d * np.cos(spread) + across * np.sin(spread)
        base = centre + across * offset + d * palm * 0.6
        tip = base + fd * palm * rng.uniform(1.0, 1.9)
        cv2.line(sh, tuple(int(v) for v in base), tuple(int(v) for v in tip), 1.0, max(2, int(palm * 0.3)))
        cv2.circle(sh, tuple(int(v) for v in tip), max(1, int(palm * 0.15)), 1.0, -1)
    sh = cv2.GaussianBlur(sh, (0, 0), rng.uniform(0.004, 0.04) * side)
    return (1 - rng.uniform(0.25, 0.6) * sh)[..., None]


def stamped(rng, page):
    """A red stamp over a third of the pages, as on invoices and contracts."""
    if rng.random() >= 0.35:
        return page
    img = Image.fromarray(page)
    w, h = img.size
    r = int(min(w, h) * rng.uniform(0.07, 0.15))
    layouts._seal(rng, img, [], int(rng.uniform(r, w - r)), int(rng.uniform(r, h - r)), r)
    return np.asarray(img)


def light_field(rng, h, w, case):
    """The light on an h x w page, 3 channels, at most 1."""
    f = np.ones((h, w, 3), np.float32)
    if case == "fingers":
        f *= hand_shadow(rng, h, w)
        case = "falloff"
    hand = case in ("hand", "mixed")
    if hand or case == "phone":
        f = degrade.cast_shadow(rng, f, None)
        if case == "phone":  # a phone's shadow: a blurred rounded rectangle instead of a polygon
            f[:] = 1.0
            ph = np.zeros((h, w), np.float32)
            size = np.array([w, h]) * rng.uniform(0.25, 0.6, 2)
            box = cv2.boxPoints((tuple(rng.uniform(0, 1, 2) * [w, h]), tuple(size), rng.uniform(0, 180)))
            cv2.fillPoly(ph, [box.astype(np.int32)], 1.0)
            ph = cv2.GaussianBlur(ph, (0, 0), rng.uniform(0.005, 0.05) * max(h, w))
            f *= (1 - rng.uniform(0.25, 0.6) * ph)[..., None]
    if case in ("lamp", "mixed"):
        f = degrade.lamp(rng, f, 1.0)
    if case in ("falloff", "lamp", "mixed", "hand", "phone", "crease"):
        f = degrade.uneven_light(rng, f, tilt=rng.uniform(0.1, 0.5), spot=rng.uniform(0, 0.8), clip=(0.25, 1.5))
    if case in ("crease", "mixed") and (case == "crease" or rng.random() < 0.3):
        v, u = np.mgrid[0:h, 0:w].astype(np.float64)
        f *= scenes.crease(rng, u / w, v / h)[..., None]
    f = degrade.colour_cast(rng, f, spread=rng.uniform(0.0, 0.15))
    if rng.random() < 0.15:  # warm lamp or cool daylight, stronger
        f *= np.array([1.0, rng.uniform(0.85, 0.97), rng.uniform(0.65, 0.9)], np.float32)[::rng.choice([1, -1])]
    f /= f.max()
    f *= rng.uniform(*GAIN)
    return np.clip(f, 0.02, 1.0)


CAMERA = (("blur", dict(chance=0.5, sigma=(0.3, 1.4))), ("noise", dict(sigma=(0, 6))),
          ("jpeg", dict(chance=0.6, quality=(40, 95))))


def contract(img):
    return cv2.resize(img, (SIZE, SIZE), interpolation=cv2.INTER_AREA)


def sample(rng, pool, kind=None, case=None):
    """One example: (photo 320x320x3 uint8, unlit page 320x320x3 uint8,
    field 320x320x3 float32, kind, case)."""
    kind = kind or KINDS[rng.choice(len(KINDS), p=np.array(KIND_WEIGHTS) / sum(KIND_WEIGHTS))]
    case = case or CASES[rng.choice(len(CASES), p=np.array(CASE_WEIGHTS) / sum(CASE_WEIGHTS))]
    page, kind = pool.get(rng, kind)
    page = stamped(rng, page)
    # The page at a phone photo's working size (the contract picture is
    # area-averaged from whatever the camera gave).
    long_side = int(rng.uniform(360, 720))
    s = long_side / max(page.shape[:2])
    page = cv2.resize(page, (max(2, int(page.shape[1] * s)), max(2, int(page.shape[0] * s))),
                      interpolation=cv2.INTER_AREA)
    h, w = page.shape[:2]
    light = light_field(rng, h, w, case) if case != "even" else np.full((h, w, 3), rng.uniform(*GAIN), np.float32)
    photo = degrade.degrade(rng, page.astype(np.float32) * light, CAMERA)
    return contract(photo), contract(page), contract(light), kind, case


# Validation sets draw the training text as it stood at this commit: the
# live translation files grow with the program, and the illumination set
# drawn from them changed under its committed figures (195 pages of uneven
# paper and 138 with colour ink on 2026-12-30 at noon, 197 and 126 by the
# evening, the later files' text).
VALIDATION_TEXT_COMMIT = "d3991ade628d5bf243c684a0c5316a1b52c41388"


def pin_text(heldout):
    """The text a set's pages are drawn from: test sets the held-out text,
    validation sets the training text at VALIDATION_TEXT_COMMIT."""
    if heldout:
        pages.pin_heldout_text(True)
    else:
        pages.pin_training_text(VALIDATION_TEXT_COMMIT)


def pool(pdf_pages=None, fresh=0.2):
    return pages.PagePool(pdf_pages, fresh=fresh, size=24)


def plain_paper(unlit):
    """Where the unlit page shows its paper: the commonest colour and what
    lies near it. Everything else is ink, pictures and stamps."""
    q = (unlit // 8).reshape(-1, 3).astype(np.int32)
    keys = q[:, 0] * 1024 + q[:, 1] * 32 + q[:, 2]
    mode = np.bincount(keys).argmax()
    colour = unlit.reshape(-1, 3)[keys == mode].mean(0)
    return np.abs(unlit.astype(np.float32) - colour).max(-1) < 12


def rgba(photos):
    x = np.stack(photos).astype(np.float32) / 255.0
    return np.concatenate([x, np.ones(x.shape[:3] + (1,), np.float32)], -1)


def batch(rng, state, n):
    """Inputs and labels: the light (320 x 320 x 3), where no paper shows
    (channel 3: 1 over ink, pictures and stamps) and the unlit page
    (channels 4 to 6, 0..1), whose paper tone the divided photo's should
    keep."""
    xs, ys = [], []
    for _ in range(n):
        got = sample(rng, state)
        xs.append(got[0])
        ink = (~plain_paper(got[1])).astype(np.float32)[..., None]
        ys.append(np.concatenate([got[2], ink, got[1].astype(np.float32) / 255.0], -1))
    return rgba(xs), np.stack(ys)
