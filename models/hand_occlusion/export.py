#!/usr/bin/env python3
"""Exports the finger mask to
models/shipped/ONNX/book_cleanup_v1/hand_occlusion_v1.onnx: input
"image_rgba" [1, 320, 320, 4] (the sharpened proxy, RGBA in 0..1, NHWC),
output "occlusion_mask" [1, 320, 320, 1] (0..1; the program takes a finger
where it is above 0.05). The threshold chosen on the validation set is kept
in the graph as a shift of the logit, so that 0.05 of the graph is that
threshold of the network's chance. The graph is checked in the program's
ONNX Runtime against PyTorch on a fixed batch: the parity pages, and
validation-like pages with fingers.
    /usr/bin/python3 export.py runs/last.pt --threshold T
HAND_OCCLUSION_TARGET names another folder (to try a graph without
replacing the shipped one).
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
from net import build  # noqa: E402
from pages import PagePool  # noqa: E402

TARGET = os.environ.get("HAND_OCCLUSION_TARGET") or os.path.join(HERE, "..", "shipped", "ONNX", "book_cleanup_v1")
NAME = "hand_occlusion_v1.onnx"
# Chances in 0..1; the graph and PyTorch differ by float summation order.
TOLERANCE = 1e-4


def parity_inputs():
    out = [data.proxy(page)[None] for page in parity.pages(640)]
    rng = np.random.default_rng(12)
    pool = PagePool(None, size=1)  # drawn pages only: no rendered manual needed
    for _ in range(3):
        x, _, _ = data.sample(rng, pool, with_digits=True)
        out.append(x[None])
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("--threshold", type=float, required=True, help="the validation's best threshold of the chance")
    args = ap.parse_args()
    ck = torch.load(args.checkpoint)
    config = dict(ck.get("config") or {}, threshold=args.threshold)
    net = build(config)
    net.load_state_dict(ck.get("ema") or ck["model"])
    net.eval()
    os.makedirs(TARGET, exist_ok=True)
    path = os.path.join(TARGET, NAME)
    parity.write(net, torch.zeros(1, 320, 320, 4), path, ["image_rgba"], ["occlusion_mask"],
                 f"finger and thumb mask of a flattened book page: per proxy pixel 0..1, a finger above 0.05 "
                 f"(the network's chance above {args.threshold:g})")
    inputs = parity_inputs()
    with torch.no_grad():
        expected = [net(torch.from_numpy(x)).numpy() for x in inputs]
    got = [parity.run_graph(path, [("image_rgba", x)])["occlusion_mask"] for x in inputs]
    for e, g in zip(expected, got):
        if e.shape != g.shape:
            raise SystemExit(f"the graph answers {g.shape}, not {e.shape}")
    parity.dense(f"{NAME} occlusion_mask", expected, got, TOLERANCE)


if __name__ == "__main__":
    main()
