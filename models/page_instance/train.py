#!/usr/bin/env python3
"""Trains the page instance network on scenes generated while it trains.

Phases: first at input size 256 (many cheap scenes), then refined at 512, the
size the program feeds. Each run resumes from runs/<phase>/last.pt when it
exists, and saves it every few minutes and at the end, so a long training is
several shorter runs, each stopped at a step:
    nice -n 10 /usr/bin/python3 train.py --phase 256 --steps 1150 --stop-at 600
    nice -n 10 /usr/bin/python3 train.py --phase 512 --steps 1200 --init runs/256/last.pt
Scenes are fixed by the batch's place in the run (training.Stream), so a
resumed run draws what an unbroken one would.

--sizes 512,640 alternates the input size batch by batch, so that one network
serves both inputs the program may feed; such a run keeps its checkpoint in
runs/512-640.
"""
import argparse
import os
import sys

import numpy as np
import torch
import torch.nn.functional as F

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
sys.path.insert(0, HERE)

from net import MEAN, STD, Lines, PageNet, checkpoint_line_parts, checkpoint_lines, checkpoint_widths  # noqa: E402
from pages import EDGE_GRAPHICS_FLAT, EDGE_GRAPHICS_MORE, PagePool, PdfPages  # noqa: E402
import scenes as generator  # noqa: E402
from scenes import make_scene  # noqa: E402
from training import Run, Stream, stream_start  # noqa: E402

SEED = 36
PAD = 114
# make_scene's switches, each a flag of the same name (--hard-cases ...), with its help.
SCENE_CASES = {
    "hard_cases": "colour running off page edges, loose sheets touching the page, cards on pale desks, "
                  "more fingers (scenes.make_scene)",
    "piles": "with --hard-cases: sheets lying on sheets mostly in view (two pages), colour at page "
             "edges more often, small cards on pale desks, books without gutter shadow",
    "flat_costs": "with --hard-cases: sheets cut off by the frame under or beside single sheets, colour "
                  "and big dark titles at page edges, fingers over small cards and receipts, all more often",
    "card_cases": "with --flat-costs: hard offset shadows of cards and receipts that do not lie flat, "
                  "thumbs across card faces with their own shadow",
    "light_cases": "with --flat-costs: soft shadow blobs below small sheets, patchy pale light across one "
                   "edge of larger sheets",
    "touch_cases": "with --flat-costs: more crumpled single sheets, frame-cut sheets of the page's own paper "
                   "touching it, colour fields up to a flat sheet's edge",
    "desk_fields": "with --touch-cases: colour on the desk pushed up to a flat sheet's edge as often as "
                   "colour on the sheet up to its edge",
    "frame_sheets": "with --touch-cases: sheets cut off by the frame reaching up to or under cards, receipts "
                    "and colourful pages, same-paper sheets at the page's own size, colour up to a card's "
                    "edge more often, more open books",
    "edge_ink": "dark print of the page's own (heavy text bars, heading bars, black table header rows, dark "
                "photos) reaching to or close by the edges of single sheets and book pages",
    "region_cases": "with --frame-sheets: more flat sheets, and on them frame-cut sheets and colour up to the "
                    "sheet's edge (on it or on the desk) more often",
    "curved_kept": "with --region-cases: curved sheets as often as without it (12 % of scenes)",
    "heading_bars": "with --curved-kept: cards, receipts and sheets with a dark heading bar a little way in from "
                    "one edge, most on a dark desk, alone or two side by side",
    "bar_pairs": "with --heading-bars: sheet pairs twice as often (10 % of scenes)",
    "lost_regions": "30 % of scenes drawn as those flat pages still lose whole regions in: pale pages under "
                    "large soft or hard diagonal shadows, white pages on near-white desks, colour bands at the "
                    "edge, sheets and cards on other paper, patterned cards on stippled desks with thumbs, "
                    "spreads of a colourful and a text page with a shadow across the seam",
}


def to_input(image_rgb, label, size):
    """As the program does it: long side to size, top-left, grey 114 pad."""
    h, w = label.shape
    tensor = np.full((3, size, size), PAD, np.float32)
    target = np.zeros((size, size), np.int64)
    # The padding is background too: a mask reaching into it would give a
    # box outside the photo, which fails the whole run in the program.
    weight = np.ones((size, size), np.float32)
    tensor[:, :h, :w] = image_rgb[..., ::-1].transpose(2, 0, 1)  # RGB to planar BGR
    target[:h, :w] = label
    return (tensor - MEAN) / STD, target, weight


