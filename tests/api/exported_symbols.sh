#!/bin/bash
# The symbols that libveq.so exports are exactly the recorded ones: an
# export changes only on purpose, with the record (and, for a removal or a
# changed signature, the major version; docs/sdk.md) changed with it.
# usage: exported_symbols.sh LIBRARY RECORD
#        exported_symbols.sh LIBRARY RECORD --record   (writes the record)
set -euo pipefail
library=$1 record=$2
exported() {
  nm -D --defined-only --with-symbol-versions "$library" | awk '{print $3}' |
    c++filt | LC_ALL=C sort
}
if [ "${3:-}" = --record ]; then
  exported >"$record"
  exit 0
fi
if ! diff -u "$record" <(exported) >&2; then
  echo "FAIL: libveq.so exports other symbols than $record records" \
       "(lines with + are new, with - gone); when that is intended, run" \
       "$0 $library $record --record" >&2
  exit 1
fi
echo "libveq.so exports the $(wc -l <"$record") recorded symbols"
