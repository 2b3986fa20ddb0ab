#!/usr/bin/env python3
"""Training pages of office tables: the nine business table pages
../table_cells/office_pages.py sets through LibreOffice (a sales list, a
grade sheet, an invoice ruled under its head, a form, a spreadsheet
printout, papers' three-rule tables, a report's striped tables, a
timetable), drawn anew from seeds the Excel figure never draws (it draws
seed 7) and at a body size scaled by 0.85 to 1.15, so the rows fall
elsewhere on the page. The truth is the ink of each block: every page is
set a second time with each block (heading, paragraph, caption, table)
filled in a colour of its own, and a block's box is the ink of the plain
page inside its colour. Pages at 100 dpi with their blocks in
<cache>/blocks/office_tables/<name>.png and .json, 200/ and 300/ beside
them, as office_draws.py writes its pages. Resumes where it stopped.
    /usr/bin/python3 office_tables.py [seeds, 40] [--workers 3]
Needs LibreOffice (soffice) and pdftoppm.
"""
import argparse
import json
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile
import types

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from layouts import CAPTION, DOC_TITLE, HEADING, TABLE, TEXT  # noqa: E402
from office_set import page_count, render_first_page  # noqa: E402

FOLDER = os.path.join(HERE, "..", ".cache", "blocks", "office_tables")
DPI = 100
FINER = (200, 300)
FIRST_SEED = 7000
SCORED_SEED = 7  # office_pages.py's pages: never drawn here
# Fills far enough apart that a blended edge pixel is never read as another's.
FILLS = ((255, 0, 0), (0, 200, 0), (0, 0, 255), (255, 0, 255), (0, 200, 200), (200, 200, 0), (255, 128, 0),
         (128, 0, 255), (0, 128, 255), (255, 0, 128), (128, 255, 0), (0, 255, 128))
TOLERANCE = 30
# Ink of a text block; a table's own fills (light bands, a pale grid) are the table too.
TEXT_INK, TABLE_INK = 200, 245
ELEMENT = re.compile(r"<(h[1-6]|p|table)\b([^>]*)>(.*?)</\1>", re.S)


def blocks(body):
    """The body's top-level blocks in order: (label, start, end, opening tag's attributes, inner html)."""
    found = [(m.group(1), m.start(), m.end(), m.group(2), m.group(3)) for m in ELEMENT.finditer(body)]
    out = []
    for k, (tag, start, end, attributes, inner) in enumerate(found):
        before_table = k + 1 < len(found) and found[k + 1][0] == "table"
        if tag == "table":
            label = TABLE
        elif tag.startswith("h"):
            label = DOC_TITLE if "text-align:center" in attributes else HEADING
        elif "font-size:20pt" in attributes:
            label = DOC_TITLE
        elif before_table and ("text-align:center" in attributes or re.fullmatch(r"\s*<b>.*</b>\s*", inner, re.S)):
            label = CAPTION
        else:
            label = TEXT
        out.append((label, start, end, attributes, inner))
    return out


def with_style(tag_html, extra):
    """An opening tag with `extra` appended to its style (which then wins)."""
    if 'style="' in tag_html:
        return re.sub(r'style="([^"]*)"', lambda m: f'style="{m.group(1)};{extra}"', tag_html, count=1)
    return tag_html[:-1] + f' style="{extra}">'


def filled(doc):
    """The page with each block filled in its own colour, its text in that colour too."""
    head, _, rest = doc.partition("<body>")
    body, _, tail = rest.rpartition("</body>")
    out, at = [], 0
    for k, (label, start, end, _, _) in enumerate(blocks(body)):
        colour = "#%02x%02x%02x" % FILLS[k]
        fill = f"background:{colour};color:{colour};"
        chunk = body[start:end]
        if label == TABLE:
            chunk = re.sub(r"<(td|th)\b[^>]*>", lambda m: with_style(m.group(0), fill), chunk)
        else:
            chunk = re.sub(r"^<[^>]*>", lambda m: with_style(m.group(0), fill), chunk)
        out += [body[at:start], chunk]
        at = end
    out.append(body[at:])
    return head + "<body>" + "".join(out) + "</body>" + tail


def truth(plain, mask, labels):
    """[label, x1, y1, x2, y2] of each block: the ink of `plain` (RGB) inside
    the box its fill covers on `mask`, a table's grown by two pixels to take
    in the rules round its cells; ink under another block's fill is that
    block's (the line of text right under a table)."""
    gray = cv2.cvtColor(plain, cv2.COLOR_RGB2GRAY)
    h, w = gray.shape
    hits = [np.all(np.abs(mask.astype(np.int16) - FILLS[k]) <= TOLERANCE, axis=2) for k in range(len(labels))]
    out = []
    for k, label in enumerate(labels):
        ys, xs = np.nonzero(hits[k])
        if len(xs) == 0:
            continue
        grow = 2 if label == TABLE else 0
        x1, y1 = max(int(xs.min()) - grow, 0), max(int(ys.min()) - grow, 0)
        x2, y2 = min(int(xs.max()) + 1 + grow, w), min(int(ys.max()) + 1 + grow, h)
        ink = gray[y1:y2, x1:x2] < (TABLE_INK if label == TABLE else TEXT_INK)
        for j, other in enumerate(hits):
            if j != k:
                ink &= ~other[y1:y2, x1:x2]
        iy, ix = np.nonzero(ink)
        if len(ix) == 0:
            continue
        out.append([int(label), x1 + int(ix.min()), y1 + int(iy.min()), x1 + int(ix.max()) + 1, y1 + int(iy.max()) + 1])
    return out


