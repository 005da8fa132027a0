/** @file
 * The C API of libveq: what programs in C and other languages (Python's
 * ctypes, C#, Rust, Go) bind to.
 *
 * Conventions, kept by every function:
 * - Every function but veq_version, veq_error_message, veq_free,
 *   veq_options_destroy and veq_close returns a veq_code: VEQ_OK (0) or the
 *   kind of failure. It never aborts and lets no exception out. After a
 *   failure, veq_error_message() gives a sentence for a person on the same
 *   thread, naming the function and, where a file is involved, its path.
 * - Texts in are a pointer and a length in bytes; they need not end in NUL
 *   and must not hold one (VEQ_BAD_ARGUMENT). A null pointer with length 0
 *   is the empty text. Texts are bytes (Windows-1252 in shared databanks).
 * - Texts out are a `char**` and a `size_t*`: on success the library
 *   stores a new buffer of `*length` bytes plus a final NUL, which the
 *   caller frees with veq_free(); on failure it stores NULL and 0. An
 *   absent value is the empty text (a buffer of length 0), never an error.
 * - Numbers out are written through a pointer, which must not be null.
 * - A veq_program is used by one thread at a time; programs in different
 *   threads share nothing. The error message is kept per thread.
 *
 * @code
 *   veq_program* program;
 *   if (veq_open(NULL, &program) != VEQ_OK) {
 *     fprintf(stderr, "%s\n", veq_error_message(NULL));
 *     return 1;
 *   }
 *   char* x; size_t n;
 *   if (veq_query(program, "C:\\Korvan\\Ann", 13, "World X", 7, &x, &n) == 0) {
 *     printf("%.*s\n", (int)n, x);
 *     veq_free(x);
 *   }
 *   veq_close(program);
 * @endcode
 */
#ifndef VEQ_VEQ_H_
#define VEQ_VEQ_H_

#include <stddef.h>
#include <stdint.h>

#include "veq/export.h"
#include "veq/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The result of a call. The values never change. */
typedef enum veq_code {
  VEQ_OK = 0,
  /** The program or options handle is null. */
  VEQ_BAD_HANDLE = 1,
  /** A null pointer where one is required, a text holding a NUL byte. */
  VEQ_BAD_ARGUMENT = 2,
  /** An entry that would forge other lines: a key holding "=", CR or LF, a
   * value holding CR or LF. Nothing was written. */
  VEQ_REFUSED = 3,
  /** The host failed: a file that cannot be read, written or found. A
   * failed write leaves the databank as it was. */
  VEQ_FILE_ERROR = 4,
  /** Another program never answered in time (registration, start). */
  VEQ_NO_ANSWER = 5,
  /** A number in a databank out of the 32-bit range. */
  VEQ_NUMBER_ERROR = 6,
  /** Out of memory. */
  VEQ_NO_MEMORY = 7,
  /** A fault of the library itself. */
  VEQ_INTERNAL_ERROR = 8
} veq_code;

/** A program of the platform: its modules over one host (veq_open). */
typedef struct veq_program veq_program;
/** Where a program's files lie (veq_options_create). */
typedef struct veq_options veq_options;

/* --- The library ------------------------------------------------------ */

/** The library's version at run time, "1.0.0"; compare VEQ_VERSION_STRING
 * of the headers. Never fails. */
VEQ_EXPORT const char* veq_version(void);
/** The message of the last call of this thread, or "" when it succeeded;
 * valid until the next call of this thread. `length` may be null. */
VEQ_EXPORT const char* veq_error_message(size_t* length);
/** Frees a text the library gave out; null is allowed. */
VEQ_EXPORT void veq_free(void* text);

/* --- Options and programs --------------------------------------------- */

/** New options, every field at its default (see veq::Options in
 * veq/program.h): drives folder from VEQ_DRIVES etc., program directory
 * from VEQ_PROGRAM_DIR or the executable's folder, caches on. */
VEQ_EXPORT int veq_options_create(veq_options** options);
VEQ_EXPORT void veq_options_destroy(veq_options* options);
/** The host folder of the drives; an empty text restores the default. */
VEQ_EXPORT int veq_options_set_drives_folder(veq_options* options,
                                             const char* folder, size_t length);
/** The program's directory (host or Windows form); empty: the default. */
VEQ_EXPORT int veq_options_set_program_directory(veq_options* options,
                                                 const char* folder,
                                                 size_t length);
