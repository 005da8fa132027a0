// The C API offers what the C++ one does, and says what happened: a write to
// a name that names no file is refused, a databank held past the wait is
// busy, every code has a name, paths come out in one canonical form, and a
// library program's default folders are its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <veq/veq.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "c_api_fixture.h"
#include "process_environment.h"

namespace {

using c_api_test::CApiTest;
using c_api_test::Message;
using c_api_test::Taken;

// Calls a function that hands out one text and gives that text.
std::string Out(const std::function<veq_code(char**, size_t*)>& call) {
  // The text starts null, so if the call fails without handing anything out, Taken gives an empty
  // string rather than reading garbage.
  char* text = nullptr;
  size_t length = 0;
  // A failing call is recorded as a test failure with this thread's message, and whatever was
  // handed out is still freed.
  EXPECT_EQ(call(&text, &length), VEQ_OK) << Message();
  return Taken(text, length);
}

// Each writing function must refuse a name that is blank, ends in a separator or is a bare root,
// and must name itself at the start of the message.
TEST_F(CApiTest, AWriteToANameThatNamesNoFileIsRefused) {
  MakeFolder("C:\\Folder");
  WriteFile("C:\\Program\\Bank", "Item1=a\r\n");
  using Write = std::function<veq_code(const std::string&)>;
  // Each entry pairs the function name expected at the start of the message with a call that
  // passes the name under test as the databank.
  const std::vector<std::pair<const char*, Write>> writes = {
      {"veq_set",
       [&](const std::string& n) {
         return veq_set(program_, n.data(), n.size(), "Key", 3, "v", 1);
       }},
      {"veq_remove_entry",
       [&](const std::string& n) {
         return veq_remove_entry(program_, n.data(), n.size(), "Key", 3);
       }},
      {"veq_append_serial",
       [&](const std::string& n) {
         return veq_append_serial(program_, n.data(), n.size(), "Item", 4, "v",
                                  1);
       }},
      {"veq_remove_serial",
       [&](const std::string& n) {
         return veq_remove_serial(program_, n.data(), n.size(), "Item", 4, "a",
                                  1);
       }},
      {"veq_remove_serial_number",
       [&](const std::string& n) {
         return veq_remove_serial_number(program_, n.data(), n.size(), "Item",
                                         4, 1);
       }},
      {"veq_remove_all_serials",
       [&](const std::string& n) {
         return veq_remove_all_serials(program_, n.data(), n.size(), "Item", 4);
       }},
      {"veq_create_databank",
       [&](const std::string& n) {
         return veq_create_databank(program_, n.data(), n.size());
       }},
      {"veq_delete_databank",
       [&](const std::string& n) {
         return veq_delete_databank(program_, n.data(), n.size());
       }},
      {"veq_update",
       [&](const std::string& n) {
         return veq_update(
             program_, n.data(), n.size(),
             [](veq_values* values, void*) {
               return veq_values_set(values, "Key", 3, "v", 1);
             },
             nullptr);
       }},
  };
  // The names are empty, blank, a drive root, folders with either separator, a relative folder and
  // a lone backslash. None of them names a file.
  const std::vector<std::string> names = {
      "", "   ", "C:\\", "C:\\Folder\\", "C:\\Folder/", "Folder\\", "\\"};
  for (const auto& [function, write] : writes) {
    for (const std::string& name : names) {
      EXPECT_EQ(write(name), VEQ_BAD_ARGUMENT)
          << function << " [" << name << "]: " << Message();
      // rfind(prefix, 0) == 0 checks that the message begins with "<function>: the databank name".
      EXPECT_EQ(
          Message().rfind(std::string(function) + ": the databank name", 0), 0u)
          << Message();
    }
  }
  // Nothing was written anywhere; reads of such names answer absence.
  EXPECT_EQ(ReadFile("C:\\Program\\Bank"), "Item1=a\r\n");
  // The relative name "Folder\" would resolve under the program directory; no file or folder may
  // appear there.
  EXPECT_FALSE(FileExists("C:\\Program\\Folder"));
  for (const std::string& name : names) {
    // Names ending in '/' are left out of the read-back check, so reads are only checked for the
    // other names.
    if (name.empty() || name.back() != '/') {
      EXPECT_EQ(Query(name, "Key"), "") << name;
    }
  }
  // "C:" is the drive's folder itself, which cannot be written either.
  EXPECT_EQ(veq_set(program_, "C:", 2, "Key", 3, "v", 1), VEQ_FILE_ERROR);
  // A blank key writes nothing and says so.
  for (const std::string key : {"", "  "}) {
    // "C:\Bank" with length 7 is a valid name, so only the blank key (empty, or two spaces) causes
    // the refusal.
    EXPECT_EQ(veq_set(program_, "C:\\Bank", 7, key.data(), key.size(), "v", 1),
              VEQ_BAD_ARGUMENT);
    EXPECT_EQ(Message(), "veq_set: the key is blank");
  }
  // Neither blank key made the databank file.
  EXPECT_FALSE(FileExists("C:\\Bank"));
}

TEST_F(CApiTest, AProgramThatWritesThroughNoLinkRefusesALinkedDatabank) {
  WriteFile("C:\\Real\\Bank", "Item1=a\r\n");
  std::error_code error;
  // The link is made on the host file system, beside the real databank, so "C:\Real\Linked"
  // resolves through it.
  std::filesystem::create_symlink(HostFile("C:\\Real\\Bank"),
                                  HostFile("C:\\Real") + "/Linked", error);
  ASSERT_FALSE(error) << error.message();
  const std::string linked = "C:\\Real\\Linked";
  // With write-through links turned off, writing the linked name fails and the message names the
  // linked path, not its target.
  ASSERT_EQ(veq_set_write_through_links(program_, 0), VEQ_OK);
  EXPECT_EQ(veq_set(program_, linked.data(), linked.size(), "Item2", 5, "b", 1),
            VEQ_FILE_ERROR);
  EXPECT_NE(Message().find(linked), std::string::npos) << Message();
  // The refused write left the target unchanged.
  EXPECT_EQ(ReadFile("C:\\Real\\Bank"), "Item1=a\r\n");
  ASSERT_EQ(veq_set_write_through_links(program_, 1), VEQ_OK);
  // Once links may be written through, the entry lands in the real file.
  EXPECT_EQ(veq_set(program_, linked.data(), linked.size(), "Item2", 5, "b", 1),
            VEQ_OK)
      << Message();
  EXPECT_EQ(ReadFile("C:\\Real\\Bank"), "Item1=a\r\nItem2=b\r\n");
}

TEST_F(CApiTest, ADatabankHeldPastTheLockWaitIsBusy) {
  // The first program creates the databank, so the second one finds it already there.
  ASSERT_EQ(veq_set(program_, "C:\\Bank", 7, "Key", 3, "old", 3), VEQ_OK);
  veq_program* other = Open("C:\\Program");
  // The second program waits only 200 ms for a lock before giving up, which keeps the test short.
  ASSERT_EQ(veq_set_lock_wait(other, 200), VEQ_OK);
  // Probe carries the other program in through veq_update's void* context and brings its codes and
  // message back out, because the callback is a captureless lambda.
  struct Probe {
    veq_program* other;
    veq_code set, query;
    std::string message;
  } probe{other, VEQ_OK, VEQ_OK, ""};
  // The first program holds the databank while the other one writes it.
  ASSERT_EQ(veq_update(
                program_, "C:\\Bank", 7,
                [](veq_values*, void* context) {
                  auto* probe = static_cast<Probe*>(context);
                  probe->set =
                      veq_set(probe->other, "C:\\Bank", 7, "Key", 3, "new", 3);
                  probe->message = Message();
                  // The cache of the other program is cleared before the query, so the query has
                  // to reach the locked databank.
                  veq_invalidate_caches(probe->other, "C:\\Bank", 7);
                  char* value = nullptr;
                  size_t length = 0;
                  probe->query = veq_query(probe->other, "C:\\Bank", 7, "Key",
                                           3, &value, &length);
                  veq_free(value);
                  return VEQ_OK;
                },
                &probe),
            VEQ_OK)
      << Message();
  // Both the write and the read were made while the first program's update held the databank, and
  // both report busy.
  EXPECT_EQ(probe.set, VEQ_BUSY);
  EXPECT_EQ(
      probe.message.rfind("veq_set: cannot lock C:\\Bank: still locked by ", 0),
      0u)
      << probe.message;
  // The message states how long the wait lasted, taken from the 200 ms set above.
  EXPECT_NE(probe.message.find("after 200 ms"), std::string::npos)
      << probe.message;
  EXPECT_EQ(probe.query, VEQ_BUSY);
  // The refused write left the file as the first program wrote it.
  EXPECT_EQ(ReadFile("C:\\Bank"), "Key=old\r\n");
  // Once the holder is done, the same write goes through.
  EXPECT_EQ(veq_set(other, "C:\\Bank", 7, "Key", 3, "new", 3), VEQ_OK);
  EXPECT_EQ(Query("C:\\Bank", "Key"), "new");
  // 86400001 is one more than the milliseconds in 24 hours (24 × 3600 × 1000 = 86400000), and it
  // is refused. -1 is accepted.
  EXPECT_EQ(veq_set_lock_wait(other, 86400001), VEQ_BAD_ARGUMENT);
  EXPECT_EQ(veq_set_lock_wait(other, -1), VEQ_OK);
  veq_close(other);
}

// Each code from VEQ_OK to VEQ_BUSY has its own text. 11 and -1 lie outside them and share
// "unknown code".
TEST(CApiCodesTest, EveryCodeHasANameAndTheVersionANumber) {
  const std::vector<std::pair<int, const char*>> codes = {
      {VEQ_OK, "ok"},
      {VEQ_BAD_HANDLE, "bad handle"},
      {VEQ_BAD_ARGUMENT, "bad argument"},
      {VEQ_REFUSED, "refused"},
      {VEQ_FILE_ERROR, "file error"},
      {VEQ_NO_ANSWER, "no answer"},
      {VEQ_NUMBER_ERROR, "number error"},
      {VEQ_NO_MEMORY, "out of memory"},
      {VEQ_INTERNAL_ERROR, "internal error"},
      {VEQ_BUFFER_TOO_SHORT, "buffer too short"},
      {VEQ_BUSY, "busy"},
      {11, "unknown code"},
      {-1, "unknown code"},
  };
  for (const auto& [code, text] : codes)
    EXPECT_STREQ(veq_code_text(code), text);
  EXPECT_EQ(veq_version_number(), VEQ_VERSION_NUMBER);
  // The version number packs three parts into decimal fields: 1.2.3 gives 1 × 1000000 + 2 × 1000 +
  // 3 = 1002003.
  EXPECT_EQ(VEQ_VERSION_NUMBER, VEQ_VERSION_MAJOR * 1000000 +
                                    VEQ_VERSION_MINOR * 1000 +
                                    VEQ_VERSION_PATCH);
}

TEST_F(CApiTest, PathsComeOutInOneCanonicalForm) {
  // Slashes become backslashes, the drive letter is upper-cased, "." and doubled separators drop
  // out, and ".." past the root stays at the root ("C:\x\..\..\y" gives "C:\y"). Relative names go
  // under C:\Program, and blank names give an empty path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:/x", "C:\\x"},
      {"C:\\x\\..", "C:\\"},
      {"c:\\a\\.\\b\\\\c", "C:\\a\\b\\c"},
      {"C:\\x\\..\\..\\y", "C:\\y"},
      {"Local", "C:\\Program\\Local"},
      {"Sub/../Local", "C:\\Program\\Local"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& [name, path] : cases) {
    EXPECT_EQ(Out([&](char** t, size_t* n) {
                return veq_resolve_databank_path(program_, name.data(),
                                                 name.size(), t, n);
              }),
              path)
        << name;
  }
}

// The temporary folders come from the "Temporary path" line the fixture writes to C:\FileLoc. The
// run path and the program directory are both the folder the fixture opened.
TEST_F(CApiTest, TheProgramsFoldersAndPaths) {
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_drives_folder(program_, t, n);
            }),
            drives_root());
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              // The drive letter becomes a lower-case folder under the drives root, and the rest
              // of the path follows it.
              return veq_host_path(program_, "c:\\Bank", 7, t, n);
            }),
            (std::filesystem::path(drives_root()) / "c" / "Bank").string());
  const std::string host = drives_root() + "/c/Program";
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_windows_path(program_, host.data(), host.size(), t, n);
            }),
            "C:\\Program");
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_program_directory(program_, t, n);
            }),
            "C:\\Program");
  for (auto folder : {veq_temp_dir, veq_databank_temp_dir}) {
    EXPECT_EQ(Out([&](char** t, size_t* n) { return folder(program_, t, n); }),
              "C:\\Temp");
  }
  EXPECT_EQ(
      Out([&](char** t, size_t* n) { return veq_run_path(program_, t, n); }),
      "C:\\Program");
}

