#!/usr/bin/env python3
"""The business truth's text blocks: a form's vertical label stays a block of
its own, while a label and its value, and the lines of one field, still join.
    /usr/bin/python3 -m unittest test_generate    (from models/business)"""
import unittest

import generate
from sheet import TEXT


def text(s, box, kinds=("black",)):
    return {"text": s, "box": box, "kinds": list(kinds)}


def blocks(texts):
    return sorted(r[1:] for r in generate.text_blocks({"texts": texts, "regions": []}) if r[0] == TEXT)


class VerticalLabels(unittest.TestCase):
    def test_a_boxed_form(self):
        # A total's line over a seller's box: its label "销售方" down the left
        # column, its fields to the right, two lines each joined to its value.
        texts = [text("价税合计（大写）", [63, 716, 255, 740]),
                 text("销售方", [63, 760, 87, 948], ("colour", "vertical")),
                 text("名称：", [114, 768, 180, 792]), text("宁波博远印务有限公司", [190, 768, 420, 792]),
                 text("纳税人识别号：", [114, 800, 270, 824]), text("91NTU81TGJ191B1WAM", [280, 800, 500, 824]),
                 text("收款人：", [79, 960, 180, 984])]
        self.assertEqual(blocks(texts), [[63, 716, 255, 740], [63, 760, 87, 948], [79, 960, 180, 984],
                                         [114, 768, 500, 824]])

    def test_generated_invoices(self):
        for index in range(6):
            with self.subTest(index=index):
                _, truth, name = generate.document("validation", index, 150, "born", ["vat_invoice"])
                labels = [t["box"] for t in truth["texts"] if "vertical" in t["kinds"]]
                regions = [r[1:] for r in truth["regions"] if r[0] == TEXT]
                self.assertTrue(labels, name)
                for box in labels:
                    self.assertIn(box, regions, name)
                # Every other block holds no vertical label's characters.
                for r in regions:
                    if r not in labels:
                        self.assertFalse(any(generate._inside(box, r, 0) for box in labels), (name, r))


if __name__ == "__main__":
    unittest.main()
