#!/usr/bin/env python3
"""Scores the decisions file of BM_OrientationShots (doc-imaging-bench):
per kind, how many shots each decision turned upright (n, share, se), the
shots whose verdict changed between the whole-shot decision and page
geometry's, and the mean milliseconds of each.
    /usr/bin/python3 tools/orientation_decisions.py decisions.tsv [whole.tsv]
A file run without the whole-shot decision (QUILLO_ORIENTATION_WHOLE=0)
takes it from whole.tsv, a run of the same shots."""
import collections
import math
import sys


def main():
    rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.strip()]
    if len(sys.argv) > 2:
        base = {(r[0], r[1]): r for r in (line.rstrip("\n").split("\t") for line in open(sys.argv[2]) if line.strip())}
        rows = [base[(r[0], r[1])][:6] + r[6:] for r in rows if (r[0], r[1]) in base]
    kinds = collections.defaultdict(list)
    changed = []
    for name, turn, right, a, ca, ma, b, cb, mb, applied in rows:
        kind = name.split("_")[0]
        ok_a, ok_b = int(a) == int(right), int(b) == int(right)
        kinds[kind].append((ok_a, ok_b, float(ma), float(mb)))
        if int(a) != int(b):
            changed.append(f"{name} turned {turn}: right {right}, whole shot {a} ({float(ca):.2f}), "
                           f"page {b} ({float(cb):.2f}) {'better' if ok_b else 'worse' if ok_a else 'both wrong'}")

    def share(v):
        n = len(v)
        p = sum(v) / n
        return f"{sum(v)}/{n} {100 * p:.1f} % ({100 * math.sqrt(p * (1 - p) / n):.1f})"

    print("| kind | whole shot | page area | ms whole | ms page |")
    print("|---|---|---|---|---|")
    everything = []
    for kind in sorted(kinds) + ["all"]:
        v = everything if kind == "all" else kinds[kind]
        if kind != "all":
            everything.extend(v)
        print(f"| {kind} | {share([x[0] for x in v])} | {share([x[1] for x in v])} | "
              f"{sum(x[2] for x in v) / len(v):.0f} | {sum(x[3] for x in v) / len(v):.0f} |")
    print(f"\n{len(changed)} changed:")
    for line in changed:
        print(" ", line)


if __name__ == "__main__":
    main()
