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
import pages  # noqa: E402
from detector import augment, program_square  # noqa: E402
from ignore import unlabelled_ink  # noqa: E402
from layouts import CLASSES, FOOTER, HEADER, HEADING, NUMBER, TABLE, TEXT, layout_page, table_page  # noqa: E402
# The manual blocks are in the pixels of the RENDERED dpi renders; each page is rendered at FINER too.
from pdf_blocks import DPI as RENDERED, FINER, TEXLIVE, rules  # noqa: E402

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
# LAYOUT_BLOCKS: the manual blocks from another folder (a copy kept before a relabel, to score the truth before).
CACHE = os.environ.get("LAYOUT_BLOCKS") or os.path.join(HERE, "..", ".cache", "blocks")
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
# Training pages also draw, at this share of a column's draws, a function's
# signature over its parameter list a third of a line under it
# (layouts.signature_block): the merge left on the held-out manuals that
# is the net's own, not the truth's. The held-out generated pages are drawn
# as before. At 0.04 (run 36) the net still scored libtasn1's signatures
# at the program's cut; at 0.10 (run 37) it boxed more of them whole but
# none of the tight entries' hanging stubs.
SIGNATURES = 0.15
# Of those, the share set as tight as libtasn1's (the first parameter at the
# paragraphs' own line pitch under the signature) and, drawn apart, the
# share whose hanging line is a one- or two-word stub ("int flags)").
TIGHT_SIGNATURES = 0.5
# Of the lists, the share set with a hanging label and items a fifth of a
# line apart, a block each (layouts.close_list): the GFDL's lettered list,
# which the net took as one block or lost the top of.
CLOSE_LISTS = 0.5
# Of the code listings, the share set with line numbers and empty rows, a
# block from one empty row to the next (layouts.numbered_listing), as truth
# 5's listings rule cuts the manuals' ones: run 39 learnt those cuts from 23
# pages and did not. 0 draws the pages as before; runs 42 and 43 drew 0.5
# and 0.6 (train.py --listings).
NUMBERED_LISTINGS = 0.0
# Of the generated pages, the share drawn round a business table
# (layouts.table_page): statements and registers ruled under their head
# only, banded or bare, wider and longer than a paper's, which the net
# scored under the program's cut. 0 draws the pages as before
# (train.py --tables).
TABLE_PAGES = 0.0
# Of the generated tables, the share set as document_table sets them inside
# a text column (a paper's small three-rule table, a short bare list), and of
# the business-table pages the share with a table narrower than the text:
# both were scored under the program's cut after run 45. 0 draws the pages as
# before (train.py --doc-tables).
DOC_TABLES = 0.0
# Of the training pages, the share that are office documents set by
# LibreOffice (office_draws.py), their author's blocks as the truth: letters,
# notices, reports and the like in Chinese and English, paragraphs parted by
# an indent alone or by a gap, the kind of page users export to Word. Taken
# from the generated pages' share. 0 draws the pages as before (train.py
# --office).
OFFICE_SHARE = 0.0
# Of the training pages, the share that are business documents of
# ../business (invoices, till slips, statements, orders and forms of its
# train split, born, scanned or photographed as it draws them, with its
# exact regions): nested boxes in thin coloured rules, key-value fields and
# line-item grids, whose tables the net ran on over the rows around them.
# Taken from the generated pages' share, after the office pages'. 0 draws
# the pages as before (train.py --business).
BUSINESS_SHARE = 0.0
# Of the training pages, the share that are office table pages
# (office_tables.py: the pages the Excel figure of office tables is scored
# on, drawn from other seeds at other sizes), with their blocks' ink as the
# truth: a table ruled under its head only, three-rule and striped tables
# whose box the business pages taught the net to draw otherwise. Taken from
# the generated pages' share, after the business pages'. 0 draws the pages
# as before (train.py --office-tables).
OFFICE_TABLES_SHARE = 0.0
# Whether training pages say where their truth is silent (common/ignore.py):
# on a manual page the ink no block holds (figures, drawings, formulas set
# as pictures) and the classes the manual truth never names are not taught
# as background. Runs before the mask drew without it (train.py --ignore).
IGNORE = False
# What the manual truth names (pdf_blocks.py); every other class it leaves unsaid.
MANUAL_NAMED = (TEXT, HEADING, HEADER, FOOTER, NUMBER, TABLE)
CLOSE_GAP = 10  # pixels at the renders' 100 dpi: under one line of body type
# The manual blocks as pdf_blocks.py writes them are truth 1; truth 2 makes
# a stack of one-line blocks one block (see stacked_lines); truth 3 also
# joins a block's one-line continuation and a listing row's columns and
# leaves out text inside a chart's frame (see truth3); truth 4 is truth 3
# with no stack joined whose lines are set further apart than the page's
# paragraphs set theirs (see spaced_apart); truth 5 is truth 4 with a
# monospaced name joined to its indented description and line-numbered
# listings cut only at their empty rows (see truth5). Scoring can ask for
# any (--truth 1).
TRUTH = 2
ONE_LINE = 22    # pixels at 100 dpi: a one-line block of body type is 12 to 18 high
STACK_ROWS = 4   # fewer one-line blocks in a stack are a command between paragraphs and the like
# Truth 4 parts one-line blocks that follow one another at more than this
# times the page's own line pitch in their height (see spaced_apart).
APART_PITCH = 1.2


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


