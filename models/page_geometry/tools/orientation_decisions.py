#!/usr/bin/env python3
"""Compares two decisions files of BM_OrientationShots (doc-imaging-bench),
the same shots through two builds: per kind, how many shots each turned
upright (n, share, se), the paired change in that share (se), the shots
whose turn changed, how far the confidences moved, and the mean
milliseconds of each.
    /usr/bin/python3 tools/orientation_decisions.py before.tsv after.tsv"""
import collections
import math
import sys


def read(path):
    return {(r[0], r[1]): r for r in (line.rstrip("\n").split("\t") for line in open(path) if line.strip())}


def main():
    before, after = read(sys.argv[1]), read(sys.argv[2])
    kinds = collections.defaultdict(list)
    changed = []
    moved = []
    for key in sorted(before.keys() & after.keys()):
        a, b = before[key], after[key]
        name, turn, right = a[0], a[1], int(a[2])
        ok_a, ok_b = int(a[3]) == right, int(b[3]) == right
        kinds[name.split("_")[0]].append((ok_a, ok_b, float(a[5]), float(b[5])))
        moved.append(abs(float(a[4]) - float(b[4])))
        if a[3] != b[3]:
            verdict = "better" if ok_b and not ok_a else "worse" if ok_a and not ok_b else "same verdict"
            changed.append(f"{name} turned {turn}: right {right}, before {a[3]} ({float(a[4]):.2f}), "
                           f"after {b[3]} ({float(b[4]):.2f}) {verdict}")

    def share(v):
        n = len(v)
        p = sum(v) / n
        return f"{sum(v)}/{n} {100 * p:.1f} % ({100 * math.sqrt(p * (1 - p) / n):.1f})"

    def change(v):
        d = [int(y) - int(x) for x, y, _, _ in v]
        n = len(d)
        mean = sum(d) / n
        se = math.sqrt(sum((x - mean) ** 2 for x in d) / (n - 1) / n) if n > 1 else 0.0
        return f"{100 * mean:+.1f} ({100 * se:.1f})"

    print("| kind | before | after | change (se) | ms before | ms after |")
    print("|---|---|---|---|---|---|")
    everything = []
    for kind in sorted(kinds) + ["all"]:
        v = everything if kind == "all" else kinds[kind]
        if kind != "all":
            everything.extend(v)
        print(f"| {kind} | {share([x[0] for x in v])} | {share([x[1] for x in v])} | {change(v)} | "
              f"{sum(x[2] for x in v) / len(v):.0f} | {sum(x[3] for x in v) / len(v):.0f} |")
    print(f"\nconfidence moved on {sum(m > 1e-4 for m in moved)} of {len(moved)}, at most {max(moved):.4f}")
    print(f"{len(changed)} turns changed:")
    for line in changed:
        print(" ", line)


if __name__ == "__main__":
    main()
