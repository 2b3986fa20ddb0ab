#!/usr/bin/env python3
"""Whether the net can see a line-numbered listing's empty rows (a number
alone, where truth 5 cuts a listing) in its input square. On the pages in
LAYOUT_BLOCKS's held-out folder (link the pages the listings rule changes
there): each empty row's number and the blank it leaves between two rows of
code, in pixels of the 100 and 300 dpi renders and of the net's square,
against the same for the rows of code; with checkpoints, how many of the
kept text regions' top and bottom edges inside a listing lie at a row
boundary next to an empty row, against the share of the listings' row
boundaries that do (what edges put at random boundaries would show).
With --draw, the square as the net sees it, truth 5's blocks green, the
empty rows red and the first checkpoint's kept regions blue.
    LAYOUT_BLOCKS=folder /usr/bin/python3 empty_rows.py [checkpoint.pt ...] [--dpi 300] [--draw folder]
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
from detector import program_square  # noqa: E402
from export import INPUT, KEPT_BY_PROGRAM, MENDED, graph, trim_options  # noqa: E402
from misses import iou_matrix  # noqa: E402
from page_scores import regions  # noqa: E402


def listing_rows(lines, types, blocks):
    """[(rows [(box, empty)], top to bottom)] of each line-numbered listing."""
    empty = {(float(b[0]), float(b[3])) for _, b, e, _ in data.numbered_rows(lines, types, blocks) if e}
    out = []
    for pieces in data.numbered_listings(lines, types, blocks):
        rows = sorted((b for p in pieces for b in p), key=lambda b: b[1])
        out.append([(b, (float(b[0]), float(b[3])) in empty) for b in rows])
    return out


def sizes(listing, scale_x, scale_y):
    """Per row of a listing: (empty, width, height, blank), scaled; the
    blank is what the code column leaves free: for an empty row from the
    foot of the row over it to the top of the row under it, for a row of
    code from the foot of a row of code over it to its own top."""
    out = []
    for k, (b, e) in enumerate(listing):
        if e:
            blank = listing[k + 1][0][1] - listing[k - 1][0][3] if 0 < k < len(listing) - 1 else np.nan
        else:
            blank = b[1] - listing[k - 1][0][3] if k and not listing[k - 1][1] else np.nan
        out.append((e, (b[2] - b[0]) * scale_x, (b[3] - b[1]) * scale_y, blank * scale_y))
    return out


def boundaries(listing):
    """[(y, after an empty row, next to one)] between a listing's rows."""
    return [((a[3] + b[1]) / 2, ea, ea or eb) for (a, ea), (b, eb) in zip(listing, listing[1:])]


