// demo-world stopped at several points of its run (SIGKILL, SIGTERM) and run
// again: the second run finishes the world, byte for byte the world of an
// uninterrupted run; never does a half-made world block the next run, and a
// folder of the user's is still never written over.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "child_process.h"
#include "databank/store.h"
#include "demo/demo_world.h"
#include "test_machine.h"
#include "text/text.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

class DemoWorldInterruptedTest : public test_support::TestMachine {
 protected:
  // Starts demo-world on the drives folder `drives`.
  std::unique_ptr<test_support::ChildProcess> StartDemoWorld(
      const std::string& drives) {
    test_support::ChildProcess::Options options;
    options.environment = {{"VEQ_DRIVES", drives},
                           {"VEQ_PROGRAM_DIR", root()},
                           {"VEQ", std::nullopt},
                           {"TEMP", std::nullopt},
                           {"TMP", std::nullopt}};
    options.output_file = root() + "/demo-world.txt";
    return std::make_unique<test_support::ChildProcess>(DEMO_WORLD, options);
  }
  std::string Output() {
    std::ifstream in(root() + "/demo-world.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)),
                       std::istreambuf_iterator<char>());
  }
  // Every file under `folder`, by its path inside it, with its bytes.
  static std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[fs::relative(entry.path(), folder).string()] =
          std::string((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
    }
    return files;
  }
  static std::string Value(const std::string& drives,
                           const std::string& databank,
                           const std::string& key) {
    platform::HostOptions options;
    options.drives_root = drives;
    options.environment = std::map<std::string, std::string>();
    platform::HostPlatform host(std::move(options));
    databank::Store store(host);
    return store.Query(databank, key);
  }
};

TEST_F(DemoWorldInterruptedTest, AWorldStoppedAnywhereIsFinishedByTheNextRun) {
  const std::string reference = root() + "/reference";
  {
    auto whole = StartDemoWorld(reference);
    ASSERT_EQ(whole->AwaitExit(), 0) << Output();
  }
  const std::map<std::string, std::string> world =
      Files(reference + "/c/Korvan");
  ASSERT_GT(world.size(), 20u);
  ASSERT_EQ(world.count("demo-world.unfinished"), 0u);

  // Each point is where the run stands once the file has appeared ("" at
  // once); the stop falls a little after it.
  const struct {
    const char* seen;
    int signal;
  } cases[] = {
      {"", SIGKILL},
      {"c/FileLoc", SIGKILL},
      {"c/Korvan", SIGKILL},
      {"c/Korvan/demo-world.unfinished", SIGKILL},
      {"c/Korvan/Art/Snow.bmp", SIGKILL},
      {"c/Korvan/Horse.trv", SIGKILL},
      {"c/Korvan/Korvan.wld", SIGKILL},
      {"c/Korvan/Korvan.wld", SIGTERM},
      {"c/Korvan/Ann.plr", SIGKILL},
      {"c/Korvan/People", SIGKILL},
      {"c/Korvan/People", SIGTERM},
  };
  const std::string drives = root() + "/runs";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seen) + " " + strsignal(c.signal));
    fs::remove_all(drives);
    {
      auto run = StartDemoWorld(drives);
      test_support::AwaitText(
          [&] { return fs::exists(drives + "/" + c.seen) ? "seen" : ""; },
          [](const std::string& seen) { return !seen.empty(); });
      run->Signal(c.signal);
      run->AwaitExit();
    }
    auto again = StartDemoWorld(drives);
    ASSERT_EQ(again->AwaitExit(), 0) << Output();
    EXPECT_EQ(Files(drives + "/c/Korvan"), world);
    EXPECT_EQ(Value(drives, "C:\\FileLoc", "Korvan databanks at"),
              "C:\\Korvan");
    EXPECT_EQ(Value(drives, "C:\\FileLoc", "Temporary path"), "C:\\Temp");
    EXPECT_EQ(Value(drives, "C:\\Temp\\STATUS", "Korvan path"),
              Value(reference, "C:\\Temp\\STATUS", "Korvan path"));
  }
}

TEST_F(DemoWorldInterruptedTest, AFolderWithoutTheMarkIsStillTheUsers) {
  const std::string drives = root() + "/runs";
  fs::create_directories(drives + "/c/Korvan");
  { std::ofstream(drives + "/c/Korvan/Mine.plr") << "World=C:\\Mine\r\n"; }
  auto run = StartDemoWorld(drives);
  EXPECT_EQ(run->AwaitExit(), 1);
  EXPECT_TRUE(text::Contains(Output(),
                             "C:\\Korvan exists but C:\\FileLoc "
                             "names no world; not writing over it."))
      << Output();
  const std::map<std::string, std::string> mine = {
      {"Mine.plr", "World=C:\\Mine\r\n"}};
  EXPECT_EQ(Files(drives + "/c/Korvan"), mine);
}

}  // namespace
}  // namespace demo
