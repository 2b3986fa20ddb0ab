#!/usr/bin/env python3
"""Scores the illumination model on a set of lit pages (../SETS.md) as the
program renders them: photo / field (the field clamped to at most 1), then
the program's tone curve. Per lighting case and overall:
- paper spread: the 90th minus the 10th percentile of the paper's
  brightness (luma, 0..255), before (the photo) and after, and the share of
  pages whose paper varies by 8 or less after where it varied by 40 or more
  before;
- the probes (data.PROBES, lighting the run did not train on) apart;
- ink colour: mean CIE76 delta E, over the pixels of colour pictures,
  stamps and coloured ink, between the enhanced page and the unlit page
  through the same tone curve (what the field is responsible for), and the
  unlit page as drawn (the tone curve's own change included); and with the
  light's true overall level and colour per page given, the error of the
  field's shape alone.
    /usr/bin/python3 evaluate.py --set val runs/last.pt
    /usr/bin/python3 evaluate.py --set test ../shipped/ONNX/document_pipeline_v1/document_enhance_v1.onnx out.json
With --black <black-level checkpoint or folder of the two graphs>, the
black-level pair on pages half of which are washed out: the gate's
decisions per class, the map's error, and the ink's darkness after the
whole enhancement against the page as drawn before washing.
"""
import argparse
import json
import os
import re
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)
import data  # noqa: E402
import pages  # noqa: E402

SETS = {"val": (9701, False), "test": (9702, True)}  # seed, drawn from the pinned held-out text
BLACK_SEED = 10  # added to a set's seed for its washed-out pages
PER_CASE = 40
ENHANCER = os.path.join(HERE, "..", "..", "doc-imaging", "smart_document_enhancer.cpp")


def tone_curve():
    """The program's last step on every channel, read from its source."""
    text = open(ENHANCER).read()
    body = re.search(r"enhanceToneCurve = \{(.*?)\};", text, re.S).group(1)
    curve = np.array([int(v) for v in re.findall(r"\d+", body)], np.uint8)
    assert len(curve) == 256
    return curve


TONE = tone_curve()


def render(photo, field):
    q = np.clip(photo.astype(np.float32) / 255.0 / np.clip(field, 1e-7, 1.0), 0, 1)
    return TONE[(q * 255).astype(np.int32)]


def luma(img):
    return img.astype(np.float32) @ np.array([0.299, 0.587, 0.114], np.float32)


def lab(img):
    return cv2.cvtColor(img.astype(np.float32) / 255.0, cv2.COLOR_RGB2LAB)


def masks(unlit):
    """Paper: the page's commonest colour and what lies near it; colour: ink
    of clear chroma (pictures, stamps, coloured print), edges left out."""
    paper = data.plain_paper(unlit)
    L = lab(unlit)
    chroma = np.hypot(L[..., 1], L[..., 2])
    colour = ((chroma > 25) & ~paper).astype(np.uint8)
    k = np.ones((3, 3), np.uint8)
    return cv2.erode(paper.astype(np.uint8), k).astype(bool), cv2.erode(colour, k).astype(bool)


def spread(img, mask):
    y = luma(img)[mask]
    return float(np.percentile(y, 90) - np.percentile(y, 10))


def predictor(path):
    if path.endswith(".onnx"):
        import parity
        served = parity.Served(path, "image_rgba", (1, 320, 320, 4), 320 * 320 * 4)
        return lambda x: served(x).reshape(320, 320, 4)[..., :3]
    from net import Illumination
    ck = torch.load(path)
    net = Illumination(cells=(ck.get("config") or {}).get("cells", 40))
    net.load_state_dict(ck["model"])
    net.eval()

    def run(x):
        with torch.no_grad():
            return net(torch.from_numpy(x[None])).numpy()[0, ..., :3]
    return run


def black_predictor(path):
    """(score, level 20 x 20) of an RGBA contract picture."""
    if os.path.isdir(path):
        import parity
        gate = parity.Served(os.path.join(path, "black_level_gate_v1.onnx"), "image_rgba", (1, 320, 320, 4), 1)
        level = parity.Served(os.path.join(path, "black_level_map_v1.onnx"), "image_rgba", (1, 320, 320, 4), 1600)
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


def score_black(predict, black, seed, heldout_text):
    if heldout_text:
        pages.pin_heldout_text(True)
    rows = []
    for ci, case in enumerate(data.CASES):
        rng = np.random.default_rng([seed + BLACK_SEED, ci])
        pool = data.pool(fresh=1.0)
        for _ in range(PER_CASE):
            photo, unlit, _, kind, _, level = data.sample(rng, pool, case=case, wash=True)
            x = data.rgba([photo])[0]
            field = np.clip(predict(x), 1e-7, 1.0)
            s, k = black(x)
            q = np.clip(photo.astype(np.float32) / 255.0 / field, 0, 1)
            if s < 0:
                kk = cv2.resize(np.clip(k, 0, 0.5), (320, 320), interpolation=cv2.INTER_LINEAR)[..., None]
                q = np.clip((q - kk) / (1 - kk), 0, 1)
            out = TONE[(q * 255).astype(np.int32)]
            washed = bool(level.max() > 0)
            # The page before washing: the ink the user printed.
            drawn = np.clip(255.0 - (255.0 - unlit.astype(np.float32)) / (1 - cv2.resize(
                level, (320, 320), interpolation=cv2.INTER_LINEAR)[..., None]), 0, 255).astype(np.uint8)
            ink = luma(drawn) < 100
            row = {"case": case, "kind": kind, "washed": washed, "applied": s < 0,
                   "level_error": float(np.abs(k - level).mean()) if washed else None}
            if ink.sum() >= 100:
                row["ink_after"] = float(luma(out)[ink].mean())
                row["ink_drawn"] = float(luma(TONE[drawn])[ink].mean())
            rows.append(row)
    return rows


