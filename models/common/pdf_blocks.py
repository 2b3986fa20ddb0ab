#!/usr/bin/env python3
"""Real born-digital pages with their text blocks: pages of the PDF manuals
under /usr/share/doc rendered at 100 dpi, and the blocks the PDF's own text
positions give (`pdftotext -bbox-layout`), in the pixels of the render.

Blocks are labelled from what they are on the page: a one- or two-line
block in a clearly larger type or all in bold (the type runs of
`pdftohtml -xml`) is a heading, and a heading line set directly over its
text is a block of its own; a single line near the top
with nothing above it and a clear gap below is a header, its like at the
bottom a footer or (digits only) the page number; ruled tables found in
the render are tables; the rest is text. Manuals are split as render_pdfs.py splits them.
Held-out manuals give HELDOUT_PAGES pages each whatever the training
takes, so the scored set stays the same when the training takes more.
Manuals of documentation packages installed later are added to the
training pages, each picked from its own random stream. Every page is also
rendered at 200 and 300 dpi (<split>/<dpi>/<manual>-<page>.png), its blocks
the same scaled.
Output: <cache>/blocks/{train,heldout}/<manual>-<page>.png and .json
    python3 pdf_blocks.py [cache folder] [pages per training manual] [--finer heldout,test:300]
        (--finer: only those splits' pages rendered finer, with :N only the N pages
         spread over the split that evaluate.py --manuals split:N scores; training
         then draws the other pages at 100 dpi, data.sample's fallback)
    python3 pdf_blocks.py --relabel [cache folder]   (blocks again, renders kept)
    python3 pdf_blocks.py --lines [cache folder]     (each rendered page's text lines into
                                                      <manual>-<page>.lines, blocks kept)
    python3 pdf_blocks.py --types [cache folder]     (the same lines' types and line numbers into
                                                      <manual>-<page>.types, blocks kept)
"""
import glob
import json
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import cv2
import numpy as np

from render_pdfs import manuals, page_count

DPI = 100
NS = "{http://www.w3.org/1999/xhtml}"
HEADER, FOOTER, NUMBER, HEADING, TABLE, TEXT = 12, 8, 16, 17, 21, 22
HELDOUT_PAGES = 30
# Manuals of the packages added later: pages each (a few of each TeX Live
# package manual, since there are many of them).
ADDED_PAGES, ADDED_TEXLIVE_PAGES = 40, 4
TEXLIVE = "texlive-"
MANUAL_SPLITS = ("train", "heldout", "heldout2", "test")
FINER = (200, 300)
WORKERS = len(os.sched_getaffinity(0))


def continues(a, b):
    """Whether block b goes on block a's paragraph: pdftotext starts a new
    block where the type changes (a first line that opens in bold or
    monospace), so one paragraph can come as two blocks set at the
    paragraph's own line spacing, in one column and one type size. Not
    where b opens a new paragraph or a listing meets prose (see parts); the
    rows of one listing go on whatever their indentation."""
    (ax1, ay1, ax2, ay2), _, ah, _, (_, a_last, a_before) = a
    (bx1, by1, bx2, by2), _, bh, _, (b_first, _, _) = b
    if max(ah, bh) > 1.2 * min(ah, bh):
        return False
    gap = by1 - ay2
    if not -0.3 * ah <= gap <= 0.6 * ah:
        return False
    if parts(a_last, b_first, ax1, max(ax2, bx2), max(ah, bh), a_before, leaves_open(a[3])):
        return False
    if a[1] <= 2 and heads([a_before or a_last, a_last] if a[1] == 2 else [a_last], b_first):
        return False
    overlap = min(ax2, bx2) - max(ax1, bx1)
    # Only a one-line block may start elsewhere (an indent or a hanging label).
    shift = abs(ax1 - bx1)
    return overlap >= 0.5 * min(ax2 - ax1, bx2 - bx1) and (
        shift <= (3 if a[1] == 1 else 1.2) * ah or listing(a_last, b_first))


def marks(a, b):
    """Whether a is a list item's bullet or number set as a block of its own
    just left of item b."""
    (ax1, ay1, ax2, ay2), an, ah = a[:3]
    (bx1, by1, bx2, by2), _, bh = b[:3]
    return (an == 1 and ax2 - ax1 <= 2.5 * ah and 0 <= bx1 - ax2 <= 2 * ah
            and min(ay2, by2) - max(ay1, by1) >= 0.5 * (ay2 - ay1))


def beside(a, b):
    """Whether a and b are one block that pdftotext split across: a column
    of keys and the column of their descriptions on the same lines (the
    entries of a reference card, a definition list; short keys leave a
    wide gap), or a block lying inside another. Two columns of body text
    are alike in width and stay apart."""
    (ax1, ay1, ax2, ay2), _, ah = a[:3]
    (bx1, by1, bx2, by2), _, bh = b[:3]
    ix = min(ax2, bx2) - max(ax1, bx1)
    iy = min(ay2, by2) - max(ay1, by1)
    if ix > 0 and iy > 0 and ix * iy >= 0.8 * min((ax2 - ax1) * (ay2 - ay1), (bx2 - bx1) * (by2 - by1)):
        return True
    if max(ah, bh) > 1.2 * min(ah, bh) or iy < 0.8 * min(ay2 - ay1, by2 - by1):
        return False
    (l1, _, l2, _), (r1, _, r2, _) = sorted((a[0], b[0]))
    return -0.5 * ah <= r1 - l2 <= 8 * ah and l2 - l1 <= 0.6 * (r2 - r1)


