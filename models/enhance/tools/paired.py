#!/usr/bin/env python3
"""Two graphs scored on the same pages (evaluate.py --rows), compared page
by page: the mean difference (second less first) and its standard error,
for the figures the bars are read from. The pages are drawn from the same
seeds, so the pairs cancel most of what the pages themselves vary by.
    /usr/bin/python3 tools/paired.py <rows of the first> <rows of the second>
"""
import json
import sys

import numpy as np

# (name, which rows, the figure of a row); "big" are the pages whose paper
# varies by 40 or more before.
FIGURES = (("paper spread after where >= 40", "big", lambda r: r["after"]),
           ("<= 8 where >= 40 (share)", "big", lambda r: float(r["after"] <= 8)),
           ("paper blown where >= 40", "big", lambda r: r["paper_blown"]),
           ("paper tone where >= 40", "big", lambda r: r["paper_tone"]),
           ("paper tone off (either way)", "big", lambda r: abs(r["paper_tone"])),
           ("ink dE", "ink", lambda r: r["de_ink"]),
           ("ink dE, level given", "ink", lambda r: r["de_ink_level_given"]))


def paired(first, second):
    """{figure: (first's mean, second's mean, mean difference, its SE, n)}."""
    if len(first) != len(second) or any(a["case"] != b["case"] for a, b in zip(first, second)):
        raise SystemExit("the two files were not scored on the same pages")
    chosen = {"big": lambda r: r["before"] >= 40 and r["case"] != "fingers",
              "ink": lambda r: "de_ink" in r and r["case"] != "fingers"}
    out = {}
    for name, rows, figure in FIGURES:
        pairs = [(figure(a), figure(b)) for a, b in zip(first, second) if chosen[rows](a)]
        a, b = np.array(pairs).T
        d = b - a
        out[name] = (a.mean(), b.mean(), d.mean(), d.std(ddof=1) / np.sqrt(len(d)), len(d))
    return out


def main():
    first, second = (json.load(open(p)) for p in sys.argv[1:3])
    for name, (a, b, d, se, n) in paired(first, second).items():
        print(f"{name:34s} {a:8.3f} -> {b:8.3f}   {d:+.3f} ± {se:.3f}  (n {n})")


if __name__ == "__main__":
    main()
