#!/usr/bin/env python3
"""Measures ways of averaging a network's run on each photo with its run on
the photo's mirror (net.combined) without running the network again for
each: both runs' logits at S/2 are kept once per set and checkpoint under
.cache/mirror_views, then each form is decoded and scored as evaluate.py
does (same photos, same decoding, same table).
    /usr/bin/python3 mirror_forms.py [--set val] [--size 640] checkpoint form[:share,clear,whole]...
e.g. mirror_forms.py --set val runs/512-640/ink_step20124.pt page paired agreed:0.3,0.75,1
"""
import argparse
import hashlib
import os
import sys

import numpy as np
import torch
import torch.nn.functional as F

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import evaluate  # noqa: E402
from net import averaged, class_probabilities, content_extent, mirror_columns, trained_net  # noqa: E402


class Kept:
    """Stands in for a Mirrored network in evaluate.measure: returns the log
    of the combined probabilities of the next photo's kept runs."""

    def __init__(self, files, form, rule):
        self.files = iter(files)
        self.form = form
        self.rule = rule

    def __call__(self, x):
        size = x.shape[-1]
        last_col = content_extent(x)[0][0]
        halves = torch.from_numpy(np.load(next(self.files)))
        p, q = (class_probabilities(F.interpolate(h[None], size=(size, size), mode="bilinear",
                                                  align_corners=False)) for h in halves)
        q = mirror_columns(q, last_col)
        return torch.log(torch.clamp(averaged(p, q, size, last_col, self.form, **self.rule), min=1e-8))


class Keeping:
    """Runs the network on the photo and its mirror and keeps both S/2
    logits in a file per photo; returns the plain run's logits."""

    def __init__(self, net, folder):
        self.net = net
        self.folder = folder
        self.count = 0

    def __call__(self, x):
        last_col = content_extent(x)[0][0]
        halves = torch.cat([self.net.half(x), self.net.half(mirror_columns(x, last_col))])
        np.save(os.path.join(self.folder, f"{self.count:04d}.npy"), halves.numpy())
        self.count += 1
        return F.interpolate(halves[:1], size=x.shape[-2:], mode="bilinear", align_corners=False)


def parse_form(text):
    form, _, values = text.partition(":")
    rule = dict(zip(("share", "clear", "whole"), (float(v) for v in values.split(",")))) if values else {}
    return form, rule


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoint")
    ap.add_argument("forms", nargs="+")
    ap.add_argument("--set", default=evaluate.SCENE_SET)
    ap.add_argument("--size", type=int, default=640)
    ap.add_argument("--per-kind", type=int, default=60)
    args = ap.parse_args()
    torch.set_num_threads(1)
    with open(args.checkpoint, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:12]
    folder = os.path.join(HERE, "..", ".cache", "mirror_views", f"{args.set or 'first'}-{args.size}-{digest}")
    names = evaluate.PROBES[args.set] if args.set in evaluate.PROBES else evaluate.KINDS
    if not os.path.exists(os.path.join(folder, "done")):
        os.makedirs(folder, exist_ok=True)
        net = trained_net(args.checkpoint)
        with torch.no_grad():
            keeping = Keeping(net, folder)
            # The plain network's figures come with it.
            tables = evaluate.measure({("plain", args.size): keeping},
                                      evaluate.heldout_scenes(args.per_kind, args.set), [args.size], names)
        show(f"{args.checkpoint} at {args.size}, plain", tables[("plain", args.size)])
        open(os.path.join(folder, "done"), "w").close()
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".npy"))
    for text in args.forms:
        form, rule = parse_form(text)
        with torch.no_grad():
            tables = evaluate.measure({(text, args.size): Kept(files, form, rule)},
                                      evaluate.heldout_scenes(args.per_kind, args.set), [args.size], names)
        show(f"{args.checkpoint} at {args.size}, mirrored {text}", tables[(text, args.size)])


def show(title, rows):
    print(f"\n{title}\n| kind | pages | mean | p10 | min | >=0.97 | wrong count | % to other output | % as desk |")
    for name, r in rows.items():
        print(f"| {name} | {r['pages']} | {r['mean']:.4f} | {r['p10']:.4f} | {r['min']:.4f} | "
              f"{r['share>=0.97']:.2f} | {r['wrong page count']} | {100 * r['lost to other output']:.2f} | "
              f"{100 * r['lost as desk']:.2f} |", flush=True)


if __name__ == "__main__":
    main()
