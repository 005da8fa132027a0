// A program that holds a databank's lock and is stopped (a debugger, a
// suspended laptop, a hung network client): every writer and reader beside
// it gives up after the platform's bound with an error naming the databank
// and the holder's process, writes nothing, and the log says so; a wait
// that the holder ends in time goes on; once the holder goes on, nothing
// of its own or of the others is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "databank/records.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "stopped_holder.h"
#include "test_machine.h"

namespace databank_test {
namespace {

using ::testing::HasSubstr;

constexpr char kBank[] = "C:\\Game\\Bank";
constexpr char kBankBytes[] = "Name=Anna\r\nItem1=a\r\n";

class StalledHolderTest : public test_support::TestMachine {
 protected:
  StalledHolderTest() {
    MakeFolder("C:\\Temp");
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
    WriteFile(kBank, kBankBytes);
    // A short bound keeps the test quick; the default is 7 seconds.
    SetEnvironment("VEQ_LOCK_WAIT", "0.3");
  }

  // Runs the operation, which must give up as busy, naming the databank and
  // the holder.
  void ExpectBusy(const char* what, const std::function<void()>& operation,
                  pid_t holder) {
    try {
      operation();
      ADD_FAILURE() << what << " did not give up";
    } catch (const platform::Error& error) {
      EXPECT_TRUE(error.busy()) << what << ": " << error.what();
      EXPECT_THAT(error.what(), HasSubstr(std::string("cannot lock ") + kBank))
          << what;
      EXPECT_THAT(error.what(), HasSubstr("still locked by process " +
                                          std::to_string(holder)))
          << what;
    }
  }
};

TEST_F(StalledHolderTest, WritersAndReadersGiveUpNamingTheDatabankAndHolder) {
  test_support::StoppedHolder holder(drives_root(), kBank);
  databank::Store store(platform());
  databank::Records records(store);
  files::FileAccess files(platform(), store);
  files::InterfaceFiles interface_files(platform(), files,
                                        [] { return "PC1"; });
  store.StartDatabankLog(false);
  std::string food = "5";
  std::string longer = "Annabella";
  const pid_t pid = holder.pid();
  ExpectBusy(
      "an append", [&] { store.Set(kBank, "Food", food); }, pid);
  ExpectBusy(
      "a rewrite", [&] { store.Set(kBank, "Name", longer); }, pid);
  ExpectBusy(
      "a removal", [&] { store.RemoveEntry(kBank, "Item1"); }, pid);
  ExpectBusy(
      "a read", [&] { store.Query(kBank, "Name"); }, pid);
  ExpectBusy(
      "a serial", [&] { records.AppendSerial(kBank, "Item", "b"); }, pid);
  ExpectBusy(
      "a search", [&] { records.FindEntry(kBank, "a"); }, pid);
  ExpectBusy(
      "an interface entry", [&] { interface_files.WriteEntry(kBank, "x"); },
      pid);
  ExpectBusy(
      "a line append", [&] { files.AppendLine(kBank, "a line"); }, pid);
  ExpectBusy(
      "a whole read", [&] { platform().ReadAll(kBank); }, pid);
  EXPECT_EQ(ReadFile(kBank), kBankBytes);
  EXPECT_THAT(ReadFile("C:\\Program\\Database_IO.log"),
              HasSubstr("| !!! Databank busy: cannot lock C:\\Game\\Bank: "
                        "still locked by process " +
                        std::to_string(pid)));

  ASSERT_TRUE(holder.Resume());
  store.Set(kBank, "Food", food);
  store.Set(kBank, "Name", longer);
  records.AppendSerial(kBank, "Item", "b");
  databank::Store fresh(platform());
  EXPECT_EQ(fresh.Query(kBank, "Holder"), "kept");
  EXPECT_EQ(fresh.Query(kBank, "Food"), "5");
  EXPECT_EQ(fresh.Query(kBank, "Name"), "Annabella");
  EXPECT_EQ(fresh.Query(kBank, "Item2"), "b");
}

// A holder that goes on while a writer waits, within the bound: the writer
// gets the lock (the wait polls; it does not sleep through the release) and
// writes after the holder's line.
TEST_F(StalledHolderTest, AWaitTheHolderEndsInTimeGoesOn) {
  SetEnvironment("VEQ_LOCK_WAIT", "60");
  test_support::StoppedHolder holder(drives_root(), kBank);
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(holder.Resume());
  });
  databank::Store store(platform());
  std::string food = "5";
  store.Set(kBank, "Food", food);
  resume.join();
  EXPECT_EQ(ReadFile(kBank), std::string(kBankBytes) +
                                 test_support::StoppedHolder::kLine +
                                 "Food=5\r\n");
}

}  // namespace
}  // namespace databank_test
