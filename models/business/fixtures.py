"""Writes the recogniser tests' invoice crops (doc-convert-core/tests/data/):
the buyer's box of a generated paper invoice (the whole width of the
invoice, so that the detector sees it at a page's scale), its label "购买方" set down
the left column in the form's brown, at 200 and 300 dpi; and the signature
row under the invoice's box with the red seal stamped over "销售方：（章）", its
number on the label's line, on a form printed in brown and on one in red,
and the same row of a photographed invoice printed in the seal's red at
200 dpi, where painting out the seal takes most of the label with it, and
of a scanned one, and of electronic invoices scanned in grey and photographed;
the cipher lines of a photographed paper invoice at 200 dpi, its buyer's box
and the seller's box under its total;
and two line items at 300 dpi, the quantity of one a single digit "1";
the items of a photographed electronic invoice at 200 dpi; and a whole
electronic invoice scanned at 150 dpi.

    /usr/bin/python3 models/business/fixtures.py
"""
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate  # noqa: E402
from documents import vat_invoice  # noqa: E402
from degrade import degrade  # noqa: E402
from sheet import SEAL  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "doc-convert-core", "tests", "data"))
SEED = 9690  # outside every split's seed
BOX_MM = (0.0, 28.0, 240.0, 54.0)  # the buyer's box across the invoice, so the detector sees it at a page's scale


def seal_row(index, version, name, variant="paper_special", quality=97):
    """The seal's row of an invoice at 200 dpi, photographed or scanned, as a
    JPEG (a fine one unless a quality is given)."""
    rng = np.random.default_rng([SEED, index])
    sheet = vat_invoice(rng, "validation", 200, variant)
    seal = next(r for r in sheet.regions if r[0] == SEAL)
    img, _ = generate.geometry(rng, np.asarray(sheet.img), version)
    img = degrade(rng, img, generate.PHOTO if version == "photo" else generate.SCAN)
    margin = int(round(15.0 * 200 / 25.4))
    path = os.path.join(OUT, name)
    Image.fromarray(img[int(seal[2]) - margin:int(seal[4]) + margin]).save(path, quality=quality)
    print(path, os.path.getsize(path))


def main():
    for dpi in (200, 300):
        rng = np.random.default_rng([SEED, 0])
        sheet = vat_invoice(rng, "validation", dpi, "paper_ordinary")
        k = dpi / 25.4
        x0, y0, x1, y1 = (int(round(v * k)) for v in BOX_MM)
        crop = np.asarray(sheet.img)[y0:y1, x0:x1]
        path = os.path.join(OUT, f"invoice_buyer_{dpi}.png")
        # Sixteen colours keep the file small and the brown and black inks as drawn.
        Image.fromarray(crop).quantize(16, dither=Image.Dither.NONE).save(path, optimize=True)
        inside = [t["text"] for t in sheet.texts
                  if t["box"][0] >= x0 and t["box"][2] <= x1 and t["box"][1] >= y0 and t["box"][3] <= y1]
        print(path, os.path.getsize(path), inside)
    for index, name, dpi in ((0, "brown", 300), (1, "red", 200)):
        rng = np.random.default_rng([SEED, index])
        sheet = vat_invoice(rng, "validation", dpi, "paper_ordinary")
        seal = next(r for r in sheet.regions if r[0] == SEAL)
        margin = int(round(3.0 * dpi / 25.4))
        crop = np.asarray(sheet.img)[int(seal[2]) - margin:int(seal[4]) + margin]
        path = os.path.join(OUT, f"invoice_seal_{name}_{dpi}.png")
        Image.fromarray(crop).quantize(32, dither=Image.Dither.NONE).save(path, optimize=True)
        print(path, os.path.getsize(path))
    # A photograph of the seal's row: its own noise is what the seal's
    # painting out meets, so it is kept as a fine JPEG, not in few colours.
    seal_row(241, "photo", "invoice_seal_photo_200.jpg")
    rng = np.random.default_rng([SEED, 5])
    sheet = vat_invoice(rng, "validation", 300, "paper_ordinary")
    digit = next(t for t in sheet.texts if t["text"] == "1")
    crop = np.asarray(sheet.img)[digit["box"][1] - 80:digit["box"][3] + 80]
    path = os.path.join(OUT, "invoice_items_300.png")
    Image.fromarray(crop).quantize(16, dither=Image.Dither.NONE).save(path, optimize=True)
    print(path, os.path.getsize(path))
    # The same of a scanned invoice printed in the seal's red: painting out
    # the seal takes the label's strokes inside the ring with it.
    seal_row(432, "scan", "invoice_seal_scan_200.jpg")
    # And of an electronic invoice scanned in grey: the seal's number lies on
    # the label's line, lighter than the label, and no painting out takes it.
    seal_row(435, "scan", "invoice_seal_grey_200.jpg", "electronic", 85)
    # A photographed one whose stamp leaves only "销售方：" of its label read.
    seal_row(417, "photo", "invoice_seal_stamped_200.jpg", "electronic", 90)
    # The cipher lines of a photographed paper invoice at 200 dpi, small type
    # set wide apart, with the label down their box's column.
    rng = np.random.default_rng([SEED, 400])
    sheet = vat_invoice(rng, "validation", 200, "paper_ordinary")
    img, _ = generate.geometry(rng, np.asarray(sheet.img), "photo")
    img = degrade(rng, img, generate.PHOTO)
    path = os.path.join(OUT, "invoice_cipher_photo_200.jpg")
    Image.fromarray(img[180:440, 950:1890]).save(path, quality=90)
    print(path, os.path.getsize(path))
    # And its buyer's box, the label down the box's column blurred: "购",
    # of many strokes, fills two thirds of its square.
    path = os.path.join(OUT, "invoice_buyer_photo_200.jpg")
    Image.fromarray(img[180:440, 0:950]).save(path, quality=90)
    print(path, os.path.getsize(path))
    # And its total's row over the seller's box: a stroke of 税 stands over
    # the box's column rule, which starts at the row's foot.
    path = os.path.join(OUT, "invoice_seller_photo_200.jpg")
    Image.fromarray(img[400:1000, 0:950]).save(path, quality=90)
    print(path, os.path.getsize(path))
    # The items of a photographed electronic invoice at 200 dpi: the blur
    # makes the asterisks round each category small dots high in the line.
    rng = np.random.default_rng([SEED, 251])
    sheet = vat_invoice(rng, "validation", 200, "electronic")
    items = [t for t in sheet.texts if t["text"].startswith("*") and "cell" in t["kinds"]]
    img, _ = generate.geometry(rng, np.asarray(sheet.img), "photo")
    img = degrade(rng, img, generate.PHOTO)
    top = int(min(t["box"][1] for t in items)) - 20
    foot = int(max(t["box"][3] for t in items)) + 20
    path = os.path.join(OUT, "invoice_items_photo_200.jpg")
    Image.fromarray(img[top:foot]).save(path, quality=95)
    print(path, os.path.getsize(path), [t["text"] for t in items])
    # A whole electronic invoice scanned at 150 dpi: the first stroke of 禾
    # in a head's "税额" stands apart, small and high, as a star would.
    rng = np.random.default_rng([SEED, 300])
    sheet = vat_invoice(rng, "validation", 150, "electronic")
    img, _ = generate.geometry(rng, np.asarray(sheet.img), "scan")
    img = degrade(rng, img, generate.SCAN)
    path = os.path.join(OUT, "invoice_scan_150.jpg")
    Image.fromarray(img).save(path, quality=92)
    print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
