#!/usr/bin/env python3
"""How much of a page's text an export keeps with a layout graph: 15 pages
of the held-out manuals rendered at 300 dpi (or --dpi), each exported to Word by the
conversion core (convert_pages.cpp, built here against the program's build)
with the graph in a private copy of the build's models folder, and the
letters and digits of the DOCX against those of `pdftotext` of the same
PDF page. Missing: letters and digits (case aside) of the page the DOCX lacks; twice:
those the DOCX has more often than the page (a line read by two regions),
both as shares of the page's letters and digits, over all pages together;
words missing: the page's words the DOCX lacks (see words()).
The program reads text only inside the regions the layout finds, so a
missed or short region drops its text.
    /usr/bin/python3 end_to_end.py [--build ../../build] [--keep folder] [--dpi 150] checkpoint.pt|graph.onnx ...
Each checkpoint is exported (its weight average, as export.py does) to a
temporary graph first. Writes per page figures with --keep (the DOCX files too,
and each page's analysis evidence in evidence/<page>/: the regions, the OCR's
lines and candidates).
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from program_build import driver  # noqa: E402
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
CACHE = os.path.join(HERE, "..", ".cache")
RENDERS = os.path.join(CACHE, "blocks", "heldout")
DPI = 300
# Renders kept at these resolutions (100 dpi in the folder itself, the others
# in folders by resolution); others are made from the 300 dpi one by
# an area resize, as a scanner's coarser setting would give.
RENDERED_DPI = (100, 200, 300)
# (held-out manual, page): prose, listings, lists, a plot, a contents page,
# a paper's tables and its listing.
PAGES = (("libtasn1", 6), ("libtasn1", 20), ("gnuplot", 54), ("gnuplot", 109), ("shared-mime-info", 5),
         ("crc-doc", 14), ("gnuplot", 25), ("gnuplot", 84), ("gnuplot", 193), ("gnuplot", 254),
         ("libtasn1", 12), ("libtasn1", 30), ("shared-mime-info", 9), ("shared-mime-info", 14), ("crc-doc", 27))
GRAPH = os.path.join("ONNX", "layout", "pp_doclayoutv3.onnx")


def essentials(text):
    """The letters and digits of a text, counted: what any reading of the
    page must keep, whatever it makes of spaces, punctuation and order.
    Case aside: a recogniser's o for O is no matter of the layout."""
    return collections.Counter(c for c in text.lower() if c.isalnum())


def words(text):
    """The words of a text (runs of letters and digits, case aside), counted.
    Letters alone cannot tell a lost line from a line read twice: a doubled
    line's letters fill in for letters lost elsewhere on the page. A word
    lost is lost however often another is doubled (a recogniser's joined
    words count as lost too, alike for every graph)."""
    return collections.Counter(re.findall(r"[^\W_]+", text.lower()))


