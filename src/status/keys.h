// The keys of the STATUS databank and the locator key that places it.
#ifndef KORVAN_STATUS_KEYS_H_
#define KORVAN_STATUS_KEYS_H_

#include <string>

namespace status::keys {

// Key of the locator databank that holds the STATUS databank's path.
inline constexpr char kLocatorStatus[] = "STATUS";
inline constexpr char kLocalID[] = "Local ID";
inline constexpr char kPulse[] = "Pulse";
inline constexpr char kDefaultPulse[] = "1000";
inline constexpr char kYes[] = "Yes";
inline constexpr char kNo[] = "No";

inline std::string Running(const std::string& app) { return app + " running"; }
inline std::string LoginDate(const std::string& app) {
  return app + " last login date";
}
inline std::string LoginTime(const std::string& app) {
  return app + " last login time";
}
inline std::string Path(const std::string& app) { return app + " path"; }
inline std::string Item(const std::string& app, const std::string& item) {
  return app + " " + item;
}

}  // namespace status::keys

#endif  // KORVAN_STATUS_KEYS_H_
