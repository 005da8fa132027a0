"""The platform's modules for Python, over libveq's C API (ctypes, nothing
to compile).

    import veq
    with veq.Program() as program:
        program.register_application("Mapper")
        x = program.query("C:\\Korvan\\Ann", "World X")
        program.update("C:\\Scores", lambda values: values.set(
            "Ann", str(veq.number_after_letters(values["Ann"]) + 1)))
        program.unregister_application("Mapper")

Texts are str, sent and read as Windows-1252 bytes, the code page of the
platform's shared databanks (bytes that it leaves undefined come back as
they were); bytes are taken as they stand. Absence is the empty text. Every
failure raises veq.Error, whose code is one of the VEQ_ codes of veq.h
(veq.BUSY: another program held the databank past the lock wait).
A Program is used by one thread at a time; programs in different threads
share nothing.

The library is the file that $VEQ_LIBRARY names, else libveq.so.1 of the
prefix this module is installed in (<prefix>/lib/<arch>/), else
libveq.so.1 as the system's loader finds it.
"""

import ctypes
import os
import sys
import sysconfig

ENCODING = "cp1252"
ERRORS = "surrogateescape"

OK, BAD_HANDLE, BAD_ARGUMENT, REFUSED, FILE_ERROR, NO_ANSWER = range(6)
NUMBER_ERROR, NO_MEMORY, INTERNAL_ERROR, BUFFER_TOO_SHORT, BUSY = range(6, 11)


