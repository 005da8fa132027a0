// The C API as a program in C sees it: every function's failures come back
// as a code and this thread's message, never as an exception or an abort,
// and what the functions hand out is the library's to free.
#include <gtest/gtest.h>
#include <veq/veq.h>

#include <functional>
#include <string>
#include <vector>

#include "c_api_fixture.h"

namespace {

using c_api_test::CApiTest;
using c_api_test::Message;
using c_api_test::Of;
using c_api_test::Text;

// One function of the C API, called with `text` for every text argument and
// valid pointers for every result.
struct Function {
  // The name as the thread's message spells it; the tests build the expected message from it, so
  // it must match the C function's name exactly.
  const char* name;
  // False for functions with no text argument: the NUL-byte and overlong-length tests skip those,
  // while the null-handle test still calls every entry.
  bool takes_text;
  // Makes one call with the given handle and text and hands back the function's code as an int, so
  // each entry can be compared with the VEQ_ codes the same way.
  std::function<int(veq_program*, Text)> call;
};

// A fresh table is built on each call, but all of its entries write their results into the same
// static variables below.
std::vector<Function> AllFunctions() {
  // The results are static so that lambdas without captures can name them and their addresses stay
  // valid after AllFunctions returns; every entry and every call of AllFunctions shares them.
  static char* out;
  static size_t length;
  static char* second;
  static size_t second_length;
  static int32_t number;
  static int flag;
  // Wraps each call that hands out text: it frees both outputs and passes the code through
  // unchanged, so text handed out on success is released before the next entry runs.
  auto free_out = [](int code) {
    veq_free(out);
    veq_free(second);
    // Resetting to null matters: if a later call does not set out or second, the next free_out
    // would otherwise free the same pointer a second time.
    out = second = nullptr;
    return code;
  };
  using P = veq_program*;
  // Each entry passes the text under test as every text argument it has, so the refusal is reached
  // whichever text the function checks first; fixed literals such as "Key" or "Item" fill the
  // other arguments.
  return {
      {"veq_query", true,
       [=](P p, Text t) {
         // [=] copies free_out into the lambda; the static results need no capture, because a
         // lambda can name variables with static storage directly.
         return free_out(
             veq_query(p, t.data, t.length, t.data, t.length, &out, &length));
       }},
      {"veq_set", true,
       [](P p, Text t) {
         // The key is the fixed "Key" of length 3, so only the databank name and the value carry
         // the text under test.
         return veq_set(p, t.data, t.length, "Key", 3, t.data, t.length);
       }},
      {"veq_remove_entry", true,
       [](P p, Text t) {
         return veq_remove_entry(p, t.data, t.length, t.data, t.length);
       }},
      {"veq_resolve_databank_path", true,
       [=](P p, Text t) {
         return free_out(
             veq_resolve_databank_path(p, t.data, t.length, &out, &length));
       }},
      {"veq_invalidate_caches", true,
       [](P p, Text t) { return veq_invalidate_caches(p, t.data, t.length); }},
      {"veq_clear_caches", false,
       [](P p, Text) { return veq_clear_caches(p); }},
      {"veq_begin_view", false, [](P p, Text) { return veq_begin_view(p); }},
      {"veq_end_view", false, [](P p, Text) { return veq_end_view(p); }},
      {"veq_start_databank_log", false,
       [](P p, Text) { return veq_start_databank_log(p, 0); }},
      {"veq_next_free_serial", true,
       [](P p, Text t) {
         return veq_next_free_serial(p, t.data, t.length, t.data, t.length,
                                     &number);
       }},
      {"veq_append_serial", true,
       [](P p, Text t) {
         return veq_append_serial(p, t.data, t.length, "Item", 4, t.data,
                                  t.length);
       }},
      {"veq_find_serial", true,
       [=](P p, Text t) {
         return free_out(veq_find_serial(p, t.data, t.length, t.data, t.length,
                                         t.data, t.length, &out, &length));
       }},
      {"veq_remove_serial", true,
       [](P p, Text t) {
         return veq_remove_serial(p, t.data, t.length, t.data, t.length, t.data,
                                  t.length);
       }},
      {"veq_remove_serial_number", true,
       [](P p, Text t) {
         return veq_remove_serial_number(p, t.data, t.length, t.data, t.length,
                                         1);
       }},
      {"veq_find_entry", true,
       [=](P p, Text t) {
         return free_out(veq_find_entry(p, t.data, t.length, t.data, t.length,
                                        &out, &length));
       }},
      {"veq_query_by_line_number", true,
       [=](P p, Text t) {
         // This call hands out two texts, key and value, so free_out releases second as well as
         // out.
         return free_out(veq_query_by_line_number(
             p, t.data, t.length, 1, &out, &length, &second, &second_length));
       }},
      {"veq_remove_all_serials", true,
       [](P p, Text t) {
         return veq_remove_all_serials(p, t.data, t.length, t.data, t.length);
       }},
      {"veq_number_of_lines", true,
       [](P p, Text t) {
         return veq_number_of_lines(p, t.data, t.length, &number);
       }},
      {"veq_create_databank", true,
       [](P p, Text t) { return veq_create_databank(p, t.data, t.length); }},
      {"veq_delete_databank", true,
       [](P p, Text t) { return veq_delete_databank(p, t.data, t.length); }},
      {"veq_register_application", true,
       [](P p, Text t) {
         return veq_register_application(p, t.data, t.length);
       }},
      {"veq_unregister_application", true,
       [](P p, Text t) {
         return veq_unregister_application(p, t.data, t.length);
       }},
      {"veq_is_running", true,
       [](P p, Text t) { return veq_is_running(p, t.data, t.length, &flag); }},
      {"veq_is_installed", true,
       [](P p, Text t) {
         return veq_is_installed(p, t.data, t.length, &flag);
       }},
      {"veq_set_additional_information", true,
       [](P p, Text t) {
         return veq_set_additional_information(p, t.data, t.length, t.data,
                                               t.length, t.data, t.length);
       }},
      {"veq_get_additional_information", true,
       [=](P p, Text t) {
         return free_out(veq_get_additional_information(
             p, t.data, t.length, t.data, t.length, &out, &length));
       }},
      {"veq_get_run_path", true,
       [=](P p, Text t) {
         return free_out(veq_get_run_path(p, t.data, t.length, &out, &length));
       }},
      {"veq_get_local_id", false,
       [=](P p, Text) { return free_out(veq_get_local_id(p, &out, &length)); }},
      {"veq_get_pulse", false,
       [](P p, Text) { return veq_get_pulse(p, &number); }},
      {"veq_status_databank", false,
       [=](P p, Text) {
         return free_out(veq_status_databank(p, &out, &length));
       }},
      {"veq_run_application", true,
       [](P p, Text t) { return veq_run_application(p, t.data, t.length, 4); }},
      {"veq_ensure_running", true,
       [](P p, Text t) { return veq_ensure_running(p, t.data, t.length, 4); }},
      {"veq_start_status_log", false,
       [](P p, Text) { return veq_start_status_log(p, 0); }},
      {"veq_write_log_line", true,
       [](P p, Text t) {
         return veq_write_log_line(p, t.data, t.length, t.data, t.length);
       }},
      {"veq_append_line", true,
       [](P p, Text t) {
         return veq_append_line(p, t.data, t.length, t.data, t.length);
       }},
      {"veq_resolve_file_path", true,
       [=](P p, Text t) {
         return free_out(
             veq_resolve_file_path(p, t.data, t.length, &out, &length));
       }},
      {"veq_start_file_log", false,
       [](P p, Text) { return veq_start_file_log(p, 0); }},
      {"veq_write_entry", true,
       [](P p, Text t) {
         return veq_write_entry(p, t.data, t.length, t.data, t.length);
       }},
      {"veq_read_top_entry", true,
       [=](P p, Text t) {
         return free_out(
             veq_read_top_entry(p, t.data, t.length, &out, &length));
       }},
      {"veq_delete_top_entry", true,
       [](P p, Text t) { return veq_delete_top_entry(p, t.data, t.length); }},
      {"veq_send_message", true,
       [](P p, Text t) {
         return veq_send_message(p, t.data, t.length, t.data, t.length);
       }},
      {"veq_start_console_log", false,
       [](P p, Text) { return veq_start_console_log(p, 0); }},
      {"veq_receive_message", true,
       [=](P p, Text t) {
         return free_out(
             veq_receive_message(p, t.data, t.length, 0, &out, &length));
       }},
      {"veq_set_lock_wait", false,
       [](P p, Text) { return veq_set_lock_wait(p, 100); }},
      {"veq_set_write_through_links", false,
       [](P p, Text) { return veq_set_write_through_links(p, 1); }},
      {"veq_drives_folder", false,
       [=](P p, Text) {
         return free_out(veq_drives_folder(p, &out, &length));
       }},
      {"veq_host_path", true,
       [=](P p, Text t) {
         return free_out(veq_host_path(p, t.data, t.length, &out, &length));
       }},
      {"veq_windows_path", true,
       [=](P p, Text t) {
         return free_out(veq_windows_path(p, t.data, t.length, &out, &length));
       }},
      {"veq_update", true,
       [](P p, Text t) {
         // A lambda without captures converts to the C function pointer the API takes; it changes
         // nothing and returns VEQ_OK, so any failure here comes from the arguments.
         return veq_update(
             p, t.data, t.length,
             [](veq_values*, void*) -> veq_code { return VEQ_OK; }, nullptr);
       }},
      {"veq_set_no_caching", false,
       [](P p, Text) { return veq_set_no_caching(p, 0); }},
      {"veq_databank_temp_dir", false,
       [=](P p, Text) {
         return free_out(veq_databank_temp_dir(p, &out, &length));
       }},
      {"veq_run_path", false,
       [=](P p, Text) { return free_out(veq_run_path(p, &out, &length)); }},
      {"veq_find_serial_number", true,
       [](P p, Text t) {
         return veq_find_serial_number(p, t.data, t.length, t.data, t.length,
                                       t.data, t.length, &number);
       }},
      {"veq_free_databank_name", true,
       [=](P p, Text t) {
         return free_out(
             veq_free_databank_name(p, t.data, t.length, &out, &length));
       }},
      {"veq_get_run_date", true,
       [=](P p, Text t) {
         return free_out(veq_get_run_date(p, t.data, t.length, &out, &length));
       }},
      {"veq_get_run_time", true,
       [=](P p, Text t) {
         return free_out(veq_get_run_time(p, t.data, t.length, &out, &length));
       }},
      {"veq_start_log", true,
       [](P p, Text t) { return veq_start_log(p, t.data, t.length, 1); }},
      {"veq_create_folder", true,
       [](P p, Text t) { return veq_create_folder(p, t.data, t.length); }},
      {"veq_program_directory", false,
       [=](P p, Text) {
         return free_out(veq_program_directory(p, &out, &length));
       }},
      {"veq_temp_dir", false,
       [=](P p, Text) { return free_out(veq_temp_dir(p, &out, &length)); }},
      {"veq_add_source_line", true,
       [=](P p, Text t) {
         return free_out(veq_add_source_line(p, t.data, t.length, t.data,
                                             t.length, &out, &length));
       }},
      {"veq_split_source_line", true,
       [=](P p, Text t) {
         // Like veq_query_by_line_number, this call fills both out and second, and free_out frees
         // both.
         return free_out(veq_split_source_line(
             p, t.data, t.length, &out, &length, &second, &second_length));
       }},
      {"veq_send_message_from", true,
       [=](P p, Text t) {
         return free_out(veq_send_message_from(p, t.data, t.length, t.data,
                                               t.length, t.data, t.length, &out,
                                               &length));
       }},
      {"veq_send_reply", true,
       [](P p, Text t) { return veq_send_reply(p, t.data, t.length); }},
      {"veq_current_source", false,
       [=](P p, Text) {
         return free_out(veq_current_source(p, &out, &length));
       }},
      {"veq_send_control_command", true,
       [=](P p, Text t) {
         return free_out(veq_send_control_command(p, t.data, t.length, t.data,
                                                  t.length, 1, t.data, t.length,
                                                  &out, &length));
       }},
  };
}

// Every entry, with text or without, gets a null handle and an ordinary path, so the handle is the
// only argument that can be at fault.
TEST_F(CApiTest, EveryFunctionRefusesANullHandle) {
  for (const Function& function : AllFunctions()) {
    EXPECT_EQ(function.call(nullptr, Of("C:\\Bank")), VEQ_BAD_HANDLE)
        << function.name;
    // The message is compared whole, so a change to its wording in the library has to be made here
    // as well.
    EXPECT_EQ(Message(),
              std::string(function.name) + ": the program handle is null");
  }
}

TEST_F(CApiTest, EveryFunctionRefusesANameHoldingANulByteAndTouchesNothing) {
  // The databank is written first so that the end of the test can check that no call changed it.
  WriteFile("C:\\Bank", "Key=old\r\n");
  // The length 10 keeps the NUL and what follows it: "C:\Bank" is 7 bytes, then the NUL, then ".x"
  // makes 10; built from the literal alone the string would stop at the NUL.
  const std::string with_nul("C:\\Bank\0.x", 10);
  for (const Function& function : AllFunctions()) {
    // Functions without text have nothing that could hold a NUL byte.
    if (!function.takes_text) continue;
    EXPECT_EQ(function.call(program_, Of(with_nul)), VEQ_BAD_ARGUMENT)
        << function.name;
    // rfind from position 0 can only match at position 0, so comparing with 0 checks that the
    // message begins with the function's name and ": the "; the rest names the argument, which
    // differs from function to function.
    EXPECT_EQ(Message().rfind(std::string(function.name) + ": the ", 0), 0u)
        << Message();
    EXPECT_NE(Message().find("holds a NUL byte"), std::string::npos)
        << Message();
  }
  // If a name were taken only up to the NUL it would reach C:\Bank; if the NUL were dropped it
  // would name C:\Bank.x; both checks together show neither happened.
  EXPECT_EQ(ReadFile("C:\\Bank"), "Key=old\r\n");
  EXPECT_FALSE(FileExists("C:\\Bank.x"));
}

TEST_F(CApiTest, EveryFunctionRefusesALengthLongerThanAnyText) {
  WriteFile("C:\\Bank", "Key=old\r\n");
  // The pointer holds only the 7 bytes of the literal and its terminator while the length claims
  // SIZE_MAX, so the call has to be refused by the length alone.
  const Text endless{"C:\\Bank", SIZE_MAX};
  for (const Function& function : AllFunctions()) {
    if (!function.takes_text) continue;
    EXPECT_EQ(function.call(program_, endless), VEQ_BAD_ARGUMENT)
        << function.name << ": " << Message();
    EXPECT_EQ(Message().rfind(std::string(function.name) + ": the ", 0), 0u)
        << Message();
    // This phrase is the part of the message shared by every function, whatever argument it names.
    EXPECT_NE(Message().find("more than any text holds"), std::string::npos)
        << Message();
  }
  EXPECT_EQ(ReadFile("C:\\Bank"), "Key=old\r\n");
}

TEST_F(CApiTest, NullPointersAreRefusedAsArguments) {
  struct Case {
    std::function<int()> call;
    int code;
    const char* message;
  };
  // text only has to be some pointer that is not null, so that each case below holds exactly one
  // null pointer; the address of length serves for that.
  size_t length = 7;
  char* text = reinterpret_cast<char*>(&length);
  const std::vector<Case> cases = {
      {[&] {
         return veq_query(program_, "C:\\B", 4, "K", 1, nullptr, &length);
       },
       VEQ_BAD_ARGUMENT,
       "veq_query: the pointers for the value must not be null"},
      {[&] { return veq_query(program_, "C:\\B", 4, "K", 1, &text, nullptr); },
       VEQ_BAD_ARGUMENT,
       "veq_query: the pointers for the value must not be null"},
      {[&] { return veq_set(program_, nullptr, 4, "K", 1, "v", 1); },
       VEQ_BAD_ARGUMENT,
       "veq_set: the databank name is a null pointer with length 4"},
      {[&] { return veq_get_pulse(program_, nullptr); }, VEQ_BAD_ARGUMENT,
       "veq_get_pulse: the pointer for the pulse is null"},
      {[] { return veq_open(nullptr, nullptr); }, VEQ_BAD_ARGUMENT,
       "veq_open: the pointer for the program is null"},
      {[] { return veq_options_create(nullptr); }, VEQ_BAD_ARGUMENT,
       "veq_options_create: the pointer for the options is null"},
      {[] { return veq_options_set_drives_folder(nullptr, "/x", 2); },
       VEQ_BAD_HANDLE,
       "veq_options_set_drives_folder: the options handle is null"},
      {[] { return veq_options_set_program_directory(nullptr, "/x", 2); },
       VEQ_BAD_HANDLE,
       "veq_options_set_program_directory: the options handle is null"},
      {[] { return veq_options_set_no_caching(nullptr, 1); }, VEQ_BAD_HANDLE,
       "veq_options_set_no_caching: the options handle is null"},
      {[] { return veq_options_set_register_executable_folder(nullptr, 1); },
       VEQ_BAD_HANDLE,
       "veq_options_set_register_executable_folder: the options handle is "
       "null"},
  };
  // Each message is compared whole, after the code, so it must be exactly the text given in the
  // case.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.code) << c.message;
    EXPECT_EQ(Message(), c.message);
  }
  // A folder with a NUL byte would name another folder.
  veq_options* options = nullptr;
  // ASSERT, not EXPECT: the lines below use options and would be meaningless without it.
  ASSERT_EQ(veq_options_create(&options), VEQ_OK);
  // The length 7 counts "/tmp", the NUL and "/x" (4 + 1 + 2), so the NUL lies inside the text the
  // function is given.
  EXPECT_EQ(veq_options_set_drives_folder(options, "/tmp\0/x", 7),
            VEQ_BAD_ARGUMENT);
  EXPECT_EQ(Message(),
            "veq_options_set_drives_folder: the drives folder holds a NUL "
            "byte");
  veq_options_destroy(options);
  // A null pointer with length 0 is the empty text: no key, no value.
  char* value = nullptr;
  // The key is null with length 0, the empty text; the call succeeds and hands out an empty value,
  // which still has to be freed.
  EXPECT_EQ(veq_query(program_, "C:\\B", 4, nullptr, 0, &value, &length),
            VEQ_OK);
  EXPECT_EQ(length, 0u);
  veq_free(value);
}

