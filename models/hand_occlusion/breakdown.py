#!/usr/bin/env python3
"""Where the whole book clean-up fails on the validation pages, page by
page: which finger pixels it leaves (cut out by the content gate inside the
widening, beyond the widening; on the finger's rim, its nail, inside it, a
whole finger missed; or painted over in the hand's own colour) and where
the print it invents lies (under the finger, under occlusion beyond it,
under the widened ring; with content said or printed near it), beside the
error of the page around the finger and the print next to it painted over.

The pages, the content and finger answers are drawn and run once into
runs/chain_<set>/ (draw); the clean-up is then run again from them for
each way of building its mask and painting it (the repair graph is run
each time: its answer depends on the mask); compare gives the paired
differences of two reports on the same pages.

    /usr/bin/python3 breakdown.py draw --set val --part 0/2
    /usr/bin/python3 breakdown.py report --set val [--knobs '{"toned": false}'] [--out out.json]
    /usr/bin/python3 breakdown.py compare before.json after.json
"""
import argparse
import glob
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cleanup_chain  # noqa: E402  (puts common/ and page_content/ on the path)
import book  # noqa: E402
import data  # noqa: E402
import evaluate  # noqa: E402
import hands  # noqa: E402
import measure  # noqa: E402
import pages  # noqa: E402

RIM = 2  # proxy pixels from the finger's outline counted as its rim


def folder(name):
    return os.path.join(HERE, "runs", f"chain_{name}")


def draw(args):
    d = evaluate.definition(args.set)
    if d.get("pinned_text"):
        pages.pin_heldout_text(True)
    pdf = pages.PdfPages(d["manuals"])
    part, parts = (int(v) for v in args.part.split("/"))
    graphs = args.graphs
    content = cleanup_chain.served(os.path.join(graphs, "page_content_v1.onnx"), "image_gray", 1, 1)
    hand = cleanup_chain.served(args.hand, "image_rgba", 4, 1)
    # The nails as drawn, for the rim/nail split (the streams are untouched).
    nails = []
    digit = hands.digit

    def recording(*a, **k):
        out = digit(*a, **k)
        if out is not None:
            nails.append((out["box"], out["nail"] > 0.3))
        return out

    hands.digit = recording
    plan = [b for b in hands.BAND_NAMES for _ in range(d["per_band"])] + ["none"] * d["none"]
    os.makedirs(folder(args.set), exist_ok=True)
    for i, band in enumerate(plan):
        if i % parts != part:
            continue
        nails.clear()
        rng = np.random.default_rng([d["seed"], i])
        _, label, meta = data.sample(rng, data.pool_for(pdf), None if band == "none" else band, band != "none",
                                     truth=True)
        s = cleanup_chain.scene(meta)
        nail = np.zeros(meta["mask"].shape, np.float32)
        for box, n in nails:
            nail[box] = np.maximum(nail[box], n)
        np.savez_compressed(os.path.join(folder(args.set), f"{i:04d}.npz"), band=band, label=label,
                            nail=data.resample(nail), content=content(s["grey"][..., None])[..., 0],
                            hand=hand(s["sharp"])[..., 0], **s)


def load(name):
    for path in sorted(glob.glob(os.path.join(folder(name), "*.npz"))):
        z = np.load(path)
        yield int(os.path.basename(path)[:4]), {k: (str(z[k]) if k == "band" else z[k]) for k in z.files}


def chain(s, content, hand, repair, threshold=book.OCCLUDED, widen=12, toned=True, skin=book.FINGER_LIKE,
          brighter=True, apart=book.FINGER_APART, far=1, rank=0.85):
    """cleanup_chain.clean_up with its settings as parameters (the defaults
    are the program's): the mask's threshold and widening, the finger's tone
    in the content gate (toned, skin), the page kept around the finger where
    it is brighter than the paint (brighter, apart; far: only more than this
    many pixels from the finger), and the rank of the paper colour in its
    ring (other than 0.85 it stands in for the repair graph). The clean-up
    mask and the page as the composite leaves it."""
    distance = book.finger_tone_distance(s["sharp"], hand, threshold) if toned else None
    mask = book.cleanup_mask(hand, content, distance, threshold, widen, skin)
    if not mask.any():
        return mask, s["rgb"]
    fill = measure.paper_colour(s["rgb"], s["grey"], mask, rank)
    if fill is None:
        return mask, s["rgb"]
    if measure.white(fill):
        painted = np.broadcast_to(fill.astype(np.float32), s["rgb"].shape)
    elif rank == 0.85:
        painted = np.clip(repair(np.concatenate([s["rgb"], mask[..., None]], -1))[..., :3], 0, 1)
    else:
        painted = np.broadcast_to(measure.paper_colour(s["rgb"], book.grey(s["rgb"]), mask, rank), s["rgb"].shape)
    if brighter:
        mask = book.keep_brighter_page(mask, hand, distance, s["rgb"], painted, threshold, apart, far)
    return mask, np.where(mask[..., None] > 0.5, painted, s["rgb"])


