"""Training and held-out pages for the layout detector: generated laid-out
pages (layouts.layout_page) and rendered manual pages with the blocks of
their own text positions (pdf_blocks.py), at the sizes pages come to the
program (100 to 300 dpi), brought to the net's square through the program's
own 800-pixel input."""
import glob
import hashlib
import json
import os
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from detector import augment, program_square  # noqa: E402
from layouts import CLASSES, HEADING, TEXT, layout_page  # noqa: E402
# The manual blocks are in the pixels of the RENDERED dpi renders; each page is rendered at FINER too.
from pdf_blocks import DPI as RENDERED, FINER, TEXLIVE  # noqa: E402

# The net sees the page at 512; from step 5 455 it predicts on an S/4 grid (S/8 before)
# so that a paragraph gap of a 100 dpi page squashed to the square spans a cell.
SIDE = 512
FINE = True
SEED = 47
INPUT = 800  # the program's input square
# From step 8 700 box edges also learn from an edge loss that costs an edge
# inside the true block three times one outside: the program reads text only
# inside found regions, and what was lost were first lines and left edges.
EDGE_WEIGHT = 0.2
INSIDE = 3.0
CACHE = os.path.join(HERE, "..", ".cache", "blocks")
GENERATED = os.path.join(HERE, "..", ".cache", "generated")


# Of the training pages drawn, the share that are rendered manual pages. At
# 0.75 (run 25) the training manuals rose and the held-out ones did not: the
# gap between them is not for want of draws.
REAL_SHARE = 0.5
# Of the manual pages drawn. The TeX Live package manuals are mostly macro
# listings and typeset samples, unlike the program manuals the held-out ones are.
TEXLIVE_SHARE = 0.1
# Training pages also draw what the held-out manuals set close and the net
# merged (layouts.close_block); the held-out generated pages are drawn as before.
CLOSE_SET = True
# Training pages also draw tight tables (layouts.draw_table): the held-out
# manuals' tables, tight ruled grids of figures, were found as text.
TIGHT_TABLES = True
CLOSE_GAP = 10  # pixels at the renders' 100 dpi: under one line of body type
# The manual blocks as pdf_blocks.py writes them are truth 1; truth 2 makes
# a stack of one-line blocks one block (see stacked_lines). Scoring can ask
# for either (--truth 1).
TRUTH = 2
ONE_LINE = 22    # pixels at 100 dpi: a one-line block of body type is 12 to 18 high
STACK_ROWS = 4   # fewer one-line blocks in a stack are a command between paragraphs and the like


def row_count(lines):
    """How many rows one-line blocks make (a line and its number share one)."""
    lines = lines[np.argsort(lines[:, 2])]
    return len(lines) and 1 + sum(b[2] - a[4] > -0.5 * (b[4] - b[2]) for a, b in zip(lines, lines[1:]))


def even(lines):
    """Whether a stack's lines follow one another at one spacing: the lines
    of one paragraph, index or listing do, where a definition's name, its
    text and its references each keep their own gap."""
    wide = lines[lines[:, 3] - lines[:, 1] > 2.5 * (lines[:, 4] - lines[:, 2])]
    wide = wide[np.argsort(wide[:, 2])]
    gaps = [b[2] - a[4] for a, b in zip(wide, wide[1:]) if b[2] - a[4] > -0.3 * (a[4] - a[2])]
    return len(gaps) < 2 or max(gaps) - min(gaps) <= 0.35 * np.median(wide[:, 4] - wide[:, 2])


def stacked_lines(regions):
    """Text blocks with each stack of STACK_ROWS or more one-line blocks set
    at the line spacing joined into one block, and a line's number beside a
    block joined to it. pdftotext gives a line of its own to each line of
    line-numbered or widely spaced text, to each entry of an index and each
    row of a numbered listing, where a reader sees one paragraph, list or
    listing, as the generated pages draw them. Two columns lie further
    apart than a line's number from its line."""
    text = [i for i, r in enumerate(regions) if r[0] == TEXT]
    one = {i for i in text if regions[i, 4] - regions[i, 2] <= ONE_LINE}
    group = {i: i for i in text}

    def root(i):
        while group[i] != i:
            i = group[i]
        return i

    for a in text:
        for b in text:
            if b <= a:
                continue
            (ax1, ay1, ax2, ay2), (bx1, by1, bx2, by2) = regions[a, 1:], regions[b, 1:]
            across = min(ax2, bx2) - max(ax1, bx1)
            gap = max(ay1, by1) - min(ay2, by2)
            if a in one and b in one:
                h = max(ay2 - ay1, by2 - by1)
                stacked = -0.3 * h <= gap <= 0.95 * h and across > 0 and (
                    abs(ax1 - bx1) <= 3 * h or across >= 0.5 * min(ax2 - ax1, bx2 - bx1))
                if stacked:
                    group[root(a)] = root(b)
                    continue
            # A short one-line piece beside a block on its rows: a line's number.
            for s, o in ((a, b), (b, a)):
                if s not in one:
                    continue
                (sx1, sy1, sx2, sy2), (ox1, oy1, ox2, oy2) = regions[s, 1:], regions[o, 1:]
                h = sy2 - sy1
                if (sx2 - sx1 <= 2.5 * h and oy1 - 0.3 * h <= (sy1 + sy2) / 2 <= oy2 + 0.3 * h
                        and 0 <= max(ox1 - sx2, sx1 - ox2) <= 2.5 * h):
                    group[root(a)] = root(b)
                    break
    members = {}
    for i in text:
        members.setdefault(root(i), []).append(i)
    out = [r for i, r in enumerate(regions) if i not in group]
    for ids in members.values():
        rows = regions[ids]
        lines = [i for i in ids if i in one]
        tall = row_count(regions[lines]) >= STACK_ROWS
        if len(ids) > 1 and (tall or len(lines) < len(ids)) and even(regions[lines]):
            out.append([TEXT, rows[:, 1].min(), rows[:, 2].min(), rows[:, 3].max(), rows[:, 4].max()])
        else:
            out.extend(rows)
    return np.array(out, np.float32).reshape(-1, 5)


