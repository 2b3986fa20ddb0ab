#!/usr/bin/env bash
# The model code's unit tests: Debian's interpreter, with the NumPy, OpenCV,
# Pillow and PyTorch that scripts/bootstrap.sh installs. Each folder's tests
# import its modules by name, so each runs from its folder. With folder names
# as arguments only those run (CTest runs one folder per test, side by side);
# --list names the folders.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PYTHONDONTWRITEBYTECODE=1
# Tests of small tensors gain nothing from a thread per core and lose much
# when the suite runs beside others.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
declare -A suites=(
    [common]="test_pdf_blocks test_degrade test_training test_parity test_ignore test_blend"
    [layout]="test_trim test_truth5 test_business test_office_tables"
    [business]="test_generate"
    [page_geometry]="test_data test_net"
    [page_straighten]="test_data test_net"
    [table_cells]="test_data test_business_tables"
    [enhance]="test_black test_evaluate test_train"
    [hand_occlusion]="test_data test_train test_net"
    [page_content]="test_book"
)
all=(common layout business page_geometry page_straighten table_cells enhance hand_occlusion page_content)
if [ "${1:-}" = --list ]; then
    printf '%s\n' "${all[@]}"
    exit 0
fi
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=("${all[@]}")
status=0
for f in "${folders[@]}"; do
    [ -n "${suites[$f]:-}" ] || { echo "no model tests named $f" >&2; exit 2; }
    # shellcheck disable=SC2086
    (cd "$here/$f" && /usr/bin/python3 -m unittest -v ${suites[$f]}) || status=1
done
exit $status