TEST_F(CApiTest, AFolderIsMadeThroughTheDrivesWithoutRegardToCase) {
  ASSERT_EQ(veq_create_folder(program_, "C:\\Saves\\Ann", 12), VEQ_OK)
      << Message();
  ASSERT_EQ(veq_create_folder(program_, "c:\\SAVES\\Bob\\Old", 16), VEQ_OK);
  // Asking again with different case must reuse the existing folders and succeed.
  ASSERT_EQ(veq_create_folder(program_, "c:\\saves\\ann", 12), VEQ_OK);
  // A relative folder is made under the program directory, as C:\Program\Logs.
  ASSERT_EQ(veq_create_folder(program_, "Logs", 4), VEQ_OK);
  EXPECT_TRUE(std::filesystem::is_directory(drives_root() + "/c/Saves/Ann"));
  EXPECT_TRUE(
      std::filesystem::is_directory(drives_root() + "/c/Saves/Bob/Old"));
  // One folder, named as first made (a case-blind file system would answer
  // for "SAVES" as well, so the names are listed).
  std::vector<std::string> saves;
  for (const auto& entry :
       std::filesystem::directory_iterator(drives_root() + "/c")) {
    std::string name = entry.path().filename().string();
    std::string upper = name;
    // Names are compared in upper case, so differently-cased duplicates of "Saves" would all be
    // collected.
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    if (upper == "SAVES") saves.push_back(name);
  }
  EXPECT_EQ(saves, std::vector<std::string>{"Saves"});
  EXPECT_TRUE(std::filesystem::is_directory(drives_root() + "/c/Program/Logs"));
  // A databank in the new folder can be written at once.
  EXPECT_EQ(veq_set(program_, "C:\\Saves\\Ann\\Score", 18, "Wins", 4, "1", 1),
            VEQ_OK);
  WriteFile("C:\\Plain", "x=1\r\n");
  // Making a folder under a plain file fails, and the message names that file.
  EXPECT_EQ(veq_create_folder(program_, "C:\\Plain\\Sub", 12), VEQ_FILE_ERROR);
  EXPECT_NE(Message().find("C:\\Plain"), std::string::npos) << Message();
  EXPECT_EQ(veq_create_folder(program_, " ", 1), VEQ_BAD_ARGUMENT);
}

