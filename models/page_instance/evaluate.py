#!/usr/bin/env python3
"""Measures the page instance network on held-out generated scenes.

Scenes come from a seed the training never uses, with pages of the held-out
PDF manuals; each is drawn as a 1600-pixel photograph and decoded the way the
program's segmenter does (long side to S, grey padding, masks at 0.5, the
largest piece, small holes filled, scaled back). Each drawn page is matched
with the found page that overlaps it most; a page not found scores 0.
    /usr/bin/python3 evaluate.py runs/512/last.pt [scenes per kind] [S] [figures.json]
Prints one table row per kind (mean, 10th percentile and minimum IoU) and
writes them to evaluation_S.json unless given another file.
"""
import json
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

from net import MEAN, STD, PageNet  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402
from scenes import make_scene  # noqa: E402

KINDS = {
    "flat": dict(kind="flat"),
    "flat blank": dict(kind="flat", page_kind="blank"),
    "flat colourful": dict(kind="flat", page_kind="colourful"),
    "flat receipt or card": dict(kind="flat", page_kind=None),
    "curved": dict(kind="curved"),
    "crumpled": dict(kind="crumpled"),
    "spread (each page)": dict(kind="spread"),
}


def segment(net, photo, size):
    h, w = photo.shape[:2]
    r = min(size / h, size / w)
    tw, th = max(1, round(w * r)), max(1, round(h * r))
    scaled = cv2.resize(photo, (tw, th), interpolation=cv2.INTER_AREA if r < 1 else cv2.INTER_LINEAR)
    x = np.full((3, size, size), 114, np.float32)
    x[:, :th, :tw] = scaled[..., ::-1].transpose(2, 0, 1)
    with torch.no_grad():
        probs = torch.softmax(net(torch.from_numpy((x - MEAN) / STD)[None]), 1)[0].numpy()
    pages = []
    valid_area = tw * th
    for c in (1, 2):
        p = probs[c, :th, :tw]
        on = p >= 0.5
        if on.sum() < 64:
            continue
        count, labels, stats, _ = cv2.connectedComponentsWithStats(on.astype(np.uint8), connectivity=8)
        if count < 2:
            continue
        best = 1 + int(np.argmax(stats[1:, cv2.CC_STAT_AREA]))
        if stats[best, cv2.CC_STAT_AREA] < 0.025 * valid_area:
            continue
        mask = (labels == best).astype(np.uint8) * 255
        contours, hierarchy = cv2.findContours(mask, cv2.RETR_CCOMP, cv2.CHAIN_APPROX_NONE)
        for i, cnt in enumerate(contours):
            if hierarchy[0][i][3] != -1 and abs(cv2.contourArea(cnt)) <= 0.0025 * valid_area:
                cv2.drawContours(mask, contours, i, 255, -1)
        pages.append(cv2.resize(mask, (w, h), interpolation=cv2.INTER_NEAREST) > 0)
    return pages


def iou(a, b):
    union = (a | b).sum()
    return (a & b).sum() / union if union else 0.0


def main():
    checkpoint = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "runs", "512", "last.pt")
    per_kind = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 512
    torch.set_num_threads(1)
    net = PageNet()
    net.load_state_dict(torch.load(checkpoint)["model"])
    net.eval()
    pool = PagePool(PdfPages("heldout"), fresh=1.0)
    rows = {}
    page_counts = {}
    for name, kind_setup in KINDS.items():
        rng = np.random.default_rng([9036, len(rows)])
        scores = []
        wrong_count = 0
        for _ in range(per_kind):
            page_kind = kind_setup.get("page_kind")
            if name.startswith("flat receipt"):
                page_kind = ["receipt", "card"][int(rng.integers(2))]
            scene = make_scene(rng, 1600, pool, kind=kind_setup["kind"], page_kind=page_kind)
            found = segment(net, scene.image, size)
            truths = [scene.label == v for v in (1, 2) if (scene.label == v).any()]
            wrong_count += int(len(found) != len(truths))
            for t in truths:
                scores.append(max([iou(f, t) for f in found], default=0.0))
        s = np.array(scores)
        rows[name] = {"pages": len(s), "mean": float(s.mean()), "p10": float(np.percentile(s, 10)),
                      "min": float(s.min()), "share>=0.95": float((s >= 0.95).mean()),
                      "share>=0.97": float((s >= 0.97).mean()), "wrong page count": wrong_count}
        page_counts[name] = len(s)
        print(f"| {name} | {len(s)} | {s.mean():.4f} | {np.percentile(s, 10):.4f} | {s.min():.4f} | "
              f"{(s >= 0.97).mean():.2f} | {wrong_count} |", flush=True)
    out = sys.argv[4] if len(sys.argv) > 4 else os.path.join(HERE, f"evaluation_{size}.json")
    with open(out, "w") as f:
        json.dump(rows, f, indent=2)


if __name__ == "__main__":
    main()
