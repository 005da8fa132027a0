"""The platform's modules for Python, over libveq's C API (ctypes, nothing
to compile).

    import veq
    with veq.Program() as program:
        program.register_application("Mapper")
        x = program.query("C:\\Korvan\\Ann", "World X")
        program.unregister_application("Mapper")

Texts are str, sent and read as Windows-1252 bytes, the code page of the
platform's shared databanks (bytes that it leaves undefined come back as
they were); bytes are taken as they stand. Absence is the empty text. Every
failure raises veq.Error, whose code is one of the VEQ_ codes of veq.h.
A Program is used by one thread at a time.

The library is libveq.so.1 as the system's loader finds it, or the file
that $VEQ_LIBRARY names.
"""

import ctypes
import os

ENCODING = "cp1252"
ERRORS = "surrogateescape"

OK, BAD_HANDLE, BAD_ARGUMENT, REFUSED, FILE_ERROR, NO_ANSWER = range(6)
NUMBER_ERROR, NO_MEMORY, INTERNAL_ERROR = range(6, 9)


class Error(Exception):
    """A failure of the library: `code` says its kind, str() says what."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code


_library = ctypes.CDLL(os.environ.get("VEQ_LIBRARY") or "libveq.so.1")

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
    "veq_query": "ptto", "veq_set": "pttt", "veq_remove_entry": "ptt",
    "veq_resolve_databank_path": "pto", "veq_invalidate_caches": "pt",
    "veq_clear_caches": "p", "veq_start_databank_log": "pb",
    "veq_begin_view": "p", "veq_end_view": "p",
    "veq_next_free_serial": "pttn", "veq_append_serial": "pttt",
    "veq_find_serial": "pttto", "veq_remove_serial": "pttt",
    "veq_remove_serial_number": "ptti", "veq_find_entry": "ptto",
    "veq_number_of_lines": "ptn", "veq_create_databank": "pt",
    "veq_delete_databank": "pt", "veq_register_application": "pt",
    "veq_unregister_application": "pt",
    "veq_set_additional_information": "pttt",
    "veq_get_additional_information": "ptto", "veq_get_run_path": "pto",
    "veq_get_local_id": "po", "veq_get_pulse": "pn",
    "veq_ensure_running": "pti", "veq_start_status_log": "pb",
    "veq_write_log_line": "ptt", "veq_append_line": "ptt",
    "veq_resolve_file_path": "pto", "veq_write_entry": "ptt",
    "veq_read_top_entry": "pto", "veq_delete_top_entry": "pt",
    "veq_send_message": "ptt", "veq_receive_message": "ptio",
    "veq_remove_all_serials": "ptt", "veq_is_installed": "ptn",
    "veq_is_running": "ptn",
    "veq_status_databank": "po", "veq_run_application": "pti",
    "veq_start_file_log": "pb", "veq_start_console_log": "pb",
}

_library.veq_version.restype = ctypes.c_char_p
_library.veq_version.argtypes = []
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
for _name, _signature in _SIGNATURES.items():
    getattr(_library, _name).argtypes = [a for kind in _signature for a in _KINDS[kind]]
    getattr(_library, _name).restype = ctypes.c_int


def version():
    """The library's version, "1.0.0"."""
    return _library.veq_version().decode()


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
            data = ctypes.string_at(self.pointer, self.length.value)
        finally:
            _library.veq_free(self.pointer)
        return data.decode(ENCODING, ERRORS)


class Program:
    """A program of the platform: its modules over the host. Fields left
    None take the host's defaults ($VEQ_DRIVES, $VEQ_PROGRAM_DIR, ...)."""

    def __init__(self, drives_folder=None, program_directory=None,
                 no_caching=False, register_executable_folder=False):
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
        """Calls veq_<name> with the program and the arguments as its
        signature has them; gives the texts and numbers out."""
        signature = _SIGNATURES["veq_" + name]
        flat, outs = [self._handle], []
        for kind, argument in zip(signature[1:], arguments):
            if kind == "t":
                data = _bytes(argument)
                flat += [data, len(data)]
            else:
                flat.append(argument)
        for kind in signature[1 + len(arguments):]:
            out = _TextOut() if kind == "o" else ctypes.c_int32()
            outs.append(out)
            flat += out.arguments() if kind == "o" else [ctypes.byref(out)]
        code = getattr(_library, "veq_" + name)(*flat)
        results = [o.take() if isinstance(o, _TextOut) else o.value
                   for o in outs] if code == OK else []
        _check(code)
        return results[0] if len(results) == 1 else None

    # The store and its records (veq/store.h, veq/records.h).
    def query(self, databank, key):
        return self._call("query", databank, key)

    def set(self, databank, key, value):
        self._call("set", databank, key, value)

    def remove_entry(self, databank, key):
        self._call("remove_entry", databank, key)

    def resolve_databank_path(self, name):
        return self._call("resolve_databank_path", name)

    def invalidate_caches(self, text):
        self._call("invalidate_caches", text)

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

    def append_serial(self, databank, base, value):
        self._call("append_serial", databank, base, value)

    def next_free_serial(self, databank, base):
        return self._call("next_free_serial", databank, base)

    def find_serial(self, databank, base, value):
        return self._call("find_serial", databank, base, value)

    def remove_all_serials(self, databank, base):
        self._call("remove_all_serials", databank, base)

    def number_of_lines(self, databank):
        return self._call("number_of_lines", databank)

    def create_databank(self, databank):
        self._call("create_databank", databank)

    def delete_databank(self, databank):
        self._call("delete_databank", databank)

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

    def ensure_running(self, app, show_code=4):
        self._call("ensure_running", app, show_code)

    # Logs, interface files and console messages (veq/files.h, ...).
    def write_log_line(self, log_name, text):
        self._call("write_log_line", log_name, text)

    def write_entry(self, file_name, text):
        self._call("write_entry", file_name, text)

    def read_top_entry(self, file_name):
        return self._call("read_top_entry", file_name)

    def delete_top_entry(self, file_name):
        self._call("delete_top_entry", file_name)

    def send_message(self, to, text):
        self._call("send_message", to, text)

    def receive_message(self, app, kind):
        return self._call("receive_message", app, kind)
