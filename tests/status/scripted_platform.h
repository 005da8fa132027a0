// A platform for registry tests: it records message boxes, started programs
// and event processing, and lets a test play the other programs of the
// platform at the moments the registry sleeps, starts a program or writes.
#ifndef KORVAN_TESTS_STATUS_SCRIPTED_PLATFORM_H_
#define KORVAN_TESTS_STATUS_SCRIPTED_PLATFORM_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_wrapper.h"

namespace status {

class ScriptedPlatform : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  struct Shown {
    std::string title;
    std::string text;
  };
  struct Started {
    std::string path;
    int show_code;
  };

  // Called instead of starting a program; unset: the program really starts.
  std::function<void(const std::string& path)> on_start;
  // Called after every sleep, with the time slept in total.
  std::function<void(std::chrono::milliseconds slept)> on_sleep;
  // Called after every write to a file, with the path written.
  std::function<void(const std::string& path)> on_write;

  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<Started>& started() const { return started_; }
  int events_processed() const { return events_processed_; }
  std::chrono::milliseconds last_sleep() const { return last_sleep_; }

  void MessageBox(const std::string& title, const std::string& text) override {
    shown_.push_back({title, text});
  }
  void StartProgram(const std::string& path, int show_code) override {
    if (on_start) {
      on_start(path);
    } else {
      target().StartProgram(path, show_code);
    }
    started_.push_back({path, show_code});
  }
  void ProcessPendingEvents() override { ++events_processed_; }
  void Sleep(std::chrono::milliseconds duration) override {
    target().Sleep(duration);
    last_sleep_ = duration;
    slept_ += duration;
    if (on_sleep) on_sleep(slept_);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    target().Append(path, bytes);
    Written(path);
  }
  void WriteAll(const std::string& path, const std::string& bytes) override {
    target().WriteAll(path, bytes);
    Written(path);
  }
  void WriteBytes(const std::string& path, std::int64_t offset,
                  const std::string& bytes) override {
    target().WriteBytes(path, offset, bytes);
    Written(path);
  }
  void Rename(const std::string& from, const std::string& to) override {
    target().Rename(from, to);
    Written(to);
  }

  void Replace(platform::OpenFile& target,
               platform::OpenFile& replacement) override {
    const std::string path = target.path();
    PlatformWrapper::Replace(target, replacement);
    Written(path);
  }

 protected:
  // Writes through open files are reported like the others.
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override {
    class Reporting final : public platform::OpenFileWrapper {
     public:
      Reporting(std::unique_ptr<platform::OpenFile> inner,
                ScriptedPlatform& owner)
          : OpenFileWrapper(std::move(inner)), owner_(owner) {}
      void Write(std::int64_t offset, const std::string& bytes) override {
        OpenFileWrapper::Write(offset, bytes);
        owner_.Written(path());
      }
      void Append(const std::string& bytes) override {
        OpenFileWrapper::Append(bytes);
        owner_.Written(path());
      }

     private:
      ScriptedPlatform& owner_;
    };
    return std::make_unique<Reporting>(std::move(file), *this);
  }

 private:
  void Written(const std::string& path) {
    if (on_write) on_write(path);
  }

  std::vector<Shown> shown_;
  std::vector<Started> started_;
  int events_processed_ = 0;
  std::chrono::milliseconds slept_{0};
  std::chrono::milliseconds last_sleep_{0};
};

}  // namespace status

#endif  // KORVAN_TESTS_STATUS_SCRIPTED_PLATFORM_H_
