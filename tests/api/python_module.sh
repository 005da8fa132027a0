#!/bin/bash
# The Python module of the source tree over the built libveq.so, with
# Debian's own python3 and nothing installed by pip: the example registers,
# counts and hands an entry over; the module offers the C API's operations
# (the read-modify-write, the listing of a databank, folders, the console's
# replies, busy as its own code) and turns a failure into veq.Error with
# the library's code and message. The installed module is tested by
# packaging.python_module.
# usage: python_module.sh LIBRARY SOURCE_DIR
set -euo pipefail
export VEQ_LIBRARY=$1
source=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
drives=$(mktemp -d)
trap 'rm -rf "$drives"' EXIT
mkdir -p "$drives/temp"
export VEQ_DRIVES=$drives VEQ=$drives/temp PYTHONPATH=$source/python
export PYTHONDONTWRITEBYTECODE=1
unset TEMP TMP VEQ_PROGRAM_DIR
python=/usr/bin/python3

for run in 1 2; do
  out=$("$python" "$source/examples/python/example.py") || fail "run $run failed"
  [[ $out == "Example Python ran $run times (libveq "* ]] || fail "run $run said: $out"
done
grep -qxF $'Example Python runs=2\r' "$drives/c/ExampleCounter" ||
  fail "the counter holds: $(cat -A "$drives/c/ExampleCounter")"
[ "$(grep -c '^--- Entry by ' "$drives/c/ExampleInbox")" -eq 2 ] ||
  fail "the inbox holds: $(cat -A "$drives/c/ExampleInbox")"

"$python" - <<'PY' || fail "the module"
import os
import threading

import veq

drives = os.environ["VEQ_DRIVES"]
assert veq.version_number() == 1001000 and veq.version() == "1.1.0"
assert veq.code_text(veq.BUSY) == "busy"
assert veq.number_after_letters("Item12") == 12
assert veq.key_form(" world x ") == "WORLD X"

with veq.Program(program_directory="C:\\Program") as program:
    program.create_folder("C:\\Program")
    program.set("C:\\Bank", "Name", "caf\xe9")
    assert program.query("C:\\Bank", "name") == "caf\xe9"
    assert open(drives + "/c/Bank", "rb").read() == b"Name=caf\xe9\r\n"
    program.register_application("Snake")
    assert program.is_running("Snake") and program.is_installed("Snake")
    assert program.status_databank().endswith("\\STATUS")
    assert program.get_run_date("Snake") != ""
    program.unregister_application("Snake")
    assert not program.is_running("Snake")
    with program.view():
        program.set("C:\\Bank", "Viewed", "yes")
        assert program.query("C:\\Bank", "Viewed") == "yes"

    # A program that writes through no link: a write to a linked databank
    # fails and leaves the file it leads to as it was.
    os.symlink(drives + "/c/Bank", drives + "/c/Linked")
    program.set_write_through_links(False)
    try:
        program.set("C:\\Linked", "Through", "yes")
        raise AssertionError("a write went through the link")
    except veq.Error as error:
        assert error.code == veq.FILE_ERROR, error
    assert program.query("C:\\Bank", "Through") == ""
    program.set_write_through_links(True)
    os.remove(drives + "/c/Linked")

    # A databank's keys, and the record operations.
    for item in ("one", "two", "three"):
        program.append_serial("C:\\Bank", "Item", item)
    assert program.find_serial_number("C:\\Bank", "Item", "two") == 2
    program.remove_serial("C:\\Bank", "Item", "one")
    # The removal moved the last serial's value into the first's place.
    # The order of the lines is the store's own: compare the entries as a set.
    assert sorted(program.entries("C:\\Bank")) == sorted([
        ("Name", "caf\xe9"), ("Viewed", "yes"), ("Item2", "two"),
        ("Item1", "three")]), program.entries("C:\\Bank")
    assert program.query_by_line_number("C:\\Bank", 1) == ("Name", "caf\xe9")
    assert program.find_entry("C:\\Bank", "THR") == "Item1"

    # The read-modify-write: the function's changes are written when it
    # returns, and none when it raises.
    def count(values):
        values["Count"] = str(veq.number_after_letters(values["Count"]) + 1)
        return values["Count"]
    assert program.update("C:\\Score", count) == "1"
    try:
        program.update("C:\\Score", lambda values: (
            values.set("Count", "99"), 1 / 0))
    except ZeroDivisionError:
        pass
    else:
        raise AssertionError("the function's exception was lost")
    assert program.query("C:\\Score", "Count") == "1"

    # Two threads, each with its own program, count without losing one.
    def count_up():
        with veq.Program(program_directory="C:\\Program") as own:
            for _ in range(100):
                own.update("C:\\Score", count)
    threads = [threading.Thread(target=count_up) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert program.query("C:\\Score", "Count") == "201"

    # Busy: a databank held by another program past this one's lock wait.
    with veq.Program(program_directory="C:\\Program", lock_wait=0.1) as other:
        def try_other(values):
            try:
                other.set("C:\\Score", "Count", "0")
            except veq.Error as error:
                return error.code
        assert program.update("C:\\Score", try_other) == veq.BUSY

    # Logs, paths, folders and the console.
    program.write_log_line("Trace", "first")
    program.start_log("Trace", True)
    assert os.path.exists(drives + "/c/Program/Trace.log.x")
    assert program.resolve_file_path("notes") == "C:\\Program\\notes"
    program.append_line("notes", "a line")
    assert open(drives + "/c/Program/notes", "rb").read() == b"a line\r\n"
    program.create_folder("c:\\saves\\ann")
    assert program.host_path("C:\\Saves") == drives + "/c/saves"
    assert program.windows_path(drives + "/c/saves") == "C:\\saves"
    assert program.program_directory() == "C:\\Program"
    assert program.temp_dir() == program.databank_temp_dir()
    sourced = program.add_source_line("10.0.0.7", "hello")
    assert program.split_source_line(sourced) == ("10.0.0.7", "hello")

    for call, code in (
            (lambda: program.set("C:\\Bank", "A=B", "v"), veq.REFUSED),
            (lambda: program.set("C:\\", "K", "v"), veq.BAD_ARGUMENT),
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
