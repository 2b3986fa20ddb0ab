#!/usr/bin/env python3
"""Whether the program's OCR reads a region better with blank paper round
its crop: takes the text regions one graph gave the program (an
`end_to_end.py --keep` folder's evidence), reads each through the program's
OCR cropped as its OCR stage crops it, with a white border of `border` times
the region's line height added round the crop (read_crops.cpp; border 0 is
the crop without the 0.15 inch of paper the OCR stage itself now adds),
and scores the lines read against the page as end_to_end.py does (letters and
words the reads lack; lines are neither joined nor deduplicated here, so
"twice" is higher than through the program).
    /usr/bin/python3 borders.py [--build ../../build] <keep folder> [border ...]
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from crops import TEXT, box, candidates, evidence, read_in  # noqa: E402
from end_to_end import (CACHE, DPI, PAGES, PAGES_DIR, REPO, driver, essentials, held_out_pdfs,  # noqa: E402
                        pdf_of, words)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    ap.add_argument("keep")
    ap.add_argument("borders", nargs="*", type=float, default=[0.0, 0.5])
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.join(CACHE, "end_to_end")
    os.makedirs(work, exist_ok=True)
    binary = driver(build, work, "read_crops")
    tmp = tempfile.mkdtemp()
    models = os.path.realpath(os.path.join(build, "resources", "models"))   # the OCR's models, read as they are
    pdfs = held_out_pdfs(tmp)
    lines, pages = [], []
    for manual, page in PAGES:
        stem, pdf = pdf_of(pdfs, manual)
        name = f"{stem}-{page:04d}"
        reference = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-enc", "UTF-8", pdf, "-"],
                                   capture_output=True, text=True, check=True).stdout
        ev = evidence(args.keep, name)
        cands = candidates(ev)
        first = len(lines)
        for r in ev["layoutRegions"]:
            if r["type"] not in TEXT:
                continue
            b = box(r["bbox"])
            heights = sorted(c[3] - c[1] for c, _, _ in read_in(b, cands)) or [b[3] - b[1]]
            line = min(heights[len(heights) // 2], b[3] - b[1])
            lines.append(f"{os.path.join(PAGES_DIR, name + '.png')} {b[0]:.1f} {b[1]:.1f} {b[2] - b[0]:.1f} "
                         f"{b[3] - b[1]:.1f} {line:.1f}")
        pages.append((name, reference, first, len(lines)))
    listing = os.path.join(tmp, "regions.txt")
    with open(listing, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ, OMP_NUM_THREADS="2")
    for border in args.borders:
        out = subprocess.run([binary, models, str(DPI), str(border), listing], capture_output=True, text=True,
                             env=env, check=True).stdout
        read = collections.defaultdict(list)
        for row in out.splitlines():
            index, _, text = row.partition("\t")
            read[int(index)].append(text)
        total = collections.Counter()
        per = []
        for name, reference, first, last in pages:
            text = "\n".join(t for i in range(first, last) for t in read[i])
            want, got = essentials(reference), essentials(text)
            want_words, got_words = words(reference), words(text)
            total.update(letters=sum(want.values()), missing=sum((want - got).values()),
                         twice=sum((got - want).values()), words=sum(want_words.values()),
                         lost_words=sum((want_words - got_words).values()))
            lost = 100 * sum((want - got).values()) / sum(want.values())
            per.append(f"{name.split('-')[0][:8]}{name[-3:]} {lost:.1f}")
        print(f"border {border}: missing {100 * total['missing'] / total['letters']:.1f} %, twice "
              f"{100 * total['twice'] / total['letters']:.1f} %, words missing "
              f"{100 * total['lost_words'] / total['words']:.1f} %   " + ", ".join(per), flush=True)


if __name__ == "__main__":
    main()
