// The C API of the status registry, log files, interface files and console
// messaging.
#include "api/c_support.h"

using veq::c_api::Call;
using veq::c_api::Out;
using veq::c_api::ProgramOf;
using veq::c_api::Text;
using veq::c_api::TextOut;

extern "C" {

// The name is app_length bytes from app with no NUL needed at its end; Text rejects a NUL inside
// it before the registry is called.
veq_code veq_register_application(veq_program* program, const char* app,
                                  size_t app_length) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().RegisterApplication(
        Text(app, app_length, "program name"));
  });
}

// Takes the name under the same rules as veq_register_application and passes it to
// UnregisterApplication.
veq_code veq_unregister_application(veq_program* program, const char* app,
                                    size_t app_length) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().UnregisterApplication(
        Text(app, app_length, "program name"));
  });
}

veq_code veq_is_running(veq_program* program, const char* app,
                        size_t app_length, int* running) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    // Out yields a reference to the caller's int, which this function assigns only after IsRunning
    // returns, and then always as exactly 1 or 0.
    int& out = Out(running, "the answer");
    out = p.registry().IsRunning(Text(app, app_length, "program name")) ? 1 : 0;
  });
}

// Like veq_is_running: *installed is assigned 1 or 0 only once IsInstalled has returned.
veq_code veq_is_installed(veq_program* program, const char* app,
                          size_t app_length, int* installed) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int& out = Out(installed, "the answer");
    out =
        p.registry().IsInstalled(Text(app, app_length, "program name")) ? 1 : 0;
  });
}

veq_code veq_set_additional_information(veq_program* program, const char* app,
                                        size_t app_length, const char* item,
                                        size_t item_length, const char* value,
                                        size_t value_length) {
  // The three Text calls are arguments of one call, whose evaluation order C++ leaves unspecified,
  // so when several are invalid, which one the error names is not fixed.
  return Call(__func__, [&] {
    ProgramOf(program).registry().SetAdditionalInformation(
        Text(app, app_length, "program name"), Text(item, item_length, "item"),
        Text(value, value_length, "value"));
  });
}

veq_code veq_get_additional_information(veq_program* program, const char* app,
                                        size_t app_length, const char* item,
                                        size_t item_length, char** value,
                                        size_t* value_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    // TextOut resets *value and *value_length before the lookup, so a failed lookup leaves null
    // and 0; a value found is malloc'd and freed with veq_free.
    TextOut out(value, value_length, "the value");
    // The app and item names are checked only after the outputs are reset, so a bad name also
    // leaves null and 0.
    out.Give(p.registry().GetAdditionalInformation(
        Text(app, app_length, "program name"),
        Text(item, item_length, "item")));
  });
}

veq_code veq_get_run_path(veq_program* program, const char* app,
                          size_t app_length, char** path, size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    // The path comes back as the registry gives it, in a buffer the caller releases with veq_free.
    TextOut out(path, path_length, "the path");
    out.Give(p.registry().GetRunPath(Text(app, app_length, "program name")));
  });
}

// Date and time are read by separate registry calls; each output buffer is the caller's to free
// with veq_free.
veq_code veq_get_run_date(veq_program* program, const char* app,
                          size_t app_length, char** date, size_t* date_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(date, date_length, "the date");
    out.Give(p.registry().GetRunDate(Text(app, app_length, "program name")));
  });
}

veq_code veq_get_run_time(veq_program* program, const char* app,
                          size_t app_length, char** time, size_t* time_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(time, time_length, "the time");
    out.Give(p.registry().GetRunTime(Text(app, app_length, "program name")));
  });
}

// Needs no name, only the handle; the ID comes back as owned text like the other getters.
veq_code veq_get_local_id(veq_program* program, char** id, size_t* id_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(id, id_length, "the local ID");
    out.Give(p.registry().GetLocalID());
  });
}

veq_code veq_get_pulse(veq_program* program, int32_t* milliseconds) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    // *milliseconds receives GetPulse's result only after the call returns; a null handle fails
    // before this is reached.
    int32_t& out = Out(milliseconds, "the pulse");
    out = p.registry().GetPulse();
  });
}

veq_code veq_status_databank(veq_program* program, char** path,
                             size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(path, path_length, "the path");
    // Returns the databank's path as owned text; on failure the reset outputs stay null and 0.
    out.Give(p.registry().StatusDatabank());
  });
}