/** Nonzero: the registry records the folder of the running executable as
 * the program's path, whatever the program's directory is. */
VEQ_EXPORT int veq_options_set_register_executable_folder(veq_options* options,
                                                          int on);
/** Nonzero: read every value from its file, never from a cache. */
VEQ_EXPORT int veq_options_set_no_caching(veq_options* options, int on);

/** Builds a program's modules; `options` may be null for the defaults and
 * may be destroyed afterwards. Reads no file yet. */
VEQ_EXPORT int veq_open(const veq_options* options, veq_program** program);
/** Frees the program; null is allowed. */
VEQ_EXPORT void veq_close(veq_program* program);

/* --- The databank store (veq/store.h) ------------------------------- */

/** The trimmed value of `key` in the databank; empty when absent. */
VEQ_EXPORT int veq_query(veq_program* program, const char* databank,
                         size_t databank_length, const char* key,
                         size_t key_length, char** value, size_t* value_length);
/** Gives `key` the value (an empty value removes the key). */
VEQ_EXPORT int veq_set(veq_program* program, const char* databank,
                       size_t databank_length, const char* key,
                       size_t key_length, const char* value,
                       size_t value_length);
VEQ_EXPORT int veq_remove_entry(veq_program* program, const char* databank,
                                size_t databank_length, const char* key,
                                size_t key_length);
/** The path of a databank's file in canonical Windows form. */
VEQ_EXPORT int veq_resolve_databank_path(veq_program* program, const char* name,
                                         size_t name_length, char** path,
                                         size_t* path_length);
/** Forgets the cached values of a databank or key named `text`. */
VEQ_EXPORT int veq_invalidate_caches(veq_program* program, const char* text,
                                     size_t text_length);
VEQ_EXPORT int veq_clear_caches(veq_program* program);
/** Opens a view (veq::Store::View): until the matching veq_end_view, each
 * databank is looked at once and every query of it answered from that
 * version; the program's own writes are seen at once. Views nest. */
VEQ_EXPORT int veq_begin_view(veq_program* program);
/** Ends the view opened last; VEQ_BAD_ARGUMENT when none is open. */
VEQ_EXPORT int veq_end_view(veq_program* program);
VEQ_EXPORT int veq_start_databank_log(veq_program* program, int keep_previous);

/* --- Record operations (veq/records.h) ------------------------------ */

VEQ_EXPORT int veq_next_free_serial(veq_program* program, const char* databank,
                                    size_t databank_length, const char* base,
                                    size_t base_length, int32_t* number);
VEQ_EXPORT int veq_append_serial(veq_program* program, const char* databank,
                                 size_t databank_length, const char* base,
                                 size_t base_length, const char* value,
                                 size_t value_length);
VEQ_EXPORT int veq_find_serial(veq_program* program, const char* databank,
                               size_t databank_length, const char* base,
                               size_t base_length, const char* value,
                               size_t value_length, char** key,
                               size_t* key_length);
VEQ_EXPORT int veq_remove_serial(veq_program* program, const char* databank,
                                 size_t databank_length, const char* base,
                                 size_t base_length, const char* value,
                                 size_t value_length);
VEQ_EXPORT int veq_remove_serial_number(veq_program* program,
                                        const char* databank,
                                        size_t databank_length,
                                        const char* base, size_t base_length,
                                        int32_t number);
VEQ_EXPORT int veq_find_entry(veq_program* program, const char* databank,
                              size_t databank_length, const char* text,
                              size_t text_length, char** key,
                              size_t* key_length);
/** The key and value on line `line_number` (from 1); both empty when none. */
VEQ_EXPORT int veq_query_by_line_number(veq_program* program,
                                        const char* databank,
                                        size_t databank_length,
                                        int32_t line_number, char** key,
                                        size_t* key_length, char** value,
                                        size_t* value_length);
/** Removes every line whose key contains the base (a blank base changes
 * nothing). */
VEQ_EXPORT int veq_remove_all_serials(veq_program* program,
                                      const char* databank,
                                      size_t databank_length, const char* base,
                                      size_t base_length);
VEQ_EXPORT int veq_number_of_lines(veq_program* program, const char* databank,
                                   size_t databank_length, int32_t* count);
