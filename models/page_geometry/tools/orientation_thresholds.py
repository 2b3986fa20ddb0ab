#!/usr/bin/env python3
"""Scores, from one decisions file of BM_OrientationShots (doc-imaging-bench,
which records the views' vote and the line check's answer on every shot),
the vote under which the page's lines are asked: for each threshold (0 is
the views alone, above 1 the lines always) how many shots end upright
(n, share, se), the paired change against the threshold the program uses (0.65)
(se, better and worse), how often the lines are asked and the mean
milliseconds of the decision; and of the wrong decisions, how many keep
the shot as it came and how many turn it the wrong way. Then, at the
current threshold, the vote from which the views' turn stands where the
lines find nothing clear (fewer than four pieces read as the vote turns the
shot, none of the line check's rules deciding), per kind: a file recorded
before that rule holds the lines' answer as "kept as it came" (0, 0) there,
one recorded after it the views' own answer above the vote the program
uses (0.40); either scores every vote at or below that from the same file.
    /usr/bin/python3 tools/orientation_thresholds.py decisions.tsv [current]"""
import math
import re
import sys

THRESHOLDS = [0.0, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 1.01]
KEEP_FROM = [0.0, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 1.01]


def read(path):
    rows = []
    for line in open(path):
        if not line.strip():
            continue
        r = line.rstrip("\n").split("\t")
        rows.append({"name": r[0], "right": int(r[2]), "angle": int(r[3]),
                     "views": int(r[6]), "vconf": float(r[7]), "vms": float(r[8]),
                     "lines": int(r[9]), "lconf": float(r[10]), "lms": float(r[11]),
                     "detail": r[12] if len(r) > 12 else ""})
    return rows


def found_nothing(row):
    """Whether the line check found nothing clear: its answer is the shot as
    it came, or the views' own, with fewer than four pieces read."""
    m = re.search(r"textlines=(\d+)/(\d+)", row["detail"])
    few = m is not None and int(m.group(1)) + int(m.group(2)) < 4
    kept = row["lines"] == 0 and row["lconf"] == 0.0
    return few and (kept or (row["lines"] == row["views"] and row["lconf"] == row["vconf"]))


def decide(row, threshold, keep_from=None):
    asked = row["vconf"] < threshold
    if not asked:
        return row["views"], asked
    if keep_from is not None and found_nothing(row):
        return (row["views"] if row["vconf"] >= keep_from else 0), asked
    return row["lines"], asked


def share(ok):
    n = len(ok)
    p = sum(ok) / n
    return f"{sum(ok)}/{n} {100 * p:.1f} % ({100 * math.sqrt(p * (1 - p) / n):.1f})"


def paired(base, other):
    d = [int(b) - int(a) for a, b in zip(base, other)]
    n = len(d)
    mean = sum(d) / n
    se = math.sqrt(sum((x - mean) ** 2 for x in d) / (n - 1) / n)
    return f"{100 * mean:+.1f} ({100 * se:.1f}) | {d.count(1)} | {d.count(-1)}"


def label(t):
    return "views only" if t <= 0 else "lines always" if t > 1 else f"{t:.2f}"


def main():
    rows = read(sys.argv[1])
    current = float(sys.argv[2]) if len(sys.argv) > 2 else 0.65
    recorded = sum(decide(r, current)[0] != r["angle"] for r in rows)
    print(f"n = {len(rows)}; decisions differing from the recorded ones at {current}: {recorded}\n")
    base = [decide(r, current)[0] == r["right"] for r in rows]
    print(f"| lines asked below | right (se) | change vs {current} (paired se) | better | worse | asked | ms |")
    print("|---|---|---|---|---|---|---|")
    for t in THRESHOLDS:
        out = [decide(r, t) for r in rows]
        ok = [a == r["right"] for (a, _), r in zip(out, rows)]
        asked = sum(x for _, x in out)
        ms = sum(r["vms"] + (r["lms"] if x else 0) for (_, x), r in zip(out, rows)) / len(rows)
        print(f"| {label(t)} | {share(ok)} | {paired(base, ok)} | {asked} ({100 * asked / len(rows):.0f} %) | {ms:.0f} |")

    for t in sorted({0.0, current, 1.01}):
        wrong = [(decide(r, t)[0], r) for r in rows if decide(r, t)[0] != r["right"]]
        kept = sum(a == 0 for a, _ in wrong)
        print(f"\n{label(t)}: {len(wrong)} wrong, kept as they came {kept}, turned the wrong way {len(wrong) - kept}")
        by_kind = {}
        for a, r in wrong:
            k = by_kind.setdefault(r["name"].split("_")[0], [0, 0])
            k[0 if a == 0 else 1] += 1
        print("  by kind (kept, turned wrongly): " + ", ".join(f"{k} {v[0]}+{v[1]}" for k, v in sorted(by_kind.items())))

    if not any(r["detail"] for r in rows):
        return
    nothing = sum(r["vconf"] < current and found_nothing(r) for r in rows)
    print(f"\nlines asked below {current}: {nothing} found nothing clear; their views' turn kept from a vote of")
    kinds = sorted({r["name"].split("_")[0] for r in rows})
    print("| from | right (se) | change (paired se) | better | worse | " + " | ".join(kinds) + " |")
    print("|---|---|---|---|---|" + "---|" * len(kinds))
    for keep in KEEP_FROM:
        ok = [decide(r, current, keep)[0] == r["right"] for r in rows]
        per = []
        for k in kinds:
            idx = [i for i, r in enumerate(rows) if r["name"].startswith(k + "_")]
            change = paired([base[i] for i in idx], [ok[i] for i in idx]).split(" | ")[0]
            per.append(f"{sum(ok[i] for i in idx)}/{len(idx)}, {change}")
        print(f"| {'never' if keep > 1 else f'{keep:.2f}'} | {share(ok)} | {paired(base, ok)} | " + " | ".join(per) + " |")


if __name__ == "__main__":
    main()
