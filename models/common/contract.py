"""The program's 320 x 320 contract picture and its interpolation of coarse
fields, in numpy, so that training and evaluation see what the program's
models see and apply what it applies."""
import cv2
import numpy as np

SIZE = 320


def contract(rgb):
    """The contract picture as the program fills it: per output cell kx x ky
    bilinear taps 2 pixels apart (float, 0..1)."""
    h, w = rgb.shape[:2]
    src = rgb.astype(np.float32) / 255.0

    def axis(n):
        s = int(np.floor(n / 320.0 + 0.5))
        k = (max(s, 1) + 1) // 2
        j = np.arange(SIZE, dtype=np.float32)
        taps = [np.clip(((np.float32(2 * l) / np.float32(n) + j / np.float32(320)) * np.float32(n) - np.float32(0.5)),
                        0, n - 1) for l in range(k)]
        return taps
    cols, rows = axis(w), axis(h)
    out = np.zeros((SIZE, SIZE, 3), np.float32)
    for r in rows:
        for c in cols:
            mx, my = np.meshgrid(c, r)
            out += cv2.remap(src, mx, my, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)
    return out / (len(rows) * len(cols))


def axis_samples(count, cells):
    """The program's table for `count` output positions over `cells` grid
    cells: (lower, upper, fraction) arrays; the ends land half a cell out."""
    u = np.arange(count, dtype=np.float32) / np.float32(count - 1) * np.float32(cells) - np.float32(0.5)
    u = np.clip(u, 0, cells - 1)
    lower = np.floor(u).astype(np.int64)
    return lower, np.minimum(lower + 1, cells - 1), (u - lower).astype(np.float32)


def spread_field(field, h, w):
    """A coarse field (cells x cells x channels) interpolated over an h x w
    page the way the program renders it."""
    r0, r1, fr = axis_samples(h, field.shape[0])
    c0, c1, fc = axis_samples(w, field.shape[1])
    f = field.astype(np.float32)
    rows = (1 - fr)[:, None, None] * f[r0] + fr[:, None, None] * f[r1]
    return (1 - fc)[None, :, None] * rows[:, c0] + fc[None, :, None] * rows[:, c1]
