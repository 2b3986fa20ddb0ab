#!/usr/bin/env python3
"""Scores the black-level pair on a set of washed-out and dark pages
(../SETS.md, black.py) as the program applies it, at the page's size: the
photo divided by the light (the true light, or with --light an illumination
checkpoint or graph), then, where the gate's score is below 0, the map's
lift (q - k) / (1 - k) with k interpolated from its 20 x 20 cells, then the
tone curve. Per wash and per page kind of the dark pages:
- the gate: the share of pages it lifts;
- the ink: its mean brightness (luma, 0..255) over the clean page's ink,
  against the clean page under the same light and camera, before (no lift)
  and after; the paper's brightness and the contrast (paper less ink);
- colour: mean CIE76 delta E over the clean page's pictures, stamps and
  coloured print against the clean page, before and after (the issue's bar
  for the whole enhancement is 6);
- the map: its mean absolute error against the label, per cell; and the
  ink after the label's own lift (what a perfect pair would give).
    /usr/bin/python3 evaluate_black.py --set val runs/black/last.pt [out.json]
    /usr/bin/python3 evaluate_black.py --set test <folder of the two graphs> out.json
"""
import argparse
import json
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)
import black  # noqa: E402
import data  # noqa: E402
from contract import spread_field  # noqa: E402
from evaluate import TONE, lab, luma, masks, mean_se, predictor, share  # noqa: E402

SETS = {"val": (9713, False), "test": (9714, True)}  # seed, drawn from the pinned held-out text
PER_WASH = 40
DARK = 160
GATE = "black_level_gate_v1.onnx"
MAP = "black_level_map_v1.onnx"


def black_predictor(path):
    """(score, level 20 x 20) of an RGBA contract picture, from a checkpoint
    or a folder holding the two graphs."""
    if os.path.isdir(path):
        import parity
        gate = parity.Served(os.path.join(path, GATE), "image_rgba", (1, 320, 320, 4), 1)
        level = parity.Served(os.path.join(path, MAP), "image_rgba", (1, 320, 320, 4), 1600)
        return lambda x: (float(gate(x)[0]), level(x).reshape(20, 20, 4)[..., 0])
    from net import BlackLevel
    net = BlackLevel()
    net.load_state_dict(torch.load(path)["model"])
    net.eval()

    def run(x):
        with torch.no_grad():
            s, k = net.heads(torch.from_numpy(x[None]))
        return float(s[0, 0]), k[0].numpy()
    return run


def rgba(x):
    return np.concatenate([x, np.ones(x.shape[:2] + (1,), np.float32)], -1).astype(np.float32)


def render(photo, light, level=None):
    """The program's output bytes for a photo (0..1) under `light`, lifted
    by a 20 x 20 black level when one is given."""
    q = np.clip(photo / np.clip(light, 1e-7, 1.0), 0, 1)
    if level is not None:
        k = np.clip(spread_field(level[..., None], *photo.shape[:2]), 0, 0.5)
        q = np.clip((q - k) / (1 - k), 0, 1)
    return TONE[(q * 255).astype(np.int32)]


def light_of(model):
    """The light the program divides by: the truth, or the illumination
    model's field spread over the page."""
    if model is None:
        return lambda s: s["light"]
    field = predictor(model)
    return lambda s: spread_field(np.asarray(field(rgba(s["x"]))), *s["photo"].shape[:2])


def groups():
    """(name, wash) per group of the set, in the set's fixed order."""
    return [(w, w) for w in black.WASHES] + [("dark", "none")]


