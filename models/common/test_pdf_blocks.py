#!/usr/bin/env python3
"""Where the manual truth parts a listing from its prose (pdf_blocks.parts)
and how it tells a line's type from pdftohtml's type names (mark_types);
which pages are rendered finer for scoring (finer_pages).
    /usr/bin/python3 -m unittest test_pdf_blocks    (from models/common)"""
import unittest
import xml.etree.ElementTree as ET

import pdf_blocks as pb

H = 10.0  # line height, points
PROSE, MONO, SLANTED = 0, pb.MONO_TYPE, pb.SLANTED


def line(y, words, x=72.0, advance=5.0):
    """A pdftotext line at top y of (text, kind) words, each `advance` per
    letter with a space of one advance between them, and the type runs
    pdftohtml would give for them."""
    ln = ET.Element(f"{pb.NS}line")
    runs = []
    left = x
    for word, kind in words:
        right = x + advance * len(word)
        w = ET.SubElement(ln, f"{pb.NS}word", xMin=str(x), yMin=str(y), xMax=str(right), yMax=str(y + H))
        w.text = word
        runs.append((x, y, right, y + H, False, 10.0, kind))
        x = right + advance
    for k, v in (("xMin", left), ("yMin", y), ("xMax", x - advance), ("yMax", y + H)):
        ln.set(k, str(v))
    return ln, runs


def typed(*lines):
    """The lines marked with their types as blocks_of marks a page's."""
    page = ET.Element("page")
    runs = []
    for ln, r in lines:
        page.append(ln)
        runs += r
    pb.mark_types(page, runs)
    return [ln for ln, _ in lines]


def prose(y, text, **kw):
    return line(y, [(w, PROSE) for w in text.split()], **kw)


def code(y, text, **kw):
    return line(y, [(w, MONO) for w in text.split()], **kw)


class LineType(unittest.TestCase):
    def test_kinds(self):
        cases = [
            ("listing", [("x", MONO), ("=", MONO), ("kbhit", MONO), ("();", MONO)], "1"),
            ("bullet in a symbol type", [("•", PROSE), ("INTEGER;", MONO)], "1"),
            ("usage with italic placeholders", [("save", MONO), ("options", SLANTED), ("file", SLANTED)], "1"),
            ("Greek in a listing", [("utf8string", MONO), ("=", MONO), ('"αβγ"', PROSE)], "1"),
            ("closing brace", [("}", MONO)], "1"),
            ("accented letter from a fallback type", [("tussen", MONO), ("lÃ¤ers</comment>", PROSE)], "1"),
            ("prose naming code", [("returns", PROSE), ("ASN1_SUCCESS", MONO), ("if", PROSE), ("done", PROSE)], "some"),
            ("prose", [("of", PROSE), ("octets.", PROSE)], "0"),
            ("Chinese around a command", [("使用", PROSE), ("chmod", MONO), ("命令", MONO)], "some"),
        ]
        for name, words, kind in cases:
            with self.subTest(name):
                self.assertEqual(typed(line(100, words))[0].get("mono"), kind)

    def test_superscript(self):
        # A mark set in a smaller type among a listing's words.
        ln, runs = line(100, [("verskille", MONO), ("a", PROSE), ("ers", MONO)])
        runs[1] = runs[1][:5] + (6.0, PROSE)
        self.assertEqual(typed((ln, runs))[0].get("mono"), "1")

    def test_family_names(self):
        names = {"CMTT10": True, "NimbusMonL-Regu": True, "LMMono9": True, "SFTT1000": True, "t1xbtt": True,
                 "Inconsolatazi4": True, "LetterGothic12PitchBT": True, "CMR10": False, "NimbusRomNo9L-Regu": False,
                 "CMSL10": False, "LinLibertineT": False, "TeXGyreTermes": False}
        for family, mono in names.items():
            with self.subTest(family):
                self.assertEqual(bool(pb.MONO.search(family.lower())), mono)


class Parts(unittest.TestCase):
    """parts(last, ln, ...) on two lines set at the line spacing."""

    def check(self, upper, lower, want, opened=False):
        last, ln = typed(upper, lower)
        right = max(float(x.get("xMax")) for x in (last, ln))
        self.assertEqual(pb.parts(last, ln, float(last.get("xMin")), right, H, None, opened, right), want)

    def test_lines(self):
        full = "the default format of files written by the save command can be"
        cases = [
            ("lines of one listing", code(100, "A = [ 1:3; 4:6; 7:9 ];"), code(112, "save myfile.mat A"), False),
            ("a paragraph's two-word last line", prose(100, full), prose(112, "of octets."), False),
            ("a command under the line introducing it", prose(100, "Consider this definition:"),
             code(112, "make"), True),
            ("a command over its prose", code(100, "make check"), prose(112, "runs the tests and reports them"), True),
            ("a name ending a paragraph", prose(100, full), code(112, "save_precision."), False),
            ("a name under a full line ending in a colon", prose(100, full + ":"), code(112, "save_precision"),
             True),
            ("prose naming code under prose", prose(100, full),
             line(112, [("uses", PROSE), ("pkg-config", MONO), ("to", PROSE), ("find", PROSE)]), False),
        ]
        for name, upper, lower, want in cases:
            with self.subTest(name):
                self.check(upper, lower, want)

    def test_wrapped_signature(self):
        # The signature's first line leaves its parenthesis open: the
        # hanging second line goes on it whatever its type.
        upper = line(100, [("int", MONO), ("asn1_delete_element", MONO), ("(asn1_node", PROSE), ("structure,", PROSE)])
        self.check(upper, code(112, "element_name)", x=120), False, opened=True)

    def test_without_type_names(self):
        # No type runs (pdftohtml failed): the advances, and only where a
        # line has three words or more, since two words share one by chance.
        def bare(y, words, advances):
            ln, _ = line(y, [(w, PROSE) for w in words])
            x = 72.0
            for w, a in zip(ln, advances):
                w.set("xMin", str(x))
                x += a * len(w.text)
                w.set("xMax", str(x))
                x += a
            ln.set("xMax", str(x - advances[-1]))
            return ln
        index = bare(100, ["harmean,", "192"], [5.0, 5.0]), bare(112, ["hist,", "201"], [5.0, 4.2])
        self.assertFalse(pb.parts(*index, 72.0, 200.0, H))
        listing = bare(100, ["x", "=", "kbhit", "();"], [5.0] * 4), bare(112, ["is", "identical", "to", "it"],
                                                                          [4.1, 4.6, 4.3, 3.9])
        self.assertTrue(pb.parts(*listing, 72.0, 300.0, H))


class FinerPages(unittest.TestCase):
    def test_the_scored_pages_of_each_split(self):
        """With :N, the pages evaluate.py scores (data.RealPages.spread's
        pick): a page it scores at 300 dpi without a render stops it."""
        test = [f"/c/blocks/test/m-{k:04d}.json" for k in range(10)]
        held = [f"/c/blocks/heldout/h-{k:04d}.json" for k in range(3)]
        train = ["/c/blocks/train/t-0001.json"]
        paths = train + test[::-1] + held
        spread = [test[int(k * 10 / 4)] for k in range(4)]
        for splits, want in (({"heldout": 0, "test": 4}, held + spread),
                             ({"test": 0}, test), ({"test": 20}, test), ({"train": 0}, train)):
            with self.subTest(splits=splits):
                self.assertEqual(pb.finer_pages(paths, splits), sorted(want))


if __name__ == "__main__":
    unittest.main()
