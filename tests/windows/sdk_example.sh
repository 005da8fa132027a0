#!/usr/bin/env bash
# The SDK for Windows as a user gets it: the zip unpacked into a folder of
# its own, the C example built against it with MinGW-w64 alone (headers and
# import library from the zip, nothing from the build tree), and run under
# Wine beside the zip's libveq.dll, twice: the second run counts one more.
# Usage: sdk_example.sh <zip> <examples folder> <C compiler>
set -euo pipefail
zip=$1
examples=$2
compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -E chdir "$work" cmake -E tar xf "$zip"
sdk=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
for file in bin/libveq.dll bin/veq.exe lib/libveq.dll.a include/veq/veq.h; do
  [[ -f $sdk/$file ]] || { echo "the zip lacks $file"; exit 1; }
done
"$compiler" -Wall -Wextra -Werror "$examples/c/main.c" -I"$sdk/include" \
  -L"$sdk/lib" -lveq -o "$sdk/bin/example-c.exe"
run() { (cd "$sdk/bin" && wine example-c.exe) | tr -d '\r'; }
first=$(run)
second=$(run)
echo "$first"
echo "$second"
count() { sed -n 's/^Example C ran \([0-9]*\) times (libveq .*)$/\1/p' <<<"$1"; }
[[ -n $(count "$first") && $(count "$second") == $(($(count "$first") + 1)) ]] ||
  { echo "the example did not count its runs"; exit 1; }
