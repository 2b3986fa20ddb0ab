#!/usr/bin/env python3
"""Exports the layout detector to models/shipped/ONNX/layout/pp_doclayoutv3.onnx:
inputs "image" [1, 3, 800, 800], "im_shape" [1, 2], "scale_factor" [1, 2];
output [100, 6] rows of label index, score, x1, y1, x2, y2 in the 800-pixel
square.
    /usr/bin/python3 export.py [runs/step41100.pt] [output path, to try a candidate outside shipped/] [--trim[=steps]]
--trim: text regions trimmed to the ink inside them (Trimmed, MENDED; --trim=<steps>: trim_options).
--cut 0.25 (with --trim, to an output path only): every score raised by 0.3 - 0.25, so that the
program, which keeps rows from 0.3, reads what it would read with its cut at 0.25 (the trim's
parting keeps rows from 0.25 too). A measure, never a graph to ship: its scores no longer say
what the contract's do.
"""
import os
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import torch.nn as nn  # noqa: E402
import torch.nn.functional as F  # noqa: E402

from data import CLASSES, INPUT  # noqa: E402
from detector import WIDTHS, DetNet, Exported, export, export_module  # noqa: E402
from layouts import TEXT_CLASSES  # noqa: E402

TARGET = os.path.join(HERE, "..", "shipped", "ONNX", "layout", "pp_doclayoutv3.onnx")
ROWS = 100
# Peaks decoded before suppression; the best ROWS that survive are output.
CANDIDATES = 300


def load(checkpoint, stepped=False, side=None):
    """(net, the side it runs at); checkpoints before step 5 455 carry no
    config and are the 512, S/8 net; only widened ones carry widths, and
    only those with the longer reach (reach.py) carry "reach".
    The net carries the training's weight average when it kept one, unless
    `stepped` asks for the weights as last stepped. `side` runs it at
    another side than it was trained at (the net is convolutional
    throughout), to see what the input resolution alone changes."""
    ck = torch.load(checkpoint)
    config = ck.get("config") or {"side": 512, "fine": False}
    net = DetNet(len(CLASSES), config.get("widths") or WIDTHS, fine=config["fine"], reach=bool(config.get("reach")))
    net.load_state_dict(ck["model"] if stepped else ck.get("ema") or ck["model"])
    return net.eval(), side or config["side"]


PAD = 2.0  # pixels of the input square kept round a trimmed region's ink
KEPT_BY_PROGRAM = 0.3  # the score from which the program keeps a row
KEPT = KEPT_BY_PROGRAM  # the rows the trim's parting counts (evaluate.py --cut, export.py --cut)
PAIRS = 64  # stacked text boxes parted at the blank between them, at most (a held-out manual page has up to 9)


def otsu(grey, bins=64):
    """Otsu's threshold of a grey image in 0..1 (the level that best parts
    ink from paper), from a histogram of `bins` levels of every other pixel
    short of pure white (blank paper, which would pull the level up into the
    strokes' grey edges): count[k] counts the pixels under level
    (k + 1) / bins, those of bins 0..k, and total[k] sums them."""
    g = grey[::2, ::2].reshape(-1)
    index = torch.clamp(torch.floor(g * bins), 0, bins - 1).long()
    weight = (g < 1.0).float()
    count = torch.zeros(bins).scatter_add(0, index, weight).cumsum(0)
    total = torch.zeros(bins).scatter_add(0, index, g * weight).cumsum(0)
    edges = torch.arange(1, bins + 1, dtype=torch.float32) / bins
    n, s = count[-1], total[-1]
    w0, w1 = count / n, 1.0 - count / n
    m0 = total / count.clamp(min=1.0)
    m1 = (s - total) / (n - count).clamp(min=1.0)
    between = w0 * w1 * (m0 - m1) ** 2
    return edges[between.argmax()]


def line_height(ink_rows):
    """[K, 1] each box's mean run of ink rows (its line height in the square)."""
    starts = ink_rows[:, 1:] & ~ink_rows[:, :-1]
    runs = starts.sum(1, keepdim=True).float() + ink_rows[:, :1].float()
    return ink_rows.sum(1, keepdim=True).float() / runs.clamp(min=1.0)


