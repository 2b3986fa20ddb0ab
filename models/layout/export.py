#!/usr/bin/env python3
"""Exports the layout detector to models/shipped/ONNX/layout/pp_doclayoutv3.onnx:
inputs "image" [1, 3, 800, 800], "im_shape" [1, 2], "scale_factor" [1, 2];
output [100, 6] rows of label index, score, x1, y1, x2, y2 in the 800-pixel
square.
    /usr/bin/python3 export.py [runs/last.pt]
"""
import os
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, INPUT, SIDE  # noqa: E402
from detector import DetNet, export  # noqa: E402

TARGET = os.path.join(HERE, "..", "shipped", "ONNX", "layout", "pp_doclayoutv3.onnx")
ROWS = 100


def load(checkpoint):
    net = DetNet(len(CLASSES))
    net.load_state_dict(torch.load(checkpoint)["model"])
    return net.eval()


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    export(load(checkpoint), CLASSES, SIDE, ROWS, INPUT, False, TARGET,
           "layout regions: text, doc_title, paragraph_title, header, footer, number, image, figure_title, "
           "table, display_formula, seal")


if __name__ == "__main__":
    main()
