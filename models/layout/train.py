#!/usr/bin/env python3
"""Trains the layout detector; run again to resume (see models/README.md).
    nice -n 10 /usr/bin/python3 train.py --minutes 50 --steps 3000"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, EDGE_WEIGHT, FINE, INSIDE, SEED, SIDE, sample  # noqa: E402
from detect_train import main  # noqa: E402

if __name__ == "__main__":
    main(HERE, sample, CLASSES, SIDE, SEED, edge_weight=EDGE_WEIGHT, fine=FINE, inside=INSIDE)
