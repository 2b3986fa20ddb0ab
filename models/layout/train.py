#!/usr/bin/env python3
"""Trains the layout detector; run again to resume (see models/README.md).
    nice -n 10 /usr/bin/python3 train.py --steps 3000 [--stop-at N] [--truth 3] [--truth5 names] [--listings 0.5]
        [--tables 0.15] [--doc-tables 0.3] [--office 0.2] [--business 0.25] [--office-tables 0.1] [--ignore]
`--truth N` trains on manual truth N (default data.TRUTH); `--truth5 RULES`
(a comma list) takes only those of truth 5's rules (default data.TRUTH5);
`--listings SHARE` draws that share of the generated code listings
line-numbered with empty rows (default data.NUMBERED_LISTINGS); `--tables
SHARE` draws that share of the generated pages round a business table
(default data.TABLE_PAGES); `--doc-tables SHARE` sets that share of the
generated tables as statements and lists are, in a text column, and of the
business tables narrower than the text (default data.DOC_TABLES); `--office
SHARE` draws that share of the training pages from the office documents
office_draws.py set, out of the generated pages' share (default
data.OFFICE_SHARE); `--business SHARE` draws that share from the business
documents' train split, after the office share (default
data.BUSINESS_SHARE); `--office-tables SHARE` draws that share from the
office table pages office_tables.py set, after the business share (default
data.OFFICE_TABLES_SHARE); `--ignore` teaches no background where a manual
page's truth is silent (data.IGNORE)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
import data  # noqa: E402
from data import CLASSES, EDGE_WEIGHT, FINE, INSIDE, SEED, SIDE, sample  # noqa: E402
from detect_train import main  # noqa: E402

if __name__ == "__main__":
    if "--truth" in sys.argv:
        # Set before the data workers fork, so they read the pages in it.
        k = sys.argv.index("--truth")
        data.TRUTH = int(sys.argv[k + 1])
        del sys.argv[k:k + 2]
    if "--truth5" in sys.argv:
        k = sys.argv.index("--truth5")
        data.TRUTH5 = data.truth5_rules(sys.argv[k + 1])
        del sys.argv[k:k + 2]
    if "--ignore" in sys.argv:
        data.IGNORE = True
        sys.argv.remove("--ignore")
    for option, name in (("--listings", "NUMBERED_LISTINGS"), ("--tables", "TABLE_PAGES"),
                         ("--doc-tables", "DOC_TABLES"), ("--office", "OFFICE_SHARE"),
                         ("--business", "BUSINESS_SHARE"), ("--office-tables", "OFFICE_TABLES_SHARE")):
        if option in sys.argv:
            k = sys.argv.index(option)
            try:
                share = float(sys.argv[k + 1])
            except (IndexError, ValueError):
                share = -1.0
            if not 0.0 <= share <= 1.0:
                sys.exit(f"{option} takes a share from 0 to 1")
            setattr(data, name, share)
            del sys.argv[k:k + 2]
    if data.REAL_SHARE + data.OFFICE_SHARE + data.BUSINESS_SHARE + data.OFFICE_TABLES_SHARE > 1.0:
        sys.exit("the manual, office, business and office table shares come to more than 1")
    # A page without its finer renders is drawn at 100 dpi, which is fine for
    # the odd page pdftoppm could not render; a cache rendered only coarse
    # would quietly train on another mix of resolutions than the recipe's.
    coarse, pages = data.coarse_only("train")
    if pages and coarse > 0.02 * pages:
        sys.exit(f"{coarse} of {pages} training pages have no {' and '.join(map(str, data.FINER))} dpi render: "
                 "run common/pdf_blocks.py .cache 90 from models/ first")
    main(HERE, sample, CLASSES, SIDE, SEED, edge_weight=EDGE_WEIGHT, fine=FINE, inside=INSIDE)