TEST_F(CApiTest, TheStoresHelpersNeedNoProgram) {
  int32_t number = 0;
  ASSERT_EQ(veq_number_after_letters("Item12", 6, &number), VEQ_OK);
  EXPECT_EQ(number, 12);
  // Twelve counts as a number, but 99999999999 exceeds the int32_t range and gives a number error.
  EXPECT_EQ(veq_number_after_letters("Item99999999999", 15, &number),
            VEQ_NUMBER_ERROR);
  EXPECT_EQ(Out([](char** t, size_t* n) {
              // The outer spaces are trimmed, the inner space is kept and letters are upper-cased;
              // the length 10 covers the whole literal.
              return veq_key_form(" world\xe9 x ", 10, t, n);
            }),
            "WORLD\xc9 X");
  EXPECT_EQ(Out([](char** t, size_t* n) {
              // The key is the trimmed text before the first '=', and the value is the trimmed
              // text after it, later '=' included.
              return veq_key_of_line(" a = b=c ", 9, t, n);
            }),
            "a");
  EXPECT_EQ(Out([](char** t, size_t* n) {
              return veq_value_of_line(" a = b=c ", 9, t, n);
            }),
            "b=c");
}

TEST_F(CApiTest, RecordsRegistryAndLogsOfferWhatCppDoes) {
  for (const char* item : {"one", "two", "three"}) {
    ASSERT_EQ(veq_append_serial(program_, "C:\\Bank", 7, "Item", 4, item,
                                std::string(item).size()),
              VEQ_OK);
  }
  int32_t number = 0;
  // The three entries were appended in order, so "two" is serial number 2.
  ASSERT_EQ(veq_find_serial_number(program_, "C:\\Bank", 7, "Item", 4, "two", 3,
                                   &number),
            VEQ_OK);
  EXPECT_EQ(number, 2);
  // With C:\Saves\1 already present, the first free numbered name is C:\Saves\2.
  WriteFile("C:\\Saves\\1", "");
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_free_databank_name(program_, "C:\\Saves", 8, t, n);
            }),
            "C:\\Saves\\2");

  ASSERT_EQ(veq_register_application(program_, "Mapper", 6), VEQ_OK);
  // Registering writes the login date and time into STATUS under "Mapper last login date/time",
  // and the getters read back those same entries.
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_get_run_date(program_, "Mapper", 6, t, n);
            }),
            Query("C:\\Temp\\STATUS", "Mapper last login date"));
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_get_run_time(program_, "Mapper", 6, t, n);
            }),
            Query("C:\\Temp\\STATUS", "Mapper last login time"));
  EXPECT_NE(Query("C:\\Temp\\STATUS", "Mapper last login time"), "");

  // A log started afresh keeps the previous one as "<log>.x".
  ASSERT_EQ(veq_write_log_line(program_, "Trace", 5, "first", 5), VEQ_OK);
  // Starting with keep-previous set to 1 moves Trace.log to Trace.log.x and does not create a new
  // Trace.log.
  ASSERT_EQ(veq_start_log(program_, "Trace", 5, 1), VEQ_OK) << Message();
  EXPECT_NE(ReadFile("C:\\Program\\Trace.log.x").find("| first\r\n"),
            std::string::npos);
  EXPECT_FALSE(FileExists("C:\\Program\\Trace.log"));
}

