#!/usr/bin/env python3
"""Why a line of a held-out manual page is in no region: the net's text heat
(the best of the text classes at each position) and every peak of it from
FAINT up, against the regions the program keeps (the trimmed graph, score
0.3 on). For each of the PDF's lines that no kept region holds, every peak
whose decoded box holds the line, with its score and what decoding did with
it: kept, under the cut, or suppressed by a better box (that box's number);
and the heat at the line's own positions. A line with no such peak and no
heat is one the net does not see as text; a peak the decoding drops can be
mended after the net, a missing one only by training.
With a folder, draws each checkpoint's input square (twice its side) with
the heat over it, the peaks (score x100, grey when suppressed), the kept
regions (blue) and the lost lines (red), one PNG per checkpoint.
    /usr/bin/python3 heat.py checkpoint.pt ... [--page libtasn1-30] [--dpi 300] [--draw folder] [--greedy]
"""
import functools
import os
import sys

import cv2
import numpy as np
import torch
import torch.nn.functional as F

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
import detector  # noqa: E402
from detector import decode, program_input  # noqa: E402
from export import CANDIDATES, CLASSES, INPUT, KEPT_BY_PROGRAM, MENDED, graph, load, trim_options  # noqa: E402
from layouts import TEXT_CLASSES  # noqa: E402
from page_scores import held_out_page, page_options, regions  # noqa: E402
from pdf_blocks import NS, text_layer  # noqa: E402

FAINT = 0.01  # peaks listed from here: far under the floor page_scores.py reads from
TEXT = [CLASSES.index(c) for c in TEXT_CLASSES]
SUPPRESSED = -1


def pdf_lines(pdf, page, dpi):
    """[(box, text)] of the PDF's own lines, in the pixels of the render at dpi."""
    out = []
    for layer in text_layer(pdf, page, page):
        for line in layer.iter(f"{NS}line"):
            words = [w.text or "" for w in line.iter(f"{NS}word")]
            box = np.array([float(line.get(k)) * dpi / 72 for k in ("xMin", "yMin", "xMax", "yMax")])
            out.append((box, " ".join(words)))
    return out


def held(box, found):
    """The share of a line's area inside the found boxes (the best one)."""
    if not len(found):
        return 0.0
    iw = np.clip(np.minimum(box[2], found[:, 2]) - np.maximum(box[0], found[:, 0]), 0, None)
    ih = np.clip(np.minimum(box[3], found[:, 3]) - np.maximum(box[1], found[:, 1]), 0, None)
    return float((iw * ih).max() / max((box[2] - box[0]) * (box[3] - box[1]), 1e-9))


def peaks(net, side, img):
    """(heat [h, w] of the text classes at its best, peaks): each peak's row
    number, class index, score, box in page pixels, and the row that
    suppressed it (SUPPRESSED's place: -1 when it survives), in the order
    decoding ranks them, text classes only, from FAINT."""
    h, w = img.shape[:2]
    with torch.no_grad():
        x = F.interpolate(program_input(img, INPUT), size=(side, side), mode="bilinear", align_corners=False)
        logits, sides = net(x)
        rows = decode(logits, sides, CLASSES, CANDIDATES, stride=net.stride)[0].numpy()
        heat = torch.sigmoid(logits)[0].numpy()
    raw = heat * (F.max_pool2d(torch.from_numpy(heat)[None], 3, 1, 1)[0].numpy() == heat)
    first = np.sort(raw.reshape(-1))[::-1][:CANDIDATES]
    boxes = rows[:, 2:6] * [w / side, h / side, w / side, h / side]
    cls = np.array([CLASSES.index(int(c)) for c in rows[:, 0]])
    out = []
    for i in range(len(rows)):
        if first[i] < FAINT:
            break
        if cls[i] not in TEXT:
            continue
        by = -1
        if rows[i, 1] == 0 and first[i] > 0:
            # The better box of its class decode() let it fall to.
            for j in range(i):
                if cls[j] != cls[i] or first[j] <= 0.05:
                    continue
                a, b = boxes[i], boxes[j]
                iw = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
                ih = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
                area_a = (a[2] - a[0]) * (a[3] - a[1])
                area_b = (b[2] - b[0]) * (b[3] - b[1])
                inter = iw * ih
                if inter / max(area_a + area_b - inter, 1e-9) > 0.5 or inter / max(area_a, 1e-9) > 0.8:
                    by = j
                    break
        out.append((i, cls[i], float(first[i]), boxes[i], by))
    return heat[TEXT].max(0), out


