#!/usr/bin/env python3
"""Training pages set by LibreOffice: documents drawn at random as offices
write them (letters, notices, reports, minutes, manuals, articles in one or
two columns), Chinese and English, with running headers and footers, titles,
headings, paragraphs parted by a gap or by a first-line indent only, tight
and spaced lists, key and value lines, address and signature blocks, in the
generator's typefaces and the office ones Debian ships (Carlito, Caladea,
FreeSerif, Open Sans, Lato); never the typefaces office_text.py measures
with. The author's blocks are the truth (common/office_set.py), in the
pixels of the 100 dpi drawing, each page drawn at 200 and 300 dpi too, as
the manual pages are: <cache>/blocks/office/<name>.png and .json, and
200/ and 300/ beside them (the documents themselves in docs/). Resumes
where it stopped.
    /usr/bin/python3 office_draws.py [pages, 1500] [--workers 6]
"""
import argparse
import json
import multiprocessing
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from layouts import DOC_TITLE, FOOTER, HEADER, HEADING, NUMBER, TEXT  # noqa: E402
from office_set import (PartlyFound, block, columns, items, letters, page_count, pdf_words,  # noqa: E402
                        render_first_page, set_documents, truth_blocks, truth_boxes)
from pages import chinese_text, latin_text  # noqa: E402

FOLDER = os.path.join(HERE, "..", ".cache", "blocks", "office")
DPI = 100
FINER = (200, 300)
SEED = 4747
LATIN_FACES = ("DejaVu Serif", "DejaVu Sans", "Liberation Serif", "Liberation Sans", "Carlito", "Caladea",
               "FreeSerif", "FreeSans", "Open Sans", "Lato")
CJK_FACES = ("Noto Serif CJK SC", "Noto Sans CJK SC")
ZH_NUMBERS = "一二三四五六七八九十"


def pick(rng, options):
    return options[int(rng.integers(len(options)))]


class Style:
    """One document's typesetting: faces, sizes, spacing and how its paragraphs part."""

    def __init__(self, rng, zh):
        self.zh = zh
        self.face = pick(rng, CJK_FACES if zh else LATIN_FACES)
        self.head_face = self.face if rng.random() < 0.5 else pick(rng, CJK_FACES if zh else LATIN_FACES)
        self.size = round(float(rng.uniform(10.5, 16) if zh else rng.uniform(9, 12.5)), 1)
        self.leading = int(rng.choice([100, 115, 130, 150, 170] if zh else [100, 110, 120, 135, 150]))
        self.align = "justify" if rng.random() < 0.6 else "left"
        r = rng.random()
        if zh:
            self.parting = "indent" if r < 0.7 else "both" if r < 0.85 else "gap"
        else:
            self.parting = "gap" if r < 0.55 else "indent" if r < 0.85 else "both"
        self.gap = round(float(rng.uniform(0.3, 1.0)), 2)
        self.indent = 2.0 if zh else round(float(rng.uniform(1.0, 2.5)), 1)

    def body(self, first=False):
        """A paragraph's style; `first` after a heading (English indented
        papers set the first paragraph flush)."""
        indent = self.indent if self.parting in ("indent", "both") and not (first and not self.zh) else 0
        gap = self.gap if self.parting in ("gap", "both") else 0
        return (f"margin-top:0cm;margin-bottom:{gap}em;text-indent:{indent}em;line-height:{self.leading}%;"
                f"text-align:{self.align};")

    def flat(self, gap=0.0, extra=""):
        return f"margin-top:0cm;margin-bottom:{gap}em;text-indent:0cm;line-height:{self.leading}%;{extra}"


def words(rng, zh, amount):
    """About `amount` words of text (a Chinese run of about twice as many characters)."""
    return chinese_text(rng, max(2, int(amount * 1.8))) if zh else latin_text(rng, max(1, amount))


def sentence(rng, zh, lo, hi):
    text = words(rng, zh, int(rng.integers(lo, hi)))
    return text.rstrip("，。、；,.;: ") + ("。" if zh else ".")


def phrase(rng, zh, lo, hi):
    return words(rng, zh, int(rng.integers(lo, hi))).rstrip("，。、；,.;: ")


