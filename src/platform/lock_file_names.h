// The names of lock files, which every host keeps for them alone: a host
// that takes lock files and one that only meets them on a share agree on
// which files they are (lock_file.h tells the protocol).
#ifndef KORVAN_PLATFORM_LOCK_FILE_NAMES_H_
#define KORVAN_PLATFORM_LOCK_FILE_NAMES_H_

#include <string>

namespace platform {

// The name of the lock file of a file ("DSP.Town.dbk.LCK" for "Town.dbk").
std::string LockFileName(const std::string& name);
// Whether a file name is one of a lock file (compared without regard to
// case): such a name is never taken for a databank or any other file.
bool IsLockFileName(const std::string& name);

}  // namespace platform

#endif  // KORVAN_PLATFORM_LOCK_FILE_NAMES_H_
