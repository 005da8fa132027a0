#!/bin/bash
# The Python module and its example over the built libveq.so, with
# Debian's own python3 and nothing installed by pip: the example registers,
# counts and hands an entry over, and the module turns a failure into
# veq.Error with the library's code and message.
# usage: python_example.sh LIBRARY EXAMPLES_PYTHON_DIR
set -euo pipefail
export VEQ_LIBRARY=$1
examples=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
drives=$(mktemp -d)
trap 'rm -rf "$drives"' EXIT
mkdir -p "$drives/temp"
export VEQ_DRIVES=$drives VEQ=$drives/temp
unset TEMP TMP VEQ_PROGRAM_DIR
python=/usr/bin/python3

for run in 1 2; do
  out=$("$python" "$examples/example.py") || fail "run $run failed"
  [[ $out == "Example Python ran $run times (libveq "* ]] || fail "run $run said: $out"
done
grep -qxF $'Example Python runs=2\r' "$drives/c/ExampleCounter" ||
  fail "the counter holds: $(cat -A "$drives/c/ExampleCounter")"
[ "$(grep -c '^--- Entry by ' "$drives/c/ExampleInbox")" -eq 2 ] ||
  fail "the inbox holds: $(cat -A "$drives/c/ExampleInbox")"

PYTHONPATH=$examples "$python" - <<'PY' || fail "the module's errors"
import veq

with veq.Program(drives_folder=None) as program:
    program.set("C:\\Bank", "Name", "caf\xe9")
    assert program.query("C:\\Bank", "name") == "caf\xe9"
    assert open(__import__("os").environ["VEQ_DRIVES"] + "/c/Bank",
                "rb").read() == b"Name=caf\xe9\r\n"
    program.register_application("Snake")
    assert program.is_running("Snake") and program.is_installed("Snake")
    assert program.status_databank().endswith("\\STATUS")
    program.unregister_application("Snake")
    assert not program.is_running("Snake")
    with program.view():
        program.set("C:\\Bank", "Viewed", "yes")
        assert program.query("C:\\Bank", "Viewed") == "yes"
    for call, code in (
            (lambda: program.set("C:\\Bank", "A=B", "v"), veq.REFUSED),
            (lambda: program.query("C:\\Bank\0x", "k"), veq.BAD_ARGUMENT),
            (lambda: program.read_top_entry("C:\\Missing"), veq.FILE_ERROR)):
        try:
            call()
        except veq.Error as error:
            assert error.code == code, (error.code, str(error))
            assert str(error).startswith("veq_"), str(error)
        else:
            raise AssertionError("no error")
PY
echo "the Python example and module run over $VEQ_LIBRARY"
