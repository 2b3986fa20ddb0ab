#!/usr/bin/env python3
"""Exports the layout detector to models/shipped/ONNX/layout/pp_doclayoutv3.onnx:
inputs "image" [1, 3, 800, 800], "im_shape" [1, 2], "scale_factor" [1, 2];
output [100, 6] rows of label index, score, x1, y1, x2, y2 in the 800-pixel
square.
    /usr/bin/python3 export.py [runs/last.pt] [output path, to try a candidate outside shipped/]
"""
import os
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, INPUT  # noqa: E402
from detector import WIDTHS, DetNet, Exported, export  # noqa: E402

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


def graph(checkpoint, candidates=CANDIDATES, stepped=False, side=None):
    """The exported module, rows in the 800-pixel square."""
    net, side = load(checkpoint, stepped, side)
    return Exported(net, CLASSES, side, ROWS, False, candidates=candidates).eval()


def write(checkpoint, target=TARGET):
    """Exports a checkpoint's graph to target, as the program loads it."""
    net, side = load(checkpoint)
    export(net, CLASSES, side, ROWS, INPUT, False, target,
           "layout regions: text, doc_title, paragraph_title, header, footer, number, image, figure_title, "
           "table, display_formula, seal", candidates=CANDIDATES)


def main():
    write(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt"),
          sys.argv[2] if len(sys.argv) > 2 else TARGET)


if __name__ == "__main__":
    main()
