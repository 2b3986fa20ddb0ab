"""Page instance network: a small U-Net with a per-pixel choice of
background, first page or second page, and the export wrapper that turns it
into the package's "dets", "labels" and "masks" outputs.

The input is what the program's segmenter feeds: the photo scaled so that its
long side is S, in the top-left corner of an S x S square filled with grey
114, planar blue-green-red, (value - 114) / 58.
"""
import os
import sys

import torch
import torch.nn as nn
import torch.nn.functional as F

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
# Context along whole rows and columns, starting at zero: the layout
# detector's deepest stage has the same block. Here it tells whether a paper
# region reaches the frame's edge, or a colour band belongs to the sheet it
# touches.
from detector import Reach as Lines  # noqa: E402

MEAN = 114.0
STD = 58.0
WIDTHS = (12, 24, 40, 56, 80, 112)  # channels of the six encoder stages


def conv(cin, cout, stride=1, k=3):
    return nn.Sequential(nn.Conv2d(cin, cout, k, stride, k // 2, bias=False), nn.BatchNorm2d(cout),
                         nn.ReLU(inplace=True))


class Up(nn.Module):
    """Upsample, project to the skip's width, add, refine."""

    def __init__(self, cin, cskip):
        super().__init__()
        self.project = nn.Sequential(nn.Conv2d(cin, cskip, 1, bias=False), nn.BatchNorm2d(cskip))
        self.refine = conv(cskip, cskip)

    def forward(self, x, skip):
        x = F.interpolate(x, size=skip.shape[-2:], mode="bilinear", align_corners=False)
        return self.refine(F.relu(self.project(x) + skip))


class PageNet(nn.Module):
    """Encoder down to S/64 with a whole-scene context vector (is there a
    second page, on which side), decoder back to S/2; the logits are scaled
    up to S. Work at full resolution cost four times the training time for
    no gain in mask accuracy. With `lines` the S/64 stage and the decoder at
    S/32 also see along whole rows and columns (Lines); with lines "deep"
    the S/64 stage only. line_parts: the halves of Lines built (Lines.PARTS;
    both by default)."""

    def __init__(self, widths=WIDTHS, lines=False, line_parts=Lines.PARTS):
        super().__init__()
        w = self.widths = tuple(widths)
        self.lines = bool(lines)
        self.line_parts = tuple(line_parts)
        self.lines5 = Lines(w[5], line_parts) if lines else None
        self.lines4 = Lines(w[4], line_parts) if lines and lines != "deep" else None
        self.stem = conv(3, w[0], 2)                # S/2
        self.d1 = nn.Sequential(conv(w[0], w[1], 2), conv(w[1], w[1]))    # S/4
        self.d2 = nn.Sequential(conv(w[1], w[2], 2), conv(w[2], w[2]))    # S/8
        self.d3 = nn.Sequential(conv(w[2], w[3], 2), conv(w[3], w[3]))    # S/16
        self.d4 = nn.Sequential(conv(w[3], w[4], 2), conv(w[4], w[4]))    # S/32
        self.d5 = nn.Sequential(conv(w[4], w[5], 2), conv(w[5], w[5]))    # S/64
        self.context = nn.Sequential(nn.Linear(w[5], w[5]), nn.ReLU(inplace=True), nn.Linear(w[5], w[5]))
        self.bottom = conv(w[5], w[5])
        self.u4 = Up(w[5], w[4])
        self.u3 = Up(w[4], w[3])
        self.u2 = Up(w[3], w[2])
        self.u1 = Up(w[2], w[1])
        self.u0 = Up(w[1], w[0])
        self.head = nn.Conv2d(w[0], 3, 1)

    def forward(self, x):
        return F.interpolate(self.half(x), size=x.shape[-2:], mode="bilinear", align_corners=False)

    def half(self, x):
        """The logits at S/2, before they are scaled up to the input."""
        s0 = self.stem(x)
        s1 = self.d1(s0)
        s2 = self.d2(s1)
        s3 = self.d3(s2)
        s4 = self.d4(s3)
        s5 = self.d5(s4)
        if self.lines:
            s5 = self.lines5(s5)
        g = self.context(s5.mean((2, 3)))
        y = self.bottom(s5 + g[:, :, None, None])
        y = self.u4(y, s4)
        if self.lines4 is not None:
            y = self.lines4(y)
        y = self.u3(y, s3)
        y = self.u2(y, s2)
        y = self.u1(y, s1)
        y = self.u0(y, s0)
        return self.head(y)


def content_extent(image):
    """Last column and last row of the photo in the square input ([B] each):
    the photo fills the top-left and the grey padding (exactly 0 after
    normalisation) the rest."""
    size = image.shape[-1]
    pos = torch.arange(size, dtype=torch.float32)
    content = (image.abs().amax(dim=1) > 0).float()  # [B, S, S]
    last_col = (pos * content.amax(dim=1)).amax(-1)
    last_row = (pos * content.amax(dim=2)).amax(-1)
    return last_col, last_row


def class_probabilities(logits):
    """Softmax over the three classes, written out: ONNX Runtime runs a
    Softmax over the channel axis by moving that axis last and back, which
    at 640 cost about as much as a fifth of the network."""
    e = torch.exp(logits - logits.amax(1, keepdim=True))
    return e / e.sum(1, keepdim=True)


def mirror_columns(t, last_col):
    """t with its columns 0..last_col mirrored and the columns after them
    left as columns after them. Flipping the whole square and turning the
    columns left by size - 1 - last_col does it with plain copies (a
    Gather of columns costs far more in ONNX Runtime); what comes round
    from the far side lands beyond last_col, which for the input is the
    constant padding. On an output, the columns beyond last_col get other
    padding columns' values, which nothing reads (masks are cut to the
    photo)."""
    shift = (t.shape[-1] - 1 - last_col).long()
    flipped = torch.flip(t, [3])
    return torch.cat([flipped[..., shift:], flipped[..., :shift]], 3).reshape(t.shape)


def mirror_rows(t, last_row):
    """mirror_columns() along the rows: rows 0..last_row upside down, the
    padding rows after them left after them."""
    shift = (t.shape[-2] - 1 - last_row).long()
    flipped = torch.flip(t, [2])
    return torch.cat([flipped[..., shift:, :], flipped[..., :shift, :]], 2).reshape(t.shape)


# Other views of the photo a Mirrored network may run on besides the photo
# itself, each its own inverse: the left-right mirror, the photo turned half
# round (a quarter of the training scenes are turned any way), and turned
# top to bottom. The mirror and the half turn swap a spread's left and
# right pages; the pairing of page outputs in combined() takes care of it.
VIEWS = ("mirror", "half", "flip")


def viewed(t, view, last_col, last_row):
    """t seen in view (one of VIEWS), the padding kept at the right and bottom."""
    if view == "mirror":
        return mirror_columns(t, last_col)
    if view == "flip":
        return mirror_rows(t, last_row)
    assert view == "half", view
    return mirror_rows(mirror_columns(t, last_col), last_row)


# Ways of averaging the photo's run with its mirror's (Mirrored, combined).
MIRROR_FORMS = ("page", "paired", "agreed")


def combined(p, q, photo, form="page", share=0.3, clear=0.75, whole=1.0):
    """The averaged class probabilities of the photo's run p and another
    view's q (brought back), [1, 3, S, S] each, or a list of such views;
    photo: 1 on the photo's columns, 0 on the padding's ([S]), or on its
    pixels ([S, S]).
    page: page against desk averaged, each pixel's split between the two
    page outputs as p gives it. paired: each view's two page outputs paired
    with p's in whichever order overlaps more over the photo, all averaged.
    agreed: paired where every run sees two pages (each run puts at least
    share of its page probability in each output, and each view's better
    pairing holds at least clear of the overlap between its outputs and
    p's), or (with whole) where pairing splits the page probability between
    the outputs no more than the photo's own run does (a lone sheet that the
    photo's run splits and the others do not comes out whole); page
    otherwise: where another view's run splits a lone sheet or card
    differently, pairing would split the average more."""
    qs = list(q) if isinstance(q, (list, tuple)) else [q]

    def overlap(a, b):
        return (a * b * photo).sum((1, 2))

    paired = p
    overlaps = []
    for v in qs:
        same = overlap(p[:, 1], v[:, 1]) + overlap(p[:, 2], v[:, 2])
        crossed = overlap(p[:, 1], v[:, 2]) + overlap(p[:, 2], v[:, 1])
        overlaps.append((same, crossed))
        paired = paired + torch.where((crossed > same)[:, None, None, None], v[:, [0, 2, 1]], v)
    paired = paired / (len(qs) + 1)
    if form == "paired":
        return paired
    page = p[:, 1] + p[:, 2]
    for v in qs:
        page = page + v[:, 1] + v[:, 2]
    page = page / (len(qs) + 1)
    first = p[:, 1] / torch.clamp(p[:, 1] + p[:, 2], min=1e-6)
    kept = torch.stack([1 - page, page * first, page * (1 - first)], 1)
    if form == "page":
        return kept

    def least_share(v):
        m1, m2 = (v[:, 1] * photo).sum((1, 2)), (v[:, 2] * photo).sum((1, 2))
        return torch.minimum(m1, m2) / torch.clamp(m1 + m2, min=1e-6)

    own = least_share(p)
    two = own >= share
    for v in qs:
        two = two & (least_share(v) >= share)
    for same, crossed in overlaps:
        two = two & (torch.maximum(same, crossed) >= clear * torch.clamp(same + crossed, min=1e-6))
    if whole:
        two = two | (least_share(paired) <= own)
    return torch.where(two[:, None, None, None], paired, kept)


def averaged(p, q, size, last_col, form="page", last_row=None, **rule):
    """combined() of the photo's run p and the other views' q (brought
    back) over the photo's columns 0..last_col of the size-wide square (the
    input's own width, so the exported graph reads it from the input), and
    with last_row over its rows 0..last_row only (views turned top to bottom
    bring padding rows' outputs round)."""
    pos = torch.arange(size, dtype=torch.float32)
    photo = (pos <= last_col).float()
    if last_row is not None:
        photo = (pos[:, None] <= last_row).float() * photo[None, :]
    return combined(p, q, photo, form, **rule)


class Mirrored(nn.Module):
    """The network run on the photo and on its left-right mirror (the
    photo's own columns mirrored, the padding left where it is), the
    mirror's output mirrored back and averaged with the photo's in one of
    the forms of combined(): by default ("page") only the page-against-desk
    probability is averaged and each pixel's page keeps the split between
    the two page outputs the photo's own run gives it, since a view that
    splits a lone sheet or card between the outputs differently would
    otherwise split the average too. views: the other views run (VIEWS);
    batched runs them all as one batch. forward returns the log of the
    averaged probabilities, so a softmax of it gives them back; the export
    takes probabilities() itself."""

    def __init__(self, net, form="page", views=("mirror",), batched=False, **rule):
        super().__init__()
        assert form in MIRROR_FORMS, form
        assert views and all(v in VIEWS for v in views), views
        self.net = net
        self.form = form
        self.other_views = tuple(views)
        self.batched = batched
        self.rule = rule

    def views(self, x, last_col, last_row=None):
        """The class probabilities of the photo's run and of each other
        view's, brought back."""
        if self.other_views == ("mirror",) and not self.batched:
            p = class_probabilities(self.net(x))
            q = mirror_columns(class_probabilities(self.net(mirror_columns(x, last_col))), last_col)
            return p, q
        seen = [viewed(x, v, last_col, last_row) for v in self.other_views]
        if self.batched:
            runs = list(torch.split(class_probabilities(self.net(torch.cat([x] + seen))), 1))
        else:
            runs = [class_probabilities(self.net(t)) for t in [x] + seen]
        return runs[0], [viewed(r, v, last_col, last_row) for r, v in zip(runs[1:], self.other_views)]

    def probabilities(self, x, last_col=None, last_row=None):
        # One photo at a time, as the package's input is; last_col and
        # last_row as content_extent gives them, when already worked out.
        if last_col is None or last_row is None:
            last_col, last_row = (e[0] for e in content_extent(x))
        p, q = self.views(x, last_col, last_row)
        if self.other_views == ("mirror",):
            # The mirror keeps the rows where they are: the columns alone
            # mark the photo, as the shipped graph has it.
            return averaged(p, q, x.shape[-1], last_col, self.form, **self.rule)
        return averaged(p, q, x.shape[-1], last_col, self.form, last_row, **self.rule)

    def forward(self, x):
        return torch.log(torch.clamp(self.probabilities(x), min=1e-8))


class Exported(nn.Module):
    """Logits to the package outputs. Each of the two page channels becomes
    one detection: its box is the extent of its mask, its score the mean
    probability inside the mask; a channel with almost no mask gets label 1
    (not a page), so the program skips it. The detections come left page
    first (by box centre), a page before a channel with none, whichever
    channel the network put each page in."""

    def __init__(self, net, min_area=64):
        super().__init__()
        self.net = net
        self.min_area = min_area

    def forward(self, image):
        # Masks are cut to the photo, so no box can lie outside it.
        if isinstance(self.net, Mirrored):
            last_col, last_row = content_extent(image)  # [1] each
            probs = self.net.probabilities(image, last_col[0], last_row[0])
        else:
            probs = torch.softmax(self.net(image), dim=1)
            last_col, last_row = content_extent(image)
        size = image.shape[-1]
        pos = torch.arange(size, dtype=torch.float32)
        inside = ((pos[None, :, None] <= last_row[:, None, None]).float()
                  * (pos[None, None, :] <= last_col[:, None, None]).float())
        masks = probs[:, 1:3] * inside[:, None]
        on = (masks >= 0.5).float()
        area = on.sum((2, 3))
        score = (masks * on).sum((2, 3)) / torch.clamp(area, min=1.0)
        present = (area >= self.min_area).float()
        cols = on.amax(dim=2)
        rows = on.amax(dim=3)
        far = 1.0e4
        x1 = (pos + (1 - cols) * far).amin(-1)
        x2 = (pos - (1 - cols) * far).amax(-1) + 1
        y1 = (pos + (1 - rows) * far).amin(-1)
        y2 = (pos - (1 - rows) * far).amax(-1) + 1
        dets = torch.stack([x1, y1, x2, y2, score * present], dim=-1)
        labels = 1.0 - present
        key = (x1 + x2) / 2 + (1 - present) * far
        swap = key[:, 1] < key[:, 0]  # [1]
        other = [1, 0]
        dets = torch.where(swap[:, None, None], dets[:, other], dets)
        labels = torch.where(swap[:, None], labels[:, other], labels)
        masks = torch.where(swap[:, None, None, None], masks[:, other], masks)
        return dets, labels, masks


def trained_weights(ck):
    """The weights a loaded checkpoint ships: its running average when the
    training kept one, else the weights as last stepped."""
    return ck.get("ema") or ck["model"]


def checkpoint_widths(ck):
    """The stage widths a loaded checkpoint's network was built with."""
    config = ck.get("config") or {}
    return tuple(config.get("widths") or WIDTHS)


def checkpoint_lines(ck):
    """Whether a loaded checkpoint's network has the row and column context
    (True, or "deep" for the S/64 stage only)."""
    return (ck.get("config") or {}).get("lines") or False


def checkpoint_line_parts(ck):
    """The halves of the row and column context a loaded checkpoint's
    network was built with (Lines.PARTS)."""
    return tuple((ck.get("config") or {}).get("line_parts") or Lines.PARTS)


def mirror_options(ap):
    """--mirror, --paired, --agreed and --views on an argument parser
    (chosen_form and chosen_views read them)."""
    ap.add_argument("--mirror", action="store_true", help="each photo segmented with its left-right mirror too, "
                    "page against desk averaged (net.Mirrored)")
    ap.add_argument("--paired", action="store_true", help="with --mirror: both page outputs averaged, paired")
    ap.add_argument("--agreed", action="store_true",
                    help="with --mirror: paired where both runs see two pages or pairing splits no more (net.combined)")
    ap.add_argument("--views", default="mirror",
                    help=f"with --mirror: the other views run beside the photo, comma-separated ({', '.join(VIEWS)})")


def chosen_form(args):
    """The mirror form a script's --mirror, --paired and --agreed ask for
    ("" for none)."""
    return ("paired" if args.paired else "agreed" if args.agreed else "page") if args.mirror else ""


def chosen_views(args):
    """The other views a script's --views asks for."""
    return tuple(v for v in args.views.split(",") if v)


def trained_net(checkpoint, raw=False, mirror="", views=("mirror",), batched=False):
    """The network of a checkpoint file in eval mode: its average, or with
    raw the weights as last stepped; with mirror (one of MIRROR_FORMS) run
    on the photo and its other views (by default its mirror), averaged
    (Mirrored)."""
    ck = torch.load(checkpoint)
    net = PageNet(checkpoint_widths(ck), checkpoint_lines(ck), checkpoint_line_parts(ck))
    net.load_state_dict(ck["model"] if raw else trained_weights(ck))
    return Mirrored(net, mirror, views, batched).eval() if mirror else net.eval()


def widened(state, widths, seed=36):
    """The weights of a PageNet with more channels per stage that computes
    exactly what `state` computes (training.widened_weights); the three
    class outputs are not widened."""
    from training import widened_weights
    torch.manual_seed(seed)
    return widened_weights(state, PageNet(widths).state_dict(), ("head.",))