def where(s, mask, under):
    """Counts of one page's failures by place (see the module's doc)."""
    c = measure.repair_counts(s, mask, under)
    m = mask > 0.5
    finger = s["finger"] > 0.5
    final = np.where(m[..., None], under, s["rgb"])
    differs = finger & (np.abs(s["rgb"] - s["clean"]).max(-1) > 0.1)
    like_hand = np.abs(final - s["rgb"]).max(-1) < 0.1
    missed = differs & ~m
    depth = cv2.distanceTransform(np.pad(finger, 1).astype(np.uint8), cv2.DIST_L2, 3)[1:-1, 1:-1]
    rim = depth <= RIM
    nail = s["nail"] > 0.5
    # A whole finger missed: a piece of the finger of which the mask takes under a tenth.
    n, parts = cv2.connectedComponents(finger.astype(np.uint8), connectivity=8)
    whole = np.zeros_like(finger)
    for j in range(1, n):
        piece = parts == j
        if (piece & m).sum() < 0.1 * piece.sum():
            whole |= piece
    g_out, g_clean = book.grey(under), book.grey(s["clean"])
    mark = cv2.dilate(g_out, np.ones((5, 5), np.uint8)) - g_out
    paper = (cv2.dilate((s["ink_all"] > 0).astype(np.uint8), np.ones((3, 3), np.uint8)) == 0) & m
    invented = paper & (g_clean - g_out > 0.08) & (mark > 0.05)
    occluded = s["hand"] > 0.05
    near_ink = cv2.dilate((s["ink_all"] > 0).astype(np.uint8), np.ones((7, 7), np.uint8)) > 0
    said = cv2.dilate((s["content"] > 0.5).astype(np.uint8), np.ones((7, 7), np.uint8)) > 0
    widened = cv2.dilate(s["hand"], np.ones((25, 25), np.uint8)) > 0.05
    ring_print = (s["ink_all"] > 0.5) & ~finger & (cv2.dilate(finger.astype(np.uint8), np.ones((25, 25), np.uint8)) > 0)
    out = dict(c)
    out.update(ring_print=ring_print.sum(), ring_print_lost=(ring_print & m).sum(),
               lighter=(paper & (g_out - g_clean > 0.08)).sum())
    # The error of the page as left, over a region every variant shares.
    around = cv2.dilate((finger | occluded).astype(np.uint8), np.ones((25, 25), np.uint8)) > 0
    out.update(around=around.sum(), around_error=np.abs(final - s["clean"]).mean(-1)[around].sum())
    out.update(left_painted=(differs & m & like_hand).sum(), left_unmasked=missed.sum(),
               left_gated=(missed & widened & (s["content"] >= 0.95)).sum(), left_beyond=(missed & ~widened).sum(),
               left_whole=(missed & whole).sum(), left_nail=(missed & ~whole & nail).sum(),
               left_rim=(missed & ~whole & ~nail & rim).sum(), left_inner=(missed & ~whole & ~nail & ~rim).sum(),
               inv_finger=(invented & finger).sum(), inv_occluded=(invented & ~finger & occluded).sum(),
               inv_ring=(invented & ~occluded).sum(), inv_near_ink=(invented & near_ink).sum(),
               inv_said=(invented & said).sum(), white=bool(c["white"]))
    return out


def figures(rows):
    c = {f: np.array([r[f] for r in rows], np.float64) for f in rows[0] if f != "band"}
    fingers = c["finger"] > 0
    f = {"pages": len(rows),
         "finger left": measure.ratio(c["finger_left"][fingers], c["finger"][fingers]),
         "pages above 2 %": int((c["finger_left"][fingers] > 0.02 * c["finger"][fingers]).sum()),
         "invented print on paper": measure.ratio(c["invented"], c["paper"]),
         "pages with invented print": int((c["invented"] > 0).sum())}
    for k in ("left_painted", "left_unmasked", "left_gated", "left_beyond", "left_whole", "left_nail", "left_rim",
              "left_inner"):
        f[k] = measure.ratio(c[k][fingers], c["finger"][fingers])
    f["error around the finger"] = measure.ratio(c["around_error"], c["around"])
    f["paper painted lighter than it is"] = measure.ratio(c["lighter"], c["paper"])
    f["print next to the finger painted over"] = measure.ratio(c["ring_print_lost"], c["ring_print"])
    for k in ("inv_finger", "inv_occluded", "inv_ring", "inv_near_ink", "inv_said"):
        f[k] = measure.ratio(c[k], c["paper"])
    return f


def run(pages_, repair, **knobs):
    rows = []
    for i, s in pages_:
        mask, under = chain(s, s["content"], s["hand"], repair, **knobs)
        rows.append(dict(where(s, mask, under), band=s["band"], page=i))
    return rows