VEQ_EXPORT int veq_create_databank(veq_program* program, const char* databank,
                                   size_t databank_length);
VEQ_EXPORT int veq_delete_databank(veq_program* program, const char* databank,
                                   size_t databank_length);

/* --- The status registry (veq/registry.h) --------------------------- */

VEQ_EXPORT int veq_register_application(veq_program* program, const char* app,
                                        size_t app_length);
VEQ_EXPORT int veq_unregister_application(veq_program* program, const char* app,
                                          size_t app_length);
/** `*running` becomes 1 when `app` runs, else 0. */
VEQ_EXPORT int veq_is_running(veq_program* program, const char* app,
                              size_t app_length, int* running);
/** `*installed` becomes 1 when a path is recorded for `app`, else 0. */
VEQ_EXPORT int veq_is_installed(veq_program* program, const char* app,
                                size_t app_length, int* installed);
VEQ_EXPORT int veq_set_additional_information(
    veq_program* program, const char* app, size_t app_length, const char* item,
    size_t item_length, const char* value, size_t value_length);
VEQ_EXPORT int veq_get_additional_information(
    veq_program* program, const char* app, size_t app_length, const char* item,
    size_t item_length, char** value, size_t* value_length);
VEQ_EXPORT int veq_get_run_path(veq_program* program, const char* app,
                                size_t app_length, char** path,
                                size_t* path_length);
VEQ_EXPORT int veq_get_local_id(veq_program* program, char** id,
                                size_t* id_length);
/** The platform's pulse in milliseconds. */
VEQ_EXPORT int veq_get_pulse(veq_program* program, int32_t* milliseconds);
/** The path of the STATUS databank. */
VEQ_EXPORT int veq_status_databank(veq_program* program, char** path,
                                   size_t* path_length);
/** Starts the program recorded for `app` and returns at once. */
VEQ_EXPORT int veq_run_application(veq_program* program, const char* app,
                                   size_t app_length, int32_t show_code);
/** Starts `app` when installed and not running, and waits until it has
 * registered (VEQ_NO_ANSWER after 30 s). */
VEQ_EXPORT int veq_ensure_running(veq_program* program, const char* app,
                                  size_t app_length, int32_t show_code);
VEQ_EXPORT int veq_start_status_log(veq_program* program, int keep_previous);

/* --- Log files and file paths (veq/files.h) ------------------------- */

VEQ_EXPORT int veq_write_log_line(veq_program* program, const char* log_name,
                                  size_t log_name_length, const char* text,
                                  size_t text_length);
VEQ_EXPORT int veq_append_line(veq_program* program, const char* file_name,
                               size_t file_name_length, const char* text,
                               size_t text_length);
VEQ_EXPORT int veq_resolve_file_path(veq_program* program, const char* name,
                                     size_t name_length, char** path,
                                     size_t* path_length);

/** Starts "ZEF_use.log" afresh and logs every interface file operation. */
VEQ_EXPORT int veq_start_file_log(veq_program* program, int keep_previous);

/* --- Interface files (veq/interface_files.h) ------------------------ */

VEQ_EXPORT int veq_write_entry(veq_program* program, const char* file_name,
                               size_t file_name_length, const char* text,
                               size_t text_length);
/** The body of the top entry; empty for an empty file; VEQ_FILE_ERROR for
 * a missing one. */
VEQ_EXPORT int veq_read_top_entry(veq_program* program, const char* file_name,
                                  size_t file_name_length, char** text,
                                  size_t* text_length);
VEQ_EXPORT int veq_delete_top_entry(veq_program* program, const char* file_name,
                                    size_t file_name_length);

/* --- Console messaging (veq/console.h) ------------------------------ */

/** Sends the text from this computer to the computer `to` (empty: none). */
VEQ_EXPORT int veq_send_message(veq_program* program, const char* to,
                                size_t to_length, const char* text,
                                size_t text_length);
/** Takes the oldest message of the program's interface file (kind 0) or
 * outbox (kind 1); empty when none. */
VEQ_EXPORT int veq_receive_message(veq_program* program, const char* app,
                                   size_t app_length, int32_t kind,
                                   char** message, size_t* message_length);
/** Starts "Console_use.log" afresh and logs every console operation. */
VEQ_EXPORT int veq_start_console_log(veq_program* program, int keep_previous);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEQ_VEQ_H_ */
