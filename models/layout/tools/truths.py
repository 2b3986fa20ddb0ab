#!/usr/bin/env python3
"""What manual truth 3 changes against truth 2 (data.truth3): per manual set
(each held-out manual; the training pages' program manuals and TeX Live
package manuals), the text blocks in each truth, the pages changed and the
blocks each rule joined or left out; with `--truth 4`, what truth 4 changes
against truth 3 (data.spaced_apart) and the pages it changes most; with a
folder and page names, draws those pages (the truth before blue, the truth
green, the text lines grey, monospaced ones orange: by their advances, or in
truth 5 by the type's name) for looking at.
    /usr/bin/python3 truths.py [folder page ...] [--truth 4]   (page: heldout/gnuplot-0239)
    /usr/bin/python3 truths.py --gaps [--truth 4]   (one-line blocks under another block, by the
                                                     blank above them: joined into a taller block
                                                     by the truth or left apart, held out and as drawn)
        [--band 0.6,0.8]                          (with --gaps: the joins with a blank in that band listed)
    /usr/bin/python3 truths.py --against <folder> [--truth 4]   (the pages whose blocks differ from those of a
                                                                 copy of the blocks kept before a relabel)
    /usr/bin/python3 truths.py --against 4 --truth 5   (the pages whose truth 5 differs from their truth 4,
                                                        and which of truth 5's rules alone change each)
    [--rules names,listings,types]   (truth 5 with only those of its rules, data.TRUTH5)"""
import collections
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from layouts import TEXT, TEXT_CLASSES  # noqa: E402

# Blank above a one-line block, in its own heights.
GAP_BINS = (0.3, 0.6, 0.8, 0.95, 1.1, 1.4, np.inf)


def counts(truth=3):
    if truth != 3:
        return changes(truth)
    for split in ("heldout", "train"):
        pages = data.RealPages(split)
        sets = collections.defaultdict(collections.Counter)
        for path in pages.files:
            t2 = pages.regions(path, truth=2)
            t3, rules = data.truth3(t2, path)
            name = os.path.basename(path).rsplit("-", 1)[0]
            if split == "train":
                name = "train, TeX Live" if name.startswith(data.TEXLIVE) else "train, programs"
            c = sets[name]
            c.update(pages=1, truth2=int((t2[:, 0] == TEXT).sum()), truth3=int((t3[:, 0] == TEXT).sum()),
                     changed=int(len(t2) != len(t3)))
            c.update(rules)
        for name, c in sorted(sets.items()):
            print(f"{name}: {c['pages']} pages, text blocks {c['truth2']} -> {c['truth3']},"
                  f" {c['changed']} pages changed; joined as continued lines {c['continued']},"
                  f" as listing rows {c['listing']}; left out inside charts {c['chart']}")


def changes(truth):
    """Text blocks per manual set in truth `truth` - 1 and `truth`, the
    pages changed, and the pages changed most."""
    for split in ("heldout", "train"):
        pages = data.RealPages(split)
        sets = collections.defaultdict(collections.Counter)
        moved = []
        for path in pages.files:
            before, after = (pages.regions(path, truth=t) for t in (truth - 1, truth))
            name = os.path.basename(path).rsplit("-", 1)[0]
            if split == "train":
                name = "train, TeX Live" if name.startswith(data.TEXLIVE) else "train, programs"
            n, m = int((before[:, 0] == TEXT).sum()), int((after[:, 0] == TEXT).sum())
            sets[name].update(pages=1, before=n, after=m, changed=int(n != m))
            if n != m:
                moved.append((m - n, f"{split}/{os.path.basename(path)[:-5]}"))
        for name, c in sorted(sets.items()):
            if c["changed"]:
                print(f"{name}: {c['pages']} pages, text blocks {c['before']} -> {c['after']}, {c['changed']} pages changed")
        print(f"{split}: {sum(c['pages'] for c in sets.values())} pages, text blocks"
              f" {sum(c['before'] for c in sets.values())} -> {sum(c['after'] for c in sets.values())},"
              f" {len(moved)} pages changed; most: " + ", ".join(f"{p} {d:+d}" for d, p in sorted(moved, reverse=True)[:8]))


