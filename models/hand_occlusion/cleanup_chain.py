#!/usr/bin/env python3
"""The whole book clean-up on the finger mask's held-out pages, as the
program runs it (cleanupBookPage) at proxy size: the content graph on the
grey of the sharpened proxy, the finger mask on the sharpened proxy, the
clean-up mask of the two and of the finger's colour (fingerToneDistance,
combineCleanupMasks), the paper colour on white paper or the repair graph
on the plain proxy, and the page kept around the finger where it is
brighter than that (keepBrighterPage). Each page is drawn
again from its own stream with its truth beside it (the same page without
the digits through the same camera, and its print), and must give the
frozen set's labels.

Per skin band and over all pages, pooled over pixels with the standard
error over pages (page_content/measure.py): the finger's pixels left (not
repainted, or repainted in the finger's own colour where the page differs)
and the pages with more than 2 % of their finger left; print invented on
paper under the mask (a dark mark where the truth has none) and the pages
with any.

    /usr/bin/python3 cleanup_chain.py --set val <hand_occlusion.onnx> [out.json]
    /usr/bin/python3 cleanup_chain.py --set test ../shipped/ONNX/book_cleanup_v1/hand_occlusion_v1.onnx test_cleanup.json

The content and repair graphs are the shipped ones (--graphs names
another folder).
"""
import argparse
import json
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "page_content"))
sys.path.insert(0, HERE)

import book  # noqa: E402
import data  # noqa: E402
import evaluate  # noqa: E402
import hands  # noqa: E402
import measure  # noqa: E402
import pages  # noqa: E402
import parity  # noqa: E402

SHIPPED = os.path.join(HERE, "..", "shipped", "ONNX", "book_cleanup_v1")
LEFT_BAR = 0.02


def served(path, name, channels_in, channels_out):
    run = parity.Served(path, name, (1, data.SIZE, data.SIZE, channels_in), data.SIZE * data.SIZE * channels_out)
    return lambda x: run(np.ascontiguousarray(x[None], np.float32)).reshape(data.SIZE, data.SIZE, channels_out)


def scene(meta):
    """The proxies the program builds from the photographed page, and the
    truth at the same size, as page_content/measure.py reads them."""
    sharp = data.proxy(meta["photo"])
    return {"sharp": sharp, "grey": book.grey(sharp[..., :3]),
            "rgb": data.resample(meta["photo"].astype(np.float32)) / np.float32(255),
            "clean": data.resample(meta["bare"].astype(np.float32)) / np.float32(255),
            "finger": data.resample(meta["mask"].astype(np.float32)),
            "ink_all": data.resample(meta["ink"].astype(np.float32))}


def clean_up(s, content, hand, repair):
    """The clean-up mask and the page as the composite leaves it (None:
    nothing to do)."""
    occlusion = hand(s["sharp"])[..., 0]
    distance = book.finger_tone_distance(s["sharp"], occlusion)
    mask = book.cleanup_mask(occlusion, content(s["grey"][..., None])[..., 0], distance)
    if not mask.any():
        return mask, None
    fill = measure.paper_colour(s["rgb"], s["grey"], mask)
    if fill is None:
        return mask, None
    if measure.white(fill):
        painted = np.broadcast_to(fill.astype(np.float32), s["rgb"].shape)
    else:
        painted = np.clip(repair(np.concatenate([s["rgb"], mask[..., None]], -1))[..., :3], 0, 1)
    mask = book.keep_brighter_page(mask, occlusion, distance, s["rgb"], painted)
    return mask, np.where(mask[..., None] > 0.5, painted, s["rgb"])


def summary(rows):
    c = {f: np.array([r[f] for r in rows], np.float64) for f in ("finger", "finger_left", "paper", "invented")}
    fingers = c["finger"] > 0
    return {"pages": len(rows),
            "finger left": measure.ratio(c["finger_left"][fingers], c["finger"][fingers]),
            f"pages with more than {LEFT_BAR:.0%} of the finger left":
                int((c["finger_left"][fingers] > LEFT_BAR * c["finger"][fingers]).sum()),
            "invented print on paper": measure.ratio(c["invented"], c["paper"]),
            "pages with invented print": int((c["invented"] > 0).sum())}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--set", choices=("val", "test"), required=True)
    ap.add_argument("hand")
    ap.add_argument("out", nargs="?")
    ap.add_argument("--graphs", default=SHIPPED, help="the folder of page_content_v1.onnx and page_repair_v1.onnx")
    args = ap.parse_args()
    d = evaluate.definition(args.set)
    if d.get("pinned_text"):
        pages.pin_heldout_text(True)
    pdf = pages.PdfPages(d["manuals"])
    if not len(pdf):
        raise SystemExit(f"no rendered {d['manuals']} pages: run ../common/render_pdfs.py")
    content = served(os.path.join(args.graphs, "page_content_v1.onnx"), "image_gray", 1, 1)
    repair = served(os.path.join(args.graphs, "page_repair_v1.onnx"), "image_and_mask", 4, 4)
    hand = served(args.hand, "image_rgba", 4, 1)
    plan = [b for b in hands.BAND_NAMES for _ in range(d["per_band"])] + ["none"] * d["none"]
    rows, labels = [], []
    for i, band in enumerate(plan):
        rng = np.random.default_rng([d["seed"], i])
        _, label, meta = data.sample(rng, data.pool_for(pdf), None if band == "none" else band, band != "none",
                                     truth=True)
        labels.append(label)
        s = scene(meta)
        mask, under = clean_up(s, content, hand, repair)
        if under is None:
            under = s["rgb"]
        counts = measure.repair_counts(s, mask, under)
        rows.append(dict(counts, band=band))
    if d.get("labels") and evaluate.digest(np.stack(labels)) != d["labels"]:
        raise SystemExit(f"the {args.set} pages drawn here differ from the frozen set")
    report = {"set": args.set, "hand": os.path.basename(args.hand),
              "all pages": summary(rows),
              **{band: summary([r for r in rows if r["band"] == band]) for band in hands.BAND_NAMES + ("none",)}}
    print(json.dumps(report, indent=1))
    if args.out:
        with open(args.out, "w") as f:
            json.dump(report, f, indent=1)


if __name__ == "__main__":
    main()
