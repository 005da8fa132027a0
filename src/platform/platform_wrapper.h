// A Platform that forwards every call to another one, so that a test can
// override a single operation (fail the third rename, count status calls).
#ifndef KORVAN_PLATFORM_PLATFORM_WRAPPER_H_
#define KORVAN_PLATFORM_PLATFORM_WRAPPER_H_

#include "platform/platform.h"

namespace platform {

// `target` must outlive the wrapper.
class PlatformWrapper : public Platform {
 public:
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

 private:
  Platform& target_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_PLATFORM_WRAPPER_H_