def gaps(draws=500, seed=3, truth=3, band=None):
    """Whether the truth joins a one-line block to the block above it, by
    the blank between them: the truth's rules join stacks of one-line
    blocks at the line spacing and one-row continuations, and a net that
    learns where that stops parts or joins list items and one-line
    paragraphs. The training pages as training draws them (`draws` picks).
    With `band` (low, high), also lists the joins whose blank lies in it:
    the page, the block's top, the blank and the step from the block above
    in the pitch of the page's paragraphs of that height (data.pitches; 0:
    the page has none), and which truth rule made the taller block."""
    for split in ("heldout", "train"):
        pages = data.RealPages(split)
        paths = pages.files if split == "heldout" else [pages.pick(np.random.default_rng(seed + k)) for k in range(draws)]
        joined, apart = collections.Counter(), collections.Counter()
        listed = []
        for path in paths:
            t1, t3 = pages.regions(path, truth=1), pages.regions(path, truth=truth)
            first = t1[np.isin(t1[:, 0], TEXT_CLASSES)][:, 1:]
            last = t3[np.isin(t3[:, 0], TEXT_CLASSES)][:, 1:]
            for x1, y1, x2, y2 in first:
                h = y2 - y1
                above = [b for b in first if b[1] < y1 and b[3] <= y1 + 0.3 * h and min(x2, b[2]) > max(x1, b[0])]
                if h > data.ONE_LINE or not above:
                    continue
                gap = min(y1 - b[3] for b in above) / h
                k = next(i for i, edge in enumerate(GAP_BINS) if gap <= edge)
                taller = ((last[:, 0] <= x1 + 1) & (last[:, 1] <= y1 + 1) & (last[:, 2] >= x2 - 1) & (last[:, 3] >= y2 - 1)
                          & (last[:, 3] - last[:, 1] > h + 1)).any()
                (joined if taller else apart)[k] += 1
                if band and taller and band[0] < gap <= band[1]:
                    upper = min(above, key=lambda b: y1 - b[3])
                    lines = data.page_lines(path)
                    alike = [p for lh, p in data.pitches(t3, lines) if abs(lh - h) <= 0.15 * h]
                    pitch = float(np.median(alike)) if alike else 0.0
                    step = (y1 - upper[1] if upper[3] - upper[1] <= data.ONE_LINE else y1 - (upper[3] - h)) / pitch \
                        if pitch else 0.0
                    listed.append((os.path.basename(path)[:-5], int(y1), gap, step))
        print(f"{split}{'' if split == 'heldout' else f' ({draws} pages as drawn)'}: one-line blocks under another,"
              f" by the blank above them in their heights: joined by truth {truth} / apart")
        low = 0.0
        for k, edge in enumerate(GAP_BINS):
            print(f"  {low:.2f} to {edge:.2f}: {joined[k]:5d} / {apart[k]:5d}")
            low = edge
        if band:
            print(f"  joined with a blank of {band[0]} to {band[1]}: {len(listed)} ("
                  + ", ".join(f"{m} {n}" for m, n in collections.Counter(n.rsplit("-", 1)[0] for n, *_ in listed).most_common())
                  + ")")
            for name, y, gap, step in sorted(listed):
                print(f"    {name:32s} y {y:5d}  blank {gap:.2f}  step {step:.2f} pitches")


def same(a, b):
    return a.shape == b.shape and np.abs(a - b).max(initial=0) < 0.5


