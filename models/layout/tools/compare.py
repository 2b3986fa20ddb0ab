#!/usr/bin/env python3
"""evaluate.py's figures of several graphs side by side, per set, per
group and per label, each recall and precision with its count and standard
error √(p(1−p)/n); a last column gives the difference of the last file from
the first and the error of that difference (the two errors combined, as if
the graphs' hits were independent: they score the same pages, so the error
is an upper bound).
    /usr/bin/python3 tools/compare.py base.json other.json [...]"""
import json
import math
import sys

NAMES = {5: "formula", 6: "doc title", 7: "caption", 8: "footer", 12: "header", 14: "image", 16: "page number",
         17: "heading", 20: "seal", 21: "table", 22: "text"}


def error(p, n):
    return math.sqrt(p * (1 - p) / n) if n else float("nan")


def cell(score, what):
    """(p, n) of recall over true boxes or precision over predicted ones."""
    return score[what], score["truth" if what == "recall" else "predicted"]


def rows(result):
    """(name, score) of the groups and labels of one set's result."""
    for group in ("text_blocks", "tables"):
        if group in result:
            yield group, result[group]
    for label, score in sorted(result.get("per_label", {}).items(), key=lambda kv: int(kv[0])):
        yield NAMES.get(int(label), label), score


def main():
    results = []
    for path in sys.argv[1:]:
        with open(path) as f:
            results.append(json.load(f))
    sets = [k for k, v in results[0].items() if isinstance(v, dict) and "text_blocks" in v]
    for key in sets:
        print(f"\n## {key}")
        print("| | " + " | ".join(f"{p} recall / precision" for p in sys.argv[1:]) + " | difference |")
        print("|---" * (len(results) + 2) + "|")
        for name, first in rows(results[0][key]):
            out = []
            cells = []
            for r in results:
                score = dict(rows(r.get(key, {}))).get(name)
                if score is None:
                    out.append("—")
                    cells.append(None)
                    continue
                cells.append(score)
                rec, prec = cell(score, "recall"), cell(score, "precision")
                out.append(f"{100 * rec[0]:.1f} ± {100 * error(*rec):.1f} (n {rec[1]}) / "
                           f"{100 * prec[0]:.1f} ± {100 * error(*prec):.1f} (n {prec[1]})")
            diff = "—"
            if cells[0] is not None and cells[-1] is not None and len(cells) > 1:
                parts = []
                for what in ("recall", "precision"):
                    (p0, n0), (p1, n1) = cell(cells[0], what), cell(cells[-1], what)
                    if n0 and n1:
                        parts.append(f"{100 * (p1 - p0):+.1f} ± {100 * math.hypot(error(p0, n0), error(p1, n1)):.1f}")
                    else:
                        parts.append("—")
                diff = " / ".join(parts)
            print(f"| {name} | " + " | ".join(out) + f" | {diff} |")


if __name__ == "__main__":
    main()
