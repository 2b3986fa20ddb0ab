#!/usr/bin/env python3
"""Exports the illumination model to
models/shipped/ONNX/document_pipeline_v1/document_enhance_v1.onnx:
input "image_rgba" [1, 320, 320, 4] (RGBA in 0..1, NHWC), output
"illumination_field" [1, 320, 320, 4] (the light per channel, NHWC; the
program divides R, G, B by channels 0 to 2). Checks the graph in the
program's ONNX Runtime against PyTorch on a fixed batch of pages.
    /usr/bin/python3 export.py [runs/last.pt]
"""
import os
import sys

import onnx
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import parity  # noqa: E402
from net import Illumination  # noqa: E402

TARGET = os.environ.get("ENHANCE_TARGET") or os.path.join(HERE, "..", "shipped", "ONNX", "document_pipeline_v1",
                                                     "document_enhance_v1.onnx")
# Field values lie in about 0.02..1; the graph and PyTorch differ only by
# float summation order.
TOLERANCE = 1e-4


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "last.pt")
    net = Illumination()
    net.load_state_dict(torch.load(checkpoint)["model"])
    net.eval()
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    torch.onnx.export(net, torch.zeros(1, 320, 320, 4), TARGET, input_names=["image_rgba"],
                      output_names=["illumination_field"], opset_version=17, do_constant_folding=True)
    m = onnx.load(TARGET)
    onnx.checker.check_model(m)
    m.producer_name = "quillo-models"
    m.doc_string = "page illumination: the light per channel, the page divided by it is the page evenly lit"
    onnx.save(m, TARGET)
    print(TARGET, os.path.getsize(TARGET), "bytes")
    inputs = [data.rgba([page]) for page in parity.pages(320)]
    with torch.no_grad():
        expected = [net(torch.from_numpy(x)).numpy() for x in inputs]
    got = [parity.run_graph(TARGET, [("image_rgba", x)])["illumination_field"] for x in inputs]
    parity.dense("document_enhance_v1.onnx illumination_field", expected, got, TOLERANCE)


if __name__ == "__main__":
    main()
