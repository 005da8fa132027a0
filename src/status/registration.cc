// Registration: a program announces itself in the STATUS databank, withdraws,
// and leaves further facts about itself there.
#include <cstdio>

#include "databank/store.h"
#include "status/errors.h"
#include "status/keys.h"
#include "status/log_lines.h"
#include "status/registry.h"
#include "text/text.h"

namespace status {

namespace {

// The date is month first, then day, each zero-padded to two digits, then the year padded to four.
std::string DateText(const platform::ClockReading& r) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", r.month, r.day,
                r.year);
  return buffer;
}

// The hour, minute and second are each zero-padded to two digits.
std::string TimeText(const platform::ClockReading& r) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", r.hour, r.minute,
                r.second);
  return buffer;
}

// Only the last dot cuts: "a.b.exe" gives "a.b", and a name with no dot is kept whole.
std::string WithoutExtension(const std::string& file_name) {
  const std::size_t dot = file_name.rfind('.');
  return dot == std::string::npos ? file_name : file_name.substr(0, dot);
}

}  // namespace

void Registry::RegisterApplication(const std::string& app) {
  // The time limit counts from the first attempt on the continuous clock, so retries that span
  // midnight still add up.
  const double first_attempt = SecondsNow();
  for (;;) {
    // Locating happens inside the loop, but only while no databank is known; if it throws, that
    // ends the registration.
    LocateWhenUnknown();
    const platform::ClockReading now = platform_.Now();
    // The extension is replaced by ".EXE", and this path is the one that StartRegisteredPath later
    // starts for the app.
    const std::string path = platform_.ProgramDirectory() + "\\" +
                             WithoutExtension(platform_.ExecutableName()) +
                             ".EXE";
    std::string running = keys::kYes;
    std::string date = DateText(now);
    std::string time = TimeText(now);
    std::string registered_path = path;
    store_.Set(status_databank_, keys::Running(app), running);
    store_.Set(status_databank_, keys::LoginDate(app), date);
    store_.Set(status_databank_, keys::LoginTime(app), time);
    store_.Set(status_databank_, keys::Path(app), registered_path);
    Log([&] { return lines::Registered(app, path); });
    const std::string read_back =
        store_.Query(status_databank_, keys::Running(app));
    // Only the running key is checked; trimming and upper-casing let "yes " count as well as
    // "Yes".
    if (text::TrimUpper(read_back) == "YES") return;
    Log([&] { return lines::RegistrationRetry(read_back); });
    // Another program keeps overwriting the value, or the databank does not
    // keep it: retry after a pause, but not for ever.
    const double elapsed = SecondsNow() - first_attempt;
    // With the default 100 ms pause and 5000 ms limit, about fifty attempts are made; the check
    // follows the read-back, so at least one attempt always happens.
    if (elapsed * 1000.0 >= bounds_.registration_limit.count()) {
      throw RegistrationFailed(app, status_databank_, read_back);
    }
    platform_.Sleep(bounds_.registration_pause);
  }
}

// Only the running key changes; the path key stays, so IsInstalled still reports true after this
// call.
void Registry::UnregisterApplication(const std::string& app) {
  LocateWhenUnknown();
  std::string running = keys::kNo;
  store_.Set(status_databank_, keys::Running(app), running);
  Log([&] { return lines::Unregistered(app); });
}

void Registry::SetAdditionalInformation(const std::string& app,
                                        const std::string& item,
                                        const std::string& value) {
  LocateWhenUnknown();
  std::string written = value;
  store_.Set(status_databank_, keys::Item(app, item), written);
  Log([&] { return lines::AdditionalSet(app, item, value); });
}

std::string Registry::GetAdditionalInformation(const std::string& app,
                                               const std::string& item) {
  LocateWhenUnknown();
  std::string value = store_.Query(status_databank_, keys::Item(app, item));
  Log([&] { return lines::AdditionalGot(app, item, value); });
  return value;
}

}  // namespace status