class Scenes:
    """Draws whole batches for training.Stream, each at one input size, the
    sizes taken in turn by the batch's place in the run."""

    def __init__(self, sizes, batch, sheet_weights=None, **cases):
        """cases: make_scene's switches (SCENE_CASES), passed to it as given."""
        self.sizes = sizes
        self.batch = batch
        self.sheet_weights = sheet_weights
        self.cases = cases

    def begin(self, rng):
        torch.set_num_threads(1)
        import cv2
        cv2.setNumThreads(1)
        cases = self.cases
        edge = (EDGE_GRAPHICS_FLAT if cases.get("flat_costs") else EDGE_GRAPHICS_MORE if cases.get("piles")
                else cases.get("hard_cases", False))
        return PagePool(PdfPages("train"), edge=edge)

    def __call__(self, rng, pool, index):
        size = self.sizes[index % len(self.sizes)]
        items = []
        for _ in range(self.batch):
            scene = make_scene(rng, size, pool, sheet_weights=self.sheet_weights, **self.cases)
            items.append(to_input(scene.image, scene.label, size))
        return tuple(torch.from_numpy(np.stack(part)) for part in zip(*items))


def page_dice(probs, target, weight):
    """Dice loss of each page output against its true page, per scene, and
    whether that page exists ([B, 2] each)."""
    d, present = [], []
    for c in (1, 2):
        p = probs[:, c] * weight
        t = (target == c).float()
        inter = (p * t).sum((1, 2))
        d.append(1 - (2 * inter + 1) / (p.sum((1, 2)) + t.sum((1, 2)) + 1))
        present.append((t.sum((1, 2)) > 0).float())
    return torch.stack(d, 1), torch.stack(present, 1)


def best_assignment(logits, target, weight):
    """The target with each scene's true pages given to the two outputs in
    whichever order costs less. For a card lying on a sheet the left-first
    order is a coin toss the network cannot learn, and it hedged between its
    outputs even on single sheets; the exported graph sorts its two
    detections, so the order the network picks does not reach the program."""
    swapped = torch.where(target == 1, 2, torch.where(target == 2, 1, target))
    with torch.no_grad():
        log_probs = torch.log_softmax(logits, 1)
        probs = log_probs.exp()
        cost = []
        for t in (target, swapped):
            ce = -(log_probs.gather(1, t[:, None])[:, 0] * weight).sum((1, 2)) / weight.sum((1, 2)).clamp(min=1)
            d, present = page_dice(probs, t, weight)
            cost.append(ce + 0.5 * (d * present).sum(1))
        swap = cost[1] < cost[0]
    return torch.where(swap[:, None, None], swapped, target)


def edge_band(target, width):
    """1 on pixels within width pixels of an edge between desk and paper or
    between the two pages, else 0 ([B, S, S])."""
    band = torch.zeros_like(target, dtype=torch.float32)
    for part in (target > 0, target == 1, target == 2):
        t = part.float()[:, None]
        grown = F.max_pool2d(t, 2 * width + 1, stride=1, padding=width)
        shrunk = -F.max_pool2d(-t, 2 * width + 1, stride=1, padding=width)
        band = torch.maximum(band, (grown - shrunk)[:, 0])
    return band