def fragments(path):
    """Whether a rendered manual page is mostly pieces: 8 or more text
    blocks, half or more of them one line narrower than an eighth of the
    page. Those are the labels of drawings and typeset samples (chart axes,
    chemical formulae, proof trees, line numbers, an index's letters) that
    pdftotext gives as text, where the generated pages draw such things as
    figures; training leaves such pages out."""
    with open(path[:-5] + ".png", "rb") as f:
        width = int.from_bytes(f.read(24)[16:20], "big")
    with open(path) as f:
        blocks = [b[1:] for b in json.load(f) if b[0] in (TEXT, HEADING)]
    pieces = sum(x2 - x1 < 0.12 * width and y2 - y1 < 20 for x1, y1, x2, y2 in blocks)
    return len(blocks) >= 8 and pieces >= 0.5 * len(blocks)


def close_pairs(path):
    """How many text blocks of a rendered manual page sit right under another
    (sharing half their width) with less than a line between them."""
    with open(path) as f:
        blocks = [b[1:] for b in json.load(f) if b[0] == TEXT]
    count = 0
    for ax1, ay1, ax2, ay2 in blocks:
        for bx1, by1, bx2, by2 in blocks:
            share = min(ax2, bx2) - max(ax1, bx1)
            if 0 <= by1 - ay2 < CLOSE_GAP and share >= 0.5 * min(ax2 - ax1, bx2 - bx1):
                count += 1
    return count


class RealPages:
    def __init__(self, split):
        # "train/texlive" or "train/programs": of the pages spread() picks,
        # those of the TeX Live package manuals or the others only.
        self.split, _, self.only = split.partition("/")
        self.files = sorted(glob.glob(os.path.join(CACHE, self.split, "*.json")))
        self.chance = None

    def weights(self):
        """Each page's chance of being drawn for training."""
        # A page's chance falls with the square root of its manual's share:
        # the short reference cards and guides are laid out unlike the long
        # manuals and would otherwise be a page in a hundred.
        manual = [os.path.basename(f).rsplit("-", 1)[0] for f in self.files]
        counts = {m: manual.count(m) for m in set(manual)}
        weight = np.array([counts[m] ** -0.5 for m in manual])
        if self.split == "train":
            # Pages whose blocks lie close together come more often: blocks
            # parted by less than a line are what the net merges.
            weight *= [0.0 if fragments(f) else 1.0 + min(close_pairs(f), 6) / 3.0 for f in self.files]
            # The TeX Live package manuals, a few pages of each, would be
            # most of the draws by the rule above: they share a fixed part.
            texlive = np.array([m.startswith(TEXLIVE) for m in manual])
            if texlive.any() and not texlive.all():
                weight[texlive] *= TEXLIVE_SHARE / weight[texlive].sum()
                weight[~texlive] *= (1 - TEXLIVE_SHARE) / weight[~texlive].sum()
        return weight / weight.sum() if len(weight) else weight

    def pick(self, rng):
        # Weighed on first use only: scoring never draws, and the weights
        # read every page's blocks.
        if self.chance is None:
            self.chance = self.weights()
        return self.files[rng.choice(len(self.files), p=self.chance)]

    def spread(self, count=0):
        """The pages; with `count`, that many spread evenly over the sorted
        list (every manual in its share), to score the training pages
        against the held-out ones."""
        files = self.files
        if count and count < len(files):
            files = [files[int(k * len(files) / count)] for k in range(count)]
        if self.only:
            texlive = self.only == "texlive"
            files = [f for f in files if os.path.basename(f).startswith(TEXLIVE) == texlive]
        return files

    def load(self, path, dpi=RENDERED):
        """(RGB page, regions) of the page rendered at `dpi`: the blocks are
        in the pixels of the 100 dpi render, and the finer renders are of
        the same page, so the same blocks scaled."""
        return self.image(path, dpi), self.regions(path, dpi)

    def image(self, path, dpi=RENDERED):
        """The RGB page rendered at `dpi`."""
        folder, name = os.path.split(path[:-5])
        png = os.path.join(folder, str(dpi), name + ".png") if dpi != RENDERED else path[:-5] + ".png"
        img = cv2.imread(png, cv2.IMREAD_COLOR)
        if img is None:
            # Scored figures must be of the resolution they are labelled with.
            raise FileNotFoundError(f"{png}: not rendered (pdf_blocks.py renders it)")
        return cv2.cvtColor(img, cv2.COLOR_BGR2RGB)

    def regions(self, path, dpi=RENDERED, truth=None):
        """The page's blocks in the pixels of its render at `dpi`, in truth
        `truth` (default TRUTH)."""
        with open(path) as f:
            regions = np.array(json.load(f), np.float32).reshape(-1, 5)
        if (TRUTH if truth is None else truth) >= 2:
            regions = stacked_lines(regions)
        regions[:, 1:] *= dpi / RENDERED
        return regions