def heading_text(rng, zh, depth, k):
    text = phrase(rng, zh, 2, 7)
    r = rng.random()
    if r < 0.3:
        return text
    if zh:
        forms = (f"{ZH_NUMBERS[k % 10]}、", f"（{ZH_NUMBERS[k % 10]}）", f"{k + 1}.", f"第{ZH_NUMBERS[k % 10]}章　")
        return forms[min(depth, 1) if r < 0.8 else int(rng.integers(4))] + text
    forms = (f"{k + 1} ", f"{k + 1}. ", f"{k + 1}.{int(rng.integers(1, 5))} ", f"Section {k + 1}: ")
    return forms[int(rng.integers(4))] + text[:1].upper() + text[1:]


def list_block(rng, st):
    n = int(rng.integers(2, 7))
    spaced = rng.random() < 0.5
    short = rng.random() < 0.5
    texts = [phrase(rng, st.zh, 2, 6) if short else sentence(rng, st.zh, 6, 28) for _ in range(n)]
    gap = round(float(rng.uniform(0.3, 0.8)), 2) if spaced else 0
    return items(TEXT, texts, spaced, ordered=rng.random() < 0.5,
                 style=f"margin-top:0cm;margin-bottom:{gap}em;line-height:{st.leading}%;text-align:{st.align};")


def key_lines(rng, st):
    """Key and value lines set as one block (a date, a place, a reference)."""
    n = int(rng.integers(2, 5))
    sep = "：" if st.zh else ": "
    lines = [phrase(rng, st.zh, 1, 3) + sep + phrase(rng, st.zh, 2, 8) for _ in range(n)]
    return block(TEXT, "\n".join(lines), st.flat(st.gap))


def address(rng, st):
    n = int(rng.integers(2, 6))
    return block(TEXT, "\n".join(phrase(rng, st.zh, 1, 5) for _ in range(n)), st.flat(float(rng.uniform(0.5, 1.5))))


def signature(rng, st):
    n = int(rng.integers(1, 4))
    align = "right" if rng.random() < 0.6 else "left"
    return block(TEXT, "\n".join(phrase(rng, st.zh, 1, 5) for _ in range(n)),
                 st.flat(0, f"text-align:{align};margin-top:{float(rng.uniform(0.5, 2.0)):.2f}em;"))


def lead_paragraph(rng, st):
    """A paragraph opening in bold (a note, a question, a term)."""
    return block(TEXT, sentence(rng, st.zh, 10, 50), st.body(), lead=phrase(rng, st.zh, 1, 4) + ("：" if st.zh else ": "))


def heading(rng, st, depth, k):
    scale = float(rng.uniform(1.0, 1.5)) if depth == 0 else float(rng.uniform(1.0, 1.2))
    bold = "font-weight:bold;" if rng.random() < 0.85 else ""
    indent = f"text-indent:{st.indent}em;" if st.zh and rng.random() < 0.4 else ""
    return block(HEADING, heading_text(rng, st.zh, depth, k),
                 f"font-family:'{st.head_face}';font-size:{st.size * scale:.1f}pt;{bold}{indent}"
                 f"margin-top:{float(rng.uniform(0.2, 1.0)):.2f}em;margin-bottom:{float(rng.uniform(0.1, 0.5)):.2f}em;")


def section(rng, st, k, budget):
    """A heading and what follows it, until about `budget` lines are used: (blocks, lines)."""
    out = [heading(rng, st, int(rng.random() < 0.3), k)]
    used = 2.0
    first = True
    per_line = 36 if st.zh else 12  # characters or words a line holds, roughly, at 11 points
    while used < budget:
        r = rng.random()
        if r < 0.6:
            amount = int(rng.integers(12, 90))
            b = block(TEXT, sentence(rng, st.zh, amount, amount + 1), st.body(first))
            used += amount * (1.8 if st.zh else 1) / per_line * st.size / 11 + st.gap * 0.5 + 0.3
        elif r < 0.75:
            b = list_block(rng, st)
            used += len(b["parts"]) * 1.6 + 0.5
        elif r < 0.85:
            b = lead_paragraph(rng, st)
            used += 3
        elif r < 0.93:
            b = key_lines(rng, st)
            used += b["parts"][0].count("\n") + 1.5
        else:
            break
        out.append(b)
        first = False
    return out, used