veq_code veq_run_application(veq_program* program, const char* app,
                             size_t app_length, int32_t show_code) {
  return Call(__func__, [&] {
    // show_code is passed to the registry unchanged; this layer does not check its range.
    ProgramOf(program).registry().RunApplication(
        Text(app, app_length, "program name"), show_code);
  });
}

veq_code veq_ensure_running(veq_program* program, const char* app,
                            size_t app_length, int32_t show_code) {
  return Call(__func__, [&] {
    // Same arguments as veq_run_application, handed to EnsureRunning instead.
    ProgramOf(program).registry().EnsureRunning(
        Text(app, app_length, "program name"), show_code);
  });
}

// Any nonzero keep_previous counts as true.
veq_code veq_start_status_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().StartStatusLog(keep_previous != 0);
  });
}

veq_code veq_write_log_line(veq_program* program, const char* log_name,
                            size_t log_name_length, const char* text,
                            size_t text_length) {
  return Call(__func__, [&] {
    // Log name and line are validated separately; either may be null with length 0, which Text
    // turns into empty text.
    ProgramOf(program).files().WriteLogLine(
        Text(log_name, log_name_length, "log name"),
        Text(text, text_length, "text"));
  });
}

veq_code veq_start_log(veq_program* program, const char* log_name,
                       size_t log_name_length, int keep_previous) {
  return Call(__func__, [&] {
    // keep_previous is read as true for any nonzero value; the log name follows Text's rules.
    ProgramOf(program).files().StartLog(
        Text(log_name, log_name_length, "log name"), keep_previous != 0);
  });
}

veq_code veq_append_line(veq_program* program, const char* file_name,
                         size_t file_name_length, const char* text,
                         size_t text_length) {
  return Call(__func__, [&] {
    // AppendLine takes a file name where WriteLogLine takes a log name; both texts pass through
    // Text first.
    ProgramOf(program).files().AppendLine(
        Text(file_name, file_name_length, "file name"),
        Text(text, text_length, "text"));
  });
}

veq_code veq_resolve_file_path(veq_program* program, const char* name,
                               size_t name_length, char** path,
                               size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(path, path_length, "the path");
    // The file name is resolved by the files module and the path handed back as text the caller
    // frees with veq_free.
    out.Give(p.files().ResolveFilePath(Text(name, name_length, "file name")));
  });
}

veq_code veq_create_folder(veq_program* program, const char* folder,
                           size_t folder_length) {
  return Call(__func__, [&] {
    // The folder name follows Text's rules, so a null pointer with length 0 reaches CreateFolder
    // as empty text.
    ProgramOf(program).files().CreateFolder(
        Text(folder, folder_length, "folder"));
  });
}

veq_code veq_program_directory(veq_program* program, char** folder,
                               size_t* folder_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(folder, folder_length, "the folder");
    // Takes no input text; the folder comes from the files module as owned text.
    out.Give(p.files().ProgramDirectory());
  });
}

veq_code veq_temp_dir(veq_program* program, char** folder,
                      size_t* folder_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(folder, folder_length, "the folder");
    // Same shape as veq_program_directory, with TempDir as the source.
    out.Give(p.files().TempDir());
  });
}

veq_code veq_start_file_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    ProgramOf(program).files().StartFileLog(keep_previous != 0);
  });
}

veq_code veq_write_entry(veq_program* program, const char* file_name,
                         size_t file_name_length, const char* text,
                         size_t text_length) {
  return Call(__func__, [&] {
    // Writes through the interface-files module; the file name and entry text each pass Text's
    // checks first.
    ProgramOf(program).interface_files().WriteEntry(
        Text(file_name, file_name_length, "file name"),
        Text(text, text_length, "text"));
  });
}

veq_code veq_read_top_entry(veq_program* program, const char* file_name,
                            size_t file_name_length, char** text,
                            size_t* text_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(text, text_length, "the entry");
    // The outputs are reset before ReadTopEntry runs, so when it throws the caller has null and 0
    // and nothing to free.
    out.Give(p.interface_files().ReadTopEntry(
        Text(file_name, file_name_length, "file name")));
  });
}