def snap(edge, inked, pos, cap):
    """An edge [K, 1] that runs through a band of inked rows [K, n] (a text
    line, seen between the box's sides) moved to the band's near end when at
    least half the band is on the box's side of it, else to its far end: a
    crop through a line reads a fragment of it, twice when the next region
    holds the rest. Worked out for a top edge; a bottom edge passes the
    square flipped. Bands taller than `cap` (lines set solid, a figure) are
    left alone."""
    n = inked.shape[1]
    at = ((pos - 0.5 <= edge) & (pos + 0.5 > edge) & inked).any(1, keepdim=True)
    start = torch.where(~inked & (pos[None] < edge), pos + 0.5, torch.zeros_like(pos)).max(1, keepdim=True).values
    end = torch.where(~inked & (pos[None] > edge), pos - 0.5, torch.full_like(pos, float(n)))
    end = end.min(1, keepdim=True).values
    inside = (end - edge) / (end - start).clamp(min=1.0)
    moved = torch.where(inside >= 0.5, start, end)
    return torch.where(at & (end - start <= cap), moved, edge)


def word_end(edge, inked, pos, gap, cap):
    """A right edge [K, 1] moved out to where the ink beyond it (seen
    between the box's top and bottom in inked [K, n] columns) stops for `gap`
    columns, more than a word space and less than a gutter, at most `cap`
    [K, 1] further: the net's right edges fall short of wide blocks by a word
    or two, and the program reads nothing past a region. A left edge passes
    the square flipped."""
    n = inked.shape[1]
    padded = F.pad(inked.float()[:, None], (0, gap - 1), value=0.0)
    blank = F.max_pool1d(padded, gap, stride=1)[:, 0] == 0      # [K, n]: `gap` blank columns start here
    end = torch.where(blank & (pos[None] > edge - 0.5), pos - 0.5, torch.full_like(pos, float(n)))
    return torch.maximum(edge, torch.minimum(end.min(1, keepdim=True).values, edge + cap))


def ink_between(cum, lo, hi):
    """[K, n] for each box and each row (column) of the square: whether it
    has ink between the box's sides lo and hi [K, 1] (its top and bottom):
    cum is the ink counted along the rows (columns), a zero before each, so
    a box's count is two looked-up values rather than a product over the
    whole square (a tenth of the time). Pixel c is inside when c + 0.5
    lies in [lo, hi), as the boxes' masks have it."""
    n = cum.shape[1] - 1
    a = torch.clamp(torch.ceil(lo - 0.5), 0, n).long()[:, 0]
    b = torch.clamp(torch.ceil(hi - 0.5), 0, n).long()[:, 0]
    b = torch.maximum(a, b)
    return (cum[:, b] - cum[:, a]).t() > 0


