// The veq process harness: temporary machine, spawning, capturing.
#include "veq_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "text/names.h"

// The test process's own environment, read once by the VeqHost constructor as the base of every
// run's environment.
extern char** environ;

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// Variables of the host that would leak into the machine under test.
bool Replaced(const std::string& entry) {
  // Each prefix ends in '=' so that "VEQ=" drops only VEQ itself, not VEQ_LOCK_WAIT or any other
  // VEQ_ name; TMP is dropped here and VeqMachine sets no new value for it.
  for (const char* name : {"VEQ_DRIVES=", "VEQ_PROGRAM_DIR=", "VEQ=", "TEMP=",
                           "TMP=", "XDG_DATA_HOME="}) {
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}

// The number of a run, unique in this test process.
int NextRun() {
  // Atomic and static, so hosts that share an io folder never reuse a run's file names; the first
  // call returns 1.
  static std::atomic<int> runs{0};
  return ++runs;
}

// A file that cannot be opened gives an empty string, so a missing output file reads as no output.
std::string Slurp(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

Outcome Child::Wait() {
  Outcome outcome;
  int status = 0;
  // Retries only on EINTR; any other failure returns an Outcome with status -1 and empty out and
  // err.
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed";
      return outcome;
    }
  }
  // A process ended by a signal, such as Kill(SIGKILL), gets -1. The output files are read only
  // after the exit, so they hold all it wrote.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = Slurp(out_file_);
  outcome.err = Slurp(err_file_);
  return outcome;
}

void Child::Kill(int signal) { ::kill(pid_, signal); }

// Closing the input pipe gives the batch its end of input. Closing the answer pipe first means a
// child still writing gets EPIPE instead of blocking, so the wait below can return.
LiveBatch::~LiveBatch() {
  ::close(to_child_);
  ::close(from_child_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

// pending_ keeps bytes read past the first LF for the next Ask. Answers come back without their
// LF.
std::string LiveBatch::Ask(const std::string& line) {
  const std::string sent = line + "\n";
  if (::write(to_child_, sent.data(), sent.size()) !=
      static_cast<ssize_t>(sent.size())) {
    ADD_FAILURE() << "cannot write to veq batch";
    return "";
  }
  for (;;) {
    std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string answer = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return answer;
    }
    char buffer[4096];
    ssize_t n = ::read(from_child_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is end of file: veq closed its output, most likely by exiting.
    if (n <= 0) {
      ADD_FAILURE() << "veq batch ended before it answered " << line;
      return "";
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string MakeTestFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" +
      prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
  }
  return pattern;
}

// The environment is the host process's, less the Replaced entries, followed by `variables` in the
// order given.
VeqHost::VeqHost(std::string io_folder, std::vector<std::string> variables)
    : io_folder_(std::move(io_folder)) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!Replaced(*entry)) environment_.push_back(*entry);
  }
  for (std::string& variable : variables) {
    environment_.push_back(std::move(variable));
  }
}

// Replaces the first entry with that name in place, else appends, so setting VEQ_LOCK_WAIT twice
// still leaves one entry.
void VeqHost::SetVariable(const std::string& name, const std::string& value) {
  const std::string key = name + "=";
  for (std::string& entry : environment_) {
    if (entry.rfind(key, 0) == 0) {
      entry = key + value;
      return;
    }
  }
  environment_.push_back(key + value);
}

Child VeqHost::Start(const std::vector<std::string>& arguments,
                     const std::string& input) {
  // For example, run 3 uses io/run3.in, io/run3.out and io/run3.err. The temporary ofstream is
  // closed at the end of its statement, so the input is complete before the child starts.
  std::string base = io_folder_ + "/run" + std::to_string(NextRun());
  std::string in_file = base + ".in", out_file = base + ".out",
              err_file = base + ".err";
  std::ofstream(in_file, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = Spawn(arguments, actions);
  posix_spawn_file_actions_destroy(&actions);
  return Child(pid, out_file, err_file);
}

pid_t VeqHost::Spawn(const std::vector<std::string>& arguments,
                     const posix_spawn_file_actions_t& actions) {
  // argv[0] is the executable path. argv and envp point into `words` and environment_, so both
  // must outlive posix_spawn. pid stays -1 when the spawn fails.
  std::vector<std::string> words{VEQ_EXECUTABLE};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment_) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, VEQ_EXECUTABLE, &actions, nullptr, argv.data(),
                  envp.data()) != 0) {
    ADD_FAILURE() << "cannot start " << VEQ_EXECUTABLE;
  }
  return pid;
}

