#!/usr/bin/env python3
"""Exports smart enhancement's models to models/shipped/ONNX/document_pipeline_v1/,
all with the input "image_rgba" [1, 320, 320, 4] (RGBA in 0..1, NHWC):
- document_enhance_v1.onnx: "illumination_field" [1, 320, 320, 4], the light
  per channel (the program divides R, G, B by channels 0 to 2);
- with --black, from the black-level checkpoint, black_level_gate_v1.onnx:
  "correction_score" [1, 1] (below 0: lift the ink), and
  black_level_map_v1.onnx: "black_level_field" [1, 20, 20, 4] (0..0.5).
Each graph is checked in the program's ONNX Runtime against PyTorch on a
fixed batch of pages (for the black level, also washed out).
    /usr/bin/python3 export.py [runs/last.pt]
    /usr/bin/python3 export.py --black runs/black/last.pt
ENHANCE_TARGET names another folder (to try a graph without replacing the
shipped one).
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
from net import BlackLevel, Gate, Map, trained  # noqa: E402

TARGET = os.environ.get("ENHANCE_TARGET") or os.path.join(HERE, "..", "shipped", "ONNX", "document_pipeline_v1")
# Field values lie in about 0.02..1 and levels in 0..0.5; the graph and
# PyTorch differ only by float summation order. The score is a logit.
TOLERANCE = 1e-4


def export(module, name, output, doc, washed=False):
    path = os.path.join(TARGET, name)
    parity.write(module, torch.zeros(1, 320, 320, 4), path, ["image_rgba"], [output], doc)
    inputs = [data.rgba([page]) for page in parity.pages(320)]
    if washed:  # the same pages washed out, so the map's levels are not all 0
        inputs += [data.rgba([(0.4 * 255 + 0.6 * page).astype(np.uint8)]) for page in parity.pages(320)]
    with torch.no_grad():
        expected = [module(torch.from_numpy(x)).numpy() for x in inputs]
    got = [parity.run_graph(path, [("image_rgba", x)])[output] for x in inputs]
    parity.dense(f"{name} {output}", expected, got, TOLERANCE)


def main():
    black = "--black" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--black"]
    checkpoint = args[0] if args else os.path.join(HERE, "runs", "black" if black else "", "last.pt")
    if black:
        net = BlackLevel()
        net.load_state_dict(torch.load(checkpoint)["model"])
        net.eval()
    else:  # the averaged weights when the run kept them, as evaluate.py scores them
        net = trained(checkpoint)
    os.makedirs(TARGET, exist_ok=True)
    if black:
        export(Gate(net).eval(), "black_level_gate_v1.onnx", "correction_score",
               "black-level gate: below 0 when the page's ink is washed out and should be lifted", washed=True)
        export(Map(net).eval(), "black_level_map_v1.onnx", "black_level_field",
               "black level per region (0..0.5): the part of white the washed-out ink was lifted by", washed=True)
    else:
        export(net, "document_enhance_v1.onnx", "illumination_field",
               "page illumination: the light per channel, the page divided by it is the page evenly lit")


if __name__ == "__main__":
    main()
