#!/usr/bin/env bash
# Text recognition of A4 pages beside Tesseract 5 on the same files and
# cores; not part of the test suite.
#
# The page set: the three generated sample pages (a Chinese and English
# invoice, an English report, a Chinese contract fed in askew; Noto Sans SC)
# and six pages of PDFs this program was never tuned on, rendered at 300 dpi
# with pdftoppm: two of the gnuplot manual and one of the libtasn1 manual
# (Computer Modern, typewriter), one of the shared MIME-info database's
# reference,
# and two of the Simplified Chinese debmake guide (a Ming face beside
# Liberation Serif). Their truth is pdftotext's text; the generated pages'
# is the text they were drawn with.
#
# Ours is the editor's recognition (BM_OcrPageSet in ocr_page_set_bench.cpp:
# engine loaded once, each page decoded from its file and recognised);
# Tesseract runs once per page with -l eng, or chi_sim+eng on the pages with
# Chinese. Both are timed over the whole set on the pinned cores and on the
# whole machine, taking turns so that both see the machine's other load
# alike, the fastest of REPEATS runs each; the character error rate is
# over all pages with white space left out, and each run's text must equal
# the first's.
#
# With --overlap both keep two pages in flight: ours BM_OverlappedOcrPageSet
# (the next page decoded and searched for text while the lines of the one
# before are read), Tesseract two processes at a time with half the cores'
# OpenMP threads each (with all of them each, the two spin against each
# other for many times as long).
#
# Usage: doc-recognition/bench/ocr_vs_tesseract.sh [--cores=CORES] [--repeats=N] [--overlap]
#        (default 0-3 and 3; scripts/bench.sh ocr_vs_tesseract runs it too). Installs Tesseract with its English and
#        Simplified Chinese data, poppler-utils and the documentation
#        packages the pages come from when they are missing (Debian packages).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}
cores=0-3
repeats=3
ours_bench=BM_OcrPageSet
in_flight=1
for argument in "$@"; do
    case $argument in
    --cores=*) cores=${argument#--cores=} ;;
    --repeats=*) repeats=${argument#--repeats=} ;;
    --overlap) ours_bench=BM_OverlappedOcrPageSet in_flight=2 ;;
    *) echo "unknown argument $argument" >&2; exit 2 ;;
    esac
done

need=()
command -v tesseract >/dev/null || need+=(tesseract-ocr)
for data in eng chi_sim; do
    [ -f "/usr/share/tesseract-ocr/5/tessdata/$data.traineddata" ] || need+=("tesseract-ocr-${data//_/-}")
done
command -v pdftoppm >/dev/null || need+=(poppler-utils)
# The shared MIME-info reference is the one PDF its package ships.
mime_pdf() { compgen -G '/usr/share/doc/shared-mime-info/shared-mime-info-*.pdf' | head -n 1; }
for file in gnuplot-doc:/usr/share/doc/gnuplot/gnuplot.pdf libtasn1-doc:/usr/share/doc/libtasn1-doc/libtasn1.pdf \
    "shared-mime-info:$(mime_pdf)" debmake-doc:/usr/share/doc/debmake-doc/debmake-doc.zh-cn.pdf; do
    [ -f "${file#*:}" ] || need+=("${file%%:*}")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# QUILLO_OCR_BENCH may name another build's benchmark program (an older
# commit's, to compare); otherwise this tree's is built.
bench=${QUILLO_OCR_BENCH:-}
if [ -z "$bench" ]; then
    QUILLO_BUILD_DIR=$build QUILLO_CMAKE_ARGS="-DQUILLO_BUILD_BENCHMARKS=ON ${QUILLO_CMAKE_ARGS:-}" \
        bash "$root/scripts/build.sh" doc-recognition-bench >/dev/null
    bench=$build/bin/doc-recognition-bench
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=$work/pages
mkdir -p "$pages"

debmake=/usr/share/doc/debmake-doc/debmake-doc.zh-cn.pdf
for entry in gnuplot-21:/usr/share/doc/gnuplot/gnuplot.pdf:21 gnuplot-22:/usr/share/doc/gnuplot/gnuplot.pdf:22 \
    libtasn1-8:/usr/share/doc/libtasn1-doc/libtasn1.pdf:8 \
    "mime-3:$(mime_pdf):3" \
    debmake-zh-12:$debmake:12 debmake-zh-15:$debmake:15; do
    IFS=: read -r name pdf page <<<"$entry"
    pdftoppm -r 300 -png -f "$page" -l "$page" -singlefile "$pdf" "$pages/$name"
    pdftotext -f "$page" -l "$page" "$pdf" "$pages/$name.truth.txt"