def edges_at(boxes, listing):
    """The boundaries (indices) the boxes' tops and bottoms fall on, of the
    boxes over the listing's column, edges inside it only."""
    x1 = min(b[0] for b, _ in listing)
    x2 = max(b[2] for b, _ in listing)
    ys = np.array([y for y, _, _ in boundaries(listing)])
    pitch = np.median([b[3] - b[1] for b, _ in listing])
    out = []
    for b in boxes:
        if min(b[2], x2) - max(b[0], x1) < 0.5 * (b[2] - b[0]):
            continue
        for y in (b[1], b[3]):
            if len(ys) and ys[0] - pitch <= y <= ys[-1] + pitch:
                k = int(np.argmin(abs(ys - y)))
                if abs(ys[k] - y) <= pitch:
                    out.append(k)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("checkpoints", nargs="*")
    ap.add_argument("--side", type=int, default=640)
    ap.add_argument("--dpi", type=int, default=data.RENDERED, help="the render the checkpoints read")
    ap.add_argument("--draw", help="folder for the drawings")
    args = ap.parse_args()
    torch.set_num_threads(int(os.environ.get("OMP_NUM_THREADS", "2")))
    data.TRUTH = 5
    pages = data.RealPages("heldout")
    models = [(os.path.basename(c), graph(c, trim=trim_options(MENDED))) for c in args.checkpoints]
    found = {name: [0, 0, 0] for name, _ in models}  # edges, after an empty row, next to one
    found["truth 4"] = found["truth 5"] = [0, 0, 0]
    cuts = {name: 0 for name in found}  # boundaries after an empty row an edge falls on
    pieces = {name: [0, 0, 0, 0] for name, _ in models}  # found with / without empty rows, of

    chance = [0, 0, 0]
    rows = []
    for path in pages.files:
        name = os.path.basename(path)[:-5]
        img = pages.image(path)
        h, w = img.shape[:2]
        lines, types = data.page_lines(path), data.page_types(path)
        truth = pages.regions(path, truth=5)
        blocks4 = pages.regions(path, truth=4)
        listings = listing_rows(lines, types, blocks4)
        cut = [[np.r_[np.min(p, 0)[:2], np.max(p, 0)[2:]] for p in map(np.array, ps)]
               for ps in data.numbered_listings(lines, types, blocks4)]
        seen = {"truth 4": blocks4[blocks4[:, 0] == data.TEXT][:, 1:], "truth 5": truth[truth[:, 0] == data.TEXT][:, 1:]}
        for mname, model in models:
            boxes, scores = regions(model, pages.image(path, args.dpi) if args.dpi != data.RENDERED else img)
            seen[mname] = boxes = boxes[scores >= KEPT_BY_PROGRAM] * data.RENDERED / args.dpi
            for ls, ps in zip(listings, cut):
                k = 0 if any(e for _, e in ls) else 2
                hit = (iou_matrix(np.array(ps), boxes)[0] >= 0.5).any(1) if len(boxes) else np.zeros(len(ps), bool)
                pieces[mname][k] += int(hit.sum())
                pieces[mname][k + 1] += len(ps)
        if not any(e for ls in listings for _, e in ls):
            continue
        for ls in listings:
            rows += [(name, *r, *s[1:]) for r, s in zip(sizes(ls, args.side / w, args.side / h), sizes(ls, 1, 1))]
            b = boundaries(ls)
            chance = [chance[0] + len(b), chance[1] + sum(x[1] for x in b), chance[2] + sum(x[2] for x in b)]
        for mname, boxes in seen.items():
            for ls in listings:
                b = boundaries(ls)
                at = edges_at(boxes, ls)
                f = found[mname]
                cuts[mname] += sum(b[k][1] for k in set(at))
                found[mname] = [f[0] + len(at), f[1] + sum(b[k][1] for k in at), f[2] + sum(b[k][2] for k in at)]
        if args.draw:
            os.makedirs(args.draw, exist_ok=True)
            empty = np.array([b for ls in listings for b, e in ls if e], np.float32).reshape(-1, 4)
            t = truth[truth[:, 0] == data.TEXT][:, 1:]
            square, drawn = program_square(img, np.concatenate([t, empty, np.reshape(seen[models[0][0]] if models else [], (-1, 4))]), INPUT,
                                           args.side)
            square = np.ascontiguousarray(square[:, :, ::-1])
            for k, b in enumerate(np.round(drawn).astype(int)):
                colour = (0, 160, 0) if k < len(t) else (0, 0, 255) if k < len(t) + len(empty) else (255, 0, 0)
                cv2.rectangle(square, tuple(b[:2]), tuple(b[2:]), colour, 1)
            cv2.imwrite(os.path.join(args.draw, f"{name}-{args.side}.png"), square)
    empty = np.array([r[2:] for r in rows if r[1]])
    code = np.array([r[2:] for r in rows if not r[1]])
    print(f"{len({r[0] for r in rows})} pages with empty rows; {len(empty)} empty rows, {len(code)} rows of code; "
          f"pixels in the {args.side} square | at 100 dpi (median, 10th to 90th percentile; 300 dpi is 3 times 100):")
    for what, k in (("width", 0), ("height", 1), ("blank in the code column", 2)):
        for kind, m in (("empty row (its number)", empty), ("row of code", code)):
            print(f"  {what}, {kind}:", " | ".join(
                f"{np.median(v):.1f} ({np.percentile(v, 10):.1f} to {np.percentile(v, 90):.1f}, least {v.min():.1f})"
                for v in (m[:, k][~np.isnan(m[:, k])], m[:, k + 3][~np.isnan(m[:, k + 3])])))
    print(f"row boundaries inside the listings: {chance[0]}, after an empty row {chance[1]} "
          f"({100 * chance[1] / chance[0]:.1f} %), next to one {chance[2]} ({100 * chance[2] / chance[0]:.1f} %)")
    for mname, (n, after, beside) in found.items():
        print(f"  {mname}: {n} edges inside listings, after an empty row {after} ({100 * after / max(n, 1):.1f} %), "
              f"next to one {beside} ({100 * beside / max(n, 1):.1f} %); boundaries after an empty row with an edge "
              f"{cuts[mname]} of {chance[1]}")
    for mname, (a, n, b, m) in pieces.items():
        print(f"  {mname}: listing pieces found (IoU 0.5) in listings with empty rows {a} of {n}, without {b} of {m}")
    print(f"per page: empty rows, rows of code; in the {args.side} square the median number (width x height), "
          "blank of an empty row and of a row of code:")
    for name in sorted({r[0] for r in rows}):
        e = np.array([r[2:] for r in rows if r[0] == name and r[1]])
        c = np.array([r[2:] for r in rows if r[0] == name and not r[1]])
        blank = [np.median(v[~np.isnan(v)]) if (~np.isnan(v)).any() else np.nan for v in (e[:, 2], c[:, 2])]
        print(f"  {name}: {len(e)}, {len(c)}; {np.median(e[:, 0]):.1f} x {np.median(e[:, 1]):.1f}, "
              f"{blank[0]:.1f}, {blank[1]:.1f}")


if __name__ == "__main__":
    main()
