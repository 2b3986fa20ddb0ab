#!/usr/bin/env python3
"""Draws training scenes of one kind and shows those nearest one held-out
scene beside it, to tell whether the generator makes such scenes at all.
Nearness is measured the same way on both, from photo and label only: the
paper's colour (the brighter half of the page), the desk's colour (outside
every page) and the share of the page that is ink; a finger over the page
is known only for the drawn scenes (scenes.finger is counted).
    /usr/bin/python3 near_scenes.py [--set g2] [--kind curved] [--scene 48] [--count 400] [--show 8] [--plain]
        [--case tinted [--dense [--uneven]]] out_folder
Prints how many drawn scenes come near on each measure and on all of them,
and writes near.jpg: the held-out scene, then the nearest drawn ones.
"""
import argparse
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

import scenes  # noqa: E402
from draw_cases import outlined  # noqa: E402
from evaluate import KINDS, heldout_scenes  # noqa: E402
from pages import EDGE_GRAPHICS_FLAT, PagePool, PdfPages  # noqa: E402

# The training run's single-sheet mix (--sheet-weights of the runs since phase 20).
SHEET_WEIGHTS = [0.22, 0.12, 0.05, 0.05, 0.19, 0.12, 0.14, 0.11]
CASES = dict(hard_cases=True, flat_costs=True, card_cases=True, light_cases=True, touch_cases=True,
             desk_fields=True, frame_sheets=True, edge_ink=True, region_cases=True, curved_kept=True)
# Near: paper and desk within this colour distance (CIE76 in Lab), ink share within this ratio.
NEAR_PAPER, NEAR_DESK, NEAR_INK = 15.0, 20.0, 1.5
TILE = 420


def features(photo, label):
    """Paper colour, desk colour (Lab) and ink share of the scene's first page."""
    lab = cv2.cvtColor(photo, cv2.COLOR_RGB2LAB).astype(np.float32)
    lab[..., 0] *= 100 / 255
    lab[..., 1:] -= 128
    page = label == 1
    light = lab[..., 0][page]
    paper = np.median(lab[page][light >= np.median(light)], axis=0)
    desk = np.median(lab[label == 0], axis=0) if (label == 0).any() else np.full(3, np.nan)
    # Ink against the paper round it (a grey-scale closing wipes out strokes), so
    # that shadows and a thumb over the page do not count as print.
    grey = lab[..., 0]
    around = cv2.morphologyEx(grey, cv2.MORPH_CLOSE, np.ones((9, 9), np.uint8))
    ink = float((grey < around - 12)[page].mean())
    return paper, desk, ink


