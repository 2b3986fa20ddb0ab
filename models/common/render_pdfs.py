#!/usr/bin/env python3
"""Renders sampled pages of the PDF manuals under /usr/share/doc to PNG.

The manuals are split by file: the training list feeds the scene generator
and the orientation classifier; the held-out list is only used to measure.
Output: <cache>/pages/{train,heldout,test}/<manual>-<page>.png at 100 dpi.
    python3 render_pdfs.py [cache folder] [pages per manual]
    python3 render_pdfs.py --list    (writes manuals.txt from what is installed)
The manuals and their splits are the committed list manuals.txt; a listed
manual that is missing stops the run.
"""
import fnmatch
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
# The test set's manuals, frozen before any training it scores: packages of
# their own (no manual of theirs trains or is held out for choosing), of
# several typesetters (DocBook, LaTeX, Texinfo, Doxygen), so the figures are
# of documents and makers no choice saw.
TEST_LATER = tuple(DOC + f for f in ("db5.3-doc/", "genometools/", "clips-doc/", "glpk-doc/", "therion/",
                                     "gnu-standards/", "libsystemc/", "python-biopython-doc/"))
# Folders of later packages whose PDFs no manual above is (figures, samples, font specimens).
LATER_ONLY = tuple(DOC + f for f in ("debian-refcard/", "live-manual/", "installation-guide-amd64/", "glpk-doc/",
                                     "graphviz/", "debmake-doc/", "packaging-tutorial/", "libsystemc/",
                                     "auto-multiple-choice/", "therion/", "python-biopython-doc/", "smlnj-doc/",
                                     "debian-handbook/", "gretl/", "fonts-arphic-ukai/", "fonts-arphic-uming/"))
# The TeX Live documentation holds hundreds of package manuals: a fixed
# share of them, chosen by a hash of the file's path, keeps renders bounded.
TEXLIVE_SHARE = 0.12
# The manuals every run reads, and their splits (`--list` writes it).
SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "manuals.txt")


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


def walk(later=False):
    """(source, file name, split) of every PDF manual installed under
    /usr/share/doc, as the lists were first made: `later` walks the chosen
    manuals of the packages added later instead (train, or heldout2 for
    HELDOUT_LATER's). Only `--list` walks; runs read the committed list."""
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
        if name in SKIP:
            continue
        held_out = name in HELDOUT or os.path.basename(os.path.dirname(source)) in HELDOUT_FOLDERS
        if later:
            yield source, name, ("heldout2" if source.startswith(HELDOUT_LATER) else
                                 "test" if source.startswith(TEST_LATER) else "train")
        else:
            yield source, name, "heldout" if held_out else "train"


def owner(source):
    out = subprocess.run(["dpkg-query", "-S", os.path.realpath(source)], capture_output=True, text=True).stdout
    return out.split(":")[0] if out else "?"


def write_list(path=SOURCES):
    """Writes the manuals installed now as the committed list: the set
    (first or later), the split, the owning package and the source path.
    A source the old list names by a pattern keeps that pattern."""
    patterns = [row[3] for row in rows(path) if glob.has_magic(row[3])] if os.path.exists(path) else []
    with open(path, "w") as f:
        f.write("# set\tsplit\tpackage\tsource (render_pdfs.py --list writes it; runs read it in this order)\n")
        for later in (False, True):
            for source, name, split in walk(later):
                spelled = next((p for p in patterns if fnmatch.fnmatchcase(source, p)), source)
                f.write(f"{'later' if later else 'first'}\t{split}\t{owner(source)}\t{spelled}\n")


def rows(path):
    with open(path) as f:
        return [line.rstrip("\n").split("\t") for line in f if not line.startswith("#") and line.strip()]


def listed(path=SOURCES):
    """The committed list's rows, a source given as a pattern read as the one
    file it names (left as it is when none or several match, so a missing
    manual still stops the run)."""
    resolved = []
    for group, split, package, source in rows(path):
        if glob.has_magic(source):
            matches = glob.glob(source)
            source = matches[0] if len(matches) == 1 else source
        resolved.append([group, split, package, source])
    return resolved


def held_stems():
    """File stems of the manuals listed outside training only: a training
    reader skips their pages, which a cache rendered before they left
    training may still hold in its train folder."""
    stems = {}
    for _, split, _, source in listed():
        name = os.path.basename(source)
        stems.setdefault(os.path.splitext(name[:-3] if name.endswith(".gz") else name)[0], set()).add(split)
    return {stem for stem, splits in stems.items() if "train" not in splits}


def manuals(tmp, later=False):
    """(file name, readable path, split) of the committed list's manuals of
    the first set, or of the later one; gzipped ones are unpacked into tmp.
    A listed manual that is not installed stops the run: without it every
    later manual's pages would shift."""
    for group, split, package, source in listed():
        if (group == "later") != later:
            continue
        if not os.path.exists(source):
            raise SystemExit(f"{source} (package {package}) is missing: run models/setup.sh")
        name = os.path.basename(source)
        if name.endswith(".gz"):
            name = name[:-3]
            path = os.path.join(tmp, name)
            with gzip.open(source, "rb") as src, open(path, "wb") as dst:
                shutil.copyfileobj(src, dst)
        else:
            path = os.path.realpath(source)
        yield name, path, split


def main():
    if sys.argv[1:] == ["--list"]:
        write_list()
        return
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
            raise SystemExit(f"{path}: pdfinfo reads no pages")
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
            if not os.path.exists(target + ".png"):
                raise SystemExit(f"{path}: page {page} did not render")
        print(split, name, count, flush=True)
    # The test manuals' pages, for the page and orientation test sets: each
    # manual from a stream of its own, so the pages above stay as they were.
    for name, path, split in manuals(tmp, later=True):
        if split != "test":
            continue
        folder = os.path.join(cache, "pages", split)
        os.makedirs(folder, exist_ok=True)
        count = page_count(path)
        if count == 0:
            raise SystemExit(f"{path}: pdfinfo reads no pages")
        pages = list(range(3 if count > 20 else 1, count + 1))
        random.Random(f"test {name}").shuffle(pages)
        stem = os.path.splitext(name)[0]
        for page in sorted(pages[:per_manual]):
            target = os.path.join(folder, f"{stem}-{page:04d}")
            if not os.path.exists(target + ".png"):
                subprocess.run(["pdftoppm", "-r", "100", "-png", "-singlefile", "-f", str(page), "-l", str(page),
                                path, target], check=False, capture_output=True)
            if not os.path.exists(target + ".png"):
                raise SystemExit(f"{path}: page {page} did not render")
        print(split, name, count, flush=True)
    shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
