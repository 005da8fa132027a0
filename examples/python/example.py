#!/usr/bin/env python3
"""A program of the platform in Python: it registers in STATUS, counts its
runs in a databank, hands an entry to another program through that
program's interface file, and unregisters."""

import sys

import veq

NAME = "Example Python"


def count_run(values):
    """Adds one to the count, under the databank's lock (update), so that
    two copies that run at once lose no run."""
    runs = veq.number_after_letters(values[NAME + " runs"]) + 1
    values[NAME + " runs"] = str(runs)
    return runs


try:
    with veq.Program() as program:
        program.register_application(NAME)
        runs = program.update("C:\\ExampleCounter", count_run)
        text = f"{NAME} ran {runs} times"
        program.write_entry("C:\\ExampleInbox", text)
        print(f"{text} (libveq {veq.version()})")
        program.unregister_application(NAME)
except veq.Error as error:
    sys.exit(f"example: {error}")