def renumbered(doc, rng):
    """The page with every digit of its body's text (not of its markup or style sheet) drawn anew."""
    head, tag, body = doc.partition("<body>")
    return head + tag + re.sub(r">([^<]*)<", lambda m: ">" + re.sub(r"\d", lambda d: str(int(rng.integers(10))),
                                                                m.group(1)) + "<", ">" + body)[1:]


def changed_cells(doc, scored):
    """The share of the page's table cells whose text is not the scored page's."""
    cells = re.compile(r"<t[dh]\b[^>]*>(.*?)</t[dh]>", re.S)
    mine, theirs = cells.findall(doc), cells.findall(scored)
    if len(mine) != len(theirs) or not mine:
        return 1.0
    return sum(a != b for a, b in zip(mine, theirs)) / len(mine)


def scaled(doc, factor):
    """The page with its body type scaled by `factor`."""
    return re.sub(r"font-size: ([\d.]+)pt;", lambda m: f"font-size: {float(m.group(1)) * factor:.1f}pt;", doc, count=1)


def scored_pages():
    """The Excel figure's page maker, loaded from its file: its folder on the
    path would shadow this folder's modules of the same name (data.py)."""
    path = os.path.join(HERE, "..", "table_cells", "office_pages.py")
    module = types.ModuleType("office_pages")
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


def write_documents(seeds):
    """Writes each seed's nine pages, plain and filled, into FOLDER/docs; returns the page names."""
    office_pages = scored_pages()
    docs = os.path.join(FOLDER, "docs")
    os.makedirs(docs, exist_ok=True)
    names = []
    with tempfile.TemporaryDirectory() as work:
        scored = {page: open(os.path.join(work, page + ".html")).read()
                  for page in office_pages.make_pages(work, SCORED_SEED)}
        for seed in seeds:
            if seed == SCORED_SEED:
                raise ValueError("seed 7 draws the pages the Excel figure scores")
            pages = office_pages.make_pages(work, seed)
            rng = np.random.default_rng([FIRST_SEED, seed])
            for page in pages:
                name = f"{page}-{seed}"
                plain = open(os.path.join(work, page + ".html")).read()
                scale = rng.uniform(0.85, 1.15)
                if plain == scored[page]:
                    # The seed draws none of this page's text (the invoice, the
                    # timetable, the form): its figures are drawn here instead.
                    plain = renumbered(plain, np.random.default_rng([FIRST_SEED, seed, 1]))
                if changed_cells(plain, scored[page]) < 1 / 3:
                    # Mostly the scored page's own cells (the form): never trained on.
                    continue
                doc = scaled(plain, scale)
                for path, text in ((name, doc), (name + "-fill", filled(doc))):
                    target = os.path.join(docs, path + ".html")
                    if not os.path.exists(target) or open(target).read() != text:
                        open(target, "w").write(text)
                names.append(name)
    return names


def set_pdfs(paths, worker):
    """Sets the HTML files into PDFs beside them, in a LibreOffice profile of the worker's own."""
    profile = tempfile.mkdtemp(prefix=f"office-tables-{worker}-")
    try:
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                        "--infilter=HTML (StarWriter)", "--convert-to", "pdf", "--outdir",
                        os.path.dirname(paths[0]), *paths], check=True, capture_output=True)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def render(pdf, dpi):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", "-f", "1", "-l", "1", pdf,
                        os.path.join(work, "page")], check=True)
        return cv2.cvtColor(cv2.imread(os.path.join(work, "page.png")), cv2.COLOR_BGR2RGB)


def draw(name):
    """Renders one set page and writes its truth; None when it is not set or ran past one page."""
    target = os.path.join(FOLDER, name + ".json")
    if os.path.exists(target):
        return name
    docs = os.path.join(FOLDER, "docs")
    pdf, fill_pdf = os.path.join(docs, name + ".pdf"), os.path.join(docs, name + "-fill.pdf")
    if not (os.path.exists(pdf) and os.path.exists(fill_pdf)) or page_count(pdf) != 1 or page_count(fill_pdf) != 1:
        return None
    body = open(os.path.join(docs, name + ".html")).read().partition("<body>")[2]
    labels = [b[0] for b in blocks(body)]
    boxes = truth(render(pdf, DPI), render(fill_pdf, DPI), labels)
    if len(boxes) != len(labels):
        return None
    render_first_page(pdf, FOLDER, name, DPI, FINER)
    with open(target, "w") as f:
        json.dump(boxes, f)
    return name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("seeds", nargs="?", type=int, default=40)
    ap.add_argument("--workers", type=int, default=3)
    args = ap.parse_args()
    names = write_documents(range(FIRST_SEED, FIRST_SEED + args.seeds))
    docs = os.path.join(FOLDER, "docs")
    # Twice at most: LibreOffice now and then leaves a file of a long batch unset.
    for _ in range(2):
        todo = [os.path.join(docs, n + suffix + ".html") for n in names for suffix in ("", "-fill")
                if not os.path.exists(os.path.join(docs, n + suffix + ".pdf"))
                or os.path.getmtime(os.path.join(docs, n + suffix + ".pdf"))
                < os.path.getmtime(os.path.join(docs, n + suffix + ".html"))]
        if not todo:
            break
        share = [todo[k::args.workers] for k in range(args.workers) if todo[k::args.workers]]
        with multiprocessing.Pool(len(share)) as pool:
            pool.starmap(set_pdfs, [(paths, k) for k, paths in enumerate(share)])
    with multiprocessing.Pool(args.workers) as pool:
        done = [n for n in pool.imap(draw, names) if n]
    print(f"{len(done)} of {len(names)} pages drawn with their blocks", flush=True)


if __name__ == "__main__":
    main()