def score(predict, light_model, seed, heldout_text):
    data.pin_text(heldout_text)
    light_for = light_of(light_model)
    rows = []
    for gi, (group, wash) in enumerate(groups()):
        pool = data.pool(fresh=1.0)
        for i in range(DARK if wash == "none" else PER_WASH):
            rng = np.random.default_rng([seed, gi, i])
            kind = None
            while kind is None or (wash != "none" and kind == "blank"):
                kind = black.KINDS[rng.choice(len(black.KINDS), p=np.array(black.KIND_WEIGHTS) / sum(black.KIND_WEIGHTS))]
            s = black.sample(rng, pool, kind=kind, wash_kind=wash, clean=True)
            score_, level = predict(rgba(s["x"]))
            light = light_for(s)
            applied = score_ < 0
            shown = {"before": render(s["photo"], light),
                     "after": render(s["photo"], light, level if applied else None),
                     "oracle": render(s["photo"], light, s["k"]), "clean": render(s["clean_photo"], light)}
            y = black.luma(s["page"])
            ink = y < np.percentile(y, 90) - 0.35
            paper = cv2.erode(data.plain_paper((s["page"] * 255).astype(np.uint8)).astype(np.uint8),
                              np.ones((3, 3), np.uint8)).astype(bool)
            row = {"group": group, "wash": wash, "kind": s["kind"], "case": s["case"], "washed": s["washed"],
                   "score": score_, "applied": applied, "level_error": float(np.abs(level - s["k"]).mean()),
                   "label": float(s["k"].mean())}
            if ink.sum() >= 100 and paper.sum() >= 100:
                for name, img in shown.items():
                    y = luma(img.astype(np.float32))
                    row["ink_" + name] = float(y[ink].mean())
                    row["paper_" + name] = float(y[paper].mean())
            colour = masks((s["page"] * 255).astype(np.uint8))[1]
            if colour.sum() >= 200:
                reference = lab(shown["clean"])[colour]
                for name in ("before", "after"):
                    row["de_" + name] = float(np.linalg.norm(lab(shown[name])[colour] - reference, axis=-1).mean())
            rows.append(row)
    return rows


def summary(rows):
    inked = [r for r in rows if "ink_clean" in r]
    out = {"pages": len(rows), "lifted": share([r["applied"] for r in rows]),
           "level_error": mean_se([r["level_error"] for r in rows]), "label": mean_se([r["label"] for r in rows])}
    for name in ("before", "after", "oracle"):
        out["ink_error_" + name] = mean_se([abs(r["ink_" + name] - r["ink_clean"]) for r in inked])
    for name in ("before", "after", "oracle", "clean"):
        out["ink_" + name] = mean_se([r["ink_" + name] for r in inked])
        out["contrast_" + name] = mean_se([r["paper_" + name] - r["ink_" + name] for r in inked])
    for name in ("before", "after"):
        out["de_" + name] = mean_se([r["de_" + name] for r in rows if "de_" + name in r])
    out["paper_after_less_before"] = mean_se([r["paper_after"] - r["paper_before"] for r in inked])
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--set", choices=sorted(SETS), default="val")
    ap.add_argument("--light", help="divide by this illumination checkpoint's or graph's field, not the true light")
    ap.add_argument("model", help="black-level checkpoint, or a folder with the two graphs")
    ap.add_argument("out", nargs="?")
    args = ap.parse_args()
    torch.set_num_threads(1)
    cv2.setNumThreads(1)
    rows = score(black_predictor(args.model), args.light, *SETS[args.set])
    washed = [r for r in rows if r["washed"]]
    dark = [r for r in rows if not r["washed"]]
    result = {"set": args.set, "model": args.model, "light": args.light or "true",
              "washed": summary(washed), "dark": summary(dark),
              "washes": {w: summary([r for r in washed if r["wash"] == w]) for w in black.WASHES},
              "dark_kinds": {k: summary([r for r in dark if r["kind"] == k]) for k in black.KINDS},
              "cases": {c: {"washed": share([r["applied"] for r in washed if r["case"] == c]),
                            "dark": share([r["applied"] for r in dark if r["case"] == c])}
                        for c in data.CASES}}
    print(json.dumps(result, indent=1))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(result, f, indent=1)
        with open(os.path.splitext(args.out)[0] + ".scores.json", "w") as f:  # each page's score, for calibration
            json.dump([[r["group"], r["kind"], round(r["score"], 4)] for r in rows], f)


if __name__ == "__main__":
    main()