// O_CLOEXEC keeps the parent's pipe ends out of this and later children; adddup2 gives the child
// copies at 0 and 1 without that flag. The parent closes the child's ends after the spawn, so it
// sees end of file when veq exits.
std::unique_ptr<LiveBatch> VeqHost::StartLive() {
  int to_child[2], from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0 ||
      ::pipe2(from_child, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make pipes";
    return nullptr;
  }
  std::string err_file =
      io_folder_ + "/live" + std::to_string(NextRun()) + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = Spawn({"batch"}, actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  return std::make_unique<LiveBatch>(pid, to_child[1], from_child[0]);
}

Outcome VeqHost::Veq(const std::vector<std::string>& arguments,
                     const std::string& input) {
  return Start(arguments, input).Wait();
}

Outcome VeqHost::Batch(const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  return Veq({"batch"}, input);
}

// Only C:\Program and C:\Temp exist on the fresh drive; WriteFile and MakeFolder create anything
// else.
VeqMachine::VeqMachine() : root_(MakeTestFolder("veq-cli")) {
  fs::create_directories(root_ + "/drives/c/Program");
  fs::create_directories(root_ + "/drives/c/Temp");
  fs::create_directories(root_ + "/io");
  host_ = std::make_unique<VeqHost>(
      root_ + "/io",
      std::vector<std::string>{"VEQ_DRIVES=" + root_ + "/drives",
                               "VEQ_PROGRAM_DIR=" + root_ + "/drives/c/Program",
                               "TEMP=" + root_ + "/drives/c/Temp"});
}

// The error_code overload keeps a failed cleanup from throwing out of the destructor.
VeqMachine::~VeqMachine() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string VeqMachine::HostFile(const std::string& windows_path) const {
  EXPECT_TRUE(windows_path.rfind("C:\\", 0) == 0) << windows_path;
  // Each name in its host form, as the platform names files.
  std::string host = root_ + "/drives/c";
  // substr(3) drops "C:\". Then "C:\Shared\Town.dbk" becomes root/drives/c, then "/" plus
  // HostName("Shared"), then "/" plus HostName("Town.dbk").
  std::istringstream names(windows_path.substr(3));
  for (std::string name; std::getline(names, name, '\\');) {
    host += "/" + text::HostName(name);
  }
  return host;
}

void VeqMachine::WriteFile(const std::string& windows_path,
                           const std::string& bytes) {
  fs::path host = HostFile(windows_path);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

std::string VeqMachine::ReadFile(const std::string& windows_path) {
  EXPECT_TRUE(FileExists(windows_path)) << "no file " << windows_path;
  return Slurp(HostFile(windows_path));
}

bool VeqMachine::FileExists(const std::string& windows_path) const {
  return fs::is_regular_file(HostFile(windows_path));
}

void VeqMachine::MakeFolder(const std::string& windows_path) {
  fs::create_directories(HostFile(windows_path));
}

// getline drops each LF: "a\nb" gives ["a","b"], and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// For example, "A=1\r\nB=2\r\n" gives ["A=1","B=2"]. pos skips the two bytes of each CR LF. A lone
// CR or LF left inside a line is reported.
std::vector<std::string> DatabankLines(const std::string& bytes) {
  std::vector<std::string> lines;
  EXPECT_EQ(bytes.find('\0'), std::string::npos) << "a NUL in the file";
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at byte " << pos;
      break;
    }
    lines.push_back(bytes.substr(pos, end - pos));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos)
        << "a stray line break in [" << lines.back() << "]";
    pos = end + 2;
  }
  return lines;
}

// Each byte becomes the code point of the same value, encoded as UTF-8: byte 0xE9 becomes 0xC3
// 0xA9. dump() then quotes and escapes the result.
std::string JsonText(const std::string& bytes) {
  std::string utf8;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return nlohmann::json(utf8).dump();
}

// The inverse of JsonText. A lead byte of 0xC2 or 0xC3 carries the top two bits: 0xC3 0xA9 gives
// (0x03<<6)|0x29 = 0xE9. Any other non-ASCII byte, or a lead byte at the very end, is reported and
// gives no byte.
std::string BytesOf(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      bytes += utf8[i];
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
      bytes += static_cast<char>(
          ((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      ADD_FAILURE() << "code point above U+00FF in veq's output";
    }
  }
  return bytes;
}

}  // namespace cli_test