_real = None


def sample(rng, real_share=REAL_SHARE, side=SIDE):
    """(image [side, side, 3], boxes [N, 4], classes [N]) for training."""
    global _real
    if _real is None:
        _real = RealPages("train")
    if _real.files and rng.random() < real_share:
        # Pages come to the program rendered or scanned at 200 to 300 dpi and
        # squashed to its square, where thin strokes alias: the manuals are
        # rendered at those resolutions too, not enlarged from 100 dpi.
        dpi = (RENDERED, *FINER)[rng.integers(len(FINER) + 1)]
        path = _real.pick(rng)
        try:
            img, regions = _real.load(path, dpi)
        except FileNotFoundError:  # a page pdftoppm could not render finer
            img, regions = _real.load(path)
        if rng.random() < 0.3:
            # Resolutions between the renders' (150 dpi, 250 dpi scans).
            f = rng.uniform(0.75, 1.0)
            img = cv2.resize(img, None, fx=f, fy=f, interpolation=cv2.INTER_AREA)
            regions = regions * [1, f, f, f, f]
    else:
        # Page widths of 75 to 300 dpi A4 scans, drawn at that size.
        img, regions = layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))), close_set=CLOSE_SET,
                                   tight_tables=TIGHT_TABLES)
    img = augment(rng, img, fast=True)
    img, boxes = program_square(img, regions[:, 1:], INPUT, side)
    return img, boxes, regions[:, 0]


def drawing_version():
    """A digest of the code that draws and spoils the generated pages: a
    change to any of it draws the held-out pages anew."""
    digest = hashlib.sha1()
    for name in ("layouts.py", "pages.py", "detector.py"):
        with open(os.path.join(HERE, "..", "common", name), "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:12]


def generated_heldout(count, seed=4700):
    """Pages the training never drew: a seed outside its streams. Drawing
    them is most of a snapshot's scoring, so they are kept under
    .cache/generated/<seed>-<drawing version>/; the pages come from one
    stream, so the first `count` of a longer set are the same pages."""
    folder = os.path.join(GENERATED, f"{seed}-{drawing_version()}")
    kept = sorted(glob.glob(os.path.join(folder, "[0-9]*.npz")))[:count]
    for path in kept:
        with np.load(path) as page:
            yield page["image"], page["regions"]
    if len(kept) == count:
        return
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(seed)
    for k in range(count):
        img, regions = layout_page(rng)
        img = augment(rng, img)
        if k < len(kept):
            continue
        path = os.path.join(folder, f"{k:05d}.npz")
        with open(path + ".part", "wb") as f:
            np.savez_compressed(f, image=img, regions=np.asarray(regions))
        os.replace(path + ".part", path)
        yield img, regions


def manuals_option(argv):
    """(split, count, the other arguments) of a command line that may say
    `--manuals train:100` (default: every held-out page; train/texlive:100
    or train/programs:100 for one kind of those 100) and `--truth 1`
    (the manual blocks as pdf_blocks.py wrote them)."""
    global TRUTH
    args = list(argv)
    if "--truth" in args:
        k = args.index("--truth")
        TRUTH = int(args[k + 1])
        args = args[:k] + args[k + 2:]
    if "--manuals" not in args:
        return "heldout", 0, args
    k = args.index("--manuals")
    split, _, count = args[k + 1].partition(":")
    return split, int(count or 0), args[:k] + args[k + 2:]


__all__ = ["CLASSES", "SIDE", "FINE", "SEED", "EDGE_WEIGHT", "INSIDE", "sample", "generated_heldout", "manuals_option",
           "FINER"]
