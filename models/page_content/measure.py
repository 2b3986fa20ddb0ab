"""What the book clean-up figures count, on one example at proxy size.

Every share is a ratio of pixel counts summed over a set's pages; its
standard error is the ratio estimator's over pages (pixels of one page are
not independent draws). The occlusion answer of scene i is the fair hand
model's of book.occlusion_like, drawn from its own stream [seed, i, 1].
"""
import cv2
import numpy as np

import book

SURE = 0.95   # the program keeps content at this value or more
RING = np.ones((25, 25), np.uint8)


def ratio(parts, wholes):
    """Pooled share over pages and its standard error (ratio estimator)."""
    a, b = np.asarray(parts, np.float64), np.asarray(wholes, np.float64)
    n, total = len(a), b.sum()
    if total == 0:
        return {"share": None, "se": None, "pages": n, "pixels": 0}
    r = a.sum() / total
    se = np.sqrt(((a - r * b) ** 2).sum() * n / max(1, n - 1)) / total
    return {"share": float(r), "se": float(se), "pages": n, "pixels": int(total)}


def mean_se(values):
    v = np.asarray(values, np.float64)
    return {"mean": float(v.mean()), "se": float(v.std(ddof=1) / np.sqrt(len(v))) if len(v) > 1 else None, "n": len(v)}


def content_counts(s, content, occlusion):
    """Pixel counts for one page: hand pixels the content answer keeps (sure
    content), print and paper next to the hand it keeps, and hand pixels
    the whole clean-up mask leaves with this occlusion answer."""
    finger = s["finger"] > 0.5
    label = book.content_label(s)
    ring = (cv2.dilate((s["finger"] > 0).astype(np.uint8), RING) > 0) & (s["finger"] <= 0.02)
    sure = content >= SURE
    mask = book.cleanup_mask(occlusion, content) > 0
    return {"finger": finger.sum(), "finger_sure": (finger & sure).sum(), "finger_left": (finger & ~mask).sum(),
            "ring_print": (ring & (label == 1)).sum(), "ring_print_kept": (ring & (label == 1) & sure).sum(),
            "ring_paper": (ring & (label == 0)).sum(), "ring_paper_kept": (ring & (label == 0) & sure).sum()}


def paper_colour(rgb, grey, mask, rank=0.85):
    """estimatePaperColour and the quantisation after it: the ring pixel at
    the 85th brightness percentile (rank), in 8-bit steps; None without a
    ring."""
    m = mask > 0.1
    pad = np.pad(m, 1)
    near = pad[:-2, 1:-1] | pad[2:, 1:-1] | pad[1:-1, :-2] | pad[1:-1, 2:]
    ring = np.flatnonzero(~m & near)
    if not len(ring):
        return None
    order = ring[np.lexsort((ring, grey.ravel()[ring]))]
    colour = rgb.reshape(-1, 3)[order[int(len(ring) * rank)]]
    return np.floor(np.clip(colour * 255, 0, 255)) / 255


def white(colour):
    return bool((np.floor(colour * 255 + 1e-4) >= 250).all())


def repair_counts(s, mask, repaired):
    """Counts for one page: error under the mask (the repair and the plain
    paper colour), invented print (a dark mark where the page is paper),
    hand pixels left, and how much of the hidden print's darkness came back."""
    m = mask > 0.5
    paper = (cv2.dilate((s["ink_all"] > 0).astype(np.uint8), np.ones((3, 3), np.uint8)) == 0) & m
    fill = paper_colour(s["rgb"], s["grey"], mask)
    flat = np.broadcast_to(fill if fill is not None else np.ones(3, np.float32), s["rgb"].shape)
    g_out, g_clean, g_flat = book.grey(repaired), book.grey(s["clean"]), book.grey(flat)
    mark = cv2.dilate(g_out, np.ones((5, 5), np.uint8)) - g_out
    invented = paper & (g_clean - g_out > 0.08) & (mark > 0.05)
    final = np.where(m[..., None], repaired, s["rgb"])
    # A hand pixel is left when it is not repainted, or repainted within 0.1
    # of the hand's own colour where the page's differs by more: a picture
    # under the hand painted over as paper is lost print, not a hand left.
    finger = s["finger"] > 0.5
    like_hand = np.abs(final - s["rgb"]).max(-1) < 0.1
    differs = finger & (np.abs(s["rgb"] - s["clean"]).max(-1) > 0.1)
    still = differs & (~m | like_hand)
    hidden = m & finger & (s["ink_all"] >= 1 / 12)
    return {"mask": m.sum(), "error": np.abs(repaired - s["clean"]).mean(-1)[m].sum(),
            "error_flat": np.abs(flat - s["clean"]).mean(-1)[m].sum(), "paper": paper.sum(),
            "invented": invented.sum(), "finger": finger.sum(), "finger_left": still.sum(), "finger_kept": (differs & ~m).sum(),
            "hidden": hidden.sum(), "hidden_dark": np.clip(g_flat - g_out, 0, None)[hidden].sum(),
            "hidden_dark_truth": np.clip(g_flat - g_clean, 0, None)[hidden].sum(),
            "white": fill is not None and white(fill)}
