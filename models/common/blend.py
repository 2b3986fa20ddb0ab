#!/usr/bin/env python3
"""A checkpoint whose weights lie on the line between two of one net: a
fine-tune's start and its end. Part of the way along keeps more of what the
start knew than the end does (a fine-tune on new material forgets some of
the old), while keeping part of what the fine-tune learnt.
    /usr/bin/python3 blend.py START END SHARE OUT.pt
SHARE 0 gives START's weights, 1 END's; OUT keeps END's run state and
configuration (its step), so evaluation and export read it as END."""
import sys

import torch


def blend(start, end, share):
    """Weights (1 - share) * start + share * end; counters (not floating
    point) are END's."""
    if start.keys() != end.keys():
        raise ValueError("the two checkpoints are not of one net")
    return {k: torch.lerp(start[k].float(), v.float(), share).to(v.dtype) if v.dtype.is_floating_point else v.clone()
            for k, v in end.items()}


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    start, end = torch.load(sys.argv[1]), torch.load(sys.argv[2])
    share = float(sys.argv[3])
    if not 0.0 <= share <= 1.0:
        sys.exit("SHARE lies between 0 and 1")
    out = {k: v for k, v in end.items() if k not in ("opt", "rng", "ema")}
    out["model"] = blend(start["model"], end["model"], share)
    out["state"] = dict(end["state"], blend={"start": sys.argv[1], "end": sys.argv[2], "share": share})
    torch.save(out, sys.argv[4])


if __name__ == "__main__":
    main()
