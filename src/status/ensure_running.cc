// Starting a program from its registered path, and making sure it runs
// before the caller goes on.
#include <cmath>

#include "databank/store.h"
#include "status/errors.h"
#include "status/keys.h"
#include "status/log_lines.h"
#include "status/registry.h"
#include "text/text.h"

namespace status {

std::string Registry::StartRegisteredPath(const std::string& app,
                                          std::int32_t show_code) {
  LocateWhenUnknown();
  const std::string path = store_.Query(status_databank_, keys::Path(app));
  if (text::Trim(path).empty()) {
    throw platform::Error("cannot run [" + app + "]: the STATUS databank [" +
                          status_databank_ + "] holds no path for it");
  }
  // The path comes from a databank every program may write: it is started
  // as the one file it names, never through a shell or with arguments.
  platform_.StartProgram(path, show_code);
  Log([&] { return lines::RunningApplication(app, path, show_code); });
  return path;
}

void Registry::RunApplication(const std::string& app, std::int32_t show_code) {
  StartRegisteredPath(app, show_code);
}

void Registry::EnsureRunning(const std::string& app, std::int32_t show_code) {
  LocateWhenUnknown();
  Log([&] { return lines::SupposedToEnsure(app); });
  if (!IsInstalled(app)) {
    Log([] { return std::string(lines::kNotInstalled); });
    return;
  }
  if (!IsRunning(app)) {
    Log([] { return std::string(lines::kFoundNotRunning); });
    const std::string path = StartRegisteredPath(app, show_code);
    if (!IsRunning(app)) {
      Log([] { return std::string(lines::kNotYetRunning); });
      const double started = SecondsNow();
      do {
        const double elapsed = SecondsNow() - started;
        if (elapsed * 1000.0 >= bounds_.start_limit.count()) {
          throw ProgramDidNotRegister(
              app, path, static_cast<long>(bounds_.start_limit.count() / 1000));
        }
        const double check = std::round(SecondsNow());
        std::string running_key = keys::Running(app);
        store_.InvalidateCaches(running_key);
        // The window stays serviced while the program starts; the short
        // sleeps keep the wait from spinning.
        for (;;) {
          platform_.ProcessPendingEvents();
          if (std::abs(SecondsNow() - check) >= 1.0) break;
          platform_.Sleep(bounds_.event_step);
        }
      } while (!IsRunning(app));
    }
  }
  Log([] { return std::string(lines::kNowRunning); });
}

}  // namespace status
