#!/usr/bin/env python3
"""Renders sampled pages of the PDF manuals under /usr/share/doc to PNG.

The manuals are split by file: the training list feeds the scene generator
and the orientation classifier; the held-out list is only used to measure.
Output: <cache>/pages/{train,heldout}/<manual>-<page>.png at 100 dpi.
    python3 render_pdfs.py [cache folder] [pages per manual]
"""
import glob
import gzip
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile

HELDOUT = ("gnuplot.pdf", "libtasn1.pdf", "crc-doc.1.0.pdf", "refcard-a4.pdf", "asyRefCard.pdf")
# Documentation folders whose manual is held out whole (each holds one PDF).
HELDOUT_FOLDERS = ("shared-mime-info",)
SKIP = ("refcard-legal.pdf", "refcard-letter.pdf", "pixel.pdf")
# Manuals of documentation packages installed later (layout training only).
# They are walked apart from the first ones, each with its own random
# stream, so adding them moves no page the first manuals gave, held-out
# pages included.
ADDED = ("/usr/share/doc/texlive-doc/", "/usr/share/doc/bacula-doc/", "/usr/share/debian-reference/debian-reference.en.pdf",
         "/usr/share/developers-reference/", "/usr/share/doc/maint-guide/")
# Program manuals of more kinds (API references, guides set by DocBook,
# Sphinx, Texinfo and LaTeX, reference cards, slides), for the layout
# detector: a few languages of the translated ones, the manuals' PDFs and
# not their figures.
DOC = "/usr/share/doc/"
ADDED += tuple(DOC + f for f in (
    *(f"debian-refcard/refcard-{lang}-a4.pdf" for lang in ("en", "de", "fr", "ru", "ja", "zh_CN")),
    "live-manual/pdf/live-manual.portrait.en.a4.pdf", "live-manual/pdf/live-manual.portrait.de.a4.pdf",
    *(f"installation-guide-amd64/{lang}/install.{lang}.pdf" for lang in ("en", "de", "zh_CN")),
    "krb5-doc/", "glpk-doc/glpk.pdf", "glpk-doc/gmpl.pdf", "glpk-doc/graphs.pdf", "glpk-doc/cnfsat.pdf", "xorg-docs/",
    *(f"graphviz/pdf/{name}.pdf" for name in ("dotguide", "neatoguide", "libguide", "leftyguide", "dottyguide",
                                             "Agraph", "dot.1", "gvpr.1", "cgraph.3")),
    "nut-doc/", "debmake-doc/debmake-doc.en.pdf", "debmake-doc/debmake-doc.de.pdf", "debmake-doc/debmake-doc.zh-cn.pdf",
    "packaging-tutorial/packaging-tutorial.pdf", "packaging-tutorial/packaging-tutorial.zh_CN.pdf",
    "libsystemc/examples/tlm/lt/docs/", "libsystemc/examples/sysc/simple_bus/SLIDES.pdf", "genometools/", "dynare/",
    "auto-multiple-choice/auto-multiple-choice.en.pdf", "auto-multiple-choice/auto-multiple-choice.fr.pdf",
    "clips-doc/", "yacas-doc/", "smlnj/", "therion/thbook.pdf", "gnu-standards/", "db5.3-doc/",
    "python-biopython-doc/Doc/Tutorial.pdf", "python-biopython-doc/Doc/biopdb_faq.pdf"))
# Of those, the packages whose manuals are held out: a second set of manuals
# no training draws, of other tools and typesetters than the first held-out
# set (Sphinx, DocBook, AsciiDoc, LaTeX; English and Chinese).
HELDOUT_LATER = tuple(DOC + f for f in ("krb5-doc/", "xorg-docs/", "installation-guide-amd64/", "nut-doc/",
                                        "yacas-doc/", "dynare/"))
# Folders of later packages whose PDFs no manual above is (figures, samples, font specimens).
LATER_ONLY = tuple(DOC + f for f in ("debian-refcard/", "live-manual/", "installation-guide-amd64/", "glpk-doc/",
                                     "graphviz/", "debmake-doc/", "packaging-tutorial/", "libsystemc/",
                                     "auto-multiple-choice/", "therion/", "python-biopython-doc/", "smlnj-doc/",
                                     "debian-handbook/", "gretl/", "fonts-arphic-ukai/", "fonts-arphic-uming/"))
# The TeX Live documentation holds hundreds of package manuals: a fixed
# share of them, chosen by a hash of the file's path, keeps renders bounded.
TEXLIVE_SHARE = 0.12


def page_count(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def added(source):
    real = os.path.realpath(source)
    return any(real.startswith(place) or source.startswith(place) for place in ADDED)


def later_only(source):
    """A PDF of a later package that is no manual taken (a figure, a sample, another language)."""
    real = os.path.realpath(source)
    return not added(source) and any(real.startswith(p) or source.startswith(p) for p in LATER_ONLY)


def chosen(source):
    """Whether an added manual is taken: all but the TeX Live ones, and of
    those a share fixed by the path's hash."""
    if "/texlive-doc/" not in source:
        return True
    digest = hashlib.sha1(source.encode()).digest()
    return int.from_bytes(digest[:4], "big") < TEXLIVE_SHARE * 2 ** 32


def manuals(tmp, later=False):
    """(file name, readable path, split) of every PDF manual under
    /usr/share/doc; gzipped ones are unpacked into tmp. `later`: the
    chosen manuals of the packages added later instead (train, or
    heldout2 for HELDOUT_LATER's)."""
    sources = sorted(glob.glob("/usr/share/doc/**/*.pdf", recursive=True) +
                     glob.glob("/usr/share/doc/**/*.pdf.gz", recursive=True))
    seen = set()
    for source in sources:
        if added(source) != later or (later and not chosen(source)) or later_only(source):
            continue
        # Documentation folders link to one another's files.
        if os.path.realpath(source) in seen:
            continue
        seen.add(os.path.realpath(source))
        name = os.path.basename(source)
        if name.endswith(".gz"):
            name = name[:-3]
            path = os.path.join(tmp, name)
            with gzip.open(source, "rb") as src, open(path, "wb") as dst:
                shutil.copyfileobj(src, dst)
        else:
            path = os.path.realpath(source)
        if name in SKIP or not os.path.exists(path):
            continue
        held_out = name in HELDOUT or os.path.basename(os.path.dirname(source)) in HELDOUT_FOLDERS
        if later:
            yield name, path, "heldout2" if source.startswith(HELDOUT_LATER) else "train"
        else:
            yield name, path, "heldout" if held_out else "train"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    cache = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", ".cache")
    per_manual = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    rng = random.Random(36)
    tmp = tempfile.mkdtemp()
    for name, path, split in manuals(tmp):
        folder = os.path.join(cache, "pages", split)
        os.makedirs(folder, exist_ok=True)
        count = page_count(path)
        if count == 0:
            continue
        # Skip covers and tables of contents where a manual is long enough.
        first = 3 if count > 20 else 1
        pages = list(range(first, count + 1))
        rng.shuffle(pages)
        stem = os.path.splitext(name)[0]
        for page in sorted(pages[:per_manual]):
            target = os.path.join(folder, f"{stem}-{page:04d}")
            if os.path.exists(target + ".png"):
                continue
            subprocess.run(["pdftoppm", "-r", "100", "-png", "-singlefile", "-f", str(page), "-l", str(page),
                            path, target], check=False, capture_output=True)
        print(split, name, count, flush=True)
    shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
