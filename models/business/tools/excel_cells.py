"""How many of the drawn tables' cell texts come out as cells of the Excel
export (the program's conversion core: layout, tables, cell text), per
kind of document and for line items' names (the first column of an
invoice's items). Run from models/business:

    /usr/bin/python3 tools/excel_cells.py <split> <count> [--build ../../build] [--dpi 300] [--versions born]
        [--models folder] [--pages folder] [--keep folder [--score-only]]

The models come from --models, else QUILLO_MODEL_DIR, else the repository's
.deps/models (to measure a graph before it ships, give a copy of that folder
with the graph in its place). --pages keeps the drawn pages and their truth
in a folder and reads them from there on the next run, so that two sets of
models are measured on the same pages without drawing them twice.
--score-only scores the workbooks a run left in --keep again, without
converting the pages.

A truth cell counts when some cell of the workbook holds its text (NFKC,
no spaces, figures compared as numbers), or, for a "label：value" cell,
when two cells side by side hold its label and its value; errors
√(p(1−p)/n) over cells.

Fields are the drawn label–value pairs outside the tables (a label ending
in a colon, or the bracketed labels of an invoice's total, with its value
drawn beside it on the same line), by kind (an invoice's parties' names,
tax numbers, number, date, totals; every other field as "other") and by
version. A field's value counts when it is exactly one cell's text, and
its label when the cell left of that one holds the label (with or without
its colon). The circled cross before an amount in words is left out.
"""
import argparse
import glob
import json
import math
import os
import subprocess
import sys
import tempfile

import cv2

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "table_cells"))
import generate  # noqa: E402
from office_pages import norm, sheets  # noqa: E402
from program_build import LAYOUT, REPO, driver  # noqa: E402


FIELD_KINDS = (("名称", "name"), ("纳税人识别号", "tax number"), ("统一社会信用代码/纳税人识别号", "tax number"),
               ("发票号码", "invoice number"), ("发票代码", "invoice code"), ("开票日期", "date"),
               ("价税合计（大写）", "total in words"), ("（小写）", "total in figures"))
MARKS = "ⓧ⊗×xX?"


def field_text(text):
    """A field's text as compared: normalised, without a leading cross mark
    or a trailing colon."""
    t = norm(text)
    if len(t) > 1 and t[0] in MARKS and "\u4e00" <= t[1] <= "\u9fff":
        t = t[1:]
    return t.rstrip(":：") if len(t) > 1 else t


def fields(truth):
    """(kind, label, value) of the drawn fields outside the tables."""
    out = []
    texts = [t for t in truth["texts"] if "cell" not in t["kinds"] and "vertical" not in t["kinds"]]
    for a, b in zip(texts, texts[1:]):
        label = a["text"]
        if not (label.endswith(("：", ":")) or label in ("价税合计（大写）", "（小写）")) or not b["text"].strip() or \
                b["text"].endswith(("：", ":")):
            continue
        ha, hb = a["box"][3] - a["box"][1], b["box"][3] - b["box"][1]
        overlap = min(a["box"][3], b["box"][3]) - max(a["box"][1], b["box"][1])
        if overlap < 0.5 * min(ha, hb) or b["box"][0] < a["box"][2] - 0.2 * ha:
            continue
        name = label.rstrip(":：")
        kind = "other"
        if truth["kind"] == "vat_invoice":
            kind = next((k for l, k in FIELD_KINDS if l == name), "other")
        out.append((kind, name, b["text"]))
    return out


def field_hits(grids, label, value):
    """(value is one cell, and its label is the cell to its left)."""
    want, found, labelled = field_text(value), False, False
    for grid in grids:
        for row in grid:
            for c, cell in enumerate(row):
                if cell and field_text(cell) == want:
                    found = True
                    labelled |= c > 0 and field_text(row[c - 1]) == field_text(label)
    return found, labelled


def report(counts, measures, versions):
    """One line per key and measure, a column per version: n, share ± error."""
    print(f"{'':20s} {'':16s}" + "".join(f"{v:>24s}" for v in versions + ["all"]))
    for key in sorted({k for k, _ in counts}):
        for index, name in enumerate(measures):
            line = f"{key:20s} {name:16s}"
            for version in versions + ["all"]:
                values = counts.get((key, version), [])
                n = len(values)
                q = sum(v[index] for v in values) / n if n else 0.0
                line += f"   n {n:4d} {100 * q:6.2f} ± {100 * math.sqrt(q * (1 - q) / max(n, 1)):5.2f}"
            print(line)


