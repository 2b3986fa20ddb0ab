#!/usr/bin/env python3
"""The true text blocks of one held-out manual page, each beside the text
region of every checkpoint that matches it (IoU 0.5 or more; the best
scored of those, else the one overlapping it most), through the trim, rows
down to score 0.1, under the program's cut of 0.3: that region's IoU and
score, and the block's first words from the PDF. A page whose lost share
swings by whole boxes near the cut from save to save (libtasn1 12's function
signatures) is judged better by its boxes' scores, which move by hundredths
where the lost share moves by points.
    /usr/bin/python3 page_scores.py checkpoint.pt ... [--page libtasn1-12] [--dpi 300] [--truth 4] [--trim[=steps]]
Without --trim, the trim export.py --trim uses (MENDED); --trim=none: the net's own boxes.
"""
import argparse
import os
import sys
import tempfile

import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from end_to_end import held_out_pdfs, pdf_of  # noqa: E402
from export import graph, trim_options  # noqa: E402
from layouts import TEXT_CLASSES  # noqa: E402
from misses import iou_matrix, pdf_words, predict, text_inside  # noqa: E402

FLOOR = 0.1  # rows kept from this score: the boxes just under the program's cut are what swing


def regions(model, img):
    """(boxes, scores) of the text regions at or over FLOOR, in the page's pixels."""
    classes, boxes, scores = predict(model, img, with_scores=True, floor=FLOOR)
    text = np.isin(classes, TEXT_CLASSES)
    return boxes[text], scores[text]


def page_options(page):
    """The command line of a look at one held-out manual page: checkpoints,
    --page (default `page`), --dpi and --truth."""
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="+")
    ap.add_argument("--page", default=page, help="held-out manual and page number")
    ap.add_argument("--dpi", type=int, default=300)
    ap.add_argument("--truth", type=int, default=4)
    return ap


def held_out_page(args):
    """(the page's cache path, its PDF, its page number) for page_options'
    arguments, with their truth set and the threads OMP_NUM_THREADS gives."""
    data.TRUTH = args.truth
    manual, page = args.page.rsplit("-", 1)
    stem, pdf = pdf_of(held_out_pdfs(tempfile.mkdtemp()), manual)
    torch.set_num_threads(int(os.environ.get("OMP_NUM_THREADS", "2")))
    return os.path.join(data.CACHE, "heldout", f"{stem}-{int(page):04d}.json"), pdf, int(page)


def main():
    ap = page_options("libtasn1-12")
    ap.add_argument("--trim", default="--trim", help="--trim=<steps> as export.py takes it, or none")
    args = ap.parse_args()
    path, pdf, page = held_out_page(args)
    img, truth = data.RealPages("heldout").load(path, args.dpi)
    truth = truth[np.isin(truth[:, 0], TEXT_CLASSES)][:, 1:]
    words = pdf_words(pdf, page, args.dpi)
    trim = None if args.trim == "none" else trim_options(args.trim)
    found = [regions(graph(c, trim=trim), img) for c in args.checkpoints]
    names = [os.path.splitext(os.path.basename(c))[0][-10:] for c in args.checkpoints]
    print(f"{args.page} at {args.dpi} dpi, truth {args.truth}: IoU and score of each checkpoint's text region"
          f" matching the block, else nearest it (from score {FLOOR}; '-' none)")
    print(f"{'block top':>9s}  " + "  ".join(f"{n:>12s}" for n in names) + "  text")
    for block in truth[np.argsort(truth[:, 1])]:
        cells = []
        for boxes, scores in found:
            iou = iou_matrix(block, boxes)[0][0] if len(boxes) else np.zeros(0)
            # The best scored of the regions that match it, else the nearest.
            matching = np.where(iou >= 0.5)[0]
            best = int(matching[scores[matching].argmax()]) if len(matching) else \
                int(iou.argmax()) if len(iou) and iou.max() > 0 else -1
            cells.append(f"{iou[best]:.2f} {scores[best]:.2f}".rjust(12) if best >= 0 else "-".rjust(12))
        print(f"{int(block[1]):9d}  " + "  ".join(cells) + "  " + text_inside(words, block)[:60])


if __name__ == "__main__":
    main()
