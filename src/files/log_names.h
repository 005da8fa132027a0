// The file names of the module logs, kept in one place.
#ifndef KORVAN_FILES_LOG_NAMES_H_
#define KORVAN_FILES_LOG_NAMES_H_

namespace files {

inline constexpr char kFileLog[] = "ZEF_use.log";
inline constexpr char kConsoleLog[] = "Console_use.log";
inline constexpr char kStatusLog[] = "STATUS.log";

}  // namespace files

#endif  // KORVAN_FILES_LOG_NAMES_H_