def stacked_lines(regions, apart=None):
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
                    abs(ax1 - bx1) <= 3 * h or across >= 0.5 * min(ax2 - ax1, bx2 - bx1)) and not (
                    apart and apart(h, abs(by1 - ay1)))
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


# What truth 5 adds to truth 4 (truths.py --rules draws each alone):
# "names" and "listings" (truth5). "types" (goes_on's and listing_row's
# monospaced test read from the type's name instead of the advances) is
# not in it: drawn on the 22 training pages it changes, it parts a list
# item or a change-log entry at a wrapped line that is all a command's name
# as often as it parts prose from a signature, and cuts a chart's axis
# labels and a formula's pieces (set in a proportional type with even
# digits) that the advances join as rows.
TRUTH5 = {"names", "listings"}
TRUTH5_RULES = ("names", "listings", "types")


def truth5_rules(text):
    """The rules of a comma list such as "names,listings"; a misspelt rule
    would leave its pages on truth 4 unnoticed, so it stops the caller."""
    rules = set(text.split(","))
    unknown = rules - set(TRUTH5_RULES)
    if unknown:
        sys.exit(f"no rule {', '.join(sorted(unknown))} in truth 5 ({', '.join(TRUTH5_RULES)})")
    return rules


def page_types(path):
    """[N, 3] of the page_lines' lines (mono by the type's name: 1, 0.5 for
    some words, 0, -1 unknown; leading line number or -1; 1 when the number
    is all the line holds): pdf_blocks.py --types."""
    try:
        with open(path[:-5] + ".types") as f:
            return np.array(json.load(f), np.float32).reshape(-1, 3)
    except FileNotFoundError:
        raise FileNotFoundError(f"{path[:-5]}.types: truth 5 needs the lines' types (pdf_blocks.py --types)")


def typed_lines(lines, types):
    """The lines with their pitch column saying monospaced by the type's
    name (one pitch for all: the median advance the page's lines measured,
    else 0.6 of a line's height) instead of by the advances, which tell
    nothing on a line of one or two words."""
    out = lines.copy()
    measured = lines[:, 4][lines[:, 4] > 0]
    pitch = float(np.median(measured)) if len(measured) else 0.6 * float(np.median(lines[:, 3] - lines[:, 1]))
    out[:, 4] = np.where(types[:, 0] == 1, pitch, 0.0)
    return out


def page_lines(path):
    """[N, 6] pdftotext lines of a manual page (x1, y1, x2, y2, monospaced
    pitch or 0, words) in pixels at 100 dpi: pdf_blocks.py --lines."""
    with open(path[:-5] + ".lines") as f:
        return np.array(json.load(f), np.float32).reshape(-1, 6)


