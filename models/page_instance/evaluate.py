#!/usr/bin/env python3
"""Measures the page instance network on held-out generated scenes.

Scenes come from a seed the training never uses, with pages of the held-out
PDF manuals and text pinned to a commit of the repository (pages.pin_heldout_text);
each is drawn once as a 1600-pixel photograph and kept under
.cache/heldout_scenes, so every checkpoint is measured on the same photos.
Each photo is decoded the way the program's segmenter does (long side to S,
grey padding, masks at 0.5, the largest piece, small holes filled, scaled
back). Each drawn page is matched with the found page that overlaps it most;
a page not found scores 0.
    /usr/bin/python3 evaluate.py [--per-kind 60] [--sizes 512,640] [--set g2|val|val2] [--write] checkpoint...
Prints one table row per kind (mean, 10th percentile and minimum IoU) for each
checkpoint and size; --write stores the figures of the (single) checkpoint in
evaluation_S.json.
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

import export  # noqa: E402
from net import MEAN, STD, chosen_form, chosen_views, mirror_options, trained_net  # noqa: E402
import pages  # noqa: E402
from pages import PagePool, PdfPages  # noqa: E402
from scenes import make_scene  # noqa: E402

KINDS = {
    "flat": dict(kind="flat"),
    "flat blank": dict(kind="flat", page_kind="blank"),
    "flat colourful": dict(kind="flat", page_kind="colourful"),
    "flat receipt or card": dict(kind="flat", page_kind=None),
    "curved": dict(kind="curved"),
    "crumpled": dict(kind="crumpled"),
    "spread (each page)": dict(kind="spread"),
}


def fitted(h, w, size):
    """The photo's scale into the square input and its size there."""
    r = min(size / h, size / w)
    return r, max(1, round(w * r)), max(1, round(h * r))


def probabilities(net, photo, size):
    """Every class's probability over the photo's part of the input."""
    h, w = photo.shape[:2]
    r, tw, th = fitted(h, w, size)
    scaled = cv2.resize(photo, (tw, th), interpolation=cv2.INTER_AREA if r < 1 else cv2.INTER_LINEAR)
    x = np.full((3, size, size), 114, np.float32)
    x[:, :th, :tw] = scaled[..., ::-1].transpose(2, 0, 1)
    with torch.no_grad():
        probs = torch.softmax(net(torch.from_numpy((x - MEAN) / STD)[None]), 1)[0].numpy()
    return probs[:, :th, :tw]


# The mask threshold the package ships (calibration.json).
MASK_THRESHOLD = export.CALIBRATION["mask_threshold"]


def segment(net, photo, size, raw=None, probs=None, threshold=MASK_THRESHOLD):
    """The pages found. raw, a list, receives each page output's mask at
    the threshold before any clean-up, at the photo's size. probs: the
    network's probabilities() when already worked out. threshold: the mask
    threshold (the program reads it from calibration.json)."""
    h, w = photo.shape[:2]
    if probs is None:
        probs = probabilities(net, photo, size)
    th, tw = probs.shape[1:]
    pages = []
    valid_area = tw * th
    for c in (1, 2):
        p = probs[c]
        on = p >= threshold
        if raw is not None:
            raw.append(cv2.resize(on.astype(np.uint8), (w, h), interpolation=cv2.INTER_NEAREST) > 0)
        if on.sum() < 64:
            continue
        count, labels, stats, _ = cv2.connectedComponentsWithStats(on.astype(np.uint8), connectivity=8)
        if count < 2:
            continue
        best = 1 + int(np.argmax(stats[1:, cv2.CC_STAT_AREA]))
        if stats[best, cv2.CC_STAT_AREA] < 0.025 * valid_area:
            continue
        mask = (labels == best).astype(np.uint8) * 255
        contours, hierarchy = cv2.findContours(mask, cv2.RETR_CCOMP, cv2.CHAIN_APPROX_NONE)
        for i, cnt in enumerate(contours):
            if hierarchy[0][i][3] != -1 and abs(cv2.contourArea(cnt)) <= 0.0025 * valid_area:
                cv2.drawContours(mask, contours, i, 255, -1)
        pages.append(cv2.resize(mask, (w, h), interpolation=cv2.INTER_NEAREST) > 0)
    return pages