class Trimmed(nn.Module):
    """The graph with each text region's box trimmed to the ink inside it
    (in the input square): the found boxes round short lines reach a word or
    more past their text on either side (a page number, a running header
    along its rule), which fails IoU 0.5 on a block one line high. Ink is
    what is darker than Otsu's threshold of the square; a box keeps its
    sides where it holds no ink.
    pad: pixels of the square kept round the ink across, pad_y down (pad
    when None); vertical False leaves the top and bottom as found.
    grow_y (pixels), grow_top, grow_bottom and grow_side (line heights) let
    the sides move out past the found box into blank paper, at most half way
    to the next ink: the program crops a region with 2 pixels or 1 % round
    it, and its OCR breaks up a line whose ink meets the crop's edge.
    snap_lines moves a top or bottom that runs through a line of text to the
    line's edge first (the line in the box or out of it); part_overlaps gives
    the rows two stacked text boxes share to the better scored one and drops
    a text box lying inside a better one, so the lines they share are read
    once; snap_words moves a side that falls short of its lines out to where
    their ink stops. Growth and snapping apply to boxes at least wide_from
    line heights wide. cut_at_gap parts two stacked boxes at the widest blank
    rows near those they share, whichever scored better, rather than giving
    the shared rows to the better one."""

    def __init__(self, inner, pad=None, vertical=True, pad_y=None, grow_y=0.0, grow_top=0.0, grow_bottom=0.0,
                 grow_side=0.0, snap_lines=False, part_overlaps=False, band_cap=24.0, band_scale=1.5, snap_words=False,
                 word_gap=6, word_cap=3.0, wide_from=0.0, drop_inner=True, cut_at_gap=False, nested=0.0,
                 nested_any=False, nested_ratio=0.0, nested_margin=0.0, nested_split=False,
                 nested_cover=0.0):
        super().__init__()
        self.inner = inner
        self.pad = PAD if pad is None else pad
        self.pad_y = self.pad if pad_y is None else pad_y
        self.vertical = vertical
        self.grow_y = grow_y
        self.grow_top = grow_top
        self.grow_bottom = grow_bottom
        self.grow_side = grow_side
        self.snap_lines = snap_lines
        self.part_overlaps = part_overlaps
        self.band_cap = band_cap
        self.band_scale = band_scale
        self.snap_words = snap_words
        self.word_gap = word_gap
        self.word_cap = word_cap
        self.wide_from = wide_from
        self.drop_inner = drop_inner
        self.cut_at_gap = cut_at_gap
        self.nested = nested
        self.nested_any = nested_any
        self.nested_ratio = nested_ratio
        self.nested_margin = nested_margin
        self.nested_split = nested_split
        self.nested_cover = nested_cover
        self.register_buffer("text", torch.tensor([float(c) for c in TEXT_CLASSES]))

    def forward(self, image, im_shape, scale_factor):
        rows = self.inner(image, im_shape, scale_factor)
        grey = image[0].mean(0)
        ink = (grey < otsu(grey)).float()
        n = ink.shape[-1]
        pos = torch.arange(n, dtype=torch.float32) + 0.5
        is_text = (rows[:, :1] == self.text).any(1, keepdim=True) & (rows[:, 1:2] > 0)
        x1, y1, x2, y2 = rows[:, 2:3], rows[:, 3:4], rows[:, 4:5], rows[:, 5:6]
        along = F.pad(ink.cumsum(1), (1, 0))          # [n, n + 1] ink counted along each row
        down_cum = F.pad(ink.t().cumsum(1), (1, 0))   # [n, n + 1] and down each column
        inked = ink_between(along, x1, x2)            # [K, n] rows with ink between the box's sides
        inside = inked & (pos >= y1) & (pos < y2)
        # Boxes of more than a line or whose line is long for its height: the
        # OCR shrinks such a crop to its detector's side, and it is there that
        # a line meeting the crop's edge breaks up. Short one-line boxes (page
        # numbers, headings) read well as trimmed, and every pixel more costs
        # them IoU.
        line0 = line_height(inside)
        long_line = (x2 - x1) * im_shape[0, 1] >= self.wide_from * line0 * im_shape[0, 0]
        wide = is_text & (long_line | (y2 - y1 > 2 * line0))
        if self.snap_lines:
            # Only bands of about one of the box's lines: where lines set
            # close run together in the square, a band is two or more lines
            # and its near end is in the next block.
            cap = torch.clamp(self.band_scale * line0, max=self.band_cap)
            y1 = torch.where(wide, snap(y1, inked, pos, cap), y1)
            flipped = float(n) - snap(float(n) - y2, inked.flip(1), pos, cap)
            y2 = torch.where(wide, flipped, y2)
        drop = torch.zeros_like(is_text)
        if self.part_overlaps:
            # Text boxes (kept by the program) sharing rows and at least half
            # the narrower one's width: where one starts inside the other
            # the lesser scored loses the shared rows, and one lying inside a
            # better one goes, so their lines are read once.
            k = rows.shape[0]
            score = rows[:, 1:2]
            index = torch.arange(k, dtype=torch.float32)[:, None]
            better = (score > score.t()) | ((score == score.t()) & (index < index.t()))   # [i, j]: i over j
            kept = is_text & (score >= KEPT)
            w = torch.minimum(x2, x2.t()) - torch.maximum(x1, x1.t())
            narrow = torch.minimum(x2 - x1, (x2 - x1).t())
            wider = torch.maximum(x2 - x1, (x2 - x1).t())
            shared = kept & kept.t() & (w >= 0.5 * narrow) & (y1 < y2.t()) & (y1.t() < y2) & (index != index.t())
            # Stacked: one column's blocks, most of the wider one's width in
            # common (a heading beside a paragraph is not cut into it).
            above = shared & (w >= 0.5 * wider) & (y1 < y1.t()) & (y2 < y2.t())  # [i, j]: i starts above j, ends inside
            inner = shared & (y1 <= y1.t()) & (y2.t() <= y2)         # [i, j]: j lies inside i
            if self.cut_at_gap:
                # Both boxes parted at the widest blank run of rows (across
                # the columns they share) within a line of the rows they
                # share: the better scored box is as often the one that ran
                # a line into its neighbour's block.
                # A fixed number of pairs (the graph keeps no empty or
                # data-sized tensors here); any beyond them keep the edge cut.
                flat = above.reshape(-1).float()
                picked = flat.topk(min(PAIRS, k * k)).indices
                i, j = torch.div(picked, k, rounding_mode="floor"), picked % k
                a = torch.clamp(torch.ceil(torch.maximum(x1[i], x1[j]) - 0.5), 0, n).long()[:, 0]
                b = torch.clamp(torch.ceil(torch.minimum(x2[i], x2[j]) - 0.5), 0, n).long()[:, 0]
                b = torch.maximum(a, b)
                ink_pair = (along[:, b] - along[:, a]).t().reshape(-1, n) > 0        # [P, n]
                # A line either side, capped as the line snapping's bands are: in
                # a listing set solid the mean run of ink rows is its height.
                reach = torch.clamp(torch.maximum(line0[i], line0[j]), max=self.band_cap)
                lo = torch.maximum(y1[j] - reach, y1[i])
                hi = torch.minimum(y2[i] + reach, y2[j])
                window = (pos >= lo) & (pos < hi) & ~ink_pair                        # blank rows near the shared ones
                big = float(n + 1)
                # Each blank row's run: the ink rows before and after it (the
                # pair's outer edges standing in for ink), from the sorted ink
                # rows and the count of ink rows up to it.
                count = ink_pair.long().cumsum(1)
                ink_at = F.pad(torch.where(ink_pair, pos, torch.full_like(pos, big)).sort(1).values, (0, 1),
                                 value=big)
                prev_ink = torch.where(count > 0, ink_at.gather(1, (count - 1).clamp(min=0)), torch.full_like(pos, -big))
                next_ink = ink_at.gather(1, count)
                prev_ink = torch.maximum(prev_ink, y1[i] - 0.5)
                next_ink = torch.minimum(next_ink, y2[j] + 0.5)
                size = torch.where(window, next_ink - prev_ink - 1.0, torch.zeros_like(prev_ink))
                best = size.argmax(1, keepdim=True)
                gap = (prev_ink.gather(1, best) + next_ink.gather(1, best)) / 2
                # Without a blank row there, the better one's edge as before.
                edge = torch.where(better[i, j][:, None], y2[i], y1[j])
                cut = torch.where(size.gather(1, best) > 0, gap, edge)
                pair_cut = torch.where(better, y2.expand(-1, k), y1.t().expand(k, -1)).index_put((i, j), cut[:, 0])
                top_cut = torch.where(above, pair_cut, torch.full_like(w, -1.0)).max(0).values[:, None]
                bottom_cut = torch.where(above, pair_cut, torch.full_like(w, float(n) + 1)).min(1).values[:, None]
            else:
                top_cut = torch.where(above & better, y2.expand(-1, k), torch.full_like(w, -1.0)).max(0).values[:, None]
                bottom_cut = torch.where(above.t() & better, y1.expand(-1, k), torch.full_like(w, float(n) + 1))
                bottom_cut = bottom_cut.min(0).values[:, None]
            y1 = torch.maximum(y1, top_cut)
            y2 = torch.minimum(y2, bottom_cut)
            drop = is_text & (y2 - y1 < 1.0)
            if self.drop_inner:
                drop = drop | (inner & better).any(0)[:, None]
        down = ((pos >= y1) & (pos < y2)).float()     # [K, n] rows inside each box
        if self.snap_words:
            beside = ink_between(down_cum, y1, y2)    # [K, n] columns with ink between top and bottom
            cap = self.word_cap * line_height(inked & (down > 0)) * im_shape[0, 0] / im_shape[0, 1]
            x2 = torch.where(wide, word_end(x2, beside, pos, self.word_gap, cap), x2)
            x1 = torch.where(wide, float(n) - word_end(float(n) - x1, beside.flip(1), pos, self.word_gap, cap), x1)
            inked = ink_between(along, x1, x2)
        across = (pos >= x1) & (pos < x2)             # [K, n] columns inside each box
        ink_rows = inked & (down > 0)                 # [K, n] rows with ink inside the box
        ink_cols = ink_between(down_cum, y1, y2) & across
        big = float(n + 1)
        top = torch.where(ink_rows, pos - 0.5, torch.full_like(pos, big)).min(1, keepdim=True).values
        bottom = torch.where(ink_rows, pos + 0.5, torch.full_like(pos, -1.0)).max(1, keepdim=True).values
        left = torch.where(ink_cols, pos - 0.5, torch.full_like(pos, big)).min(1, keepdim=True).values
        right = torch.where(ink_cols, pos + 0.5, torch.full_like(pos, -1.0)).max(1, keepdim=True).values
        found = ink_rows.any(1, keepdim=True) & is_text
        line = line_height(ink_rows)
        # A margin round the ink: the square loses thin strokes of a finer
        # page, and the recogniser reads a line cut at its ink worse.
        m, my = self.pad, self.pad_y
        ys = [torch.maximum(top - my, y1), torch.minimum(bottom + my, y2)] if self.vertical else [y1, y2]
        if self.grow_y > 0 or self.grow_top > 0 or self.grow_bottom > 0:
            # Blank rows beyond the ink, up to half the gap to the next ink
            # between the box's sides (or the square's edge).
            above = torch.where(inked & (pos[None] < top), pos + 0.5, torch.zeros_like(pos)).max(1, keepdim=True).values
            below = torch.where(inked & (pos[None] > bottom), pos - 0.5, torch.full_like(pos, float(n)))
            below = below.min(1, keepdim=True).values
            new_top = torch.maximum(top - self.grow_y - self.grow_top * line, (top + above) / 2)
            new_bottom = torch.minimum(bottom + self.grow_y + self.grow_bottom * line, (bottom + below) / 2)
            ys = [torch.where(wide, torch.minimum(new_top, ys[0]), ys[0]),
                  torch.where(wide, torch.maximum(new_bottom, ys[1]), ys[1])]
        xs = [torch.maximum(left - m, x1), torch.minimum(right + m, x2)]
        if self.grow_side > 0:
            # Blank columns beside the ink, as above, by line heights of the
            # page (a square pixel across is im_shape's width / height of one
            # down).
            by = self.grow_side * line * im_shape[0, 0] / im_shape[0, 1]
            beside = ink_between(down_cum, y1, y2)        # [K, n] columns with ink between top and bottom
            before = torch.where(beside & (pos[None] < left), pos + 0.5, torch.zeros_like(pos))
            before = before.max(1, keepdim=True).values
            after = torch.where(beside & (pos[None] > right), pos - 0.5, torch.full_like(pos, float(n)))
            after = after.min(1, keepdim=True).values
            xs = [torch.where(wide, torch.minimum(xs[0], torch.maximum(left - by, (left + before) / 2)), xs[0]),
                  torch.where(wide, torch.maximum(xs[1], torch.minimum(right + by, (right + after) / 2)), xs[1])]
        box = torch.cat([xs[0], ys[0], xs[1], ys[1]], 1)
        if self.part_overlaps:
            drop = drop | (is_text & ~found)   # parted down to no ink
        if self.nested > 0:
            box = torch.where(found, box, rows[:, 2:])
            if self.nested_split:
                gone, box = self.nested_part(box, rows[:, 1:2], is_text & ~drop)
                found = found | is_text
            else:
                gone = self.nested_drop(box, rows[:, 1:2], is_text & ~drop, inked & (down > 0), pos)
            drop = drop | gone
        return torch.cat([rows[:, :1], torch.where(drop, torch.zeros_like(rows[:, 1:2]), rows[:, 1:2]),
                          torch.where(found, box, rows[:, 2:])], 1)

    def nesting(self, box, score, kept):
        """(kept by the program, better [i, j]: i scored over j, each box's
        area, within [i, j]: j lies `nested` of its area inside i) of the
        kept text boxes."""
        x1, y1, x2, y2 = box[:, 0:1], box[:, 1:2], box[:, 2:3], box[:, 3:4]
        kept = kept & (score >= KEPT)
        k = box.shape[0]
        index = torch.arange(k, dtype=torch.float32)[:, None]
        better = (score > score.t()) | ((score == score.t()) & (index < index.t()))   # [i, j]: i over j
        w = torch.clamp(torch.minimum(x2, x2.t()) - torch.maximum(x1, x1.t()), min=0)
        h = torch.clamp(torch.minimum(y2, y2.t()) - torch.maximum(y1, y1.t()), min=0)
        area = torch.clamp((x2 - x1) * (y2 - y1), min=1e-6)
        within = kept & kept.t() & (w * h >= self.nested * area.t()) & (index != index.t())   # [i, j]: j inside i
        return kept, better, area, within

    def nested_drop(self, box, score, kept, ink_rows=None, pos=None):
        """[K, 1]: kept text boxes lying `nested` of their area or more
        inside another kept text box that scored better (or, nested_any, that
        is larger or, alike, scored better): the program reads the lines of
        both."""
        y1, y2 = box[:, 1:2], box[:, 3:4]
        kept, better, area, within = self.nesting(box, score, kept)
        larger = ~within.t() if self.nested_any else ~within.t() & (score.t() <= score + self.nested_margin)
        over = better | larger
        over = over & (area.t() >= self.nested_ratio * area)
        if self.nested_cover > 0:
            # A box over blocks each found alone: the blocks are the better reading.
            rows_in = ((pos >= y1) & (pos < y2)).float()                     # [K, n]
            covered = (within.float() @ rows_in) > 0                         # [K, n] rows of i inside an inner box
            share = (covered & ink_rows).sum(1, keepdim=True) / ink_rows.sum(1, keepdim=True).clamp(min=1)
            outer_gone = kept & within.any(1, keepdim=True) & (share >= self.nested_cover)
            return outer_gone | (within & over & ~outer_gone).any(0)[:, None]
        return (within & over).any(0)[:, None]

    def nested_part(self, box, score, kept):
        """(dropped [K, 1], boxes [K, 4]): of two kept text boxes, one lying
        `nested` of its area inside the other, the inner one takes the outer's
        rows from its own far edge to the outer's near one, and the outer keeps
        the rows past the inner (a paragraph found both alone and inside the
        box of its whole column); an inner box under half the outer's width
        goes when the outer scored better, and of two alike the worse goes."""
        x1, y1, x2, y2 = box[:, 0:1], box[:, 1:2], box[:, 2:3], box[:, 3:4]
        kept, better, area, within = self.nesting(box, score, kept)
        alike = within & within.t()
        column = (x2 - x1).t() >= 0.5 * (x2 - x1)                                          # [i, j]: j half i's width
        nest = within & ~alike & column
        upper = nest & ((y1 + y2).t() < (y1 + y2))                                         # [i, j]: j in i's upper part
        lower = nest & ~upper
        big, plane = 1e9, within.float()
        top = torch.where(upper, y2.t(), torch.full_like(plane, -big)).max(1, keepdim=True).values      # per outer i
        bottom = torch.where(lower, y1.t(), torch.full_like(plane, big)).min(1, keepdim=True).values
        grow_up = torch.where(upper, y1, torch.full_like(plane, big)).min(0).values[:, None]         # per inner j
        grow_down = torch.where(lower, y2, torch.full_like(plane, -big)).max(0).values[:, None]
        ny1 = torch.minimum(torch.maximum(y1, top), grow_up)
        ny2 = torch.maximum(torch.minimum(y2, bottom), grow_down)
        gone = ((alike | (within & ~column)) & better).any(0)[:, None] | (kept & (ny2 - ny1 < 1.0))
        return gone, torch.cat([x1, ny1, x2, ny2], 1)


