// A platform that calls Step() before each call of a write, of the platform
// and of the open files it hands out, so that a test can stop the write
// there (a kill, an error) or pause it (another writer goes first). Nothing
// is flushed to the disk: a kill or a pause does not depend on it.
#ifndef KORVAN_TEST_SUPPORT_STEPPING_PLATFORM_H_
#define KORVAN_TEST_SUPPORT_STEPPING_PLATFORM_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "no_flush_platform.h"

namespace test_support {

// Each override calls Step() first and only then delegates, so a throw or an exit from Step()
// leaves the disk exactly as it was before that call.
class SteppingPlatform : public NoFlushPlatform {
 public:
  using NoFlushPlatform::NoFlushPlatform;

  // Called before each call; may throw or end the process.
  virtual void Step() = 0;

  // Status reads and listings step too, so a test can stop or pause a write even while it only
  // looks at the disk.
  platform::FileStatus Stat(const std::string& path) override {
    Step();
    return NoFlushPlatform::Stat(path);
  }
  std::optional<std::string> ListedName(const std::string& path) override {
    Step();
    return NoFlushPlatform::ListedName(path);
  }
  std::string ReadAll(const std::string& path) override {
    Step();
    return NoFlushPlatform::ReadAll(path);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    Step();
    NoFlushPlatform::Append(path, bytes);
  }
  void WriteAll(const std::string& path, const std::string& bytes) override {
    Step();
    NoFlushPlatform::WriteAll(path, bytes);
  }
  std::string ReadBytes(const std::string& path, std::int64_t offset,
                        std::int64_t count) override {
    Step();
    return NoFlushPlatform::ReadBytes(path, offset, count);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Step();
    NoFlushPlatform::Rename(from, to);
  }
  void Delete(const std::string& path) override {
    Step();
    NoFlushPlatform::Delete(path);
  }
  // This steps like the others even though NoFlushPlatform turns the flush itself into nothing, so
  // each point where a write would flush still counts as a step.
  void SyncFolder(const std::string& path) override {
    Step();
    NoFlushPlatform::SyncFolder(path);
  }
  std::vector<std::string> ListFolder(const std::string& path) override {
    Step();
    return NoFlushPlatform::ListFolder(path);
  }
  // Locking steps before the lock is taken, so a pause here lets another writer take the lock
  // first.
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create) override {
    Step();
    return NoFlushPlatform::OpenLocked(path, mode, create);
  }
  std::unique_ptr<platform::OpenFile> CreateBeside(
      platform::OpenFile& beside, const std::string& name) override {
    Step();
    return NoFlushPlatform::CreateBeside(beside, name);
  }
  void DeleteBeside(platform::OpenFile& beside,
                    const std::string& name) override {
    Step();
    NoFlushPlatform::DeleteBeside(beside, name);
  }
  void Replace(platform::OpenFile& target,
               platform::OpenFile& replacement) override {
    Step();
    NoFlushPlatform::Replace(target, replacement);
  }
  std::unique_ptr<platform::OpenFile> LinkOrCopy(
      platform::OpenFile& file, const std::string& to) override {
    Step();
    return NoFlushPlatform::LinkOrCopy(file, to);
  }
  // Even this question about whether a file is in use counts as a point where a test can stop or
  // pause the write.
  bool InUse(const std::string& path) override {
    Step();
    return NoFlushPlatform::InUse(path);
  }

 protected:
  // The file from NoFlushPlatform is wrapped again, so a SteppingFile's Sync and SyncFolder step
  // and then reach the no-op versions rather than the disk.
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override {
    class SteppingFile final : public platform::OpenFileWrapper {
     public:
      // owner_ is a reference, so the platform must outlive each file it wrapped.
      SteppingFile(std::unique_ptr<platform::OpenFile> inner,
                   SteppingPlatform& owner)
          : OpenFileWrapper(std::move(inner)), owner_(owner) {}
      platform::FileStatus Status() override {
        owner_.Step();
        return OpenFileWrapper::Status();
      }
      std::string Read(std::int64_t offset, std::int64_t count) override {
        owner_.Step();
        return OpenFileWrapper::Read(offset, count);
      }
      // Writes, appends and truncations each step once before touching the file, so a kill between
      // two of them leaves the first done and the second not.
      void Write(std::int64_t offset, const std::string& bytes) override {
        owner_.Step();
        OpenFileWrapper::Write(offset, bytes);
      }
      void Append(const std::string& bytes) override {
        owner_.Step();
        OpenFileWrapper::Append(bytes);
      }
      void Truncate(std::int64_t length) override {
        owner_.Step();
        OpenFileWrapper::Truncate(length);
      }
      // Setting the modification time is a step of its own, so a test can stop a write after its
      // bytes landed but before the time was set.
      void SetModified(std::int64_t modified_ns) override {
        owner_.Step();
        OpenFileWrapper::SetModified(modified_ns);
      }
      void Sync() override {
        owner_.Step();
        OpenFileWrapper::Sync();
      }
      void SyncFolder() override {
        owner_.Step();
        OpenFileWrapper::SyncFolder();
      }

     private:
      SteppingPlatform& owner_;
    };
    return std::make_unique<SteppingFile>(
        NoFlushPlatform::WrapOpenFile(std::move(file)), *this);
  }
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_STEPPING_PLATFORM_H_
