/** @file
 * The C API of libveq: what programs in C and other languages (Python's
 * ctypes, C#, Rust, Go) bind to.
 *
 * Conventions, kept by every function:
 * - Every function but veq_version, veq_version_number, veq_code_text,
 *   veq_error_message, veq_free, veq_options_destroy and veq_close returns
 *   a veq_code: VEQ_OK (0) or the kind of failure. It never aborts and lets
 *   no exception out. After a failure, veq_error_message() gives a sentence
 *   for a person on the same thread, naming the function and, where a file
 *   is involved, its path.
 * - Texts in are a pointer and a length in bytes; they need not end in NUL
 *   and must not hold one (VEQ_BAD_ARGUMENT). A null pointer with length 0
 *   is the empty text. Texts are bytes (Windows-1252 in shared databanks).
 * - Texts out are a `char**` and a `size_t*`: on success the library
 *   stores a new buffer of `*length` bytes plus a final NUL, which the
 *   caller frees with veq_free(); on failure it stores NULL and 0. An
 *   absent value is the empty text (a buffer of length 0), never an error.
 * - Numbers and flags out are written through a pointer, which must not be
 *   null.
 * - Names: a databank name with ":" is a full Windows-form path
 *   ("C:\\Korvan\\Ann"), any other lies in the program's directory. A
 *   write (veq_set, veq_append_serial, veq_update, ...) refuses a name that
 *   names no file (blank, or ending in a backslash) and a blank key with
 *   VEQ_BAD_ARGUMENT; a read of a blank name or one ending in a backslash
 *   answers the empty text.
 * - Waits: an operation that finds its databank held by another program
 *   waits for it up to the program's lock wait (veq_set_lock_wait, else
 *   $VEQ_LOCK_WAIT in seconds, else 7 seconds), then fails with VEQ_BUSY.
 * - Cost: each operation opens, reads or writes and closes its files;
 *   repeated queries of an unchanged databank are answered from caches
 *   after one status call (see veq_begin_view for fewer).
 * - Threads: a veq_program is used by one thread at a time; programs in
 *   different threads share nothing, and their writes exclude each other
 *   as those of two processes do. The error message is kept per thread.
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

/** The result of a call; the numbers are those of veq::Code (veq/error.h)
 * and never change. veq_code_text() gives a short name of each. */
typedef enum veq_code {
  VEQ_OK = 0,
  /** The program, options or values handle is null. */
  VEQ_BAD_HANDLE = 1,
  /** An argument the call cannot take: a null pointer where one is
   * required, a text holding a NUL byte or longer than any text, a number
   * out of range, a databank name that names no file, a blank key. Nothing
   * was read or written. */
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
  VEQ_INTERNAL_ERROR = 8,
  /** Reserved: no function of libveq 1 returns it. */
  VEQ_BUFFER_TOO_SHORT = 9,
  /** Another program held the databank locked for longer than this
   * program's lock wait (veq_set_lock_wait). Nothing was read or written;
   * the same call may succeed later. */
  VEQ_BUSY = 10
} veq_code;

/** A program of the platform: its modules over one host (veq_open). */
typedef struct veq_program veq_program;
/** Where a program's files lie (veq_options_create). */
typedef struct veq_options veq_options;
/** The values of the databank that veq_update holds, as its function sees
 * them (veq_values_query, veq_values_set). */
typedef struct veq_values veq_values;

/* --- The library ------------------------------------------------------ */

/** The library's version at run time, "1.1.0"; compare VEQ_VERSION_STRING
 * of the headers. Never fails. */
VEQ_EXPORT const char* veq_version(void);
/** The library's version at run time as major * 1000000 + minor * 1000 +
 * patch (1001000 for 1.1.0); compare VEQ_VERSION_NUMBER. Never fails. */
VEQ_EXPORT int veq_version_number(void);
/** A short name of a code for a person ("busy", "file error"); "unknown
 * code" for a number that is none. A static text; never fails. */
VEQ_EXPORT const char* veq_code_text(int code);
/** The message of the last call of this thread, or "" when it succeeded;
 * valid until the next call of this thread. `length` may be null. */
VEQ_EXPORT const char* veq_error_message(size_t* length);
/** Frees a text the library gave out; null is allowed. */
VEQ_EXPORT void veq_free(void* text);

/* --- Options and programs --------------------------------------------- */

