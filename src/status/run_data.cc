// Run data queries: what the STATUS databank records about a program or about
// this computer. Every call reads the databank afresh through the store.
#include <cmath>
#include <cstdio>

#include "databank/store.h"
#include "status/keys.h"
#include "status/log_lines.h"
#include "status/registry.h"
#include "text/text.h"

namespace status {

namespace {

// A number as the log shows it: whole numbers plainly, others in their
// shortest form of up to fifteen significant digits ("2.5").
std::string NumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

}  // namespace

std::string Registry::GetRunPath(const std::string& app) {
  LocateWhenUnknown();
  std::string value = store_.Query(status_databank_, keys::Path(app));
  Log([&] { return lines::RunPath(app, value); });
  return value;
}

std::string Registry::GetRunDate(const std::string& app) {
  LocateWhenUnknown();
  std::string value = store_.Query(status_databank_, keys::LoginDate(app));
  Log([&] { return lines::RunDate(app, value); });
  return value;
}

std::string Registry::GetRunTime(const std::string& app) {
  LocateWhenUnknown();
  std::string value = store_.Query(status_databank_, keys::LoginTime(app));
  Log([&] { return lines::RunTime(app, value); });
  return value;
}

std::string Registry::GetLocalID() {
  LocateWhenUnknown();
  std::string value = store_.Query(status_databank_, keys::kLocalID);
  Log([&] { return lines::LocalID(value); });
  return value;
}

std::int32_t Registry::GetPulse() {
  LocateWhenUnknown();
  double pulse =
      text::LeadingNumber(store_.Query(status_databank_, keys::kPulse));
  if (pulse == 0) {
    std::string value = keys::kDefaultPulse;
    store_.Set(status_databank_, keys::kPulse, value);
    pulse = 1000;
  }
  Log([&] { return lines::Pulse(NumberText(pulse)); });
  return text::RoundToInt32(pulse);
}

bool Registry::IsInstalled(const std::string& app) {
  LocateWhenUnknown();
  const bool installed =
      !text::Trim(store_.Query(status_databank_, keys::Path(app))).empty();
  Log([&] { return lines::Installed(app, installed); });
  return installed;
}

bool Registry::IsRunning(const std::string& app) {
  LocateWhenUnknown();
  const bool running = text::TrimUpper(store_.Query(
                           status_databank_, keys::Running(app))) == "YES";
  Log([&] { return lines::Running(app, running); });
  return running;
}

}  // namespace status