TEST_F(CApiTest, AFileThatCannotBeWrittenIsAFileErrorNamingIt) {
  // C:\Plain is a file, so nothing can be made inside it, whoever runs the
  // test (root included).
  WriteFile("C:\\Plain", "Key=old\r\n");
  const std::string inside = "C:\\Plain\\Bank";
  struct Case {
    const char* name;
    std::function<int()> call;
  };
  // out starts null and is looked at only after all the cases, to show that the failing
  // veq_read_top_entry handed out no text.
  char* out = nullptr;
  size_t length = 0;
  // Every case uses the same name, inside the file C:\Plain.
  const Text t = Of(inside);
  const std::vector<Case> cases = {
      {"veq_set",
       [&] { return veq_set(program_, t.data, t.length, "Key", 3, "v", 1); }},
      {"veq_append_serial",
       [&] {
         return veq_append_serial(program_, t.data, t.length, "Item", 4, "v",
                                  1);
       }},
      {"veq_create_databank",
       [&] { return veq_create_databank(program_, t.data, t.length); }},
      {"veq_append_line",
       [&] { return veq_append_line(program_, t.data, t.length, "line", 4); }},
      {"veq_write_log_line",
       [&] {
         return veq_write_log_line(program_, t.data, t.length, "line", 4);
       }},
      {"veq_write_entry",
       [&] { return veq_write_entry(program_, t.data, t.length, "text", 4); }},
      {"veq_read_top_entry",
       [&] {
         return veq_read_top_entry(program_, t.data, t.length, &out, &length);
       }},
      {"veq_delete_top_entry",
       [&] { return veq_delete_top_entry(program_, t.data, t.length); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), VEQ_FILE_ERROR) << c.name << ": " << Message();
    EXPECT_EQ(Message().rfind(std::string(c.name) + ": ", 0), 0u) << Message();
    // C:\Plain is also the start of C:\Plain\Bank, so this holds whether the message names the
    // blocking file or the whole databank name.
    EXPECT_NE(Message().find("C:\\Plain"), std::string::npos) << Message();
  }
  EXPECT_EQ(out, nullptr);
  // The file in the way must be left as it was written, whichever function tried to go through it.
  EXPECT_EQ(ReadFile("C:\\Plain"), "Key=old\r\n");
}