/** New options, every field at its default (see veq::Options in
 * veq/program.h): drives folder from VEQ_DRIVES etc., program directory
 * from VEQ_PROGRAM_DIR or the executable's folder, caches on, the lock
 * wait of VEQ_LOCK_WAIT or 7 seconds. Free them with veq_options_destroy. */
VEQ_EXPORT veq_code veq_options_create(veq_options** options);
/** Frees options; null is allowed. */
VEQ_EXPORT void veq_options_destroy(veq_options* options);
/** The host folder of the drives; an empty text restores the default. */
VEQ_EXPORT veq_code veq_options_set_drives_folder(veq_options* options,
                                                  const char* folder,
                                                  size_t length);
/** The program's directory (host or Windows form); empty: the default. */
VEQ_EXPORT veq_code veq_options_set_program_directory(veq_options* options,
                                                      const char* folder,
                                                      size_t length);
/** Nonzero: the registry records the folder of the running executable as
 * the program's path, whatever the program's directory is. */
VEQ_EXPORT veq_code
veq_options_set_register_executable_folder(veq_options* options, int on);
/** Nonzero: read every value from its file, never from a cache. */
VEQ_EXPORT veq_code veq_options_set_no_caching(veq_options* options, int on);
/** How long the program waits for a databank another program holds before
 * a call fails with VEQ_BUSY, in milliseconds (0: not at all); negative:
 * the default ($VEQ_LOCK_WAIT in seconds, else 7 seconds). More than a day
 * is VEQ_BAD_ARGUMENT. */
VEQ_EXPORT veq_code veq_options_set_lock_wait(veq_options* options,
                                              int32_t milliseconds);

/** Builds a program's modules; `options` may be null for the defaults and
 * may be destroyed afterwards. Reads no file yet: the first operation
 * settles the temporary folder and the locator's entries. VEQ_FILE_ERROR
 * when a folder named in the options cannot be used. */
VEQ_EXPORT veq_code veq_open(const veq_options* options, veq_program** program);
/** Frees the program, ending the views it left open; null is allowed. */
VEQ_EXPORT void veq_close(veq_program* program);
/** The program's lock wait from now on, as veq_options_set_lock_wait. */
VEQ_EXPORT veq_code veq_set_lock_wait(veq_program* program,
                                      int32_t milliseconds);
/** Whether the program's writes follow a symbolic link at a file's own
 * name (nonzero, the default) or refuse it with VEQ_FILE_ERROR naming the
 * file (0), as veq::Program::SetWriteThroughLinks. */
VEQ_EXPORT veq_code veq_set_write_through_links(veq_program* program,
                                                int follow);
/** The host folder of the drives in use (absolute). */
VEQ_EXPORT veq_code veq_drives_folder(veq_program* program, char** folder,
                                      size_t* folder_length);
/** The host path a Windows-form path maps to ("C:\\Korvan" gives
 * "<drives>/c/Korvan"), matching existing names without regard to case. */
VEQ_EXPORT veq_code veq_host_path(veq_program* program,
                                  const char* windows_path, size_t length,
                                  char** host_path, size_t* host_path_length);
/** The Windows form of a host path ("Z:\\tmp" for /tmp, "C:\\Korvan" for
 * "<drives>/c/Korvan"). */
VEQ_EXPORT veq_code veq_windows_path(veq_program* program,
                                     const char* host_path, size_t length,
                                     char** windows_path,
                                     size_t* windows_path_length);

/* --- The databank store (veq/store.h) ------------------------------- */

/** The trimmed value of the first line whose key matches `key` without
 * regard to case; empty when the databank, the key or the value is
 * missing. A found key with an empty value is removed from the file. */
VEQ_EXPORT veq_code veq_query(veq_program* program, const char* databank,
                              size_t databank_length, const char* key,
                              size_t key_length, char** value,
                              size_t* value_length);
/** Gives `key` the value, creating the databank (not its folder) when
 * missing; an empty value removes the key. Under the databank's lock, so
 * the file is either as it was or whole in its new form. VEQ_REFUSED for
 * an entry that would forge lines. A read, a change and this write in a
 * row are no safe count: use veq_update for that. */
VEQ_EXPORT veq_code veq_set(veq_program* program, const char* databank,
                            size_t databank_length, const char* key,
                            size_t key_length, const char* value,
                            size_t value_length);
/** Removes every line of `key` (veq_set with an empty value). */
VEQ_EXPORT veq_code veq_remove_entry(veq_program* program, const char* databank,
                                     size_t databank_length, const char* key,
                                     size_t key_length);
