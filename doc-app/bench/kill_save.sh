#!/usr/bin/env bash
# Kill test of the overwrite save; not part of the test suite (CI runs a few
# kills in SaveKill.AKilledSaveLeavesTheOldFileOrTheCompleteNewOne).
#
# RUNS times (default 100), a child saves over a PDF again and again and is
# killed with SIGKILL at a random moment of its saves:
#   gateway (default): it opens a 3-page PDF, turns page 2 and saves through
#     the workspace output gateway (SaveKillChild in
#     doc-app/tests/save_kill_test.cpp);
#   facade: it opens a 10-page A4 PDF at 150 dpi in the edit workspace
#     facade, and before each save moves the first page to the end; every
#     other save goes over the old file put back (FacadeSaveKillChild).
# After every kill:
#   - the target is byte for byte the old file or one of the complete new
#     files the child was about to publish (their SHA-256 are in a ledger),
#   - qpdf --check passes and the file has all its pages,
#   - nothing but the target is visible in its folder (stage files and
#     backups are hidden, and later runs clear what a killed one left).
#
# Usage: doc-app/bench/kill_save.sh [RUNS] [MAX_DELAY_MS] [gateway|facade]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}
QUILLO_BUILD_DIR=$build bash "$root/scripts/build.sh" doc-app-tests >/dev/null
tests=$build/tests/doc-app-tests
runs=${1:-100}
max_delay=${2:-1500}
case ${3:-gateway} in
gateway) child_filter='SaveKillChild.*' page_count=3 media_box='144 201.6' ;;
facade) child_filter='FacadeSaveKillChild.*' page_count=10 media_box='595 842' ;;
*) echo "unknown child: $3 (gateway or facade)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/docs
mkdir -p "$folder"

# The old file: blank pages in a minimal valid PDF that qpdf --check accepts.
python3 - "$work/old.pdf" "$page_count" "$media_box" <<'PY'
import sys
count, box = int(sys.argv[2]), sys.argv[3]
objs = []
def add(s): objs.append(s)
add("<< /Type /Catalog /Pages 2 0 R >>")
kids = " ".join(f"{3 + i} 0 R" for i in range(count))
add(f"<< /Type /Pages /Kids [{kids}] /Count {count} >>")
for _ in range(count):
    add(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {box}] >>")
out = b"%PDF-1.4\n"
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += f"{i} 0 obj\n{body}\nendobj\n".encode()
xref = len(out)
out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
for off in offsets:
    out += f"{off:010d} 00000 n \n".encode()
out += f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(sys.argv[1], "wb").write(out)
PY
old_hash=$(sha256sum "$work/old.pdf" | cut -d' ' -f1)
ledger=$work/published.sha256
: >"$ledger"

old=0 new=0 bad=0
for ((i = 1; i <= runs; i++)); do
    QUILLO_SAVE_KILL_DIR=$folder "$tests" --gtest_filter="$child_filter" >"$work/child.out" 2>&1 &
    child=$!
    for ((w = 0; w < 3000; w++)); do
        grep -q ready "$work/child.out" 2>/dev/null && break
        kill -0 "$child" 2>/dev/null || break
        sleep 0.01
    done
    delay=$(((RANDOM << 15 | RANDOM) % (max_delay + 1)))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if ! kill -KILL "$child" 2>/dev/null; then
        # It ended on its own: this run tested nothing.
        bad=$((bad + 1))
        echo "run $i: the child ended before it was killed:" >&2
        grep -vE '^\[(PERF|Pdfium)' "$work/child.out" | tail -5 >&2
    fi
    wait "$child" 2>/dev/null || true

    target=$folder/doc.pdf
    hash=$(sha256sum "$target" 2>/dev/null | cut -d' ' -f1 || echo missing)
    visible=$(find "$folder" -maxdepth 1 -type f ! -name '.*' ! -name doc.pdf | wc -l)
    pages=$(qpdf --show-npages "$target" 2>/dev/null || echo 0)
    if ! qpdf --check "$target" >/dev/null 2>&1 || [ "$pages" != "$page_count" ] || [ "$visible" != 0 ]; then
        bad=$((bad + 1))
        echo "run $i (killed after ${delay} ms): pages=$pages visible-extra=$visible" >&2
    elif [ "$hash" = "$old_hash" ]; then
        old=$((old + 1))
    elif grep -qx "$hash" "$ledger"; then
        new=$((new + 1))
    else
        bad=$((bad + 1))
        echo "run $i (killed after ${delay} ms): neither the old file nor a published one" >&2
        cp "$target" "$build/kill-save-$i.bad.pdf" 2>/dev/null || true
    fi
done
hidden=$(find "$folder" -maxdepth 1 -name '.*' -type f | wc -l)
echo "runs=$runs old=$old new=$new damaged=$bad hidden-leftovers-now=$hidden"
[ "$bad" -eq 0 ]
