#!/usr/bin/env python3
"""Writes a wider copy of a checkpoint's network that computes exactly what
the original computes (detector.widened), for a run to start from with --init:
    /usr/bin/python3 widen.py runs/step18000.pt 1.5 runs/wide_step18000.pt
The step count and training time carry on; the optimiser starts afresh."""
import os
import sys

import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from detector import WIDTHS, widened  # noqa: E402

sys.path.insert(0, HERE)
from data import CLASSES  # noqa: E402


def main():
    source, factor, target = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    ck = torch.load(source)
    config = dict(ck["config"])
    widths = [int(round(w * factor)) for w in config.get("widths") or WIDTHS]
    config["widths"] = widths
    torch.save({"model": widened(ck["model"], len(CLASSES), widths, config["fine"]), "state": ck["state"],
                "config": config}, target)
    print(f"{target}: widths {widths}")


if __name__ == "__main__":
    main()