TEST_F(CApiTest, ALogNameGetsItsExtensionWhateverTheFolderIsCalled) {
  MakeFolder("C:\\dir.with.dot");
  // The dots in the program directory's name must not be taken as the log name's extension.
  veq_program* dotted = Open("C:\\dir.with.dot");
  ASSERT_EQ(veq_write_log_line(dotted, "game", 4, "started", 7), VEQ_OK)
      << Message();
  EXPECT_NE(ReadFile("C:\\dir.with.dot\\game.log").find("| started\r\n"),
            std::string::npos);
  EXPECT_FALSE(FileExists("C:\\dir.with.dot\\game"));
  veq_close(dotted);
}

TEST_F(CApiTest, AConsoleProgramReceivesRepliesAndSendsCommands) {
  // The locator names VEQC's input file and Mapper's interface file; STATUS gives this machine's
  // local ID.
  WriteFile("C:\\FileLoc",
            "Temporary path=C:\\Temp\r\n"
            "VEQC PO Input=C:\\VEQC\\Input.POF\r\n"
            "Mapper interface=C:\\Box\\Mapper.POF\r\n");
  WriteFile("C:\\Temp\\STATUS", "Local ID=10.1.2.3\r\n");
  MakeFolder("C:\\Box");
  MakeFolder("C:\\VEQC");
  const std::string sourced = Out([&](char** t, size_t* n) {
    return veq_add_source_line(program_, "10.0.0.7", 8, "hello", 5, t, n);
  });
  // The source line is "SET SOURCE = <source>" followed by CRLF and then the text.
  EXPECT_EQ(sourced, "SET SOURCE = 10.0.0.7\r\nhello");
  char *source = nullptr, *text = nullptr;
  size_t source_length = 0, text_length = 0;
  ASSERT_EQ(veq_split_source_line(program_, sourced.data(), sourced.size(),
                                  &source, &source_length, &text, &text_length),
            VEQ_OK);
  EXPECT_EQ(Taken(source, source_length), "10.0.0.7");
  EXPECT_EQ(Taken(text, text_length), "hello");

  // Writing the sourced text into Mapper's interface file queues it for Mapper to receive.
  ASSERT_EQ(veq_write_entry(program_, "C:\\Box\\Mapper.POF", 17, sourced.data(),
                            sourced.size()),
            VEQ_OK);
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_receive_message(program_, "Mapper", 6, 0, t, n);
            }),
            "hello");
  // Receiving the message also records its source as the current one.
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              return veq_current_source(program_, t, n);
            }),
            "10.0.0.7");
  ASSERT_EQ(veq_send_reply(program_, "hi", 2), VEQ_OK);
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              // The control command returns the source it was sent from, which is the local ID in
              // STATUS.
              return veq_send_control_command(program_, "Mapper", 6, "", 0, 3,
                                              "", 0, t, n);
            }),
            "10.1.2.3");
  EXPECT_EQ(Out([&](char** t, size_t* n) {
              // With an explicit source, that source is written in place of the local ID and
              // returned.
              return veq_send_message_from(program_, "10.9.9.9", 8, "B7", 2,
                                           "hey", 3, t, n);
            }),
            "10.9.9.9");
  // All three sends end up in VEQC's input file, each with its own SET SOURCE line.
  const std::string sent = ReadFile("C:\\VEQC\\Input.POF");
  for (const char* line : {"SET SOURCE = 10.1.2.3\r\nSENDTO [10.0.0.7] hi\r\n",
                           "SET SOURCE = 10.1.2.3\r\nDO Shell: Send ID\r\n",
                           "SET SOURCE = 10.9.9.9\r\nSENDTO [B7] hey\r\n"}) {
    EXPECT_NE(sent.find(line), std::string::npos) << sent;
  }
}

