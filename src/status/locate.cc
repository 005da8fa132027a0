// Finding the STATUS databank, and the upkeep that keeps it small: when it
// has grown too big, "Rarari" is started and waited for.
#include <cmath>

#include "databank/store.h"
#include "status/keys.h"
#include "status/log_lines.h"
#include "status/registry.h"
#include "text/text.h"

namespace status {

namespace {

constexpr char kRarari[] = "Rarari";
// Show-window code: minimised.
constexpr int kMinimised = 6;
// Above this size the databank is too big (30 x 1024 bytes).
constexpr std::int64_t kLargestAccepted = 30720;
// The wait ends only once the databank is under 50 x 1024 bytes.
constexpr std::int64_t kLargestToEndWait = 51199;

constexpr char kTooBigTitle[] = "VEQ STATUS subsystem";
constexpr char kTooBigText[] =
    "The STATUS databank size has been determined to be too big (over 30k), "
    "which would otherwise cause this application to stop responding. "
    "\r\n\r\n"
    "This application will now wait until the error is repaired and then "
    "resume loading."
    "\r\n\r\n"
    "Press OK to begin.";

}  // namespace

void Registry::LocateStatusDatabank() {
  status_databank_ = store_.Query(databank::kLocator, keys::kLocatorStatus);
  if (status_databank_.empty()) {
    // The store settles its temporary directory at its first use, or fails
    // there; an entry is never made from one it has not settled.
    if (store_.DatabankTempDir().empty()) {
      throw platform::Error("cannot record the STATUS databank in",
                            databank::kLocator,
                            "the temporary directory is not settled");
    }
    status_databank_ = store_.DatabankTempDir() + "\\STATUS";
    std::string value = status_databank_;
    store_.Set(databank::kLocator, keys::kLocatorStatus, value);
  }
  Log([&] { return lines::Located(status_databank_); });
  // Whether Rarari is installed is asked here without a log line of its own:
  // the locate writes only its located, size and separator lines.
  if (!text::Trim(store_.Query(status_databank_, keys::Path(kRarari)))
           .empty()) {
    CheckSize();
  }
  Log([] { return std::string(lines::kSeparator); });
}

// The length of the STATUS databank's file; 0 when it is missing.
std::int64_t Registry::DatabankSize() {
  return platform_.Stat(store_.ResolveDatabankPath(status_databank_)).length;
}

void Registry::CheckSize() {
  const std::int64_t size = DatabankSize();
  Log([&] { return lines::DatabankSize(size); });
  if (size <= kLargestAccepted) return;
  platform_.MessageBox(kTooBigTitle, kTooBigText);
  Log([] { return std::string(lines::kStartingRarari); });
  EnsureRunning(kRarari, kMinimised);
  WaitForRarari();
  Log([] { return std::string(lines::kRarariFinished); });
}

void Registry::WaitForRarari() {
  double last_check = std::round(SecondsNow());
  for (;;) {
    // Short sleeps: the check comes about once a second without spinning.
    platform_.Sleep(bounds_.poll_step);
    const double now = SecondsNow();
    if (std::abs(now - last_check) < 1.0) continue;
    last_check = std::round(now);
    Log([] { return std::string(lines::kWaiting); });
    if (DatabankSize() > kLargestToEndWait) continue;
    // Rarari's "No" may land within the second of its last write, which a
    // cached "Yes" would not notice; the running state is read afresh.
    std::string running_key = keys::Running(kRarari);
    store_.InvalidateCaches(running_key);
    if (!IsRunning(kRarari)) return;
  }
}

}  // namespace status
