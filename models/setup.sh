#!/usr/bin/env bash
# Installs what training the project's own models needs: Debian's PyTorch,
# OpenCV, Pillow, ONNX and NumPy, and a few documentation packages whose PDF
# manuals serve as real pages. Never run by CI or by the README's commands.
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
)
missing=()
for p in "${packages[@]}"; do
    st=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$st" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
echo "[models] training packages present"
