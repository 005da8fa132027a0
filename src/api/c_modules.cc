// The C API of the status registry, log files, interface files and console
// messaging.
#include "api/c_support.h"

using veq::c_api::Call;
using veq::c_api::Out;
using veq::c_api::ProgramOf;
using veq::c_api::Text;
using veq::c_api::TextOut;

extern "C" {

int veq_register_application(veq_program* program, const char* app,
                             size_t app_length) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().RegisterApplication(
        Text(app, app_length, "program name"));
  });
}

int veq_unregister_application(veq_program* program, const char* app,
                               size_t app_length) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().UnregisterApplication(
        Text(app, app_length, "program name"));
  });
}

int veq_is_running(veq_program* program, const char* app, size_t app_length,
                   int* running) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int& out = Out(running, "the answer");
    out = p.registry().IsRunning(Text(app, app_length, "program name")) ? 1 : 0;
  });
}

int veq_is_installed(veq_program* program, const char* app, size_t app_length,
                     int* installed) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int& out = Out(installed, "the answer");
    out =
        p.registry().IsInstalled(Text(app, app_length, "program name")) ? 1 : 0;
  });
}

int veq_set_additional_information(veq_program* program, const char* app,
                                   size_t app_length, const char* item,
                                   size_t item_length, const char* value,
                                   size_t value_length) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().SetAdditionalInformation(
        Text(app, app_length, "program name"), Text(item, item_length, "item"),
        Text(value, value_length, "value"));
  });
}

int veq_get_additional_information(veq_program* program, const char* app,
                                   size_t app_length, const char* item,
                                   size_t item_length, char** value,
                                   size_t* value_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(value, value_length, "the value");
    out.Give(p.registry().GetAdditionalInformation(
        Text(app, app_length, "program name"),
        Text(item, item_length, "item")));
  });
}

int veq_get_run_path(veq_program* program, const char* app, size_t app_length,
                     char** path, size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(path, path_length, "the path");
    out.Give(p.registry().GetRunPath(Text(app, app_length, "program name")));
  });
}

int veq_get_local_id(veq_program* program, char** id, size_t* id_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(id, id_length, "the local ID");
    out.Give(p.registry().GetLocalID());
  });
}

int veq_get_pulse(veq_program* program, int32_t* milliseconds) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int32_t& out = Out(milliseconds, "the pulse");
    out = p.registry().GetPulse();
  });
}

int veq_status_databank(veq_program* program, char** path,
                        size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(path, path_length, "the path");
    out.Give(p.registry().StatusDatabank());
  });
}

int veq_run_application(veq_program* program, const char* app,
                        size_t app_length, int32_t show_code) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().RunApplication(
        Text(app, app_length, "program name"), show_code);
  });
}

int veq_ensure_running(veq_program* program, const char* app, size_t app_length,
                       int32_t show_code) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().EnsureRunning(
        Text(app, app_length, "program name"), show_code);
  });
}

int veq_start_status_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    ProgramOf(program).registry().StartStatusLog(keep_previous != 0);
  });
}

int veq_write_log_line(veq_program* program, const char* log_name,
                       size_t log_name_length, const char* text,
                       size_t text_length) {
  return Call(__func__, [&] {
    ProgramOf(program).files().WriteLogLine(
        Text(log_name, log_name_length, "log name"),
        Text(text, text_length, "text"));
  });
}

int veq_append_line(veq_program* program, const char* file_name,
                    size_t file_name_length, const char* text,
                    size_t text_length) {
  return Call(__func__, [&] {
    ProgramOf(program).files().AppendLine(
        Text(file_name, file_name_length, "file name"),
        Text(text, text_length, "text"));
  });
}

int veq_resolve_file_path(veq_program* program, const char* name,
                          size_t name_length, char** path,
                          size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(path, path_length, "the path");
    out.Give(p.files().ResolveFilePath(Text(name, name_length, "file name")));
  });
}

int veq_start_file_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    ProgramOf(program).files().StartFileLog(keep_previous != 0);
  });
}

int veq_write_entry(veq_program* program, const char* file_name,
                    size_t file_name_length, const char* text,
                    size_t text_length) {
  return Call(__func__, [&] {
    ProgramOf(program).interface_files().WriteEntry(
        Text(file_name, file_name_length, "file name"),
        Text(text, text_length, "text"));
  });
}

int veq_read_top_entry(veq_program* program, const char* file_name,
                       size_t file_name_length, char** text,
                       size_t* text_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(text, text_length, "the entry");
    out.Give(p.interface_files().ReadTopEntry(
        Text(file_name, file_name_length, "file name")));
  });
}

int veq_delete_top_entry(veq_program* program, const char* file_name,
                         size_t file_name_length) {
  return Call(__func__, [&] {
    ProgramOf(program).interface_files().DeleteTopEntry(
        Text(file_name, file_name_length, "file name"));
  });
}

int veq_send_message(veq_program* program, const char* to, size_t to_length,
                     const char* text, size_t text_length) {
  return Call(__func__, [&] {
    ProgramOf(program).console().SendMessage("",
                                             Text(to, to_length, "destination"),
                                             Text(text, text_length, "text"));
  });
}

int veq_receive_message(veq_program* program, const char* app,
                        size_t app_length, int32_t kind, char** message,
                        size_t* message_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(message, message_length, "the message");
    out.Give(p.console().ReceiveMessage(Text(app, app_length, "program name"),
                                        kind));
  });
}

int veq_start_console_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    ProgramOf(program).console().StartConsoleLog(keep_previous != 0);
  });
}

}  // extern "C"
