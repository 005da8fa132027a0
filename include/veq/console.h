/** @file
 * Console messaging: messages for the platform's console program, control
 * commands, and receiving messages from a program's own interface file or
 * outbox.
 *
 * Messages go to the console's input file, which the locator names under
 * "VEQC PO Input"; without that entry nothing is sent.
 */
#ifndef VEQ_CONSOLE_H_
#define VEQ_CONSOLE_H_

#include <cstdint>
#include <string>

#include "veq/export.h"

namespace veq {

namespace detail {
struct Modules;
}  // namespace detail

/** A handle on console messaging of a Program (Program::console()).
 * Errors are thrown as veq::Error, except by ReceiveMessage. */
class VEQ_EXPORT Console {
 public:
  /** Sends the text from `from` (blank or "0.0.0.0": this computer) to the
   * computer `to` (empty or "0.0.0.0": none named). Returns the sender's
   * address as used. */
  std::string SendMessage(const std::string& from, const std::string& to,
                          const std::string& text);
  /** Sends the text from this computer to the sender of the last message
   * received. */
  void SendReply(const std::string& text);
  /** Takes the oldest message of the program's interface file (kind 0) or
   * outbox (kind 1), which the locator names under "<app> interface" or
   * "<app> outbox"; empty when none. Never throws for a file: a failing
   * step is passed over. */
  std::string ReceiveMessage(const std::string& app, std::int32_t kind);
  /** The sender of the last message received ("0.0.0.0" when it named
   * none). */
  std::string CurrentSource() const;
  /** Sends a numbered control command (1 to 9) with its parameter. Returns
   * the sender's address as used. */
  std::string SendControlCommand(const std::string& app,
                                 const std::string& from, std::int32_t command,
                                 const std::string& parameter);
  /** Starts "Console_use.log" afresh and logs every console operation. */
  void StartConsoleLog(bool keep_previous);

 private:
  friend class Program;
  explicit Console(detail::Modules* modules) noexcept : modules_(modules) {}
  detail::Modules* modules_;
};

}  // namespace veq

#endif  // VEQ_CONSOLE_H_
