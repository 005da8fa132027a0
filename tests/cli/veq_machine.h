// VeqMachine: a fixture that runs the built veq as a separate process on a
// fresh machine of its own.
//
// Each test gets a temporary folder holding the drives (C:\ is
// <root>/drives/c), the program directory C:\Program and the temporary
// directory C:\Temp (TEMP points there; VEQ and TMP are unset). veq runs with
// VEQ_DRIVES and VEQ_PROGRAM_DIR set to them, standard input fed from a file,
// standard output and error captured.
#ifndef KORVAN_TESTS_CLI_VEQ_MACHINE_H_
#define KORVAN_TESTS_CLI_VEQ_MACHINE_H_

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace cli_test {

// What one veq process did.
struct Outcome {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// A veq process started and not yet waited for.
class Child {
 public:
  Child(pid_t pid, std::string out_file, std::string err_file)
      : pid_(pid),
        out_file_(std::move(out_file)),
        err_file_(std::move(err_file)) {}
  // Waits for the process to end and collects what it wrote.
  Outcome Wait();
  // Sends a signal (SIGKILL: dies at once, wherever it stands).
  void Kill(int signal);

 private:
  pid_t pid_;
  std::string out_file_;
  std::string err_file_;
};

// A `veq batch` process that answers one line at a time, for tests that
// interleave its operations with other processes'.
class LiveBatch {
 public:
  LiveBatch(pid_t pid, int to_child, int from_child)
      : pid_(pid), to_child_(to_child), from_child_(from_child) {}
  LiveBatch(const LiveBatch&) = delete;
  LiveBatch& operator=(const LiveBatch&) = delete;
  // Ends the batch (end of input) and waits for it.
  ~LiveBatch();
  // Sends one JSON line and gives veq's answer line.
  std::string Ask(const std::string& line);

 private:
  pid_t pid_;
  int to_child_;
  int from_child_;
  std::string pending_;
};

// veq as one computer runs it: the environment of its runs (the process's
// own, with VEQ_DRIVES, VEQ_PROGRAM_DIR, VEQ, TEMP, TMP and XDG_DATA_HOME
// replaced by the variables given) and a folder for their input and output.
class VeqHost {
 public:
  // `io_folder` must exist; several hosts may share it (their runs' files
  // are numbered across all hosts). `variables` are "NAME=value" entries.
  VeqHost(std::string io_folder, std::vector<std::string> variables);

  // Sets (or adds) one variable of the runs to come.
  void SetVariable(const std::string& name, const std::string& value);

  // Runs veq with `arguments`, feeding `input` to its standard input.
  Outcome Veq(const std::vector<std::string>& arguments,
              const std::string& input = "");
  // Runs `veq batch` on the lines, each followed by LF.
  Outcome Batch(const std::vector<std::string>& lines);
  // Starts veq without waiting for it.
  Child Start(const std::vector<std::string>& arguments,
              const std::string& input);
  // Starts `veq batch` fed line by line.
  std::unique_ptr<LiveBatch> StartLive();

 private:
  // Starts veq with `arguments` in this host's environment; -1 when it
  // cannot be started (a test failure).
  pid_t Spawn(const std::vector<std::string>& arguments,
              const posix_spawn_file_actions_t& actions);

  std::string io_folder_;
  std::vector<std::string> environment_;
};

class VeqMachine : public ::testing::Test {
 protected:
  VeqMachine();
  ~VeqMachine() override;

  // Runs veq with `arguments`, feeding `input` to its standard input.
  Outcome Veq(const std::vector<std::string>& arguments,
              const std::string& input = "") {
    return host_->Veq(arguments, input);
  }
  // Runs `veq batch` on the lines, each followed by LF.
  Outcome Batch(const std::vector<std::string>& lines) {
    return host_->Batch(lines);
  }
  // Starts veq without waiting for it.
  Child Start(const std::vector<std::string>& arguments,
              const std::string& input) {
    return host_->Start(arguments, input);
  }
  // Starts `veq batch` fed line by line.
  std::unique_ptr<LiveBatch> StartLive() { return host_->StartLive(); }
  // Sets a variable of veq's environment for the runs to come.
  void SetVariable(const std::string& name, const std::string& value) {
    host_->SetVariable(name, value);
  }

  // The host path of a Windows-form path on drive C: (exact case, no search).
  std::string HostFile(const std::string& windows_path) const;
  void WriteFile(const std::string& windows_path, const std::string& bytes);
  // The raw bytes of a file; fails the test when there is none.
  std::string ReadFile(const std::string& windows_path);
  bool FileExists(const std::string& windows_path) const;
  // Creates a folder and its parents (databanks are created, folders not).
  void MakeFolder(const std::string& windows_path);

  const std::string& root() const { return root_; }
  // The host folder of the drives.
  std::string drives_root() const { return root_ + "/drives"; }

 private:
  std::string root_;
  std::unique_ptr<VeqHost> host_;
};

// A fresh temporary folder for a test (under $TMPDIR, else /tmp); fails the
// test when it cannot be made.
std::string MakeTestFolder(const std::string& prefix);

// The lines of a text without their LF; a last line without LF counts too.
std::vector<std::string> Lines(const std::string& text);

// The lines of a databank file without their CR LF. Fails the test when a
// line lacks its CR LF or holds a NUL, a lone CR or a lone LF.
std::vector<std::string> DatabankLines(const std::string& bytes);

// A byte string as a JSON string literal, byte b as the code point U+00b.
std::string JsonText(const std::string& bytes);
// The bytes that a JSON string's code points (all below U+0100) stand for.
std::string BytesOf(const std::string& utf8);

}  // namespace cli_test

#endif  // KORVAN_TESTS_CLI_VEQ_MACHINE_H_
