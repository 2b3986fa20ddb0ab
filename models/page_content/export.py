#!/usr/bin/env python3
"""Exports a book clean-up network to models/shipped/ONNX/book_cleanup_v1/
(opset 17, fixed shapes, NHWC as the program feeds them):
    page_content_v1.onnx  "image_gray" [1, 320, 320, 1] -> "content_mask" [1, 320, 320, 1] (0..1)
    page_repair_v1.onnx   "image_and_mask" [1, 320, 320, 4] -> "repaired_rgba" [1, 320, 320, 4]
The graph is checked in the program's ONNX Runtime against PyTorch on a
fixed batch of page-like pictures (with a hand-shaped hole for the repair).
    /usr/bin/python3 export.py --model content|repair <checkpoint>
    /usr/bin/python3 export.py --model repair --paper-colour
BOOK_CLEANUP_TARGET names another folder (to try a graph without replacing
the shipped one).
"""
import argparse
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import book  # noqa: E402
import cleanup  # noqa: E402
import parity  # noqa: E402

TARGET = os.environ.get("BOOK_CLEANUP_TARGET") or os.path.join(HERE, "..", "shipped", "ONNX", "book_cleanup_v1")
GRAPHS = {"content": ("page_content_v1.onnx", "image_gray", "content_mask", 1,
                      "book page content: the probability that a pixel of the 320 x 320 grey proxy is printed matter"),
          "repair": ("page_repair_v1.onnx", "image_and_mask", "repaired_rgba", 4,
                     "book page repair: the page under the mask (fourth channel, 1 = repair) painted with paper and "
                     "the print around it; elsewhere the input")}
# Outputs lie in 0..1; graph and PyTorch differ by float summation order.
TOLERANCE = 1e-4


def parity_inputs(model):
    rng = np.random.default_rng(13)
    out = []
    for page in parity.pages(960):
        if model == "content":
            out.append(book.grey(book.proxy(page, sharpen=True))[None, ..., None])
            continue
        cover, _, _ = book.hands(rng, page.shape[0], page.shape[1])
        mask = book.cleanup_mask(book.proxy(cover) > 0.5, np.zeros((book.SIZE, book.SIZE), np.float32))
        out.append(np.concatenate([book.proxy(page), mask[..., None]], -1)[None])
    return [np.ascontiguousarray(x, np.float32) for x in out]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--model", choices=sorted(GRAPHS), required=True)
    ap.add_argument("checkpoint", nargs="?", help="the trained net (none with --paper-colour)")
    ap.add_argument("--paper-colour", action="store_true",
                    help="repair: the graph that paints the program's paper colour (cleanup.PaperColourRepair)")
    ap.add_argument("--shift", type=float, default=0.0, help="content: the operating point (MODEL_CARD.md)")
    args = ap.parse_args()
    name, given, answer, channels, doc = GRAPHS[args.model]
    if args.paper_colour:
        net = cleanup.PaperColourRepair()
        doc = ("book page repair: the mask painted with the paper colour of the ring around it (the pixel at "
               "the 85th brightness percentile, in 8-bit steps); elsewhere the input")
    else:
        net = cleanup.ContentModel() if args.model == "content" else cleanup.RepairModel()
        net.load_state_dict(torch.load(args.checkpoint)["model"])
        net.shift = args.shift
    net.eval()
    os.makedirs(TARGET, exist_ok=True)
    path = os.path.join(TARGET, name)
    parity.write(net, torch.zeros(1, book.SIZE, book.SIZE, channels), path, [given], [answer], doc)
    inputs = parity_inputs(args.model)
    with torch.no_grad():
        expected = [net(torch.from_numpy(x)).numpy() for x in inputs]
    got = [parity.run_graph(path, [(given, x)])[answer] for x in inputs]
    parity.dense(f"{name} {answer}", expected, got, TOLERANCE)


if __name__ == "__main__":
    cv2.setNumThreads(1)
    main()
