#!/usr/bin/env bash
# Builds the libFuzzer harnesses (every <module>/fuzz/<name>_fuzz.cpp) with
# clang, ASan and UBSan in build-fuzz/ and runs each for the given time over
# a corpus that starts from its seeds (<module>/fuzz/<name>_seeds/) and grows
# from run to run. Findings (crash-*, timeout-*, oom-*, leak-*) are kept in
# build-fuzz/findings/<name>/; the exit status is 1 when any harness found
# one. Harnesses run one after the other (QUILLO_FUZZ_PARALLEL=2 runs two at
# a time); QUILLO_JOBS bounds the compile jobs.
# Usage: scripts/fuzz.sh <seconds> [name…]   (name: "ofd" for ofd/fuzz/ofd_fuzz.cpp)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh <seconds> [name…]}
shift
build=${QUILLO_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${QUILLO_JOBS:-$(nproc)}
parallel=${QUILLO_FUZZ_PARALLEL:-1}

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
missing=()
for p in clang libclang-rt-14-dev; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "[fuzz] installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

declare -A source_of
while IFS= read -r harness; do
    name=$(basename "$harness" _fuzz.cpp)
    source_of[$name]=$harness
done < <(cd "$root" && find . -mindepth 3 -maxdepth 3 -path './*/fuzz/*_fuzz.cpp' -not -path './build*' | sed 's|^\./||' | sort)
if [ $# -gt 0 ]; then
    names=("$@")
else
    mapfile -t names < <(printf '%s\n' "${!source_of[@]}" | sort)
fi
targets=()
for name in "${names[@]}"; do
    [ -n "${source_of[$name]:-}" ] || { echo "[fuzz] no harness $name (known: ${!source_of[*]})" >&2; exit 2; }
    targets+=("${name}_fuzz")
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_DEBUG_INFO=ON \
    -DQUILLO_BUILD_FUZZERS=ON -DQUILLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# One harness: corpus from the seeds, findings kept apart, libFuzzer's
# final statistics in the log.
run() {
    local name=$1 harness=${source_of[$1]}
    local seeds="$root/$(dirname "$harness")/${name}_seeds"
    local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    local status=0
    (cd "$findings" && "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus") >"$log" 2>&1 || status=$?
    local kept
    kept=$(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) -newer "$log.start" | wc -l)
    grep -E '^(stat::|Done |==[0-9]+==ERROR|SUMMARY:)' "$log" | sed "s/^/[fuzz][$name] /" || true
    if [ "$status" -ne 0 ] || [ "$kept" -gt 0 ]; then
        echo "[fuzz][$name] FINDING (exit $status, $kept new file(s) in $findings); log $log"
        return 1
    fi
}

failed=0
pids=()
for name in "${names[@]}"; do
    mkdir -p "$build/logs"
    touch "$build/logs/$name.log.start"
    run "$name" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$parallel" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

# Executions per harness and in total, from the final statistics.
total=0
for name in "${names[@]}"; do
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log" | tail -1)
    total=$((total + ${execs:-0}))
    printf '[fuzz] %-24s %12s executions\n' "$name" "${execs:-?}"
done
printf '[fuzz] %-24s %12s executions\n' total "$total"
exit $failed
