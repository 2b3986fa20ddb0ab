"""The small box detector both region models use: a convolutional encoder
down to S/32 with a whole-image context vector, a decoder back to S/8, and
per class a centre heat map plus, per position, the distances to the box's
four sides (left, top, right, bottom) in input pixels.

Training targets: each box puts an elliptical Gaussian (sigma a sixth of
its side) on its class's map; the positions where that Gaussian is above
one half learn the box's distances, weighted by the Gaussian.

The export wrapper decodes in the graph: local maxima of the heat maps,
the best K of them, boxes from the distances, and a suppression of boxes
of the same class that overlap a better one, giving the program's rows of
class, score, x1, y1, x2, y2.
"""
import os

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

STRIDE = 8
SIZE_UNIT = 8.0
# Farthest (input pixels) align_edges moves a cell edge; its quarter-side rule binds first on small cells.
REACH = 24.0
# Passes of decode(greedy=True): longer chains of boxes each suppressing the next are left as without it.
GREEDY_PASSES = 24
# Channels of the patches, S/8, S/16, S/32 and the head.
WIDTHS = (24, 32, 64, 96, 48)


def conv(cin, cout, stride=1, k=3):
    return nn.Sequential(nn.Conv2d(cin, cout, k, stride, k // 2, bias=False), nn.BatchNorm2d(cout),
                         nn.ReLU(inplace=True))


class Up(nn.Module):
    def __init__(self, cin, cskip):
        super().__init__()
        self.project = nn.Sequential(nn.Conv2d(cin, cskip, 1, bias=False), nn.BatchNorm2d(cskip))
        self.refine = conv(cskip, cskip)

    def forward(self, x, skip):
        x = F.interpolate(x, size=skip.shape[-2:], mode="nearest")
        return self.refine(F.relu(self.project(x) + skip))


class Finer(nn.Module):
    """One more decoder stage, S/8 to S/4, between the head's features and
    its 1 x 1 outputs, so the outputs of a net trained at S/8 carry over.
    The correction works at the skip's narrower width (the S/4 positions
    are four times as many) and starts at zero (last batch norm's scale 0,
    no activation after it), so a net warm-started from S/8 begins with its
    old maps, each position repeated 2 x 2."""

    def __init__(self, c, cskip):
        super().__init__()
        self.project = nn.Sequential(nn.Conv2d(c, cskip, 1, bias=False), nn.BatchNorm2d(cskip))
        self.refine = nn.Sequential(conv(cskip, cskip), nn.Conv2d(cskip, c, 1, bias=False), nn.BatchNorm2d(c))
        nn.init.zeros_(self.refine[-1].weight)

    def forward(self, x, skip):
        x = F.interpolate(x, size=skip.shape[-2:], mode="nearest")
        return x + self.refine(F.relu(self.project(x) + skip))


class Reach(nn.Module):
    """A longer reach for the deepest stage: a 3 x 3 convolution dilated 4
    and the stage's features averaged along each row and each column. A
    wide block's far edge lies half its width from the peak that predicts
    it, farther than the stage's own convolutions see. Added as a
    correction that starts at zero (last batch norm's scale 0), so a net
    trained without it begins computing exactly what it did. parts: either
    half alone ("dilated", or "lines" for the row and column averages), to
    tell which of them a trained block leans on."""

    PARTS = ("dilated", "lines")

    def __init__(self, c, parts=PARTS):
        super().__init__()
        assert parts and set(parts) <= set(self.PARTS), parts
        self.dilated = nn.Conv2d(c, c, 3, 1, 4, dilation=4, bias=False) if "dilated" in parts else None
        self.rows = nn.Conv2d(c, c, 1, bias=False) if "lines" in parts else None
        self.columns = nn.Conv2d(c, c, 1, bias=False) if "lines" in parts else None
        self.mix = nn.Sequential(nn.BatchNorm2d(c), nn.ReLU(inplace=True), nn.Conv2d(c, c, 1, bias=False),
                                 nn.BatchNorm2d(c))
        nn.init.zeros_(self.mix[-1].weight)

    def forward(self, x):
        if self.rows is None:
            z = self.dilated(x)
        elif self.dilated is None:
            z = self.rows(x.mean(3, keepdim=True)) + self.columns(x.mean(2, keepdim=True))
        else:
            z = self.dilated(x) + self.rows(x.mean(3, keepdim=True)) + self.columns(x.mean(2, keepdim=True))
        return x + self.mix(z)


class DetNet(nn.Module):
    """The input is cut into 4 x 4 patches at once: full-resolution layers
    cost most of the time on the CPUs this trains and runs on, and regions
    and cells are larger than a few pixels. With `fine` the maps come out
    at S/4 instead of S/8: on a page squashed to the square, a paragraph
    gap can be less than one S/8 cell. With `reach` the deepest stage also
    sees along whole rows and columns (Reach)."""

    def __init__(self, classes, widths=WIDTHS, fine=False, reach=False):
        super().__init__()
        w = self.widths = tuple(widths)
        self.classes = classes
        self.stride = 4 if fine else STRIDE
        self.u1 = Finer(w[4], w[0]) if fine else None
        self.stem = nn.Sequential(nn.Conv2d(3, w[0], 4, 4, 0, bias=False), nn.BatchNorm2d(w[0]),
                                  nn.ReLU(inplace=True))                    # S/4
        self.d2 = nn.Sequential(conv(w[0], w[1], 2), conv(w[1], w[1]))      # S/8
        self.d3 = nn.Sequential(conv(w[1], w[2], 2), conv(w[2], w[2]))      # S/16
        self.d4 = nn.Sequential(conv(w[2], w[3], 2), conv(w[3], w[3]))      # S/32
        self.wide = nn.Sequential(nn.Conv2d(w[3], w[3], 3, 1, 2, dilation=2, bias=False), nn.BatchNorm2d(w[3]),
                                  nn.ReLU(inplace=True), conv(w[3], w[3]))
        self.reach = Reach(w[3]) if reach else None
        self.context = nn.Sequential(nn.Linear(w[3], w[3]), nn.ReLU(inplace=True), nn.Linear(w[3], w[3]))
        self.u3 = Up(w[3], w[2])
        self.u2 = Up(w[2], w[1])
        self.head = conv(w[1], w[4])
        self.heat = nn.Conv2d(w[4], classes, 1)
        self.sides = nn.Conv2d(w[4], 4, 1)
        nn.init.constant_(self.heat.bias, -4.0)

    def forward(self, x):
        """x: [B, 3, S, S] RGB in 0..1. Returns heat logits [B, C, S/s, S/s]
        and side distances [B, 4, S/s, S/s] in input pixels, s the stride."""
        x = (x - 0.5) / 0.25
        s1 = self.stem(x)
        s2 = self.d2(s1)
        s3 = self.d3(s2)
        s4 = self.d4(s3)
        g = self.context(s4.mean((2, 3)))
        y = self.wide(s4 + g[:, :, None, None])
        if self.reach is not None:
            y = self.reach(y)
        y = self.u3(y, s3)
        y = self.head(self.u2(y, s2))
        if self.u1 is not None:
            y = self.u1(y, s1)
        return self.heat(y), torch.exp(torch.clamp(self.sides(y), -6.0, 6.0)) * SIZE_UNIT


def widened(state, classes, widths, fine, seed=47):
    """The weights of a DetNet with more channels per stage that computes
    exactly what `state` computes (training.widened_weights)."""
    from training import widened_weights
    torch.manual_seed(seed)
    return widened_weights(state, DetNet(classes, widths, fine).state_dict(), ("heat.", "sides."))


def targets(boxes, classes, class_index, side, wide_unit=None, stride=STRIDE):
    """boxes [N, 4] in input pixels, classes [N] as positions in the net's
    class list. Returns heat [C, h, w], sides [4, h, w], weight [h, w].
    With `wide_unit`, a box's positions weigh its width over that many
    pixels (at least 1): the same relative error is more pixels on a wide
    box, and the program snaps cell edges to lines a few pixels apart."""
    h = w = side // stride
    heat = np.zeros((len(class_index), h, w), np.float32)
    sides = np.zeros((4, h, w), np.float32)
    weight = np.zeros((h, w), np.float32)
    best = np.zeros((h, w), np.float32)
    cx_grid = (np.arange(w, dtype=np.float32) + 0.5) * stride
    cy_grid = (np.arange(h, dtype=np.float32) + 0.5) * stride
    # Small boxes last, so that where boxes overlap the smaller one owns the
    # positions it peaks on.
    order = np.argsort(-(boxes[:, 2] - boxes[:, 0]) * (boxes[:, 3] - boxes[:, 1])) if len(boxes) else []
    for i in order:
        x1, y1, x2, y2 = boxes[i]
        bw, bh = x2 - x1, y2 - y1
        if bw < 2 or bh < 2:
            continue
        cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
        sx = max(bw / 6.0, stride * 0.6)
        sy = max(bh / 6.0, stride * 0.6)
        gx = np.exp(-0.5 * ((cx_grid - cx) / sx) ** 2)
        gy = np.exp(-0.5 * ((cy_grid - cy) / sy) ** 2)
        g = gy[:, None] * gx[None, :]
        # The position nearest the centre is a peak of exactly one.
        ix = min(w - 1, max(0, int(cx // stride)))
        iy = min(h - 1, max(0, int(cy // stride)))
        g[iy, ix] = 1.0
        c = classes[i]
        heat[c] = np.maximum(heat[c], g)
        own = (g > 0.5) & (g >= best * 0.999)
        best = np.where(own, g, best)
        weight = np.where(own, g * (max(1.0, bw / wide_unit) if wide_unit else 1.0), weight)
        sides[0] = np.where(own, cx_grid[None, :] - x1, sides[0])
        sides[1] = np.where(own, cy_grid[:, None] - y1, sides[1])
        sides[2] = np.where(own, x2 - cx_grid[None, :], sides[2])
        sides[3] = np.where(own, y2 - cy_grid[:, None], sides[3])
    sides = np.maximum(sides, 0.5)
    return heat, sides, weight


def focal_loss(logits, target, keep=None):
    """The centre-heat-map focal loss, normalised by the number of peaks.
    `keep` [B, C, h, w] weighs the negatives (ignore.keep_map: where the
    truth says nothing); a true peak always counts."""
    p = torch.sigmoid(logits).clamp(1e-4, 1 - 1e-4)
    pos = (target >= 0.999).float()
    neg = 1.0 - pos
    if keep is not None:
        neg = neg * keep
    pos_loss = -torch.log(p) * (1 - p) ** 2 * pos
    neg_loss = -torch.log(1 - p) * p ** 2 * (1 - target) ** 4 * neg
    return (pos_loss.sum() + neg_loss.sum()) / pos.sum().clamp(min=1.0)


def giou_loss(pred, target, weight):
    """pred, target [B, 4, h, w] side distances; weight [B, h, w]."""
    pl, pt, pr, pb = pred.unbind(1)
    tl, tt, tr, tb = target.unbind(1)
    pa = (pl + pr) * (pt + pb)
    ta = (tl + tr) * (tt + tb)
    iw = torch.min(pl, tl) + torch.min(pr, tr)
    ih = torch.min(pt, tt) + torch.min(pb, tb)
    inter = iw * ih
    union = pa + ta - inter
    iou = inter / union.clamp(min=1e-6)
    ew = torch.max(pl, tl) + torch.max(pr, tr)
    eh = torch.max(pt, tt) + torch.max(pb, tb)
    enclose = (ew * eh).clamp(min=1e-6)
    giou = iou - (enclose - union) / enclose
    return ((1 - giou) * weight).sum() / weight.sum().clamp(min=1.0)


def edge_loss(pred, target, weight, inside=1.0):
    """Smooth L1 of the four side distances in units of the output stride,
    weighted as giou_loss: GIoU barely moves an edge a few pixels off on a
    large box. An edge inside the true box costs `inside` times as much as
    one outside: where the program reads only what a region holds, a box a
    line too small loses that line, one a line too large loses nothing."""
    d = F.smooth_l1_loss(pred / STRIDE, target / STRIDE, reduction="none")
    if inside != 1.0:
        d = torch.where(pred < target, d * inside, d)
    d = d.sum(1)
    return (d * weight).sum() / weight.sum().clamp(min=1.0)


def refined_edges(heat, sides, cls, pos, k, stride=STRIDE):
    """The box edges at each peak averaged over the 3 x 3 positions around
    it, weighted by their heat of the peak's class, counting only positions
    whose own box is the same box (IoU > 0.6): one position's distances are
    a few pixels off either way, and the program snaps cell edges to lines
    a few pixels apart. Returns x1, y1, x2, y2, each [B, K]."""
    b, c, h, w = heat.shape
    gx = (torch.arange(w, dtype=torch.float32) + 0.5) * stride
    gy = (torch.arange(h, dtype=torch.float32) + 0.5) * stride
    edges = torch.stack([gx[None, None, :] - sides[:, 0], gy[None, :, None] - sides[:, 1],
                         gx[None, None, :] + sides[:, 2], gy[None, :, None] + sides[:, 3]], 1)  # [B, 4, h, w]
    pe = F.pad(edges, (1, 1, 1, 1), mode="replicate")
    ph = F.pad(heat, (1, 1, 1, 1))  # zero heat outside: no weight
    nb_edges = torch.stack([pe[:, :, dy:dy + h, dx:dx + w] for dy in range(3) for dx in range(3)], 1)
    nb_heat = torch.stack([ph[:, :, dy:dy + h, dx:dx + w] for dy in range(3) for dx in range(3)], 1)
    e = torch.gather(nb_edges.reshape(b, 9, 4, h * w), 3, pos[:, None, None, :].expand(b, 9, 4, k))  # [B, 9, 4, K]
    hv = torch.gather(nb_heat.reshape(b, 9, c * h * w), 2, (cls * (h * w) + pos)[:, None, :].expand(b, 9, k))
    centre = e[:, 4:5]
    iw = (torch.min(e[:, :, 2], centre[:, :, 2]) - torch.max(e[:, :, 0], centre[:, :, 0])).clamp(min=0)
    ih = (torch.min(e[:, :, 3], centre[:, :, 3]) - torch.max(e[:, :, 1], centre[:, :, 1])).clamp(min=0)
    inter = iw * ih
    area = (e[:, :, 2] - e[:, :, 0]) * (e[:, :, 3] - e[:, :, 1])
    iou = inter / (area + area[:, 4:5] - inter).clamp(min=1e-6)
    weight = hv * (iou > 0.6).float()
    weight = weight + (torch.arange(9) == 4).float()[None, :, None] * 1e-6  # the centre always counts
    mean = (e * weight[:, :, None, :]).sum(1) / weight.sum(1)[:, None, :]
    return mean[:, 0], mean[:, 1], mean[:, 2], mean[:, 3]


def decode(heat_logits, sides, class_ids, k, iou_threshold=0.5, refine=True, stride=STRIDE, greedy=False):
    """Rows [B, K, 6] of class id, score, x1, y1, x2, y2 in input pixels;
    suppressed rows keep their box with score 0. Any better box suppresses,
    kept or not; with `greedy` only the kept ones do (as most detectors
    decode), settled in passes: each pass settles at least the next box in
    rank, and chains of suppressed boxes are short."""
    b, c, h, w = heat_logits.shape
    heat = torch.sigmoid(heat_logits)
    peaks = heat * (F.max_pool2d(heat, 3, 1, 1) == heat).float()
    scores, index = torch.topk(peaks.reshape(b, -1), k)
    cls = torch.div(index, h * w, rounding_mode="floor")
    pos = index - cls * (h * w)
    ys = torch.div(pos, w, rounding_mode="floor")
    xs = pos - ys * w
    cx = (xs.float() + 0.5) * stride
    cy = (ys.float() + 0.5) * stride
    if refine:
        x1, y1, x2, y2 = refined_edges(heat, sides, cls, pos, k, stride)
    else:
        flat = sides.reshape(b, 4, h * w)
        d = torch.gather(flat, 2, pos[:, None, :].expand(b, 4, k))
        x1, y1, x2, y2 = cx - d[:, 0], cy - d[:, 1], cx + d[:, 2], cy + d[:, 3]
    # Same-class boxes overlapping a better-scored one are dropped (topk is
    # sorted, so "better" is "earlier").
    area = (x2 - x1) * (y2 - y1)
    iw = (torch.min(x2[:, :, None], x2[:, None, :]) - torch.max(x1[:, :, None], x1[:, None, :])).clamp(min=0)
    ih = (torch.min(y2[:, :, None], y2[:, None, :]) - torch.max(y1[:, :, None], y1[:, None, :])).clamp(min=0)
    inter = iw * ih
    iou = inter / (area[:, :, None] + area[:, None, :] - inter).clamp(min=1e-6)
    # A box mostly inside a better one of its class is the same region too.
    inside = inter / area[:, :, None].clamp(min=1e-6)
    same = (cls[:, :, None] == cls[:, None, :]).float()
    earlier = torch.tril(torch.ones(k, k), diagonal=-1)[None]
    hit = ((iou > iou_threshold).float() + (inside > 0.8).float()).clamp(max=1.0)
    by = hit * same * earlier * (scores[:, None, :] > 0.05).float()
    suppressed = by.amax(-1)
    for _ in range(GREEDY_PASSES if greedy else 0):
        suppressed = (by * (1.0 - suppressed[:, None, :])).amax(-1)
    scores = scores * (1.0 - suppressed)
    ids = torch.as_tensor(class_ids, dtype=torch.float32)[cls]
    return torch.stack([ids, scores, x1, y1, x2, y2], dim=-1)


def augment(rng, img, fast=False):
    """Scan and print effects on an RGB uint8 image (degrade.scanned)."""
    from degrade import degrade, scanned
    return degrade(rng, img, scanned(fast))


def squash(img, boxes, side):
    """Resizes to side x side as the program does (no aspect kept) and scales boxes."""
    import cv2
    h, w = img.shape[:2]
    out = cv2.resize(img, (side, side), interpolation=cv2.INTER_AREA if max(h, w) > side else cv2.INTER_LINEAR)
    b = boxes.copy()
    b[:, [0, 2]] *= side / w
    b[:, [1, 3]] *= side / h
    return out, b


def matched(pred, truth, iou=0.5):
    """Greedy one-to-one matching of pred [P, 4] (sorted by score) to truth
    [T, 4] at IoU >= iou. Returns [T] bool: the truth boxes matched."""
    used = np.zeros(len(truth), bool)
    if len(pred) == 0 or len(truth) == 0:
        return used
    p = np.asarray(pred, np.float64)[:, None, :]
    t = np.asarray(truth, np.float64)[None, :, :]
    iw = np.clip(np.minimum(p[..., 2], t[..., 2]) - np.maximum(p[..., 0], t[..., 0]), 0, None)
    ih = np.clip(np.minimum(p[..., 3], t[..., 3]) - np.maximum(p[..., 1], t[..., 1]), 0, None)
    inter = iw * ih
    area_p = (p[..., 2] - p[..., 0]) * (p[..., 3] - p[..., 1])
    area_t = (t[..., 2] - t[..., 0]) * (t[..., 3] - t[..., 1])
    m = inter / np.maximum(area_p + area_t - inter, 1e-9)
    for i in range(m.shape[0]):
        row = np.where(used, -1, m[i])
        j = int(row.argmax())
        if row[j] >= iou:
            used[j] = True
    return used


def match(pred, truth, iou=0.5):
    """The number of pairs matched() makes."""
    return int(matched(pred, truth, iou).sum())


def align_edges(rows, min_score, passes=3):
    """Pulls the edges of a table's cells onto shared lines: each left or
    right edge moves to the score-weighted mean of all left and right
    edges within its reach, and likewise tops and bottoms, a few times
    over. The reach is a quarter of the cell's own side (at most REACH),
    so lines a narrow column or a low row apart stay apart. The program
    snaps edges to lines 5 raster pixels apart, closer than the net
    places one cell's edge. rows [K, 6] in input pixels; rows under min_score neither move
    nor pull."""
    score = rows[:, 1]
    live = (score >= min_score).float()
    weight = score * live
    out = [rows[:, 0], rows[:, 1]]
    x = torch.cat([rows[:, 2], rows[:, 4]])
    y = torch.cat([rows[:, 3], rows[:, 5]])
    reach_x = torch.clamp((rows[:, 4] - rows[:, 2]) * 0.25, max=REACH).repeat(2)
    reach_y = torch.clamp((rows[:, 5] - rows[:, 3]) * 0.25, max=REACH).repeat(2)
    w2 = weight.repeat(2)
    live2 = live.repeat(2)
    for _ in range(passes):
        for name in ("x", "y"):
            v, reach = (x, reach_x) if name == "x" else (y, reach_y)
            near = ((v[:, None] - v[None, :]).abs() <= reach[:, None]).float() * w2[None, :]
            mean = (near * v[None, :]).sum(1) / near.sum(1).clamp(min=1e-6)
            v = torch.where(live2 > 0, mean, v)
            if name == "x":
                x = v
            else:
                y = v
    k = rows.shape[0]
    return torch.stack(out + [x[:k], y[:k], x[k:], y[k:]], dim=-1)


class Exported(nn.Module):
    """The program's contract around the net: "image" [1, 3, input, input]
    RGB in 0..1 (the whole page or table raster squashed to the square),
    "im_shape" [1, 2] its height and width, "scale_factor" [1, 2]. The net
    runs at its own side; rows come out as [K, 6] (class id, score, x1, y1,
    x2, y2) in the input square's pixels, or, with `raster_frame`, in the
    pixels of the raster that im_shape gives."""

    def __init__(self, net, class_ids, side, k, raster_frame, align_score=None, candidates=None):
        super().__init__()
        self.candidates = candidates
        self.align_score = align_score
        self.net = net
        self.class_ids = class_ids
        self.side = side
        self.k = k
        self.raster_frame = raster_frame

    def forward(self, image, im_shape, scale_factor):
        x = F.interpolate(image, size=(self.side, self.side), mode="bilinear", align_corners=False)
        heat, sides = self.net(x)
        if self.candidates:
            # Suppression first, then the best k that survive: on a dense page
            # the peaks a region repeats would otherwise take rows other
            # regions need.
            rows = decode(heat, sides, self.class_ids, self.candidates, stride=self.net.stride)[0]
            rows = rows[torch.topk(rows[:, 1], self.k).indices]
        else:
            rows = decode(heat, sides, self.class_ids, self.k, stride=self.net.stride)[0]
        if self.align_score is not None:
            rows = align_edges(rows, self.align_score)
        if self.raster_frame:
            sx = im_shape[0, 1] / self.side
            sy = im_shape[0, 0] / self.side
        else:
            sx = sy = torch.full_like(im_shape[0, 0], float(image.shape[-1]) / self.side)
        scale = torch.stack([torch.ones_like(sx), torch.ones_like(sx), sx, sy, sx, sy])
        rows = rows * scale[None, :]
        if not self.raster_frame:
            # The program reads one box past the square as the whole answer
            # being in page pixels, so a box running off the page would move
            # every region of it.
            rows = torch.cat([rows[:, :2], rows[:, 2:].clamp(0.0, float(image.shape[-1]))], 1)
        # scale_factor carries nothing the net needs; it stays a graph input
        # because the program feeds it.
        return rows + 0.0 * scale_factor.sum()


def export(net, class_ids, side, k, input_side, raster_frame, target, doc, align_score=None, candidates=None,
           keep=0.3):
    model = Exported(net.eval(), class_ids, side, k, raster_frame, align_score, candidates).eval()
    return export_module(model, input_side, target, doc, keep=keep)


class ShapeFirst(nn.Module):
    """A module of (image, im_shape, scale_factor) taking them in the order
    im_shape, image, scale_factor."""

    def __init__(self, model):
        super().__init__()
        self.model = model

    def forward(self, im_shape, image, scale_factor):
        return self.model(image, im_shape, scale_factor)


def export_module(model, input_side, target, doc, shape_first=False, keep=0.3):
    """Writes a module taking the contract's three inputs to target as ONNX
    (opset 17), checked, with doc as its description, and checks its parity
    with the module on a fixed batch of pages (rows the program keeps from
    score `keep`). shape_first: the graph's inputs in the order im_shape,
    image, scale_factor, for callers that bind them by position (the
    program's staged analysis feeds the layout so)."""
    import parity
    os.makedirs(os.path.dirname(target), exist_ok=True)
    image = torch.zeros(1, 3, input_side, input_side)
    shape = torch.tensor([[input_side * 1.0, input_side * 1.0]])
    if shape_first:
        model, inputs, names = ShapeFirst(model).eval(), (shape, image, torch.ones(1, 2)), ["im_shape", "image"]
    else:
        inputs, names = (image, shape, torch.ones(1, 2)), ["image", "im_shape"]
    parity.write(model, inputs, target, names + ["scale_factor"], ["fetch_name_0"], doc)
    feeds = []
    for page in parity.pages(input_side):
        image = program_input(page, input_side).numpy()
        feed = [("image", image), ("im_shape", shape.numpy()), ("scale_factor", np.ones((1, 2), np.float32))]
        feeds.append([feed[1], feed[0], feed[2]] if shape_first else feed)
    # A box side to half a pixel of the contract's square, a score to 1e-3:
    # both far below what moves a region or its keeping.
    parity.rows(os.path.basename(target), model, target, feeds, keep)
    return model


def program_input(rgb, input_side):
    """What the program feeds: the raster squashed to the square with
    OpenCV's linear resize, RGB planes over 255."""
    import cv2
    x = cv2.resize(rgb, (input_side, input_side), interpolation=cv2.INTER_LINEAR).astype(np.float32) / 255.0
    return torch.from_numpy(x.transpose(2, 0, 1)[None].copy())


def program_square(img, boxes, input_side, side):
    """The raster as the net sees it inside the program: OpenCV's linear
    resize to the contract's square (no averaging, so a large page loses
    strokes), then the exported graph's bilinear resize to the net's side.
    Training on this rather than on an area-averaged square keeps the net
    on the pixels it is given at run time. Returns (RGB uint8, boxes)."""
    with torch.no_grad():
        x = F.interpolate(program_input(img, input_side), size=(side, side), mode="bilinear", align_corners=False)
    out = np.clip(x[0].numpy().transpose(1, 2, 0) * 255.0 + 0.5, 0, 255).astype(np.uint8)
    h, w = img.shape[:2]
    b = boxes.copy()
    b[:, [0, 2]] *= side / w
    b[:, [1, 3]] *= side / h
    return out, b


def scores(hits, predicted, truth):
    recall = hits / max(truth, 1)
    precision = hits / max(predicted, 1)
    f1 = 2 * recall * precision / max(recall + precision, 1e-9)
    return {"recall": round(recall, 4), "precision": round(precision, 4), "f1": round(f1, 4),
            "truth": int(truth), "predicted": int(predicted)}
