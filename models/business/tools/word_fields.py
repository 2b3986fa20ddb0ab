"""How the drawn documents come out of the Word export (the program's
conversion core: layout, tables, paragraphs), the Word counterpart of
excel_cells.py. Run from models/business:

    /usr/bin/python3 tools/word_fields.py <split> <count> [--build ../../build] [--dpi 300] [--versions born]
        [--models folder] [--pages folder] [--keep folder [--score-only]]

(the options as excel_cells.py's; --pages may be the folder an excel_cells.py
run drew its pages in).

The document's units, in the order Word shows them, are its paragraphs'
lines (a line break ends one) and its tables' rows (a row of cells), those
of its page headers and footers with them. Per
kind of document and version:
- cells: the drawn tables' cell texts that some cell of a Word table holds
  (NFKC, no spaces, figures compared as numbers, a "label：value" cell as
  two cells side by side);
- texts: the drawn texts outside the tables that some unit holds whole, a
  line or a cell; "down" the same for the labels printed a character a line
  ("购买方", "密码区"), which must come out whole, not a character a line;
- fields (the label–value pairs excel_cells.py finds, the circled cross
  before an amount in words left out): the value whole in a
  unit, and its label with it, before it, in one line or in the cell to its
  left. A label set in one paragraph and its amount in another fails, as it
  does for a reader of the Word page; and the two set apart, alone in an
  item of their line between tabs or in their cells ("开票日期：…机器编号：…"
  run together fails).
Errors √(p(1−p)/n). Writes the misses to <keep>/word_misses.json.
"""
import json
import os
import re
import sys
import unicodedata
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "table_cells"))
from excel_cells import MARKS, arguments, converted, fields, report  # noqa: E402
from office_pages import norm  # noqa: E402

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def paragraph_lines(paragraph):
    """A paragraph's lines: its runs' texts, a break ending a line and a tab
    kept as a tab."""
    lines, line = [], []
    for node in paragraph.iter():
        if node.tag == W + "t":
            line.append(node.text or "")
        elif node.tag == W + "tab":
            line.append("\t")
        elif node.tag in (W + "br", W + "cr"):
            lines.append("".join(line))
            line = []
    lines.append("".join(line))
    return [l for l in lines if l.strip()]


def units(path):
    """The document's units in order: ("line", text) and ("row", [cell texts]),
    the page headers' first and its footers' last."""
    book = zipfile.ZipFile(path)
    out = []

    def walk(parent):
        for child in parent:
            if child.tag == W + "p":
                out.extend(("line", l) for l in paragraph_lines(child))
            elif child.tag == W + "tbl":
                for row in child.findall(W + "tr"):
                    cells = [" ".join(l for p in tc.iter(W + "p") for l in paragraph_lines(p))
                             for tc in row.findall(W + "tc")]
                    out.append(("row", cells))
            elif child.tag == W + "sdt" and child.find(W + "sdtContent") is not None:
                walk(child.find(W + "sdtContent"))
    parts = sorted(book.namelist())
    for name in [n for n in parts if re.match(r"word/header\d*\.xml$", n)]:
        walk(ET.fromstring(book.read(name)))
    walk(ET.fromstring(book.read("word/document.xml")).find(W + "body"))
    for name in [n for n in parts if re.match(r"word/footer\d*\.xml$", n)]:
        walk(ET.fromstring(book.read(name)))
    return out


def plain(text):
    """A text as searched inside a line: NFKC, without spaces or colons
    (figures as written: a line is no number)."""
    text = re.sub(r"\s+", "", unicodedata.normalize("NFKC", text)).replace("\u2014", "-").replace("\u2013", "-")
    return text.replace(":", "")


def unmarked(text):
    """A drawn text as looked for: plain, without the circled cross before an
    amount in words (left out as excel_cells.py leaves it)."""
    text = plain(text)
    return text[1:] if len(text) > 1 and text[0] in MARKS and "\u4e00" <= text[1] <= "\u9fff" else text


