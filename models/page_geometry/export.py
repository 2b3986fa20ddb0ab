#!/usr/bin/env python3
"""Exports the page geometry network to
models/shipped/ONNX/document_pipeline_v1/page_geometry_v1.onnx: input
"image_rgba" [1, 192, 144, 4], outputs "control_grid" [1, 25, 25, 2] and
"page_aspect" [1]. Parity with the PyTorch module on a fixed batch of desk
scenes, in the program's ONNX Runtime: grids to 1e-4 canvas widths
(0.015 input pixels), aspect to 1e-4.
    /usr/bin/python3 export.py runs/last.pt [--weights ema|model]
"""
import argparse
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import parity  # noqa: E402
from net import from_checkpoint  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402

TARGET = os.path.join(HERE, "..", "shipped", "ONNX", "document_pipeline_v1", "page_geometry_v1.onnx")


class Exported(torch.nn.Module):
    def __init__(self, net):
        super().__init__()
        self.net = net

    def forward(self, image_rgba):
        grid, aspect = self.net(image_rgba)
        return grid, aspect.reshape(1)


def fixed_batch():
    rng = np.random.default_rng(5)
    pool = PagePool(PdfPages("heldout"))
    return [data.model_input(data.geometry_scene(rng, 320, pool, kind).image)[None] for kind in data.KINDS]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint", nargs="?", default=os.path.join(HERE, "runs", "last.pt"))
    ap.add_argument("--weights", default="ema", choices=["ema", "model"])
    args = ap.parse_args()
    ck = torch.load(args.checkpoint)
    model = Exported(from_checkpoint(ck, args.weights)).eval()
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    parity.write(model, torch.zeros(1, 192, 144, 4), TARGET, ["image_rgba"], ["control_grid", "page_aspect"],
                 f"page geometry, step {ck['state']['step']} ({args.weights} weights): control grid of the flat "
                 "page in the 3:4 canvas' normalised frame, page aspect")
    batch = fixed_batch()
    with torch.no_grad():
        expected = [[t.numpy() for t in model(torch.from_numpy(x))] for x in batch]
    got = [parity.run_graph(TARGET, [("image_rgba", x)]) for x in batch]
    for name, shape in (("control_grid", (1, 25, 25, 2)), ("page_aspect", (1,))):
        for g in got:
            if g[name].shape != shape:
                raise SystemExit(f"{name} has shape {g[name].shape}, not {shape}")
    parity.dense("page_geometry_v1.onnx control_grid", [e[0] for e in expected], [g["control_grid"] for g in got], 1e-4)
    parity.dense("page_geometry_v1.onnx page_aspect", [e[1] for e in expected], [g["page_aspect"] for g in got], 1e-4)


if __name__ == "__main__":
    main()
