#!/usr/bin/env python3
"""Exports the orientation classifier to
models/shipped/ONNX/structured/doc_orientation/rapid_orientation.onnx:
input "x" [1, 3, 224, 224], output "scores" [1, 4] (probabilities of the
content being turned 0, 90, 180, 270 degrees clockwise).
    /usr/bin/python3 export.py [runs/last.pt]
"""
import os
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import parity  # noqa: E402
from net import Exported, OrientNet  # noqa: E402
from views import tensor  # noqa: E402

TARGET = os.path.join(HERE, "..", "shipped", "ONNX", "structured", "doc_orientation", "rapid_orientation.onnx")


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    net = OrientNet()
    net.load_state_dict(torch.load(checkpoint)["model"])
    model = Exported(net).eval()
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    parity.write(model, torch.zeros(1, 3, 224, 224), TARGET, ["x"], ["scores"],
                 "document orientation, classes: content turned 0, 90, 180, 270 degrees clockwise")
    # Parity on a fixed batch of page views: probabilities to 1e-4.
    views = [tensor(page)[None] for page in parity.pages(224)]
    with torch.no_grad():
        expected = [model(torch.from_numpy(v)).numpy() for v in views]
    got = [parity.run_graph(TARGET, [("x", v)])["scores"] for v in views]
    parity.dense("rapid_orientation.onnx scores", expected, got, 1e-4)


if __name__ == "__main__":
    main()
