#!/usr/bin/env python3
"""Whether the net cuts the generator's own line-numbered listings at their
empty rows: pages of a seed the training never drew, every code listing
line-numbered (`numbered_listings` 1). Per checkpoint, through the trim, the
listings' pieces (a block from one empty row to the next) matched by a text
region at IoU 0.5 from the program's cut, their median best IoU, and the
pieces of listings with an empty row apart from those of listings without
one (one piece: the cut is not asked for there).
The generator is not changed: the pieces are the blocks numbered_listing
closes.
    /usr/bin/python3 listings.py checkpoint.pt ... [--pages 160] [--seed 4848] [--draw folder]
"""
import argparse
import os
import sys

import cv2
import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from export import KEPT_BY_PROGRAM, MENDED, graph, trim_options  # noqa: E402
from misses import iou_matrix  # noqa: E402
from page_scores import regions  # noqa: E402
from stubs import watched_pages  # noqa: E402


def listing_pages(count, seed):
    """[(RGB page, [[piece boxes] of a listing])] with every listing numbered."""
    return [(spoilt, [closed for _, closed in calls if closed])
            for _, spoilt, calls in watched_pages("numbered_listing", count, seed, signatures=data.SIGNATURES,
                                                  tight_signatures=data.TIGHT_SIGNATURES,
                                                  close_lists=data.CLOSE_LISTS, numbered_listings=1.0)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="+")
    ap.add_argument("--pages", type=int, default=160)  # about 20 listings with an empty row
    ap.add_argument("--seed", type=int, default=4848)
    ap.add_argument("--draw", help="folder: each page with its pieces (green) and kept text regions (blue)")
    args = ap.parse_args()
    torch.set_num_threads(int(os.environ.get("OMP_NUM_THREADS", "2")))
    drawn = listing_pages(args.pages, args.seed)
    if args.draw:
        os.makedirs(args.draw, exist_ok=True)
    cut = [p for _, ls in drawn for p in ls if len(p) > 1]
    whole = [p for _, ls in drawn for p in ls if len(p) == 1]
    print(f"{args.pages} pages of seed {args.seed}: {len(cut)} listings with an empty row "
          f"({sum(map(len, cut))} pieces), {len(whole)} without; regions through the trim from score {KEPT_BY_PROGRAM}")
    print("checkpoint: pieces of listings with an empty row found / all (median IoU); listings without one found / all "
          "(median IoU)")
    for c in args.checkpoints:
        model = graph(c, trim=trim_options(MENDED))
        tally = {True: [], False: []}
        for n, (img, listings) in enumerate(drawn):
            boxes, scores = regions(model, img)
            kept = boxes[scores >= KEPT_BY_PROGRAM]
            for pieces in listings:
                for p in pieces:
                    tally[len(pieces) > 1].append(float(iou_matrix(p, kept)[0].max()) if len(kept) else 0.0)
            if args.draw and listings:
                out = cv2.cvtColor(img, cv2.COLOR_RGB2BGR)
                for b in kept.astype(int):
                    cv2.rectangle(out, tuple(b[:2]), tuple(b[2:]), (255, 80, 0), 1)
                for pieces in listings:
                    for b in pieces:
                        b = b.astype(int)
                        cv2.rectangle(out, tuple(b[:2] - 2), tuple(b[2:] + 2), (0, 160, 0), 1)
                cv2.imwrite(os.path.join(args.draw, f"{os.path.basename(c)[:-3]}-{n:02d}.png"), out)
        parts = []
        for apart in (True, False):
            ious = np.array(tally[apart])
            parts.append(f"{int((ious >= 0.5).sum())} / {len(ious)} ({np.median(ious) if len(ious) else 0:.2f})")
        print(f"{os.path.basename(c)}: {parts[0]}; {parts[1]}")


if __name__ == "__main__":
    main()