def black_summary(rows):
    out = {}
    for name, washed in (("washed", True), ("dark_ink", False)):
        part = [r for r in rows if r["washed"] == washed]
        out[name] = {"applied": share([r["applied"] for r in part]),
                     "ink_after": mean_se([r["ink_after"] for r in part if "ink_after" in r]),
                     "ink_drawn": mean_se([r["ink_drawn"] for r in part if "ink_drawn" in r])}
    out["washed"]["level_error"] = mean_se([r["level_error"] for r in rows if r["washed"]])
    return out


def score(predict, seed, heldout_text):
    if heldout_text:
        pages.pin_heldout_text(True)
    rows = []
    for ci, case in enumerate(data.CASES + data.PROBES):
        rng = np.random.default_rng([seed, ci])
        pool = data.pool(fresh=1.0)
        for _ in range(PER_CASE):
            photo, unlit, light, kind, _ = data.sample(rng, pool, case=case)
            x = data.rgba([photo])[0]
            field = predict(x)
            out, reference = render(photo, field), render(unlit, np.ones_like(field))
            paper, colour = masks(unlit)
            row = {"case": case, "kind": kind, "before": spread(photo, paper), "after": spread(out, paper),
                   "unlit": spread(reference, paper),
                   "field_error": float(np.abs(np.log(np.clip(field, 1e-7, 1)) - np.log(light)).mean())}
            if colour.sum() >= 200:
                row["de_tone"] = float(np.linalg.norm(lab(out)[colour] - lab(reference)[colour], axis=-1).mean())
                row["de_drawn"] = float(np.linalg.norm(lab(out)[colour] - lab(unlit)[colour], axis=-1).mean())
                row["de_photo"] = float(np.linalg.norm(lab(photo)[colour] - lab(unlit)[colour], axis=-1).mean())
                # The light's overall level and colour given: what is left is
                # the field's shape, apart from the part one picture cannot
                # tell from the paper's tone.
                given = field * np.exp(np.log(light).mean((0, 1)) - np.log(np.clip(field, 1e-7, 1)).mean((0, 1)))
                out_given = render(photo, given)
                row["de_level_given"] = float(np.linalg.norm(lab(out_given)[colour] - lab(reference)[colour],
                                                             axis=-1).mean())
            rows.append(row)
    return rows


def mean_se(values):
    v = np.asarray(values, np.float64)
    if len(v) == 0:
        return None
    return [round(float(v.mean()), 2), round(float(v.std(ddof=1) / np.sqrt(len(v))) if len(v) > 1 else 0.0, 2), len(v)]


def share(flags):
    n = len(flags)
    if n == 0:
        return None
    p = float(np.mean(flags))
    return [round(p, 3), round(float(np.sqrt(p * (1 - p) / n)), 3), n]


def summary(rows):
    big = [r for r in rows if r["before"] >= 40]
    coloured = [r for r in rows if "de_tone" in r]
    return {"pages": len(rows), "spread_before": mean_se([r["before"] for r in rows]),
            "spread_after": mean_se([r["after"] for r in rows]), "spread_unlit": mean_se([r["unlit"] for r in rows]),
            "after_le8_where_before_ge40": share([r["after"] <= 8 for r in big]),
            "after_where_before_ge40": mean_se([r["after"] for r in big]),
            "de_vs_unlit_toned": mean_se([r["de_tone"] for r in coloured]),
            "de_vs_unlit_drawn": mean_se([r["de_drawn"] for r in coloured]),
            "de_photo_vs_unlit": mean_se([r["de_photo"] for r in coloured]),
            "de_toned_le6": share([r["de_tone"] <= 6 for r in coloured]),
            "de_level_given": mean_se([r["de_level_given"] for r in coloured]),
            "log_field_error": mean_se([r["field_error"] for r in rows])}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--set", choices=sorted(SETS), default="val")
    ap.add_argument("--black", help="score this black-level checkpoint or folder of graphs instead")
    ap.add_argument("model")
    ap.add_argument("out", nargs="?")
    args = ap.parse_args()
    torch.set_num_threads(1)
    cv2.setNumThreads(1)
    if args.black:
        rows = score_black(predictor(args.model), black_predictor(args.black), *SETS[args.set])
        result = {"set": args.set, "model": os.path.basename(args.black), "all": black_summary(rows),
                  "cases": {c: black_summary([r for r in rows if r["case"] == c]) for c in data.CASES}}
    else:
        rows = score(predictor(args.model), *SETS[args.set])
        trained = [r for r in rows if r["case"] in data.CASES]
        result = {"set": args.set, "model": os.path.basename(args.model), "all": summary(trained),
                  "cases": {c: summary([r for r in rows if r["case"] == c]) for c in data.CASES + data.PROBES},
                  "kinds": {k: summary([r for r in trained if r["kind"] == k]) for k in data.KINDS}}
    print(json.dumps(result, indent=1))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
