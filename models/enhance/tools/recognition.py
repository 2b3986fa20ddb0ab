#!/usr/bin/env python3
"""The recogniser's character error rate on pages lit as in data.py, as
photographed (lit), after smart enhancement (the graph's field over the
whole page, as the program applies it) and under even full light through
the same camera (unlit). Pages of known text lines at 150 dpi (1240 x 1754),
Chinese or English, a few lines in coloured ink.
    /usr/bin/python3 tools/recognition.py draw <graph or checkpoint> <folder> [--set val|test] [--per-case N]
    /usr/bin/python3 tools/recognition.py draw --black <pair> <folder> [--set val|test]
    QUILLO_OCR_PAGE_SET=<folder> build/bin/doc-recognition-bench --benchmark_filter=BM_OcrPageSet
    /usr/bin/python3 tools/recognition.py score <folder> [out.json]
With `draw --black <pair checkpoint or folder of graphs>` the pages are
washed out as in black.py (6 a wash) or left dark (12), and each is read
washed (the program without the black level, under the true light), lifted
(the gate and map applied as the program does) and clean (unwashed, same
light and camera).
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
from evaluate import data, render  # noqa: E402
import pages  # noqa: E402
from character_error_rate import distance, text_of  # noqa: E402

SETS = {"val": 9721, "test": 9722}
BLACK_SETS = {"val": 9731, "test": 9732}
PER_CASE = 4
PER_WASH, DARK_PAGES = 6, 12
WIDTH, HEIGHT = 1240, 1754
VERSIONS = ("lit", "enhanced", "unlit")
BLACK_VERSIONS = ("washed", "lifted", "clean")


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
    data.pin_text(name == "test")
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


def draw_black_set(pair, folder, name):
    import black
    import evaluate_black
    predict = evaluate_black.black_predictor(pair)
    data.pin_text(name == "test")
    os.makedirs(folder, exist_ok=True)
    for gi, (group, wash) in enumerate(evaluate_black.groups()):
        for i in range(DARK_PAGES if wash == "none" else PER_WASH):
            rng = np.random.default_rng([BLACK_SETS[name], gi, i])
            page, lines = text_page(rng)
            page = page.astype(np.float32) / 255.0
            toned, _ = black.wash(rng, page, wash, black.ink_level(page))
            light, _ = black.light_for(rng, HEIGHT, WIDTH, wash)
            camera = int(rng.integers(1 << 31))
            washed = degrade_as(camera, np.clip(toned, 0, 1) * light * 255.0).astype(np.float32) / 255.0
            clean = degrade_as(camera, page * light * 255.0).astype(np.float32) / 255.0
            score, level = predict(evaluate_black.rgba(black.contract(washed * 255.0)))
            stem = f"{group}-{i}"
            for version, img in (("washed", evaluate_black.render(washed, light)),
                                 ("lifted", evaluate_black.render(washed, light, level if score < 0 else None)),
                                 ("clean", evaluate_black.render(clean, light))):
                Image.fromarray(img).save(os.path.join(folder, f"{stem}.{version}.png"))
            with open(os.path.join(folder, f"{stem}.truth"), "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")


def degrade_as(seed, img):
    return evaluate.data.degrade.degrade(np.random.default_rng(seed), img, data.CAMERA)


def mean_se(v):
    v = np.asarray(v, np.float64)
    return [round(float(v.mean()), 4), round(float(v.std(ddof=1) / np.sqrt(len(v))), 4), len(v)]


def score(folder):
    black = any(e.endswith(".lifted.png") for e in os.listdir(folder))
    versions = BLACK_VERSIONS if black else VERSIONS
    rows = []
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".truth"):
            continue
        stem = entry[:-6]
        truth = text_of(os.path.join(folder, entry))
        row = {"case": stem.rsplit("-", 1)[0]}
        for version in versions:
            read = text_of(os.path.join(folder, f"{stem}.{version}.ours.txt"))
            row[version] = distance(truth, read) / max(1, len(truth))
        rows.append(row)

    def summary(part):
        out = {v: mean_se([r[v] for r in part]) for v in versions}
        # The treated page against the reference and against the untreated one.
        untreated, treated, reference = versions
        out[f"{treated}_minus_{reference}"] = mean_se([r[treated] - r[reference] for r in part])
        out[f"{treated}_minus_{untreated}"] = mean_se([r[treated] - r[untreated] for r in part])
        return out
    result = {"all": summary(rows), "cases": {c: summary([r for r in rows if r["case"] == c])
                                              for c in dict.fromkeys(r["case"] for r in rows)}}
    if black:
        result["washed"] = summary([r for r in rows if r["case"] != "dark"])
    return result


def main():
    if sys.argv[1] == "draw":
        name = sys.argv[sys.argv.index("--set") + 1] if "--set" in sys.argv else "val"
        per_case = int(sys.argv[sys.argv.index("--per-case") + 1]) if "--per-case" in sys.argv else PER_CASE
        if sys.argv[2] == "--black":
            draw_black_set(sys.argv[3], sys.argv[4], name)
        else:
            draw_set(sys.argv[2], sys.argv[3], name, per_case)
    else:
        result = score(sys.argv[2])
        print(json.dumps(result, indent=1))
        if len(sys.argv) > 3:
            with open(sys.argv[3], "w") as f:
                json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
