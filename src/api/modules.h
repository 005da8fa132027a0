// The module objects behind a veq::Program: one host platform and each
// module built on it in dependency order, as every executable of the
// platform builds them.
#ifndef KORVAN_API_MODULES_H_
#define KORVAN_API_MODULES_H_

#include <memory>
#include <string>

#include "api/library_platform.h"
#include "console/console.h"
#include "databank/records.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "platform/host_platform.h"
#include "platform/platform_wrapper.h"
#include "status/registry.h"
#include "veq/program.h"

namespace veq::detail {

// The host as the registry sees it when the program registers the folder
// of its executable: that folder is its program's directory; everything
// else is what `target` says.
class ExecutableFolderPlatform final : public platform::PlatformWrapper {
 public:
  // `target` must outlive this object; `drives_root` is the host's.
  ExecutableFolderPlatform(platform::Platform& target,
                           const std::string& drives_root);
  std::string ProgramDirectory() override { return folder_; }

 private:
  std::string folder_;
};

struct Modules {
  explicit Modules(const Options& options);
  Modules(const Modules&) = delete;
  Modules& operator=(const Modules&) = delete;

  // The platform the registry writes the program's path from.
  platform::Platform& RegistryPlatform();

  platform::HostPlatform host;
  // What every module works through (library_platform.h).
  LibraryPlatform platform;
  std::unique_ptr<ExecutableFolderPlatform> executable_folder;
  databank::Store store;
  databank::Records records;
  files::FileAccess file_access;
  status::Registry registry;
  files::InterfaceFiles interface_files;
  console::Console console;
};

}  // namespace veq::detail

#endif  // KORVAN_API_MODULES_H_