/** The function veq_update runs while it holds the databank. It reads and
 * changes the databank's values through `values` only, and returns VEQ_OK
 * to have its changes written; any other code abandons them, and
 * veq_update returns that code. It must not throw, jump out or keep
 * `values`. */
typedef veq_code (*veq_update_function)(veq_values* values, void* context);
/** Read-modify-write: holds the databank under its lock (creating it empty
 * when missing), runs `change` with `context`, and writes the changes it
 * made; meanwhile no other program writes the databank, so two programs
 * that count the same key never lose a count. Nothing is written when the
 * function returns another code than VEQ_OK or a write fails. Keep the
 * function short: other writers wait for it (up to their lock wait). */
VEQ_EXPORT veq_code veq_update(veq_program* program, const char* databank,
                               size_t databank_length,
                               veq_update_function change, void* context);
/** Within veq_update's function: the trimmed value of `key`, the
 * function's own change if it made one, else the file's; empty when
 * absent. */
VEQ_EXPORT veq_code veq_values_query(veq_values* values, const char* key,
                                     size_t key_length, char** value,
                                     size_t* value_length);
/** Within veq_update's function: gives `key` the value when the function
 * returns VEQ_OK (an empty value removes it). VEQ_REFUSED for an entry
 * that would forge lines, VEQ_BAD_ARGUMENT for a blank key. */
VEQ_EXPORT veq_code veq_values_set(veq_values* values, const char* key,
                                   size_t key_length, const char* value,
                                   size_t value_length);
/** Within veq_update's function: removes `key` when the function returns
 * VEQ_OK. */
VEQ_EXPORT veq_code veq_values_remove(veq_values* values, const char* key,
                                      size_t key_length);
/** The path of a databank's file in canonical Windows form: a drive or a
 * network share, "\\" between names, no "." or ".."; a name without ":"
 * lies in the program's directory. */
VEQ_EXPORT veq_code veq_resolve_databank_path(veq_program* program,
                                              const char* name,
                                              size_t name_length, char** path,
                                              size_t* path_length);
/** Forgets the cached values of every databank or key named `text`
 * (trimmed, case-blind): for a databank another program may have written
 * within the same second. */
VEQ_EXPORT veq_code veq_invalidate_caches(veq_program* program,
                                          const char* text, size_t text_length);
/** Forgets every cached value of every databank. */
VEQ_EXPORT veq_code veq_clear_caches(veq_program* program);
/** Nonzero: from now on every value is read from its file, never from a
 * cache; zero: the caches again. */
VEQ_EXPORT veq_code veq_set_no_caching(veq_program* program, int on);
/** Opens a view (veq::Store::View): until the matching veq_end_view, each
 * databank is looked at once and every query of it answered from that
 * version; the program's own writes are seen at once. Views nest. */
VEQ_EXPORT veq_code veq_begin_view(veq_program* program);
/** Ends the view opened last; VEQ_BAD_ARGUMENT when none is open. */
VEQ_EXPORT veq_code veq_end_view(veq_program* program);
/** Starts "Database_IO.log" in the program's directory afresh (keeping the
 * previous one as "Database_IO.log.x" when `keep_previous` is nonzero) and
 * logs every operation of the store from then on. */
VEQ_EXPORT veq_code veq_start_databank_log(veq_program* program,
                                           int keep_previous);
/** The folder of the store's swap files, settled at the first operation:
 * the locator's "Temporary path", else VEQ, TEMP, TMP, else C:\\Temp of
 * the drives folder. */
VEQ_EXPORT veq_code veq_databank_temp_dir(veq_program* program, char** folder,
                                          size_t* folder_length);
/** The folder in which databank names without ":" lie (the program's
 * directory). */
VEQ_EXPORT veq_code veq_run_path(veq_program* program, char** folder,
                                 size_t* folder_length);
/** The number after a text's leading letters ("Item12" gives 12, "" and a
 * text of letters 0), rounded half to even; VEQ_NUMBER_ERROR outside 32
 * bits. Needs no program. */
VEQ_EXPORT veq_code veq_number_after_letters(const char* text, size_t length,
                                             int32_t* number);
/** The form in which the store compares keys: blanks trimmed, upper case
 * in Windows-1252. Needs no program. */
VEQ_EXPORT veq_code veq_key_form(const char* key, size_t key_length,
                                 char** form, size_t* form_length);
/** The text before a line's first "=", trimmed. Needs no program. */
VEQ_EXPORT veq_code veq_key_of_line(const char* line, size_t line_length,
                                    char** key, size_t* key_length);
