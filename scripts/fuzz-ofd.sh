#!/usr/bin/env bash
# Fuzzes the OFD library (package extraction, document reader, one page
# render) with libFuzzer for a given time. Not part of CI.
# Usage: scripts/fuzz-ofd.sh [seconds]   (default 300)
# Findings (crash-*, timeout-*, oom-*) land in build-fuzz/ofd/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
out=${QUILLO_FUZZ_DIR:-$root/build-fuzz/ofd}
jobs=${QUILLO_JOBS:-3}

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
missing=()
for p in clang libclang-rt-14-dev fonts-dejavu-core; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "[fuzz-ofd] installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$out/obj" "$out/corpus" "$out/seeds" "$out/fonts"
# shellcheck disable=SC2207
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -I"$root" $(pkg-config --cflags libagg stb freetype2 libzip pugixml))
sources=$(cd "$root" && find ofd -name '*.cpp' -not -path 'ofd/tests/*' -not -path 'ofd/fuzz/*' -not -path 'ofd/bench/*')
# A changed header recompiles everything.
if [ -f "$out/ofd-fuzz" ] && [ -n "$(find "$root/ofd" -name '*.h' -newer "$out/ofd-fuzz" | head -1)" ]; then
    rm -f "$out"/obj/*.o
fi
objects=()
for src in $sources ofd/fuzz/ofd_fuzz.cpp; do
    obj="$out/obj/$(echo "$src" | tr '/' '_').o"
    objects+=("$obj")
    if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ]; then
        echo "[fuzz-ofd] compiling $src"
        clang++ "${flags[@]}" -c "$root/$src" -o "$obj" &
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    fi
done
wait
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" -o "$out/ofd-fuzz" \
    $(pkg-config --libs libagg stb freetype2 libzip pugixml)

python3 "$root/ofd/fuzz/make_seeds.py" "$out/seeds"
# One small font the seeds name, so glyph drawing is fuzzed too.
ln -sf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/fonts/unifont.ttf"

echo "[fuzz-ofd] running for ${seconds}s"
cd "$out"
OFD_FUZZ_FONTS="$out/fonts" ./ofd-fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2560 \
    -print_final_stats=1 corpus seeds
