#!/bin/bash
# The symbols that libveq.so exports are exactly the recorded ones: an
# export changes only on purpose, with the record (and, for a removal or a
# changed signature, the major version; docs/sdk.md) changed with it.
#
# The record (src/api/libveq.symbols) is the template of the Debian symbols
# file of libveq<major>: each symbol with the package version that first
# exported it, so that a program built against the library depends on a
# package that has every symbol it uses.
# usage: exported_symbols.sh LIBRARY RECORD
#        exported_symbols.sh LIBRARY RECORD --record VERSION
#        (writes the record; a symbol new to it gets VERSION)
set -euo pipefail
library=$1 record=$2
# Each exported symbol as "name@node", demangled.
exported() {
  nm -D --defined-only --with-symbol-versions "$library" | awk '{print $3}' |
    c++filt | sed -e 's/@@/@/' -e '/@/!s/$/@&/' |
    awk -F@ '$2 == "" {print $1 "@" $1; next} {print}' | LC_ALL=C sort -u
}
# The record's symbols as "name@node", and "name@node version".
recorded() {
  sed -n 's/^ (c++)"\(.*\)" \([^ ]*\)$/\1 \2/p; s/^ \([^ (][^ ]*\) \([^ ]*\)$/\1 \2/p' \
    "$record" | LC_ALL=C sort -u
}
if [ "${3:-}" = --record ]; then
  version=$4
  since=$(mktemp)
  trap 'rm -f "$since"' EXIT
  recorded >"$since"
  {
    echo "libveq.so.${library##*.so.} #PACKAGE# #MINVER#"
    echo "* Build-Depends-Package: libveq-dev"
    exported | while IFS= read -r symbol; do
      first=$(awk -v s="$symbol" 'substr($0, 1, length(s) + 1) == s " " {
                print substr($0, length(s) + 2); exit }' "$since")
      case $symbol in
        *\ * | *::* | *"("*) echo " (c++)\"$symbol\" ${first:-$version}" ;;
        *) echo " $symbol ${first:-$version}" ;;
      esac
    done
  } >"$record.new"
  mv "$record.new" "$record"
  exit 0
fi
if ! diff -u <(recorded | sed 's/ [^ ]*$//') <(exported) >&2; then
  echo "FAIL: libveq.so exports other symbols than $record records" \
       "(lines with + are new, with - gone); when that is intended, run" \
       "$0 $library $record --record <package version>" >&2
  exit 1
fi
echo "libveq.so exports the $(recorded | wc -l) recorded symbols"
