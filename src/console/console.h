// Console messaging: messages for the platform's console program, control
// commands, and receiving messages from a program's own interface file or
// outbox.
#ifndef KORVAN_CONSOLE_CONSOLE_H_
#define KORVAN_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "platform/platform.h"

namespace console {

// A message is an interface file entry of a source line ("SET SOURCE = "
// and the sender's address) and a message line ("SENDTO [address] text", or
// "DO text" when no computer is named). Messages go to the console's input
// file, which the locator names under "VEQC PO Input". While ConsoleLogOn is
// on, the operations log to "Console_use.log". Only ReceiveMessage catches
// errors.
class Console {
 public:
  // Gives this computer's address (the registry's GetLocalID).
  using LocalIdSource = std::function<std::string()>;

  // All references must outlive this object.
  Console(platform::Platform& platform, databank::Store& store,
          files::FileAccess& file_access,
          files::InterfaceFiles& interface_files, LocalIdSource local_id);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Appends a message entry to the console's input file; nothing is written
  // when the locator names none. `source_computer` ends up as the address
  // used: the local ID when it was empty, blank or "0.0.0.0". A destination
  // that is neither empty nor exactly "0.0.0.0" is used as given.
  void SendMessage(std::string& source_computer, const std::string& to_computer,
                   const std::string& text);
  // Sends the text from the local ID to CurrentSource.
  void SendReply(const std::string& text);

  // Takes the oldest entry of the program's interface file (app_type 0) or
  // outbox (1), whose path the locator names under the program's name, a
  // blank and the kind. The first call for a missing key only records the
  // default path, a ".POF" file in the program's directory. Sets
  // CurrentSource, answers a presence query "!" with "User:!!" and returns
  // the message, or an empty text. Every error is passed over: the failing
  // step is skipped and the next one runs.
  std::string ReceiveMessage(const std::string& app_name,
                             std::int32_t app_type);

  // Sends the "Shell:" text of a numbered control command (1 to 9; any
  // other number sends an empty text) as a message without destination.
  void SendControlCommand(const std::string& app_name,
                          std::string& source_computer, std::int32_t command,
                          const std::string& parameter);

  // Starts "Console_use.log" afresh, passing over every failure to delete or
  // rename the old files, and turns ConsoleLogOn on.
  void StartConsoleLog(bool keep_previous);

  bool ConsoleLogOn() const { return console_log_on_; }
  // The sender of the last message read: "0.0.0.0" when it named none.
  const std::string& CurrentSource() const { return current_source_; }
  // The name that makes a program's outbox kind "<name> outbox".
  const std::string& OutboxName() const { return outbox_name_; }
  void SetOutboxName(const std::string& name) { outbox_name_ = name; }

 private:
  void LogLine(const std::string& text);

  platform::Platform& platform_;
  databank::Store& store_;
  files::FileAccess& file_access_;
  files::InterfaceFiles& interface_files_;
  LocalIdSource local_id_;
  bool console_log_on_ = false;
  std::string current_source_;
  std::string outbox_name_;
};

}  // namespace console

#endif  // KORVAN_CONSOLE_CONSOLE_H_
