#!/usr/bin/env python3
"""Scores the illumination model on a set of lit pages (../SETS.md) as the
program renders them: photo / field (the field clamped to at most 1), then
the program's tone curve. Per lighting case and overall:
- paper spread: the 90th minus the 10th percentile of the paper's
  brightness (luma, 0..255), before (the photo) and after, and the share of
  pages whose paper varies by 8 or less after where it varied by 40 or more
  before;
- the probes (data.PROBES, lighting the run did not train on) apart;
- ink colour ("de_ink", the bar's figure): mean CIE76 delta E, over the
  pixels of colour pictures, stamps and coloured ink, between the colour of
  the ink around each pixel on the enhanced page and on the unlit page
  through the same tone curve (what the field is responsible for); with the
  light's true overall level and colour per page given (the error of the
  field's shape alone), and under the true light (what the camera leaves).
  Per pixel ("de_vs_unlit_toned", against the unlit page as drawn
  "de_vs_unlit_drawn"), as runs 1 to 4 were scored.
    /usr/bin/python3 evaluate.py --set val runs/last.pt   (its averaged weights if kept; --raw: as stepped)
    /usr/bin/python3 evaluate.py --set test ../shipped/ONNX/document_pipeline_v1/document_enhance_v1.onnx out.json
The black-level pair is scored by evaluate_black.py.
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

SETS = {"val": (9701, False), "test": (9702, True)}  # seed, drawn from the pinned held-out text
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


# The ink's colour is read over a neighbourhood of this many pixels (a
# Gaussian's sigma on the contract picture, about a 160th of the page), and
# over ink alone: per pixel, the camera's noise, which dividing by a dim light
# multiplies, outweighs the colour (under the true light of a shadowed page
# one pixel is off by ΔE 20 and more, the picture's colour by 1 or 2).
INK_SIGMA = 2.0


def ink_colour(img, ink):
    """Lab of `img` averaged over the ink near each pixel."""
    m = ink.astype(np.float32)
    near = cv2.GaussianBlur(m, (0, 0), INK_SIGMA)
    return cv2.GaussianBlur(lab(img) * m[..., None], (0, 0), INK_SIGMA) / np.maximum(near, 1e-6)[..., None]


def ink_de(img, reference, ink):
    """Mean CIE76 ΔE of the ink's colour (ink_colour) over `ink`."""
    return float(np.linalg.norm(ink_colour(img, ink) - ink_colour(reference, ink), axis=-1)[ink].mean())


def spread(img, mask):
    y = luma(img)[mask]
    return float(np.percentile(y, 90) - np.percentile(y, 10))


ROUGHNESS_SCALE = 1 / 40  # of the page's width


def roughness(field, mask):
    """How far the log field strays from itself blurred over a 40th of the
    page, over `mask`: a field that copies the page's text and rules into
    the light is rough where the light is not."""
    grey = np.log(np.clip(field, 1e-7, 1)).mean(-1)
    return float(np.abs(grey - cv2.GaussianBlur(grey, (0, 0), ROUGHNESS_SCALE * grey.shape[1]))[mask].mean())


def predictor(path, raw=False):
    if path.endswith(".onnx"):
        import parity
        served = parity.Served(path, "image_rgba", (1, 320, 320, 4), 320 * 320 * 4)
        return lambda x: served(x).reshape(320, 320, 4)[..., :3]
    from net import trained
    net = trained(path, raw)

    def run(x):
        with torch.no_grad():
            return net(torch.from_numpy(x[None])).numpy()[0, ..., :3]
    return run


def score(predict, seed, heldout_text):
    data.pin_text(heldout_text)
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
                   "field_error": float(np.abs(np.log(np.clip(field, 1e-7, 1)) - np.log(light)).mean()),
                   "roughness": roughness(field, paper), "light_roughness": roughness(light, paper),
                   # A field too dark blows the paper out to white, which evens it too:
                   # how much of it, and how far its tone moved.
                   "paper_blown": float(((luma(out) >= 254) & (luma(reference) < 250))[paper].mean()),
                   "paper_tone": float(luma(out)[paper].mean() - luma(reference)[paper].mean())}
            if colour.sum() >= 200:
                row["de_ink"] = ink_de(out, reference, colour)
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
                row["de_ink_level_given"] = ink_de(out_given, reference, colour)
                row["de_ink_true_light"] = ink_de(render(photo, light), reference, colour)
            rows.append(row)
    return rows


def mean_se(values, places=2):
    v = np.asarray(values, np.float64)
    if len(v) == 0:
        return None
    se = float(v.std(ddof=1) / np.sqrt(len(v))) if len(v) > 1 else 0.0
    return [round(float(v.mean()), places), round(se, places), len(v)]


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
            "paper_blown_where_before_ge40": mean_se([r["paper_blown"] for r in big], 3),
            "paper_tone_where_before_ge40": mean_se([r["paper_tone"] for r in big]),
            "de_ink": mean_se([r["de_ink"] for r in coloured]),
            "de_ink_le6": share([r["de_ink"] <= 6 for r in coloured]),
            "de_ink_level_given": mean_se([r["de_ink_level_given"] for r in coloured]),
            "de_ink_true_light": mean_se([r["de_ink_true_light"] for r in coloured]),
            "de_vs_unlit_toned": mean_se([r["de_tone"] for r in coloured]),
            "de_vs_unlit_drawn": mean_se([r["de_drawn"] for r in coloured]),
            "de_photo_vs_unlit": mean_se([r["de_photo"] for r in coloured]),
            "de_toned_le6": share([r["de_tone"] <= 6 for r in coloured]),
            "de_level_given": mean_se([r["de_level_given"] for r in coloured]),
            "log_field_error": mean_se([r["field_error"] for r in rows]),
            "roughness_over_paper": mean_se([r["roughness"] for r in rows], 4),
            "light_roughness_over_paper": mean_se([r["light_roughness"] for r in rows], 4)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--set", choices=sorted(SETS), default="val")
    ap.add_argument("model")
    ap.add_argument("out", nargs="?")
    ap.add_argument("--rows", help="also write each page's figures here, for paired comparisons")
    ap.add_argument("--raw", action="store_true", help="a checkpoint's weights as last stepped, not their average")
    args = ap.parse_args()
    torch.set_num_threads(1)
    cv2.setNumThreads(1)
    rows = score(predictor(args.model, args.raw), *SETS[args.set])
    trained = [r for r in rows if r["case"] in data.CASES]
    result = {"set": args.set, "model": os.path.basename(args.model), "raw": args.raw, "all": summary(trained),
              "cases": {c: summary([r for r in rows if r["case"] == c]) for c in data.CASES + data.PROBES},
              "kinds": {k: summary([r for r in trained if r["kind"] == k]) for k in data.KINDS}}
    print(json.dumps(result, indent=1))
    for path, what in ((args.out, result), (args.rows, rows)):
        if path:
            with open(path, "w") as f:
                json.dump(what, f, indent=1)


if __name__ == "__main__":
    main()
