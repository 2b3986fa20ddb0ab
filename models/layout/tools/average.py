#!/usr/bin/env python3
"""The mean of checkpoints' weights, written as a checkpoint of the first's
step and state: every floating tensor of the model and of its weight average
is averaged, the counters are the first's. For saves of one run or of runs from
one start, where a mean of weights can sit between their trade-offs.
    /usr/bin/python3 average.py out.pt first.pt second.pt ...
"""
import sys

import torch


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    out, paths = argv[1], argv[2:]
    checkpoints = [torch.load(path) for path in paths]
    first = checkpoints[0]
    for key in ("model", "ema"):
        if key not in first:
            continue
        for name, tensor in first[key].items():
            if tensor.is_floating_point():
                first[key][name] = sum(c[key][name] for c in checkpoints) / len(checkpoints)
    torch.save(first, out)
    print(out, "from steps", [c["state"]["step"] for c in checkpoints])


if __name__ == "__main__":
    main(sys.argv)