TEST_F(CApiTest, AnEntryThatWouldForgeLinesIsRefused) {
  // Each pair would read back as other entries if written as key=value plus CRLF: for example "A"
  // with "v\r\nB=forged" would write "A=v", then a line "B=forged" that adds a key B.
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{
           {"A=B", "v"}, {"A\r\nB", "v"}, {"A", "v\r\nB=forged"}}) {
    EXPECT_EQ(veq_set(program_, "C:\\Bank", 7, key.data(), key.size(),
                      value.data(), value.size()),
              VEQ_REFUSED);
    EXPECT_EQ(Message().rfind("veq_set: cannot write the key [", 0), 0u)
        << Message();
  }
  // Every write was refused before anything was made, so the databank never came to exist.
  EXPECT_FALSE(FileExists("C:\\Bank"));
}

TEST_F(CApiTest, TextsGoInAndOutAsBytesWithTheirLengths) {
  // The value holds bytes above 0x7F that do not form valid UTF-8, so it can come back equal only
  // if the library passes texts through as bytes with their lengths.
  const std::string value = "caf\xE9 \x80 5";
  ASSERT_EQ(
      veq_set(program_, "C:\\Bank", 7, "Name", 4, value.data(), value.size()),
      VEQ_OK)
      << Message();
  EXPECT_EQ(Message(), "");
  // The key is written as "Name" but queried as "NAME"; the lookup ignores case while the file
  // keeps the key as it was written.
  EXPECT_EQ(Query("C:\\Bank", "NAME"), value);
  EXPECT_EQ(ReadFile("C:\\Bank"), "Name=" + value + "\r\n");
  // Absent is the empty text, handed out all the same.
  char* absent = nullptr;
  // length starts at 9 so that reading 0 afterwards shows the call did write it.
  size_t length = 9;
  ASSERT_EQ(veq_query(program_, "C:\\Bank", 7, "Other", 5, &absent, &length),
            VEQ_OK);
  // An absent key still hands out a buffer, empty and ended by a NUL, which the caller must free.
  ASSERT_NE(absent, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(absent[0], '\0');
  veq_free(absent);

  // Records: a serial list and access by line.
  for (const char* item : {"one", "two"}) {
    ASSERT_EQ(veq_append_serial(program_, "C:\\Bank", 7, "Item", 4, item,
                                std::string(item).size()),
              VEQ_OK);
  }
  int32_t next = 0, lines = 0;
  ASSERT_EQ(veq_next_free_serial(program_, "C:\\Bank", 7, "Item", 4, &next),
            VEQ_OK);
  // Item1 and Item2 are taken, so the next free serial is 3.
  EXPECT_EQ(next, 3);
  ASSERT_EQ(veq_number_of_lines(program_, "C:\\Bank", 7, &lines), VEQ_OK);
  EXPECT_EQ(lines, 3);
  char *key = nullptr, *line_value = nullptr;
  size_t key_length = 0, value_length = 0;
  ASSERT_EQ(veq_query_by_line_number(program_, "C:\\Bank", 7, 3, &key,
                                     &key_length, &line_value, &value_length),
            VEQ_OK);
  EXPECT_EQ(std::string(key, key_length), "Item2");
  EXPECT_EQ(std::string(line_value, value_length), "two");
  veq_free(key);
  veq_free(line_value);
}

TEST_F(CApiTest, AViewAnswersFromOneVersionUntilItEnds) {
  ASSERT_EQ(veq_set(program_, "C:\\Bank", 7, "Key", 3, "one", 3), VEQ_OK);
  ASSERT_EQ(veq_begin_view(program_), VEQ_OK);
  EXPECT_EQ(Query("C:\\Bank", "Key"), "one");
  // Another program's change during the view shows at the next one.
  WriteFile("C:\\Bank", "Key=two\r\nOther=x\r\n");
  EXPECT_EQ(Query("C:\\Bank", "Key"), "one");
  // "Other" exists only in the newer file, so inside the view it is still absent and reads as
  // empty.
  EXPECT_EQ(Query("C:\\Bank", "Other"), "");
  // Its own write is seen at once.
  ASSERT_EQ(veq_set(program_, "C:\\Bank", 7, "Mine", 4, "m", 1), VEQ_OK);
  EXPECT_EQ(Query("C:\\Bank", "Mine"), "m");
  ASSERT_EQ(veq_end_view(program_), VEQ_OK);
  // With the view ended, the query reads the file again and sees the other program's value.
  EXPECT_EQ(Query("C:\\Bank", "Key"), "two");
  // A second end with no view open is refused with its own message.
  EXPECT_EQ(veq_end_view(program_), VEQ_BAD_ARGUMENT);
  EXPECT_EQ(Message(), "veq_end_view: no view is open");
  // A view left open ends with the program.
  EXPECT_EQ(veq_begin_view(program_), VEQ_OK);
}

TEST_F(CApiTest, AProgramRegistersAndHandsAnEntryOver) {
  ASSERT_EQ(veq_register_application(program_, "Mapper", 6), VEQ_OK)
      << Message();
  int running = 0;
  ASSERT_EQ(veq_is_running(program_, "Mapper", 6, &running), VEQ_OK);
  EXPECT_EQ(running, 1);
  char* status = nullptr;
  size_t status_length = 0;
  ASSERT_EQ(veq_status_databank(program_, &status, &status_length), VEQ_OK);
  // The handed-out text is a length-counted buffer; std::string with the length copies it before
  // it is freed.
  EXPECT_EQ(std::string(status, status_length), "C:\\Temp\\STATUS");
  veq_free(status);
  // Registering records the program in the status databank under the key made of its name and "
  // running".
  EXPECT_EQ(Query("C:\\Temp\\STATUS", "Mapper running"), "Yes");
  ASSERT_EQ(veq_unregister_application(program_, "Mapper", 6), VEQ_OK);
  ASSERT_EQ(veq_is_running(program_, "Mapper", 6, &running), VEQ_OK);
  EXPECT_EQ(running, 0);

  // Two entries are written in turn; reads return them oldest first.
  ASSERT_EQ(veq_write_entry(program_, "C:\\Inbox", 8, "first", 5), VEQ_OK);
  ASSERT_EQ(veq_write_entry(program_, "C:\\Inbox", 8, "second", 6), VEQ_OK);
  char* entry = nullptr;
  size_t length = 0;
  ASSERT_EQ(veq_read_top_entry(program_, "C:\\Inbox", 8, &entry, &length),
            VEQ_OK);
  // An entry comes back with CRLF appended to the text that was written.
  EXPECT_EQ(std::string(entry, length), "first\r\n");
  veq_free(entry);
  // Deleting the top entry is what moves the next read on to "second".
  ASSERT_EQ(veq_delete_top_entry(program_, "C:\\Inbox", 8), VEQ_OK);
  ASSERT_EQ(veq_read_top_entry(program_, "C:\\Inbox", 8, &entry, &length),
            VEQ_OK);
  EXPECT_EQ(std::string(entry, length), "second\r\n");
  veq_free(entry);
}

TEST(CApiLibraryTest, TheVersionIsTheHeadersOne) {
  EXPECT_STREQ(veq_version(), VEQ_VERSION_STRING);
  // These calls with null should do nothing; the test passes as long as none of them fails.
  veq_free(nullptr);
  veq_close(nullptr);
  veq_options_destroy(nullptr);
}

}  // namespace
