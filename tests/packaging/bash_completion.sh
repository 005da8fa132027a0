#!/bin/bash
# The installed bash completion offers every operation of veq --help in both
# spellings, completes a started name, and offers true or false exactly for
# Boolean arguments.
# usage: bash_completion.sh PREFIX
set -euo pipefail
prefix=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=/dev/null
source "$prefix/share/bash-completion/completions/veq"

# What veq's completion offers for the command line "$@", the last word being
# the one completed; sorted, one a line.
complete_line() {
  COMP_WORDS=(veq "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _veq
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}

expected=$( {
  printf '%s\n' --help --version batch drives
  "$prefix/bin/veq" --help |
    sed -n 's/^  \([A-Z][A-Za-z0-9]*\)(.* \([a-z0-9-]*\)$/\1\n\2/p'
} | sort)
[ "$(wc -l <<<"$expected")" -gt 100 ] || fail "veq --help lists too few operations"
diff <(complete_line "") <(echo "$expected") >&2 ||
  fail "the first word's completions differ from veq --help's operations"

check() {
  local want=$1
  shift
  [ "$(complete_line "$@" | paste -sd' ')" = "$want" ] ||
    fail "veq $* completes to \"$(complete_line "$@" | paste -sd' ')\", not \"$want\""
}
check "get-local-id" get-lo
check "GetLocalID" GetLo
check "query query-by-line-number" query
check "false true" start-databank-log ""
check "true" StartDatabankLog t
check "" start-databank-log true ""
check "" query ""
check "" set 'C:\x' ""
# ReceiveMessage(AppName, AppType n): a number, not a Boolean.
check "" receive-message Ann ""
echo "completion offers $(wc -l <<<"$expected") words"
