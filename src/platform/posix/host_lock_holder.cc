// Who holds the lock that a wait gave up on, as far as the host can tell:
// /proc/locks lists every lock of this machine by its file's device and
// inode, with the holder's process id for the classic record locks; the
// open file description locks show -1 there, and their holder is found
// among the open files of the processes this user may look into.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/posix/host_file_io.h"

namespace platform {

namespace {

// A lock line of /proc/locks or of a process's fdinfo ("lock:" first):
// "1: OFDLCK ADVISORY  WRITE -1 00:2a:1234 0 EOF". Gives the holder's
// process id (-1 when the line does not tell) when it is a granted lock on
// the file, nullopt for any other line.
std::optional<long> LockOn(const std::string& line, const struct stat& file) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "lock:") in >> word;  // the number of the lock
  std::string kind, advisory, access, where;
  long pid = 0;
  in >> kind;
  if (kind == "->") return std::nullopt;  // a waiter, not a holder
  in >> advisory >> access >> pid >> where;
  unsigned major_number = 0, minor_number = 0;
  unsigned long inode = 0;
  if (!in || std::sscanf(where.c_str(), "%x:%x:%lu", &major_number,
                         &minor_number, &inode) != 3) {
    return std::nullopt;
  }
  if (major_number != major(file.st_dev) ||
      minor_number != minor(file.st_dev) || inode != file.st_ino) {
    return std::nullopt;
  }
  return pid;
}

std::string ProcessName(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string Process(long pid) {
  const std::string name = ProcessName(pid);
  return "process " + std::to_string(pid) +
         (name.empty() ? "" : " (" + name + ")");
}

bool IsNumber(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

// The process one of whose open files holds a lock on the file: the open
// files that are the file, then their fdinfo's lock lines.
std::optional<long> HolderAmongOpenFiles(const struct stat& file) {
  Folder processes(::opendir("/proc"), &::closedir);
  if (!processes) return std::nullopt;
  const long self = ::getpid();
  while (dirent* process = ::readdir(processes.get())) {
    if (!IsNumber(process->d_name)) continue;
    const long pid = std::stol(process->d_name);
    if (pid == self) continue;
    const std::string base = std::string("/proc/") + process->d_name;
    Folder descriptors(::opendir((base + "/fd").c_str()), &::closedir);
    if (!descriptors) continue;  // another user's process
    while (dirent* descriptor = ::readdir(descriptors.get())) {
      if (!IsNumber(descriptor->d_name)) continue;
      struct stat st;
      const std::string fd = base + "/fd/" + descriptor->d_name;
      if (::stat(fd.c_str(), &st) != 0 || st.st_dev != file.st_dev ||
          st.st_ino != file.st_ino) {
        continue;
      }
      std::ifstream info(base + "/fdinfo/" + descriptor->d_name);
      for (std::string line; std::getline(info, line);) {
        if (line.rfind("lock:", 0) == 0 && LockOn(line, file)) return pid;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string LockHolder(int fd) {
  struct stat file;
  if (::fstat(fd, &file) != 0) return "another program";
  std::ifstream locks("/proc/locks");
  if (!locks) return "another program";
  bool local = false;
  for (std::string line; std::getline(locks, line);) {
    const std::optional<long> pid = LockOn(line, file);
    if (!pid) continue;
    local = true;
    if (*pid > 0) return Process(*pid);
  }
  // A lock of another client of a network file system is known to its
  // server, not to this machine's list.
  if (!local) return "another computer";
  if (std::optional<long> pid = HolderAmongOpenFiles(file)) {
    return Process(*pid);
  }
  return "another program";
}

}  // namespace platform
