// The Windows host's setup: environment, program's directory, current
// directory, clock, starting programs and the user.
#include "platform/windows/host_platform.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/windows/file_handles.h"
#include "platform/windows/host_clock.h"
#include "platform/windows/host_paths.h"
#include "platform/windows/wide_names.h"
#include "text/text.h"

namespace platform {

namespace {

// Shared by every error StartProgram throws.
constexpr char kStartOperation[] = "cannot start";

std::string LookUp(
    const std::optional<std::map<std::string, std::string>>& environment,
    const std::string& name) {
  // A given map is the only source: a missing name reads as "", and the process environment is
  // never consulted.
  if (environment) {
    auto it = environment->find(name);
    return it == environment->end() ? "" : it->second;
  }
  const std::wstring wide_name = WideFromText(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    const DWORD length = ::GetEnvironmentVariableW(
        wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero means the variable is unset (or empty); a length at least the buffer's size is the size
    // needed, so the buffer grows and the call repeats.
    if (length == 0) return "";
    if (length < buffer.size()) {
      return TextFromWide(std::wstring_view(buffer.data(), length));
    }
    buffer.resize(length);
  }
}

std::wstring ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A path the buffer cannot hold comes back truncated to the buffer's size, so the buffer
    // doubles until the length falls below it.
    const DWORD length = ::GetModuleFileNameW(
        nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // When the executable's path cannot be read, "C:\" is used instead.
    if (length == 0) return L"C:\\";
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// A folder without its trailing "\", so that "\" and a name make a path:
// "C:\" is "C:".
std::string Folder(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

HostPlatform::HostPlatform(HostOptions options)
    : environment_(std::move(options.environment)),
      paths_(options.drives_root),
      clock_(options.clock) {
  lock_wait_ = options.lock_wait;
  // Without a given clock, the platform owns a SystemClock in system_clock_ and clock_ points to
  // it.
  if (clock_ == nullptr) {
    system_clock_ = std::make_unique<SystemClock>();
    clock_ = system_clock_.get();
  }
  std::string program_dir = options.program_dir;
  // The program's directory comes from the options, then $VEQ_PROGRAM_DIR, then the executable's
  // folder; it is resolved in full and stored without a trailing "\".
  if (program_dir.empty()) program_dir = RawEnvironment("VEQ_PROGRAM_DIR");
  if (program_dir.empty()) {
    const std::wstring executable = ExecutablePath();
    program_dir = TextFromWide(executable.substr(0, executable.rfind(L'\\')));
  }
  program_dir_ = Folder(FullWindowsPath(program_dir));
}

HostPlatform::~HostPlatform() = default;

std::string HostPlatform::FullWindowsPath(const std::string& windows_path) {
  return paths_.Resolve(windows_path).windows;
}

std::string HostPlatform::ToHostPath(const std::string& windows_path) {
  return TextFromWide(paths_.Resolve(windows_path).full);
}

std::string HostPlatform::ToWindowsPath(const std::string& host_path) {
  return paths_.Resolve(host_path).windows;
}

std::string HostPlatform::RawEnvironment(const std::string& name) const {
  return LookUp(environment_, name);
}

void HostPlatform::SetEnvironment(const std::string& name,
                                  const std::string& value) {
  if (!environment_) {
    // Writing to the process environment is refused; only the map from HostOptions can change.
    throw std::logic_error("the platform reads the process environment");
  }
  (*environment_)[name] = value;
}

std::string HostPlatform::GetEnvironment(const std::string& name) {
  std::string value = RawEnvironment(name);
  // Folders that the modules take from the environment, seen through the
  // drives folder when one stands in for the drive letters.
  if (!drives_root().empty() && !value.empty() &&
      (name == "VEQ" || name == "TEMP" || name == "TMP")) {
    try {
      return paths_.Resolve(value).windows;
    } catch (const Error&) {
      // Not a path: the modules tell what they make of it.
    }
  }
  return value;
}

std::string HostPlatform::ProgramDirectory() { return program_dir_; }

std::string HostPlatform::ExecutableName() {
  // Without ".exe", as the modules name programs on both hosts (the
  // registry adds the extension where Windows names it).
  const std::wstring executable = ExecutablePath();
  std::string name =
      TextFromWide(executable.substr(executable.rfind(L'\\') + 1));
  // The test ignores case, so "Turns.Exe" gives "Turns".
  if (text::EndsWith(text::UpperCase(name), ".EXE")) {
    name.resize(name.size() - 4);
  }
  return name;
}

std::string HostPlatform::CurrentDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(
        static_cast<DWORD>(buffer.size()), buffer.data());
    // Falls back to "C:" when the directory cannot be read; otherwise the path is mapped out of
    // the drives folder and "C:\" becomes "C:".
    if (length == 0) return "C:";
    if (length < buffer.size()) {
      return Folder(paths_.ToWindows(std::wstring(buffer.data(), length)));
    }
    buffer.resize(length);
  }
}

ClockReading HostPlatform::Now() { return clock_->Now(); }

void HostPlatform::Sleep(std::chrono::milliseconds duration) {
  clock_->Sleep(duration);
}

std::chrono::milliseconds HostPlatform::LockWaitBound() {
  if (lock_wait_) return *lock_wait_;
  // The value is in seconds: "1.5" gives 1500 ms. Trailing text, a negative value or more than
  // 86400 falls back to kDefaultLockWait.
  const std::string text = text::Trim(GetEnvironment("VEQ_LOCK_WAIT"));
  if (!text.empty()) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end != nullptr && *end == '\0' && seconds >= 0 && seconds <= 86400) {
      return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
  }
  return kDefaultLockWait;
}

void HostPlatform::LockUntilDeadline(void* handle, LockMode mode,
                                     const std::string& windows) {
  // A first attempt is made before any deadline, so a lock that is free never starts the wait.
  unsigned long result = TryLockByte(handle, mode);
  if (result == 0) return;
  const Deadline deadline(LockWaitBound());
  Backoff backoff;
  // Only ERROR_LOCK_VIOLATION is waited out. Each pause comes from Backoff bounded by the
  // deadline, and the interaction may end the wait between attempts.
  while (result == ERROR_LOCK_VIOLATION && !deadline.Passed()) {
    if (interaction_ != nullptr && !interaction_->WhileWaiting()) {
      throw WaitGivenUp("cannot lock", windows,
                        "gave up waiting for another program's lock: the "
                        "program is closing");
    }
    std::this_thread::sleep_for(backoff.Next(deadline));
    result = TryLockByte(handle, mode);
  }
  if (result == 0) return;
  // Any other failure is reported with its Windows code; a lock still held at the deadline throws
  // a busy() Error.
  if (result != ERROR_LOCK_VIOLATION) {
    throw WindowsError("cannot lock", windows, result);
  }
  throw Error("cannot lock", windows,
              "still locked by another program after " +
                  BoundText(deadline.bound()) + "; nothing was read or written")
      .SetBusy();
}

void HostPlatform::StartProgram(const std::string& path, int show_code) {
  WidePath program = paths_.Resolve(path);
  DWORD attributes = ::GetFileAttributesW(program.wide.c_str());
  // "turns" is tried as "turns.exe" only when the bare path is missing and does not already end in
  // ".exe", whatever its case.
  if (attributes == INVALID_FILE_ATTRIBUTES &&
      !text::EndsWith(text::UpperCase(path), ".EXE")) {
    // Windows runs "turns" as "turns.exe"; a Linux path names it bare.
    WidePath with_extension = paths_.Resolve(path + ".exe");
    if (::GetFileAttributesW(with_extension.wide.c_str()) !=
        INVALID_FILE_ATTRIBUTES) {
      program = with_extension;
      attributes = ::GetFileAttributesW(program.wide.c_str());
    }
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    throw WindowsError(kStartOperation, program.windows, ::GetLastError());
  }
  // A folder passes the attribute check, so it is refused here before CreateProcessW.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw Error(kStartOperation, program.windows, "is a folder, not a file");
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_code);
  PROCESS_INFORMATION process = {};
  // The command line is the program's quoted path alone: no shell, no
  // arguments.
  std::wstring command = L"\"" + program.full + L"\"";
  // The process is detached in its own group; both handles are closed at once, and the platform
  // never waits for the program.
  if (!::CreateProcessW(program.wide.c_str(), command.data(), nullptr, nullptr,
                        FALSE, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
                        nullptr, nullptr, &startup, &process)) {
    throw WindowsError(kStartOperation, program.windows, ::GetLastError());
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

void HostPlatform::MessageBox(const std::string& title,
                              const std::string& text) {
  if (interaction_ != nullptr) {
    interaction_->MessageBox(title, text);
    return;
  }
  // Without an interaction, the message goes to standard error as "title: text".
  std::cerr << title << ": " << text << std::endl;
}

void HostPlatform::ProcessPendingEvents() {
  if (interaction_ != nullptr) interaction_->ProcessPendingEvents();
}

std::unique_ptr<FileWatch> HostPlatform::NewFileWatch() {
  return std::make_unique<DeafFileWatch>();
}

}  // namespace platform
