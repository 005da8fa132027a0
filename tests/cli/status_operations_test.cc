// The STATUS operations from the shell: a shell script registers itself as
// docs/veq.md shows, and another veq process starts it and waits for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "veq_machine.h"

namespace cli_test {
namespace {

using StatusOperations = VeqMachine;

// The script of docs/veq.md, with veq named by its full path; its work is to
// wait (30 s at most) for the file "stop" beside it.
std::string Script() {
  const std::string veq = VEQ_EXECUTABLE;
  return "#!/bin/sh\n"
         "app=\"Nightly report\"\n" +
         veq + " RegisterApplication \"$app\" || exit 1\n" + "status=$(" + veq +
         " Query 'C:\\FileLoc' STATUS)\n" + veq +
         " Set \"$status\" \"$app path\" \"Z:$(realpath \"$0\" | tr / "
         "'\\\\')\"\n"
         "trap '" +
         veq +
         " UnregisterApplication \"$app\"' EXIT\n"
         "trap 'exit 1' HUP INT TERM\n"
         "n=0\n"
         "while [ ! -e \"$(dirname \"$0\")/stop\" ] && [ $n -lt 600 ]; do\n"
         "  sleep 0.05; n=$((n + 1))\n"
         "done\n";
}

TEST_F(StatusOperations, AScriptRegistersItselfAndIsStartedByEnsureRunning) {
  WriteFile("C:\\Bin\\nightly-report", Script());
  ASSERT_EQ(::chmod(HostFile("C:\\Bin\\nightly-report").c_str(), 0755), 0);
  const std::string script_path = "Z:" + HostFile("C:\\Bin\\nightly-report");
  std::string expected_path;
  for (char c : script_path) expected_path += c == '/' ? '\\' : c;

  // Not installed yet: nothing is started.
  Outcome absent = Veq({"EnsureRunning", "Nightly report", "4"});
  EXPECT_EQ(absent.status, 0) << absent.err;
  EXPECT_EQ(Veq({"IsInstalled", "Nightly report"}).out, "False\n");

  // Installed: its path recorded, as its first run or an installer does.
  Outcome status = Veq({"Query", "C:\\FileLoc", "STATUS"});
  ASSERT_EQ(status.status, 0) << status.err;
  ASSERT_EQ(Veq({"Set", Lines(status.out).at(0), "Nightly report path",
                 expected_path})
                .status,
            0);

  // Started through the registry, it registers and runs until told to stop.
  Outcome started = Veq({"EnsureRunning", "Nightly report", "4"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(Veq({"IsRunning", "Nightly report"}).out, "True\n");
  // Its registration recorded veq's path for a moment, then its own.
  std::string path;
  for (int check = 0; check < 600 && path != expected_path + "\n"; ++check) {
    path = Veq({"GetRunPath", "Nightly report"}).out;
  }
  EXPECT_EQ(path, expected_path + "\n");

  WriteFile("C:\\Bin\\stop", "");
  std::string running = "True\n";
  for (int check = 0; check < 600 && running == "True\n"; ++check) {
    running = Veq({"IsRunning", "Nightly report"}).out;
  }
  EXPECT_EQ(running, "False\n");
}

}  // namespace
}  // namespace cli_test