def running(rng, st):
    """(header or None, footer or None)."""
    header = footer = None
    small = f"font-size:{max(7.0, st.size * 0.75):.1f}pt;"
    if rng.random() < 0.5:
        rule = "border-bottom:1px solid #000000;" if rng.random() < 0.4 else ""
        header = block(HEADER, phrase(rng, st.zh, 2, 8),
                       st.flat(0, small + rule + f"text-align:{pick(rng, ('left', 'center', 'right'))};"))
    r = rng.random()
    n = int(rng.integers(1, 40))
    if r < 0.55:
        forms = (f"{n}", f"- {n} -", f"— {n} —", f"第 {n} 页", f"第{n}页 共{n + 2}页") if st.zh else \
            (f"{n}", f"- {n} -", f"Page {n}", f"{n} / {n + 3}", f"Page {n} of {n + 3}")
        footer = block(NUMBER, pick(rng, forms), st.flat(0, small + f"text-align:{pick(rng, ('center', 'right', 'left'))};"))
    elif r < 0.8:
        footer = block(FOOTER, phrase(rng, st.zh, 4, 14), st.flat(0, small + "text-align:center;"))
    return header, footer


def document(rng, name):
    zh = rng.random() < 0.5
    st = Style(rng, zh)
    top, side = float(rng.uniform(1.5, 3.7)), float(rng.uniform(1.5, 3.2))
    letter = rng.random() < 0.2
    doc = {"name": name, "font": st.face, "size": st.size, "margins": f"{top:.1f}cm {side:.1f}cm {top:.1f}cm {side:.1f}cm",
           "page": "21.59cm 27.94cm" if letter else "21cm 29.7cm", "blocks": []}
    header, footer = running(rng, st)
    if header:
        doc["header"] = header
    if footer:
        doc["footer"] = footer
    # Lines of body type the page holds, roughly; pages are filled past it
    # and what runs on past the first page is cut (shortened).
    capacity = (27.94 if letter else 29.7) - 2 * top - 2.0
    capacity = capacity / (st.size * st.leading / 100 * 1.25 * 0.0353)
    used = 0.0
    kind = rng.random()
    blocks = doc["blocks"]
    if kind < 0.25:  # a letter or a notice: address, date, salutation, signature
        blocks.append(block(DOC_TITLE, phrase(rng, zh, 2, 6), f"font-family:'{st.head_face}';"
                            f"font-size:{st.size * rng.uniform(1.4, 2.0):.1f}pt;font-weight:bold;"
                            f"text-align:{pick(rng, ('left', 'center'))};margin-top:0cm;margin-bottom:0.5em;"))
        blocks.append(address(rng, st))
        blocks.append(block(TEXT, phrase(rng, zh, 2, 5), st.flat(st.gap + 0.3, f"text-align:{pick(rng, ('left', 'right'))};")))
        blocks.append(block(TEXT, phrase(rng, zh, 1, 4) + ("：" if zh else ","), st.flat(0.3)))
        used += 12
        while used < 1.1 * capacity:
            amount = int(rng.integers(20, 90))
            blocks.append(block(TEXT, sentence(rng, zh, amount, amount + 1), st.body()))
            used += amount * (1.8 if zh else 1) / (36 if zh else 12) * st.size / 11 + 1
        blocks.append(signature(rng, st))
    else:
        if rng.random() < 0.85:
            blocks.append(block(DOC_TITLE, phrase(rng, zh, 3, 12), f"font-family:'{st.head_face}';"
                                f"font-size:{st.size * rng.uniform(1.4, 2.2):.1f}pt;"
                                f"{'font-weight:bold;' if rng.random() < 0.7 else ''}"
                                f"text-align:{pick(rng, ('center', 'center', 'left'))};margin-top:0cm;"
                                f"margin-bottom:{float(rng.uniform(0.3, 1.2)):.2f}em;"))
            used += 3
        if rng.random() < 0.4:
            blocks.append(key_lines(rng, st) if rng.random() < 0.5 else
                          block(TEXT, phrase(rng, zh, 3, 10), st.flat(0.8, "text-align:center;")))
            used += 3
        if rng.random() < 0.4:
            amount = int(rng.integers(20, 60))
            blocks.append(block(TEXT, sentence(rng, zh, amount, amount + 1), st.body()))
            used += 5
        two = rng.random() < 0.2
        k = 0
        inner = []
        while used < 1.2 * capacity:
            part, lines = section(rng, st, k, min(capacity - used, float(rng.uniform(6, 20))) * (2 if two else 1))
            inner += part
            used += lines / (2 if two else 1)
            k += 1
        if two:
            blocks.append(columns(*inner))
        else:
            blocks += inner
    return doc


