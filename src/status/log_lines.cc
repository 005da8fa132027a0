// The registry's log texts.
#include "status/log_lines.h"

#include "text/text.h"

namespace status::lines {

namespace {
// The capitalised words "True" and "False" are what the Installed and Running lines print for
// their result.
std::string Bool(bool value) { return value ? "True" : "False"; }
}  // namespace

std::string Located(const std::string& databank) {
  return "Located STATUS databank in [" + databank + "]";
}

std::string DatabankSize(std::int64_t size) {
  // The size is the byte length that CheckSize compares with its limit, rendered through
  // text::Decimal.
  return "Databank size [" + text::Decimal(size) + "]";
}

std::string Registered(const std::string& app, const std::string& path) {
  // The path is the executable path that RegisterApplication built for this pass, not a value read
  // back from the databank.
  return "Registered application [" + app + "] at [" + path + "]";
}

std::string RegistrationRetry(const std::string& read_back) {
  // The read-back value appears here untrimmed, so stray blanks or a different case are visible in
  // the log.
  return "Registration was unsuccesfull [" + read_back + "]. Retrying...";
}

std::string Unregistered(const std::string& app) {
  return "Unregistered application [" + app + "]";
}

std::string AdditionalSet(const std::string& app, const std::string& item,
                          const std::string& value) {
  // The item goes in parentheses and the value in brackets, as passed by SetAdditionalInformation.
  return "Registered additional information (" + item + ") for [" + app +
         "]: [" + value + "]";
}

std::string AdditionalGot(const std::string& app, const std::string& item,
                          const std::string& value) {
  // The value is whatever the store's query returned, logged before the caller sees it.
  return "Retrieved additional information (" + item + ") for [" + app +
         "]: [" + value + "]";
}

std::string RunPath(const std::string& app, const std::string& value) {
  return "Application [" + app + "]'s run path determined to be [" + value +
         "]";
}

std::string RunDate(const std::string& app, const std::string& value) {
  return "Application [" + app + "]'s run date determined to be [" + value +
         "]";
}

std::string RunTime(const std::string& app, const std::string& value) {
  return "Application [" + app + "]'s run time determined to be [" + value +
         "]";
}

std::string LocalID(const std::string& value) {
  return "Retrieved local ID as [" + value + "]";
}

std::string Pulse(const std::string& number) {
  return "Retrieved VEQ Pulse as [" + number + "]";
}

std::string Installed(const std::string& app, bool result) {
  // The result is the boolean that IsInstalled has already computed from the path key.
  return "Determined if [" + app + "] is installed as [" + Bool(result) + "]";
}

std::string Running(const std::string& app, bool result) {
  // The result is the boolean that IsRunning has already computed from the running key.
  return "Determined if [" + app + "] is running as [" + Bool(result) + "]";
}

std::string RunningApplication(const std::string& app, const std::string& path,
                               std::int32_t show_code) {
  // The show-window code prints as a number; for example, Rarari's minimised code 6 gives "in
  // state [6]".
  return "Running application [" + app + "] (path is [" + path +
         "]) in state [" + text::Decimal(show_code) + "]";
}

std::string SupposedToEnsure(const std::string& app) {
  // EnsureRunning writes this line first, then one of the space-led constants declared in the
  // header.
  return "Supposed to make sure [" + app + "] is running...";
}

}  // namespace status::lines
