"""The one image degradation pipeline of every model's data: what a scanner,
a printer or a phone camera does to a page, as a list of steps.

Each recipe below is an ordered tuple of (step, parameters); `degrade` runs
one. The recipes differ on purpose (a phone photo of a desk, a scanned page
for the detectors, a flattened photo for the orientation views, the one
fixed scan the office pages are measured on), but each step is written once.
A value given as a pair is drawn uniformly between its ends; a single number
is used as it is and draws nothing. A step's `chance` is drawn first (None:
always, no draw). The order of draws is part of a recipe: the training and
held-out sets of the shipped models were drawn by these exact streams, and
`test_degrade.py` pins them.
"""
import cv2
import numpy as np

WHITE = (255, 255, 255)


def _value(rng, v):
    return rng.uniform(*v) if isinstance(v, tuple) else v


def _happens(rng, chance):
    return chance is None or rng.random() < chance


def _by_pixel(field, img):
    return field[..., None] if img.ndim == 3 else field


def turn(rng, img, chance=None, angle=0.0, spread=0.0, coloured_border=None):
    """A small skew about the centre; `spread` draws the angle from a normal
    distribution, else `angle` is used. The corners fill with white, or with
    a random colour (a strip of desk) at `coloured_border`."""
    if not _happens(rng, chance):
        return img
    h, w = img.shape[:2]
    a = rng.normal(0, spread) if spread else angle
    m = cv2.getRotationMatrix2D((w / 2, h / 2), a, 1.0)
    border = WHITE
    if coloured_border is not None and rng.random() < coloured_border:
        border = tuple(float(v) for v in rng.uniform(0, 255, 3))
    return cv2.warpAffine(img, m, (w, h), borderValue=border)


def cast_shadow(rng, img, chance, least=2):
    """The soft-edged shadow of a hand, a phone or the photographer, its
    edge blurred by at least `least` pixels."""
    if not _happens(rng, chance):
        return img
    h, w = img.shape[:2]
    poly = rng.uniform(-0.2, 1.2, (int(rng.integers(3, 6)), 2)) * [w, h]
    sh = np.zeros((h, w), np.float32)
    cv2.fillPoly(sh, [poly.astype(np.int32)], 1.0)
    sh = cv2.GaussianBlur(sh, (0, 0), rng.uniform(least, 0.06 * max(h, w)))
    img *= _by_pixel(1 - rng.uniform(0.2, 0.55) * sh, img)
    return img


def lamp(rng, img, chance):
    """A large, very soft shadow or pool of light across page and desk alike,
    as under a desk lamp. No chance, no draw: recipes without a lamp keep the
    stream they had before lamps existed."""
    if not chance or rng.random() >= chance:
        return img
    h, w = img.shape[:2]
    side = rng.uniform(0.3, 0.7) * [w, h][int(rng.integers(2))]
    centre = rng.uniform(0, 1, 2) * [w, h]
    sh = np.zeros((h, w), np.float32)
    box = cv2.boxPoints((tuple(centre), (side * rng.uniform(1, 3), side), rng.uniform(0, 180)))
    cv2.fillPoly(sh, [box.astype(np.int32)], 1.0)
    sh = cv2.GaussianBlur(sh, (0, 0), rng.uniform(0.04, 0.12) * max(h, w))
    if rng.random() < 0.7:
        img *= _by_pixel(1 - rng.uniform(0.3, 0.6) * sh, img)
    else:
        img *= _by_pixel(1 + rng.uniform(0.15, 0.4) * sh, img)
    return img


def uneven_light(rng, img, chance=None, tilt=0.25, spot=None, clip=None, gain=(1.0, 1.0)):
    """Light falling off across the page: a linear tilt of `tilt` (standard
    deviation per axis), a darker ring round a random bright spot of up to
    `spot`, the field clipped to `clip`, and an overall exposure `gain`."""
    if not _happens(rng, chance):
        return img
    h, w = img.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    gx, gy = rng.normal(0, tilt, 2)
    field = 1 + gx * (xx / w - 0.5) + gy * (yy / h - 0.5)
    if spot is not None:
        cx, cy = rng.uniform(0, 1) * w, rng.uniform(0, 1) * h
        field -= rng.uniform(0, spot) * (((xx - cx) / w) ** 2 + ((yy - cy) / h) ** 2)
    if clip is not None:
        field = np.clip(field, *clip)
    img *= _by_pixel(field, img) * _value(rng, gain)
    return img


def scanner_light(rng, img):
    """A flatbed's lamp: brighter towards the right, a faint ripple down the
    page. Fixed, so every page of a measured set is lit alike."""
    h, w = img.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    return img * _by_pixel(0.86 + 0.12 * (xx / w) + 0.04 * np.sin(yy / h * 3.1), img)


def colour_cast(rng, img, spread=0.12):
    img *= rng.uniform(1 - spread, 1 + spread, 3)[None, None, :]
    return img


def exposure(rng, img, chance=None, gain=(1.0, 1.0), offset=(0.0, 0.0)):
    """A scanner's brightness and contrast."""
    if not _happens(rng, chance):
        return img
    return img * _value(rng, gain) + _value(rng, offset)


