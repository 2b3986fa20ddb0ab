#!/usr/bin/env python3
"""The recogniser's character error rate on pages lit as in data.py, as
photographed (lit), after smart enhancement (the graph's field over the
whole page, as the program applies it) and under even full light through
the same camera (unlit). Pages of known text lines at 150 dpi (1240 x 1754),
Chinese or English, a few lines in coloured ink.
    /usr/bin/python3 tools/recognition.py draw <graph or checkpoint> <folder> [--set val|test] [--per-case N]
    QUILLO_OCR_PAGE_SET=<folder> build/bin/doc-recognition-bench --benchmark_filter=BM_OcrPageSet
    /usr/bin/python3 tools/recognition.py score <folder> [out.json]
The benchmark writes what the program reads beside each picture
(<name>.ours.txt); the score is per page (white space left out), mean and
standard error per version and per lighting case, and the share of pages
where enhancement reads worse than the unlit page.
"""
import json
import os
import sys

import cv2
import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "bench"))
import evaluate  # noqa: E402
from evaluate import data, pages, render  # noqa: E402
from character_error_rate import distance, text_of  # noqa: E402

SETS = {"val": 9721, "test": 9722}
PER_CASE = 4
WIDTH, HEIGHT = 1240, 1754
VERSIONS = ("lit", "enhanced", "unlit")


def text_page(rng):
    """A page of left-aligned lines and the lines drawn."""
    paper = pages.paper_colour(rng)
    img = Image.new("RGB", (WIDTH, HEIGHT), tuple(int(c) for c in paper))
    draw = ImageDraw.Draw(img)
    cjk = rng.random() < 0.5
    size = int(rng.uniform(28, 40))
    fnt = pages.font(rng, size, cjk)
    ink = pages.ink_colour(rng)
    margin = int(WIDTH * rng.uniform(0.08, 0.12))
    lines, y = [], margin
    while y < HEIGHT - margin - size * 2:
        colour = ink if rng.random() < 0.85 else pages.ink_colour(rng)
        words = (pages.chinese_text(rng, 60) if cjk else pages.latin_text(rng, 20))
        line = ""
        for piece in (words if cjk else words.split()):
            trial = line + piece if cjk or not line else line + " " + piece
            if draw.textlength(trial, font=fnt) > WIDTH - 2 * margin:
                break
            line = trial
        draw.text((margin, y), line, font=fnt, fill=colour)
        lines.append(line)
        y += int(size * rng.uniform(1.6, 2.2))
    return np.asarray(img), lines


def draw_set(model, folder, name, per_case=PER_CASE):
    predict = evaluate.predictor(model)
    if name == "test":
        pages.pin_heldout_text(True)
    os.makedirs(folder, exist_ok=True)
    for ci, case in enumerate(data.CASES):
        rng = np.random.default_rng([SETS[name], ci])
        for i in range(per_case):
            page, lines = text_page(rng)
            light = data.light_field(rng, HEIGHT, WIDTH, case) if case != "even" else \
                np.full((HEIGHT, WIDTH, 3), rng.uniform(*data.GAIN), np.float32)
            camera = int(rng.integers(1 << 31))
            # The same blur, noise and compression for both photos.
            lit = degrade_as(camera, page.astype(np.float32) * light)
            unlit = degrade_as(camera, page.astype(np.float32))
            field = predict(data.rgba([data.contract(lit)])[0])
            field = cv2.resize(field, (WIDTH, HEIGHT), interpolation=cv2.INTER_LINEAR)
            stem = f"{case}-{i}"
            for version, img in (("lit", lit), ("enhanced", render(lit, field)), ("unlit", unlit)):
                Image.fromarray(img).save(os.path.join(folder, f"{stem}.{version}.png"))
            with open(os.path.join(folder, f"{stem}.truth"), "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")


def degrade_as(seed, img):
    return evaluate.data.degrade.degrade(np.random.default_rng(seed), img, data.CAMERA)


def mean_se(v):
    v = np.asarray(v, np.float64)
    return [round(float(v.mean()), 4), round(float(v.std(ddof=1) / np.sqrt(len(v))), 4), len(v)]


def score(folder):
    rows = []
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".truth"):
            continue
        stem = entry[:-6]
        truth = text_of(os.path.join(folder, entry))
        row = {"case": stem.rsplit("-", 1)[0]}
        for version in VERSIONS:
            read = text_of(os.path.join(folder, f"{stem}.{version}.ours.txt"))
            row[version] = distance(truth, read) / max(1, len(truth))
        rows.append(row)

    def summary(part):
        out = {v: mean_se([r[v] for r in part]) for v in VERSIONS}
        out["enhanced_minus_unlit"] = mean_se([r["enhanced"] - r["unlit"] for r in part])
        out["enhanced_minus_lit"] = mean_se([r["enhanced"] - r["lit"] for r in part])
        return out
    result = {"all": summary(rows), "cases": {c: summary([r for r in rows if r["case"] == c])
                                              for c in dict.fromkeys(r["case"] for r in rows)}}
    return result


def main():
    if sys.argv[1] == "draw":
        name = sys.argv[sys.argv.index("--set") + 1] if "--set" in sys.argv else "val"
        per_case = int(sys.argv[sys.argv.index("--per-case") + 1]) if "--per-case" in sys.argv else PER_CASE
        draw_set(sys.argv[2], sys.argv[3], name, per_case)
    else:
        result = score(sys.argv[2])
        print(json.dumps(result, indent=1))
        if len(sys.argv) > 3:
            with open(sys.argv[3], "w") as f:
                json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
