#!/usr/bin/env python3
"""A run's checkpoint as a small resume point: its weight average only, in
half precision, kept as both the weights and the average (saved once), with
its state and config. evaluate.py, closer_look.py and export.py read it as
they read the full checkpoint; train.py --init starts a new phase from it,
but with fresh optimiser moments (--init-optimizer cannot).

    /usr/bin/python3 tools/weights_only.py runs/phase8/last.pt small.pt
"""
import sys

import torch


def main():
    source, target = sys.argv[1:3]
    ck = torch.load(source)
    average = {k: v.half() if v.dtype.is_floating_point else v for k, v in ck["ema"].items()}
    torch.save({"model": average, "ema": average, "state": ck["state"], "config": ck["config"]}, target)


if __name__ == "__main__":
    main()