def arguments(what):
    """The options of this tool and of word_fields.py; `what` names the files --keep holds."""
    p = argparse.ArgumentParser()
    p.add_argument("split")
    p.add_argument("count", type=int)
    p.add_argument("--build", default=os.path.join(REPO, "build"))
    p.add_argument("--dpi", type=int, default=300)
    p.add_argument("--versions", default="born")
    p.add_argument("--keep")
    p.add_argument("--models", default=os.environ.get("QUILLO_MODEL_DIR") or os.path.join(REPO, ".deps", "models"))
    p.add_argument("--pages")
    p.add_argument("--score-only", action="store_true")
    a = p.parse_args()
    if a.score_only and not a.keep:
        p.error(f"--score-only scores the {what} of --keep")
    return a


def converted(a, suffix):
    """Draws the split's pages (or reads those --pages holds), converts each
    to <folder>/<name><suffix> unless --score-only, and returns the folder
    and the truths by name."""
    folder = a.keep or tempfile.mkdtemp(prefix="business-" + suffix[1:] + "-")
    os.makedirs(folder, exist_ok=True)
    jobs, truths = [], {}
    pages = a.pages or folder
    os.makedirs(pages, exist_ok=True)
    for i in range(a.count):
        for version in a.versions.split(","):
            drawn = glob.glob(os.path.join(pages, f"{a.split}-{i:05d}-*-{version}-{a.dpi}.json"))
            if drawn:
                with open(drawn[0]) as f:
                    truth = json.load(f)
                name = os.path.basename(drawn[0])[:-len(f"-{a.dpi}.json")]
            else:
                img, truth, name = generate.document(a.split, i, a.dpi, version)
                cv2.imwrite(os.path.join(pages, f"{name}-{a.dpi}.png"), cv2.cvtColor(img, cv2.COLOR_RGB2BGR))
                with open(os.path.join(pages, f"{name}-{a.dpi}.json"), "w") as f:
                    json.dump(truth, f, ensure_ascii=False)
            truths[name] = truth
            jobs += [os.path.join(pages, f"{name}-{a.dpi}.png"), os.path.join(folder, name + suffix)]
    if not a.score_only:
        binary = driver(a.build, folder, "convert_pages", LAYOUT)
        subprocess.run([binary, a.models, str(a.dpi), *jobs], check=False)
    return folder, truths


def main():
    a = arguments("workbooks")
    folder, truths = converted(a, ".xlsx")
    counts = {}
    misses = []
    field_counts, by_version = {}, {}
    for name, truth in truths.items():
        path = os.path.join(folder, name + ".xlsx")
        grids = sheets(path) if os.path.exists(path) else []
        found = {norm(c) for g in grids for row in g for c in row if c}
        # A box's "label：value" may come out as its label and value side by side.
        found |= {norm(row[c] + ":" + row[c + 1]) for g in grids for row in g for c in range(len(row) - 1)
                  if row[c] and row[c + 1]}
        for kind, label, value in fields(truth):
            hit = field_hits(grids, label, value)
            for key in ((kind, truth["version"]), (kind, "all"), ("all fields", truth["version"]), ("all fields", "all")):
                field_counts.setdefault(key, []).append(hit)
            if not hit[1]:
                misses.append((name, label, value))
        for table in truth["tables"]:
            for cell in table["cells"]:
                if not norm(cell["text"]):
                    continue
                item = truth["kind"] == "vat_invoice" and cell["col"][0] == 0 and cell["row"][0] > 0 and \
                    cell["text"].startswith("*")
                hit = norm(cell["text"]) in found
                for version in (truth["version"], "all"):
                    by_version.setdefault(("all cells", version), []).append((hit,))
                for key in (truth["kind"], "all") + (("line item names",) if item else ()):
                    n, k = counts.get(key, (0, 0))
                    counts[key] = (n + 1, k + hit)
                if not hit:
                    misses.append((name, cell["text"]))
    for key, (n, k) in sorted(counts.items()):
        q = k / n
        print(f"{key:18s} cells {n:5d}  in the workbook {100 * q:6.2f} ± {100 * math.sqrt(q * (1 - q) / n):.2f} %")
    versions = a.versions.split(",")
    report(by_version, ("in the workbook",), versions)
    report(field_counts, ("value is a cell", "label beside it"), versions)
    with open(os.path.join(folder, "misses.json"), "w") as f:
        json.dump(misses, f, ensure_ascii=False, indent=0)
    print("misses in", os.path.join(folder, "misses.json"))


if __name__ == "__main__":
    main()
