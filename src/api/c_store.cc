// The C API of the databank store and its record operations.
#include "api/c_support.h"

using veq::c_api::Call;
using veq::c_api::Out;
using veq::c_api::ProgramOf;
using veq::c_api::Text;
using veq::c_api::TextOut;

extern "C" {

// Every function here runs its work inside Call, which first clears this thread's message and
// turns any exception into a code, so no C++ exception reaches the C caller. ProgramOf rejects a
// null handle with kBadHandle before anything else runs. The TextOut is built before the query, so
// *value is already NULL and *value_length 0 if the query or a Text check then throws.
veq_code veq_query(veq_program* program, const char* databank,
                   size_t databank_length, const char* key, size_t key_length,
                   char** value, size_t* value_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(value, value_length, "the value");
    // The two Text arguments are converted in an unspecified order. Either one holding a NUL byte,
    // or a null pointer with a nonzero length, ends the call with kBadArgument before Query runs.
    out.Give(p.store().Query(Text(databank, databank_length, "databank name"),
                             Text(key, key_length, "key")));
  });
}

// All three texts are checked before Set is called, so a value holding a NUL byte makes this call
// return without calling Set.
veq_code veq_set(veq_program* program, const char* databank,
                 size_t databank_length, const char* key, size_t key_length,
                 const char* value, size_t value_length) {
  return Call(__func__, [&] {
    ProgramOf(program).store().Set(
        Text(databank, databank_length, "databank name"),
        Text(key, key_length, "key"), Text(value, value_length, "value"));
  });
}

veq_code veq_remove_entry(veq_program* program, const char* databank,
                          size_t databank_length, const char* key,
                          size_t key_length) {
  return Call(__func__, [&] {
    ProgramOf(program).store().RemoveEntry(
        Text(databank, databank_length, "databank name"),
        Text(key, key_length, "key"));
  });
}

// This follows the same output pattern as veq_query. The caller owns the path handed out and
// releases it with veq_free, as veq_query_by_line_number does with its key.
veq_code veq_resolve_databank_path(veq_program* program, const char* name,
                                   size_t name_length, char** path,
                                   size_t* path_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(path, path_length, "the path");
    out.Give(p.store().ResolveDatabankPath(
        Text(name, name_length, "databank name")));
  });
}

veq_code veq_invalidate_caches(veq_program* program, const char* text,
                               size_t text_length) {
  return Call(__func__, [&] {
    ProgramOf(program).store().InvalidateCaches(
        Text(text, text_length, "text"));
  });
}

veq_code veq_clear_caches(veq_program* program) {
  return Call(__func__, [&] { ProgramOf(program).store().ClearCaches(); });
}

// Any nonzero `on`, such as 2 or -1, becomes true and asks the store for no caching; 0 becomes
// false.
veq_code veq_set_no_caching(veq_program* program, int on) {
  return Call(__func__,
              [&] { ProgramOf(program).store().SetNoCaching(on != 0); });
}

// Each call pushes one View, built on the program's store, onto program->views, so views nest and
// veq_end_view ends the most recent one. A view still open when the program is destroyed ends
// first, because views is declared after program in veq_program and members are destroyed in
// reverse order.
veq_code veq_begin_view(veq_program* program) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    program->views.push_back(std::make_unique<veq::Store::View>(p.store()));
  });
}

veq_code veq_end_view(veq_program* program) {
  return Call(__func__, [&] {
    // This is called only for its null check: a null handle must give kBadHandle before
    // program->views is read.
    ProgramOf(program);
    // More ends than begins give kBadArgument instead of popping an empty vector.
    if (program->views.empty()) {
      throw veq::Error(veq::Code::kBadArgument, "no view is open");
    }
    // Destroying the unique_ptr ends the last View opened, so views end in the reverse of the
    // order they were opened.
    program->views.pop_back();
  });
}

// keep_previous follows the same rule as veq_set_no_caching: any nonzero value counts as true.
veq_code veq_start_databank_log(veq_program* program, int keep_previous) {
  return Call(__func__, [&] {
    ProgramOf(program).store().StartDatabankLog(keep_previous != 0);
  });
}

veq_code veq_databank_temp_dir(veq_program* program, char** folder,
                               size_t* folder_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(folder, folder_length, "the folder");
    out.Give(p.store().DatabankTempDir());
  });
}

veq_code veq_run_path(veq_program* program, char** folder,
                      size_t* folder_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(folder, folder_length, "the folder");
    out.Give(p.store().RunPath());
  });
}

// No program handle is needed here. NumberAfterLetters is a static member of veq::Store, so this
// function and the three after it work on their text alone. Out rejects a null `number` before the
// text is examined, and *number is written only when the computation returns.
veq_code veq_number_after_letters(const char* text, size_t length,
                                  int32_t* number) {
  return Call(__func__, [&] {
    int32_t& out = Out(number, "the number");
    out = veq::Store::NumberAfterLetters(Text(text, length, "text"));
  });
}

veq_code veq_key_form(const char* key, size_t key_length, char** form,
                      size_t* form_length) {
  return Call(__func__, [&] {
    TextOut out(form, form_length, "the key's form");
    out.Give(veq::Store::KeyForm(Text(key, key_length, "key")));
  });
}

// veq_key_of_line and veq_value_of_line each parse one line but hand out only their own half, so a
// caller that wants both must call both.
veq_code veq_key_of_line(const char* line, size_t line_length, char** key,
                         size_t* key_length) {
  return Call(__func__, [&] {
    TextOut out(key, key_length, "the key");
    out.Give(veq::Store::KeyOfLine(Text(line, line_length, "line")));
  });
}

