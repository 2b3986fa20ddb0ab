#!/usr/bin/env python3
"""Writes a wider copy of a checkpoint's network that computes exactly what
the original computes (net.widened), for a run to start from with --init:
    /usr/bin/python3 widen.py runs/512-640/lamp_step8275.pt 1.5 runs/wide_step8275.pt
The step count and training time carry on; the optimiser starts afresh."""
import os
import sys

import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from net import checkpoint_widths, trained_weights, widened  # noqa: E402


def main():
    source, factor, target = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    ck = torch.load(source)
    widths = [int(round(w * factor)) for w in checkpoint_widths(ck)]
    torch.save({"model": widened(trained_weights(ck), widths), "state": ck["state"],
                "config": {"widths": widths}}, target)
    print(f"{target}: widths {widths}")


if __name__ == "__main__":
    main()