class Error(Exception):
    """A failure of the library: `code` says its kind, str() says what."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code


def _load_library():
    named = os.environ.get("VEQ_LIBRARY")
    if named:
        return ctypes.CDLL(named)
    # Installed as <prefix>/lib/python3/dist-packages/veq.py, the library
    # lies in <prefix>/lib/<arch>/.
    here = os.path.dirname(os.path.abspath(__file__))
    arch = sysconfig.get_config_var("MULTIARCH") or ""
    beside = os.path.join(here, "..", "..", arch, "libveq.so.1")
    if arch and os.path.exists(beside):
        return ctypes.CDLL(os.path.normpath(beside))
    return ctypes.CDLL("libveq.so.1")


_library = _load_library()

# The parameters of each function, one letter each: p a program, t a text
# (pointer and length), o a text out (pointer to pointer, pointer to
# length), i a 32-bit number, b a flag, n a number out.
_KINDS = {
    "p": [ctypes.c_void_p],
    "t": [ctypes.c_char_p, ctypes.c_size_t],
    "o": [ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)],
    "i": [ctypes.c_int32],
    "b": [ctypes.c_int],
    "n": [ctypes.POINTER(ctypes.c_int32)],
}
_SIGNATURES = {
    # The program.
    "veq_set_lock_wait": "pi", "veq_set_write_through_links": "pb",
    "veq_drives_folder": "po",
    "veq_host_path": "pto", "veq_windows_path": "pto",
    # The store.
    "veq_query": "ptto", "veq_set": "pttt", "veq_remove_entry": "ptt",
    "veq_resolve_databank_path": "pto", "veq_invalidate_caches": "pt",
    "veq_clear_caches": "p", "veq_set_no_caching": "pb",
    "veq_start_databank_log": "pb", "veq_begin_view": "p",
    "veq_end_view": "p", "veq_databank_temp_dir": "po",
    "veq_run_path": "po",
    # Record operations.
    "veq_next_free_serial": "pttn", "veq_append_serial": "pttt",
    "veq_find_serial": "pttto", "veq_find_serial_number": "ptttn",
    "veq_remove_serial": "pttt", "veq_remove_serial_number": "ptti",
    "veq_find_entry": "ptto", "veq_query_by_line_number": "ptioo",
    "veq_remove_all_serials": "ptt", "veq_number_of_lines": "ptn",
    "veq_create_databank": "pt", "veq_delete_databank": "pt",
    "veq_free_databank_name": "pto",
    # The status registry.
    "veq_register_application": "pt", "veq_unregister_application": "pt",
    "veq_is_running": "ptn", "veq_is_installed": "ptn",
    "veq_set_additional_information": "pttt",
    "veq_get_additional_information": "ptto", "veq_get_run_path": "pto",
    "veq_get_run_date": "pto", "veq_get_run_time": "pto",
    "veq_get_local_id": "po", "veq_get_pulse": "pn",
    "veq_status_databank": "po", "veq_run_application": "pti",
    "veq_ensure_running": "pti", "veq_start_status_log": "pb",
    # Logs and file paths.
    "veq_write_log_line": "ptt", "veq_start_log": "ptb",
    "veq_append_line": "ptt", "veq_resolve_file_path": "pto",
    "veq_create_folder": "pt", "veq_program_directory": "po",
    "veq_temp_dir": "po", "veq_start_file_log": "pb",
    # Interface files.
    "veq_write_entry": "ptt", "veq_read_top_entry": "pto",
    "veq_delete_top_entry": "pt", "veq_add_source_line": "ptto",
    "veq_split_source_line": "ptoo",
    # Console messaging.
    "veq_send_message": "ptt", "veq_send_message_from": "pttto",
    "veq_send_reply": "pt", "veq_receive_message": "ptio",
    "veq_current_source": "po", "veq_send_control_command": "pttito",
    "veq_start_console_log": "pb",
}
# Functions that need no program: the same letters without the "p".
_HELPERS = {
    "veq_number_after_letters": "tn", "veq_key_form": "to",
    "veq_key_of_line": "to", "veq_value_of_line": "to",
}
# The function veq_update runs, and the calls it makes on the values.
_UPDATE_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p,
                                    ctypes.c_void_p)
_VALUES = {"veq_values_query": "pto", "veq_values_set": "ptt",
           "veq_values_remove": "pt"}

_library.veq_version.restype = ctypes.c_char_p
_library.veq_version.argtypes = []
_library.veq_version_number.restype = ctypes.c_int
_library.veq_version_number.argtypes = []
_library.veq_code_text.restype = ctypes.c_char_p
_library.veq_code_text.argtypes = [ctypes.c_int]
_library.veq_error_message.restype = ctypes.c_char_p
_library.veq_error_message.argtypes = [ctypes.POINTER(ctypes.c_size_t)]
_library.veq_free.argtypes = [ctypes.c_void_p]
_library.veq_free.restype = None
_library.veq_open.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
_library.veq_close.argtypes = [ctypes.c_void_p]
_library.veq_close.restype = None
_library.veq_options_create.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
_library.veq_options_destroy.argtypes = [ctypes.c_void_p]
_library.veq_options_destroy.restype = None
for _name in ("drives_folder", "program_directory"):
    getattr(_library, "veq_options_set_" + _name).argtypes = _KINDS["p"] + _KINDS["t"]
for _name in ("no_caching", "register_executable_folder"):
    getattr(_library, "veq_options_set_" + _name).argtypes = _KINDS["p"] + _KINDS["b"]
_library.veq_options_set_lock_wait.argtypes = _KINDS["p"] + _KINDS["i"]
_library.veq_update.argtypes = (_KINDS["p"] + _KINDS["t"]
                                + [_UPDATE_FUNCTION, ctypes.c_void_p])
for _table in (_SIGNATURES, _HELPERS, _VALUES):
    for _name, _signature in _table.items():
        function = getattr(_library, _name)
        function.argtypes = [a for kind in _signature for a in _KINDS[kind]]
        function.restype = ctypes.c_int


def version():
    """The library's version, "1.1.0"."""
    return _library.veq_version().decode()


def version_number():
    """The library's version as major * 1000000 + minor * 1000 + patch."""
    return _library.veq_version_number()


def code_text(code):
    """A short name of a code ("busy", "file error")."""
    return _library.veq_code_text(code).decode()


def _bytes(text):
    return text if isinstance(text, bytes) else text.encode(ENCODING, ERRORS)


def _check(code):
    if code != OK:
        message = _library.veq_error_message(None).decode(ENCODING, ERRORS)
        raise Error(code, message)


