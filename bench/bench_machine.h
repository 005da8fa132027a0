// A machine of its own for a benchmark run: a temporary folder with the
// drives and a host platform over it, removed when the run ends.
#ifndef KORVAN_BENCH_BENCH_MACHINE_H_
#define KORVAN_BENCH_BENCH_MACHINE_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/posix/host_platform.h"

namespace bench {

class BenchMachine {
 public:
  // `program_dir` is a host path or a Windows-form path; empty: the
  // temporary folder itself.
  explicit BenchMachine(const std::string& program_dir = "") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvan-bench-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    platform::HostOptions options;
    options.drives_root = root_ + "/drives";
    program_dir_ = program_dir.empty() ? root_ : program_dir;
    options.program_dir = program_dir_;
    options.environment = std::map<std::string, std::string>{};
    platform_ = std::make_unique<platform::HostPlatform>(std::move(options));
  }
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;
  ~BenchMachine() {
    platform_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  platform::HostPlatform& platform() { return *platform_; }
  // A second platform over the same drives, made with `options` (the
  // drives, program directory and environment are filled in).
  std::unique_ptr<platform::HostPlatform> AnotherPlatform(
      platform::HostOptions options) const {
    options.drives_root = root_ + "/drives";
    options.program_dir = program_dir_;
    options.environment = std::map<std::string, std::string>{};
    return std::make_unique<platform::HostPlatform>(std::move(options));
  }

 private:
  std::string root_;
  std::string program_dir_;
  std::unique_ptr<platform::HostPlatform> platform_;
};

}  // namespace bench

#endif  // KORVAN_BENCH_BENCH_MACHINE_H_
