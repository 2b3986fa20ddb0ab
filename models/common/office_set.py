"""Documents set by LibreOffice, with the author's own blocks as the truth.

A document is a dict: "name", "font", "size" (points), "margins" (CSS),
optionally "page" (CSS size, A4 by default), "header" and "footer" (one
block each), and "blocks": paragraphs (`block`), lists (`items`) and
two-column sections (`columns`). It is written as HTML, which Writer's
HTML import sets as a page with its running header and footer, and its
blocks' boxes come from the PDF's own words (`pdftotext -bbox-layout`): the
words are given to the blocks by aligning the PDF's letters with the
document's. A list set without a gap between its items is one block, a
spaced list a block per item, as the generated pages and the manuals'
truth part them.
"""
import collections
import difflib
import html
import os
import re
import shutil
import subprocess
import tempfile
import unicodedata
import xml.etree.ElementTree as ET

import numpy as np


def block(label, text, style="", tag="p", lead=""):
    """One block: a paragraph (lines parted by "\\n" are set with line breaks
    inside it), opening with `lead` in bold."""
    return {"label": label, "parts": [text], "style": style, "tag": tag, "lead": lead}


def items(label, texts, spaced, ordered=False, style=""):
    """A list: one block when its items are set without a gap, else a block per item."""
    return {"label": label, "parts": list(texts), "style": style, "list": "ol" if ordered else "ul",
            "spaced": spaced}


def columns(*blocks):
    """Blocks set in two columns (LibreOffice's multicol section)."""
    return {"columns": list(blocks)}


def truth_blocks(doc):
    """The document's blocks in reading order, the header first and the
    footer last: (label, texts), a list's items one entry when the list is
    tight."""
    out = []

    def add(b):
        if "columns" in b:
            for inner in b["columns"]:
                add(inner)
        elif "list" in b and not b["spaced"]:
            out.append((b["label"], b["parts"]))
        elif "list" in b:
            out.extend((b["label"], [part]) for part in b["parts"])
        else:
            out.append((b["label"], [b.get("lead", "") + b["parts"][0].replace("\n", " ")]))

    if "header" in doc:
        add(doc["header"])
    for b in doc["blocks"]:
        add(b)
    if "footer" in doc:
        add(doc["footer"])
    return out


def block_html(b):
    if "columns" in b:
        return '<multicol cols="2" gutter="24">' + "".join(block_html(x) for x in b["columns"]) + "</multicol>"
    if "list" in b:
        tag = b["list"]
        lis = "".join(f'<li><p style="{b["style"]}">{html.escape(t)}</p></li>' for t in b["parts"])
        return f"<{tag}>{lis}</{tag}>"
    text = "<br/>".join(html.escape(t) for t in b["parts"][0].split("\n"))
    if b.get("lead"):
        text = f"<b>{html.escape(b['lead'])}</b>{text}"
    return f'<{b["tag"]} style="{b["style"]}">{text}</{b["tag"]}>'


def document_html(doc):
    parts = []
    if "header" in doc:
        parts.append(f'<div title="header">{block_html(doc["header"])}</div>')
    parts += [block_html(b) for b in doc["blocks"]]
    if "footer" in doc:
        parts.append(f'<div title="footer">{block_html(doc["footer"])}</div>')
    page = doc.get("page", "21cm 29.7cm")
    text = (f'<html><head><meta charset="utf-8"><style>@page {{ size: {page}; margin: {doc["margins"]}; }}'
            f"</style></head><body style=\"font-family:'{doc['font']}';font-size:{doc['size']}pt\">"
            + "\n".join(parts) + "</body></html>")
    # Writer's HTML import drops lengths in em: in points of the body's size.
    return re.sub(r"(\d+(?:\.\d+)?)em\b", lambda m: f"{float(m.group(1)) * doc['size']:g}pt", text)