def shortened(doc):
    """Cuts a document set past its first page to the blocks whose letters
    fit in the share of its letters the first page holds, less a block."""
    pdf = os.path.join(FOLDER, doc["name"] + ".pdf")
    pages = page_count(pdf)
    counts = [len(letters("".join(w[4] for w in pdf_words(pdf, p)))) for p in range(1, pages + 1)]
    # The header and footer repeat on every page.
    running = sum(len(letters(" ".join(t))) for _, t in truth_blocks(
        {**{k: doc[k] for k in ("header", "footer") if k in doc}, "blocks": []}))
    # The body's blocks in order, a two-column section's one by one: (list holding it, its place).
    places = []
    for b in doc["blocks"]:
        if "columns" in b:
            places += [(b["columns"], k) for k in range(len(b["columns"]))]
        else:
            places.append((doc["blocks"], doc["blocks"].index(b)))
    sizes = [sum(len(letters(" ".join(t))) for _, t in truth_blocks({"blocks": [holder[k]]})) for holder, k in places]
    room = (counts[0] - running) / max(sum(counts) - running * pages, 1) * sum(sizes)
    keep = 0
    while keep < len(sizes) and sum(sizes[:keep + 1]) <= room:
        keep += 1
    keep = max(1, keep - 1)
    for holder, k in reversed(places[keep:]):
        del holder[k]
    doc["blocks"] = [b for b in doc["blocks"] if "columns" not in b or b["columns"]]


def draw(name):
    """Renders one set document and writes its truth; None when it is not one page or not found whole."""
    pdf = os.path.join(FOLDER, name + ".pdf")
    target = os.path.join(FOLDER, name + ".json")
    if os.path.exists(target):
        return name
    with open(os.path.join(FOLDER, "docs", name + ".json")) as f:
        doc = json.load(f)
    if page_count(pdf) != 1:
        return None
    try:
        boxes = truth_boxes(doc, pdf)
    except PartlyFound:
        return None
    render_first_page(pdf, FOLDER, name, DPI, FINER)
    with open(target, "w") as f:
        json.dump([[int(label), *[round(v * DPI / 72.0, 1) for v in box]] for label, *box in boxes], f)
    return name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("pages", nargs="?", type=int, default=1500)
    ap.add_argument("--workers", type=int, default=6)
    args = ap.parse_args()
    os.makedirs(os.path.join(FOLDER, "docs"), exist_ok=True)
    docs = []
    for k in range(args.pages):
        name = f"office-{k:05d}"
        doc = document(np.random.default_rng([SEED, k]), name)
        with open(os.path.join(FOLDER, "docs", name + ".json"), "w") as f:
            json.dump(doc, f, ensure_ascii=False)
        docs.append(doc)
    for start in range(0, len(docs), 60 * args.workers):
        batch = docs[start:start + 60 * args.workers]
        set_documents(batch, FOLDER, args.workers)
        # Twice at most: a document set past its page loses the blocks the second page holds.
        for _ in range(2):
            longer = [d for d in batch if page_count(os.path.join(FOLDER, d["name"] + ".pdf")) > 1]
            for d in longer:
                shortened(d)
                with open(os.path.join(FOLDER, "docs", d["name"] + ".json"), "w") as f:
                    json.dump(d, f, ensure_ascii=False)
            set_documents(longer, FOLDER, args.workers)
        print("set", start + len(batch), flush=True)
    with multiprocessing.Pool(args.workers) as pool:
        done = [n for n in pool.imap(draw, [d["name"] for d in docs]) if n]
    print(f"{len(done)} of {len(docs)} pages drawn with their blocks", flush=True)


if __name__ == "__main__":
    main()
