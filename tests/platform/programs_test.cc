// Starting programs, message boxes and pending events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/platform_wrapper.h"
#include "test_machine.h"

namespace {

using test_support::TestMachine;

// Puts shell scripts on the Windows drives, starts them through the platform and waits for the
// file each one leaves behind.
class ProgramsTest : public TestMachine {
 protected:
  // Writes a shell script that leaves a file (with the drives folder it was
  // given and its working directory) behind.
  void WriteScript(const std::string& windows_path,
                   const std::string& touched_windows_path) {
    // The script writes VEQ_DRIVES into a .tmp file and then moves it into place, so WaitFor never
    // sees the file while it is still empty.
    WriteFile(windows_path, "#!/bin/sh\necho \"$VEQ_DRIVES\" > '" +
                                HostFile(touched_windows_path) + ".tmp'\n" +
                                "mv '" + HostFile(touched_windows_path) +
                                ".tmp' '" + HostFile(touched_windows_path) +
                                "'\n");
    // Mode 0755 makes the script executable on the host.
    ASSERT_EQ(::chmod(HostFile(windows_path).c_str(), 0755), 0);
  }

  // Waits for a file the started program writes; the bound only keeps a
  // broken program from hanging the test.
  bool WaitFor(const std::string& windows_path) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      // Polls every 10 ms until the file appears or 20 seconds pass.
      if (FileExists(windows_path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// The started program sees VEQ_DRIVES set to this platform's drives folder, and the path is
// matched without regard to case.
TEST_F(ProgramsTest, StartsAProgramDetachedWithTheSameDrives) {
  WriteScript("C:\\Games\\korvan", "C:\\Games\\started");
  platform().StartProgram("c:\\GAMES\\korvan", 4);
  ASSERT_TRUE(WaitFor("C:\\Games\\started"));
  EXPECT_EQ(ReadFile("C:\\Games\\started"), drives_root() + "\n");
}

// Korvan.exe is asked for but only Korvan exists, so the name without .exe is started.
TEST_F(ProgramsTest, TriesTheNameWithoutExe) {
  WriteScript("C:\\Games\\Korvan", "C:\\Games\\started");
  platform().StartProgram("C:\\Games\\Korvan.exe", 6);
  EXPECT_TRUE(WaitFor("C:\\Games\\started"));
}

TEST_F(ProgramsTest, StartsAProgramOnANetworkShare) {
  std::filesystem::create_directories(drives_root() + "/unc/fileserver/games");
  WriteScript("\\\\fileserver\\games\\Korvan\\korvan",
              "\\\\fileserver\\games\\Korvan\\started");
  // The share path is given with slashes and in other cases, and must still reach the script on
  // the share.
  platform().StartProgram("//FILESERVER/Games/korvan/Korvan.exe", 4);
  EXPECT_TRUE(WaitFor("\\\\fileserver\\games\\Korvan\\started"));
}

// When both names exist, the .EXE file is started and the bare name is not.
TEST_F(ProgramsTest, PrefersAFileThatEndsInExe) {
  WriteScript("C:\\Games\\Korvan.EXE", "C:\\Games\\with");
  WriteScript("C:\\Games\\Korvan", "C:\\Games\\without");
  platform().StartProgram("C:\\Games\\Korvan.EXE", 4);
  EXPECT_TRUE(WaitFor("C:\\Games\\with"));
  EXPECT_FALSE(FileExists("C:\\Games\\without"));
}

// Each failure is an Error whose message names the path as given and the reason: missing, not
// executable, a folder, or a file the system cannot run.
TEST_F(ProgramsTest, NamesThePathOfWhatCannotBeStarted) {
  WriteFile("C:\\Games\\plain", "not a program");
  MakeFolder("C:\\Games\\Folder");
  WriteFile("C:\\Games\\broken",
            "\x7F"
            "ELF garbage");
  // Made executable so that the start gets as far as exec, whose format error then shows in the
  // message.
  ASSERT_EQ(::chmod(HostFile("C:\\Games\\broken").c_str(), 0755), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Games\\none.exe",
       "cannot start C:\\Games\\none.exe: No such file or directory"},
      {"C:\\Games\\plain",
       "cannot start C:\\Games\\plain: not an executable program"},
      {"C:\\Games\\Folder",
       "cannot start C:\\Games\\Folder: is a folder, not a file"},
      {"C:\\Games\\broken",
       "cannot start C:\\Games\\broken: Exec format error"},
  };
  for (const auto& [path, message] : cases) {
    try {
      platform().StartProgram(path, 4);
      ADD_FAILURE() << "started " << path;
    } catch (const platform::Error& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

// Records calls in place of a real interaction: each box is appended as title|text, and each
// event-processing call is counted.
class RecordingInteraction : public platform::Interaction {
 public:
  void MessageBox(const std::string& title, const std::string& text) override {
    shown += title + "|" + text;
  }
  void ProcessPendingEvents() override { ++processed; }
  std::string shown;
  int processed = 0;
};

// With no interaction set, a message box goes to standard error as "title: text". Once one is set,
// both the box and the event processing go to it instead.
TEST_F(ProgramsTest, MessageBoxesGoToTheInteractionOrStandardError) {
  testing::internal::CaptureStderr();
  platform().MessageBox("Korvan", "No STATUS");
  platform().ProcessPendingEvents();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Korvan: No STATUS\n");

  RecordingInteraction interaction;
  platform().SetInteraction(&interaction);
  platform().MessageBox("Title", "Text");
  platform().ProcessPendingEvents();
  platform().SetInteraction(nullptr);
  EXPECT_EQ(interaction.shown, "Title|Text");
  EXPECT_EQ(interaction.processed, 1);
}

// A PlatformWrapper subclass overrides Rename and forwards every other call. The second rename
// throws before forwarding, so the file stays at C:\b.
TEST_F(ProgramsTest, WrapperForwardsAndLetsOneCallFail) {
  class FailSecondRename : public platform::PlatformWrapper {
   public:
    using PlatformWrapper::PlatformWrapper;
    void Rename(const std::string& from, const std::string& to) override {
      if (++renames_ == 2) throw platform::Error("injected");
      PlatformWrapper::Rename(from, to);
    }

   private:
    int renames_ = 0;
  };
  FailSecondRename wrapper(platform());
  wrapper.WriteAll("C:\\a", "x");
  wrapper.Rename("C:\\a", "C:\\b");
  EXPECT_THROW(wrapper.Rename("C:\\b", "C:\\c"), platform::Error);
  EXPECT_EQ(wrapper.ReadAll("C:\\b"), "x");
  EXPECT_EQ(wrapper.ProgramDirectory(), "C:\\Program");
  EXPECT_EQ(wrapper.Now().second, 27);
}

}  // namespace
