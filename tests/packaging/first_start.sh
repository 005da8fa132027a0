#!/bin/bash
# The installed korvan-world started as from the desktop entry: no
# VEQ_DRIVES, no temporary folder in the environment, a new user. It uses the
# default drives folder, keeps its temporary files there (not in the
# program's folder), and, with no world yet, says what to do in one message.
# After demo-world, it opens the demo world without a message.
# usage: first_start.sh PREFIX
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
home=$(mktemp -d)
# The programs run from a copy of the prefix: what they write beside
# themselves (korvan-turns, which the window's start runs on the demo world,
# keeps its log in its program's directory) must not reach the prefix that
# the other tests compare with the package.
prefix=$home/prefix
# The window's start may run the game program that demo-world registers
# (korvan-turns, beside it); end the ones this test started: they run from
# this prefix with this test's HOME. They are waited for, so that none
# writes into the folder removed next.
stop_started() {
  local proc started=()
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/exe" 2>/dev/null)" == "$prefix/bin/"* ]] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "HOME=$home" || continue
    kill -TERM "${proc#/proc/}" 2>/dev/null && started+=("$proc")
  done
  for proc in "${started[@]}"; do
    # An ended process runs no program, even before it is reaped.
    for _ in $(seq 100); do
      [[ "$(readlink "$proc/exe" 2>/dev/null)" == "$prefix/bin/"* ]] || break
      sleep 0.1
    done
  done
}
trap 'stop_started; rm -rf "$home"' EXIT
cp -a "$1" "$prefix"
title="Korvan game -- World traveler: "
drives=$home/.local/share/veq/drives
installed=$(ls "$prefix/bin")

run() {
  env -u VEQ_DRIVES -u XDG_DATA_HOME -u VEQ_PROGRAM_DIR -u VEQ -u TEMP -u TMP \
    HOME="$home" QT_QPA_PLATFORM=offscreen "$@"
}

# Headless, a message box is its title and text on standard error.
run "$prefix/bin/korvan-world" --screenshot "$home/first.png" >/dev/null \
  2>"$home/first.err" || fail "korvan-world failed: $(cat "$home/first.err")"
told=$(grep -c "^$title" "$home/first.err" || true)
[ "$told" -eq 1 ] || fail "$told messages, not one: $(cat "$home/first.err")"
for advice in "No world is set up yet" "run demo-world" \
              "veq set 'C:\\FileLoc' 'Korvan databanks at'"; do
  grep -qF "$advice" "$home/first.err" ||
    fail "the message lacks \"$advice\": $(cat "$home/first.err")"
done
[ -f "$drives/c/FileLoc" ] || fail "the default drives folder $drives is not used"
grep -qa $'^Temporary path=C:\\\\Temp\r$' "$drives/c/FileLoc" ||
  fail "the locator's temporary path: $(grep -a Temporary "$drives/c/FileLoc")"
[ -f "$drives/c/Temp/STATUS" ] || fail "no STATUS databank in C:\\Temp"
[ "$(ls "$prefix/bin")" = "$installed" ] ||
  fail "korvan-world wrote into $prefix/bin: $(ls "$prefix/bin")"

run "$prefix/bin/demo-world" >/dev/null || fail "demo-world failed"
run "$prefix/bin/korvan-world" --screenshot "$home/demo.png" >/dev/null \
  2>"$home/demo.err" || fail "korvan-world failed: $(cat "$home/demo.err")"
if grep -q "^$title" "$home/demo.err"; then
  fail "the demo world is told about: $(cat "$home/demo.err")"
fi
[ -s "$home/demo.png" ] || fail "no picture of the window"
echo "first start told once; the demo world opens"
