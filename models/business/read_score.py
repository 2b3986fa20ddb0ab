"""How much of a business document's text the program's recogniser reads:
character recall and error rate per kind of text (black, coloured ink,
table cells, vertical labels, small print), against the generator's truth.

    read_score.py <split> <count> [--build build] [--dpi 200] [--versions born,scan]
                  [--label 300] [--out scores.json] [--keep folder]

draws the split's first `count` documents (generate.py), reads them
through read_pages (the program's OCR engine, built on first use against
the build's conversion core) and scores every drawn text.

Each read line is aligned (Levenshtein) with the drawn texts it covers, set
side by side in their order along it, so a text is credited with the
characters the alignment puts on it, from every line that covers it: a
vertical label read one character a line still counts. Recall is the share
of a text's characters read right; its errors are the characters not read
right plus those read inside its stretch (its CER). "one line" counts
texts read whole inside one line. Both compare NFKC forms without spaces.
Standard errors √(p(1−p)/n) are over characters (characters of one page
are not independent, so the true error is larger); texts are counted too.
"""
import argparse
import glob
import json
import math
import os
import subprocess
import sys
import tempfile
import unicodedata

import cv2

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import generate  # noqa: E402
from program_build import REPO, driver  # noqa: E402
from sheet import KINDS  # noqa: E402



def norm(s):
    return "".join(unicodedata.normalize("NFKC", s).split())


def covers(a, b):
    """Whether two boxes share most of the smaller one's width and height:
    a line and a text on it, or a vertical label and one of its characters'
    lines."""
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    return w > 0.5 * min(a[2] - a[0], b[2] - b[0]) and h > 0.5 * min(a[3] - a[1], b[3] - b[1])


def align(read, truth):
    """Levenshtein alignment: pairs (i, j) of truth index i and read index j
    (j None for a deletion), and the read indices left unpaired."""
    n, m = len(truth), len(read)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j - 1] + (truth[i - 1] != read[j - 1]), d[i - 1][j] + 1, d[i][j - 1] + 1)
    pairs, inserted = [], []
    i, j = n, m
    while i > 0 or j > 0:
        if i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + (truth[i - 1] != read[j - 1]):
            pairs.append((i - 1, j - 1))
            i, j = i - 1, j - 1
        elif i > 0 and d[i][j] == d[i - 1][j] + 1:
            pairs.append((i - 1, None))
            i -= 1
        else:
            inserted.append((i, j - 1))
            j -= 1
    return pairs, inserted


def score_page(truth, lines):
    """Per text: (kinds, characters, read right, errors, text, what was read
    in its place, whether one line reads it whole).

    Each read line is aligned with the texts it covers set side by side in
    their order along the line; a text is credited with the characters the
    alignment puts on it, from every line that covers it. Errors are its
    characters not read right plus the characters read inside its stretch."""
    texts = [t for t in truth["texts"] if norm(t["text"])]
    strings = [norm(t["text"]) for t in texts]
    right = [set() for _ in texts]
    extra = [0] * len(texts)
    seen = [[] for _ in texts]
    whole = [False] * len(texts)
    for line in lines:
        read = norm(line["text"])
        if not read:
            continue
        under = sorted((k for k, t in enumerate(texts) if covers(t["box"], line["box"])),
                       key=lambda k: texts[k]["box"][0])
        if not under:
            continue
        owner, offset, joined = [], [], ""
        for k in under:
            owner += [k] * len(strings[k])
            offset += list(range(len(strings[k])))
            joined += strings[k]
            if strings[k] in read:
                whole[k] = True
        pairs, inserted = align(read, joined)
        for i, j in pairs:
            if j is not None:
                seen[owner[i]].append((line["box"][1], j, read[j]))
                if joined[i] == read[j]:
                    right[owner[i]].add(offset[i])
        for i, _ in inserted:
            # A character read between two of a text's own characters is its error.
            if 0 < i < len(joined) and owner[i - 1] == owner[i]:
                extra[owner[i]] += 1
    out = []
    for k, t in enumerate(texts):
        n = len(strings[k])
        got = "".join(c for _, _, c in sorted(seen[k]))
        out.append((t["kinds"], n, len(right[k]), n - len(right[k]) + extra[k], t["text"], got, whole[k]))
    return out