/** The text after a line's first "=", trimmed; a line without "=" whole.
 * Needs no program. */
VEQ_EXPORT veq_code veq_value_of_line(const char* line, size_t line_length,
                                      char** value, size_t* value_length);

/* --- Record operations (veq/records.h) ------------------------------ */

/** The first number n from 1 whose key base+n holds no value. */
VEQ_EXPORT veq_code veq_next_free_serial(veq_program* program,
                                         const char* databank,
                                         size_t databank_length,
                                         const char* base, size_t base_length,
                                         int32_t* number);
/** Stores the value under the next free serial of the list; a value that
 * is empty after trimming stores nothing. */
VEQ_EXPORT veq_code veq_append_serial(veq_program* program,
                                      const char* databank,
                                      size_t databank_length, const char* base,
                                      size_t base_length, const char* value,
                                      size_t value_length);
/** The trimmed key of the last line whose value equals `value` and whose
 * key contains the base; empty when none. */
VEQ_EXPORT veq_code veq_find_serial(veq_program* program, const char* databank,
                                    size_t databank_length, const char* base,
                                    size_t base_length, const char* value,
                                    size_t value_length, char** key,
                                    size_t* key_length);
/** The number in veq_find_serial's key; 0 when none. */
VEQ_EXPORT veq_code veq_find_serial_number(
    veq_program* program, const char* databank, size_t databank_length,
    const char* base, size_t base_length, const char* value,
    size_t value_length, int32_t* number);
/** Removes the serial that holds the value: the last serial's value moves
 * into its place and the last serial goes. */
VEQ_EXPORT veq_code veq_remove_serial(veq_program* program,
                                      const char* databank,
                                      size_t databank_length, const char* base,
                                      size_t base_length, const char* value,
                                      size_t value_length);
/** Removes the serial with that number the same way; nothing for a number
 * outside the list. */
VEQ_EXPORT veq_code veq_remove_serial_number(
    veq_program* program, const char* databank, size_t databank_length,
    const char* base, size_t base_length, int32_t number);
/** The trimmed key of the last line whose value contains the text
 * (case-blind); empty when none. */
VEQ_EXPORT veq_code veq_find_entry(veq_program* program, const char* databank,
                                   size_t databank_length, const char* text,
                                   size_t text_length, char** key,
                                   size_t* key_length);
/** The key and value on line `line_number` (from 1); both empty for a line
 * without "=" or out of range. */
VEQ_EXPORT veq_code veq_query_by_line_number(veq_program* program,
                                             const char* databank,
                                             size_t databank_length,
                                             int32_t line_number, char** key,
                                             size_t* key_length, char** value,
                                             size_t* value_length);
/** Removes every line whose key contains the base (a blank base changes
 * nothing). */
VEQ_EXPORT veq_code veq_remove_all_serials(veq_program* program,
                                           const char* databank,
                                           size_t databank_length,
                                           const char* base,
                                           size_t base_length);
/** The number of lines of the file; 0 for a missing or empty one. */
VEQ_EXPORT veq_code veq_number_of_lines(veq_program* program,
                                        const char* databank,
                                        size_t databank_length, int32_t* count);
/** Creates the databank with its header entries ("INTERNAL FLAG" and
 * "TDS"), or puts them right in an existing one. */
VEQ_EXPORT veq_code veq_create_databank(veq_program* program,
                                        const char* databank,
                                        size_t databank_length);
/** Deletes the databank's file, or flags it deleted and keeps it when its
 * "Unreal delete" entry says "YES". */
VEQ_EXPORT veq_code veq_delete_databank(veq_program* program,
                                        const char* databank,
                                        size_t databank_length);
/** The path `folder`\\n of the first n from 1 at which nothing stands. */
VEQ_EXPORT veq_code veq_free_databank_name(veq_program* program,
                                           const char* folder,
                                           size_t folder_length, char** name,
                                           size_t* name_length);

/* --- The status registry (veq/registry.h) --------------------------- */

/** Records `app` as running in STATUS, with the date, the time and the
 * program's path, and reads it back until it holds; VEQ_NO_ANSWER when it
 * never does (after about five seconds). */
VEQ_EXPORT veq_code veq_register_application(veq_program* program,
                                             const char* app,
                                             size_t app_length);
/** Records `app` as no longer running; its other keys stay. */
VEQ_EXPORT veq_code veq_unregister_application(veq_program* program,
                                               const char* app,
                                               size_t app_length);
