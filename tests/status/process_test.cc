// The registry with real programs: a stand-in "Korvan" that registers when
// started, and a stand-in "Rarari" that shrinks the STATUS databank. These
// tests wait on the real clock, since a real process is what they wait for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "databank/store.h"
#include "files/file_access.h"
#include "platform/host_platform.h"
#include "scripted_platform.h"
#include "status/registry.h"
#include "test_machine.h"

namespace status {
namespace {

constexpr char kStatus[] = "C:\\Status\\STATUS";

class ProcessTest : public test_support::TestMachine {
 protected:
  ProcessTest() {
    platform::HostOptions options;
    options.drives_root = drives_root();
    options.program_dir = kProgramDirectory;
    options.environment = std::map<std::string, std::string>();
    real_ = std::make_unique<platform::HostPlatform>(std::move(options));
    scripted_ = std::make_unique<ScriptedPlatform>(*real_);
    store_ = std::make_unique<databank::Store>(*scripted_);
    files_ = std::make_unique<files::FileAccess>(*scripted_, *store_);
    registry_ = std::make_unique<Registry>(*scripted_, *store_, *files_);
    MakeFolder("C:\\Temp");
    WriteFile(databank::kLocator,
              "Temporary path=C:\\Temp\r\nSTATUS=C:\\Status\\STATUS\r\n");
  }

  // The Windows form of a built program, as the registry records paths.
  std::string ProgramPath(const std::string& host_path) {
    return real_->ToWindowsPath(host_path);
  }
  std::string Value(const std::string& key) {
    databank::Store other(platform());
    return other.Query(kStatus, key);
  }

  std::unique_ptr<platform::HostPlatform> real_;
  std::unique_ptr<ScriptedPlatform> scripted_;
  std::unique_ptr<databank::Store> store_;
  std::unique_ptr<files::FileAccess> files_;
  std::unique_ptr<Registry> registry_;
};

TEST_F(ProcessTest, EnsureRunningStartsKorvanAndWaitsForItsRegistration) {
  const std::string korvan = ProgramPath(FAKE_KORVAN);
  WriteFile(kStatus, "Korvan path=" + korvan + ".EXE\r\nKorvan running=No\r\n");
  registry_->EnsureRunning("Korvan", 4);
  EXPECT_EQ(Value("Korvan running"), "Yes");
  // Korvan wrote its own path: its directory, its name and ".EXE".
  EXPECT_EQ(Value("Korvan path"), korvan + ".EXE");
  EXPECT_EQ(Value("Korvan last login date").size(), 10u);
  ASSERT_EQ(scripted_->started().size(), 1u);
  EXPECT_EQ(scripted_->started()[0].path, korvan + ".EXE");
}

TEST_F(ProcessTest, AnOversizedDatabankWaitsUntilRarariHasShrunkIt) {
  const std::string rarari = ProgramPath(FAKE_RARARI);
  std::string lines = "Rarari path=" + rarari + "\r\nRarari running=No\r\n";
  WriteFile(kStatus, lines + "Filler=" + std::string(60000, 'x') + "\r\n");
  // The word to Rarari comes once the registry sleeps in its upkeep wait.
  scripted_->on_sleep = [this](std::chrono::milliseconds) {
    if (scripted_->last_sleep() == Bounds().poll_step &&
        !FileExists("C:\\Status\\rarari.go")) {
      WriteFile("C:\\Status\\rarari.go", "");
    }
  };
  registry_->StartStatusLog(false);
  registry_->RegisterApplication("Korvan World");

  ASSERT_EQ(scripted_->shown().size(), 1u);
  EXPECT_EQ(scripted_->shown()[0].title, "VEQ STATUS subsystem");
  ASSERT_EQ(scripted_->started().size(), 1u);
  EXPECT_EQ(scripted_->started()[0].show_code, 6);
  EXPECT_LT(ReadFile(kStatus).size(), 51200u);
  EXPECT_EQ(Value("Rarari running"), "No");
  EXPECT_EQ(Value("Korvan World running"), "Yes");
  const std::string log = ReadFile("C:\\Program\\STATUS.log");
  EXPECT_NE(log.find("| Problem. Starting Rarari program.\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("| Rarari program finnished.\r\n"), std::string::npos);
}

}  // namespace
}  // namespace status
