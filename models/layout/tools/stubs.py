#!/usr/bin/env python3
"""Whether the net boxes the generator's own tight function entries: pages
of a seed the training never drew, every entry set as tight as libtasn1's
(`tight_signatures` 1: the first parameter at most the paragraphs' line
pitch under the signature, and where it fits a hanging line of only the
signature's last one or two words). Per checkpoint, through the trim, the
signatures (one line, and two or more: the stubs) matched by a text region
at IoU 0.5 from the program's cut, their median best IoU, and for the wrapped
ones how many hanging lines' ink lies half or more outside every kept region
(as libtasn1 12's "int flags )").
The generator is not changed: its entries are found by watching the blocks
signature_block closes (the signature is the first one starting at the
column's left edge; the "[Function]" tag stands at its right).
    /usr/bin/python3 stubs.py checkpoint.pt ... [--pages 24] [--seed 4747] [--tight 1] [--draw folder]
"""
import argparse
import contextlib
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import layouts  # noqa: E402
import pages  # noqa: E402
from detector import augment  # noqa: E402
from export import KEPT_BY_PROGRAM, MENDED, graph, trim_options  # noqa: E402
from heat import held  # noqa: E402
from misses import iou_matrix  # noqa: E402
from page_scores import regions  # noqa: E402

SIGNATURES = 0.25  # more entries a page than training's tenth; an entry is drawn the same either way


@contextlib.contextmanager
def watched_blocks(name):
    """layouts.<name> replaced, inside the block, by a wrapper that notes per
    call (its arguments after rng and ink, [the boxes it closed]) in the list
    yielded: the generator's own pieces found without changing it."""
    calls = []
    original = getattr(layouts, name)

    def watched(rng, ink, *rest, **kw):
        closed = []
        reset = ink.reset

        def noting():
            box = reset()
            if box is not None:
                closed.append(np.array(box, np.float64))
            return box
        ink.reset = noting
        try:
            return original(rng, ink, *rest, **kw)
        finally:
            ink.reset = reset
            calls.append((rest, closed))
    setattr(layouts, name, watched)
    try:
        yield calls
    finally:
        setattr(layouts, name, original)


def watched_pages(name, count, seed, **draws):
    """Yields (clean RGB page, spoilt page, [(arguments, [boxes closed])] of
    each call of layouts.<name>) for `count` pages of `seed`, drawn as
    training draws its generated pages (widths of 75 to 300 dpi scans) with
    `draws` given to layout_page."""
    pages.pin_heldout_text(hanzi_from_text=True)
    with watched_blocks(name) as calls:
        rng = np.random.default_rng(seed)
        for _ in range(count):
            calls.clear()
            img, _ = layouts.layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))),
                                         close_set=data.CLOSE_SET, tight_tables=data.TIGHT_TABLES, **draws)
            yield img, augment(rng, img), list(calls)


def tight_pages(count, seed, tight=1.0):
    """[(RGB page, [signature boxes])] with every entry tight."""
    out = []
    for img, spoilt, calls in watched_pages("signature_block", count, seed, signatures=SIGNATURES,
                                            tight_signatures=tight):
        # The signature: the first block starting at the column's left edge (rest[1] is x0).
        sigs = [b for b in (next((b for b in closed if abs(b[0] - rest[1]) <= 2), None) for rest, closed in calls)
                if b is not None]
        # Lines counted on the clean page: the spoiling's noise darkens blank rows.
        out.append((spoilt, [(b, hanging_ink(img, b)) for b in sigs]))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="+")
    ap.add_argument("--pages", type=int, default=24)
    ap.add_argument("--seed", type=int, default=4747)
    ap.add_argument("--tight", type=float, default=1.0, help="tight_signatures; 0: the entries as first drawn")
    ap.add_argument("--draw", help="folder: each page with its signatures (green) and kept text regions (blue)")
    args = ap.parse_args()
    torch.set_num_threads(int(os.environ.get("OMP_NUM_THREADS", "2")))
    drawn = tight_pages(args.pages, args.seed, args.tight)
    if args.draw:
        os.makedirs(args.draw, exist_ok=True)
    print(f"{args.pages} pages of seed {args.seed}, tight_signatures {args.tight}, {sum(len(e) for _, e in drawn)} entries; "
          f"regions through the trim from score {KEPT_BY_PROGRAM}")
    print("checkpoint: one-line signatures found / all (median IoU); wrapped: found / all (median IoU), "
          "last lines in no region")
    for c in args.checkpoints:
        model = graph(c, trim=trim_options(MENDED))
        tally = {1: [], 2: []}
        for n, (img, sigs) in enumerate(drawn):
            boxes, scores = regions(model, img)
            kept = boxes[scores >= KEPT_BY_PROGRAM]
            for s, hanging in sigs:
                best = float(iou_matrix(s, kept)[0].max()) if len(kept) else 0.0
                tally[1 if hanging is None else 2].append((best, hanging is None or held(hanging, kept) >= 0.5))
            if args.draw:
                out = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
                for b in kept.astype(int):
                    cv2.rectangle(out, tuple(b[:2]), tuple(b[2:]), (255, 80, 0), 1)
                for b, hanging in sigs:
                    b = b.astype(int)
                    cv2.rectangle(out, tuple(b[:2] - 2), tuple(b[2:] + 2), (0, 160, 0), 1)
                    if hanging is not None:
                        h = hanging.astype(int)
                        cv2.rectangle(out, tuple(h[:2] - 4), tuple(h[2:] + 4), (0, 0, 230), 1)
                cv2.imwrite(os.path.join(args.draw, f"{os.path.basename(c)[:-3]}-{n:02d}.png"), out)
        parts = []
        for lines in (1, 2):
            ious = np.array([t[0] for t in tally[lines]])
            found = int((ious >= 0.5).sum())
            parts.append(f"{found} / {len(ious)} ({np.median(ious) if len(ious) else 0:.2f})")
        lost = sum(not t[1] for t in tally[2])
        print(f"{os.path.basename(c)}: {parts[0]}; {parts[1]}, {lost}")


def hanging_ink(img, box):
    """The ink box of a signature's last line when it has more than one
    (None for one line), from the clean page: the rows of ink under the
    first blank row after the top line."""
    x1, y1, x2, y2 = np.round(box).astype(int)
    grey = cv2.cvtColor(img[max(0, y1):y2 + 1, max(0, x1):x2 + 1], cv2.COLOR_RGB2GRAY)
    dark = grey < 0.5 * (int(grey.max()) + int(grey.min()))
    rows = np.where(dark.any(1))[0]
    if not len(rows):
        return None
    blank = np.where(~dark.any(1)[rows[0]:])[0]
    if not len(blank):
        return None
    below = np.where(dark.any(1)[rows[0] + blank[0]:])[0]
    if not len(below):
        return None
    # The last line: after the last blank row that has ink under it.
    runs = np.where(np.diff(dark.any(1).astype(int)) == 1)[0] + 1
    top = runs[-1]
    cols = np.where(dark[top:].any(0))[0]
    return np.array([x1 + cols[0], y1 + top, x1 + cols[-1] + 1, y2], np.float64)


if __name__ == "__main__":
    main()
