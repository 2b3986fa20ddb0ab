# Sourced by a model's train.sh from its own folder.

# A recipe starts from nothing: a resume point in the way stops it, rather
# than the run going on from it under the recipe's name.
fresh() {
    local point
    for point in "$@"; do
        if [ -e "$point" ]; then
            echo "$point exists: this recipe starts from nothing; move it away, or run train.py to resume it" >&2
            exit 1
        fi
    done
}

# The packages the pages come from, and the manual pages rendered from them.
sources() {
    bash ../setup.sh
    [ -d ../.cache/pages/train ] || /usr/bin/python3 ../common/render_pdfs.py
}
