#!/usr/bin/env bash
# Hold-out comparison of the dual-layer PDF export with OCRmyPDF; not part of
# the test suite.
#
# Twelve text pages of PDFs this program did not write (manuals under
# /usr/share/doc) are rendered at 300 dpi, given a scanned look (askew, grey
# paper, grain, JPEG) and wrapped into one PDF with img2pdf, each picture
# filling its page as a scanner writes it. That file is
# exported as a dual-layer PDF (HoldoutChild.ExportsADualLayerPdf in
# doc-app/tests/core_structured_export_test.cpp) and made searchable with
# OCRmyPDF on the same cores. For each output it reports the wall time per
# page, the character error rate of its text layer read back with pdftotext
# against the source pages' own text (white space left out), qpdf --check,
# and whether pdfimages lists page images of the scan's size.
#
# With --memory it exports the first 3 of the pages, the 12 and the 12
# three times over (36) instead, our export alone, and reports each one's
# peak resident memory: it must not grow with the page count.
# QUILLO_HOLDOUT_RUNS repeats each export (default once) and
# QUILLO_HOLDOUT_PROFILES names the inference profiles (default "auto high").
#
# With --stages it exports the 12 pages and runs OCRmyPDF in turn,
# QUILLO_HOLDOUT_RUNS rounds (default 2), printing each run's time, processor
# time and peak, then where our time went: each stage of QUILLO_PERF_LOG=1
# summed per page (testing/bench/perf_stages.py), the mean of our runs, and
# the same for one export that recognises a page at a time, where each
# stage's processor time is its own.
#
# Usage: doc-app/bench/holdout_dual_pdf.sh [--memory | --stages] [CORES]   (default 0-3)
# or scripts/bench.sh holdout_dual_pdf [--memory | --stages]
# Installs OCRmyPDF and Tesseract's English and Simplified Chinese data when
# they are missing (Debian packages).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${QUILLO_BUILD_DIR:-$root/build}
memory=0
stages=0
if [ "${1:-}" = --memory ]; then
    memory=1
    shift
elif [ "${1:-}" = --stages ]; then
    stages=1
    shift
fi
cores=${1:-0-3}
ncores=$(taskset -c "$cores" nproc)

need=()
for tool in ocrmypdf:ocrmypdf img2pdf:img2pdf qpdf:qpdf pdftotext:poppler-utils /usr/bin/time:time; do
    command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
for data in eng chi_sim; do
    [ -f "/usr/share/tesseract-ocr/5/tessdata/$data.traineddata" ] || need+=("tesseract-ocr-${data//_/-}")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

