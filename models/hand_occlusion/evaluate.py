#!/usr/bin/env python3
"""Scores the finger mask on a held-out set of drawn book pages (sets.json):
per skin band, the overlap (IoU) of the mask the program takes (the answer
above 0.05, combineCleanupMasks) with the drawn fingers, as the mean over
pages with its standard error and n; on pages without fingers, the share
whose mask is not empty and the mean share of the page it covers.

    /usr/bin/python3 evaluate.py --set val runs/last.pt [out.json] [--sweep]
    /usr/bin/python3 evaluate.py --set test <graph.onnx> test_scores.json

A checkpoint is scored through PyTorch (its running average; its chance
above one half), a graph through the program's ONNX Runtime (above 0.05).
--sweep (validation only) also scores the checkpoint's chance at other
thresholds: the one with the best worst band is the calibration export.py
keeps in the graph.
The set is drawn once into ../.cache/hand_occlusion/<set>_<seed>.npz and checked against
the labels' digest in sets.json.
"""
import argparse
import hashlib
import json
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import data  # noqa: E402
import hands  # noqa: E402
import pages  # noqa: E402

CACHE = os.path.join(HERE, "..", ".cache", "hand_occlusion")
PROGRAM_THRESHOLD = 0.05
SWEEP = (0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8)


def definition(name):
    with open(os.path.join(HERE, "sets.json")) as f:
        return json.load(f)[name]


def draw_set(name):
    """The set's pages in order: every band's pages, then those without
    fingers; page i drawn from its own stream default_rng([seed, i])."""
    d = definition(name)
    if d.get("pinned_text"):
        pages.pin_heldout_text(True)
    pdf = pages.PdfPages(d["manuals"])
    if not len(pdf):
        raise SystemExit(f"no rendered {d['manuals']} pages: run ../common/render_pdfs.py")
    plan = [b for b in hands.BAND_NAMES for _ in range(d["per_band"])] + ["none"] * d["none"]
    xs, ys, bands = [], [], []
    for i, band in enumerate(plan):
        rng = np.random.default_rng([d["seed"], i])
        x, y, meta = data.sample(rng, data.pool_for(pdf), None if band == "none" else band, band != "none")
        xs.append((x[..., :3] * 255 + 0.5).astype(np.uint8))
        ys.append(y)
        bands.append(meta["band"])
    return np.stack(xs), np.stack(ys), np.array(bands)


def digest(labels):
    return hashlib.sha256(np.ascontiguousarray(labels).tobytes()).hexdigest()[:16]


def load_set(name):
    # Named by its seed: a set drawn again under new seeds never meets the old drawing.
    path = os.path.join(CACHE, f"{name}_{definition(name)['seed']}.npz")
    if not os.path.exists(path):
        os.makedirs(CACHE, exist_ok=True)
        x, y, bands = draw_set(name)
        np.savez_compressed(path, x=x, y=y, bands=bands)
    got = np.load(path)
    x, y, bands = got["x"], got["y"], got["bands"]
    kept = definition(name).get("labels")
    if kept and kept != digest(y):
        raise SystemExit(f"the {name} set drawn here differs from the frozen one ({digest(y)} != {kept})")
    return x, y, bands


def inputs(x8):
    x = x8.astype(np.float32) / 255.0
    return np.concatenate([x, np.ones(x.shape[:-1] + (1,), np.float32)], -1)


def answers(model, x8):
    """For every page (N x 320 x 320): a graph's answer, or a checkpoint's
    uncalibrated chance."""
    out = []
    if model.endswith(".onnx"):
        import parity
        served = parity.Served(model, "image_rgba", (1, 320, 320, 4), 320 * 320)
        for k in range(len(x8)):
            out.append(served(inputs(x8[k:k + 1])).reshape(320, 320))
        served.process.stdin.close()
        return np.stack(out)
    import torch
    from net import build
    torch.set_num_threads(int(os.environ.get("EVAL_THREADS", "1")))
    ck = torch.load(model)
    net = build(ck.get("config") or {})
    net.load_state_dict(ck.get("ema") or ck["model"])
    net.eval()
    with torch.no_grad():
        for k in range(0, len(x8), 16):
            out.append(torch.sigmoid(net.logits(torch.from_numpy(inputs(x8[k:k + 16])))).numpy()[:, 0])
    return np.concatenate(out)


def mean_se(values):
    v = np.asarray(values, np.float64)
    return float(v.mean()), float(v.std(ddof=1) / np.sqrt(len(v))) if len(v) > 1 else 0.0


def score(p, y, bands, threshold):
    hit = p > threshold
    truth = y > 0
    result = {}
    for band in hands.BAND_NAMES:
        k = bands == band
        inter = (hit[k] & truth[k]).sum(axis=(1, 2))
        union = (hit[k] | truth[k]).sum(axis=(1, 2))
        iou = inter / np.maximum(union, 1)
        m, se = mean_se(iou)
        result[band] = {"iou": round(m, 4), "se": round(se, 4), "n": int(k.sum()),
                        "pixel_iou": round(float(inter.sum() / max(union.sum(), 1)), 4),
                        "worst": round(float(iou.min()), 4)}
    k = bands == "none"
    area = hit[k].mean(axis=(1, 2))
    touched = float((area > 0).mean())
    result["none"] = {"n": int(k.sum()), "nonempty": round(touched, 4),
                      "nonempty_se": round(float(np.sqrt(touched * (1 - touched) / max(k.sum(), 1))), 4),
                      "mean_area": round(float(area.mean()), 5), "max_area": round(float(area.max()), 5)}
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--set", choices=("val", "test"), required=True)
    ap.add_argument("model")
    ap.add_argument("out", nargs="?")
    ap.add_argument("--sweep", action="store_true")
    ap.add_argument("--digest", action="store_true", help="print the set's label digest (to freeze it)")
    args = ap.parse_args()
    x, y, bands = load_set(args.set)
    if args.digest:
        print(args.set, digest(y), len(y))
        return
    p = answers(args.model, x)
    # A graph is read at the program's threshold; a checkpoint's chance at
    # one half (export.py moves the chosen threshold onto the program's).
    threshold = PROGRAM_THRESHOLD if args.model.endswith(".onnx") else 0.5
    report = {"set": args.set, "model": os.path.basename(args.model), "threshold": threshold,
              "scores": score(p, y, bands, threshold)}
    if args.sweep:
        if args.set != "val":
            raise SystemExit("thresholds are chosen on the validation set only")
        if args.model.endswith(".onnx"):
            raise SystemExit("sweep a checkpoint: its answer is the uncalibrated chance")
        report["sweep"] = {}
        for t in SWEEP:
            s = score(p, y, bands, t)
            report["sweep"][str(t)] = {"mean_iou": round(float(np.mean([s[b]["iou"] for b in hands.BAND_NAMES])), 4),
                                       "min_band_iou": min(s[b]["iou"] for b in hands.BAND_NAMES),
                                       "none_nonempty": s["none"]["nonempty"]}
    print(json.dumps(report, indent=1))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(report, f, indent=1)


if __name__ == "__main__":
    main()
