// veq::Console over console::Console.
#include "veq/console.h"

#include "api/modules.h"
#include "api/translate.h"

namespace veq {

using detail::Translated;

// `from` is copied and the copy is given to the console, then returned after the call. Any change
// the console makes to it reaches the caller through the return value, while the caller's own
// string stays unchanged.
std::string Console::SendMessage(const std::string& from, const std::string& to,
                                 const std::string& text) {
  return Translated([&] {
    std::string used = from;
    modules_->console.SendMessage(used, to, text);
    return used;
  });
}

void Console::SendReply(const std::string& text) {
  Translated([&] { modules_->console.SendReply(text); });
}

std::string Console::ReceiveMessage(const std::string& app, std::int32_t kind) {
  return Translated(
      [&] { return modules_->console.ReceiveMessage(app, kind); });
}

std::string Console::CurrentSource() const {
  return modules_->console.CurrentSource();
}

// Same pattern as SendMessage: the value of the copy of `from` after the call is returned.
std::string Console::SendControlCommand(const std::string& app,
                                        const std::string& from,
                                        std::int32_t command,
                                        const std::string& parameter) {
  return Translated([&] {
    std::string used = from;
    modules_->console.SendControlCommand(app, used, command, parameter);
    return used;
  });
}

void Console::StartConsoleLog(bool keep_previous) {
  Translated([&] { modules_->console.StartConsoleLog(keep_previous); });
}

}  // namespace veq
