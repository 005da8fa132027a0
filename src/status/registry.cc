// The registry's state, its log and the clock its waits measure with.
#include "status/registry.h"

#include "files/file_access.h"
#include "logs/log_file.h"
#include "status/clock_seconds.h"

namespace status {

// The constructor stores references only; the databank is located by the first call that needs it.
Registry::Registry(platform::Platform& platform, databank::Store& store,
                   files::FileAccess& file_access, Bounds bounds)
    : platform_(platform),
      store_(store),
      file_access_(file_access),
      bounds_(bounds) {}

// status_logging_ is set only after StartLog returns, so a start that throws leaves logging off.
void Registry::StartStatusLog(bool keep_previous) {
  logs::StartLog(platform_, file_access_.LogPath(files::kStatusLog),
                 keep_previous, logs::StartFailures::kRaise);
  status_logging_ = true;
}

// make_text runs only while logging is on, so callers build no text otherwise.
void Registry::Log(const std::function<std::string()>& make_text) {
  if (!status_logging_) return;
  file_access_.WriteLogLine(files::kStatusLog, make_text());
}

double Registry::SecondsNow() { return ContinuousSeconds(platform_.Now()); }

void Registry::LocateWhenUnknown() {
  // Locating happens once; after that the stored name is used, even if the locator key changes.
  if (status_databank_.empty()) LocateStatusDatabank();
}

}  // namespace status