veq_code veq_value_of_line(const char* line, size_t line_length, char** value,
                           size_t* value_length) {
  return Call(__func__, [&] {
    TextOut out(value, value_length, "the value");
    out.Give(veq::Store::ValueOfLine(Text(line, line_length, "line")));
  });
}

// Serial operations go through p.records() rather than p.store(). Here databank and base are
// checked only as texts; any further rules belong to NextFreeSerial.
veq_code veq_next_free_serial(veq_program* program, const char* databank,
                              size_t databank_length, const char* base,
                              size_t base_length, int32_t* number) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int32_t& out = Out(number, "the number");
    out = p.records().NextFreeSerial(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"));
  });
}

veq_code veq_append_serial(veq_program* program, const char* databank,
                           size_t databank_length, const char* base,
                           size_t base_length, const char* value,
                           size_t value_length) {
  return Call(__func__, [&] {
    ProgramOf(program).records().AppendSerial(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"), Text(value, value_length, "value"));
  });
}

veq_code veq_find_serial(veq_program* program, const char* databank,
                         size_t databank_length, const char* base,
                         size_t base_length, const char* value,
                         size_t value_length, char** key, size_t* key_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(key, key_length, "the key");
    out.Give(p.records().FindSerial(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"), Text(value, value_length, "value")));
  });
}

veq_code veq_find_serial_number(veq_program* program, const char* databank,
                                size_t databank_length, const char* base,
                                size_t base_length, const char* value,
                                size_t value_length, int32_t* number) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int32_t& out = Out(number, "the number");
    out = p.records().FindSerialNumber(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"), Text(value, value_length, "value"));
  });
}

veq_code veq_remove_serial(veq_program* program, const char* databank,
                           size_t databank_length, const char* base,
                           size_t base_length, const char* value,
                           size_t value_length) {
  return Call(__func__, [&] {
    ProgramOf(program).records().RemoveSerial(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"), Text(value, value_length, "value"));
  });
}

// number is passed to RemoveSerialNumber as given, with no range check here.
veq_code veq_remove_serial_number(veq_program* program, const char* databank,
                                  size_t databank_length, const char* base,
                                  size_t base_length, int32_t number) {
  return Call(__func__, [&] {
    ProgramOf(program).records().RemoveSerialNumber(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"), number);
  });
}

veq_code veq_find_entry(veq_program* program, const char* databank,
                        size_t databank_length, const char* text,
                        size_t text_length, char** key, size_t* key_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(key, key_length, "the key");
    out.Give(
        p.records().FindEntry(Text(databank, databank_length, "databank name"),
                              Text(text, text_length, "text")));
  });
}

// Both outputs are set to NULL and 0 before the lookup, so a failed lookup leaves the caller
// nothing to free.
veq_code veq_query_by_line_number(veq_program* program, const char* databank,
                                  size_t databank_length, int32_t line_number,
                                  char** key, size_t* key_length, char** value,
                                  size_t* value_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut key_out(key, key_length, "the key");
    TextOut value_out(value, value_length, "the value");
    veq::Entry entry = p.records().QueryByLineNumber(
        Text(databank, databank_length, "databank name"), line_number);
    // The key is handed out first. From here until the value is handed out too, *key holds an
    // allocated copy.
    key_out.Give(entry.key);
    // If handing out the value fails, for example with std::bad_alloc, the key already given is
    // freed and reset. The caller then sees NULL and 0 in both outputs, as for any other failure,
    // and never half a result. The rethrow lets Call report the original code, kMemory for
    // bad_alloc.
    try {
      value_out.Give(entry.value);
    } catch (...) {
      veq_free(*key);
      *key = nullptr;
      *key_length = 0;
      throw;
    }
  });
}

veq_code veq_remove_all_serials(veq_program* program, const char* databank,
                                size_t databank_length, const char* base,
                                size_t base_length) {
  return Call(__func__, [&] {
    ProgramOf(program).records().RemoveAllSerials(
        Text(databank, databank_length, "databank name"),
        Text(base, base_length, "base"));
  });
}

// *count is written only after NumberOfLines returns, so on failure it is left untouched.
veq_code veq_number_of_lines(veq_program* program, const char* databank,
                             size_t databank_length, int32_t* count) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    int32_t& out = Out(count, "the count");
    out = p.records().NumberOfLines(
        Text(databank, databank_length, "databank name"));
  });
}

veq_code veq_create_databank(veq_program* program, const char* databank,
                             size_t databank_length) {
  return Call(__func__, [&] {
    ProgramOf(program).records().CreateDatabank(
        Text(databank, databank_length, "databank name"));
  });
}

veq_code veq_delete_databank(veq_program* program, const char* databank,
                             size_t databank_length) {
  return Call(__func__, [&] {
    ProgramOf(program).records().DeleteDatabank(
        Text(databank, databank_length, "databank name"));
  });
}

// This takes a folder, not a databank, and hands out the name FreeDatabankName gives; the caller
// frees it with veq_free.
veq_code veq_free_databank_name(veq_program* program, const char* folder,
                                size_t folder_length, char** name,
                                size_t* name_length) {
  return Call(__func__, [&] {
    veq::Program& p = ProgramOf(program);
    TextOut out(name, name_length, "the name");
    out.Give(
        p.records().FreeDatabankName(Text(folder, folder_length, "folder")));
  });
}

}  // extern "C"