def summary(rows):
    table = {}
    for kind in ("all",) + KINDS:
        sel = [r for r in rows if kind == "all" or kind in r[0]]
        chars = sum(r[1] for r in sel)
        if not chars:
            continue
        recall = sum(r[2] for r in sel) / chars
        cer = sum(r[3] for r in sel) / chars
        table[kind] = {"texts": len(sel), "chars": chars, "recall": recall,
                       "recall_se": math.sqrt(recall * (1 - recall) / chars), "cer": cer,
                       "cer_se": math.sqrt(min(cer, 1) * (1 - min(cer, 1)) / chars),
                       "texts_whole": sum(r[2] == r[1] for r in sel) / len(sel),
                       "one_line": sum(r[6] for r in sel) / len(sel)}
    return table


def main():
    p = argparse.ArgumentParser()
    p.add_argument("split")
    p.add_argument("count", type=int)
    p.add_argument("--first", type=int, default=0)
    p.add_argument("--build", default=os.path.join(REPO, "build"))
    p.add_argument("--dpi", type=int, default=200)
    p.add_argument("--versions", default="born,scan")
    p.add_argument("--label", type=float, default=300.0, help="the dpi the page is labelled with (the editor's 300)")
    p.add_argument("--out")
    p.add_argument("--keep", help="keep pages, truth and readings in this folder")
    p.add_argument("--misses", type=int, default=0, help="print this many worst-read texts per kind")
    a = p.parse_args()
    folder = a.keep or tempfile.mkdtemp(prefix="business-read-")
    os.makedirs(folder, exist_ok=True)
    binary = driver(a.build, folder, "read_pages", HERE)
    names = []
    for i in range(a.first, a.first + a.count):
        for version in a.versions.split(","):
            img, truth, name = generate.document(a.split, i, a.dpi, version)
            cv2.imwrite(os.path.join(folder, name + ".png"), cv2.cvtColor(img, cv2.COLOR_RGB2BGR))
            with open(os.path.join(folder, name + ".json"), "w") as f:
                json.dump(truth, f, ensure_ascii=False)
            names.append(name)
    subprocess.run([binary, os.path.join(REPO, ".deps", "models"), str(a.label), folder] +
                   [os.path.join(folder, n + ".png") for n in names], check=True)
    rows, by_version = [], {}
    for n in names:
        with open(os.path.join(folder, n + ".json")) as f:
            truth = json.load(f)
        with open(os.path.join(folder, n + ".ocr.json")) as f:
            lines = json.load(f)
        page = score_page(truth, lines)
        rows += page
        by_version.setdefault(truth["version"], []).extend(page)
    result = {"split": a.split, "documents": a.count, "pages": len(names), "dpi": a.dpi, "label_dpi": a.label,
              "all": summary(rows), "versions": {v: summary(r) for v, r in by_version.items()}}
    for kind, s in result["all"].items():
        print(f"{kind:9s} texts {s['texts']:5d} chars {s['chars']:6d} recall {100 * s['recall']:6.2f} ± "
              f"{100 * s['recall_se']:.2f} %  CER {100 * s['cer']:6.2f} ± {100 * s['cer_se']:.2f} %  whole {100 * s['texts_whole']:.1f} %  one line {100 * s['one_line']:.1f} %")
    for kind in KINDS[:a.misses and len(KINDS)]:
        worst = sorted((r for r in rows if kind in r[0]), key=lambda r: r[2] / r[1])[:a.misses]
        print(kind, [(r[4], r[5]) for r in worst])
    if a.out:
        with open(a.out, "w") as f:
            json.dump(result, f, indent=1, ensure_ascii=False)
    if not a.keep:
        for path in glob.glob(os.path.join(folder, "*")):
            os.remove(path)
        os.rmdir(folder)


if __name__ == "__main__":
    main()
