// Sending messages to the console program, and the console log.
#include "console/console.h"

#include "files/log_names.h"
#include "logs/log_file.h"

namespace console {

namespace {

// The locator key under which the path of the console's input file is recorded.
constexpr char kInputKey[] = "VEQC PO Input";
// The address that stands for no computer: as a destination it turns a message into a "DO" line.
constexpr char kNoAddress[] = "0.0.0.0";

}  // namespace

Console::Console(platform::Platform& platform, databank::Store& store,
                 files::FileAccess& file_access,
                 files::InterfaceFiles& interface_files, LocalIdSource local_id)
    : platform_(platform),
      store_(store),
      file_access_(file_access),
      interface_files_(interface_files),
      local_id_(std::move(local_id)) {}

void Console::SendMessage(std::string& source_computer,
                          const std::string& to_computer,
                          const std::string& text) {
  // The caller's string is changed in place, so after the call it holds the source address that
  // was actually written.
  if (source_computer.empty()) source_computer = kNoAddress;
  const std::string inbox = store_.Query(databank::kLocator, kInputKey);
  const bool named = !to_computer.empty() && to_computer != kNoAddress;
  const std::string line =
      named ? "SENDTO [" + to_computer + "] " + text : "DO " + text;
  const std::string entry =
      interface_files_.AddSourceLine(source_computer, line);
  interface_files_.WriteEntry(inbox, entry);
  // The log shows the whole entry with its source line, followed by each argument as the call
  // finally used it.
  if (console_log_on_) {
    LogLine("Sent [" + entry + "] to [" + inbox + "]");
    LogLine(" SourceComputer = " + source_computer);
    LogLine(" ToComputer = " + to_computer);
    LogLine(" Text = " + text);
  }
}

void Console::SendReply(const std::string& text) {
  std::string source = local_id_();
  SendMessage(source, current_source_, text);
}

void Console::StartConsoleLog(bool keep_previous) {
  logs::StartLog(platform_, file_access_.LogPath(files::kConsoleLog),
                 keep_previous, logs::StartFailures::kPassOver);
  // The flag is set once StartLog returns; its failures to delete or rename the old files are
  // passed over.
  console_log_on_ = true;
}

void Console::LogLine(const std::string& text) {
  file_access_.WriteLogLine(files::kConsoleLog, text);
}

}  // namespace console