def line_heat(heat, box, img):
    """The most text heat at the positions inside a line's box."""
    h, w = img.shape[:2]
    s = heat.shape[0]
    x1, x2 = int(box[0] * s / w), int(np.ceil(box[2] * s / w))
    y1, y2 = int(box[1] * s / h), int(np.ceil(box[3] * s / h))
    return float(heat[y1:max(y2, y1 + 1), x1:max(x2, x1 + 1)].max())


def draw(img, side, heat, found_peaks, kept, lost, path):
    big = 2 * side
    page = cv2.resize(cv2.cvtColor(img, cv2.COLOR_RGB2BGR), (big, big), interpolation=cv2.INTER_AREA)
    colour = cv2.applyColorMap((np.clip(heat, 0, 1) * 255).astype(np.uint8), cv2.COLORMAP_JET)
    colour = cv2.resize(colour, (big, big), interpolation=cv2.INTER_NEAREST)
    alpha = cv2.resize(np.clip(heat * 3, 0, 0.6), (big, big), interpolation=cv2.INTER_NEAREST)[..., None]
    out = (page * (1 - alpha) + colour * alpha).astype(np.uint8)
    h, w = img.shape[:2]
    sx, sy = big / w, big / h

    def pt(x, y):
        return int(x * sx), int(y * sy)

    for b in kept:
        cv2.rectangle(out, pt(b[0], b[1]), pt(b[2], b[3]), (255, 80, 0), 1)
    for b, _ in lost:
        cv2.rectangle(out, pt(b[0] - 2, b[1] - 2), pt(b[2] + 2, b[3] + 2), (0, 0, 230), 1)
    for _, _, score, b, by in found_peaks:
        centre = pt((b[0] + b[2]) / 2, (b[1] + b[3]) / 2)
        ink = (120, 120, 120) if by >= 0 else (0, 0, 0)
        cv2.circle(out, centre, 2, ink, -1)
        cv2.putText(out, f"{int(round(score * 100))}", (centre[0] + 3, centre[1] + 3), cv2.FONT_HERSHEY_PLAIN,
                    0.7, ink, 1)
    cv2.imwrite(path, out)


def main():
    ap = page_options("libtasn1-30")
    ap.add_argument("--draw", help="folder for the drawings")
    ap.add_argument("--greedy", action="store_true", help="kept regions from greedy suppression (a measure)")
    args = ap.parse_args()
    path, pdf, page = held_out_page(args)
    img = data.RealPages("heldout").image(path, args.dpi)
    lines = pdf_lines(pdf, page, args.dpi)
    if args.draw:
        os.makedirs(args.draw, exist_ok=True)
    if args.greedy:
        # Exported calls the module's decode when the graph runs.
        detector.decode = functools.partial(decode, greedy=True)
    for c in args.checkpoints:
        name = os.path.splitext(os.path.basename(c))[0]
        net, side = load(c)
        heat, found_peaks = peaks(net, side, img)
        boxes, scores = regions(graph(c, trim=trim_options(MENDED)), img)
        kept = boxes[scores >= KEPT_BY_PROGRAM]
        lost = [(b, t) for b, t in lines if held(b, kept) < 0.5]
        print(f"{name}: {args.page} at {args.dpi} dpi, {len(lines)} lines, {len(lost)} in no kept region "
              f"(half their area outside every text region from {KEPT_BY_PROGRAM} after the trim"
              f"{', greedy suppression' if args.greedy else ''}); {len(kept)} kept regions")
        for b, t in lost:
            over = [p for p in found_peaks if held(b, p[3][None]) >= 0.5]
            print(f"  line at y {int(b[1])}: {t[:60]!r}; heat on it {line_heat(heat, b, img):.3f}")
            if not over:
                print("    no peak from {FAINT} holds it".format(FAINT=FAINT))
            for i, _, score, pb, by in over[:6]:
                fate = f"suppressed by #{by} ({suppressor(found_peaks, by)})" if by >= 0 else \
                    ("kept by decoding, lost in the trim" if score >= KEPT_BY_PROGRAM else "under the cut")
                print(f"    #{i} {score:.3f} box y {int(pb[1])}-{int(pb[3])} x {int(pb[0])}-{int(pb[2])}: {fate}")
        if args.draw:
            draw(img, side, heat, found_peaks, kept, lost,
                 os.path.join(args.draw, f"{args.page}-{args.dpi}-{name}.png"))


def suppressor(found_peaks, row):
    """A suppressing row's score and box, as the listing prints them."""
    # A suppressor itself suppressed: decoding lets any better box suppress,
    # not only the ones it keeps.
    return next((f"{s:.3f}, y {int(b[1])}-{int(b[3])} x {int(b[0])}-{int(b[2])}"
                 + (", itself suppressed" if by >= 0 else "")
                 for i, _, s, b, by in found_peaks if i == row), "?")


if __name__ == "__main__":
    main()
