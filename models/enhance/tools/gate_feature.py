#!/usr/bin/env python3
"""How far one plain feature tells washed-out pages from dark ones on the
validation set of evaluate_black.py: the darkest half per cent of the
page's brightness over its 90th percentile, with the best single threshold,
on the contract picture and on the page at its size divided by the true
light. What the contract's size costs the gate, before any network.
    /usr/bin/python3 tools/gate_feature.py
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)
import black  # noqa: E402
import data  # noqa: E402
import evaluate_black  # noqa: E402


def darkness(img):
    y = black.luma(img.astype(np.float32))
    return np.percentile(y, 0.5) / max(np.percentile(y, 90), 1e-3)


def main():
    seed = evaluate_black.SETS["val"][0]
    washed, feats = [], []
    for gi, (_, wash) in enumerate(evaluate_black.groups()):
        pool = data.pool(fresh=1.0)
        for i in range(evaluate_black.DARK if wash == "none" else evaluate_black.PER_WASH):
            rng = np.random.default_rng([seed, gi, i])
            kind = None
            while kind is None or (wash != "none" and kind == "blank"):
                kind = black.KINDS[rng.choice(len(black.KINDS), p=np.array(black.KIND_WEIGHTS) / sum(black.KIND_WEIGHTS))]
            s = black.sample(rng, pool, kind=kind, wash_kind=wash)
            washed.append(s["washed"])
            feats.append((darkness(s["x"]), darkness(np.clip(s["photo"] / s["light"], 0, 1))))
    w, f = np.array(washed), np.array(feats)
    for j, name in enumerate(("contract picture", "page at its size, true light divided")):
        best = max(((f[:, j] > t) == w).mean() for t in np.unique(f[:, j]))
        print(f"{name}: best single-threshold accuracy {best:.3f} (n {len(w)})")


if __name__ == "__main__":
    main()
