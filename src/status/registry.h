// The status registry: the STATUS databank that every program of the
// platform shares to say that it runs, where it lives and when it started,
// and the starting of programs that must run.
#ifndef KORVAN_STATUS_REGISTRY_H_
#define KORVAN_STATUS_REGISTRY_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace databank {
class Store;
}  // namespace databank
namespace files {
class FileAccess;
}  // namespace files

namespace status {

// How long the registry waits where the other side may never answer.
struct Bounds {
  // A registration whose read-back never says "YES" is retried after this
  // pause, and given up with RegistrationFailed after `registration_limit`.
  std::chrono::milliseconds registration_pause{100};
  std::chrono::milliseconds registration_limit{5000};
  // A started program that has not registered after this long is given up
  // with ProgramDidNotRegister.
  std::chrono::milliseconds start_limit{30000};
  // Steps of the waits: the upkeep wait sleeps in `poll_step`s between its
  // once-a-second checks; EnsureRunning processes window events every
  // `event_step`.
  std::chrono::milliseconds poll_step{100};
  std::chrono::milliseconds event_step{20};
};

class Registry {
 public:
  // `platform`, `store` and `file_access` must outlive the registry.
  Registry(platform::Platform& platform, databank::Store& store,
           files::FileAccess& file_access, Bounds bounds = {});
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // --- The STATUS databank and its upkeep ---------------------------------
  // Sets StatusDatabank from the locator's "STATUS" key, placing it in the
  // store's temporary directory (and recording it) when the key is missing.
  // When "Rarari" is installed and the databank is over 30720 bytes, shows a
  // message box, makes sure Rarari runs and waits, without processing
  // window events, until the databank is under 51200 bytes and Rarari no
  // longer runs.
  void LocateStatusDatabank();
  // Starts "STATUS.log" afresh (keeping one previous generation when asked)
  // and turns StatusLogging on.
  void StartStatusLog(bool keep_previous);

  // --- Registration ----------------------------------------------------------
  // Writes app's running state "Yes", the date, the time and the
  // executable's path, and reads the running state back; retries until it
  // reads "YES". Throws RegistrationFailed when it never does.
  void RegisterApplication(const std::string& app);
  // Writes "No" as app's running state; its other keys stay.
  void UnregisterApplication(const std::string& app);
  // Writes the key app + " " + item.
  void SetAdditionalInformation(const std::string& app, const std::string& item,
                                const std::string& value);
  // The value of app + " " + item, or "".
  std::string GetAdditionalInformation(const std::string& app,
                                       const std::string& item);

  // --- Run data
  // ----------------------------------------------------------------
  std::string GetRunPath(const std::string& app);
  std::string GetRunDate(const std::string& app);
  std::string GetRunTime(const std::string& app);
  std::string GetLocalID();
  // The "Pulse" value rounded half to even; an absent, zero or non-numeric
  // pulse is replaced by 1000 in the databank.
  std::int32_t GetPulse();
  // True when app's path key holds more than spaces.
  bool IsInstalled(const std::string& app);
  // True when app's running state, trimmed and upper-cased, is "YES".
  bool IsRunning(const std::string& app);

  // --- Starting programs
  // ------------------------------------------------------- Starts exactly the
  // file registered as app's path, directly (no shell, no arguments), with the
  // show-window code, without waiting. Throws when the path is empty or names
  // no executable.
  void RunApplication(const std::string& app, std::int32_t show_code);
  // Returns at once when app is not installed or already runs; otherwise
  // starts it and waits, processing window events, until it has registered.
  // Throws ProgramDidNotRegister when it has not after Bounds::start_limit.
  void EnsureRunning(const std::string& app, std::int32_t show_code);

  const std::string& StatusDatabank() const { return status_databank_; }
  bool StatusLogging() const { return status_logging_; }

 private:
  void LocateWhenUnknown();
  std::int64_t DatabankSize();
  void CheckSize();
  void WaitForRarari();
  // Starts app's registered path and returns it.
  std::string StartRegisteredPath(const std::string& app,
                                  std::int32_t show_code);
  // Writes the line that `make_text` builds, only while StatusLogging is on.
  void Log(const std::function<std::string()>& make_text);
  // The platform clock as seconds on one continuous scale (midnight does
  // not wrap it).
  double SecondsNow();

  platform::Platform& platform_;
  databank::Store& store_;
  files::FileAccess& file_access_;
  Bounds bounds_;
  std::string status_databank_;
  bool status_logging_ = false;
};

}  // namespace status

#endif  // KORVAN_STATUS_REGISTRY_H_