/** `*running` becomes 1 when `app` runs, else 0. */
VEQ_EXPORT veq_code veq_is_running(veq_program* program, const char* app,
                                   size_t app_length, int* running);
/** `*installed` becomes 1 when a path is recorded for `app`, else 0. */
VEQ_EXPORT veq_code veq_is_installed(veq_program* program, const char* app,
                                     size_t app_length, int* installed);
/** Writes the additional information `item` of `app` ("<app> <item>"). */
VEQ_EXPORT veq_code veq_set_additional_information(
    veq_program* program, const char* app, size_t app_length, const char* item,
    size_t item_length, const char* value, size_t value_length);
/** The additional information `item` of `app`; empty when none. */
VEQ_EXPORT veq_code veq_get_additional_information(
    veq_program* program, const char* app, size_t app_length, const char* item,
    size_t item_length, char** value, size_t* value_length);
/** The path recorded for `app`; empty when none. */
VEQ_EXPORT veq_code veq_get_run_path(veq_program* program, const char* app,
                                     size_t app_length, char** path,
                                     size_t* path_length);
/** The date `app` last registered, as recorded; empty when none. */
VEQ_EXPORT veq_code veq_get_run_date(veq_program* program, const char* app,
                                     size_t app_length, char** date,
                                     size_t* date_length);
/** The time of day `app` last registered, as recorded; empty when none. */
VEQ_EXPORT veq_code veq_get_run_time(veq_program* program, const char* app,
                                     size_t app_length, char** time,
                                     size_t* time_length);
/** This computer's address as STATUS records it. */
VEQ_EXPORT veq_code veq_get_local_id(veq_program* program, char** id,
                                     size_t* id_length);
/** The platform's pulse in milliseconds: how often a running program
 * renews its running state (1000, and recorded, when STATUS holds none). */
VEQ_EXPORT veq_code veq_get_pulse(veq_program* program, int32_t* milliseconds);
/** The path of the STATUS databank (settled at the first operation). */
VEQ_EXPORT veq_code veq_status_databank(veq_program* program, char** path,
                                        size_t* path_length);
/** Starts the program recorded for `app` (no shell, no arguments) with a
 * show-window code (4: normal size without the focus, 6: minimised) and
 * returns at once; VEQ_FILE_ERROR when nothing runnable is recorded. */
VEQ_EXPORT veq_code veq_run_application(veq_program* program, const char* app,
                                        size_t app_length, int32_t show_code);
/** Starts `app` when installed and not running, and waits until it has
 * registered (VEQ_NO_ANSWER after 30 s). */
VEQ_EXPORT veq_code veq_ensure_running(veq_program* program, const char* app,
                                       size_t app_length, int32_t show_code);
/** Starts "STATUS.log" afresh and logs every registry operation. */
VEQ_EXPORT veq_code veq_start_status_log(veq_program* program,
                                         int keep_previous);

/* --- Log files and file paths (veq/files.h) ------------------------- */

/** Appends a log line (the time stamp, "| ", the text, CR LF) to the log
 * `log_name` in the program's directory, or at a full path; ".log" is
 * added when the file's own name has no ".". */
VEQ_EXPORT veq_code veq_write_log_line(veq_program* program,
                                       const char* log_name,
                                       size_t log_name_length, const char* text,
                                       size_t text_length);
/** Starts the log `log_name` afresh: the old one is deleted, or kept as
 * "<log>.x" when `keep_previous` is nonzero (the older ".x" then goes). */
VEQ_EXPORT veq_code veq_start_log(veq_program* program, const char* log_name,
                                  size_t log_name_length, int keep_previous);
/** Appends the text and CR LF to the file (created when missing). */
VEQ_EXPORT veq_code veq_append_line(veq_program* program, const char* file_name,
                                    size_t file_name_length, const char* text,
                                    size_t text_length);
/** Where a file name lies: the program's directory, "\\" and the name,
 * unless the name is a full path. */
VEQ_EXPORT veq_code veq_resolve_file_path(veq_program* program,
                                          const char* name, size_t name_length,
                                          char** path, size_t* path_length);
/** Creates a folder and its missing parents, through the drives as every
 * path; names that exist in another case are used as they are. A name
 * that is not a full path lies in the program's directory. An existing
 * folder is no error; a file in the way is VEQ_FILE_ERROR. */
VEQ_EXPORT veq_code veq_create_folder(veq_program* program, const char* folder,
                                      size_t folder_length);
