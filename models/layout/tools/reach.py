#!/usr/bin/env python3
"""Writes a checkpoint of the net with the longer reach of its deepest stage
(detector.Reach) added, for a run to resume from: the weights, the
optimiser state of every old weight, the weight average and the step carry
on, and the reach starts at zero, so the net computes exactly what the
source computes; checked on held-out pages before writing.
    /usr/bin/python3 reach.py runs/last.pt runs/s18/last.pt
"""
import os
import sys

import numpy as np
import torch

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the model's folder, above tools/
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import CLASSES, generated_heldout  # noqa: E402
from detector import WIDTHS, DetNet  # noqa: E402

PAGES = 4


def nets(ck):
    config = ck["config"]
    widths = config.get("widths") or WIDTHS
    return (DetNet(len(CLASSES), widths, fine=config["fine"]),
            DetNet(len(CLASSES), widths, fine=config["fine"], reach=True))


def with_reach(weights, new):
    """The new net's state with `weights` in every tensor they name."""
    state = new.state_dict()
    missing = [k for k in state if k not in weights]
    assert all(k.startswith("reach.") for k in missing), missing
    for k, v in weights.items():
        state[k] = v.clone()
    return state


def moved_optimiser(opt_state, old, new):
    """The optimiser state keyed by the new net's parameter order (the reach
    sits among the old layers); the reach's own parameters start without
    moments, as AdamW starts any."""
    index = {name: i for i, (name, _) in enumerate(new.named_parameters())}
    names = [name for name, _ in old.named_parameters()]
    assert len(opt_state["param_groups"]) == 1
    group = dict(opt_state["param_groups"][0], params=list(range(len(index))))
    return {"state": {index[names[i]]: s for i, s in opt_state["state"].items()}, "param_groups": [group]}


@torch.no_grad()
def largest_difference(old, new, side):
    """Largest difference of heat logits and of box sides between the two
    nets on held-out generated pages, at the side the net trains at."""
    import cv2
    worst = [0.0, 0.0]
    for img, _ in generated_heldout(PAGES):
        x = cv2.resize(img, (side, side), interpolation=cv2.INTER_AREA).astype(np.float32) / 255.0
        x = torch.from_numpy(x.transpose(2, 0, 1)[None].copy())
        for a, b, i in zip(old(x), new(x), range(2)):
            worst[i] = max(worst[i], float((a - b).abs().max()))
    return worst


def main():
    source, target = sys.argv[1], sys.argv[2]
    ck = torch.load(source)
    if ck["config"].get("reach"):
        raise SystemExit(f"{source} has the reach already")
    old, new = nets(ck)
    out = dict(ck)
    out["model"] = with_reach(ck["model"], new)
    if "ema" in ck:
        out["ema"] = with_reach(ck["ema"], new)
    if "opt" in ck:
        out["opt"] = moved_optimiser(ck["opt"], old, new)
    out["config"] = dict(ck["config"], reach=True)
    out["state"] = dict(ck["state"], reach={"from": os.path.basename(source), "step": ck["state"]["step"]})
    for key in ("model", "ema"):
        if key not in ck:
            continue
        old.load_state_dict(ck[key])
        new.load_state_dict(out[key])
        heat, sides = largest_difference(old.eval(), new.eval(), ck["config"]["side"])
        print(f"{key}: largest difference of heat logits {heat}, of box sides {sides} on {PAGES} pages")
        if heat or sides:
            raise SystemExit("the net with the reach does not compute what the source computes")
    # The optimiser state must load into an optimiser over the new net.
    if "opt" in out:
        torch.optim.AdamW(new.parameters(), lr=1e-4, weight_decay=1e-4).load_state_dict(out["opt"])
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    torch.save(out, target)
    print(f"{target}: step {ck['state']['step']}, {sum(p.numel() for p in new.parameters())} parameters "
          f"({sum(p.numel() for p in old.parameters())} before)")


if __name__ == "__main__":
    main()
