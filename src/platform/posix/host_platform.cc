// The host platform's setup: drives, environment, program's directory,
// current directory, clock and the user.
#include "platform/posix/host_platform.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/posix/host_clock.h"

namespace platform {

namespace {

// Variables whose host absolute values the modules see in Windows form.
bool HoldsPath(const std::string& name) {
  return name == "VEQ" || name == "TEMP" || name == "TMP";
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A host absolute path begins with "/"; "//server/share" is a network path
// in Windows form, as "\\server\share" is.
bool IsHostPath(const std::string& value) {
  return !value.empty() && value[0] == '/' &&
         !(value.size() >= 2 && IsSeparator(value[1]));
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "/";
  return std::string(buffer, static_cast<std::size_t>(length));
}

// The folder of a host absolute path ("/" for a name in the root).
std::string FolderOf(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return std::string(1, '/');
  return host_path.substr(0, slash);
}

std::string HostCurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

std::string Absolute(const std::string& host_path) {
  if (!host_path.empty() && host_path[0] == '/') return host_path;
  return HostCurrentDirectory() + "/" + host_path;
}

std::string LookUp(
    const std::optional<std::map<std::string, std::string>>& environment,
    const std::string& name) {
  if (environment) {
    auto it = environment->find(name);
    return it == environment->end() ? "" : it->second;
  }
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? "" : value;
}

std::string DrivesRoot(const HostOptions& options) {
  if (!options.drives_root.empty()) return Absolute(options.drives_root);
  std::string value = LookUp(options.environment, "VEQ_DRIVES");
  if (!value.empty()) return Absolute(value);
  value = LookUp(options.environment, "XDG_DATA_HOME");
  if (!value.empty()) return Absolute(value) + "/veq/drives";
  value = LookUp(options.environment, "HOME");
  if (!value.empty()) return Absolute(value) + "/.local/share/veq/drives";
  throw Error(
      "cannot find the drives folder: set VEQ_DRIVES, XDG_DATA_HOME or HOME");
}

}  // namespace

HostPlatform::HostPlatform(HostOptions options)
    : environment_(std::move(options.environment)),
      paths_(DrivesRoot(HostOptions{options.drives_root, "", environment_})),
      clock_(options.clock),
      memo_(options.watch_folders &&
            LookUp(environment_, "VEQ_WATCH_FOLDERS") != "0") {
  lock_wait_ = options.lock_wait;
  if (clock_ == nullptr) {
    system_clock_ = std::make_unique<SystemClock>();
    clock_ = system_clock_.get();
  }
  std::string program_dir = options.program_dir;
  if (program_dir.empty()) program_dir = RawEnvironment("VEQ_PROGRAM_DIR");
  if (program_dir.empty()) program_dir = FolderOf(ExecutablePath());
  // A drive's or share's root is "C:" or "\\server\share", so that
  // the directory, "\" and a name form a path.
  program_dir_ =
      (IsHostPath(program_dir) ? paths_.ToWindows(Absolute(program_dir))
                               : Parse(program_dir))
          .Folder();
}

HostPlatform::~HostPlatform() = default;

WindowsPath HostPlatform::Parse(const std::string& windows_path) {
  // A full path does not need the current directory: spare the call.
  bool full = (windows_path.size() >= 3 && windows_path[1] == ':' &&
               IsSeparator(windows_path[2])) ||
              (windows_path.size() >= 2 && IsSeparator(windows_path[0]) &&
               IsSeparator(windows_path[1]));
  return ParseWindowsPath(
      windows_path,
      full ? WindowsPath{} : paths_.ToWindows(HostCurrentDirectory()));
}

HostPlatform::Resolved HostPlatform::Resolve(const std::string& windows_path) {
  if (std::optional<Resolved> remembered = ResolveRemembered(windows_path)) {
    return *remembered;
  }
  WindowsPath path = Parse(windows_path);
  // The exact name first, as Stat looks: where every name stands in its
  // host form the search would find just that, and one look at the path
  // (at its name in its held folder, within a view) tells; on a network
  // disk the search looks at every name of the path.
  const std::string exact = paths_.ExactHostPath(path);
  struct stat st;
  if (LookHeld(exact, &st) == 0) {
    HostLocation location{exact, true, PathMap::LastName(exact, path), {}};
    RememberExact(windows_path, path, location);
    return Resolved{path.Text(), std::move(location), st};
  }
  return Resolved{path.Text(), LocateAndRemember(windows_path, path),
                  std::nullopt};
}

HostPlatform::Resolved HostPlatform::ExactUnlooked(
    const std::string& windows_path) {
  WindowsPath path = Parse(windows_path);
  std::string exact = paths_.ExactHostPath(path);
  std::string last = PathMap::LastName(exact, path);
  return Resolved{
      path.Text(), {std::move(exact), true, std::move(last), {}}, std::nullopt};
}

std::string HostPlatform::ToHostPath(const std::string& windows_path) {
  return Resolve(windows_path).host.host_path;
}

std::string HostPlatform::ToWindowsPath(const std::string& host_path) {
  return paths_.ToWindows(Absolute(host_path)).Text();
}

std::string HostPlatform::FullWindowsPath(const std::string& windows_path) {
  return Parse(windows_path).Text();
}

std::string HostPlatform::RawEnvironment(const std::string& name) const {
  return LookUp(environment_, name);
}

void HostPlatform::SetEnvironment(const std::string& name,
                                  const std::string& value) {
  if (!environment_) {
    throw std::logic_error("the platform reads the process environment");
  }
  (*environment_)[name] = value;
}

std::string HostPlatform::GetEnvironment(const std::string& name) {
  std::string value = RawEnvironment(name);
  if (HoldsPath(name) && IsHostPath(value)) {
    return ToWindowsPath(value);
  }
  return value;
}

std::string HostPlatform::ProgramDirectory() { return program_dir_; }

std::string HostPlatform::ExecutableName() {
  std::string executable = ExecutablePath();
  return executable.substr(executable.rfind('/') + 1);
}

std::string HostPlatform::CurrentDirectory() {
  return paths_.ToWindows(HostCurrentDirectory()).Folder();
}

ClockReading HostPlatform::Now() { return clock_->Now(); }

void HostPlatform::Sleep(std::chrono::milliseconds duration) {
  // A wait under a held lock file (the swap-file wait) keeps it fresh.
  LockFile::RefreshHeld();
  clock_->Sleep(duration);
}

void HostPlatform::MessageBox(const std::string& title,
                              const std::string& text) {
  if (interaction_ != nullptr) {
    interaction_->MessageBox(title, text);
    return;
  }
  std::cerr << title << ": " << text << std::endl;
}

void HostPlatform::ProcessPendingEvents() {
  if (interaction_ != nullptr) interaction_->ProcessPendingEvents();
}

}  // namespace platform
