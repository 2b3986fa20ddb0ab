#!/usr/bin/env python3
"""Measures ways of averaging a network's run on each photo with its run on
the photo's mirror, or on other views of it (net.combined, net.VIEWS),
without running the network again for each: each view's logits at S/2 are
kept once per set and checkpoint under .cache/mirror_views, then each form
is decoded and scored as evaluate.py does (same photos, same decoding, same
table).
    /usr/bin/python3 mirror_forms.py [--set val] [--size 640] checkpoint form[:share,clear,whole][@view+view]...
e.g. mirror_forms.py --set val runs/512-640/crease_step23083.pt page paired agreed:0.3,0.75,1
     mirror_forms.py runs/512-640/crease_step23083.pt agreed:0.3,0.75,1@mirror+half+flip agreed:0.3,0.75,1@half
(the views default to the mirror alone).
"""
import argparse
import hashlib
import os
import sys

import numpy as np
import torch
import torch.nn.functional as F

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
import evaluate  # noqa: E402
from net import VIEWS, averaged, class_probabilities, content_extent, mirror_columns, trained_net, viewed  # noqa: E402


class Kept:
    """Stands in for a Mirrored network in evaluate.measure: returns the log
    of the combined probabilities of the next photo's kept runs. files: per
    photo, the file of its own and its mirror's logits, then one file per
    other view in views (after the mirror)."""

    def __init__(self, files, form, rule, views=("mirror",)):
        self.files = iter(files)
        self.form = form
        self.rule = rule
        self.views = views

    def __call__(self, x):
        size = x.shape[-1]
        last_col, last_row = (e[0] for e in content_extent(x))
        kept = [torch.from_numpy(np.load(f)) for f in next(self.files)]
        halves = {"photo": kept[0][0], "mirror": kept[0][1]}
        halves.update(zip([v for v in VIEWS if v != "mirror" and v in self.views], (k[0] for k in kept[1:])))

        def probs(h):
            return class_probabilities(F.interpolate(h[None], size=(size, size), mode="bilinear",
                                                     align_corners=False))

        p = probs(halves["photo"])
        if self.views == ("mirror",):
            # As the shipped graph: the columns alone mark the photo.
            q = mirror_columns(probs(halves["mirror"]), last_col)
            return torch.log(torch.clamp(averaged(p, q, size, last_col, self.form, **self.rule), min=1e-8))
        qs = [viewed(probs(halves[v]), v, last_col, last_row) for v in self.views]
        return torch.log(torch.clamp(averaged(p, qs, size, last_col, self.form, last_row, **self.rule), min=1e-8))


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


class KeepingView:
    """Runs the network on one other view of each photo and keeps its S/2
    logits (as the network gives them, not brought back) in a file per
    photo; returns that view's logits brought back (its figures alone)."""

    def __init__(self, net, folder, view):
        self.net = net
        self.folder = folder
        self.view = view
        self.count = 0

    def __call__(self, x):
        last_col, last_row = (e[0] for e in content_extent(x))
        half = self.net.half(viewed(x, self.view, last_col, last_row))
        np.save(os.path.join(self.folder, f"{self.count:04d}.npy"), half.numpy())
        self.count += 1
        whole = F.interpolate(half, size=x.shape[-2:], mode="bilinear", align_corners=False)
        return viewed(whole, self.view, last_col, last_row)


def parse_form(text):
    text, _, views = text.partition("@")
    form, _, values = text.partition(":")
    rule = dict(zip(("share", "clear", "whole"), (float(v) for v in values.split(",")))) if values else {}
    return form, rule, tuple(views.split("+")) if views else ("mirror",)


def kept_folder(folder, keeping, names, args, title):
    """Runs keeping over the set into folder once (the plain network's
    figures come with it)."""
    if os.path.exists(os.path.join(folder, "done")):
        return
    os.makedirs(folder, exist_ok=True)
    with torch.no_grad():
        tables = evaluate.measure({("plain", args.size): keeping},
                                  evaluate.heldout_scenes(args.per_kind, args.set), [args.size], names)
    show(title, tables[("plain", args.size)])
    open(os.path.join(folder, "done"), "w").close()


def npy_files(folder):
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".npy"))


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
    parsed = [(text,) + parse_form(text) for text in args.forms]
    wanted = {v for *_, views in parsed for v in views if v != "mirror"}
    net = None
    if not all(os.path.exists(os.path.join(f, "done")) for f in [folder] + [f"{folder}-{v}" for v in wanted]):
        net = trained_net(args.checkpoint)
    kept_folder(folder, net and Keeping(net, folder), names, args, f"{args.checkpoint} at {args.size}, plain")
    for v in sorted(wanted):
        kept_folder(f"{folder}-{v}", net and KeepingView(net, f"{folder}-{v}", v), names, args,
                    f"{args.checkpoint} at {args.size}, view {v} alone")
    others = [v for v in VIEWS if v != "mirror"]
    for text, form, rule, views in parsed:
        # Per photo: its own and mirror's file, then each other view's asked for.
        files = list(zip(npy_files(folder), *(npy_files(f"{folder}-{v}") for v in others if v in views)))
        with torch.no_grad():
            tables = evaluate.measure({(text, args.size): Kept(files, form, rule, views)},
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