class _TextOut:
    """A text the library hands out, freed once read."""

    def __init__(self):
        self.pointer = ctypes.c_void_p()
        self.length = ctypes.c_size_t()

    def arguments(self):
        return [ctypes.byref(self.pointer), ctypes.byref(self.length)]

    def take(self):
        try:
            data = ctypes.string_at(self.pointer, self.length.value) \
                if self.pointer else b""
        finally:
            _library.veq_free(self.pointer)
        return data.decode(ENCODING, ERRORS)


def _call(name, signature, *arguments):
    """Calls `name` with the arguments as its signature has them; gives
    the texts and numbers out (one alone, several as a tuple)."""
    flat, outs = [], []
    for kind, argument in zip(signature, arguments):
        if kind == "t":
            data = _bytes(argument)
            flat += [data, len(data)]
        else:
            flat.append(argument)
    for kind in signature[len(arguments):]:
        out = _TextOut() if kind == "o" else ctypes.c_int32()
        outs.append(out)
        flat += out.arguments() if kind == "o" else [ctypes.byref(out)]
    code = getattr(_library, name)(*flat)
    # Texts handed out are freed whatever the code (NULL after a failure).
    results = [o.take() if isinstance(o, _TextOut) else o.value for o in outs]
    _check(code)
    if not results:
        return None
    return results[0] if len(results) == 1 else tuple(results)


def number_after_letters(text):
    """The number after a text's leading letters ("Item12" gives 12; "" and
    letters alone 0)."""
    return _call("veq_number_after_letters", "tn", text)


def key_form(key):
    """The form in which the store compares keys: trimmed, upper case."""
    return _call("veq_key_form", "to", key)


def key_of_line(line):
    """The text before a line's first "=", trimmed."""
    return _call("veq_key_of_line", "to", line)


def value_of_line(line):
    """The text after a line's first "=", trimmed (a line without "=")."""
    return _call("veq_value_of_line", "to", line)


class Values:
    """What the function of Program.update sees of the databank it holds:
    the file's values with the function's own changes on top. A mapping of
    keys (compared without regard to case) to texts; an absent key reads
    as the empty text. Valid only while the function runs."""

    def __init__(self, handle):
        self._handle = handle

    def get(self, key):
        return _call("veq_values_query", "pto", self._handle, key)

    def set(self, key, value):
        """Gives the key the value once the function returns ("" removes
        it)."""
        _call("veq_values_set", "ptt", self._handle, key, value)

    def remove(self, key):
        _call("veq_values_remove", "pt", self._handle, key)

    __getitem__ = get
    __setitem__ = set
    __delitem__ = remove


def _main_script_folder():
    """The folder of the script Python runs, or None (an interactive
    session, python -c)."""
    main = sys.modules.get("__main__")
    path = getattr(main, "__file__", None)
    return os.path.dirname(os.path.abspath(path)) if path else None