def blur(rng, img, chance=None, sigma=None, kernels=None, motion=None, length=(3, 8)):
    """Defocus: a Gaussian of `sigma`, or of a kernel size chosen from
    `kernels`. Where no defocus was drawn, camera shake at `motion`: a line
    kernel of `length` pixels at any angle."""
    if _happens(rng, chance):
        if kernels:
            k = int(rng.choice(list(kernels)))
            return cv2.GaussianBlur(img, (k, k), 0)
        return cv2.GaussianBlur(img, (0, 0), _value(rng, sigma))
    if motion is not None and rng.random() < motion:
        n = int(rng.integers(*length))
        k = np.zeros((n, n), np.float32)
        k[n // 2] = 1.0 / n
        m = cv2.getRotationMatrix2D((n / 2 - 0.5, n / 2 - 0.5), rng.uniform(0, 180), 1.0)
        k = cv2.warpAffine(k, m, (n, n))
        return cv2.filter2D(img, -1, k / max(k.sum(), 1e-6))
    return img


def noise(rng, img, chance=None, sigma=0.0, precision="single"):
    """Sensor or scanner noise. `precision`: "single" adds it in the image's
    single precision, "double" in double (the image becomes float64), "fast"
    draws it in single precision (a quarter of the time on a 300 dpi page,
    but another stream)."""
    if not _happens(rng, chance):
        return img
    s = _value(rng, sigma)
    if precision == "fast":
        img += rng.standard_normal(img.shape, dtype=np.float32) * np.float32(s)
        return img
    drawn = rng.normal(0, s, img.shape)
    if precision == "double":
        return img + drawn
    img += drawn.astype(np.float32)
    return img


def scale(rng, img, factor):
    h, w = img.shape[:2]
    return cv2.resize(img, (int(w * factor), int(h * factor)), interpolation=cv2.INTER_AREA)


def jpeg(rng, img, chance=None, quality=(30, 96)):
    """A JPEG round trip at a quality drawn from [low, high)."""
    if not _happens(rng, chance):
        return img
    ok, enc = cv2.imencode(".jpg", img, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(*quality))])
    return cv2.imdecode(enc, cv2.IMREAD_UNCHANGED) if ok else img


def grey(rng, img, chance=None):
    """A grey scan of a colour page, kept in three channels."""
    if not _happens(rng, chance):
        return img
    return np.repeat(cv2.cvtColor(img, cv2.COLOR_RGB2GRAY)[..., None], 3, axis=2)


STEPS = {f.__name__: f for f in (turn, cast_shadow, lamp, uneven_light, scanner_light, colour_cast, exposure,
                                  blur, noise, scale, jpeg, grey)}
# Steps that take the image as 8-bit, as a camera or file would hand it on.
EIGHT_BIT = {"scale", "jpeg", "grey"}


def degrade(rng, img, recipe):
    """Runs `recipe` on `img` (any dtype; float steps work in single
    precision on a copy, or in place on a float32 image) and returns uint8."""
    out = img if img.dtype == np.float32 else img.astype(np.float32)
    for name, params in recipe:
        if name in EIGHT_BIT and out.dtype != np.uint8:
            out = np.clip(out, 0, 255).astype(np.uint8)
        out = STEPS[name](rng, out, **params)
    return out if out.dtype == np.uint8 else np.clip(out, 0, 255).astype(np.uint8)


def camera(shadow, lamp_chance, detail=1.0):
    """A phone photograph of a desk: the scenes of the page segmentation.
    detail: the photo's pixels per pixel of the scenes the recipe was set
    for. Defocus, shake, the shadow's least softness and the noise grow
    with it, so that a larger photo is the same shot with more pixels (its
    shrink to the old size looks like an old scene), not a sharper and
    cleaner camera; only the JPEG's 8-pixel blocks stay the file's own."""
    d = detail
    shade = dict(chance=shadow) if d == 1 else dict(chance=shadow, least=2 * d)
    shake = {} if d == 1 else dict(length=(int(round(3 * d)), int(round(8 * d))))
    return (("cast_shadow", shade), ("lamp", dict(chance=lamp_chance)),
            ("uneven_light", dict(tilt=0.25, spot=0.35, clip=(0.3, 1.4), gain=(0.6, 1.2))),
            ("colour_cast", dict(spread=0.12)),
            ("blur", dict(chance=0.5, sigma=(0.3 * d, 1.6 * d), motion=0.2, **shake)),
            ("noise", dict(sigma=(0, 7 * d))), ("jpeg", dict(chance=0.7, quality=(30, 96))))


def scanned(fast=False):
    """A scanned or printed page: the layout's and the table cells' pages.
    `fast` draws the noise in single precision (training only: held-out
    sets keep the default stream)."""
    return (("exposure", dict(chance=0.5, gain=(0.8, 1.1), offset=(-25, 15))),
            ("blur", dict(chance=0.3, kernels=(3, 5))),
            ("noise", dict(chance=0.4, sigma=(2, 9), precision="fast" if fast else "double")),
            ("jpeg", dict(chance=0.3, quality=(30, 90))), ("grey", dict(chance=0.15)))


# A page photographed and flattened, or scanned: the orientation views.
FLATTENED = (("turn", dict(chance=0.5, spread=1.5, coloured_border=0.3)),
             ("uneven_light", dict(chance=0.5, tilt=0.15, gain=(0.75, 1.1))),
             ("blur", dict(chance=0.4, sigma=(0.3, 1.2))),
             ("noise", dict(chance=0.4, sigma=(1, 6))), ("jpeg", dict(chance=0.4, quality=(40, 95))))

# The one scan of a 200 dpi office page the table and text measures read:
# turned 0.4 degrees, slightly soft, lit by a flatbed's lamp, noisy, 150 dpi.
SCAN_TURN = 0.4
OFFICE_SCAN = (("turn", dict(angle=SCAN_TURN)), ("blur", dict(sigma=0.9)), ("scanner_light", {}),
               ("noise", dict(sigma=6, precision="double")), ("scale", dict(factor=0.75)))
