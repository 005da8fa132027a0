#!/usr/bin/env python3
"""A program of the platform in Python: it registers in STATUS, counts its
runs in a databank, hands an entry to another program through that
program's interface file, and unregisters."""

import sys

import veq

NAME = "Example Python"

try:
    with veq.Program() as program:
        program.register_application(NAME)
        counter, key = "C:\\ExampleCounter", NAME + " runs"
        runs = int(program.query(counter, key) or 0) + 1
        program.set(counter, key, str(runs))
        text = f"{NAME} ran {runs} times"
        program.write_entry("C:\\ExampleInbox", text)
        print(f"{text} (libveq {veq.version()})")
        program.unregister_application(NAME)
except veq.Error as error:
    sys.exit(f"example: {error}")