veq_code veq_delete_top_entry(veq_program* program, const char* file_name,
                              size_t file_name_length) {
  return Call(__func__, [&] {
    // Only the file name is needed; nothing is handed back besides the code.
    ProgramOf(program).interface_files().DeleteTopEntry(
        Text(file_name, file_name_length, "file name"));
  });
}

veq_code veq_add_source_line(veq_program* program, const char* address,
                             size_t address_length, const char* text,
                             size_t text_length, char** sourced,
                             size_t* sourced_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(sourced, sourced_length, "the text");
    // The text built from address and line comes back in sourced as one malloc'd buffer.
    out.Give(p.interface_files().AddSourceLine(
        Text(address, address_length, "address"),
        Text(text, text_length, "text")));
  });
}

veq_code veq_split_source_line(veq_program* program, const char* sourced,
                               size_t sourced_length, char** source,
                               size_t* source_length, char** text,
                               size_t* text_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    // Both output pairs are reset before the split, so a failure there leaves all four outputs
    // null and 0.
    TextOut source_out(source, source_length, "the source");
    TextOut text_out(text, text_length, "the text");
    veq::SourcedText split = p.interface_files().SplitSourceLine(
        Text(sourced, sourced_length, "text"));
    // The source is handed over first; if the second copy fails the source is freed and reset, so
    // the caller gets both texts or neither.
    source_out.Give(split.source);
    try {
      text_out.Give(split.text);
    } catch (...) {
      // Frees with veq_free to match Give's malloc, then rethrows the same exception.
      veq_free(*source);
      *source = nullptr;
      *source_length = 0;
      throw;
    }
  });
}

veq_code veq_send_message(veq_program* program, const char* to,
                          size_t to_length, const char* text,
                          size_t text_length) {
  return Call(__func__, [&] {
    // Sends with an empty sender and drops the text SendMessage returns, which
    // veq_send_message_from hands back instead.
    ProgramOf(program).console().SendMessage("",
                                             Text(to, to_length, "destination"),
                                             Text(text, text_length, "text"));
  });
}

veq_code veq_send_message_from(veq_program* program, const char* from,
                               size_t from_length, const char* to,
                               size_t to_length, const char* text,
                               size_t text_length, char** used,
                               size_t* used_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(used, used_length, "the sender's address");
    // The sender's address that SendMessage returns is given back in used, for the caller to free
    // with veq_free.
    out.Give(p.console().SendMessage(Text(from, from_length, "sender"),
                                     Text(to, to_length, "destination"),
                                     Text(text, text_length, "text")));
  });
}

veq_code veq_send_reply(veq_program* program, const char* text,
                        size_t text_length) {
  return Call(__func__, [&] {
    // A reply carries only the text; no name or address is taken here.
    ProgramOf(program).console().SendReply(Text(text, text_length, "text"));
  });
}

veq_code veq_receive_message(veq_program* program, const char* app,
                             size_t app_length, int32_t kind, char** message,
                             size_t* message_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(message, message_length, "the message");
    // kind goes to ReceiveMessage unchanged; the message is handed back as owned text, or as null
    // and 0 on failure.
    out.Give(p.console().ReceiveMessage(Text(app, app_length, "program name"),
                                        kind));
  });
}

veq_code veq_current_source(veq_program* program, char** source,
                            size_t* source_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(source, source_length, "the source");
    // Reads CurrentSource with no argument besides the handle.
    out.Give(p.console().CurrentSource());
  });
}

veq_code veq_send_control_command(veq_program* program, const char* app,
                                  size_t app_length, const char* from,
                                  size_t from_length, int32_t command,
                                  const char* parameter,
                                  size_t parameter_length, char** used,
                                  size_t* used_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(used, used_length, "the sender's address");
    // command is passed unchanged; the app name, sender and parameter each pass Text, and the
    // address SendControlCommand returns comes back in used.
    out.Give(p.console().SendControlCommand(
        Text(app, app_length, "program name"),
        Text(from, from_length, "sender"), command,
        Text(parameter, parameter_length, "parameter")));
  });
}

veq_code veq_start_console_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    // Nonzero keep_previous means true, as for the status and file logs.
    ProgramOf(program).console().StartConsoleLog(keep_previous != 0);
  });
}

}  // extern "C"
