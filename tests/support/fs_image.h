// FsImage: the regular files under a test machine's folder, as a crash
// leaves them: names (host paths relative to the folder) that lead to files,
// and each file's bytes. Several names may lead to one file (hard links).
#ifndef KORVAN_TEST_SUPPORT_FS_IMAGE_H_
#define KORVAN_TEST_SUPPORT_FS_IMAGE_H_

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace test_support {

// A file's identity on the host: device and inode.
using HostFileId = std::pair<dev_t, ino_t>;

struct FsImage {
  std::map<std::string, int> names;  // relative path -> file
  std::map<int, std::string> files;  // file -> bytes

  // Every regular file under `root`. `ids`, when given, receives the host
  // identity of each file and the number the image gives it.
  static FsImage Take(const std::string& root,
                      std::map<HostFileId, int>* ids = nullptr);
  // Makes the regular files under `root` exactly these, each file written
  // once and its further names made as hard links; folders stay.
  void Put(const std::string& root) const;

  // The bytes at a name; nullopt when no name is there.
  std::optional<std::string> Content(const std::string& name) const;
  // Equal images (the same names, the same links between them and the same
  // bytes) give equal keys.
  std::string Key() const;
  // The names, one a line, for messages.
  std::string Names() const;
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_FS_IMAGE_H_
