#!/usr/bin/env python3
"""Business documents among the training pages (data.BUSINESS_SHARE): they
take only their own band of the draw, so a run without them draws what the
committed recipe drew, and they come with the business truth's regions.
    /usr/bin/python3 -m unittest test_business    (from models/layout)"""
import unittest
from unittest import mock

import numpy as np

import data
from layouts import CLASSES


class Pages:
    """Stands in for the manual and office pages: one page whose image
    records the draw that picked it."""

    def __init__(self, *args):
        self.files = ["page"]

    def pick(self, rng):
        return "page"

    def load(self, path, dpi=data.RENDERED):
        return np.full((40, 30, 3), 1, np.uint8), np.array([[CLASSES[-1], 1, 1, 20, 20]], np.float32)


def drawn(kind):
    """A page maker whose image holds its kind and the next random number."""
    def make(rng, *args, **kwargs):
        img = np.zeros((40, 30, 3), np.uint8)
        img[0, 0] = kind, int(rng.integers(256)), 0
        return img, np.array([[CLASSES[-1], 2, 2, 10, 10]], np.float32)
    return make


class Band(unittest.TestCase):
    def draws(self, share, count=300, office_tables=0.0):
        with mock.patch.multiple(data, RealPages=Pages, OfficePages=Pages, _real=None, _office=None,
                                 layout_page=drawn(1), table_page=drawn(2), business_page=drawn(3),
                                 augment=lambda rng, img, fast: img + 10, BUSINESS_SHARE=share,
                                 OFFICE_SHARE=0.1, TABLE_PAGES=0.2, OFFICE_TABLES_SHARE=office_tables):
            return [data.sample(np.random.default_rng([7, k]), side=32) for k in range(count)]

    def test_office_tables_take_their_band_after_the_business_one(self):
        before, after = self.draws(0.15), self.draws(0.15, office_tables=0.1)
        # A page from files is all 1 + 10 after augment; a generated one holds its draw in a corner.
        moved = [k for k, ((a, _, _), (b, _, _)) in enumerate(zip(before, after)) if not np.array_equal(a, b)]
        self.assertTrue(10 < len(moved) < 60, len(moved))
        for k in moved:
            self.assertFalse((before[k][0] == 11).all())  # a generated page gave way
            self.assertTrue((after[k][0] == 11).all())  # to a page from files

    def test_only_the_band_changes(self):
        before, after = self.draws(0.0), self.draws(0.25)
        business = [k for k, (img, _, _) in enumerate(after) if img[0, 0, 0] == 3]
        # The band lies after the manual and office shares: about a quarter of the draws.
        self.assertTrue(40 < len(business) < 110, len(business))
        for k, ((a, boxes_a, cls_a), (b, boxes_b, cls_b)) in enumerate(zip(before, after)):
            if k in business:
                # Business scans and photographs are spoilt by their own draw, not again.
                self.assertEqual(b[0, 0, 0], 3)
                self.assertIn(a[0, 0, 0], (1 + 10, 2 + 10))
                continue
            np.testing.assert_array_equal(a, b)
            np.testing.assert_array_equal(boxes_a, boxes_b)
            np.testing.assert_array_equal(cls_a, cls_b)


class Truth(unittest.TestCase):
    def test_regions_are_the_documents(self):
        # Every version of a document keeps its regions in the layout's labels and on the page.
        for k in range(6):
            img, regions = data.business_page(np.random.default_rng([11, k]))
            h, w = img.shape[:2]
            self.assertTrue(len(regions))
            self.assertTrue(set(regions[:, 0].astype(int)) <= set(CLASSES))
            self.assertTrue((regions[:, 1] < regions[:, 3]).all() and (regions[:, 2] < regions[:, 4]).all())
            self.assertTrue((regions[:, 1:3] >= -2).all() and (regions[:, 3] <= w + 2).all()
                            and (regions[:, 4] <= h + 2).all())

    def test_unknown_label_stops(self):
        page = np.zeros((10, 10, 3), np.uint8), {"regions": [[99, 1, 1, 5, 5]]}, "odd"
        with mock.patch.object(data, "_business", mock.Mock(document=lambda *a: page)):
            with self.assertRaisesRegex(ValueError, "99"):
                data.business_page(np.random.default_rng(0))


if __name__ == "__main__":
    unittest.main()