def iou(a, b):
    union = (a | b).sum()
    return (a & b).sum() / union if union else 0.0


# The generator the held-out set is drawn with; a new one draws a new set
# next to the old, so figures of both stay comparable. "" is the first set
# (pale clutter and loose sheets in view that the labels call desk).
SCENE_SET = "g2"
# Small fixed sets of one hard case each, kept apart from the held-out set
# so that its figures stay comparable: kind name -> (scenes, make_scene
# arguments). edge-ink: every page carries dark print of its own up to or
# close by its edges (the pages of the program's own test scenes do).
PROBES = {
    "edge-ink": {"flat": (20, dict(kind="flat", edge_ink=1.0)),
                 "curved": (5, dict(kind="curved", edge_ink=1.0)),
                 "spread (each page)": (5, dict(kind="spread", edge_ink=1.0))},
    # lost-regions: the scenes --lost-regions trains on (scenes.lost_region_scene),
    # each case apart, to tell whether a run learns them at all.
    "lost-regions": {name: (count, dict(lost_regions=name)) for name, count in
                     (("shadow", 30), ("pale", 20), ("band", 15), ("overlap", 20), ("card", 20), ("spread", 20))},
}
# Probes drawn from a stream of their own (default 9037).
PROBE_SEEDS = {"lost-regions": 9337}


# What a drawing process of cached_scenes(apart=True) draws with (set before
# the processes fork, since draw is usually a closure).
_DRAWING = {}


def _write_scene(folder, k, i, scene):
    cv2.imwrite(os.path.join(folder, f"{k}-{i:03d}-photo.png"), scene.image[..., ::-1])
    cv2.imwrite(os.path.join(folder, f"{k}-{i:03d}-label.png"), scene.label)


def _draw_apart(job):
    folder, seed, k, i, name = job
    rng = np.random.default_rng([seed, k, i])
    _write_scene(folder, k, i, _DRAWING["draw"](rng, PagePool(_DRAWING["pdf"], fresh=1.0), name))


def cached_scenes(folder, counts, seed, draw, apart=False, split="heldout"):
    """(kind name, photo RGB, label) of each scene of a fixed set, drawn
    once with held-out pages by draw(rng, pool, kind name), each kind from
    its own stream of seed, then read back from folder. counts: kind name ->
    scenes; None draws nothing (a set today's generator no longer makes).
    apart: each scene from a stream and a page pool of its own instead, so
    that the set is the same however many processes draw it (one per core
    the process may use). split: the rendered manual pages it draws on."""
    done = os.path.join(folder, "done")
    if not os.path.exists(done):
        if draw is None:
            sys.exit(f"{folder}: not drawn, and only set {SCENE_SET!r} can be drawn with today's generator")
        os.makedirs(folder, exist_ok=True)
        pages.pin_heldout_text()
        if apart:
            import multiprocessing
            _DRAWING.update(draw=draw, pdf=PdfPages(split))
            jobs = [(folder, seed, k, i, name) for k, (name, count) in enumerate(counts.items()) for i in range(count)]
            with multiprocessing.get_context("fork").Pool(len(os.sched_getaffinity(0))) as workers:
                for n, _ in enumerate(workers.imap_unordered(_draw_apart, jobs), 1):
                    if n % 100 == 0 or n == len(jobs):
                        print(f"drew {n} of {len(jobs)} scenes", flush=True)
        else:
            pool = PagePool(PdfPages(split), fresh=1.0)
            for k, (name, count) in enumerate(counts.items()):
                rng = np.random.default_rng([seed, k])
                for i in range(count):
                    _write_scene(folder, k, i, draw(rng, pool, name))
                print(f"drew {count} {name} scenes", flush=True)
        with open(done, "w") as f:
            f.write("\n".join(PdfPages(split).files) + "\n")
    for k, (name, count) in enumerate(counts.items()):
        for i in range(count):
            photo = cv2.imread(os.path.join(folder, f"{k}-{i:03d}-photo.png"), cv2.IMREAD_COLOR)
            label = cv2.imread(os.path.join(folder, f"{k}-{i:03d}-label.png"), cv2.IMREAD_UNCHANGED)
            yield name, photo[..., ::-1], label


