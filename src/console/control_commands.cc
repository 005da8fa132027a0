// Control commands for the console program, sent as "Shell:" texts.
#include "console/console.h"
#include "text/text.h"

namespace console {

namespace {

// The output text of a numbered command; empty for an unknown number.
std::string ControlText(const std::string& app_name, std::int32_t command,
                        const std::string& parameter) {
  // Commands 1, 5, 6, 7 and 9 append the parameter straight after a comma: command 6 with "X"
  // gives "Shell: Remove,X". Command 8 uses app_name in its place, and commands 2 to 4 ignore the
  // parameter.
  switch (command) {
    case 1:
      return "Shell: IP," + parameter;
    case 2:
      return "Shell: Please synchronize";
    case 3:
      return "Shell: Send ID";
    case 4:
      return "Shell: Send ID List";
    case 5:
      return "Shell: ID," + parameter;
    case 6:
      return "Shell: Remove," + parameter;
    case 7:
      return "Shell: Status," + parameter;
    case 8:
      return "Shell: Return, " + app_name + ": Echo reply";
    case 9:
      return "Shell: VEQ Plug," + parameter;
    // An unknown number still goes out, as the message "DO " with an empty text.
    default:
      return "";
  }
}

}  // namespace

void Console::SendControlCommand(const std::string& app_name,
                                 std::string& source_computer,
                                 std::int32_t command,
                                 const std::string& parameter) {
  const std::string output = ControlText(app_name, command, parameter);
  SendMessage(source_computer, "0.0.0.0", output);
  if (console_log_on_) {
    LogLine("Converted control command; output = [" + output + "]");
    LogLine("AppName = " + app_name);
    LogLine("SourceComputer = " + source_computer);
    LogLine("Command = " + text::Decimal(command));
    LogLine("Parameter = " + parameter);
  }
}

}  // namespace console
