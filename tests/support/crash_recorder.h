// CrashRecorder: a platform that records each file-system call one operation
// makes (creations, writes with their offsets and bytes, truncations,
// flushes of files and folders, renames, links, deletions), in the terms of
// the files under a test machine's folder, so that the crash states a power
// cut or a kill may leave can be built from them (crash_states.h).
#ifndef KORVAN_TEST_SUPPORT_CRASH_RECORDER_H_
#define KORVAN_TEST_SUPPORT_CRASH_RECORDER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fs_image.h"
#include "platform/platform_wrapper.h"

namespace test_support {

struct FsOp {
  enum Kind {
    kCreate,      // a new empty `file` named `path`
    kWrite,       // `bytes` into `file` at `offset`
    kTruncate,    // `file` cut (or grown) to `offset` bytes
    kSync,        // `file`'s bytes and length flushed
    kRename,      // `path` renamed to `to`, replacing what stood there
    kLink,        // `file` given the further name `to`
    kUnlink,      // the name `path` removed
    kSyncFolder,  // the folder `path` flushed
  };
  Kind kind;
  std::string path;
  std::string to;
  int file = 0;
  std::int64_t offset = 0;
  std::string bytes;
  std::string call;  // the platform call that made it, for messages

  std::string Describe() const;
};

// Forwards every call to `target` and records what it did to the files
// under `root` (a host folder; paths of the platform map into it through
// `host_path`). Start() takes the image the calls start from.
class CrashRecorder final : public platform::PlatformWrapper {
 public:
  using HostPath = std::function<std::string(const std::string&)>;
  CrashRecorder(platform::Platform& target, std::string root,
                HostPath host_path);

  // Takes the image of the files as they stand now and forgets any calls
  // recorded before.
  void Start();
  const FsImage& start() const { return start_; }
  const std::vector<FsOp>& ops() const { return ops_; }

  void Append(const std::string& path, const std::string& bytes) override;
  void WriteAll(const std::string& path, const std::string& bytes) override;
  void WriteBytes(const std::string& path, std::int64_t offset,
                  const std::string& bytes) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Delete(const std::string& path) override;
  void SyncFolder(const std::string& path) override;
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override;
  std::unique_ptr<platform::OpenFile> CreateBeside(
      platform::OpenFile& beside, const std::string& name) override;
  void DeleteBeside(platform::OpenFile& beside,
                    const std::string& name) override;
  void Replace(platform::OpenFile& target,
               platform::OpenFile& replacement) override;
  std::unique_ptr<platform::OpenFile> LinkOrCopy(
      platform::OpenFile& file, const std::string& to) override;

  // For the open files it hands out.
  void Record(FsOp op);
  int FileOf(platform::OpenFile& file);
  std::string Relative(const std::string& windows_path);

 protected:
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override;

 private:
  // The file at a path now, by its host identity; 0 when none stands there.
  int FileAt(const std::string& relative);
  // A newly created file at a path gets a number of its own.
  int NewFileAt(const std::string& relative);
  bool Exists(const std::string& relative);
  std::string ReadRelative(const std::string& relative);

  std::string root_;
  HostPath host_path_;
  FsImage start_;
  std::map<HostFileId, int> ids_;
  int next_id_ = 1;
  std::vector<FsOp> ops_;
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_CRASH_RECORDER_H_
