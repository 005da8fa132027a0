// The texts of the registry's log lines in "STATUS.log", each in one place.
#ifndef KORVAN_STATUS_LOG_LINES_H_
#define KORVAN_STATUS_LOG_LINES_H_

#include <cstdint>
#include <string>

namespace status::lines {

// These two lines and the constants after them are written in the order that LocateStatusDatabank
// and CheckSize produce them.
std::string Located(const std::string& databank);
std::string DatabankSize(std::int64_t size);
// CheckSize writes this after the message box closes and before EnsureRunning starts Rarari.
inline constexpr char kStartingRarari[] = "Problem. Starting Rarari program.";
// WaitForRarari writes this once per check, at most about once a second.
inline constexpr char kWaiting[] = "Waiting...";
inline constexpr char kRarariFinished[] = "Rarari program finnished.";
inline constexpr char kSeparator[] = "";

// The lines written by registration and by the additional-information calls.
std::string Registered(const std::string& app, const std::string& path);
std::string RegistrationRetry(const std::string& read_back);
std::string Unregistered(const std::string& app);
std::string AdditionalSet(const std::string& app, const std::string& item,
                          const std::string& value);
std::string AdditionalGot(const std::string& app, const std::string& item,
                          const std::string& value);

// Each run-data query writes one of these lines, carrying the value it has just read or computed.
std::string RunPath(const std::string& app, const std::string& value);
std::string RunDate(const std::string& app, const std::string& value);
std::string RunTime(const std::string& app, const std::string& value);
std::string LocalID(const std::string& value);
std::string Pulse(const std::string& number);
std::string Installed(const std::string& app, bool result);
std::string Running(const std::string& app, bool result);

std::string RunningApplication(const std::string& app, const std::string& path,
                               std::int32_t show_code);
std::string SupposedToEnsure(const std::string& app);
// The leading space on these four sets them apart from the SupposedToEnsure line that
// EnsureRunning writes before them.
inline constexpr char kNotInstalled[] = " App not installed";
inline constexpr char kFoundNotRunning[] = " App found not to be running";
inline constexpr char kNotYetRunning[] = " App not yet running, waiting...";
inline constexpr char kNowRunning[] = " App now running!";

}  // namespace status::lines

#endif  // KORVAN_STATUS_LOG_LINES_H_
