#!/usr/bin/env python3
"""How much of the ink colour error is the light's overall level and colour,
which one picture cannot tell from the paper's tone: ink delta E on the
validation pages with the predicted field as it is, and scaled per channel
by the true field's page mean over the prediction's (the level given).
    /usr/bin/python3 tools/level_oracle.py runs/last.pt
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)
import evaluate  # noqa: E402
from evaluate import data, lab, masks, render  # noqa: E402


def main():
    predict = evaluate.predictor(sys.argv[1])
    seed, _ = evaluate.SETS["val"]
    plain, given = [], []
    for ci, case in enumerate(data.CASES):
        rng = np.random.default_rng([seed, ci])
        pool = data.pool(fresh=1.0)
        for _ in range(evaluate.PER_CASE):
            photo, unlit, light, _, _ = data.sample(rng, pool, case=case)
            field = np.clip(predict(data.rgba([photo])[0]), 1e-7, 1)
            _, colour = masks(unlit)
            if colour.sum() < 200:
                continue
            reference = lab(render(unlit, np.ones_like(field)))[colour]
            scaled = field * np.exp(np.log(light).mean((0, 1)) - np.log(field).mean((0, 1)))
            for out, field_used in ((plain, field), (given, scaled)):
                out.append(float(np.linalg.norm(lab(render(photo, field_used))[colour] - reference, axis=-1).mean()))
    for name, v in (("as predicted", plain), ("level given", given)):
        print(f"{name}: delta E {np.mean(v):.2f} +- {np.std(v, ddof=1) / np.sqrt(len(v)):.2f} (n {len(v)})")


if __name__ == "__main__":
    main()