// A library program on a fresh drives folder with none of VEQ, TEMP and
// TMP set: its temporary folder (and STATUS) is C:\Temp of the drives, as
// korvan-world's, not its own folder; a locator that names one already
// keeps it.
class DefaultFoldersTest : public test_support::TestMachine {
 protected:
  // Saves the values of VEQ, TEMP and TMP that are set and unsets all three, so the library has to
  // fall back to its defaults.
  DefaultFoldersTest() {
    for (const char* variable : {"VEQ", "TEMP", "TMP"}) {
      if (const char* value = ::getenv(variable))
        saved_.emplace_back(variable, value);
      test_support::UnsetProcessVariable(variable);
    }
  }
  // Only variables that were set before the test are restored. A variable the test sets itself
  // must be unset by that test.
  ~DefaultFoldersTest() override {
    for (const auto& [variable, value] : saved_) {
      test_support::SetProcessVariable(variable.c_str(), value.c_str());
    }
  }

  // Unlike CApiTest::Open, no program directory is set here, so the library chooses its own
  // default.
  veq_program* Open() {
    veq_options* options = nullptr;
    EXPECT_EQ(veq_options_create(&options), VEQ_OK);
    EXPECT_EQ(veq_options_set_drives_folder(options, drives_root().data(),
                                            drives_root().size()),
              VEQ_OK);
    // No program directory: the test executable's folder, as for a program
    // that sets none.
    veq_program* program = nullptr;
    EXPECT_EQ(veq_open(options, &program), VEQ_OK);
    veq_options_destroy(options);
    return program;
  }

  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DefaultFoldersTest, TheFirstProgramRecordsTheDrivesTempNotItsOwnFolder) {
  veq_program* program = Open();
  char* status = nullptr;
  size_t length = 0;
  ASSERT_EQ(veq_status_databank(program, &status, &length), VEQ_OK)
      << Message();
  EXPECT_EQ(Taken(status, length), "C:\\Temp\\STATUS");
  // Opening the program added the STATUS location to the locator after the existing "Temporary
  // path" line.
  EXPECT_EQ(ReadFile("C:\\FileLoc"),
            "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  ASSERT_EQ(veq_register_application(program, "Mapper", 6), VEQ_OK)
      << Message();
  // STATUS is only created once something is registered, not when the program is opened.
  EXPECT_TRUE(FileExists("C:\\Temp\\STATUS"));
  veq_close(program);
}

TEST_F(DefaultFoldersTest, ATemporaryPathTheLocatorNamesStillHolds) {
  MakeFolder("C:\\Shared");
  WriteFile("C:\\FileLoc", "Temporary path=C:\\Shared\r\n");
  veq_program* program = Open();
  char* folder = nullptr;
  size_t length = 0;
  ASSERT_EQ(veq_temp_dir(program, &folder, &length), VEQ_OK);
  EXPECT_EQ(Taken(folder, length), "C:\\Shared");
  // A temporary path named by the locator is used as it stands, and C:\Temp is never made.
  EXPECT_FALSE(std::filesystem::exists(drives_root() + "/c/Temp"));
  veq_close(program);
  // TMP set: it is taken, as before.
  test_support::SetProcessVariable("TMP",
                                   (drives_root() + "/c/Shared").c_str());
  // With the locator emptied, the TMP setting alone decides the folder.
  WriteFile("C:\\FileLoc", "");
  program = Open();
  ASSERT_EQ(veq_temp_dir(program, &folder, &length), VEQ_OK);
  EXPECT_EQ(Taken(folder, length), "C:\\Shared");
  test_support::UnsetProcessVariable("TMP");
  veq_close(program);
}

}  // namespace