def short(f):
    def v(r):
        return "-" if r["share"] is None else f"{100 * r['share']:.2f}±{100 * r['se']:.2f}"
    return (f"left {v(f['finger left'])} (>2%: {f['pages above 2 %']}) invented {v(f['invented print on paper'])} "
            f"({f['pages with invented print']} pages)")


def report(args):
    repair = cleanup_chain.served(os.path.join(args.graphs, "page_repair_v1.onnx"), "image_and_mask", 4, 4)
    knobs = json.loads(args.knobs)
    rows = run(load(args.set), repair, **knobs)
    out = {"knobs": knobs, "all": figures(rows),
           "rows": [{k: (v if isinstance(v, str) else float(v)) for k, v in r.items()} for r in rows]}
    for band in hands.BAND_NAMES + ("none",):
        out[band] = figures([r for r in rows if r["band"] == band])
    print(json.dumps(out, indent=1))
    for r in rows:
        if r["finger"] and r["finger_left"] > 0.02 * r["finger"] or r["invented"]:
            print(r["page"], r["band"], "white" if r["white"] else "repair",
                  f"left {r['finger_left']}/{r['finger']} painted {r['left_painted']} whole {r['left_whole']} "
                  f"nail {r['left_nail']} rim {r['left_rim']} inner {r['left_inner']} | inv {r['invented']}/{r['paper']} "
                  f"finger {r['inv_finger']} occ {r['inv_occluded']} ring {r['inv_ring']} nearink {r['inv_near_ink']} "
                  f"said {r['inv_said']}")
    if args.out:
        with open(args.out, "w") as f:
            json.dump(out, f, indent=1)
    a = out["all"]
    print(short(a), "| error %.4f±%.4f lighter %.3f±%.3f%% print lost %.2f±%.2f%%" % (
        a["error around the finger"]["share"], a["error around the finger"]["se"],
        100 * a["paper painted lighter than it is"]["share"], 100 * a["paper painted lighter than it is"]["se"],
        100 * a["print next to the finger painted over"]["share"], 100 * a["print next to the finger painted over"]["se"]))


def paired(parts_after, parts_before, wholes_after, wholes_before):
    """The difference of two pooled shares on the same pages and its SE (the
    ratio estimators linearised per page)."""
    a1, a0, b1, b0 = (np.asarray(v, np.float64) for v in (parts_after, parts_before, wholes_after, wholes_before))
    n = len(a1)
    r1, r0 = a1.sum() / b1.sum(), a0.sum() / b0.sum()
    z = (a1 - r1 * b1) / b1.sum() - (a0 - r0 * b0) / b0.sum()
    return {"before": float(r0), "after": float(r1), "difference": float(r1 - r0),
            "se": float(np.sqrt(n / max(1, n - 1) * ((z - z.mean()) ** 2).sum())), "pages": n}


def compare(before, after):
    """Paired differences of two reports (same set), per band and over all."""
    rows0, rows1 = (json.load(open(p))["rows"] for p in (before, after))
    out = {}
    for band in ("all",) + hands.BAND_NAMES:
        k = [j for j, r in enumerate(rows0) if band in ("all", r["band"])]
        r0, r1 = [rows0[j] for j in k], [rows1[j] for j in k]
        f = [j for j, r in enumerate(r0) if r["finger"] > 0]

        def col(rows, name, keep=None):
            return [rows[j][name] for j in (keep if keep is not None else range(len(rows)))]
        out[band] = {"finger left": paired(col(r1, "finger_left", f), col(r0, "finger_left", f),
                                           col(r1, "finger", f), col(r0, "finger", f)),
                     "invented print on paper": paired(col(r1, "invented"), col(r0, "invented"),
                                                       col(r1, "paper"), col(r0, "paper")),
                     "error around the finger": paired(col(r1, "around_error"), col(r0, "around_error"),
                                                       col(r1, "around"), col(r0, "around")),
                     "print next to the finger painted over": paired(
                         col(r1, "ring_print_lost"), col(r0, "ring_print_lost"), col(r1, "ring_print"),
                         col(r0, "ring_print"))}
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=("draw", "report", "compare"))
    ap.add_argument("reports", nargs="*", help="compare: the report before and the one after")
    ap.add_argument("--out")
    ap.add_argument("--set", choices=("val", "test"), default="val")
    ap.add_argument("--part", default="0/1", help="draw: this share k/n of the pages")
    ap.add_argument("--hand", default=os.path.join(cleanup_chain.SHIPPED, "hand_occlusion_v1.onnx"))
    ap.add_argument("--graphs", default=cleanup_chain.SHIPPED)
    ap.add_argument("--knobs", default="{}", help='report: the settings of chain(), as JSON, e.g. {"skin": 0.06}')
    args = ap.parse_args()
    if args.what == "draw":
        draw(args)
    elif args.what == "compare":
        print(json.dumps(compare(*args.reports), indent=1))
    else:
        report(args)


if __name__ == "__main__":
    main()
