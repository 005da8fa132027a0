// veq::Program: builds the modules over the host the options describe.
#include "veq/program.h"

#include <map>

#include "api/modules.h"
#include "api/translate.h"

namespace veq {
namespace detail {
namespace {

platform::HostOptions HostOptionsOf(const Options& options) {
  platform::HostOptions host;
  host.drives_root = options.drives_folder;
  host.program_dir = options.program_directory;
  return host;
}

}  // namespace

ExecutableFolderPlatform::ExecutableFolderPlatform(platform::HostPlatform& host)
    : PlatformWrapper(host) {
  // With an environment of its own and no program directory given, a host
  // platform takes the folder of the running executable.
  platform::HostOptions bare;
  bare.drives_root = host.drives_root();
  bare.environment = std::map<std::string, std::string>();
  folder_ = platform::HostPlatform(std::move(bare)).ProgramDirectory();
}

Modules::Modules(const Options& options)
    : host(HostOptionsOf(options)),
      executable_folder(options.register_executable_folder
                            ? std::make_unique<ExecutableFolderPlatform>(host)
                            : nullptr),
      store(host),
      records(store),
      file_access(host, store),
      registry(RegistryPlatform(), store, file_access),
      interface_files(host, file_access,
                      [this] { return registry.GetLocalID(); }),
      console(host, store, file_access, interface_files,
              [this] { return registry.GetLocalID(); }) {
  store.SetNoCaching(options.no_caching);
}

platform::Platform& Modules::RegistryPlatform() {
  if (executable_folder != nullptr) return *executable_folder;
  return host;
}

}  // namespace detail

const char* Version() noexcept { return VEQ_VERSION_STRING; }

Program::Program(const Options& options)
    : modules_(detail::Translated(
          [&] { return std::make_unique<detail::Modules>(options); })) {}

Program::~Program() = default;

Store Program::store() noexcept { return Store(modules_.get()); }
Records Program::records() noexcept { return Records(modules_.get()); }
Files Program::files() noexcept { return Files(modules_.get()); }
Registry Program::registry() noexcept { return Registry(modules_.get()); }
InterfaceFiles Program::interface_files() noexcept {
  return InterfaceFiles(modules_.get());
}
Console Program::console() noexcept { return Console(modules_.get()); }

std::string Program::DrivesFolder() const {
  return modules_->host.drives_root();
}

std::string Program::HostPath(const std::string& windows_path) {
  return detail::Translated(
      [&] { return modules_->host.ToHostPath(windows_path); });
}

std::string Program::WindowsPath(const std::string& host_path) {
  return detail::Translated(
      [&] { return modules_->host.ToWindowsPath(host_path); });
}

}  // namespace veq
