"""Where a page's truth says nothing, training should not say "background".

The manual pages' truth comes from the PDF's text (pdf_blocks.py): their
figures, drawings and formulas set as pictures have no box, and the truth
never names a caption, a formula, an image or a seal at all. Without a mask
the centre heat map is taught on every manual page that such ink is
nothing. `unlabelled_ink` finds the ink no truth box holds, `keep_map` turns
that and the classes a source never labels into a weight per class and
position for the heat map's negative term (detector.focal_loss); a true
peak always counts. No PyTorch here: the data workers call it."""
import cv2
import numpy as np

# Paper is lighter than this (the rule pdf_blocks.py and the chart frames use).
INK = 235


def unlabelled_ink(grey, boxes, unit=1.0, pad=2, join=4, least=6):
    """Boxes [M, 4] (x1, y1, x2, y2 in the pixels of `grey`) round the ink
    that lies outside every box of `boxes` [N, 4]. Sizes are pixels of a
    100 dpi page; `unit` is how many of `grey`'s pixels make one (3 for a
    300 dpi render), and the work is done at 100 dpi. Ink within `pad` of
    a box is the box's own (antialiased edges); strokes `join` apart are one
    drawing; a piece narrower or lower than `least` (a rule, a speck) is left
    as background, which it is."""
    h, w = grey.shape[:2]
    if unit > 1.0:
        small = cv2.resize(grey, (max(1, round(w / unit)), max(1, round(h / unit))), interpolation=cv2.INTER_AREA)
    else:
        small, unit = grey, 1.0
    sh, sw = small.shape[:2]
    ink = (small < INK).astype(np.uint8)
    for x1, y1, x2, y2 in np.asarray(boxes, np.float32).reshape(-1, 4) / unit:
        ink[max(0, int(y1) - pad):min(sh, int(np.ceil(y2)) + pad + 1),
            max(0, int(x1) - pad):min(sw, int(np.ceil(x2)) + pad + 1)] = 0
    if not ink.any():
        return np.zeros((0, 4), np.float32)
    joined = cv2.dilate(ink, np.ones((2 * join + 1, 2 * join + 1), np.uint8))
    _, group = cv2.connectedComponents(joined, connectivity=8)
    # The ink's own extent, not the dilated one: each piece of ink joins
    # the drawing its dilation falls in.
    pieces, where, stats, _ = cv2.connectedComponentsWithStats(ink, connectivity=8)
    owner = np.zeros(pieces, np.int64)
    owner[where.ravel()] = group.ravel()  # every pixel of a piece is in one drawing
    x1, y1 = stats[1:, 0], stats[1:, 1]
    x2, y2 = x1 + stats[1:, 2], y1 + stats[1:, 3]
    groups = owner[1:]
    n = int(groups.max()) + 1
    lo_x, lo_y = np.full(n, sw), np.full(n, sh)
    hi_x, hi_y = np.zeros(n, np.int64), np.zeros(n, np.int64)
    np.minimum.at(lo_x, groups, x1)
    np.minimum.at(lo_y, groups, y1)
    np.maximum.at(hi_x, groups, x2)
    np.maximum.at(hi_y, groups, y2)
    found = np.unique(groups)
    out = [(max(0, lo_x[g] - pad), max(0, lo_y[g] - pad), min(sw, hi_x[g] + pad), min(sh, hi_y[g] + pad))
           for g in found if hi_x[g] - lo_x[g] >= least and hi_y[g] - lo_y[g] >= least]
    return np.array(out, np.float32).reshape(-1, 4) * unit


def cells_inside(boxes, cells, stride):
    """[cells, cells] bool: the output positions whose centre lies in any box."""
    centres = (np.arange(cells, dtype=np.float32) + 0.5) * stride
    hit = np.zeros((cells, cells), bool)
    for x1, y1, x2, y2 in np.asarray(boxes, np.float32).reshape(-1, 4):
        cols = (centres >= x1) & (centres <= x2)
        rows = (centres >= y1) & (centres <= y2)
        hit |= rows[:, None] & cols[None, :]
    return hit


def keep_map(channels, side, stride, ignore=(), labelled=(), silent=()):
    """[channels, side / stride, side / stride] weights of the heat map's
    negatives: 0 for the channels in `silent` (classes the page's source
    never labels), and 0 on every channel at positions inside an `ignore`
    box but in no `labelled` box (a caption the truth boxed inside a drawing
    is still taught as what the truth says); 1 elsewhere."""
    cells = side // stride
    keep = np.ones((channels, cells, cells), np.float32)
    if len(silent):
        keep[list(silent)] = 0.0
    if len(ignore):
        keep[:, cells_inside(ignore, cells, stride) & ~cells_inside(labelled, cells, stride)] = 0.0
    return keep