def rows_of(lines):
    """[(top, bottom, left, right)] of the rows lines make, top to bottom
    (the pieces of one row, a key and its description, count once)."""
    out = []
    for x1, y1, x2, y2 in lines[np.argsort(lines[:, 1])][:, :4]:
        if out and min(y2, out[-1][1]) - max(y1, out[-1][0]) >= 0.5 * min(y2 - y1, out[-1][1] - out[-1][0]):
            t, b, l, r = out[-1]
            out[-1] = (min(t, y1), max(b, y2), min(l, x1), max(r, x2))
        else:
            out.append((y1, y2, x1, x2))
    return out


def centred(lines, box, slack=1.0):
    """Which lines have their centre inside box."""
    cx, cy = (lines[:, 0] + lines[:, 2]) / 2, (lines[:, 1] + lines[:, 3]) / 2
    x1, y1, x2, y2 = box
    return (cx >= x1 - slack) & (cx <= x2 + slack) & (cy >= y1 - slack) & (cy <= y2 + slack)


def inside(lines, box, slack=1.0):
    """The lines whose centre lies inside box."""
    return lines[centred(lines, box, slack)]


def pitches(regions, lines):
    """[(line height, pitch)] of the page's text blocks of two or more rows."""
    out = []
    for r in regions:
        if r[0] == TEXT:
            rows = rows_of(inside(lines, r[1:]))
            if len(rows) >= 2:
                height = float(np.median([b - t for t, b, _, _ in rows]))
                out.append((height, float(np.median(np.diff([t for t, *_ in rows])))))
    return out


def spaced_apart(regions, lines):
    """Whether two one-line blocks of height h whose tops lie `step` apart
    are set further apart than the page's paragraphs of that height set
    their lines (APART_PITCH times their pitch): list items and one-line
    paragraphs parted by a blank, which the held-out manuals' truth and the
    generated pages keep as blocks of their own. Pitch rather than blank:
    a table of contents or line-numbered text in a small or low type leaves
    most of a line's height blank between lines that follow at the line
    spacing. A page with no such paragraphs tells nothing, and its stacks
    stay joined. `lines`: the page's page_lines."""
    page_pitches = pitches(regions, lines) if len(lines) else []

    def apart(h, step):
        alike = [p for lh, p in page_pitches if abs(lh - h) <= 0.15 * h]
        return bool(alike) and step > APART_PITCH * float(np.median(alike))
    return apart


def goes_on(upper, lower, lines, regions, page_pitches):
    """Whether the one-row block `lower` is the next line of block `upper`:
    set at upper's own pitch (the step from one of its rows to the next; a
    one-row block's is that of the page's blocks in its line height), in
    its line height, opening at upper's left edge or at the left edge of
    one of its columns (a key list's descriptions), under a last row that
    runs full (to the block's right edge; a one-row block's, to that of
    the blocks opening at its left edge). pdftotext parts a paragraph's
    last line, a wrapped description's second line and a key list at any
    row where a reader reads on."""
    rows = rows_of(inside(lines, upper))
    below = rows_of(inside(lines, lower))
    if not rows or len(below) != 1:
        return False
    h = float(np.median([r[1] - r[0] for r in rows]))
    right = upper[2]
    if len(rows) >= 2:
        pitch = float(np.median(np.diff([r[0] for r in rows])))
    else:
        alike = [p for lh, p in page_pitches if abs(lh - h) <= 0.1 * h]
        if not alike:
            return False
        pitch = float(np.median(alike))
        right = max([r[3] for r in regions if r[0] == TEXT and abs(r[1] - upper[0]) <= 1.5 * h] + [right])
    (top, bottom, left, far), last = below[0], rows[-1]
    if abs(top - last[0] - pitch) > max(1.5, 0.12 * pitch) or not 0.8 * h <= bottom - top <= 1.25 * h:
        return False
    # A full last row: one that stops short (by pdf_blocks.parts' measure)
    # ends a paragraph or a list item.
    if last[3] < right - 2 * h or far > upper[2] + h:
        return False
    # A command set under the prose that introduces it is a listing of its
    # own (as pdf_blocks.parts parts them); a line of one or two words
    # tells no type (two words can share an advance by chance).
    tail = inside(lines, (upper[0], last[0], upper[2], last[1]))
    low = inside(lines, lower)
    if tail[:, 5].sum() >= 3 and low[:, 5].sum() >= 3 and (tail[:, 4] > 0).all() != (low[:, 4] > 0).all():
        return False
    edges = inside(lines, upper)[:, 0]
    return bool(np.any((left >= edges - 0.5 * h) & (left <= edges + 1.5 * h)))


