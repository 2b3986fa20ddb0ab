#!/usr/bin/env python3
"""Scores a checkpoint or a shipped graph on one of the fixed sets.

Per warp kind, over its pages: for bent pages, how straight the flat page's
text lines come out (per line the largest distance of the line from a
straight line, and from level, in page heights; a line counts as straight
within 0.5 % of the height), after one pass and after two, beside the bent
input; for flat pages, the largest movement of the grid (the x part in page
widths, the y part in page heights; a page passes within 1 %). Every mean
comes with its standard error over pages, every proportion p over n with
sqrt(p(1 - p) / n).
    /usr/bin/python3 evaluate.py --set val runs/last.pt [out.json]
    /usr/bin/python3 evaluate.py --set test <graph.onnx> [out.json]
Sets (../SETS.md): val, seed 9801, the held-out manuals and the training
text, 40 pages a kind; test, seed 9802, the test manuals and the pinned
held-out text, 60 pages a kind, frozen before the first run.
"""
import argparse
import json
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import pages  # noqa: E402

SETS = {"val": dict(seed=9801, split="heldout", per_kind=40, pinned=False),
        "test": dict(seed=9802, split="test", per_kind=60, pinned=True)}
STRAIGHT = 0.005
STILL = 0.01


def scenes(name, per_kind=0):
    """The set's scenes, each from its own stream, each page drawn fresh;
    `per_kind` takes only the first so many of each kind."""
    chosen = SETS[name]
    if chosen["pinned"]:
        pages.pin_heldout_text(True)
    pdf = pages.PdfPages(chosen["split"])
    if not len(pdf):
        raise SystemExit(f"no rendered {chosen['split']} manual pages: run models/common/render_pdfs.py")
    for k, kind in enumerate(data.KINDS):
        for i in range(min(per_kind or chosen["per_kind"], chosen["per_kind"])):
            rng = np.random.default_rng([chosen["seed"], k, i])
            yield data.sample(rng, pages.PagePool(pdf, fresh=1.0, size=1), kind)


def predictor(path, threads=2, live=False):
    """`live`: the checkpoint's own weights instead of their average."""
    if path.endswith(".onnx"):
        import parity
        served = parity.Served(path, "image_rgba", (1, 320, 320, 4), 320 * 320 * 2)
        return lambda x: served(data.rgba([x])).reshape(320, 320, 2)
    from net import build
    ck = torch.load(path)
    net = build(ck.get("config") or {})
    net.load_state_dict(ck["model"] if live else (ck.get("ema") or ck["model"]))
    net.eval()
    torch.set_num_threads(threads)

    def run(x):
        with torch.no_grad():
            return net(torch.from_numpy(data.rgba([x])))[0].numpy()
    return run


def mean_se(v):
    v = np.asarray(v, np.float64)
    if not len(v):
        return None, None
    return float(v.mean()), float(v.std(ddof=1) / np.sqrt(len(v))) if len(v) > 1 else 0.0


def share(flags):
    n = len(flags)
    p = float(np.mean(flags)) if n else 0.0
    return {"p": p, "se": float(np.sqrt(p * (1 - p) / n)) if n else None, "n": n}


def page_lines(field, s, lines):
    dev = data.line_deviation(field, s["d"], lines)
    if not dev:
        return None
    bend = np.array([b for b, _ in dev])
    level = np.array([lv for _, lv in dev])
    return {"median_bend": float(np.median(bend)), "straight": float(np.mean(bend <= STRAIGHT)),
            "median_level": float(np.median(level)), "level": float(np.mean(level <= STRAIGHT))}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--set", choices=sorted(SETS), default="val")
    ap.add_argument("model")
    ap.add_argument("out", nargs="?")
    ap.add_argument("--per-kind", type=int, default=0, help="score only the first N scenes of each kind")
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--live", action="store_true", help="the checkpoint's weights, not their running average")
    args = ap.parse_args()
    predict = predictor(args.model, args.threads, args.live)
    identity = data.forward(None)
    per = {k: {"input": [], "pass1": [], "pass2": [], "moved": [], "error": []} for k in data.KINDS}
    for s in scenes(args.set, args.per_kind):
        kind = s["kind"]
        first = predict(s["x"])
        second = predict(data.contract(data.straighten(s["photo"], first)))
        both = data.compose(first, second)
        per[kind]["error"].append(float(np.abs(first - s["grid"]).mean()))
        if kind == "flat":
            per[kind]["moved"].append(max(float(np.abs(first - identity).max()), float(np.abs(both - identity).max())))
            continue
        lines = data.text_lines(s["page"])
        for name, field in (("input", identity), ("pass1", first), ("pass2", both)):
            got = page_lines(field, s, lines)
            if got:
                per[kind][name].append(got)
    report = {"set": args.set, "model": os.path.basename(args.model), "weights": "live" if args.live else "average",
              "kinds": {}}
    for kind, got in per.items():
        entry = {"n": len(got["error"]), "grid_error_mean": mean_se(got["error"])}
        if kind == "flat":
            moved = np.array(got["moved"])
            entry.update({"still_within_1pct": share(moved <= STILL), "largest_move": float(moved.max()),
                          "median_move": float(np.median(moved))})
        else:
            for name in ("input", "pass1", "pass2"):
                rows = got[name]
                entry[name] = {"pages": len(rows),
                               "straight_lines": mean_se([r["straight"] for r in rows]),
                               "median_bend": mean_se([r["median_bend"] for r in rows]),
                               "level_lines": mean_se([r["level"] for r in rows]),
                               "pages_median_bend_within": share([r["median_bend"] <= STRAIGHT for r in rows])}
        report["kinds"][kind] = entry
    text = json.dumps(report, indent=1)
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
