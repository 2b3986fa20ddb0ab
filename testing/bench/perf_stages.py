"""Where an export's time went, from the stage lines QUILLO_PERF_LOG=1 prints,
for the benchmark scripts.

Usage: perf_stages.py PAGES LOG [LOG ...]
Sums each stage's elapsedMs (and cpuMs, printed with QUILLO_PERF_CPU=1) over
a run's log and divides by its pages, then averages the logs given (runs of
one build). A stage is named by its id alone: a stage run on a worker thread
logs with no indent, and the same id at any depth adds up. Pages read at once
overlap, so the wall figures are summed over the workers, not the run's own
wall time; cpuMs is the process's, so it counts the other pages' work done
meanwhile too. A total of pieces (the line loop's .infer) adds up the time of
every thread that ran one. Stages under 1 ms a page are left out.
"""
import re
import sys

STAGE = re.compile(r"\[perf\] *stage=(\S+) elapsedMs=([\d.]+)(?: cpuMs=([\d.]+))?")


def stages_of(path):
    """{stage id: [calls, wall ms, cpu ms]} summed over one log."""
    totals = {}
    with open(path, encoding="utf-8", errors="replace") as file:
        for line in file:
            match = STAGE.search(line)
            if not match:
                continue
            entry = totals.setdefault(match.group(1), [0, 0.0, 0.0])
            entry[0] += 1
            entry[1] += float(match.group(2))
            entry[2] += float(match.group(3) or 0.0)
    return totals


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    pages = int(argv[1])
    runs = [stages_of(path) for path in argv[2:]]
    names = sorted({name for run in runs for name in run},
                   key=lambda name: -sum(run.get(name, [0, 0.0, 0.0])[1] for run in runs))
    print("%-52s %8s %10s %10s" % ("stage (mean of %d runs)" % len(runs), "calls/pg", "ms/page", "cpu ms/pg"))
    for name in names:
        calls, wall, cpu = (sum(run.get(name, [0, 0.0, 0.0])[k] for run in runs) / len(runs) / pages for k in range(3))
        if wall < 1.0:
            continue
        print("%-52s %8.1f %10.1f %10s" % (name, calls, wall, "%.1f" % cpu if cpu > 0 else "-"))


if __name__ == "__main__":
    main(sys.argv)
