#!/bin/bash
# The installed desktop entry is valid, starts an installed program, and its
# icon is there in every size of the hicolor theme, as a PNG with
# transparency.
# usage: desktop_entry.sh PREFIX
set -euo pipefail
prefix=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
entry=$prefix/share/applications/korvan-world.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
desktop-file-validate "$entry" >&2 || fail "desktop-file-validate rejects $entry"

exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not installed"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no icon $png"
  file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "$png is $(file -b "$png")"
done
echo "desktop entry valid, icon $icon in 7 sizes"