# The trim measured best through the program (card, runs 29 and 30): two
# pixels round the ink, blank paper of 0.3 line heights above and below, no
# side through a line or short of its words, stacked boxes parted at the blank
# between them, for boxes wider than 12 line heights or taller than two lines.
# "--trim=x2" is run 28's trim; without "gap" run 29's.
MENDED = "x2,y2,t0.3,b0.3,snap,part,words,a12,gap"


def trim_options(switch):
    """Trimmed's options from "--trim" (MENDED) or
    "--trim=x2,y3,g4,t0.3,b0.3,h1,keep,snap,part,inner,gap,words,a12,n0.9,any,r0.2,m0.05,split,v0.95"
    (pad across, pad down, grow_y, grow_top, grow_bottom and grow_side in line
    heights, top and bottom kept as found, snap_lines, part_overlaps, boxes
    inside better ones kept when parting, parting at the blank between them,
    snap_words, wide_from, nested, nested_any, nested_ratio, nested_margin, nested_split, nested_cover); a step the switch
    leaves out is off."""
    options = {}
    for part in (switch.split("=", 1)[1] if "=" in switch else MENDED).split(","):
        if part == "keep":
            options["vertical"] = False
        elif part == "snap":
            options["snap_lines"] = True
        elif part == "part":
            options["part_overlaps"] = True
        elif part == "words":
            options["snap_words"] = True
        elif part == "inner":
            options["drop_inner"] = False
        elif part == "gap":
            options["cut_at_gap"] = True
        elif part == "any":
            options["nested_any"] = True
        elif part == "split":
            options["nested_split"] = True
        elif part[0] in "xygtbhwcsanrmv":
            options[{"x": "pad", "y": "pad_y", "g": "grow_y", "t": "grow_top", "b": "grow_bottom",
                     "h": "grow_side", "w": "word_gap", "c": "word_cap", "s": "band_scale",
                     "a": "wide_from", "n": "nested", "r": "nested_ratio", "m": "nested_margin",
                     "v": "nested_cover"}[part[0]]] = int(part[1:]) if part[0] == "w" else float(part[1:])
    return options