QUILLO_BUILD_DIR=$build bash "$root/scripts/build.sh" doc-app-tests >/dev/null
tests=$build/tests/doc-app-tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Four pages from each of three manuals, away from their title pages, and
# the package each comes with.
sources=(
    "/usr/share/doc/gnuplot/gnuplot.pdf:20:gnuplot-doc"
    "/usr/share/doc/libtasn1-doc/libtasn1.pdf:8:libtasn1-doc"
    "/usr/share/doc/shared-mime-info:3:shared-mime-info"
)
mkdir -p "$work/pages"
n=0
for entry in "${sources[@]}"; do
    pdf=${entry%%:*}
    rest=${entry#*:}
    first=${rest%%:*}
    package=${rest#*:}
    # A documentation folder stands for the one manual it holds.
    manual() { if [ -d "$pdf" ]; then find "$pdf" -maxdepth 1 -name '*.pdf' | head -n 1; else echo "$pdf"; fi; }
    if [ ! -f "$(manual)" ]; then
        # Installed before, or on an image that leaves documentation out, the
        # package comes again with its manual.
        sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get install -y -q --reinstall --no-install-recommends "$package" >/dev/null
    fi
    pdf=$(manual)
    [ -f "$pdf" ] || { echo "missing the manual of $package" >&2; exit 1; }
    for p in $(seq "$first" $((first + 3))); do
        n=$((n + 1))
        name=$(printf 'p%02d' "$n")
        pdftoppm -r 300 -gray -png -f "$p" -l "$p" -singlefile "$pdf" "$work/pages/$name"
        pdftotext -f "$p" -l "$p" -layout "$pdf" "$work/pages/$name.truth.txt"
    done
done
QUILLO_HOLDOUT_PAGES=$work/pages "$tests" --gtest_filter='HoldoutChild.GivesPagesAScannedLook' >/dev/null
img2pdf -o "$work/scan.pdf" "$work"/pages/p*.jpg
pages=$(qpdf --show-npages "$work/scan.pdf")

elapsed() { # name command... ; prints seconds, keeps "peak KiB, user s, system s" in $work/name.rss
    # and the command's standard error in the file $stderr_to names, if any
    local name=$1 start end
    shift
    start=$(date +%s.%N)
    /usr/bin/time -f '%M %U %S' -o "$work/$name.rss" "$@" >/dev/null 2>"${stderr_to:-/dev/null}"
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

if [ "$memory" -eq 1 ]; then
    jpgs=("$work"/pages/p*.jpg)
    img2pdf -o "$work/scan-3.pdf" "${jpgs[@]:0:3}"
    cp "$work/scan.pdf" "$work/scan-12.pdf"
    img2pdf -o "$work/scan-36.pdf" "${jpgs[@]}" "${jpgs[@]}" "${jpgs[@]}"
    printf 'cores: %s (%s)\n' "$cores" "$ncores"
    for profile in ${QUILLO_HOLDOUT_PROFILES:-auto high}; do
        for count in 3 12 36; do
            for run in $(seq 1 "${QUILLO_HOLDOUT_RUNS:-1}"); do
                out=memory-$profile-$count-$run
                secs=$(elapsed "$out" env QT_QPA_PLATFORM=offscreen QUILLO_HOLDOUT_SOURCE="$work/scan-$count.pdf" \
                    QUILLO_HOLDOUT_PROFILE=$profile QUILLO_HOLDOUT_TARGET="$work/$out.pdf" \
                    taskset -c "$cores" "$tests" --gtest_filter='HoldoutChild.ExportsADualLayerPdf')
                [ -f "$work/$out.pdf" ] || { echo "the $count-page export failed" >&2; exit 1; }
                read -r rss user sys <"$work/$out.rss"
                printf 'profile %-5s %2s pages  run %s  %6.2f s/page  %5.2f CPU-s/page  peak %s MiB\n' "$profile" \
                    "$count" "$run" "$(echo "$secs / $count" | bc -l)" "$(echo "($user + $sys) / $count" | bc -l)" \
                    "$((rss / 1024))" | tee -a "$work/memory.txt"
            done
        done
    done
    # Mean and standard error of the peak over the runs of each export.
    awk '{ key = $2 " " $3; n[key]++; s[key] += $(NF - 1); q[key] += $(NF - 1) ^ 2 }
         END { for (k in n) { m = s[k] / n[k]; v = n[k] > 1 ? (q[k] - n[k] * m * m) / (n[k] - 1) : 0
                              printf "profile %-5s %2s pages  peak %.0f MiB  SE %.0f  n %d\n", substr(k, 1, index(k, " ") - 1),
                                     substr(k, index(k, " ") + 1), m, sqrt(v > 0 ? v : 0) / sqrt(n[k]), n[k] } }' \
        "$work/memory.txt" | sort -k2,2 -k3n
    if [ -n "${QUILLO_HOLDOUT_KEEP:-}" ]; then
        mkdir -p "$QUILLO_HOLDOUT_KEEP"
        cp "$work"/scan-*.pdf "$work"/memory-*.pdf "$work"/memory-*.rss "$QUILLO_HOLDOUT_KEEP"/
    fi
    exit 0
fi

if [ "$stages" -eq 1 ]; then
    printf 'pages: %s, cores: %s (%s)\n' "$pages" "$cores" "$ncores"
    logs=()
    line() { # name seconds
        local rss user sys
        read -r rss user sys < <(tail -n 1 "$work/$1.rss")
        printf '%-12s %6.2f s/page  %5.2f CPU-s/page  peak %s MiB  load %s\n' "$1" "$(echo "$2 / $pages" | bc -l)" \
            "$(echo "($user + $sys) / $pages" | bc -l)" "$((rss / 1024))" "$(cut -d ' ' -f 1 /proc/loadavg)"
    }
    staged() { # name env... ; our export with its stage lines in $work/name.log
        local name=$1 secs
        shift
        secs=$(stderr_to="$work/$name.log" elapsed "$name" env QT_QPA_PLATFORM=offscreen QUILLO_PERF_LOG=1 "$@" \
            QUILLO_HOLDOUT_SOURCE="$work/scan.pdf" QUILLO_HOLDOUT_TARGET="$work/$name.pdf" \
            taskset -c "$cores" "$tests" --gtest_filter='HoldoutChild.ExportsADualLayerPdf')
        [ -f "$work/$name.pdf" ] || { echo "the dual-layer export failed" >&2; exit 1; }
        line "$name" "$secs"
    }
    for run in $(seq 1 "${QUILLO_HOLDOUT_RUNS:-2}"); do
        staged "ours-$run"
        logs+=("$work/ours-$run.log")
        secs=$(elapsed "ocrmypdf-$run" taskset -c "$cores" ocrmypdf -j "$ncores" -l eng --output-type pdf \
            "$work/scan.pdf" "$work/ocrmypdf-$run.pdf")
        line "ocrmypdf-$run" "$secs"
    done
    staged ours-serial QUILLO_HOLDOUT_WORKERS=1 QUILLO_PERF_CPU=1
    echo "stages, pages recognised at once (summed over the pages in flight):"
    python3 "$root/testing/bench/perf_stages.py" "$pages" "${logs[@]}"
    echo "stages, one page at a time:"
    python3 "$root/testing/bench/perf_stages.py" "$pages" "$work/ours-serial.log"
    exit 0
fi

ours=$(elapsed ours env QT_QPA_PLATFORM=offscreen QUILLO_HOLDOUT_SOURCE="$work/scan.pdf" \
    QUILLO_HOLDOUT_TARGET="$work/ours.pdf" taskset -c "$cores" "$tests" \
    --gtest_filter='HoldoutChild.ExportsADualLayerPdf')
# The same export recognising one page at a time, as before pages were
# recognised several at once; its file must be the same.
serial=$(elapsed ours-serial env QT_QPA_PLATFORM=offscreen QUILLO_HOLDOUT_SOURCE="$work/scan.pdf" QUILLO_HOLDOUT_WORKERS=1 \
    QUILLO_HOLDOUT_TARGET="$work/ours-serial.pdf" taskset -c "$cores" "$tests" \
    --gtest_filter='HoldoutChild.ExportsADualLayerPdf')
# The same export with the settings' high-performance inference profile,
# which keeps the runtime's memory plans between pages.
high=$(elapsed ours-high env QT_QPA_PLATFORM=offscreen QUILLO_HOLDOUT_SOURCE="$work/scan.pdf" QUILLO_HOLDOUT_PROFILE=high \
    QUILLO_HOLDOUT_TARGET="$work/ours-high.pdf" taskset -c "$cores" "$tests" \
    --gtest_filter='HoldoutChild.ExportsADualLayerPdf')
theirs=$(elapsed ocrmypdf taskset -c "$cores" ocrmypdf -j "$ncores" -l eng --output-type pdf "$work/scan.pdf" \
    "$work/ocrmypdf.pdf")
[ -f "$work/ours.pdf" ] || { echo "the dual-layer export failed" >&2; exit 1; }

cer() { # output.pdf -> character error rate over all pages
    local out=$1 i pairs=()
    for i in $(seq 1 "$pages"); do
        pdftotext -f "$i" -l "$i" "$out" "$work/got.$i.txt"
        pairs+=("$work/pages/$(printf 'p%02d' "$i").truth.txt" "$work/got.$i.txt")
    done
    python3 "$root/testing/bench/character_error_rate.py" "${pairs[@]}"
}

images() { pdfimages -list "$1" | awk 'NR > 2 { print $4 "x" $5 " " $6 }' | sort | uniq -c | tr -s ' ' | paste -sd, -; }

# Page pictures whose stored bytes are the scan's own, page by page.
unchanged() { # output.pdf -> "k/n"
    local out=$1 dir
    dir=$(mktemp -d -p "$work")
    pdfimages -all "$work/scan.pdf" "$dir/in"
    pdfimages -all "$out" "$dir/out"
    local same=0 total=0 f
    for f in "$dir"/in-*; do
        total=$((total + 1))
        cmp -s "$f" "$dir/out-${f##*/in-}" && same=$((same + 1))
    done
    echo "$same/$total"
}

printf 'pages: %s, cores: %s (%s)\n' "$pages" "$cores" "$ncores"
printf 'scan images:      %s\n' "$(images "$work/scan.pdf")"
for out in ours ours-serial ours-high ocrmypdf; do
    case $out in ours) secs=$ours ;; ours-serial) secs=$serial ;; ours-high) secs=$high ;; *) secs=$theirs ;; esac
    read -r rss user sys <"$work/$out.rss"
    printf '%-11s %6.2f s/page  %5.2f CPU-s/page  peak %s MiB  CER %s  qpdf: %s  images: %s  unchanged: %s\n' "$out" \
        "$(echo "$secs / $pages" | bc -l)" "$(echo "($user + $sys) / $pages" | bc -l)" "$((rss / 1024))" \
        "$(cer "$work/$out.pdf")" \
        "$(qpdf --check "$work/$out.pdf" >/dev/null 2>&1 && echo ok || echo FAILED)" "$(images "$work/$out.pdf")" \
        "$(unchanged "$work/$out.pdf")"
done
# The two differ only in their creation time and the identifier drawn from it.
undated() {
    python3 -c 'import re,sys; sys.stdout.buffer.write(re.sub(rb"/CreationDate\(D:\d+\)|/ID\[<\w+><\w+>\]", b"", open(sys.argv[1], "rb").read()))' "$1"
}
printf 'ours and ours-serial: %s\n' \
    "$(cmp -s <(undated "$work/ours.pdf") <(undated "$work/ours-serial.pdf") && echo same bytes || echo DIFFERENT)"
# Keeps the outputs for comparing runs when QUILLO_HOLDOUT_KEEP names a folder.
if [ -n "${QUILLO_HOLDOUT_KEEP:-}" ]; then
    mkdir -p "$QUILLO_HOLDOUT_KEEP"
    cp "$work"/scan.pdf "$work"/ours*.pdf "$work"/ocrmypdf.pdf "$work"/*.rss "$QUILLO_HOLDOUT_KEEP"/
fi
