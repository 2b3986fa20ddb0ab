#!/usr/bin/env python3
"""The ship rule's validation part: both validation sets pooled (180 pages a
kind, 360 book pages), from evaluate.py --pages files of a candidate and of
what ships, with the pages that move by more than 0.1 counted beside each
mean. Flat pages must change by --rise at least: by default they may not
fall by more than 0.0001 (the held-out flat pages stand at the issue's
bar, and runs since phase 22 move them by 0.0003 at most; earlier phases
asked a rise of 0.001, given as --rise 0.001); every other kind stay within
--bound.
    /usr/bin/python3 pooled.py --ships val-ships.json,val2-ships.json cand-val.json,cand-val2.json
"""
import argparse
import json

import numpy as np


def pooled(files):
    kinds = {}
    for name in files.split(","):
        with open(name) as f:
            for kind, values in json.load(f).items():
                kinds.setdefault(kind, []).extend(values)
    return {kind: np.array(values) for kind, values in kinds.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("candidate", help="the candidate's --pages files, comma-separated, in the order of --ships")
    ap.add_argument("--ships", required=True, help="what ships' --pages files of the same sets, comma-separated")
    ap.add_argument("--bound", type=float, default=0.003)
    ap.add_argument("--rise", type=float, default=-0.0001)
    args = ap.parse_args()
    ships, now = pooled(args.ships), pooled(args.candidate)
    passes = True
    print("| kind (pages) | ships | candidate | difference | down > 0.1 | up > 0.1 | rule |")
    print("|---|---|---|---|---|---|---|")
    for kind, before in ships.items():
        after = now[kind]
        assert len(after) == len(before), f"{kind}: {len(after)} pages against {len(before)}"
        diff = after - before
        change = after.mean() - before.mean()
        ok = change >= args.rise - 1e-9 if kind == "flat" else change >= -args.bound
        passes &= bool(ok)
        print(f"| {kind} ({len(before)}) | {before.mean():.4f} | {after.mean():.4f} | {change:+.4f} | "
              f"{int((diff < -0.1).sum())} | {int((diff > 0.1).sum())} | {'holds' if ok else 'fails'} |")
    print("passes" if passes else "fails")


if __name__ == "__main__":
    main()
