#!/usr/bin/env python3
"""Exports the page geometry network to
models/shipped/ONNX/document_pipeline_v1/page_geometry_v1.onnx: input
"image_rgba" [1, 192, 144, 4], outputs "control_grid" [1, 25, 25, 2] and
"page_aspect" [1]. Parity with the PyTorch module (in the same mirrored
form) on a fixed batch of desk scenes, in the program's ONNX Runtime: grids
to 1e-4 canvas widths (0.015 input pixels), aspect to 1e-4.
    /usr/bin/python3 export.py runs/last.pt [--weights ema|model] [--mirrors 2|4] [--half] [--out file.onnx]
--mirrors: the graph averages the net's grids over that many mirrored
inputs (net.Mirrored), as one batch. --half: the weights rounded to half
precision (no change for a half-precision checkpoint such as the committed
resume point), stored so and cast to float in the graph.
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
from net import Mirrored, from_checkpoint  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402

TARGET = os.path.join(HERE, "..", "shipped", "ONNX", "document_pipeline_v1", "page_geometry_v1.onnx")


class Exported(torch.nn.Module):
    def __init__(self, net, mirrors=1):
        super().__init__()
        self.net = Mirrored(net, mirrors) if mirrors > 1 else net

    def forward(self, image_rgba):
        grid, aspect = self.net(image_rgba)
        return grid, aspect.reshape(1)


def rounded_to_half(net):
    """The learnt weights and batch statistics rounded to half precision (no
    change for a half-precision checkpoint), so that the graph stores them so
    and the PyTorch module it is checked against computes with the same;
    the fixed coordinate tables stay exact."""
    with torch.no_grad():
        learnt = list(net.parameters()) + [b for m in net.modules() if isinstance(m, torch.nn.BatchNorm2d)
                                           for b in (m.running_mean, m.running_var)]
        for t in learnt:
            t.copy_(t.half().float())


def fixed_batch():
    rng = np.random.default_rng(5)
    pool = PagePool(PdfPages("heldout"))
    return [data.model_input(data.geometry_scene(rng, 320, pool, kind).image)[None] for kind in data.KINDS]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint", nargs="?", default=os.path.join(HERE, "runs", "last.pt"))
    ap.add_argument("--weights", default="ema", choices=["ema", "model"])
    ap.add_argument("--mirrors", type=int, default=1, choices=(1, 2, 4), help="mirrored inputs each run averages")
    ap.add_argument("--half", action="store_true", help="weights in half precision, cast to float in the graph")
    ap.add_argument("--out", default=TARGET, help="where the graph goes (the shipped folder unless told)")
    args = ap.parse_args()
    ck = torch.load(args.checkpoint)
    net = from_checkpoint(ck, args.weights)
    if args.half:
        rounded_to_half(net)
    model = Exported(net, args.mirrors).eval()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    mirrored = f", the mean of {args.mirrors} mirrored inputs" if args.mirrors > 1 else ""
    parity.write(model, torch.zeros(1, 192, 144, 4), args.out, ["image_rgba"], ["control_grid", "page_aspect"],
                 f"page geometry, step {ck['state']['step']} ({args.weights} weights{mirrored}): control grid of "
                 "the flat page in the 3:4 canvas' normalised frame, page aspect", half=args.half)
    batch = fixed_batch()
    with torch.no_grad():
        expected = [[t.numpy() for t in model(torch.from_numpy(x))] for x in batch]
    got = [parity.run_graph(args.out, [("image_rgba", x)]) for x in batch]
    for name, shape in (("control_grid", (1, 25, 25, 2)), ("page_aspect", (1,))):
        for g in got:
            if g[name].shape != shape:
                raise SystemExit(f"{name} has shape {g[name].shape}, not {shape}")
    parity.dense("page_geometry_v1.onnx control_grid", [e[0] for e in expected], [g["control_grid"] for g in got], 1e-4)
    parity.dense("page_geometry_v1.onnx page_aspect", [e[1] for e in expected], [g["page_aspect"] for g in got], 1e-4)


if __name__ == "__main__":
    main()