def tile(photo, label, text):
    return outlined(photo, label, text, TILE, 0.45)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--set", default="g2")
    ap.add_argument("--kind", default="curved")
    ap.add_argument("--scene", type=int, default=48)
    ap.add_argument("--count", type=int, default=400)
    ap.add_argument("--show", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--size", type=int, default=640)
    ap.add_argument("--plain", action="store_true", help="the held-out sets' mix (no training cases) instead")
    ap.add_argument("--case", default=None, help="every scene drawn as this lost-region case instead (e.g. tinted)")
    ap.add_argument("--dense", action="store_true", help="the tinted case in its dense mode (scenes.TINTED_DENSE)")
    ap.add_argument("--uneven", action="store_true", help="with --dense: pages of uneven print (scenes.TINTED_UNEVEN)")
    args = ap.parse_args()
    photo, label = [(p, l) for name, p, l in heldout_scenes(60, args.set) if name == args.kind][args.scene]
    # At the drawn scenes' size, so that print is measured at the same stroke width.
    s = args.size / max(photo.shape[:2])
    held = (cv2.resize(photo, None, fx=s, fy=s, interpolation=cv2.INTER_AREA),
            cv2.resize(label, None, fx=s, fy=s, interpolation=cv2.INTER_NEAREST))
    target = features(*held)
    print("held-out #%d: paper Lab %s, desk Lab %s, ink share %.3f" % (
        args.scene, np.round(target[0], 1), np.round(target[1], 1), target[2]))

    fingers = [0]
    drawn_finger = scenes.finger

    def counted(*a, **k):
        fingers[0] += 1
        return drawn_finger(*a, **k)

    scenes.finger = counted
    scenes.TINTED_DENSE = args.dense
    scenes.TINTED_UNEVEN = args.uneven
    rng = np.random.default_rng(args.seed)
    pool = PagePool(PdfPages("train"), edge=not args.plain and EDGE_GRAPHICS_FLAT)
    mix = {} if args.plain else dict(sheet_weights=SHEET_WEIGHTS, **CASES)
    rows = []
    for i in range(args.count):
        fingers[0] = 0
        if args.case:
            s = scenes.make_scene(rng, args.size, pool, lost_regions=args.case, **mix)
        else:
            s = scenes.make_scene(rng, args.size, pool, kind=KINDS[args.kind]["kind"], **mix)
        if not (s.label == 1).any():
            continue
        paper, desk, ink = features(s.image, s.label)
        dp = float(np.linalg.norm(paper - target[0]))
        dd = float(np.linalg.norm(desk - target[1])) if not np.isnan(desk).any() else 999.0
        ratio = max(ink, target[2]) / max(min(ink, target[2]), 1e-6)
        rows.append((dp / NEAR_PAPER + dd / NEAR_DESK + np.log(ratio) / np.log(NEAR_INK), i, s, fingers[0] > 0,
                     dp, dd, ink, ratio, s.page_kinds[0]))
    near = {"finger": [r[3] for r in rows], "paper": [r[4] <= NEAR_PAPER for r in rows],
            "desk": [r[5] <= NEAR_DESK for r in rows], "ink": [r[7] <= NEAR_INK for r in rows]}
    print(f"{len(rows)} {args.kind} scenes drawn; near on each measure: "
          + ", ".join(f"{k} {sum(v)}" for k, v in near.items()))
    both = [all(v[j] for v in near.values()) for j in range(len(rows))]
    print(f"paper and finger: {sum(a and b for a, b in zip(near['paper'], near['finger']))}; "
          f"paper, ink and finger: {sum(a and b and c for a, b, c in zip(near['paper'], near['ink'], near['finger']))};"
          f" all four: {sum(both)}")
    kinds = {}
    for r, p in zip(rows, near["paper"]):
        kinds.setdefault(r[8], [0, 0, 0])
        kinds[r[8]][0] += 1
        kinds[r[8]][1] += int(p)
        kinds[r[8]][2] += int(p and r[3])
    print("page kinds (drawn, paper near, paper near with a finger): "
          + ", ".join(f"{k} {a}/{b}/{c}" for k, (a, b, c) in sorted(kinds.items())))
    rows.sort(key=lambda r: r[0])
    tiles = [tile(*held, f"{args.set} {args.kind} #{args.scene} ink {target[2]:.2f}")]
    for d, i, s, f, dp, dd, ink, ratio, pk in rows[:args.show]:
        print(f"  drawn #{i} ({pk}): paper {dp:.1f}, desk {dd:.1f}, ink share {ink:.3f}, finger {'yes' if f else 'no'}")
        tiles.append(tile(s.image, s.label, f"#{i} {pk} paper {dp:.0f} desk {dd:.0f} ink {ink:.2f}"
                          + (" finger" if f else "")))
    tiles += [np.zeros((TILE, TILE, 3), np.uint8)] * (-len(tiles) % 3)
    sheet = np.vstack([np.hstack(tiles[r:r + 3]) for r in range(0, len(tiles), 3)])
    os.makedirs(args.out, exist_ok=True)
    cv2.imwrite(os.path.join(args.out, "near.jpg"), sheet, [cv2.IMWRITE_JPEG_QUALITY, 85])


if __name__ == "__main__":
    main()
