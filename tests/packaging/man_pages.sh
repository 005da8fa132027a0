#!/bin/bash
# Each installed manual page renders with man -l, without a warning of the
# formatter; veq's page names every operation of veq --help in both
# spellings, and every batch variable.
# usage: man_pages.sh PREFIX PROGRAM...
set -euo pipefail
prefix=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
man1=$prefix/share/man/man1
export MANWIDTH=300 MANPAGER=cat PAGER=cat

for program in "$@"; do
  page=$man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page $page"
  errors=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$errors" ] || fail "man -l $page warns: $errors"
  man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "$page renders no NAME"
done

# The page's lines without the blanks around them.
text=$(man -l "$man1/veq.1.gz" 2>/dev/null | sed 's/^ *//; s/ *$//')
count=0
while IFS= read -r line; do
  # "  Set(databank, key, &value)      set": the signature, then kebab-case.
  [[ $line =~ ^\ \ (([A-Z][A-Za-z0-9]*)\(.*)\ +([a-z0-9-]+)$ ]] || continue
  signature=${BASH_REMATCH[1]} kebab=${BASH_REMATCH[3]}
  signature=${signature%"${signature##*[! ]}"}
  grep -qE -- "^$kebab( |$)" <<<"$text" || fail "veq.1 lacks $kebab"
  grep -qxF -- "$signature" <<<"$text" || fail "veq.1 lacks $signature"
  count=$((count + 1))
done < <("$prefix/bin/veq" --help)
[ "$count" -gt 50 ] || fail "found only $count operations in veq --help"
for variable in $("$prefix/bin/veq" --help |
                  sed -n '/^Variables of batch/,/^$/s/^  \([A-Za-z]*\) .*/\1/p'); do
  grep -qx "$variable" <<<"$text" || fail "veq.1 lacks the variable $variable"
done
echo "veq.1 names all $count operations and the batch variables"