# Drawn like the held-out set with another seed, for choosing decoding
# settings (a mask threshold) without fitting them to the held-out figures.
VALIDATION = "val"
# A second validation set, drawn the same way with a seed that neither the
# held-out set, the first validation set nor the training uses (and each
# scene from a stream of its own, so that several cores draw it): scored at
# --per-kind 120 it tells one borderline page crossing the threshold from a
# loss that repeats on new pages. A larger --per-kind on "val" would not: its
# first 60 scenes are the first set's again.
VALIDATION_2 = "val2"
VALIDATION_SEEDS = {VALIDATION: 9136, VALIDATION_2: 9236}
# The test set, frozen before the training it scores (models/SETS.md): the
# test manuals' pages (render_pdfs.TEST_LATER), a seed nothing else uses,
# each scene from a stream of its own. Scored once per shipped model; a look
# at its failures to change anything makes it a validation set.
TEST = "test"
TEST_SEED = 9436


def heldout_scenes(per_kind, scene_set=SCENE_SET):
    """(kind name, photo RGB, label) of every held-out scene, or of a probe
    set's or the validation set's, drawn once and then read back from the
    cache."""
    root = os.path.join(HERE, "..", ".cache", "heldout_scenes", pages.HELDOUT_TEXT_COMMIT[:10])
    if scene_set in PROBES:
        kinds = PROBES[scene_set]
        return cached_scenes(f"{root}-probe-{scene_set}", {name: n for name, (n, _) in kinds.items()},
                             PROBE_SEEDS.get(scene_set, 9037),
                             lambda rng, pool, name: make_scene(rng, 1600, pool, **kinds[name][1]))

    def draw(rng, pool, name):
        page_kind = KINDS[name].get("page_kind")
        if name.startswith("flat receipt"):
            page_kind = ["receipt", "card"][int(rng.integers(2))]
        return make_scene(rng, 1600, pool, kind=KINDS[name]["kind"], page_kind=page_kind)

    if scene_set == TEST:
        return cached_scenes(f"{root}-{per_kind}-{TEST}", {name: per_kind for name in KINDS}, TEST_SEED, draw,
                             apart=True, split=TEST)
    if scene_set in VALIDATION_SEEDS:
        return cached_scenes(f"{root}-{per_kind}-{scene_set}-{SCENE_SET}", {name: per_kind for name in KINDS},
                             VALIDATION_SEEDS[scene_set], draw, apart=scene_set == VALIDATION_2)
    return cached_scenes(f"{root}-{per_kind}" + (f"-{scene_set}" if scene_set else ""),
                         {name: per_kind for name in KINDS}, 9036, draw if scene_set == SCENE_SET else None)