def one_row(lines, box):
    return len(rows_of(inside(lines, box))) == 1


def listing_row(a, b, lines):
    """Whether blocks a and b are columns of the same listing rows: every
    line of both in one monospaced type, the same rows, a few characters
    apart (a hex dump's columns, a command pdftotext cut in two)."""
    la, lb = inside(lines, a), inside(lines, b)
    if not len(la) or not len(lb):
        return False
    pitches = np.concatenate([la[:, 4], lb[:, 4]])
    if pitches.min() <= 0 or pitches.max() > 1.03 * pitches.min():
        return False
    h = float(np.median(np.concatenate([la[:, 3] - la[:, 1], lb[:, 3] - lb[:, 1]])))
    if abs(a[1] - b[1]) > 0.5 * h or abs(a[3] - b[3]) > 0.5 * h:
        return False
    gap = max(b[0] - a[2], a[0] - b[2])
    return 0 <= gap <= 6 * pitches.min()


def chart_frames(png, lines):
    """[(x1, y1, x2, y2)] of the rectangles drawn on a 100 dpi page whose
    inside is mostly ink of no text line (a chart's plot and grid). The
    axis and key labels inside are what pdftotext gives as text; the
    generated pages draw them inside a figure, and training leaves pages
    of such pieces out (fragments)."""
    grey = cv2.imread(png, cv2.IMREAD_GRAYSCALE)
    if grey is None:
        return []
    h, w = grey.shape
    ink = (grey < 235).astype(np.uint8)

    across, down = rules(ink, True, w // 8), rules(ink, False, h // 12)
    text = np.zeros_like(ink)
    for x1, y1, x2, y2 in lines[:, :4].astype(int):
        text[max(0, y1 - 1):y2 + 2, max(0, x1 - 1):x2 + 2] = 1
    frames = []
    for top, l1, r1 in across:
        for bottom, l2, r2 in across:
            if bottom - top < h // 12 or abs(l1 - l2) > 4 or abs(r1 - r2) > 4:
                continue
            sides = [x for x, y1, y2 in down if y1 <= top + 4 and y2 >= bottom - 4]
            if not any(abs(x - l1) <= 4 for x in sides) or not any(abs(x - r1) <= 4 for x in sides):
                continue
            inner = ink[top + 4:bottom - 3, l1 + 4:r1 - 3].astype(bool)
            bare = inner & ~text[top + 4:bottom - 3, l1 + 4:r1 - 3].astype(bool)
            if bare.sum() >= 500 and bare.sum() >= 0.4 * inner.sum():
                frames.append((l1, top, r1, bottom))
    return frames


def truth3(regions, path, lines=None, typed=None):
    """Truth 2's text blocks with three more of pdftotext's cuts mended,
    and {rule: blocks joined or left out}:
    - "continued": a one-row block that goes on the block above it
      (goes_on) joins it;
    - "listing": the columns of one listing row in a monospaced type are
      one block (listing_row);
    - "chart": text inside a chart's frame is left out (chart_frames).
    The generated pages draw all three as a reader sees them. `lines`: the
    page's page_lines when the caller has them; `typed`: the same with the
    monospaced test read from the type's name (typed_lines), for the first
    two rules."""
    lines = page_lines(path) if lines is None else lines
    counts = {"continued": 0, "listing": 0, "chart": 0}
    out = [list(r) for r in regions]
    frames = chart_frames(path[:-5] + ".png", lines) if len(lines) else []
    kept = []
    for r in out:
        if r[0] == TEXT and any(x1 - 2 <= r[1] and y1 - 2 <= r[2] and r[3] <= x2 + 2 and r[4] <= y2 + 2
                                for x1, y1, x2, y2 in frames):
            counts["chart"] += 1
        else:
            kept.append(r)
    out = kept
    mono = lines if typed is None else typed
    joined = True
    while joined and len(lines):
        joined = False
        text = sorted((i for i, r in enumerate(out) if r[0] == TEXT), key=lambda i: out[i][2])
        page_pitches = pitches(out, lines)
        for i in text:
            for j in text:
                if i == j:
                    continue
                a, b = out[i][1:], out[j][1:]
                rule = None
                if b[1] > a[1] and one_row(lines, b) and goes_on(a, b, mono, out, page_pitches):
                    rule = "continued"
                elif a[0] < b[0] and listing_row(a, b, mono):
                    rule = "listing"
                if rule:
                    out[i] = [TEXT, min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                    del out[j]
                    counts[rule] += 1
                    joined = True
                    break
            if joined:
                break
    return np.array(out, np.float32).reshape(-1, 5), counts


def numbered_rows(lines, types, regions):
    """[(number, box, empty, mono)] of the page's rows that open with a line
    number, top to bottom: the line and the lines after it on its row, a
    few characters apart (far when the number stands alone: the code's
    indent); empty when the number is all the row holds (a listing's empty
    row); mono the type's test of the row's first text (its page_types).
    Rows inside a region other than text (a table) are left out."""
    other = regions[regions[:, 0] != TEXT][:, 1:]
    rows = []
    for k in np.flatnonzero(types[:, 1] >= 0):
        box = lines[k, :4].copy()
        h = box[3] - box[1]
        alone, mono = bool(types[k, 2]), types[k, 0]
        taken = {k}
        while True:
            reach = (20 if alone and len(taken) == 1 else 6) * h
            beside = [j for j in range(len(lines)) if j not in taken and box[2] <= lines[j, 0] <= box[2] + reach
                      and min(box[3], lines[j, 3]) - max(box[1], lines[j, 1]) >= 0.5 * h]
            if not beside:
                break
            j = min(beside, key=lambda j: lines[j, 0])
            if len(taken) == 1:
                mono = mono if not alone else types[j, 0]
            taken.add(j)
            box = np.concatenate([np.minimum(box[:2], lines[j, :2]), np.maximum(box[2:], lines[j, 2:4])])
        empty = alone and len(taken) == 1
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        if any(x1 <= cx <= x2 and y1 <= cy <= y2 for x1, y1, x2, y2 in other):
            continue
        rows.append((int(types[k, 1]), box, empty, mono))
    return sorted(rows, key=lambda r: r[1][1])


def numbered_listings(lines, types, regions):
    """[[[row boxes] of a piece]] of the page's line-numbered listings, each
    cut only at its empty rows: three or more rows numbered one after another at one
    left edge and one step, most of them in a monospaced type by the
    type's name (line-numbered prose is read by its paragraphs). An empty
    row holds only its number and is no row of the listing: it ends the
    piece above it (the first piece's top when the listing opens with one),
    so no block is a number alone."""
    rows = numbered_rows(lines, types, regions)
    chains, chain = [], []
    for row in rows:
        if chain:
            number, box, _, _ = chain[-1]
            h = box[3] - box[1]
            # pdftotext drops a row's number now and then: a few rows may pass
            # unnumbered. Steps by the rows' feet: a number in a smaller type
            # than its code sits on the code's baseline.
            count = row[0] - number
            pitch = (row[1][3] - box[3]) / max(count, 1)
            units = [(b[1][3] - a[1][3]) / (b[0] - a[0]) for a, b in zip(chain, chain[1:])]
            if (1 <= count <= 5 and abs(row[1][0] - chain[0][1][0]) <= 1.5 * h
                    and (abs(pitch - np.median(units)) <= max(1.5, 0.15 * np.median(units)) if units
                         else 0.9 * h <= pitch <= 2.5 * h)):
                if count > 1:  # the unnumbered rows go with the row under them
                    row = (row[0], np.concatenate([[row[1][0], min(row[1][1], box[3] + 1)], row[1][2:]]), *row[2:])
                chain.append(row)
                continue
            chains.append(chain)
        chain = [row]
    chains.append(chain)
    out = []
    for chain in chains:
        code = [mono for _, _, empty, mono in chain if not empty]
        if len(chain) < 3 or not code or np.mean([m == 1 for m in code]) < 0.5:
            continue
        pieces = [[]]
        for _, box, empty, _ in chain:
            if empty and any(not e for _, e in pieces[-1]):
                pieces[-1].append((box, True))
                pieces.append([])
            else:
                pieces[-1].append((box, empty))
        if len(pieces) > 1 and all(e for _, e in pieces[-1]):
            pieces[-2].extend(pieces.pop())
        out.append([[b for b, _ in p] for p in pieces if p])
    return out


def entry_name(upper, lower, lines, types, page_pitches, regions):
    """Whether the one-row block `upper`, every line of it monospaced by the
    type's name, is the name of the block `lower` indented under it at
    lower's own line spacing (the name hangs at the left, as an option or
    a return value over its description): one entry, as a reader reads a
    list item under its hanging label. Not a name with a tag on its row
    ("[Function]"): that is a definition's signature, which stands apart
    from its parameters as the generated pages draw it."""
    up = centred(lines, upper)
    if not up.any() or not (types[up, 0] == 1).all():
        return False
    rows, below = rows_of(inside(lines, upper)), rows_of(inside(lines, lower))
    if len(rows) != 1 or not below:
        return False
    (top, bottom, left, right), first = rows[0], below[0]
    h = bottom - top
    if any(r[1] >= upper[2] and min(bottom, r[4]) - max(top, r[2]) >= 0.5 * h for r in regions):
        return False
    if not (left + 1.5 * h <= lower[0] <= left + 10 * h and right <= lower[2] + h):
        return False
    if not 0.8 * h <= first[1] - first[0] <= 1.25 * h:
        return False
    if len(below) >= 2:
        pitch = float(np.median(np.diff([r[0] for r in below])))
    else:
        # The description's type, not the name's, sets the spacing.
        lh = first[1] - first[0]
        alike = [p for ph, p in page_pitches if abs(ph - lh) <= 0.1 * lh]
        if not alike:
            return False
        pitch = float(np.median(alike))
    return abs(first[0] - top - pitch) <= max(1.5, 0.12 * pitch)


def truth5(regions, lines, types):
    """Truth 4's text blocks with two more of pdftotext's cuts mended, and
    {rule: blocks made}:
    - "listings": a line-numbered listing is one block from one empty row
      to the next, its lines taken from the blocks pdftotext cut it into
      at every change of indent (and from prose joined to its first line);
      what those blocks hold besides stays a block of its own. Not where
      they hold other monospaced lines: numbered rows inside a listing (a
      data frame's printed rows) are that listing's;
    - "names": a one-line monospaced name joins the block indented under it
      at that block's line spacing (entry_name).
    Each only when in TRUTH5."""
    counts = {"listings": 0, "names": 0}
    out = [list(r) for r in regions]
    if not len(lines):
        return np.array(out, np.float32).reshape(-1, 5), counts
    if "listings" in TRUTH5:
        for pieces in numbered_listings(lines, types, regions):
            boxes = [[*np.min(p, 0)[:2], *np.max(p, 0)[2:]] for p in map(np.array, pieces)]
            listing = np.any([centred(lines, b) for b in boxes], axis=0)
            for box in boxes:
                held = centred(lines, box)
                touched = [r for r in out if r[0] == TEXT and (centred(lines, r[1:]) & held).any()]
                rests = [centred(lines, r[1:]) & ~held for r in touched]
                if (len(touched) == 1 and not rests[0].any()) or any((types[m & ~listing, 0] == 1).any()
                                                                     for m in rests):
                    continue
                out = [r for r in out if not any(r is t for t in touched)] + [[TEXT, *box]]
                out += [[TEXT, *lines[m, :2].min(0), *lines[m, 2:4].max(0)] for m in rests if m.any()]
                counts["listings"] += 1
    if "names" in TRUTH5:
        joined = True
        while joined:
            joined = False
            text = [i for i, r in enumerate(out) if r[0] == TEXT]
            page_pitches = pitches(np.array(out, np.float32).reshape(-1, 5), lines)
            for i in text:
                for j in text:
                    a, b = out[i][1:], out[j][1:]
                    if i != j and b[1] > a[1] and entry_name(a, b, lines, types, page_pitches, out):
                        out[i] = [TEXT, min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                        del out[j]
                        counts["names"] += 1
                        joined = True
                        break
                if joined:
                    break
    return np.array(out, np.float32).reshape(-1, 5), counts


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
        if self.split == "train":
            self.files = pages.without_held(self.files)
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
        truth = TRUTH if truth is None else truth
        lines = page_lines(path) if truth >= 3 else None
        types = page_types(path) if truth >= 5 else None
        if truth >= 2:
            regions = stacked_lines(regions, spaced_apart(regions, lines) if truth >= 4 else None)
        if truth >= 3:
            regions = truth3(regions, path, lines, typed_lines(lines, types) if truth >= 5 and "types" in TRUTH5
                             and len(lines) else None)[0]
        if truth >= 5:
            regions = truth5(regions, lines, types)[0]
        regions[:, 1:] *= dpi / RENDERED
        return regions


class OfficePages(RealPages):
    """The office documents office_draws.py set (or, in "office_tables",
    office_tables.py): each as likely as any other, their blocks as written
    (none of the manuals' truths applies)."""

    def __init__(self, folder="office"):
        super().__init__(folder)

    def weights(self):
        return np.full(len(self.files), 1.0 / max(len(self.files), 1))

    def regions(self, path, dpi=RENDERED, truth=None):
        with open(path) as f:
            regions = np.array(json.load(f), np.float32).reshape(-1, 5)
        regions[:, 1:] *= dpi / RENDERED
        return regions


def coarse_only(split):
    """(pages of the split with no render at some FINER dpi, pages)."""
    files = RealPages(split).files
    missing = sum(1 for f in files if not all(
        os.path.exists(os.path.join(os.path.dirname(f), str(dpi), os.path.basename(f)[:-5] + ".png"))
        for dpi in FINER))
    return missing, len(files)


_real = None
_office = None
_office_tables = None
_business = None


def business_page(rng):
    """(RGB page, regions) of a document of the business train split, its
    index drawn here; the document's own draw picks its dpi and version
    and spoils scans and photographs, so no scan effects are added."""
    global _business
    if _business is None:
        sys.path.insert(0, os.path.join(HERE, "..", "business"))
        import generate
        _business = generate
    img, truth, name = _business.document("train", int(rng.integers(1 << 30)))
    regions = np.array(truth["regions"], np.float32).reshape(-1, 5)
    unknown = set(regions[:, 0].astype(int)) - set(CLASSES)
    if unknown:
        raise ValueError(f"{name}: labels {sorted(unknown)} are not the layout's")
    return img, regions


def sample(rng, real_share=REAL_SHARE, side=SIDE):
    """(image [side, side, 3], boxes [N, 4], classes [N]) for training;
    with IGNORE also (boxes [M, 4], classes) the truth is silent on."""
    global _real, _office, _office_tables
    if _real is None:
        _real = RealPages("train")
        _office = OfficePages()
        _office_tables = OfficePages("office_tables")
    draw = rng.random()
    business = real_share + OFFICE_SHARE <= draw < real_share + OFFICE_SHARE + BUSINESS_SHARE
    tables_from = real_share + OFFICE_SHARE + BUSINESS_SHARE
    if OFFICE_SHARE and _office.files and real_share <= draw < real_share + OFFICE_SHARE:
        pages = _office
    elif OFFICE_TABLES_SHARE and tables_from <= draw < tables_from + OFFICE_TABLES_SHARE:
        if not _office_tables.files:
            raise FileNotFoundError("no office table pages: run office_tables.py first")
        pages = _office_tables
    elif _real.files and draw < real_share:
        pages = _real
    else:
        pages = None
    if pages is not None:
        # Pages come to the program rendered or scanned at 200 to 300 dpi and
        # squashed to its square, where thin strokes alias: the manuals are
        # rendered at those resolutions too, not enlarged from 100 dpi.
        dpi = (RENDERED, *FINER)[rng.integers(len(FINER) + 1)]
        path = pages.pick(rng)
        try:
            img, regions = pages.load(path, dpi)
        except FileNotFoundError:  # a page pdftoppm could not render finer
            img, regions = pages.load(path)
            dpi = RENDERED
        unit = dpi / RENDERED
        if rng.random() < 0.3:
            # Resolutions between the renders' (150 dpi, 250 dpi scans).
            f = rng.uniform(0.75, 1.0)
            img = cv2.resize(img, None, fx=f, fy=f, interpolation=cv2.INTER_AREA)
            regions = regions * [1, f, f, f, f]
            unit *= f
        if IGNORE and pages is _real:
            # Found on the clean render, before scan effects speckle the paper.
            silent = (unlabelled_ink(cv2.cvtColor(img, cv2.COLOR_RGB2GRAY), regions[:, 1:], unit),
                      tuple(c for c in CLASSES if c not in MANUAL_NAMED))
    elif business:
        img, regions = business_page(rng)
    elif TABLE_PAGES and rng.random() < TABLE_PAGES:
        img, regions = table_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))), narrow=DOC_TABLES)
    else:
        # Page widths of 75 to 300 dpi A4 scans, drawn at that size.
        img, regions = layout_page(rng, np.exp(rng.uniform(np.log(620), np.log(2500))), close_set=CLOSE_SET,
                                   tight_tables=TIGHT_TABLES, signatures=SIGNATURES,
                                   tight_signatures=TIGHT_SIGNATURES, close_lists=CLOSE_LISTS,
                                   numbered_listings=NUMBERED_LISTINGS, doc_tables=DOC_TABLES)
    if not business:
        img = augment(rng, img, fast=True)
    h, w = img.shape[:2]
    img, boxes = program_square(img, regions[:, 1:], INPUT, side)
    if not IGNORE:
        return img, boxes, regions[:, 0]
    ignore, unnamed = silent if pages is _real else (np.zeros((0, 4), np.float32), ())
    return img, boxes, regions[:, 0], (ignore * [side / w, side / h, side / w, side / h], unnamed)


