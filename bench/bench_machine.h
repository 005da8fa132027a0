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

#include "platform/host_platform.h"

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
    options.program_dir = program_dir.empty() ? root_ : program_dir;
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

 private:
  std::string root_;
  std::unique_ptr<platform::HostPlatform> platform_;
};

}  // namespace bench

#endif  // KORVAN_BENCH_BENCH_MACHINE_H_
