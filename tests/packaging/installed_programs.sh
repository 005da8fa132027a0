#!/bin/bash
# The installed programs are there and run: veq --version and --help say
# what the built veq says, and an installed veq runs an operation.
# usage: installed_programs.sh PREFIX BUILT_VEQ VERSION PROGRAM...
set -euo pipefail
prefix=$1 built_veq=$2 version=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is not installed"
done
veq=$prefix/bin/veq
[ "$("$veq" --version)" = "veq $version" ] ||
  fail "installed veq --version says \"$("$veq" --version)\", not \"veq $version\""
diff <("$veq" --help) <("$built_veq" --help) >&2 ||
  fail "installed veq --help differs from the built one"
"$veq" --help | grep -q '^  ResolveDatabankPath(name) ' ||
  fail "installed veq --help lists no operations"

drives=$(mktemp -d)
trap 'rm -rf "$drives"' EXIT
[ "$(VEQ_DRIVES=$drives "$veq" number-after-letters Item12)" = 12 ] ||
  fail "installed veq does not run an operation"
echo "installed: $*"