def docx_text(path):
    """The text of every run of the document's body, headers and footers."""
    out = []
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            if re.fullmatch(r"word/(document|header\d*|footer\d*)\.xml", name):
                xml = z.read(name).decode("utf-8")
                out += [re.sub(r"&[a-z]+;|&#\d+;", " ", t) for t in re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", xml)]
    return "\n".join(out)


def held_out_pdfs(tmp):
    """{file stem: readable path} of the held-out manuals (gzipped ones unpacked into tmp)."""
    from render_pdfs import manuals
    return {os.path.splitext(name)[0]: path for name, path, split in manuals(tmp) if split == "heldout"}


def pdf_of(pdfs, manual):
    for stem, path in sorted(pdfs.items()):
        if stem.startswith(manual):
            return stem, path
    raise SystemExit(f"held-out manual {manual} is not installed (models/setup.sh)")


def models_folder(build, graph, folder):
    """The build's models folder as links, with `graph` as the layout model."""
    source = os.path.realpath(os.path.join(build, "resources", "models"))
    for root, _, files in os.walk(source):
        for name in files:
            target = os.path.join(folder, os.path.relpath(os.path.join(root, name), source))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            os.symlink(os.path.join(root, name), target)
    target = os.path.join(folder, GRAPH)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if os.path.lexists(target):
        os.remove(target)
    shutil.copy(graph, target)


def exported(checkpoint, folder):
    """A checkpoint's graph, exported as export.py exports it."""
    import export
    warnings.simplefilter("ignore")  # the tracer's notes on the decoding, known and harmless
    target = os.path.join(folder, "pp_doclayoutv3.onnx")
    export.write(checkpoint, target)
    return target


def page_image(stem, page, dpi, work):
    """The page's image at `dpi`."""
    folder = {100: RENDERS}.get(dpi, os.path.join(RENDERS, str(dpi if dpi in RENDERED_DPI else 300)))
    source = os.path.join(folder, f"{stem}-{page:04d}.png")
    if not os.path.exists(source):
        raise SystemExit(f"{source} missing: run common/pdf_blocks.py (models/README.md)")
    if dpi in RENDERED_DPI:
        return source
    import cv2
    image = cv2.imread(source)
    scaled = cv2.resize(image, None, fx=dpi / 300, fy=dpi / 300, interpolation=cv2.INTER_AREA)
    target = os.path.join(work, f"{stem}-{page:04d}-{dpi}.png")
    cv2.imwrite(target, scaled)
    return target


def measure(binary, build, graph, keep, pdfs, dpi=DPI):
    work = tempfile.mkdtemp()
    models = os.path.join(work, "models")
    models_folder(build, graph, models)
    pages, jobs = [], []
    for manual, page in PAGES:
        stem, pdf = pdf_of(pdfs, manual)
        png = page_image(stem, page, dpi, work)
        reference = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-enc", "UTF-8", pdf, "-"],
                                   capture_output=True, text=True, check=True).stdout
        pages.append((f"{stem}-{page}", reference))
        jobs += [png, os.path.join(work, f"{stem}-{page:04d}.docx")]
    env = dict(os.environ, OMP_NUM_THREADS="2")
    if keep:
        env["EVIDENCE_DIR"] = os.path.join(os.path.abspath(keep), "evidence")
    done = subprocess.run([binary, models, str(dpi), *jobs], env=env)
    if done.returncode:
        raise SystemExit(f"the conversion failed ({done.returncode})")
    rows, total = [], collections.Counter()
    for (name, reference), docx in zip(pages, jobs[1::2]):
        want, got = essentials(reference), essentials(docx_text(docx))
        missing = sum((want - got).values())
        twice = sum((got - want).values())
        n = sum(want.values())
        text_words = docx_text(docx)
        want_words, got_words = words(reference), words(text_words)
        lost_words = sum((want_words - got_words).values())
        total.update(letters=n, missing=missing, twice=twice, words=sum(want_words.values()), lost_words=lost_words)
        rows.append({"page": name, "letters": n, "missing": round(100 * missing / max(n, 1), 1),
                     "twice": round(100 * twice / max(n, 1), 1),
                     "words_missing": round(100 * lost_words / max(sum(want_words.values()), 1), 1)})
    if keep:
        os.makedirs(keep, exist_ok=True)
        for docx in jobs[1::2]:
            shutil.copy(docx, keep)
    shutil.rmtree(work)
    return {"letters": total["letters"], "missing": round(100 * total["missing"] / total["letters"], 1),
            "twice": round(100 * total["twice"] / total["letters"], 1),
            "words_missing": round(100 * total["lost_words"] / total["words"], 1), "pages": rows}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    ap.add_argument("--keep", default="", help="folder for the DOCX files and the figures")
    ap.add_argument("--dpi", type=int, default=DPI, help="the pages' resolution (100, 200 and 300 are "
                    "rendered; others are reduced from 300)")
    ap.add_argument("models", nargs="+", help="checkpoints (.pt) or layout graphs (.onnx)")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.join(CACHE, "end_to_end")
    os.makedirs(work, exist_ok=True)
    binary = driver(build, work)
    unpacked = tempfile.mkdtemp()
    pdfs = held_out_pdfs(unpacked)
    for model in args.models:
        tmp = tempfile.mkdtemp()
        graph = model if model.endswith(".onnx") else exported(model, tmp)
        keep = os.path.join(args.keep, os.path.splitext(os.path.basename(model))[0]) if args.keep else ""
        result = measure(binary, build, graph, keep, pdfs, args.dpi)
        shutil.rmtree(tmp)
        for row in result["pages"]:
            print(f"  {row['page']:28s} {row['letters']:6d} letters  missing {row['missing']:5.1f} %  "
                  f"twice {row['twice']:5.1f} %  words missing {row['words_missing']:5.1f} %")
        print(f"{model}: {result['letters']} letters and digits, missing {result['missing']} %, "
              f"twice {result['twice']} %; words missing {result['words_missing']} %", flush=True)
        if keep:
            with open(os.path.join(keep, "end_to_end.json"), "w") as f:
                json.dump(result, f, indent=1)
    shutil.rmtree(unpacked)


if __name__ == "__main__":
    main()