/** The program's directory in Windows form, without a final "\\". */
VEQ_EXPORT veq_code veq_program_directory(veq_program* program, char** folder,
                                          size_t* folder_length);
/** The folder for temporary files (the locator's "Temporary path", else
 * VEQ, TEMP, TMP, else C:\\Temp of the drives folder). */
VEQ_EXPORT veq_code veq_temp_dir(veq_program* program, char** folder,
                                 size_t* folder_length);
/** Starts "ZEF_use.log" afresh and logs every interface file operation. */
VEQ_EXPORT veq_code veq_start_file_log(veq_program* program, int keep_previous);

/* --- Interface files (veq/interface_files.h) ------------------------ */

/** Appends one entry (a header line and the text's lines) to the interface
 * file; nothing when the text or the name is blank. */
VEQ_EXPORT veq_code veq_write_entry(veq_program* program, const char* file_name,
                                    size_t file_name_length, const char* text,
                                    size_t text_length);
/** The body of the top entry, every line ended by CR LF; empty for an
 * empty file; VEQ_FILE_ERROR for a missing one. */
VEQ_EXPORT veq_code veq_read_top_entry(veq_program* program,
                                       const char* file_name,
                                       size_t file_name_length, char** text,
                                       size_t* text_length);
/** Removes the top entry; an empty file is left alone, a missing one is
 * VEQ_FILE_ERROR. Entries others append meanwhile are kept in order. */
VEQ_EXPORT veq_code veq_delete_top_entry(veq_program* program,
                                         const char* file_name,
                                         size_t file_name_length);
/** "SET SOURCE = ", the address, CR LF and the text: a text that says
 * which computer it came from. A blank address or "0.0.0.0" is replaced
 * by the local ID. */
VEQ_EXPORT veq_code veq_add_source_line(veq_program* program,
                                        const char* address,
                                        size_t address_length, const char* text,
                                        size_t text_length, char** sourced,
                                        size_t* sourced_length);
/** Splits a text made by veq_add_source_line into its address and its
 * text; any other text comes back whole with the local ID as its source. */
VEQ_EXPORT veq_code veq_split_source_line(veq_program* program,
                                          const char* sourced,
                                          size_t sourced_length, char** source,
                                          size_t* source_length, char** text,
                                          size_t* text_length);

/* --- Console messaging (veq/console.h) ------------------------------ */

/** Sends the text from this computer to the computer `to` (empty: none)
 * through the console's input file, which the locator names under "VEQC
 * PO Input"; without that entry nothing is sent. */
VEQ_EXPORT veq_code veq_send_message(veq_program* program, const char* to,
                                     size_t to_length, const char* text,
                                     size_t text_length);
/** veq_send_message from the address `from` (blank or "0.0.0.0": this
 * computer); `used` receives the sender's address as used. */
VEQ_EXPORT veq_code veq_send_message_from(veq_program* program,
                                          const char* from, size_t from_length,
                                          const char* to, size_t to_length,
                                          const char* text, size_t text_length,
                                          char** used, size_t* used_length);
/** Sends the text from this computer to the sender of the last message
 * received (veq_current_source). */
VEQ_EXPORT veq_code veq_send_reply(veq_program* program, const char* text,
                                   size_t text_length);
/** Takes the oldest message of the program's interface file (kind 0) or
 * outbox (kind 1), which the locator names under "<app> interface" or
 * "<app> outbox"; empty when none. A failing step is passed over. */
VEQ_EXPORT veq_code veq_receive_message(veq_program* program, const char* app,
                                        size_t app_length, int32_t kind,
                                        char** message, size_t* message_length);
/** The sender of the last message received ("0.0.0.0" when it named
 * none). */
VEQ_EXPORT veq_code veq_current_source(veq_program* program, char** source,
                                       size_t* source_length);
/** Sends a numbered control command (1 to 9) with its parameter to `app`
 * from `from` (blank or "0.0.0.0": this computer); `used` receives the
 * sender's address as used. */
VEQ_EXPORT veq_code veq_send_control_command(
    veq_program* program, const char* app, size_t app_length, const char* from,
    size_t from_length, int32_t command, const char* parameter,
    size_t parameter_length, char** used, size_t* used_length);
/** Starts "Console_use.log" afresh and logs every console operation. */
VEQ_EXPORT veq_code veq_start_console_log(veq_program* program,
                                          int keep_previous);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEQ_VEQ_H_ */
