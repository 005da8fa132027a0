#!/usr/bin/env bash
# Linux and Windows programs of the platform writing at once: several Linux
# veq and several Windows veq.exe (under Wine) set keys in one databank
# (appends and writes in place) and write entries into one interface file;
# with "rewrites", every third round also sets a key and removes it again,
# a rewrite of the whole databank each time. Every write must land (0 lost) and every line
# must be one writer's whole line (0 mixed): the Windows host's LockFileEx
# locks and the Linux host's whole-file locks keep them apart.
# Usage: mixed_writers.sh <linux veq> <windows veq.exe> [writers] [rounds]
#        [rewrites]
# Rewrites are left out of `make test` for now: under Wine, whose rename
# cannot replace a file that a handle holds, the Windows host's replace
# leaves a moment without a file at the path (docs/platform.md), and a
# writer of the other side that opens it then fails.
set -euo pipefail
linux_veq=$1
windows_veq=$2
writers=${3:-3}
rounds=${4:-30}
rewrites=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VEQ_DRIVES=$work/drives
mkdir -p "$VEQ_DRIVES"

# The same file in Windows form, as both sides name it (Z: is the root for
# Wine and for the Linux host alike), with its backslashes escaped for JSON.
json_path() { printf 'Z:%s' "$1" | tr / '\\' | sed 's/\\/\\\\/g'; }
bank=$(json_path "$work/Town.dbk")
box=$(json_path "$work/In.POF")

# The lines of one writer's batch: a key of its own each round, an entry,
# and with rewrites every third round a key set and removed again.
batch() {
  local who=$1
  for ((round = 1; round <= rounds; round++)); do
    printf '["Set","%s","%s-%d","value of %s in round %d"]\n' \
      "$bank" "$who" "$round" "$who" "$round"
    if [[ -n $rewrites ]] && ((round % 3 == 0)); then
      printf '["Set","%s","Passing %s","%d"]\n' "$bank" "$who" "$round"
      printf '["RemoveEntry","%s","Passing %s"]\n' "$bank" "$who"
    fi
    printf '["WriteEntry","%s","entry %d of %s"]\n' "$box" "$round" "$who"
  done
}

pids=()
for ((w = 1; w <= writers; w++)); do
  # A writer that hangs fails the test within the bound, as one that errs.
  batch "Linux$w" | timeout 300 "$linux_veq" batch >"$work/Linux$w.out" 2>&1 &
  pids+=($!)
  batch "Windows$w" |
    timeout 300 wine "$windows_veq" batch >"$work/Windows$w.out" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if grep -H '"error"' "$work"/*.out; then status=1; fi
((status == 0)) || { echo "a writer failed"; exit 1; }

python3 - "$work" "$writers" "$rounds" <<'PYTHON'
import sys
work, writers, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
names = [f"{side}{w}" for side in ("Linux", "Windows")
         for w in range(1, writers + 1)]
problems = []
lines = open(f"{work}/Town.dbk", "rb").read().decode("latin-1").split("\r\n")
if lines[-1] != "":
    problems.append(f"the databank ends in a partial line: {lines[-1]!r}")
entries = {}
for line in lines[:-1]:
    key, sep, value = line.partition("=")
    if not sep:
        problems.append(f"mixed line in the databank: {line!r}")
        continue
    entries.setdefault(key, []).append(value.rstrip(" "))
expected = {f"{who}-{r}": f"value of {who} in round {r}"
            for who in names for r in range(1, rounds + 1)}
lost = [k for k, v in expected.items() if entries.get(k) != [v]]
extra = [k for k in entries if k not in expected]
box = open(f"{work}/In.POF", "rb").read().decode("latin-1")
texts = [line for line in box.split("\r\n")
         if line and not line.startswith("--- Entry by ")]
wanted = sorted(f"entry {r} of {who}" for who in names
                for r in range(1, rounds + 1))
lost_entries = sorted(set(wanted) - set(texts))
mixed_entries = [t for t in texts if t not in wanted] + \
    [t for t in set(texts) if texts.count(t) > 1]
print(f"{len(names)} writers, {rounds} rounds: {len(lost)} keys lost, "
      f"{len(extra)} keys left over, {len(lost_entries)} entries lost, "
      f"{len(mixed_entries)} mixed or repeated")
for what, items in (("lost key", lost), ("left-over key", extra),
                    ("lost entry", lost_entries),
                    ("mixed entry", mixed_entries)):
    for item in items[:5]:
        problems.append(f"{what}: {item!r}")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PYTHON
