#!/usr/bin/env python3
"""The cell detector's boxes through the program's grid steps on the table's
rules and ink (the steps the program runs after the detector, in its order,
built here from cells_along_rules.cpp against the program's build): cell F1
at IoU 0.5 and tables with every cell right, before and after, on the
held-out tables of each style.
    /usr/bin/python3 rules_grid.py [--build ../../build] [--tables 100] [--seed S] [runs/last.pt]
"""
import argparse
import os
import subprocess
import sys
import tempfile

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "common"))
from data import heldout  # noqa: E402
from detector import match, scores  # noqa: E402
from export import exported, kept_rows  # noqa: E402
from program_build import driver  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    parser.add_argument("--tables", type=int, default=100)
    parser.add_argument("--seed", type=int)
    parser.add_argument("checkpoint", nargs="?", default=os.path.join(HERE, "runs", "last.pt"))
    args = parser.parse_args()
    model = exported(args.checkpoint)
    with tempfile.TemporaryDirectory() as work:
        tool = subprocess.Popen([driver(os.path.abspath(args.build), work, "cells_along_rules", HERE)],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        for style in ("ruled", "partial", "unruled"):
            before, after = np.zeros(3), np.zeros(3)
            whole = [0, 0]
            draws = heldout(args.tables, style, *([args.seed] if args.seed is not None else []))
            for k, (img, cells) in enumerate(draws):
                rows = kept_rows(model, img)
                path = os.path.join(work, f"{style}{k}.png")
                cv2.imwrite(path, img if img.ndim == 3 else cv2.cvtColor(img, cv2.COLOR_GRAY2BGR))
                tool.stdin.write(f"{path} {len(rows)}\n" + "".join(f"{r[2]} {r[3]} {r[4]} {r[5]}\n" for r in rows))
                tool.stdin.flush()
                count = int(tool.stdout.readline())
                out = np.array([[float(v) for v in tool.stdout.readline().split()] for _ in range(count)])
                out = out.reshape(-1, 4)
                a, b = match(rows[:, 2:6], cells), match(out, cells)
                before += [a, len(rows), len(cells)]
                after += [b, len(out), len(cells)]
                whole[0] += int(a == len(cells) == len(rows))
                whole[1] += int(b == len(cells) == len(out))
            print(style, "net", scores(*before), "all cells right", whole[0], "| program",
                  scores(*after), "all cells right", whole[1])
        tool.stdin.close()
        tool.wait()


if __name__ == "__main__":
    main()
