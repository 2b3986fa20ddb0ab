"""What the program's orientation classifier sees of a page.

The program cuts each page into views (the whole page centred on a white
square, the page itself, and four overlapping bands along its edges), drops
views with too little ink, scales each so its short side is 256 and takes the
centre 224 x 224, normalised with the ImageNet mean and deviation in red,
green, blue order. The structured pipeline and the conversion preprocessor
feed the page itself the same way. Labels: k means the page content is
turned k x 90 degrees clockwise as displayed.
"""
import cv2
import numpy as np

MEAN = np.array([0.485, 0.456, 0.406], np.float32)
STD = np.array([0.229, 0.224, 0.225], np.float32)
BANDS = {"top": (0.05, 0, 0.9, 0.45), "bottom": (0.05, 0.55, 0.9, 0.45),
         "left": (0, 0.05, 0.45, 0.9), "right": (0.55, 0.05, 0.45, 0.9)}
NAMES = ("whole", "center", "top", "bottom", "left", "right")


def turn(page, k):
    """Page content turned k quarter turns clockwise."""
    return np.ascontiguousarray(np.rot90(page, -k))


def limit_long_side(img, limit=1024):
    h, w = img.shape[:2]
    if max(h, w) <= limit:
        return img
    s = limit / max(h, w)
    return cv2.resize(img, (max(1, round(w * s)), max(1, round(h * s))), interpolation=cv2.INTER_AREA)


def view(page, name):
    h, w = page.shape[:2]
    if name == "whole":
        side = min(max(w, h), 1024)
        canvas = np.full((side, side, 3), 255, np.uint8)
        s = side / max(w, h)
        sw, sh = max(1, round(w * s)), max(1, round(h * s))
        canvas[(side - sh) // 2:(side - sh) // 2 + sh, (side - sw) // 2:(side - sw) // 2 + sw] = \
            cv2.resize(page, (sw, sh), interpolation=cv2.INTER_AREA)
        return canvas
    if name == "center":
        return limit_long_side(page)
    x, y, bw, bh = BANDS[name]
    x0, y0 = round(x * w), round(y * h)
    x1, y1 = min(w, x0 + round(bw * w)), min(h, y0 + round(bh * h))
    if x1 - x0 < 24 or y1 - y0 < 24:
        return None
    return limit_long_side(page[y0:y1, x0:x1])


def ink_weight(img):
    """The program's view weight: share of dark pixels and of edges."""
    h, w = img.shape[:2]
    if max(h, w) >= 129:
        s = 128 / max(h, w)
        img = cv2.resize(img, (max(1, int(w * s)), max(1, int(h * s))), interpolation=cv2.INTER_NEAREST)
    grey = cv2.cvtColor(img, cv2.COLOR_RGB2GRAY).astype(np.int32)
    if grey.shape[0] < 8 or grey.shape[1] < 8:
        return 0.0
    p95 = np.sort(grey.ravel())[(95 * grey.size - 95) // 100]
    dark = (grey <= p95 - 18).mean() * 100
    dx = np.abs(grey[:-1, 1:] - grey[:-1, :-1])
    dy = np.abs(grey[1:, :-1] - grey[:-1, :-1])
    edges = (np.maximum(dx, dy) > 23).mean() * 100
    return min(1.0, (edges * 1.5 + dark) / 10)


def tensor(img):
    """Short side to 256 (at least 224 each side), centre 224 crop, planar
    RGB normalised; None when the view is unusable."""
    h, w = img.shape[:2]
    short = min(w, h)
    if short < 1:
        return None
    nw = max(224, round(w * 256 / short))
    nh = max(224, round(256 / short * h))
    scaled = cv2.resize(img, (nw, nh), interpolation=cv2.INTER_AREA if short > 256 else cv2.INTER_LINEAR)
    x0, y0 = (nw - 224) // 2, (nh - 224) // 2
    crop = scaled[y0:y0 + 224, x0:x0 + 224].astype(np.float32) / 255.0
    return ((crop - MEAN) / STD).transpose(2, 0, 1).copy()