def field_in(found, label, value):
    """(the value whole in a unit, its label before it in that line or in the
    cell to its left, the two set apart from the rest: an item of the line
    between tabs, or cells, that holds the label and the value and nothing
    else)."""
    want, name = unmarked(value), plain(label)
    whole, labelled, apart = False, False, False
    for kind, unit in found:
        items = unit.split("\t") if kind == "line" else unit
        pieces = [plain(item).lstrip(MARKS) for item in items]
        for k, piece in enumerate(pieces):
            alone = piece.startswith(name) and piece[len(name):].lstrip(MARKS) == want
            apart |= alone or (k > 0 and piece == want and pieces[k - 1] == name)
        if kind == "line":
            line = plain(unit)
            at = line.find(want)
            if at >= 0:
                whole = True
                labelled |= line[:at].rstrip(MARKS).endswith(name)
        else:
            for c, cell in enumerate(unit):
                line = plain(cell)
                at = line.find(want)
                if at < 0:
                    continue
                whole = True
                before = line[:at].rstrip(MARKS)
                labelled |= before.endswith(name) if before else c > 0 and plain(unit[c - 1]).endswith(name)
    return whole, labelled, apart


def score(truths, folder):
    by_kind, by_version, field_counts, misses = {}, {}, {}, []
    for name, truth in truths.items():
        path = os.path.join(folder, name + ".docx")
        found = units(path) if os.path.exists(path) else []
        cells = {norm(c) for kind, u in found if kind == "row" for c in u if c}
        cells |= {norm(u[c] + ":" + u[c + 1]) for kind, u in found if kind == "row" for c in range(len(u) - 1)
                  if u[c] and u[c + 1]}
        pieces = [plain(u) for kind, u in found if kind == "line"] + \
                 [plain(c) for kind, u in found if kind == "row" for c in u]
        version = truth["version"]
        for table in truth["tables"]:
            for cell in table["cells"]:
                if norm(cell["text"]):
                    hit = norm(cell["text"]) in cells
                    for key in ((truth["kind"], "cells"), ("all", "cells")):
                        by_kind.setdefault(key, []).append(hit)
                    for v in (version, "all"):
                        by_version.setdefault(("cells", v), []).append((hit,))
                    if not hit:
                        misses.append((name, "cell", cell["text"]))
        for text in truth["texts"]:
            if "cell" in text["kinds"] or not plain(text["text"]):
                continue
            what = "down" if "vertical" in text["kinds"] else "texts"
            hit = any(unmarked(text["text"]) in p for p in pieces)
            for key in ((truth["kind"], what), ("all", what)):
                by_kind.setdefault(key, []).append(hit)
            for v in (version, "all"):
                by_version.setdefault((what, v), []).append((hit,))
            if not hit:
                misses.append((name, "text" if what == "texts" else "label down", text["text"]))
        for kind, label, value in fields(truth):
            hit = field_in(found, label, value)
            for key in ((kind, version), (kind, "all"), ("all fields", version), ("all fields", "all")):
                field_counts.setdefault(key, []).append(hit)
            if not hit[1]:
                misses.append((name, "field", label, value))
            elif not hit[2]:
                misses.append((name, "run together", label, value))
    return by_kind, by_version, field_counts, misses


def main():
    a = arguments("documents")
    folder, truths = converted(a, ".docx")
    by_kind, by_version, field_counts, misses = score(truths, folder)
    for key, hits in sorted(by_kind.items()):
        n, q = len(hits), sum(hits) / len(hits)
        print(f"{key[0]:18s} {key[1]:6s} {n:5d}  in the document {100 * q:6.2f} ± "
              f"{100 * (q * (1 - q) / n) ** 0.5:.2f} %")
    versions = a.versions.split(",")
    report(by_version, ("in the document",), versions)
    report(field_counts, ("value whole", "label before it", "set apart"), versions)
    with open(os.path.join(folder, "word_misses.json"), "w") as f:
        json.dump(misses, f, ensure_ascii=False, indent=0)
    print("misses in", os.path.join(folder, "word_misses.json"))


if __name__ == "__main__":
    main()
