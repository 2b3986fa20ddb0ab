#!/usr/bin/env python3
"""How fast each target learns bends: the same network and loss as
train.py, for a few hundred steps, either on eight fixed curled pages
(memorising: can it fit them at all, and how soon) or on the first bank
shards, scored on a later shard it never saw. Prints, every 50 steps, the
bend error (mean absolute error of the displacement's slopes) as a share
of the identity's.
    /usr/bin/python3 tools/target_probe.py {memorise,learn} {slope,field} [steps] [lr]
"""
import os
import sys
import time

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common"))
import data  # noqa: E402
import train  # noqa: E402
from net import build, slopes_of  # noqa: E402


def curled_pages(n=8):
    rng = np.random.default_rng(4242)
    pool = data.pool()
    got = [data.sample(rng, pool, "curl") for _ in range(n)]
    x = torch.from_numpy(data.rgba([g["x"] for g in got]))
    res = torch.from_numpy(np.stack([data.forward(g["d"], 80) - data.forward(None, 80) for g in got]))
    return x, res.permute(0, 3, 1, 2).contiguous()


def bend_share(net, x, res):
    """The network's bend error over the identity's on (x, res)."""
    truth = slopes_of(train.label_points(res))
    with torch.no_grad():
        net.eval()
        got = slopes_of(net.coarse(x)[0])
        net.train()
    return (float((got - truth).abs().mean() / truth.abs().mean()),
            float((got - truth).square().mean().sqrt() / truth.square().mean().sqrt()))


def main():
    mode, target = sys.argv[1], sys.argv[2]
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    lr = float(sys.argv[4]) if len(sys.argv) > 4 else 2e-3
    torch.manual_seed(train.SEED)
    torch.set_num_threads(int(os.environ.get("PROBE_THREADS", "2")))
    # PROBE_ORIENT=1: the ink-orientation channels beside the picture.
    net = build({"target": target, "orient": os.environ.get("PROBE_ORIENT") == "1"})
    opt = torch.optim.AdamW(net.parameters(), lr=lr, weight_decay=1e-4)
    if mode == "memorise":
        fixed = curled_pages()
        batches, held = (lambda step: fixed), fixed
    else:
        bank = train.Bank(5)
        later = train.Bank(1, first=5)
        batches = lambda step: bank.batch(step, 12)  # noqa: E731
        held = [torch.cat(t) for t in zip(*[later.batch(10_000 + i, 20) for i in range(3)])]
    start = time.time()
    for step in range(1, steps + 1):
        for g in opt.param_groups:
            g["lr"] = lr * min(1.0, step / 50)
        loss, _ = train.loss_of(net, *batches(step))
        opt.zero_grad()
        loss.backward()
        opt.step()
        if step % 50 == 0:
            mean, rms = bend_share(net, *held)
            print(f"{mode} {target} step {step}: bend error {mean:.3f} of the identity's (rms {rms:.3f}) "
                  f"({time.time() - start:.0f} s)", flush=True)


if __name__ == "__main__":
    main()
