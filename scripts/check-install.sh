#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a desktop finds
# there: the programs (running from their links), their libraries, models
# and fonts, the desktop entry with its icon, and the file associations.
set -euo pipefail
build=${1:?build folder}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"
fail() { echo "check-install: $*" >&2; exit 1; }

for program in QuilloTool QuilloScannerProbe QuilloInstallPrep; do
    [ -x "$root/lib/vellumo/bin/$program" ] || fail "missing $program"
    [ "$(readlink "$root/bin/$program")" = "../lib/vellumo/bin/$program" ] || fail "no launcher link for $program"
done
# Every library the desktop program needs resolves inside the tree or the
# system (ldd takes $ORIGIN from the path it is given: the file, not the link).
# The listings are read whole first: `grep -q` leaving a pipe early would
# end ldd with SIGPIPE, which pipefail reports as a failed check.
tool="$root/lib/vellumo/bin/QuilloTool"
libraries=$(ldd "$tool")
if grep -q "not found" <<<"$libraries"; then
    grep "not found" <<<"$libraries" >&2
    fail "unresolved libraries"
fi
grep -qF "$root/lib/vellumo/bin/../lib/libonnxruntime.so.1" <<<"$libraries" || fail "bundled ONNX Runtime not used"
grep -qF "$root/lib/vellumo/bin/../lib/libpdfium.so" <<<"$libraries" || fail "bundled PDFium not used"
# The installer helper links nothing of the other programs.
if grep -Eq "Qt6|onnxruntime|pdfium" <<<"$(ldd "$root/lib/vellumo/bin/QuilloInstallPrep")"; then
    fail "QuilloInstallPrep links the other programs' libraries"
fi
# Started through its link, the helper answers a wrong call with its code.
set +e; "$root/bin/QuilloInstallPrep" >/dev/null; code=$?; set -e
[ "$code" = 13 ] || fail "QuilloInstallPrep through its link exited $code, not 13"
[ -d "$root/lib/vellumo/resources/models/ONNX" ] || fail "models missing"
ls "$root/lib/vellumo/Resources/fonts/"*.ttf >/dev/null || fail "fonts missing"

desktop="$root/share/applications/vellumo.desktop"
[ -f "$desktop" ] || fail "desktop entry missing"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
grep -q '^Exec=QuilloTool %F$' "$desktop" || fail "desktop entry does not start QuilloTool with files"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon missing"
for type in application/pdf application/ofd image/tiff image/jpeg image/png; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "$type not associated"
done
grep -q 'glob pattern="\*.ofd"' "$root/share/mime/packages/vellumo.xml" || fail "OFD type not defined"

# A user-prefix install (no DESTDIR) rebuilds the desktop's caches, so the
# desktop knows *.ofd and opens it with the program.
home="$stage/home/.local"
cmake --install "$build" --prefix "$home" >/dev/null
grep -qx 'application/ofd:\*\.ofd' <(cut -d: -f2- "$home/share/mime/globs2") || fail "*.ofd not in the user's MIME cache"
grep -q '^application/ofd=.*vellumo.desktop;' "$home/share/applications/mimeinfo.cache" \
    || fail "OFD not associated in the user's desktop cache"
if command -v xdg-mime >/dev/null; then
    default=$(XDG_DATA_HOME="$home/share" xdg-mime query default application/ofd 2>/dev/null)
    [ "$default" = vellumo.desktop ] || fail "xdg-mime opens OFD with '$default', not vellumo.desktop"
    # A desktop that reads the MIME database (GIO's) names the type by its glob.
    if command -v gio >/dev/null; then
        printf 'PK\003\004' > "$stage/sample.ofd"
        type=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$home/share" xdg-mime query filetype "$stage/sample.ofd")
        [ "$type" = application/ofd ] || fail "xdg-mime takes *.ofd for '$type'"
    fi
fi
echo "check-install: ok"
