#!/usr/bin/env python3
"""Exports the straightening model to
models/shipped/ONNX/document_pipeline_v1/page_straighten_v1.onnx: input
"image_rgba" [1, 320, 320, 4] (RGBA in 0..1, NHWC), output "backward_grid"
[1, 320, 320, 2] (for each output cell the normalised source x and y,
0..1; c / 319 and r / 319 leave the page as it is). The graph is checked
in the program's ONNX Runtime against PyTorch on a fixed batch: drawn
pages, and the same pages bent.
    /usr/bin/python3 export.py [runs/last.pt] [--live]
STRAIGHTEN_TARGET names another folder (to try a graph without replacing
the shipped one).
"""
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

TARGET = os.environ.get("STRAIGHTEN_TARGET") or os.path.join(HERE, "..", "shipped", "ONNX", "document_pipeline_v1")
NAME = "page_straighten_v1.onnx"
# Grid values lie in 0..1; the graph and PyTorch differ only by float
# summation order (a pixel of a 4000-pixel page is 2.5e-4).
TOLERANCE = 1e-4


def parity_inputs():
    rng = np.random.default_rng(11)
    out = []
    for page in parity.pages(640):
        out.append(data.rgba([data.contract(page)]))
        bent = data.bend(page, data.curl(rng), (120, 100, 80))
        out.append(data.rgba([data.contract(bent)]))
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "--live"]
    checkpoint = args[0] if args else os.path.join(HERE, "runs", "last.pt")
    ck = torch.load(checkpoint)
    net = build(ck.get("config") or {})
    # --live: the checkpoint's own weights instead of their running average.
    net.load_state_dict(ck["model"] if "--live" in sys.argv else (ck.get("ema") or ck["model"]))
    net.eval()
    os.makedirs(TARGET, exist_ok=True)
    path = os.path.join(TARGET, NAME)
    parity.write(net, torch.zeros(1, 320, 320, 4), path, ["image_rgba"], ["backward_grid"],
                 "page straightening: for each of 320 x 320 output cells the normalised position in the page "
                 "to take the pixel from; the identity on a flat page")
    inputs = parity_inputs()
    with torch.no_grad():
        expected = [net(torch.from_numpy(x)).numpy() for x in inputs]
    got = [parity.run_graph(path, [("image_rgba", x)])["backward_grid"] for x in inputs]
    parity.dense(f"{NAME} backward_grid", expected, got, TOLERANCE)


if __name__ == "__main__":
    main()
