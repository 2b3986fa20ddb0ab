#!/usr/bin/env python3
"""Where the ink colour error comes from: ink delta E on validation pages
with the predicted field and with fields built from it and the truth, each
changing one thing: the truth itself, the truth at coarse resolution, the
prediction with the truth's chroma, the prediction made grey, and the log
error of the field over colour ink against plain paper.
    /usr/bin/python3 tools/field_oracle.py runs/last.pt [pages per case]
"""
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)
import evaluate  # noqa: E402
from evaluate import data, lab, masks, render, spread  # noqa: E402


def coarse(field, cells):
    small = cv2.resize(field, (cells, cells), interpolation=cv2.INTER_AREA)
    return cv2.resize(small, field.shape[1::-1], interpolation=cv2.INTER_LINEAR)


def with_chroma(luma_of, chroma_of):
    """Each channel: the first field's mean log level plus the second's
    channel deviations from its own mean."""
    a, b = np.log(luma_of), np.log(chroma_of)
    return np.exp(a.mean(-1, keepdims=True) + b - b.mean(-1, keepdims=True))


def main():
    predict = evaluate.predictor(sys.argv[1])
    per_case = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    seed, heldout = evaluate.SETS["val"]
    data.pin_text(heldout)
    variants = ("predicted", "truth", "truth 40x40", "truth 20x20", "truth 10x10", "pred, true chroma",
                "pred grey", "true level, pred chroma", "pred 20x20",
                "pred, true page colour", "pred, true page level", "truth, page colour off by pred's")
    de = {v: [] for v in variants}
    sp = {v: [] for v in variants}
    err_colour, err_paper, bias_colour = [], [], []
    for ci, case in enumerate(data.CASES):
        rng = np.random.default_rng([seed, ci])
        pool = data.pool(fresh=1.0)
        for _ in range(per_case):
            photo, unlit, light, _, _ = data.sample(rng, pool, case=case)
            field = np.clip(predict(data.rgba([photo])[0]), 1e-7, 1)
            paper, colour = masks(unlit)
            fields = {"predicted": field, "truth": light, "truth 40x40": coarse(light, 40),
                      "truth 20x20": coarse(light, 20), "truth 10x10": coarse(light, 10),
                      "pred, true chroma": with_chroma(field, light),
                      "pred grey": with_chroma(field, np.ones_like(field)),
                      "true level, pred chroma": with_chroma(light, field), "pred 20x20": coarse(field, 20),
                      "pred, true page colour": field * np.exp(np.log(light).mean((0, 1)) - np.log(field).mean((0, 1))),
                      "pred, true page level": field * np.exp(np.log(light).mean() - np.log(field).mean()),
                      "truth, page colour off by pred's": light * np.exp(np.log(field).mean((0, 1)) - np.log(light).mean((0, 1)))}
            reference = render(unlit, np.ones_like(field))
            for name, f in fields.items():
                out = render(photo, np.clip(f, 1e-7, 1))
                if paper.sum() > 200:
                    sp[name].append(spread(out, paper))
                if colour.sum() >= 200:
                    de[name].append(float(np.linalg.norm(lab(out)[colour] - lab(reference)[colour], axis=-1).mean()))
            if colour.sum() >= 200:
                e = np.log(field) - np.log(light)
                err_colour.append(float(np.abs(e[colour]).mean()))
                bias_colour.append(float(e[colour].mean()))
                err_paper.append(float(np.abs(e[paper]).mean()) if paper.sum() > 200 else np.nan)
    for name in variants:
        d, s = np.array(de[name]), np.array(sp[name])
        print(f"{name:26s} dE {d.mean():5.2f} +- {d.std(ddof=1) / np.sqrt(len(d)):.2f} (n {len(d)})   "
              f"paper spread {s.mean():5.2f} +- {s.std(ddof=1) / np.sqrt(len(s)):.2f} (n {len(s)})")
    print(f"|log field error| over colour ink {np.mean(err_colour):.3f}, over paper {np.nanmean(err_paper):.3f}; "
          f"mean signed error over colour ink {np.mean(bias_colour):+.3f}")


if __name__ == "__main__":
    main()
