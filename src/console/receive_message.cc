// Receiving a message from a program's own interface file or outbox. Unlike
// every other operation of the modules, it passes over every error and goes
// on with its next step.
#include <exception>

#include "console/console.h"
#include "files/sourced_text.h"
#include "text/text.h"

namespace console {

namespace {

constexpr char kNoAddress[] = "0.0.0.0";
constexpr char kPresenceQuery[] = "!";
constexpr char kPresenceAnswer[] = "User:!!";

// Runs one step; an error ends the step, not the operation.
template <typename Step>
void PassOver(Step&& step) {
  try {
    step();
  } catch (const std::exception&) {
    // The operation goes on with its next step.
  }
}

}  // namespace

std::string Console::ReceiveMessage(const std::string& app_name,
                                    std::int32_t app_type) {
  std::string kind;
  if (app_type == 0) kind = "interface";
  if (app_type == 1) kind = text::Trim(outbox_name_ + " outbox");
  const std::string key = app_name + " " + kind;

  std::string path;
  bool read = false;
  PassOver([&] {
    path = store_.Query(databank::kLocator, key);
    read = true;
  });
  // A locator that could not be read says nothing about the key: the path
  // it may hold is never written over by the default.
  if (!read) return "";
  if (path.empty()) {
    // The first call records where the file lies; the next one reads it.
    PassOver([&] {
      std::string default_path = platform_.ProgramDirectory() + "\\" +
                                 text::Trim(app_name) + "." + kind + ".POF";
      store_.Set(databank::kLocator, key, default_path);
    });
    return "";
  }
  bool nothing_there = false;
  PassOver([&] {
    const platform::FileStatus status = platform_.Stat(path);
    nothing_there = !status.exists || status.length == 0;
  });
  if (nothing_there) return "";

  std::string entry;
  PassOver([&] { entry = interface_files_.ReadTopEntry(path); });
  if (!entry.empty()) PassOver([&] { interface_files_.DeleteTopEntry(path); });

  std::string message;
  if (!text::Contains(text::UpperCase(entry), "SET SOURCE")) {
    current_source_ = kNoAddress;
    message = entry;
  } else {
    files::SourcedText split;
    PassOver([&] { split = interface_files_.SplitSourceLine(entry); });
    current_source_ = split.Source;
    message = split.Text;
  }
  if (text::Trim(message) == kPresenceQuery) {
    PassOver([&] {
      std::string source;
      SendMessage(source, current_source_, kPresenceAnswer);
    });
    message.clear();
  }
  if (console_log_on_) {
    PassOver([&] { LogLine("Recieved [" + message + "]"); });
    PassOver([&] { LogLine(" Source = " + current_source_); });
    PassOver([&] { LogLine(" AppName = " + app_name); });
    PassOver([&] { LogLine(" AppType = " + text::Decimal(app_type)); });
  }
  return message;
}

}  // namespace console