def drawing_version():
    """A digest of the code that draws and spoils the generated pages: a
    change to any of it draws the held-out pages anew."""
    digest = hashlib.sha1()
    for name in ("layouts.py", "pages.py", "detector.py"):
        with open(os.path.join(HERE, "..", "common", name), "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:12]


def generated_heldout(count, seed=4700):
    """Pages the training never drew: a seed outside its streams, with their
    words from the text pinned to a commit (pages.pin_heldout_text), not
    from the documentation this machine has installed, so the pages are the
    same on every machine. Drawing them is most of a snapshot's scoring, so
    they are kept under .cache/generated/<seed>-<drawing version>-<text
    commit>/; the pages come from one stream, so the first `count` of a
    longer set are the same pages."""
    folder = os.path.join(GENERATED, f"{seed}-{drawing_version()}-{pages.HELDOUT_TEXT_COMMIT[:10]}")
    kept = sorted(glob.glob(os.path.join(folder, "[0-9]*.npz")))[:count]
    for path in kept:
        with np.load(path) as page:
            yield page["image"], page["regions"]
    if len(kept) == count:
        return
    os.makedirs(folder, exist_ok=True)
    text = pages.LATIN, pages.CHINESE, pages.HANZI
    try:
        pages.pin_heldout_text(hanzi_from_text=True)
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
    finally:
        # The caller may draw training pages after these.
        pages.LATIN, pages.CHINESE, pages.HANZI = text


OTHER_TRUTHS = ()


def manuals_option(argv):
    """(split, count, the other arguments) of a command line that may say
    `--manuals train:100` (default: every held-out page; train/texlive:100
    or train/programs:100 for one kind of those 100) and `--truth 1`
    (the manual blocks as pdf_blocks.py wrote them; `--truth 3,2`: truth 3,
    and truth 2 scored beside it, OTHER_TRUTHS)."""
    global TRUTH, OTHER_TRUTHS
    args = list(argv)
    if "--truth" in args:
        k = args.index("--truth")
        TRUTH, *OTHER_TRUTHS = (int(t) for t in args[k + 1].split(","))
        args = args[:k] + args[k + 2:]
    if "--manuals" not in args:
        return "heldout", 0, args
    k = args.index("--manuals")
    split, _, count = args[k + 1].partition(":")
    return split, int(count or 0), args[:k] + args[k + 2:]


__all__ = ["CLASSES", "SIDE", "FINE", "SEED", "EDGE_WEIGHT", "INSIDE", "sample", "generated_heldout", "manuals_option",
           "FINER"]