done
# The bench writes the generated pages beside them.
QUILLO_OCR_PAGE_SET=$pages "$bench" --benchmark_filter=BM_OcrPageSet >/dev/null 2>&1
count=$(find "$pages" -name '*.png' | wc -l)

language() { case $1 in invoice | skewed-contract | debmake-zh-*) echo chi_sim+eng ;; *) echo eng ;; esac; }

ours() { # cores -> "seconds first-pass-seconds peak-MiB" of one run; texts in $pages/*.ours.txt
    local json=$work/ours.json
    QUILLO_OCR_PAGE_SET=$pages taskset -c "$1" "$bench" --benchmark_filter="^$ours_bench/" \
        --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
    python3 - "$json" <<'EOF'
import json, sys
row = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"][0]
if int(row["text_changes"]):
    sys.exit(f'ours: {int(row["text_changes"])} pages read differently from one pass to the next')
print(f'{row["real_time"]:.3f} {row["first_pass_s"]:.2f} {row["peak_rss_mib"]:.0f}')
EOF
}

read_page() { # cores png [OpenMP threads]: one page through Tesseract, its text in $work/<name>.run.txt
    local name
    name=$(basename "$2" .png)
    if [ -n "${3:-}" ]; then
        OMP_THREAD_LIMIT=$3 taskset -c "$1" tesseract "$2" "$work/$name.run" -l "$(language "$name")" >/dev/null 2>&1
    else
        taskset -c "$1" tesseract "$2" "$work/$name.run" -l "$(language "$name")" >/dev/null 2>&1
    fi
}

theirs() { # cores -> seconds of one run over the set, $in_flight pages at a time
    local start png running=0 threads=""
    if [ "$in_flight" -gt 1 ]; then
        threads=$(($(taskset -c "$1" nproc) / in_flight))
        [ "$threads" -ge 1 ] || threads=1
    fi
    start=$(date +%s.%N)
    for png in "$pages"/*.png; do
        if [ "$in_flight" -eq 1 ]; then
            read_page "$1" "$png"
            continue
        fi
        read_page "$1" "$png" "$threads" &
        running=$((running + 1))
        if [ "$running" -ge "$in_flight" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
    echo "$(date +%s.%N) - $start" | bc
}

# Each run's texts must be the first run's.
same_texts() { # tool folder-of-runs-texts suffix
    local text name
    for text in "$pages"/*."$1".txt; do
        name=$(basename "$text" ".$1.txt")
        cmp -s "$text" "$2/$name$3" || echo "$1 read $name differently from one run to the next" >&2
    done
}

cer() { # tool -> character error rate over all pages
    local pairs=() truth
    for truth in "$pages"/*.truth.txt; do
        pairs+=("$truth" "${truth%.truth.txt}.$1.txt")
    done
    python3 "$root/testing/bench/character_error_rate.py" "${pairs[@]}"
}

minimum() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" -eq 1 ]; then echo "$2"; else echo "$1"; fi; }

all=0-$(($(nproc --all) - 1))
printf 'pages: %s, %s in flight; fastest of %s runs, the two programs taking turns; seconds per page\n' "$count" "$in_flight" "$repeats"
printf '%-8s %8s %10s %8s %12s %10s\n' cores ours tesseract ratio "first pass" "peak RSS"
mkdir -p "$work/first"
for set in "$cores" "$all"; do
    mine="" peer="" load="" rss=""
    for run in $(seq "$repeats"); do
        read -r seconds first peak <<<"$(ours "$set")"
        mine=$(minimum "$mine" "$seconds") load=$(minimum "$load" "$first") rss=$peak
        seconds=$(theirs "$set")
        peer=$(minimum "$peer" "$seconds")
        if [ ! -f "$pages/invoice.tesseract.txt" ]; then
            for text in "$work"/*.run.txt; do
                mv "$text" "$pages/$(basename "$text" .run.txt).tesseract.txt"
            done
            cp "$pages"/*.ours.txt "$work/first/"
        else
            same_texts tesseract "$work" .run.txt
            same_texts ours "$work/first" .ours.txt
        fi
    done
    printf '%-8s %8.3f %10.3f %8.3f %11.1fs %6s MiB\n' "$set" "$(echo "$mine / $count" | bc -l)" \
        "$(echo "$peer / $count" | bc -l)" "$(echo "$mine / $peer" | bc -l)" "$load" "$rss"
done
printf 'CER ours: %s\nCER tesseract: %s\n' "$(cer ours)" "$(cer tesseract)"
# Keeps the pages and texts for comparing runs when QUILLO_OCR_KEEP names a folder.
if [ -n "${QUILLO_OCR_KEEP:-}" ]; then
    mkdir -p "$QUILLO_OCR_KEEP"
    cp "$pages"/*.txt "$QUILLO_OCR_KEEP"/
fi