def measure(nets, scenes, sizes, names=KINDS, threshold=MASK_THRESHOLD, per_page=None):
    """Figures per (checkpoint, size) and kind, masks decoded at threshold.
    per_page, a dict, receives each page's IoU: (checkpoint, size) -> kind
    name -> list in the scenes' order."""
    scores = {key: {name: [] for name in names} for key in nets}
    if per_page is not None:
        per_page.update(scores)
    wrong = {key: {name: 0 for name in names} for key in nets}
    # True page pixels the output holding most of the page misses: taken by
    # the other output (a page split between the two), or by neither.
    lost = {key: {name: np.zeros(3) for name in names} for key in nets}
    for name, photo, label in scenes:
        truths = [label == v for v in (1, 2) if (label == v).any()]
        for (checkpoint, size), net in nets.items():
            raw = []
            found = segment(net, photo, size, raw, threshold=threshold)
            wrong[(checkpoint, size)][name] += int(len(found) != len(truths))
            for t in truths:
                scores[(checkpoint, size)][name].append(max([iou(f, t) for f in found], default=0.0))
                own = int((raw[1] & t).sum() > (raw[0] & t).sum())
                lost[(checkpoint, size)][name] += [t.sum(), (t & raw[1 - own] & ~raw[own]).sum(),
                                                   (t & ~raw[0] & ~raw[1]).sum()]
    tables = {}
    for key in nets:
        rows = {}
        for name, values in scores[key].items():
            s = np.array(values)
            rows[name] = {"pages": len(s), "mean": float(s.mean()), "p10": float(np.percentile(s, 10)),
                          "min": float(s.min()), "share>=0.95": float((s >= 0.95).mean()),
                          "share>=0.97": float((s >= 0.97).mean()), "wrong page count": wrong[key][name],
                          "lost to other output": float(lost[key][name][1] / lost[key][name][0]),
                          "lost as desk": float(lost[key][name][2] / lost[key][name][0]),
                          "worst": sorted(range(len(s)), key=lambda i: s[i])[:5]}
        tables[key] = rows
    return tables


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="+")
    ap.add_argument("--per-kind", type=int, default=60)
    ap.add_argument("--sizes", default="512,640")
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--raw", action="store_true", help="the weights as last stepped, not their average")
    mirror_options(ap)
    ap.add_argument("--mask-threshold", type=float, default=MASK_THRESHOLD,
                    help="the mask threshold to decode with (default: the one the package ships)")
    ap.add_argument("--pages", help="write each page's IoU per kind to this JSON file (one checkpoint and size)")
    ap.add_argument("--against", help="a --pages file of the same set (what ships): count per kind the pages "
                                      "that fall or rise by more than 0.1 against it")
    ap.add_argument("--set", default=SCENE_SET,
                    help=f"held-out set (default {SCENE_SET!r}; \"\" the first; {VALIDATION!r} the validation set; "
                         f"{TEST!r} the test set; "
                         f"a probe: {', '.join(PROBES)})")
    args = ap.parse_args()
    torch.set_num_threads(1)
    sizes = [int(v) for v in args.sizes.split(",")]
    nets = {}
    for checkpoint in args.checkpoints:
        net = trained_net(checkpoint, args.raw, chosen_form(args), chosen_views(args))
        for size in sizes:
            nets[(checkpoint, size)] = net
    names = PROBES[args.set] if args.set in PROBES else KINDS
    against = None
    if args.against:
        with open(args.against) as f:
            against = json.load(f)
    per_page = {}
    tables = measure(nets, heldout_scenes(args.per_kind, args.set), sizes, names, args.mask_threshold, per_page)
    if args.pages:
        with open(args.pages, "w") as f:
            json.dump(next(iter(per_page.values())), f)
    for (checkpoint, size), rows in tables.items():
        print(f"\n{checkpoint} at {size}\n| kind | pages | mean | p10 | min | >=0.97 | wrong count | "
              "% to other output | % as desk |")
        for name, r in rows.items():
            print(f"| {name} | {r['pages']} | {r['mean']:.4f} | {r['p10']:.4f} | {r['min']:.4f} | "
                  f"{r['share>=0.97']:.2f} | {r['wrong page count']} | {100 * r['lost to other output']:.2f} | "
                  f"{100 * r['lost as desk']:.2f} |", flush=True)
        if against:
            # A mean moves with single pages crossing the threshold; the
            # pages that move far tell those apart from a shift of many.
            print("| kind | mean − against | pages down > 0.1 (index: before → now) | pages up > 0.1 |")
            for name, now in per_page[(checkpoint, size)].items():
                diff = np.array(now) - np.array(against[name])
                down = [f"#{i}: {against[name][i]:.3f} → {now[i]:.3f}" for i in np.flatnonzero(diff < -0.1)]
                up = [f"#{i}: {against[name][i]:.3f} → {now[i]:.3f}" for i in np.flatnonzero(diff > 0.1)]
                print(f"| {name} | {diff.mean():+.4f} | {len(down)} {', '.join(down)} | {len(up)} {', '.join(up)} |",
                      flush=True)
        if args.write and args.set == SCENE_SET:
            with open(os.path.join(HERE, f"evaluation_{size}.json"), "w") as f:
                json.dump(rows, f, indent=2)


if __name__ == "__main__":
    main()
