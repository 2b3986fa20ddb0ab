#!/usr/bin/env python3
"""Exports the layout detector to models/shipped/ONNX/layout/pp_doclayoutv3.onnx:
inputs "image" [1, 3, 800, 800], "im_shape" [1, 2], "scale_factor" [1, 2];
output [100, 6] rows of label index, score, x1, y1, x2, y2 in the 800-pixel
square.
    /usr/bin/python3 export.py [runs/last.pt] [output path, to try a candidate outside shipped/] [--trim]
--trim: text regions trimmed to the ink inside them (Trimmed), a candidate measured, not what ships.
"""
import os
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import torch.nn as nn  # noqa: E402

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


def otsu(grey, bins=64):
    """Otsu's threshold of a grey image in 0..1 (the level that best parts
    ink from paper), from a histogram of `bins` levels of every other pixel."""
    g = grey[::2, ::2].reshape(1, -1)
    edges = torch.arange(1, bins + 1, dtype=torch.float32)[:, None] / bins
    below = (g < edges).float()                 # [bins, P]: pixels under each level
    count = below.sum(1)
    total = (below * g).sum(1)
    n, s = count[-1], total[-1]
    w0, w1 = count / n, 1.0 - count / n
    m0 = total / count.clamp(min=1.0)
    m1 = (s - total) / (n - count).clamp(min=1.0)
    between = w0 * w1 * (m0 - m1) ** 2
    return edges[between.argmax(), 0]


class Trimmed(nn.Module):
    """The graph with each text region's box trimmed to the ink inside it
    (in the input square): the found boxes round short lines reach a word or
    more past their text on either side (a page number, a running header
    along its rule), which fails IoU 0.5 on a block one line high. Ink is
    what is darker than Otsu's threshold of the square; a box keeps its
    sides where it holds no ink. A box never grows,
    so no text inside a region is dropped by it."""

    def __init__(self, inner, pad=None, vertical=True):
        super().__init__()
        self.inner = inner
        self.pad = PAD if pad is None else pad
        self.vertical = vertical
        self.register_buffer("text", torch.tensor([float(c) for c in TEXT_CLASSES]))

    def forward(self, image, im_shape, scale_factor):
        rows = self.inner(image, im_shape, scale_factor)
        grey = image[0].mean(0)
        ink = (grey < otsu(grey)).float()
        n = ink.shape[-1]
        pos = torch.arange(n, dtype=torch.float32) + 0.5
        x1, y1, x2, y2 = rows[:, 2:3], rows[:, 3:4], rows[:, 4:5], rows[:, 5:6]
        across = ((pos >= x1) & (pos < x2)).float()   # [K, n] columns inside each box
        down = ((pos >= y1) & (pos < y2)).float()     # [K, n] rows inside each box
        ink_rows = (across @ ink.t() > 0) & (down > 0)  # [K, n] rows with ink inside the box
        ink_cols = (down @ ink > 0) & (across > 0)
        big = float(n + 1)
        top = torch.where(ink_rows, pos - 0.5, torch.full_like(pos, big)).min(1, keepdim=True).values
        bottom = torch.where(ink_rows, pos + 0.5, torch.full_like(pos, -1.0)).max(1, keepdim=True).values
        left = torch.where(ink_cols, pos - 0.5, torch.full_like(pos, big)).min(1, keepdim=True).values
        right = torch.where(ink_cols, pos + 0.5, torch.full_like(pos, -1.0)).max(1, keepdim=True).values
        found = ink_rows.any(1, keepdim=True) & (rows[:, :1] == self.text).any(1, keepdim=True)
        # A margin round the ink: the square loses thin strokes of a finer
        # page, and the recogniser reads a line cut at its ink worse.
        m = self.pad
        if self.vertical:
            box = torch.cat([torch.maximum(left - m, x1), torch.maximum(top - m, y1), torch.minimum(right + m, x2),
                             torch.minimum(bottom + m, y2)], 1)
        else:
            box = torch.cat([torch.maximum(left - m, x1), y1, torch.minimum(right + m, x2), y2], 1)
        return torch.cat([rows[:, :2], torch.where(found, box, rows[:, 2:])], 1)


def graph(checkpoint, candidates=CANDIDATES, stepped=False, side=None, trim=False):
    """The exported module, rows in the 800-pixel square."""
    net, side = load(checkpoint, stepped, side)
    model = Exported(net, CLASSES, side, ROWS, False, candidates=candidates).eval()
    if trim:
        model = Trimmed(model).eval()
        model.side = side
    return model


def write(checkpoint, target=TARGET, trim=False):
    """Exports a checkpoint's graph to target, as the program loads it."""
    doc = ("layout regions: text, doc_title, paragraph_title, header, footer, number, image, figure_title, "
           "table, display_formula, seal")
    if trim:
        export_module(graph(checkpoint, trim=True), INPUT, target, doc + "; text regions trimmed to their ink")
    else:
        net, side = load(checkpoint)
        export(net, CLASSES, side, ROWS, INPUT, False, target, doc, candidates=CANDIDATES)


def main():
    trim = "--trim" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--trim"]
    write(args[0] if args else os.path.join(HERE, "runs", "last.pt"), args[1] if len(args) > 1 else TARGET, trim)


if __name__ == "__main__":
    main()