def graph(checkpoint, candidates=CANDIDATES, stepped=False, side=None, trim=None):
    """The exported module, rows in the 800-pixel square."""
    net, side = load(checkpoint, stepped, side)
    model = Exported(net, CLASSES, side, ROWS, False, candidates=candidates).eval()
    if trim is not None:  # Trimmed's options
        model = Trimmed(model, **trim).eval()
        model.side = side
    return model


class TopDown(nn.Module):
    """The rows the program keeps first, top to bottom (left to right on one
    top edge), then the rest: the staged analysis reads a page's text in the
    order of the layout's rows."""

    def __init__(self, model):
        super().__init__()
        self.model = model

    def forward(self, image, im_shape, scale_factor):
        rows = self.model(image, im_shape, scale_factor)
        later = (rows[:, 1] < KEPT_BY_PROGRAM).float()
        key = later * 1e9 + rows[:, 3].round() * 1e4 + rows[:, 2]
        order = torch.sort(key)[1]
        return rows[order]


def write(checkpoint, target=TARGET, trim=None):
    """Exports a checkpoint's graph to target, as the program loads it."""
    doc = ("layout regions: text, doc_title, paragraph_title, header, footer, number, image, figure_title, "
           "table, display_formula, seal")
    if trim is not None:
        export_module(TopDown(graph(checkpoint, trim=trim)).eval(), INPUT, target,
                      doc + "; text regions trimmed to their ink; rows top to bottom", shape_first=True)
    else:
        net, side = load(checkpoint)
        export(net, CLASSES, side, ROWS, INPUT, False, target, doc, candidates=CANDIDATES)