def loss_fn(logits, target, weight, union=0.0, lone=0.0, edge=0.0, edge_width=3):
    ce = F.cross_entropy(logits, target, reduction="none")
    if edge:
        # Cross-entropy over the pixels next to the true edges alone, on top
        # of the whole picture's: where the outline the program draws lies.
        band = edge_band(target, edge_width) * weight
        edge_ce = (ce * band).sum() / band.sum().clamp(min=1)
    ce = (ce * weight).sum() / weight.sum().clamp(min=1)
    if edge:
        ce = ce + edge * edge_ce
    probs = torch.softmax(logits, 1)
    d, present = page_dice(probs, target, weight)
    # Dice only where the page exists; an absent page is left to the CE.
    dice = ((d * present).sum(0) / present.sum(0).clamp(min=1)).sum()
    if union:
        # Dice of page against desk whichever output holds the page: a sheet
        # split between the two outputs still covers it, so this term asks
        # only for the whole of the paper and none of the desk.
        p = (probs[:, 1] + probs[:, 2]) * weight
        t = (target > 0).float()
        inter = (p * t).sum((1, 2))
        d = 1 - (2 * inter + 1) / (p.sum((1, 2)) + t.sum((1, 2)) + 1)
        present = (t.sum((1, 2)) > 0).float()
        dice = dice + union * (d * present).sum() / present.sum().clamp(min=1)
    if lone:
        # A scene with one page: the share of that page the other output
        # takes. The program keeps each output's mask as a page of its own,
        # so a sheet split between them comes out as half a page, whatever
        # the union Dice says.
        t = [(target == c).float() for c in (1, 2)]
        area = [v.sum((1, 2)) for v in t]
        one = ((area[0] > 0) ^ (area[1] > 0)).float()
        page = t[0] + t[1]
        taken = torch.where((area[0] > 0)[:, None, None], probs[:, 2], probs[:, 1])
        share = (taken * page).sum((1, 2)) / page.sum((1, 2)).clamp(min=1)
        dice = dice + lone * (share * one).sum() / one.sum().clamp(min=1)
    return ce + 0.5 * dice


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--phase", type=int, choices=(256, 512), required=True)
    ap.add_argument("--sizes", default="", help="input sizes taken in turn, batch by batch (default: the phase)")
    ap.add_argument("--sheet-weights", default="",
                    help="chances of the page kinds of single sheets, in pages.KINDS order, comma-separated")
    for name, text in SCENE_CASES.items():
        # argparse formats help with %, and the texts give shares as "12 %"
        ap.add_argument("--" + name.replace("_", "-"), action="store_true", help=text.replace("%", "%%"))
    generator.lost_region_options(ap)
    ap.add_argument("--lone-share", type=float, default=0.0,
                    help="weight of a term on the share of a lone page that the other page output takes")
    ap.add_argument("--edge-weight", type=float, default=0.0,
                    help="weight of a cross-entropy term over the pixels within --edge-width of the true edges")
    ap.add_argument("--edge-width", type=int, default=3, help="with --edge-weight: the band's half width in input pixels")
    ap.add_argument("--ema", type=float, default=0.0,
                    help="decay of an average of the weights kept in the checkpoint, which evaluation and "
                         "export then use (0: none)")
    ap.add_argument("--any-order", action="store_true",
                    help="each scene's pages may go to the two outputs in either order, whichever costs less")
    ap.add_argument("--union-dice", type=float, default=0.0,
                    help="weight of a Dice term on both page outputs together against all paper")
    ap.add_argument("--batch", type=int, default=0)
    ap.add_argument("--steps", type=int, default=0, help="planned steps of the phase (learning-rate schedule)")
    ap.add_argument("--lr", type=float, default=0)
    ap.add_argument("--restart", type=int, default=0,
                    help="step a further cosine starts at (with --steps its end and --lr its peak)")
    ap.add_argument("--warmup", type=int, default=200)
    ap.add_argument("--stop-at", type=int, default=0, help="end the run at this step (the schedule still runs to --steps)")
    ap.add_argument("--init", default="", help="weights to start a new phase from")
    ap.add_argument("--lines", action="store_true",
                    help="with --init: add the row and column context (net.Lines), starting at zero")
    ap.add_argument("--new-rate", type=float, default=1.0,
                    help="the row and column context's rate as a multiple of --lr (it starts at zero)")
    ap.add_argument("--deep-only", action="store_true",
                    help="with --lines: the row and column context at S/64 only, none in the decoder")
    ap.add_argument("--line-parts", default=",".join(Lines.PARTS),
                    help="with --lines: the halves of the context built, comma-separated (dilated: the dilated "
                         "convolution; lines: the row and column averages)")
    ap.add_argument("--frozen", action="store_true",
                    help="with --lines: only the row and column context learns; the other layers keep their "
                         "weights and their batch norms their running statistics")
    ap.add_argument("--held", action="store_true",
                    help="with --lines: the other way round, the row and column context keeps its weights and "
                         "its batch norms their running statistics while the other layers learn")
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--workers", type=int, default=3)
    args = ap.parse_args()

    batch = args.batch or (12 if args.phase == 256 else 4)
    steps = args.steps or (5000 if args.phase == 256 else 3500)
    lr = args.lr or (3e-3 if args.phase == 256 else 6e-4)
    torch.manual_seed(SEED)
    torch.set_num_threads(args.threads)
    sizes = [int(v) for v in args.sizes.split(",")] if args.sizes else [args.phase]
    weights = [float(v) for v in args.sheet_weights.split(",")] if args.sheet_weights else None
    cases = {name: getattr(args, name) for name in SCENE_CASES}
    drawn = generator.use_lost_region_options(ap, args)
    folder = "-".join(str(v) for v in sizes) if len(sizes) > 1 else str(args.phase)
    # A run resumes with the widths it was built with (widen.py makes wider ones).
    last = os.path.join(HERE, "runs", folder, "last.pt")
    source = last if os.path.exists(last) else args.init
    start = torch.load(source) if source else {}
    lines = ("deep" if args.deep_only else True) if args.lines else checkpoint_lines(start)
    parts = tuple(args.line_parts.split(",")) if args.lines else checkpoint_line_parts(start)
    net = PageNet(checkpoint_widths(start), lines, parts).to(memory_format=torch.channels_last)
    # A resumed run stays frozen; a run started from a frozen run's weights
    # (--init) learns as its own flags say.
    frozen = args.frozen or (source == last and bool(start.get("machine", {}).get("frozen")))
    held = args.held or (source == last and bool(start.get("machine", {}).get("held")))
    if frozen and held:
        ap.error("--frozen and --held together would leave nothing to learn")
    if held and not lines:
        ap.error("--held needs the row and column context (--lines)")
    if lines:
        new = [p for name, p in net.named_parameters() if name.startswith("lines")]
        old = [p for name, p in net.named_parameters() if not name.startswith("lines")]
        for p in old if frozen else new if held else []:
            p.requires_grad_(False)
        opt = torch.optim.AdamW(([] if frozen else [{"params": old}]) +
                                ([] if held else [{"params": new, "rate_scale": args.new_rate}]),
                                lr=lr, weight_decay=1e-4)
    else:
        opt = torch.optim.AdamW(net.parameters(), lr=lr, weight_decay=1e-4)
    run = Run(os.path.join(HERE, "runs", folder), net, opt,
              {"threads": args.threads, "workers": args.workers, "sizes": sizes, "sheet_weights": weights,
               **cases, "union_dice": args.union_dice, "any_order": args.any_order, "ema": args.ema,
               "lone_share": args.lone_share, **drawn,
               **({"edge_weight": args.edge_weight, "edge_width": args.edge_width} if args.edge_weight else {}),
               **({"new_rate": args.new_rate} if lines else {}), **({"frozen": True} if frozen else {}),
               **({"held": True} if held else {})},
              init=args.init, config={"widths": list(net.widths), **({"lines": lines} if lines else {}),
                      **({"line_parts": list(parts)} if lines and set(parts) != set(Lines.PARTS) else {})})
    if lines and not held:
        # The rate of the new layers as given now, also on resuming (the
        # optimiser state carries the rate it was saved with).
        opt.param_groups[-1]["rate_scale"] = args.new_rate
    # Snapshots a few hundred steps apart swung by up to 0.05 on single scenes.
    run.keep_average(args.ema)
    scenes = Scenes(sizes, batch, weights, **cases)
    stream = Stream([SEED, *sizes], args.workers, stream_start(run, args.workers), scenes, scenes.begin)
    data = torch.utils.data.DataLoader(stream, batch_size=None, num_workers=args.workers,
                                       prefetch_factor=2, persistent_workers=False, generator=torch.Generator())

    net.train()
    if frozen or held:
        # Batch statistics would move the fixed layers' outputs (and their
        # running statistics the exported network), so they run as exported.
        for name, m in net.named_modules():
            if name.startswith("lines") == held and isinstance(m, torch.nn.BatchNorm2d):
                m.eval()
    running = []
    for x, y, w in data:
        if run.step >= steps or (args.stop_at and run.step >= args.stop_at):
            break
        run.set_lr(lr, steps, args.restart, args.warmup)
        x = x.to(memory_format=torch.channels_last)
        logits = net(x)
        if args.any_order:
            y = best_assignment(logits, y, w)
        loss = loss_fn(logits, y, w, args.union_dice, args.lone_share, args.edge_weight, args.edge_width)
        opt.zero_grad()
        loss.backward()
        opt.step()
        run.average()
        running.append(loss.item())
        if run.stepped(loss=np.mean(running)):
            running = []
    run.finish()

if __name__ == "__main__":
    main()
