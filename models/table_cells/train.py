#!/usr/bin/env python3
"""Trains the table cell detector; run again to resume (see models/README.md).
    nice -n 10 /usr/bin/python3 train.py --steps 3000 [--stop-at N]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, EDGE_WEIGHT, SEED, SIDE, WIDE_UNIT, sample  # noqa: E402
from detect_train import main  # noqa: E402

if __name__ == "__main__":
    main(HERE, sample, CLASSES, SIDE, SEED, WIDE_UNIT, EDGE_WEIGHT)