def same_row(a, b):
    ay1, ay2, by1, by2 = (float(ln.get(k)) for ln in (a, b) for k in ("yMin", "yMax"))
    return min(ay2, by2) - max(ay1, by1) >= 0.5 * min(ay2 - ay1, by2 - by1)


def rows(lines):
    """The rows of a segment's lines (pieces of one row count once)."""
    return 1 + sum(not same_row(a, b) for a, b in zip(lines, lines[1:]))


def pitch(line):
    """The advance per character when every word of the line has the same
    one (a monospaced type, as listings are set), else None. pdftotext
    gives no type names, but a proportional type's words differ."""
    per = [(float(w.get("xMax")) - float(w.get("xMin"))) / len(w.text.strip())
           for w in line.iter(f"{NS}word") if w.text and w.text.strip()]
    if not per:
        return None
    mid = sorted(per)[len(per) // 2]
    # Long words of a proportional type average out to near one advance;
    # a monospaced type's are equal to rounding.
    return mid if all(abs(p - mid) <= 0.02 * mid for p in per) else None


def listing(a, b):
    """Whether lines a and b are rows of one listing: both monospaced at one
    pitch. A listing's indentation is its code's, not a new block, as the
    generated pages draw listings."""
    pa, pb = pitch(a), pitch(b)
    return pa is not None and pb is not None and abs(pa - pb) <= 0.02 * max(pa, pb)


def other_type(a, b):
    """Whether one of lines a and b is set in a monospaced type and the other
    not: a listing or a command against its prose. By the type's name where
    pdftohtml gives it for both lines, whatever their length (a one-word
    command under its prose, a paragraph's two-word last line), prose that
    names code in a monospaced type counting as prose, and a row of a key in
    a monospaced type beside its description as prose; else by their
    advances, which two lines of two words each (an index entry and its
    page, a short table cell) share by chance, so only where one line has
    three words or more."""
    if a.get("mono") is not None and b.get("mono") is not None:
        # A piece of a row takes the row's type (row_type).
        def kind(x):
            return x.get("row") or ("1" if x.get("mono") == "1" else "0")
        return kind(a) != kind(b)
    words = [len(list(x.iter(f"{NS}word"))) for x in (a, b)]
    return min(words) >= 2 and max(words) >= 3 and (pitch(a) is None) != (pitch(b) is None)


def text(line):
    return " ".join(w.text or "" for w in line.iter(f"{NS}word"))


def leaves_open(words):
    """Whether a block's text leaves a parenthesis open: a wrapped signature
    or call, whose next line goes on it whatever its type."""
    return words.count("(") > words.count(")")


def goes_on(last, ln, edge, h):
    """Whether line ln, in another type than `last`, still goes on it: a
    paragraph whose next line is only a name set in a monospaced type (the
    line above runs full to the column's right edge and does not end in a
    colon, as a line introducing a command does)."""
    return (ln.get("mono") == "1" and float(last.get("xMax")) > edge - h
            and not text(last).rstrip().endswith(":"))


def parts(last, ln, left, right, h, before=None, opened=False, edge=None):
    """Whether line ln starts a block of its own after line `last` though
    set at the line spacing: a listing line against prose (the generated
    pages draw listings and commands as blocks of their own), or a line
    that opens indented after one that stops short (a paragraph set
    without a gap, which the generated pages part too). `left` and `right`
    are the edges of the block so far, h the type's line height; `before`,
    the row above `last` (None on a block's first row), must be full, as in
    a paragraph (code lines stop short one after another). `opened`: the
    block so far leaves a parenthesis open (a wrapped signature or call);
    `edge`: the right edge of the column (of pdftotext's block)."""
    if other_type(last, ln) and not opened:
        if not goes_on(last, ln, max(right, edge or right), h):
            return True
        # A name ending a paragraph is the paragraph's: code under it parts.
        ln.set("row", "0")
    if listing(last, ln):
        return False
    return (0.6 * h <= float(ln.get("xMin")) - left <= 4 * h and float(last.get("xMax")) < right - 2 * h
            and float(ln.get("xMax")) > right - h and before is not None and float(before.get("xMax")) > right - h)


MARK = re.compile(r"[•·◦▪‣∙○■□–—*-]|\(?([0-9]{1,3}|[a-zA-Z]|[ivxlc]{1,5})[.)]")


def opens_item(line):
    """The line's words when its first is a bullet or an item's number, else None."""
    words = [w for w in line.iter(f"{NS}word") if w.text and w.text.strip()]
    return words if words and MARK.fullmatch(words[0].text.strip()) else None


def hangs(row, ln, h):
    """Whether line ln goes on the list item that line `row` opens: row
    starts with a bullet or an item's number and ln, no item of its own
    (a nested list's items are set under their parent's text too), opens
    under the item's text (a hanging indent). Such an item is a paragraph
    whatever rows came before it in the block, not only as its first row."""
    words = opens_item(row)
    return (words is not None and len(words) >= 2 and opens_item(ln) is None
            and abs(float(words[1].get("xMin")) - float(ln.get("xMin"))) <= 0.5 * h)


def row_type(pieces):
    """Marks the pieces of one row with the row's type ("row": 1 when every
    piece is monospaced, else 0): a key in a monospaced type beside its
    description is a row of a key list, not a listing, and the columns of a
    listing's row are a listing's row."""
    if all(p.get("mono") is not None for p in pieces):
        kind = "1" if all(p.get("mono") == "1" for p in pieces) else "0"
        for p in pieces:
            p.set("row", kind)


def segments(lines):
    """A pdftotext block's lines split into paragraphs: pdftotext joins
    paragraphs, code and lists that follow one another closely. A new one
    starts after a gap wider than the lines' own spacing, where the left
    edge moves after the second row (a first-line indent or a hanging
    label is part of its paragraph, and so are a list item's lines under its
    text wherever the item's first row lies; a listing's indentation is not
    a move), or where `parts` says.
    pdftotext gives the columns of a listing's row as lines of their own;
    a line beside the last one is on its row."""
    out = []
    edge = max((float(ln.get("xMax")) for ln in lines), default=0.0)
    for ln in lines:
        x1, y1, y2 = (float(ln.get(k)) for k in ("xMin", "yMin", "yMax"))
        if out:
            last = out[-1][-1]
            ly1, ly2 = float(last.get("yMin")), float(last.get("yMax"))
            if same_row(last, ln):
                out[-1].append(ln)
                row_type([r for r in out[-1] if same_row(r, ln)])
                continue
            row = min((r for r in out[-1] if same_row(r, last)), key=lambda r: float(r.get("xMin")))
            row_x = float(row.get("xMin"))
            h = max(ly2 - ly1, y2 - y1)
            moved = (abs(x1 - row_x) > 1.2 * h and rows(out[-1]) >= 2 and not listing(last, ln)
                     and not hangs(row, ln, h))
            right = max(float(r.get("xMax")) for r in out[-1] + [ln])
            above = [r for r in out[-1] if not same_row(r, last)]
            new = parts(last, ln, row_x, right, h, above[-1] if above else None,
                        leaves_open(" ".join(text(r) for r in out[-1])), edge) or (
                rows(out[-1]) <= 2 and heads(out[-1], ln))
            if y1 - ly2 <= 0.7 * h and not moved and not new:
                out[-1].append(ln)
                continue
        out.append([ln])
    return out


def paragraphs(blocks):
    """pdftotext blocks with the pieces of one paragraph joined."""
    blocks = sorted(blocks, key=lambda b: b[0][1])
    merged = True
    while merged:
        merged = False
        for i, a in enumerate(blocks):
            for j in range(len(blocks)):
                b = blocks[j]
                if j == i:
                    continue
                if continues(a, b) or marks(a, b) or beside(a, b):
                    if j < i:
                        i, j, a, b = j, i, b, a
                    blocks = blocks[:i] + [joined(a, b)] + blocks[i + 1:j] + blocks[j + 1:]
                    merged = True
                    break
            if merged:
                break
    return blocks


def joined(a, b):
    """One block of two, its lines counted as rows (a and b side by side
    share theirs); it opens with a's first line and ends with the lower
    one's last."""
    (ax1, ay1, ax2, ay2), an, ah, at, (a_first, a_last, a_before) = a
    (bx1, by1, bx2, by2), bn, bh, bt, (_, b_last, b_before) = b
    side_by_side = min(ay2, by2) - max(ay1, by1) >= 0.5 * min(ay2 - ay1, by2 - by1)
    n = max(an, bn) if side_by_side else an + bn
    return ([min(ax1, bx1), min(ay1, by1), max(ax2, bx2), max(ay2, by2)], n,
            (ah * an + bh * bn) / (an + bn), at + " " + bt,
            (a_first, b_last, b_before or a_last) if by2 > ay2 else (a_first, a_last, a_before))


PAGE_NUMBER = re.compile(r"[\divxlc]+")


def contents(blocks):
    """A contents page as one convention with the generated pages: an entry
    and its page number are one line (pdftotext gives the numbers as a
    column of their own, the leaders as a third), and entries less than one
    and a half lines apart one block (a chapter with its sections). A
    contents page is one with four or more page numbers whose right edges
    line up; the running header (the top line) stays as it is."""
    top = min(b[0][3] for b in blocks)
    body = [b for b in blocks if b[0][1] > top]
    numbers = [b for b in body if PAGE_NUMBER.fullmatch(b[3].replace(" ", ""))]
    if len(numbers) < 4:
        return blocks
    rights = sorted(b[0][2] for b in numbers)
    column = max(rights, key=lambda r: sum(abs(r - o) <= 2 for o in rights))
    if sum(abs(r - column) <= 2 for r in rights) < 4:
        return blocks

    def ends(b):
        return abs(b[0][2] - column) <= 2

    rest = [b for b in blocks if not any(b is o for o in body)]
    lines = []
    for b in sorted(body, key=lambda b: -b[0][2]):
        for k, line in enumerate(lines):
            (x1, y1, x2, y2), _, h = line[:3]
            if ends(line) and b[0][2] <= x1 + 2 and min(y2, b[0][3]) - max(y1, b[0][1]) >= 0.5 * min(
                    y2 - y1, b[0][3] - b[0][1]):
                lines[k] = joined(b, line)
                break
        else:
            lines.append(b)
    lines.sort(key=lambda b: b[0][1])
    out = []
    for b in lines:
        last = out[-1] if out else None
        if (last and ends(last) and ends(b) and max(last[2], b[2]) <= 1.3 * min(last[2], b[2])
                and -0.3 * last[2] <= b[0][1] - last[0][3] <= 1.5 * last[2]):
            out[-1] = joined(last, b)
        else:
            out.append(b)
    return rest + out


def line_types(pg):
    """[mono, number, alone] of each of text_lines' lines, after mark_types:
    mono 1 when every word is in a monospaced type by the type's name, 0.5
    for "some", 0 for none, -1 where pdftohtml gave no type; number the
    line's leading line number (a first word of one to four digits) or -1;
    alone 1 when that number is all the line holds (a numbered listing's
    empty row). The advances in the lines tell a type only over three
    words or more; the type's name tells it for any line."""
    out = []
    for ln in pg.iter(f"{NS}line"):
        words = [w.text.strip() for w in ln.iter(f"{NS}word") if w.text and w.text.strip()]
        if not words:
            continue
        mono = {"1": 1.0, "some": 0.5, "0": 0.0}.get(ln.get("mono"), -1.0)
        number = int(words[0]) if len(words[0]) <= 4 and words[0].isdigit() else -1
        out.append([mono, number, int(number >= 0 and len(words) == 1)])
    return out


def text_layer(pdf, first, last):
    """The <page> elements of pages first to last, or [] without a readable text layer."""
    out = subprocess.run(["pdftotext", "-bbox-layout", "-f", str(first), "-l", str(last), pdf, "-"],
                         capture_output=True, text=True, errors="ignore").stdout
    try:
        return ET.fromstring(out).findall(f".//{NS}page")
    except ET.ParseError:
        return []


BOLD = re.compile(r"bold|medi|demi|black|heavy|cmbx|cmb\d|cmbsy|sfbx|ecbx|-bd|bd$|tb$")
# Typewriter and monospaced families as the manuals name them (TeX's cmtt,
# sftt, lmtt/LMMono, txtt; Courier and Nimbus Mono, Inconsolata, Liberation Mono, Letter
# Gothic 12 Pitch and the like).
MONO = re.compile(r"mono(?!type)|nimbusmon|courier|typewriter|cursor|inconsolata|lettergothic|pitch|sourcecode|anonymous"
                  r"|consol|menlo|fixed|tt\d|xb?tt")
# Italic and slanted text types: a usage line's placeholders and a
# signature's parameter types, set in them among monospaced words, say
# nothing of the line's type (nor does an emphasised word in prose).
SLANT = re.compile(r"ital|oblique|slant|cmti|cmsl|cmmi|cmbxti|sfti|sfsl|sfit|lmmathitalic|-it$|ti$")
MONO_TYPE, SLANTED = 1, -1


def type_layer(pdf, first, last):
    """{page: [(x1, y1, x2, y2, bold, size, kind)]} of the runs of one type
    on pages first to last, in points (kind: MONO_TYPE, SLANTED or 0):
    pdftotext gives no type, and a heading set in the body's size stands
    apart from its paragraph only by it, a listing from its prose by its
    monospaced type."""
    out = subprocess.run(["pdftohtml", "-xml", "-i", "-zoom", "1", "-stdout", "-f", str(first), "-l", str(last), pdf],
                         capture_output=True, text=True, errors="ignore").stdout
    try:
        root = ET.fromstring(out)
    except ET.ParseError:
        return {}
    # Font ids are the document's, whichever page first declares them.
    types = {}
    for f in root.iter("fontspec"):
        family = f.get("family", "").split("+")[-1].lower()
        types[f.get("id")] = (bool(BOLD.search(family)), float(f.get("size", 0)),
                              MONO_TYPE if MONO.search(family) else SLANTED if SLANT.search(family) else 0)
    runs = {}
    for pg in root.iter("page"):
        runs[int(pg.get("number"))] = [
            (float(t.get("left")), float(t.get("top")), float(t.get("left")) + float(t.get("width")),
             float(t.get("top")) + float(t.get("height")), *types.get(t.get("font"), (False, 0.0, 0)))
            for t in pg.iter("text")]
    return runs


LATIN = re.compile(r"[A-Za-z0-9]")


def mark_types(pg, runs):
    """Marks each pdftotext line with its type: "bold" 1 when every word is
    set in a bold type, "size" the type size of most of its letters,
    "largest" its largest type (a short code line's number may be most of it),
    "mono" 1 when every word of it is in a monospaced type (a bullet, a
    Greek or accented letter, an italic placeholder or a superscript in
    another type aside), 0 when
    none is, "some" for prose naming a function or a constant in a
    monospaced type and a signature's line with its parameters' types in
    the text type."""
    for ln in pg.iter(f"{NS}line"):
        bold, sizes, kinds = [], {}, ([], [], [])
        for w in ln.iter(f"{NS}word"):
            x1, y1, x2, y2 = (float(w.get(k)) for k in ("xMin", "yMin", "xMax", "yMax"))
            cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
            inside = [r for r in runs if r[0] - 1 <= cx <= r[2] + 1 and r[1] - 1 <= cy <= r[3] + 1]
            if not inside:
                continue
            run = min(inside, key=lambda r: (r[2] - r[0]) * (r[3] - r[1]))
            bold.append(run[4])
            sizes[run[5]] = sizes.get(run[5], 0) + len(w.text or "")
            word = w.text or ""
            # Chinese is set full width in any type, a "mono" one included: prose.
            if any(c >= "\u2e80" for c in word):
                kinds[0].append((False, run[5]))
            elif run[6] != SLANTED:
                latin = LATIN.search(word) and word.isascii()
                kinds[0 if latin else 1 if any(c.isalnum() for c in word) else 2].append((run[6] == MONO_TYPE, run[5]))
        if bold:
            ln.set("bold", "1" if all(bold) else "0")
            ln.set("size", str(max(sizes, key=sizes.get)))
            ln.set("largest", str(max(sizes)))
            # By its words in plain Latin letters or digits (Greek or an
            # accented letter in a listing comes from another type), else its
            # other letters, else its signs (a listing's closing brace).
            # A superscript or a mark in a smaller type says nothing either.
            top = max(sizes)
            kinds = [[m for m, size in k if size >= 0.8 * top] for k in kinds]
            mono = kinds[0] or kinds[1] or kinds[2]
            ln.set("mono", "1" if mono and all(mono) else "0" if not any(mono) else "some")
    # A row of bold pieces close together is a table's header, whose cells
    # go with their columns (two columns' headings lie far apart, a
    # section number sits close to its title).
    bold = [ln for ln in pg.iter(f"{NS}line") if ln.get("bold") == "1"]
    for a in bold:
        ax1, ay1, ax2, ay2 = (float(a.get(k)) for k in ("xMin", "yMin", "xMax", "yMax"))
        for b in bold:
            gap = max(float(b.get("xMin")) - ax2, ax1 - float(b.get("xMax")))
            if b is not a and same_row(a, b) and 2 * (ay2 - ay1) < gap < 8 * (ay2 - ay1):
                a.set("cell", "1")


def heads(upper, ln):
    """Whether the rows `upper` (one or two lines) are a heading over line
    ln set directly under it: all bold over a line that is not, or in a
    clearly larger type. Headings set without a gap are blocks of their own
    on the generated pages too."""
    if not upper or ln.get("bold") is None or any(u.get("bold") is None or u.get("cell") for u in upper):
        return False
    # A footnote's mark or an index set as a line of its own is no body line.
    if len(list(ln.iter(f"{NS}word"))) < 2:
        return False
    if all(u.get("bold") == "1" for u in upper) and ln.get("bold") == "0":
        return True
    return min(float(u.get("size")) for u in upper) > 1.15 * float(ln.get("largest"))


def page_blocks(pdf, page):
    """([(class, x1, y1, x2, y2)] in pixels at DPI, the page's text_lines,
    their line_types), or Nones when the page has no text layer."""
    pages = text_layer(pdf, page, page)
    if not pages:
        return None, None, None
    blocks = blocks_of(pages[0], type_layer(pdf, page, page).get(page, []))
    return blocks, text_lines(pages[0]), line_types(pages[0])


def blocks_of(pg, runs=()):
    height = float(pg.get("height"))
    mark_types(pg, runs)
    blocks = []
    for block in pg.iter(f"{NS}block"):
        for lines in segments(list(block.iter(f"{NS}line"))):
            words = [w.text or "" for ln in lines for w in ln.iter(f"{NS}word")]
            if not "".join(words).strip():
                continue
            box = [f(float(ln.get(k)) for ln in lines) for f, k in
                   ((min, "xMin"), (min, "yMin"), (max, "xMax"), (max, "yMax"))]
            line_h = sum(float(ln.get("yMax")) - float(ln.get("yMin")) for ln in lines) / len(lines)
            above = [ln for ln in lines if not same_row(ln, lines[-1])]
            # The first, last and next-to-last rows: what continues() asks of a block's ends.
            ends = (lines[0], lines[-1], above[-1] if above else None)
            blocks.append((box, rows(lines), line_h, " ".join(words), ends))
    if not blocks:
        return None
    blocks = contents(paragraphs(blocks))
    heights = sorted(b[2] for b in blocks for _ in range(b[1]))
    body_h = heights[len(heights) // 2]
    # Type sizes where the PDF gives them: a page of listings has shorter
    # line boxes than its prose in the same size, which is no heading.
    sizes = sorted(float(b[4][0].get("size") or 0) for b in blocks for _ in range(b[1]))
    body_size = sizes[len(sizes) // 2] if sizes[0] > 0 else None
    out = []
    scale = DPI / 72.0
    for box, n, line_h, text, ends in blocks:
        cls = TEXT
        if n == 1 and box[1] < 0.12 * height and margin_line(box, line_h, blocks, above=True):
            cls = HEADER
        elif n == 1 and box[1] > 0.85 * height and margin_line(box, line_h, blocks, above=False):
            cls = NUMBER if re.fullmatch(r"[\divxlcIVXLC\-– ]+", text.strip()) else FOOTER
        elif n <= 2 and (all(ln.get("bold") == "1" and not ln.get("cell") for ln in ends if ln is not None) or (
                float(ends[0].get("size")) > 1.15 * body_size if body_size else line_h > 1.2 * body_h)):
            cls = HEADING
        out.append((cls, *(v * scale for v in box)))
    return out


def margin_line(box, line_h, blocks, above):
    """Whether a one-line block is a running header (above) or footer: no
    block lies beyond it but those on its own line, and the body keeps a
    clear gap from it."""
    mid = (box[1] + box[3]) / 2
    for other, *_ in blocks:
        if other is box or other[1] <= mid <= other[3]:
            continue
        beyond = other[3] <= mid if above else other[1] >= mid
        gap = other[1] - box[3] if above else box[1] - other[3]
        if beyond or gap < 1.5 * line_h:
            return False
    return True


def rules(ink, horizontal, length):
    """(position across, start, end) of the straight rules at least `length` long."""
    size = (length, 1) if horizontal else (1, length)
    found = cv2.morphologyEx(ink, cv2.MORPH_OPEN, cv2.getStructuringElement(cv2.MORPH_RECT, size))
    count, _, stats, _ = cv2.connectedComponentsWithStats(found)
    if horizontal:
        return [(y, x, x + rw) for x, y, rw, rh, _ in stats[1:count] if rh <= 4]
    return [(x, y, y + rh) for x, y, rw, rh, _ in stats[1:count] if rw <= 4]


def with_tables(blocks, png):
    """Blocks with ruled tables marked (pdftotext gives a table as columns
    of text): a column rule that four or more row rules cross, top and
    bottom included, makes a table, and the text blocks inside it become
    that one table. Framed listings and notes have no rules across; a
    table of three rules across has three or more column rules."""
    img = cv2.imread(png, cv2.IMREAD_GRAYSCALE)
    if img is None:
        return blocks
    h, w = img.shape
    ink = (img < 160).astype(np.uint8)
    rows = rules(ink, True, w // 5)
    columns = rules(ink, False, max(20, h // 40))
    tables = []
    for x, top, bottom in columns:
        crossing = [r for r in rows if r[1] - 3 <= x <= r[2] + 3 and top - 4 <= r[0] <= bottom + 4]
        if len(crossing) < 3:
            continue
        box = [min(r[1] for r in crossing), min(r[0] for r in crossing),
               max(r[2] for r in crossing), max(r[0] for r in crossing)]
        # Three rules across (top, under the header, bottom) make a table
        # when three or more column rules span them; a frame has two.
        spanning = [c for c in columns if box[0] - 3 <= c[0] <= box[2] + 3 and c[1] <= box[1] + 4 and c[2] >= box[3] - 4]
        if len(crossing) < 4 and len(spanning) < 3:
            continue
        for t in tables:
            if min(box[2], t[2]) > max(box[0], t[0]) and min(box[3], t[3]) > max(box[1], t[1]):
                t[:] = [min(box[0], t[0]), min(box[1], t[1]), max(box[2], t[2]), max(box[3], t[3])]
                break
        else:
            tables.append(box)
    out = list(blocks)
    for x1, y1, x2, y2 in tables:
        inside = [b for b in out if x1 <= (b[1] + b[3]) / 2 <= x2 and y1 <= (b[2] + b[4]) / 2 <= y2]
        if inside:
            out = [b for b in out if b not in inside] + [(TABLE, float(x1), float(y1), float(x2), float(y2))]
    return out


def text_lines(pg):
    """[x1, y1, x2, y2, pitch, words] of each pdftotext line of a page, in
    pixels at DPI (pitch: the monospaced advance per character, 0 for a
    proportional type). The blocks keep no lines; a manual truth that asks
    how a block's lines run (its pitch, a full last line, a listing's type)
    reads them from here."""
    scale = DPI / 72.0
    out = []
    for ln in pg.iter(f"{NS}line"):
        words = [w for w in ln.iter(f"{NS}word") if w.text and w.text.strip()]
        if not words:
            continue
        box = [float(ln.get(k)) * scale for k in ("xMin", "yMin", "xMax", "yMax")]
        out.append([round(v, 2) for v in box] + [round((pitch(ln) or 0.0) * scale, 3), len(words)])
    return out


def write_lines(stem, lines, ext=".lines"):
    """<stem>.lines (or another `ext`), renamed into place: a reader never
    sees half a file."""
    with open(stem + ext + ".part", "w") as f:
        json.dump(lines, f)
    os.replace(stem + ext + ".part", stem + ext)


def manual_pages(cache):
    """The block files of the manuals' pages (the cache's other folders hold pages of other sources)."""
    return [p for split in MANUAL_SPLITS for p in glob.glob(os.path.join(cache, "blocks", split, "*.json"))]


def finer_pages(paths, splits):
    """The block files of `paths` to render finer, in name order: those of
    the splits in `splits` ({split: N}), and of a split with N only the N
    spread evenly over its sorted pages, as data.RealPages.spread picks them."""
    out = []
    for split, count in splits.items():
        files = sorted(p for p in paths if os.path.basename(os.path.dirname(p)) == split)
        if count and count < len(files):
            files = [files[int(k * len(files) / count)] for k in range(count)]
        out += files
    return sorted(out)


def relabel(cache, tmp, lines=False, missing=False, types=False):
    """Writes the blocks of every page already rendered again (after the
    block rules change), leaving the renders as they are; a manual's pages
    are those of the first PDF of its name, as rendering takes them.
    `lines`: each page's text lines (text_lines) instead, the blocks kept;
    `types`: their line_types instead; with `missing` only where a page
    has none yet (rendered before they were kept: rendering writes them)."""
    wanted = {}
    for path in manual_pages(cache):
        if missing and os.path.exists(path[:-5] + (".types" if types else ".lines")):
            continue
        stem, page = os.path.basename(path)[:-5].rsplit("-", 1)
        wanted.setdefault(stem, {})[int(page)] = path
    jobs = {}
    for name, pdf, _ in manuals(tmp):
        jobs.setdefault(os.path.splitext(name)[0], pdf)
    for name, pdf, _ in manuals(tmp, later=True):
        jobs.setdefault(added_stem(name, pdf), pdf)
    with multiprocessing.Pool(WORKERS) as pool:
        pool.map(relabel_manual, [(pdf, wanted[stem], lines, types) for stem, pdf in jobs.items() if stem in wanted])


def relabel_manual(job):
    pdf, pages, lines, line_kinds = job
    first = min(pages)
    layer = text_layer(pdf, first, max(pages))
    if len(layer) == max(pages) - first + 1:
        layer = dict(enumerate(layer, first))
    else:
        # One unreadable page spoils the whole range's XML: page by page then.
        layer = {p: pg for p in pages for pg in text_layer(pdf, p, p)}
    if lines:
        for page, path in pages.items():
            if page in layer:
                write_lines(path[:-5], text_lines(layer[page]))
        return
    types = type_layer(pdf, first, max(pages))
    if line_kinds:
        for page, path in pages.items():
            if page in layer:
                mark_types(layer[page], types.get(page, []))
                write_lines(path[:-5], line_types(layer[page]), ".types")
        return
    for page, path in pages.items():
        blocks = blocks_of(layer[page], types.get(page, [])) if page in layer else None
        if blocks:
            blocks = with_tables(blocks, path[:-5] + ".png")
            # Renamed over the old file: a training reading the pages meanwhile never sees half a file.
            with open(path + ".part", "w") as f:
                json.dump(blocks, f)
            os.replace(path + ".part", path)


def top_up(folder, stem, path, pages, limit):
    """Renders pages of one manual in the given order until `limit` of them
    have blocks (pages rendered before count first: a run with more
    manuals only tops up, and the held-out pages stay the ones scored
    before); returns how many it has."""
    done = len(glob.glob(os.path.join(folder, glob.escape(stem) + "-[0-9][0-9][0-9][0-9].json")))
    for page in pages:
        if done >= limit:
            break
        target = os.path.join(folder, f"{stem}-{page:04d}")
        if os.path.exists(target + ".json"):
            continue
        blocks, lines, kinds = page_blocks(path, page)
        if not blocks:
            continue
        subprocess.run(["pdftoppm", "-r", str(DPI), "-png", "-singlefile", "-f", str(page), "-l", str(page),
                        path, target], check=False, capture_output=True)
        if not os.path.exists(target + ".png"):
            continue
        blocks = with_tables(blocks, target + ".png")
        write_lines(target, lines)
        write_lines(target, kinds, ".types")
        with open(target + ".json", "w") as f:
            json.dump(blocks, f)
        done += 1
    return done


def first_manual(job):
    name, count, top = job
    return name, count, top_up(*top)


def upright(path):
    """Whether the manual's first page is a portrait page of a book's size
    (slides and posters are not the documents the program is given)."""
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", out)
    return bool(size) and 400 <= float(size[1]) < float(size[2]) <= 1100


def added_manual(job):
    """Tops up one manual of the packages added later, from a random stream
    of its own, so its picks depend on nothing else installed."""
    cache, name, path, split = job
    folder = os.path.join(cache, "blocks", split)
    count = page_count(path)
    if count == 0 or not upright(path):
        return name, count, 0
    first = 3 if count > 20 else 1
    pages = list(range(first, count + 1))
    random.Random(f"47:{name}").shuffle(pages)
    stem = added_stem(name, path)
    limit = ADDED_TEXLIVE_PAGES if stem.startswith(TEXLIVE) else ADDED_PAGES
    return name, count, top_up(folder, stem, path, pages, limit)


def added_stem(name, path):
    """File stem of an added manual's pages: the TeX Live package manuals
    are marked, as training draws them as one collection."""
    stem = os.path.splitext(name)[0]
    return TEXLIVE + stem if "/texlive-doc/" in path else stem


def finer(job):
    """The page rendered again at each of FINER dpi into <split>/<dpi>/: the
    program is given pages rendered or scanned finer than 100 dpi, and the
    same blocks scaled are their truth (the text positions are in points)."""
    json_path, pdf = job
    folder, stem = os.path.split(json_path[:-5])
    page = int(stem.rsplit("-", 1)[1])
    for dpi in FINER:
        target = os.path.join(folder, str(dpi), stem)
        if not os.path.exists(target + ".png"):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            subprocess.run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", "-f", str(page), "-l", str(page),
                            pdf, target + ".part"], check=False, capture_output=True)
            if os.path.exists(target + ".part.png"):
                os.replace(target + ".part.png", target + ".png")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    argv = sys.argv[1:]
    splits = dict.fromkeys(MANUAL_SPLITS, 0)
    if "--finer" in argv:
        # Rendering finer is most of the time; a short run may need only the scored pages so.
        k = argv.index("--finer")
        try:
            splits = {name: int(count or 0) for name, _, count in
                      (item.partition(":") for item in argv[k + 1].split(","))}
        except (IndexError, ValueError):
            splits = {"": 0}
        if not set(splits) <= set(MANUAL_SPLITS):
            sys.exit(f"--finer takes a comma list of splits of {','.join(MANUAL_SPLITS)}, each with :N or not")
        del argv[k:k + 2]
    args = [a for a in argv if a not in ("--relabel", "--lines", "--types")]
    cache = args[0] if args else os.path.join(here, "..", ".cache")
    per_manual = int(args[1]) if len(args) > 1 else 30
    rng = random.Random(47)
    tmp = tempfile.mkdtemp()
    if "--relabel" in sys.argv or "--lines" in sys.argv or "--types" in sys.argv:
        relabel(cache, tmp, lines="--lines" in sys.argv, types="--types" in sys.argv)
        shutil.rmtree(tmp)
        return
    pdfs = {}
    first_jobs = []
    # One random stream walks the first manuals in their sorted order, as it
    # always has: their pages, held-out ones included, stay the same. The
    # order is drawn here; the manuals are then rendered side by side.
    for name, path, split in manuals(tmp):
        folder = os.path.join(cache, "blocks", split)
        os.makedirs(folder, exist_ok=True)
        count = page_count(path)
        first = 3 if count > 20 else 1
        pages = list(range(first, count + 1))
        rng.shuffle(pages)
        stem = os.path.splitext(name)[0]
        pdfs[(split, stem)] = path
        first_jobs.append((name, count, (folder, stem, path, pages,
                                         HELDOUT_PAGES if split == "heldout" else per_manual)))
    jobs = []
    for name, path, split in manuals(tmp, later=True):
        stem = added_stem(name, path)
        # Manuals of one name in two packages: the first only, so no page is overwritten.
        if not any((s, stem) in pdfs for s in MANUAL_SPLITS):
            pdfs[(split, stem)] = path
            os.makedirs(os.path.join(cache, "blocks", split), exist_ok=True)
            jobs.append((cache, name, path, split))
    with multiprocessing.Pool(WORKERS) as pool:
        for name, count, done in pool.imap(first_manual, first_jobs):
            print(name, count, done, flush=True)
        for name, count, done in pool.imap(added_manual, jobs):
            print(name, count, done, flush=True)
        pages = []
        for path in finer_pages(manual_pages(cache), splits):
            pdf = pdfs.get((os.path.basename(os.path.dirname(path)), os.path.basename(path)[:-5].rsplit("-", 1)[0]))
            # A cache carried over from a machine with other manuals installed.
            if pdf is None:
                print(f"{path}: its manual is not installed, not rendered finer", flush=True)
                continue
            pages.append((path, pdf))
        pool.map(finer, pages, chunksize=8)
    # The text lines of pages rendered before they were kept (manual truth 3 reads them), and their types.
    relabel(cache, tmp, lines=True, missing=True)
    relabel(cache, tmp, missing=True, types=True)
    shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
