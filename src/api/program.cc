// veq::Program: builds the modules over the host the options describe.
#include "veq/program.h"

#include <map>

#include "api/former_names.h"
#include "api/modules.h"
#include "api/translate.h"

namespace veq {
namespace detail {
namespace {

// Only the drives folder and the program directory are copied over; every other host option keeps
// its default.
platform::HostOptions HostOptionsOf(const Options& options) {
  platform::HostOptions host;
  host.drives_root = options.drives_folder;
  host.program_dir = options.program_directory;
  return host;
}

// The longest lock wait a program may set, as for $VEQ_LOCK_WAIT: a day.
constexpr std::chrono::milliseconds kLongestLockWait{86400000};

}  // namespace

ExecutableFolderPlatform::ExecutableFolderPlatform(
    platform::Platform& target, const std::string& drives_root)
    : PlatformWrapper(target) {
  // With an environment of its own and no program directory given, a host
  // platform takes the folder of the running executable.
  platform::HostOptions bare;
  // The temporary host exists only to read its program directory once; folder_ then stays fixed
  // for this object's whole life.
  bare.drives_root = drives_root;
  bare.environment = std::map<std::string, std::string>();
  folder_ = platform::HostPlatform(std::move(bare)).ProgramDirectory();
}

// Members are built in declaration order, and each module is handed those declared before it, so
// reordering the fields in modules.h would pass unbuilt objects. The two lambdas call
// registry.GetLocalID() at each use, not here, so they see the registry's current identity.
Modules::Modules(const Options& options)
    : host(HostOptionsOf(options)),
      platform(host),
      executable_folder(options.register_executable_folder
                            ? std::make_unique<ExecutableFolderPlatform>(
                                  platform, host.drives_root())
                            : nullptr),
      store(platform),
      records(store),
      file_access(platform, store),
      registry(RegistryPlatform(), store, file_access),
      interface_files(platform, file_access,
                      [this] { return registry.GetLocalID(); }),
      console(platform, store, file_access, interface_files,
              [this] { return registry.GetLocalID(); }) {
  // The caching setting is applied after construction, so the store's constructor runs with its
  // own default.
  store.SetNoCaching(options.no_caching);
}

// Returns the executable-folder wrapper when the options asked for one, so the registry records
// that folder as the program directory; otherwise it returns the shared library platform.
platform::Platform& Modules::RegistryPlatform() {
  if (executable_folder != nullptr) return *executable_folder;
  return platform;
}

}  // namespace detail

const char* Version() noexcept { return VEQ_VERSION_STRING; }

int VersionNumber() noexcept { return VEQ_VERSION_NUMBER; }

// Building the modules inside Translated turns a failure in any module's constructor into
// veq::Error.
Program::Program(const Options& options)
    : modules_(detail::Translated(
          [&] { return std::make_unique<detail::Modules>(options); })) {}

Program::~Program() = default;

// Each handle holds only the raw modules pointer, so it stays usable only while this Program
// lives.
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

// Conversion errors from the host reach the caller as veq::Error, as for every translated call.
std::string Program::HostPath(const std::string& windows_path) const {
  return detail::Translated(
      [&] { return modules_->host.ToHostPath(windows_path); });
}

std::string Program::WindowsPath(const std::string& host_path) const {
  return detail::Translated(
      [&] { return modules_->host.ToWindowsPath(host_path); });
}

void Program::SetLockWait(std::chrono::milliseconds wait) {
  // A wait of exactly 86400000 ms passes; 86400001 ms throws kBadArgument.
  if (wait > detail::kLongestLockWait) {
    throw Error(Code::kBadArgument, "a lock wait of " +
                                        std::to_string(wait.count()) +
                                        " ms is longer than a day");
  }
  // Any negative wait, such as -1 ms, reaches the host as std::nullopt; zero and positive waits
  // are passed as given.
  modules_->host.SetLockWait(
      wait < std::chrono::milliseconds::zero()
          ? std::nullopt
          : std::optional<std::chrono::milliseconds>(wait));
}

std::chrono::milliseconds Program::LockWait() const {
  return modules_->host.LockWait();
}

void Program::SetWriteThroughLinks(bool follow) {
  modules_->host.SetWriteThroughLinks(follow);
}

bool Program::WriteThroughLinks() const {
  return modules_->host.WriteThroughLinks();
}

}  // namespace veq

VEQ_FORMER_NON_CONST_NAME(
    3veq7Program8HostPathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Program11WindowsPathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
