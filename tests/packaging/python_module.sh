#!/bin/bash
# The installed Python module as a user meets it: a user who is not root,
# with none of TMP, TEMP and VEQ set and a fresh drives folder, runs the
# installed example with Debian's python3, from the installed module (found
# in the prefix's Python folder, and finding the library beside itself).
# The example registers, counts and hands an entry over twice; STATUS and
# the swap files go to C:\Temp of the drives folder, which the locator
# records, not to a folder of the program or the interpreter.
# usage: python_module.sh PREFIX
set -euo pipefail
prefix=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# The installed tree, where a user who is not root can read it.
tree=$work/usr
mkdir -p "$tree/share/doc"
cp -a "$prefix/lib" "$tree/"
cp -a "$prefix/share/doc/python3-veq" "$tree/share/doc/"
module=$tree/lib/python3/dist-packages/veq.py
example=$tree/share/doc/python3-veq/examples/example.py
[ -f "$module" ] || fail "no module at $module"
[ -f "$example" ] || fail "no example at $example"
chmod -R a+rX "$tree"
home=$work/home drives=$work/drives
mkdir -p "$home" "$drives"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$home" "$drives"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" VEQ_DRIVES="$drives" \
    PYTHONPATH="$tree/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 "$@"
}
run -c 'import os, sys; assert os.getuid() != 0; assert "TMP" not in os.environ'

for round in 1 2; do
  out=$(run "$example" 2>&1) || fail "run $round: $out"
  [[ $out == "Example Python ran $round times (libveq "* ]] || fail "run $round said: $out"
done
locator=$drives/c/FileLoc
grep -qxF $'Temporary path=C:\\Temp\r' "$locator" ||
  fail "the locator holds: $(cat -A "$locator")"
grep -qxF $'Example Python runs=2\r' "$drives/c/ExampleCounter" ||
  fail "the counter holds: $(cat -A "$drives/c/ExampleCounter")"
grep -qx $'Example Python running=No *\r' "$drives/c/Temp/STATUS" ||
  fail "STATUS holds: $(cat -A "$drives/c/Temp/STATUS" 2>&1)"
[ "$(grep -c '^--- Entry by ' "$drives/c/ExampleInbox")" -eq 2 ] ||
  fail "the inbox holds: $(cat -A "$drives/c/ExampleInbox")"
echo "the installed module and its example run for a user who is not root"
