#!/usr/bin/env bash
# Installs what training the project's own models needs: Debian's PyTorch,
# OpenCV, Pillow, ONNX and NumPy, fonts, and the documentation packages whose
# PDF manuals (common/manuals.txt) serve as real pages, at the versions
# versions.txt pins. Never run by CI or by the README's commands.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
packages=(
    python3-torch python3-onnx python3-opencv python3-pil python3-numpy
    poppler-utils fonts-noto-cjk fonts-dejavu-core fonts-liberation2
    fonts-urw-base35 fonts-droid-fallback fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei
    r-doc-pdf asymptote-doc gnuplot-doc octave-doc debian-reference-zh-cn pari-doc
    texlive-latex-recommended-doc texlive-humanities-doc texlive-science-doc texlive-publishers-doc
    bacula-doc debian-reference-en developers-reference maint-guide
    debian-refcard live-manual-pdf installation-guide-amd64 krb5-doc glpk-doc xorg-docs graphviz-doc nut-doc
    debmake-doc packaging-tutorial libsystemc-doc genometools-doc dynare-doc auto-multiple-choice-doc-pdf
    clips-doc yacas-doc smlnj-doc therion-doc gnu-standards db5.3-doc python-biopython-doc
    fonts-crosextra-carlito fonts-crosextra-caladea fonts-freefont-ttf fonts-open-sans fonts-lato
    # Packages whose PDFs common/manuals.txt lists besides their programs.
    libtasn1-doc shared-mime-info texlive-base zlib1g-dev nettle-dev valgrind gnucobol3
)
# Pinned versions: each package is installed at the version models/versions.txt
# records, and a machine whose installed version differs stops here (another
# version's PDFs could give other pages). `--record` writes the installed
# versions instead; a commit that changes the file says so in the cards.
versions="$(dirname "${BASH_SOURCE[0]}")/versions.txt"
record=0
[ "${1:-}" = "--record" ] && record=1
pinned() { if [ -f "$versions" ]; then awk -v p="$1" '$1 == p { print $2 }' "$versions"; fi; }

missing=()
for p in "${packages[@]}"; do
    st=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [ "$st" != "install ok installed" ]; then
        v=$(pinned "$p")
        missing+=("$p${v:+=$v}")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ $record -eq 1 ]; then
    dpkg-query -W -f='${Package} ${Version}\n' "${packages[@]}" | sort > "$versions"
    echo "[models] versions recorded in $versions"
elif [ -f "$versions" ]; then
    if ! diff <(dpkg-query -W -f='${Package} ${Version}\n' "${packages[@]}" | sort) "$versions" >&2; then
        echo "[models] installed versions differ from $versions (above: < installed, > recorded);" \
             "install the recorded ones or run with --record and say so in the cards" >&2
        exit 1
    fi
fi
echo "[models] training packages present"