def against(folder, truth=1):
    """The pages whose blocks in `truth` differ from those of the manual
    blocks kept in `folder` (a copy of .cache/blocks taken before a
    relabel, its renders and lines linked or copied in), or, with a truth's
    number for `folder`, from the same page's blocks in that truth (and
    which of data.TRUTH5's rules alone change the page): per page the
    blocks each has and the boxes only the later has, in 100 dpi pixels."""
    earlier = int(folder) if folder.isdigit() else None
    rules = sorted(data.TRUTH5)
    for split in ("heldout", "train"):
        pages = data.RealPages(split)
        changed, by_rule = 0, collections.Counter()
        for path in pages.files:
            if earlier is None:
                old = os.path.join(folder, split, os.path.basename(path))
                if not os.path.exists(old):
                    continue
                before = pages.regions(old, truth=truth)
            else:
                before = pages.regions(path, truth=earlier)
            after = pages.regions(path, truth=truth)
            if same(before, after):
                continue
            changed += 1
            why = ""
            if earlier is not None:
                every, alone = data.TRUTH5, []
                try:
                    for rule in rules:
                        data.TRUTH5 = {rule}
                        if not same(before, pages.regions(path, truth=truth)):
                            alone.append(rule)
                finally:
                    data.TRUTH5 = every
                by_rule.update(alone)
                why = f" ({', '.join(alone) or 'together only'})"
            new = [r for r in after if not (np.abs(before - r).max(1) < 0.5).any()] if len(before) else list(after)
            print(f"  {split}/{os.path.basename(path)[:-5]}: {len(before)} -> {len(after)} blocks{why}; now "
                  + ", ".join(f"{int(c)} ({x1:.0f}, {y1:.0f}, {x2:.0f}, {y2:.0f})" for c, x1, y1, x2, y2 in new))
        print(f"{split}: {len(pages.files)} pages, {changed} changed in truth {truth}"
              + (f" against truth {earlier}; pages each rule alone changes: {dict(by_rule)}" if by_rule else ""))


def draw(folder, names, truth=3):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        split, stem = name.split("/")
        path = os.path.join(data.CACHE, split, stem + ".json")
        img = cv2.imread(path[:-5] + ".png")
        lines = data.page_lines(path)
        # Truth 5 reads monospaced from the type's name (some words only: magenta).
        mono = data.page_types(path)[:, 0] if truth >= 5 else (lines[:, 4] > 0).astype(float)
        for (x1, y1, x2, y2, *_), m in zip(lines, mono):
            colour = (0, 160, 255) if m == 1 else (200, 0, 200) if m == 0.5 else (180, 180, 180)
            cv2.rectangle(img, (int(x1), int(y1)), (int(x2), int(y2)), colour, 1)
        pages = data.RealPages(split)
        for t, colour, pad in ((truth - 1, (255, 0, 0), 1), (truth, (0, 170, 0), 3)):
            for _, x1, y1, x2, y2 in pages.regions(path, truth=t):
                cv2.rectangle(img, (int(x1) - pad, int(y1) - pad), (int(x2) + pad, int(y2) + pad), colour, 1)
        img = cv2.resize(img, None, fx=2, fy=2, interpolation=cv2.INTER_NEAREST)
        cv2.imwrite(os.path.join(folder, stem + ".png"), img)


if __name__ == "__main__":
    args = sys.argv[1:]
    truth = 3
    if "--truth" in args:
        k = args.index("--truth")
        truth = int(args[k + 1])
        args = args[:k] + args[k + 2:]
    if "--rules" in args:
        k = args.index("--rules")
        data.TRUTH5 = data.truth5_rules(args[k + 1])
        args = args[:k] + args[k + 2:]
    band = None
    if "--band" in args:
        k = args.index("--band")
        band = tuple(float(v) for v in args[k + 1].split(","))
        args = args[:k] + args[k + 2:]
    if len(args) == 2 and args[0] == "--against":
        against(args[1], truth)
    elif args == ["--gaps"]:
        gaps(truth=truth, band=band)
    elif len(args) > 1:
        draw(args[0], args[1:], truth)
    else:
        counts(truth)