class Program:
    """A program of the platform: its modules over the host. Fields left
    None take the defaults: the drives folder $VEQ_DRIVES, else
    ~/.local/share/veq/drives; the program's directory (its logs, its
    relative databank names) $VEQ_PROGRAM_DIR, else the folder of the
    script Python runs, else the interpreter's; the lock wait (seconds)
    $VEQ_LOCK_WAIT, else 7."""

    def __init__(self, drives_folder=None, program_directory=None,
                 no_caching=False, register_executable_folder=False,
                 lock_wait=None):
        if program_directory is None and not os.environ.get("VEQ_PROGRAM_DIR"):
            program_directory = _main_script_folder()
        options = ctypes.c_void_p()
        _check(_library.veq_options_create(ctypes.byref(options)))
        try:
            for setter, value in (("drives_folder", drives_folder),
                                  ("program_directory", program_directory)):
                if value is not None:
                    data = _bytes(value)
                    _check(getattr(_library, "veq_options_set_" + setter)(
                        options, data, len(data)))
            _check(_library.veq_options_set_no_caching(options, no_caching))
            _check(_library.veq_options_set_register_executable_folder(
                options, register_executable_folder))
            if lock_wait is not None:
                _check(_library.veq_options_set_lock_wait(
                    options, _milliseconds(lock_wait)))
            self._handle = ctypes.c_void_p()
            _check(_library.veq_open(options, ctypes.byref(self._handle)))
        finally:
            _library.veq_options_destroy(options)

    def close(self):
        _library.veq_close(self._handle)
        self._handle = ctypes.c_void_p()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def _call(self, name, *arguments):
        """Calls veq_<name> with the program and the arguments."""
        return _call("veq_" + name, _SIGNATURES["veq_" + name],
                     self._handle, *arguments)

    # The program (veq/program.h).
    def set_lock_wait(self, seconds):
        """How long a call waits for a databank another program holds
        before it raises Error BUSY; None: the default."""
        self._call("set_lock_wait",
                   -1 if seconds is None else _milliseconds(seconds))

    def set_write_through_links(self, follow):
        """Whether writes follow a symbolic link at a file's own name (True,
        the default) or refuse it with Error FILE_ERROR (False), for a
        program that writes files others may swap for a link."""
        self._call("set_write_through_links", 1 if follow else 0)

    def drives_folder(self):
        return self._call("drives_folder")

    def host_path(self, windows_path):
        return self._call("host_path", windows_path)

    def windows_path(self, host_path):
        return self._call("windows_path", host_path)

    # The store (veq/store.h).
    def query(self, databank, key):
        return self._call("query", databank, key)

    def set(self, databank, key, value):
        self._call("set", databank, key, value)

    def remove_entry(self, databank, key):
        self._call("remove_entry", databank, key)

    def update(self, databank, function):
        """Read-modify-write: holds the databank under its lock, calls
        function(values) with its Values, and writes the changes the
        function made when it returns; meanwhile no other program writes
        the databank. The way to count:

            program.update("C:\\Scores", lambda values: values.set(
                "Ann", str(veq.number_after_letters(values["Ann"]) + 1)))

        When the function raises, nothing is written and the exception
        goes on. Returns what the function returned."""
        raised, returned = [], []

        def run(handle, _context):
            try:
                returned.append(function(Values(handle)))
                return OK
            except BaseException as exception:  # handed on after the call
                raised.append(exception)
                return INTERNAL_ERROR

        data = _bytes(databank)
        code = _library.veq_update(self._handle, data, len(data),
                                   _UPDATE_FUNCTION(run), None)
        if raised:
            raise raised[0]
        _check(code)
        return returned[0]

    def resolve_databank_path(self, name):
        return self._call("resolve_databank_path", name)

    def invalidate_caches(self, text):
        self._call("invalidate_caches", text)

    def clear_caches(self):
        self._call("clear_caches")

    def set_no_caching(self, on):
        self._call("set_no_caching", on)

    def view(self):
        """A view for a with-block: each databank is looked at once and
        every query of it answered from that version (veq::Store::View)."""
        program = self

        class _View:
            def __enter__(self):
                program._call("begin_view")
                return program

            def __exit__(self, *exception):
                program._call("end_view")

        return _View()

    def start_databank_log(self, keep_previous=False):
        self._call("start_databank_log", keep_previous)

    def databank_temp_dir(self):
        return self._call("databank_temp_dir")

    def run_path(self):
        return self._call("run_path")

    # Record operations (veq/records.h).
    def append_serial(self, databank, base, value):
        self._call("append_serial", databank, base, value)

    def next_free_serial(self, databank, base):
        return self._call("next_free_serial", databank, base)

    def find_serial(self, databank, base, value):
        return self._call("find_serial", databank, base, value)

    def find_serial_number(self, databank, base, value):
        return self._call("find_serial_number", databank, base, value)

    def remove_serial(self, databank, base, value):
        self._call("remove_serial", databank, base, value)

    def remove_serial_number(self, databank, base, number):
        self._call("remove_serial_number", databank, base, number)

    def remove_all_serials(self, databank, base):
        self._call("remove_all_serials", databank, base)

    def find_entry(self, databank, text):
        return self._call("find_entry", databank, text)

    def query_by_line_number(self, databank, line_number):
        """The (key, value) of line `line_number` (from 1); ("", "") for a
        line without "=" or out of range."""
        return self._call("query_by_line_number", databank, line_number)

    def number_of_lines(self, databank):
        return self._call("number_of_lines", databank)

    def entries(self, databank):
        """The (key, value) of every entry of the databank, in file order
        (lines without "=" left out), read in one view."""
        with self.view():
            found = (self.query_by_line_number(databank, n)
                     for n in range(1, self.number_of_lines(databank) + 1))
            return [entry for entry in found if entry[0]]

    def create_databank(self, databank):
        self._call("create_databank", databank)

    def delete_databank(self, databank):
        self._call("delete_databank", databank)

    def free_databank_name(self, folder):
        return self._call("free_databank_name", folder)

    # The status registry (veq/registry.h).
    def register_application(self, app):
        self._call("register_application", app)

    def unregister_application(self, app):
        self._call("unregister_application", app)

    def set_additional_information(self, app, item, value):
        self._call("set_additional_information", app, item, value)

    def get_additional_information(self, app, item):
        return self._call("get_additional_information", app, item)

    def get_run_path(self, app):
        return self._call("get_run_path", app)

    def get_run_date(self, app):
        return self._call("get_run_date", app)

    def get_run_time(self, app):
        return self._call("get_run_time", app)

    def get_local_id(self):
        return self._call("get_local_id")

    def get_pulse(self):
        return self._call("get_pulse")

    def is_running(self, app):
        return self._call("is_running", app) == 1

    def is_installed(self, app):
        return self._call("is_installed", app) == 1

    def status_databank(self):
        return self._call("status_databank")

    def run_application(self, app, show_code=4):
        self._call("run_application", app, show_code)

    def ensure_running(self, app, show_code=4):
        self._call("ensure_running", app, show_code)

    def start_status_log(self, keep_previous=False):
        self._call("start_status_log", keep_previous)

    # Logs and file paths (veq/files.h).
    def write_log_line(self, log_name, text):
        self._call("write_log_line", log_name, text)

    def start_log(self, log_name, keep_previous=False):
        self._call("start_log", log_name, keep_previous)

    def append_line(self, file_name, text):
        self._call("append_line", file_name, text)

    def resolve_file_path(self, name):
        return self._call("resolve_file_path", name)

    def create_folder(self, folder):
        """Makes the folder and its missing parents (through the drives,
        names matched without regard to case)."""
        self._call("create_folder", folder)

    def program_directory(self):
        return self._call("program_directory")

    def temp_dir(self):
        return self._call("temp_dir")

    def start_file_log(self, keep_previous=False):
        self._call("start_file_log", keep_previous)

    # Interface files (veq/interface_files.h).
    def write_entry(self, file_name, text):
        self._call("write_entry", file_name, text)

    def read_top_entry(self, file_name):
        return self._call("read_top_entry", file_name)

    def delete_top_entry(self, file_name):
        self._call("delete_top_entry", file_name)

    def add_source_line(self, address, text):
        return self._call("add_source_line", address, text)

    def split_source_line(self, text):
        """The (source, text) of a text made by add_source_line."""
        return self._call("split_source_line", text)

    # Console messaging (veq/console.h).
    def send_message(self, to, text, source=None):
        """Sends the text to the computer `to`; from `source` when given
        (else this computer). Gives the sender's address as used."""
        if source is None:
            self._call("send_message", to, text)
            return None
        return self._call("send_message_from", source, to, text)

    def send_reply(self, text):
        self._call("send_reply", text)

    def receive_message(self, app, kind=0):
        return self._call("receive_message", app, kind)

    def current_source(self):
        return self._call("current_source")

    def send_control_command(self, app, command, parameter="", source=""):
        """Sends control command 1 to 9; gives the sender's address."""
        return self._call("send_control_command", app, source, command,
                          parameter)

    def start_console_log(self, keep_previous=False):
        self._call("start_console_log", keep_previous)


def _milliseconds(seconds):
    return int(round(seconds * 1000))
