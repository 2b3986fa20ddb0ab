#!/usr/bin/env bash
# Kill test of staged publication; not part of the test suite.
#
# For each format, runs the export benchmark as a child until RUNS children
# (default 500) were killed. Each child puts a 3-page file in place and
# exports a 10-page document over it (BM_ExportOverExisting in
# publication_bench.cpp); it is killed with SIGKILL at a random moment
# within one and a half times the length of an unkilled run. After every
# run the target must be a complete file of 3 or 10 pages:
#   pdf   qpdf --check passes, qpdf --show-npages says 3 or 10
#   tiff  tiffinfo -D reads every directory and strip without a message
#   ofd   the ZIP's checksums hold and Doc_0/Document.xml lists 3 or 10 pages
#
# Usage: doc-fileio/bench/kill_publication.sh [RUNS] [pdf|tiff|ofd ...]
#        doc-fileio/bench/kill_publication.sh --strace
#            system calls of one PDF export (needs strace)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build-bench}
QUILLO_BUILD_DIR=$build QUILLO_CMAKE_ARGS="-DQUILLO_BUILD_BENCHMARKS=ON -DQUILLO_BUILD_TESTS=ON ${QUILLO_CMAKE_ARGS:-}" \
    bash "$root/scripts/build.sh" doc-fileio-bench >/dev/null
bench=$build/bin/doc-fileio-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

suffix_of() { case $1 in pdf) echo pdf ;; tiff) echo tif ;; ofd) echo ofd ;; esac; }

run_child() { # format folder
    QUILLO_PUBLISH_BENCH_DIR=$2 "$bench" --benchmark_filter="^BM_ExportOverExisting/$1/" \
        --benchmark_min_time=0.01 >/dev/null 2>&1
}

# Prints the page count of a complete file, or "bad: <reason>".
pages_of() { # format file
    local format=$1 file=$2 out
    [[ -f "$file" && "$file" != *.missing ]] || { echo "bad: missing"; return; }
    case $format in
    pdf)
        out=$(qpdf --check "$file" 2>&1) || { echo "bad: qpdf --check: ${out##*$'\n'}"; return; }
        qpdf --show-npages "$file"
        ;;
    tiff)
        out=$(tiffinfo -D "$file" 2>&1 >/dev/null) || true
        [ -z "$out" ] || { echo "bad: tiffinfo: ${out%%$'\n'*}"; return; }
        tiffinfo "$file" 2>/dev/null | grep -c '^TIFF Directory at offset'
        ;;
    ofd)
        python3 - "$file" <<'EOF'
import re, sys, zipfile
try:
    with zipfile.ZipFile(sys.argv[1]) as package:
        broken = package.testzip()
        if broken:
            print("bad: damaged entry", broken)
        else:
            document = package.read("Doc_0/Document.xml").decode("utf-8")
            print(len(re.findall(r"<ofd:Page\b", document)))
except Exception as error:
    print("bad:", error)
EOF
        ;;
    esac
}

if [ "${1:-}" = "--strace" ]; then
    command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
    folder=$work/strace
    mkdir -p "$folder"
    run_child pdf "$folder"
    # -y names the file behind each descriptor. The last publication of the
    # run is the 10-page export over the 3-page file.
    QUILLO_PUBLISH_BENCH_DIR=$folder strace -f -y -o "$work/trace" \
        -e trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat \
        "$bench" --benchmark_filter='^BM_ExportOverExisting/pdf/' --benchmark_min_time=0.01 >/dev/null 2>&1
    grep -E "quillo-(stage|backup)|export\.pdf|$folder>" "$work/trace" | grep -v -- '-1 ENOENT' | tail -n 12
    exit 0
fi

runs=${1:-500}
shift || true
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(pdf tiff ofd)

status=0
for format in "${formats[@]}"; do
    folder=$work/$format
    mkdir -p "$folder"
    target=$folder/export.$(suffix_of "$format")
    # The length of an unkilled run: the shortest of three, since the first
    # start of a program is slow (cold caches) and would stretch the window.
    span_ms=
    for _ in 1 2 3; do
        start=$(date +%s%N)
        run_child "$format" "$folder"
        took=$((($(date +%s%N) - start) / 1000000))
        [ -n "$span_ms" ] && [ "$span_ms" -le "$took" ] || span_ms=$took
    done
    [ "$(pages_of "$format" "$target")" = 10 ] || { echo "$format: an unkilled run did not leave 10 pages" >&2; exit 1; }

    # Runs that end before their kill moment do not count: the loop goes on
    # until RUNS children were killed. What each run left is copied aside
    # and checked at the end, several at a time (qpdf --check alone takes
    # seconds per file), three at a time so the machine stays usable.
    snapshots=$work/$format-runs
    mkdir -p "$snapshots"
    finished=0 killed=0
    while [ "$killed" -lt "$runs" ]; do
        QUILLO_PUBLISH_BENCH_DIR=$folder "$bench" --benchmark_filter="^BM_ExportOverExisting/$format/" \
            --benchmark_min_time=0.01 >/dev/null 2>&1 &
        child=$!
        # Up to half again an unkilled run: a loaded machine runs slower
        # than the calibration, and the end of the run must be covered too.
        delay=$(((RANDOM << 15 | RANDOM) % (span_ms * 3 / 2 + 1)))
        sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
        kill -KILL "$child" 2>/dev/null || true
        # 128 + 9 when the signal ended it; a child that had already exited
        # (even if not yet reaped) reports its own status.
        code=0
        wait "$child" 2>/dev/null || code=$?
        if [ "$code" -eq 137 ]; then killed=$((killed + 1)); else finished=$((finished + 1)); fi
        run=$((killed + finished))
        cp "$target" "$snapshots/$run-after-${delay}ms" 2>/dev/null || : >"$snapshots/$run-after-${delay}ms.missing"
        [ $((run % 50)) -ne 0 ] || echo "$format: $killed killed, $finished finished" >&2
    done
    export -f pages_of
    results=$(find "$snapshots" -type f -print0 |
        xargs -0 -P 3 -I{} bash -c 'echo "$(basename "$2") $(pages_of "$1" "$2")"' _ "$format" {})
    three=$(grep -c ' 3$' <<<"$results" || true)
    ten=$(grep -c ' 10$' <<<"$results" || true)
    bad=$(grep -vcE ' (3|10)$' <<<"$results" || true)
    grep -vE ' (3|10)$' <<<"$results" >&2 || true
    leftovers=$(find "$folder" -maxdepth 1 -name '*.quillo-*' | wc -l)
    echo "$format: killed=$killed finished-before-the-kill=$finished span=${span_ms}ms" \
        "3-pages=$three 10-pages=$ten damaged=$bad leftovers-now=$leftovers"
    [ "$bad" -eq 0 ] || status=1
done
exit $status
