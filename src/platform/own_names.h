// Names of the files that one writer alone makes, writes and removes beside
// a shared file on a mount with lock files: a rewrite's staging file, the
// version a late rename replaced, a lock file on its way out. No other
// computer, process or write makes the same name, so a writer that stalled
// past its lock file and wakes up can rename or delete nothing but its own
// files by them.
#ifndef KORVAN_PLATFORM_OWN_NAMES_H_
#define KORVAN_PLATFORM_OWN_NAMES_H_

#include <cstddef>
#include <string>

namespace platform {

// The longest file name the file systems of the platform keep, in bytes.
inline constexpr std::size_t kLongestFileName = 255;

// `name` with the writer's mark before its last extension, new at each
// call: "DSP.Town.dbk.NEW" becomes "DSP.Town.dbk.ANN-4242-5F3A9C1B.NEW".
// `computer` (COMPUTERNAME, else the host's name; may be empty) is for
// people, kept to letters, digits and "-" and at most 15 of them; the
// process number and 32 random bits make the name the writer's own. A name
// longer than kLongestFileName keeps less of what comes before the mark
// (cut where a character begins).
std::string OwnName(const std::string& name, const std::string& computer);

// Whether `found` is an own name made from `name` by any writer.
bool IsOwnNameOf(const std::string& found, const std::string& name);

// This computer's name for people: `from_environment` (COMPUTERNAME) when
// set, else the host's name.
std::string ComputerName(const std::string& from_environment);

}  // namespace platform

#endif  // KORVAN_PLATFORM_OWN_NAMES_H_
