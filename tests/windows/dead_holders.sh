#!/usr/bin/env bash
# A writer that dies holding a databank's lock holds the other side only
# while it lives, both ways: a Linux program killed while it holds the lock
# keeps a Windows veq.exe (under Wine) out until its death, and a Windows
# program killed under Wine keeps a Linux veq out until its death. While the
# holder lives the other side's write is refused as busy (the lock is real);
# once it is dead the write lands.
# Usage: dead_holders.sh <linux veq> <windows veq.exe> <lock_holder.exe>
set -euo pipefail
linux_veq=$1
windows_veq=$2
windows_holder=$3
work=$(mktemp -d)
holder=
trap '[[ -n $holder ]] && kill -9 "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export VEQ_DRIVES=$work/drives
mkdir -p "$VEQ_DRIVES"
bank_host=$work/Town.dbk
bank=$(printf 'Z:%s' "$bank_host" | tr / '\\')
printf 'Mayor=Ann\r\n' >"$bank_host"

# Waits until the holder has written "held" into its output file.
await_held() {
  for ((i = 0; i < 300; i++)); do
    grep -q held "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the holder never took the lock"
  exit 1
}

# $1 the side's veq command, $2 the key, $3 the value: refused while the
# holder lives, landed once it is killed.
write_past_holder() {
  local -a veq=($1)
  if VEQ_LOCK_WAIT=1 "${veq[@]}" set "$bank" "$2" "$3" >"$work/busy.out" 2>&1; then
    echo "$2 was written while the other side held the lock"
    exit 1
  fi
  grep -q 'still locked' "$work/busy.out" ||
    { cat "$work/busy.out"; exit 1; }
  kill -9 "$holder"
  wait "$holder" 2>/dev/null || true
  holder=
  VEQ_LOCK_WAIT=10 "${veq[@]}" set "$bank" "$2" "$3"
  [[ $("${veq[@]}" query "$bank" "$2" | tr -d '\r') == "$3" ]] ||
    { echo "$2 did not land"; exit 1; }
}

# A Linux program holds the lock (the kernel's, on the whole file) and dies.
python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "r+b")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(600)' "$bank_host" >"$work/linux-holder.out" &
holder=$!
await_held "$work/linux-holder.out"
write_past_holder "wine $windows_veq" Baker Bob
echo "a Windows writer waited for a Linux holder until it died"

# A Windows program holds the lock (LockFileEx) and dies under Wine.
wine "$windows_holder" "$bank" >"$work/windows-holder.out" 2>&1 &
holder=$!
await_held "$work/windows-holder.out"
write_past_holder "$linux_veq" Smith Cy
echo "a Linux writer waited for a Windows holder until it died"
[[ $(tr -d '\r' <"$bank_host") == $'Mayor=Ann\nBaker=Bob\nSmith=Cy' ]] ||
  { cat -A "$bank_host"; exit 1; }
