// A Platform that forwards every call to another one, so that a test can
// override a single operation (fail the third rename, count status calls).
#ifndef KORVAN_PLATFORM_PLATFORM_WRAPPER_H_
#define KORVAN_PLATFORM_PLATFORM_WRAPPER_H_

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// An OpenFile that forwards every call to another one, so that a test can
// count or stop the calls of a write that holds a file open.
class OpenFileWrapper : public OpenFile {
 public:
  // Takes ownership of the wrapped open file, so it is destroyed together with this wrapper.
  explicit OpenFileWrapper(std::unique_ptr<OpenFile> inner)
      : inner_(std::move(inner)) {}

  OpenFile& inner() { return *inner_; }
  // The innermost open file, as the wrapped platform made it.
  static OpenFile& Unwrap(OpenFile& file) {
    // Peels one layer per call and recurses until the file is not an OpenFileWrapper. For example,
    // a wrapper around a wrapper around the platform's own file gives that own file after two
    // steps. A file that was never wrapped comes back unchanged.
    auto* wrapper = dynamic_cast<OpenFileWrapper*>(&file);
    return wrapper == nullptr ? file : Unwrap(wrapper->inner());
  }

  // Each OpenFile call below goes straight to the inner file with the same arguments. A test
  // subclass overrides just the call it wants to count or stop.
  const std::string& path() const override { return inner_->path(); }
  std::string name() const override { return inner_->name(); }
  FileStatus Status() override { return inner_->Status(); }
  std::string Read(std::int64_t offset, std::int64_t count) override {
    return inner_->Read(offset, count);
  }
  void Write(std::int64_t offset, const std::string& bytes) override {
    inner_->Write(offset, bytes);
  }
  void Append(const std::string& bytes) override { inner_->Append(bytes); }
  void Truncate(std::int64_t length) override { inner_->Truncate(length); }
  void SetModified(std::int64_t modified_ns) override {
    inner_->SetModified(modified_ns);
  }
  void Sync() override { inner_->Sync(); }
  void SyncFolder() override { inner_->SyncFolder(); }

 private:
  std::unique_ptr<OpenFile> inner_;
};

// `target` must outlive the wrapper.
class PlatformWrapper : public Platform {
 public:
  // Holds a reference, not ownership, so the wrapper must not outlive `target`.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  Platform& target() { return target_; }

  FileStatus Stat(const std::string& path) override {
    return target_.Stat(path);
  }
  std::optional<std::string> ListedName(const std::string& path) override {
    return target_.ListedName(path);
  }
  std::string ReadAll(const std::string& path) override {
    return target_.ReadAll(path);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    target_.Append(path, bytes);
  }
  void WriteAll(const std::string& path, const std::string& bytes) override {
    target_.WriteAll(path, bytes);
  }
  std::string ReadBytes(const std::string& path, std::int64_t offset,
                        std::int64_t count) override {
    return target_.ReadBytes(path, offset, count);
  }
  void WriteBytes(const std::string& path, std::int64_t offset,
                  const std::string& bytes) override {
    target_.WriteBytes(path, offset, bytes);
  }
  // HoldFolders and ReleaseFolders are forwarded, replacing the base class's empty versions.
  // Without this, spans opened through the wrapper would never reach the target platform.
  void HoldFolders() override { target_.HoldFolders(); }
  void ReleaseFolders() override { target_.ReleaseFolders(); }
  void Rename(const std::string& from, const std::string& to) override {
    target_.Rename(from, to);
  }
  void Delete(const std::string& path) override { target_.Delete(path); }
  std::vector<std::string> ListFolder(const std::string& path) override {
    return target_.ListFolder(path);
  }
  void CreateFolder(const std::string& path) override {
    target_.CreateFolder(path);
  }
  void SyncFolder(const std::string& path) override {
    target_.SyncFolder(path);
  }
  std::unique_ptr<OpenFile> OpenLocked(const std::string& path, LockMode mode,
                                       bool create) override {
    // The target's result goes through Wrap, so a test can wrap it. A null result passes through
    // as null: that is a missing file opened without `create`.
    return Wrap(target_.OpenLocked(path, mode, create));
  }
  std::unique_ptr<OpenFile> CreateBeside(OpenFile& beside,
                                         const std::string& name) override {
    // `beside` may be a wrapper this platform handed out, so it is unwrapped first. The target
    // then receives the open file it made itself. The new file it returns is wrapped again on the
    // way out.
    return Wrap(target_.CreateBeside(OpenFileWrapper::Unwrap(beside), name));
  }
  void DeleteBeside(OpenFile& beside, const std::string& name) override {
    target_.DeleteBeside(OpenFileWrapper::Unwrap(beside), name);
  }
  // Both files are unwrapped, because each may have been handed out wrapped, and the target works
  // on its own open files.
  void Replace(OpenFile& target, OpenFile& replacement) override {
    target_.Replace(OpenFileWrapper::Unwrap(target),
                    OpenFileWrapper::Unwrap(replacement));
  }
  std::unique_ptr<OpenFile> LinkOrCopy(OpenFile& file,
                                       const std::string& to) override {
    // A null result means a hard link, which is covered by the lock on `file`. It stays null
    // rather than being wrapped.
    return Wrap(target_.LinkOrCopy(OpenFileWrapper::Unwrap(file), to));
  }
  bool InUse(const std::string& path) override { return target_.InUse(path); }
  // The file watch and the file numbers go to the target unchanged; neither passes through
  // WrapOpenFile.
  std::unique_ptr<FileWatch> NewFileWatch() override {
    return target_.NewFileWatch();
  }
  FileNumbers& file_numbers() override { return target_.file_numbers(); }
  ClockReading Now() override { return target_.Now(); }
  void Sleep(std::chrono::milliseconds duration) override {
    target_.Sleep(duration);
  }
  std::string GetEnvironment(const std::string& name) override {
    return target_.GetEnvironment(name);
  }
  std::string ProgramDirectory() override { return target_.ProgramDirectory(); }
  std::string ExecutableName() override { return target_.ExecutableName(); }
  std::string CurrentDirectory() override { return target_.CurrentDirectory(); }
  void StartProgram(const std::string& path, int show_code) override {
    target_.StartProgram(path, show_code);
  }
  void MessageBox(const std::string& title, const std::string& text) override {
    target_.MessageBox(title, text);
  }
  void ProcessPendingEvents() override { target_.ProcessPendingEvents(); }

 protected:
  // Every open file this platform hands out passes here: a test double
  // wraps it (in an OpenFileWrapper) to watch or stop its calls.
  virtual std::unique_ptr<OpenFile> WrapOpenFile(
      std::unique_ptr<OpenFile> file) {
    // By default the file is returned untouched, so a plain PlatformWrapper behaves exactly like
    // its target.
    return file;
  }

 private:
  // Only non-null files reach WrapOpenFile, so an override never has to check for null.
  std::unique_ptr<OpenFile> Wrap(std::unique_ptr<OpenFile> file) {
    return file == nullptr ? nullptr : WrapOpenFile(std::move(file));
  }

  // A reference: the target must outlive this wrapper, and every forwarded call reaches that one
  // platform.
  Platform& target_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_PLATFORM_WRAPPER_H_