def page_count(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    found = re.search(r"^Pages:\s+(\d+)$", out, re.M)
    return int(found.group(1)) if found else 0


def render_first_page(pdf, folder, name, dpi, finer):
    """The PDF's first page as folder/name.png at dpi, and at each finer dpi in its own subfolder."""
    for d in (dpi, *finer):
        out = folder if d == dpi else os.path.join(folder, str(d))
        os.makedirs(out, exist_ok=True)
        subprocess.run(["pdftoppm", "-r", str(d), "-png", "-singlefile", "-f", "1", "-l", "1", pdf,
                        os.path.join(out, name)], check=True)


def letters(text):
    """The letters and digits of a text, NFKC, case folded: what is compared."""
    return [c for c in unicodedata.normalize("NFKC", text).casefold() if c.isalnum()]


def pdf_words(pdf, page=1):
    """[(x1, y1, x2, y2, text)] of a page's words in points, in pdftotext's order."""
    out = subprocess.run(["pdftotext", "-bbox-layout", "-f", str(page), "-l", str(page), pdf, "-"], capture_output=True,
                         text=True, check=True).stdout
    ns = "{http://www.w3.org/1999/xhtml}"
    return [(float(w.get("xMin")), float(w.get("yMin")), float(w.get("xMax")), float(w.get("yMax")), w.text or "")
            for w in ET.fromstring(out).iter(ns + "word")]


def pieces(words):
    """The boxes of one block's words: its rows (however far apart the words
    of one row stand) joined where they share columns and lie within a row
    and a half of each other, so a paragraph a column break parts is two
    boxes."""
    rows = []
    for w in sorted(words, key=lambda v: (v[1], v[0])):
        for r in rows:
            if min(r[3], w[3]) - max(r[1], w[1]) > 0.5 * min(r[3] - r[1], w[3] - w[1]):
                r[:] = [min(r[0], w[0]), min(r[1], w[1]), max(r[2], w[2]), max(r[3], w[3])]
                break
        else:
            rows.append(list(w[:4]))
    out = []
    for r in rows:
        for p in out:
            if min(p[2], r[2]) > max(p[0], r[0]) and max(r[1] - p[3], p[1] - r[3]) < 1.5 * (r[3] - r[1]):
                p[:] = [min(p[0], r[0]), min(p[1], r[1]), max(p[2], r[2]), max(p[3], r[3])]
                break
        else:
            out.append(r)
    return out


class PartlyFound(Exception):
    """A block whose letters the PDF's first page holds only in part."""


def truth_boxes(doc, pdf):
    """[(label, x1, y1, x2, y2)] in points: each block the union of the PDF's
    words that hold its letters (a box for each piece a column break parts). Blocks are aligned one at a time, longest
    first, against the letters no block has taken yet: pdftotext reads two
    columns' headings on one row together, so the PDF's order is not the
    document's. Raises PartlyFound for a block under 90 % found."""
    blocks = truth_blocks(doc)
    words = pdf_words(pdf)
    got, word_of = [], []
    for i, w in enumerate(words):
        chars = letters(w[4])
        got += chars
        word_of += [i] * len(chars)
    word_of = np.array(word_of, int)
    owner = np.full(len(got), -1)
    order = sorted(range(len(blocks)), key=lambda k: -len(letters(" ".join(blocks[k][1]))))
    for k in order:
        want = letters(" ".join(blocks[k][1]))
        free = [c if owner[i] < 0 else "\0" for i, c in enumerate(got)]
        matcher = difflib.SequenceMatcher(None, want, free, autojunk=False)
        run = min(3, len(want))
        for _, b, n in matcher.get_matching_blocks():
            if n >= run:
                owner[b:b + n] = k
    chosen = []
    for i in range(len(words)):
        mine = [k for k in owner[word_of == i] if k >= 0]
        chosen.append(max(set(mine), key=mine.count) if mine else -1)
    # Words of one or two letters (a signature line's 年 月 日, a paragraph's
    # last line) are too short to align alone: each goes to the nearest block
    # that still misses those letters.
    wants = [collections.Counter(letters(" ".join(texts))) for _, texts in blocks]
    for i, w in enumerate(words):
        if chosen[i] >= 0:
            continue
        need = collections.Counter(got[j] for j in np.flatnonzero(word_of == i))
        best = None
        for k in range(len(blocks)):
            have = collections.Counter(got[j] for j in np.flatnonzero(owner == k))
            if not need or need - (wants[k] - have):
                continue
            mine = [j for j in range(len(words)) if chosen[j] == k]
            if not mine:
                continue
            gap = min(max(words[j][0] - w[2], w[0] - words[j][2], 0) + max(words[j][1] - w[3], w[1] - words[j][3], 0)
                      for j in mine)
            best = min(best or (gap, k), (gap, k))
        if best:
            chosen[i] = best[1]
            owner[word_of == i] = best[1]
    # What no block's letters hold (a list's bullets and numbers, the dashes
    # round a page number) belongs to the block it is set beside on its row.
    for i, w in enumerate(words):
        if chosen[i] >= 0:
            continue
        height = w[3] - w[1]
        row = [(min(abs(v[0] - w[2]), abs(w[0] - v[2])), chosen[j]) for j, v in enumerate(words)
               if chosen[j] >= 0 and min(v[3], w[3]) - max(v[1], w[1]) > 0.5 * min(height, v[3] - v[1])]
        row = [r for r in row if r[0] < 2.5 * height]
        if row:
            chosen[i] = min(row)[1]
    boxes = [pieces([w for w, c in zip(words, chosen) if c == k]) for k in range(len(blocks))]
    found = [int((owner == k).sum()) for k in range(len(blocks))]
    out = []
    for k, ((label, texts), box) in enumerate(zip(blocks, boxes)):
        total = len(letters(" ".join(texts)))
        if not box or found[k] < 0.9 * total:
            raise PartlyFound(f"{doc['name']}: block {k} ({texts[0][:20]}...) found in the PDF only in part "
                              f"({found[k]} of {total} letters)")
        out += [(label, *piece) for piece in box]
    return out


def set_documents(docs, folder, workers=1):
    """Writes and sets each document into folder/<name>.html and .pdf (again
    only when its HTML changes), `workers` LibreOffice runs side by side;
    returns the names set anew."""
    fresh = []
    for doc in docs:
        path = os.path.join(folder, doc["name"] + ".html")
        text = document_html(doc)
        if os.path.exists(path) and os.path.exists(path[:-5] + ".pdf"):
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        fresh.append(doc["name"])
    if not fresh:
        return fresh
    profiles = tempfile.mkdtemp()
    share = [fresh[k::workers] for k in range(workers)]
    runs = []
    for k, names in enumerate(share):
        if names:
            command = ["soffice", f"-env:UserInstallation=file://{profiles}/{k}", "--headless",
                       "--infilter=HTML (StarWriter)", "--convert-to", "pdf", "--outdir", folder,
                       *[os.path.join(folder, n + ".html") for n in names]]
            runs.append(subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    for run in runs:
        if run.wait():
            raise SystemExit("LibreOffice failed to set the documents")
    shutil.rmtree(profiles, ignore_errors=True)
    return fresh