class Raised(nn.Module):
    """A graph whose scores are raised by `by` (export.py --cut)."""

    def __init__(self, model, by):
        super().__init__()
        self.model, self.by = model, by

    def forward(self, image, im_shape, scale_factor):
        rows = self.model(image, im_shape, scale_factor)
        return torch.cat([rows[:, :1], rows[:, 1:2] + self.by, rows[:, 2:]], 1)


def main():
    global KEPT
    trims = [a for a in sys.argv[1:] if a.startswith("--trim")]
    trim = trim_options(trims[0]) if trims else None
    args = [a for a in sys.argv[1:] if not a.startswith("--trim")]
    if "--cut" in args:
        k = args.index("--cut")
        cut = float(args[k + 1])
        args = args[:k] + args[k + 2:]
        shipped = os.path.dirname(os.path.dirname(TARGET))
        if trim is None or len(args) < 2 or os.path.abspath(args[1]).startswith(os.path.abspath(shipped)):
            sys.exit("--cut needs --trim and an output path outside shipped/")
        KEPT = cut  # read when the graph is traced
        export_module(Raised(graph(args[0], trim=trim), KEPT_BY_PROGRAM - cut).eval(), INPUT, args[1],
                      f"layout regions, scores raised by {KEPT_BY_PROGRAM - cut:.2f}: a measure, not for shipping")
        return
    write(args[0] if args else os.path.join(HERE, "runs", "step41100.pt"), args[1] if len(args) > 1 else TARGET, trim)


if __name__ == "__main__":
    main()
