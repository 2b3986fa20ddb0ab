#!/usr/bin/env python3
"""Exports the trained page instance network as the program's model package
"ONNX/vision/page_instance_v1" under models/shipped: the network at the
input each manifest runs (VARIANTS), the manifests with their digests, the
thresholds file, labels and licence notices.
    /usr/bin/python3 export.py [--mirror [--paired|--agreed]] runs/512/last.pt [512|640]
With a size, only the graph of that input is replaced and the others stay
as shipped, for a network that measures better at one input size only. --mirror exports
the network with its run on the photo's mirror averaged in (net.Mirrored; --paired
and --agreed choose another of net.combined's forms).
"""
import argparse
import hashlib
import json
import os
import shutil
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import parity  # noqa: E402
from net import MEAN, STD, Exported, chosen_form, chosen_views, mirror_options, trained_net  # noqa: E402

PACKAGE = os.path.join(HERE, "..", "shipped", "ONNX", "vision", "page_instance_v1")
VERSION = "2026.12-quillo-14"
# The input each manifest runs. The performance manifest, the program's
# default, ran the 512 graph until the 640 graph, better on every kind of
# the test set, was measured inside the segmenter's budget (a 12-megapixel
# photo in 300 ms at two threads); a 512 graph that matches it would take
# its place again.
VARIANTS = (("model_manifest_performance.json", 640), ("model_manifest.json", 640))

# Decoding thresholds of the segmenter, and the page geometry calibration
# that book capture reads from the same file (its built-in values).
CALIBRATION = {
    "score_threshold": 0.5,
    "mask_threshold": 0.5,
    "minimum_page_area_ratio": 0.025,
    "duplicate_mask_iou": 0.85,
    "maximum_hole_area_ratio": 0.0025,
    "maximum_local_notch_ratio": 0.018,
    "minimum_page_height_ratio": 0.55,
    "minimum_vertical_overlap_ratio": 0.55,
    "single_page_confidence": 0.8,
    "two_page_combination_confidence": 0.8,
    "maximum_inner_overlap_ratio": 0.04,
    "straight_edge_residual_ratio": 0.006,
    "boundary_sample_bins": 64,
    "boundary_curve_control_points": 8,
    "boundary_outlier_distance_ratio": 0.008,
}

LICENCE = """Page instance segmentation network of Vellumo (page_instance_v1)

Trained by the Vellumo project from random initialisation on scenes that its
own generator draws (models/common/scenes.py in the Vellumo repository); no
pretrained weights or outside data sets were used. Pages in the scenes were
drawn by the generator with the Noto CJK fonts (SIL Open Font License 1.1),
DejaVu fonts (Bitstream Vera licence) and Liberation fonts (SIL Open Font
License 1.1), and rendered from PDF manuals shipped by Debian documentation
packages (R manuals: GPL-2+; Asymptote: LGPL-3+; GNU Octave: GPL-3+; and the
manuals of bzip2, fontconfig, GnuCOBOL, Nettle and Valgrind under their own
free licences, see /usr/share/doc/<package>/copyright). The network file and
this package are distributed with Vellumo under the project's licence.
"""


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def export(net, size, path):
    model = Exported(net).eval()
    dummy = torch.zeros(1, 3, size, size)
    parity.write(model, dummy, path, ["image"], ["dets", "labels", "masks"], f"page_instance_v1 {VERSION}, input {size}")
    # Parity on a fixed batch: mask probabilities and detection scores to
    # 1e-3, boxes (the masks' extents) to a pixel, labels exactly.
    worst = {"masks": 0.0, "scores": 0.0, "boxes": 0.0, "labels": 0.0}
    for page in parity.pages(size):
        x = ((page[..., ::-1].astype(np.float32) - MEAN) / STD).transpose(2, 0, 1)[None].copy()
        with torch.no_grad():
            dets, labels, masks = (t.numpy() for t in model(torch.from_numpy(x)))
        got = parity.run_graph(path, [("image", x)])
        for name, a, b in (("masks", masks, got["masks"]), ("scores", dets[..., 4], got["dets"][..., 4]),
                           ("boxes", dets[..., :4], got["dets"][..., :4]), ("labels", labels, got["labels"])):
            worst[name] = max(worst[name], float(np.abs(a.astype(np.float64) - b).max()))
    for name, tolerance in (("masks", 1e-3), ("scores", 1e-3), ("boxes", 1.0), ("labels", 0.0)):
        parity.report(f"{os.path.basename(path)} {name}", worst[name], tolerance)


def manifest(file_name, size, path):
    return {
        "model_id": "page-instance-v1",
        "model_version": VERSION,
        "model_file": file_name,
        "sha256": sha256(path),
        "thresholds": "calibration.json",
        "input": {"name": "image", "shape": [1, 3, size, size], "color_order": "BGR",
                  "normalization": {"mean": [MEAN] * 3, "std": [STD] * 3}},
        "outputs": [{"name": "dets", "shape": [1, 2, 5]}, {"name": "labels", "shape": [1, 2]},
                    {"name": "masks", "shape": [1, 2, size, size]}],
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint", nargs="?", default=os.path.join(HERE, "runs", "512", "last.pt"))
    ap.add_argument("size", nargs="?", type=int, default=0, help="replace only this variant (512 or 640)")
    mirror_options(ap)
    args = ap.parse_args()
    net = trained_net(args.checkpoint, mirror=chosen_form(args), views=chosen_views(args))
    only = args.size
    if not only and os.path.isdir(PACKAGE):
        shutil.rmtree(PACKAGE)
    os.makedirs(os.path.join(PACKAGE, "LICENSES"), exist_ok=True)
    for size in sorted({s for _, s in VARIANTS}):
        if only and size != only:
            continue
        name = f"page_instance_v1_{size}.onnx"
        path = os.path.join(PACKAGE, name)
        export(net, size, path)
        for manifest_name in (m for m, s in VARIANTS if s == size):
            with open(os.path.join(PACKAGE, manifest_name), "w") as f:
                json.dump(manifest(name, size, path), f, indent=2)
                f.write("\n")
        print(name, os.path.getsize(path), "bytes")
    with open(os.path.join(PACKAGE, "calibration.json"), "w") as f:
        json.dump(CALIBRATION, f, indent=2)
        f.write("\n")
    with open(os.path.join(PACKAGE, "labels.json"), "w") as f:
        json.dump({"0": "page"}, f, indent=2)
        f.write("\n")
    with open(os.path.join(PACKAGE, "LICENSES", "OPEN_SOURCE_LICENSES.txt"), "w") as f:
        f.write(LICENCE)


if __name__ == "__main__":
    main()
