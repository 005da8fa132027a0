// veq on a network share (\\fileserver\games, the folder unc/fileserver/games
// of the drives folder, linked to where the share is mounted) and through a
// network drive (S:, linked to the same mount point).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "veq_machine.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

class NetworkPaths : public VeqMachine {
 protected:
  NetworkPaths() {
    fs::create_directories(Mount());
    fs::create_directories(drives_root() + "/unc/fileserver");
    fs::create_directory_symlink(Mount(),
                                 drives_root() + "/unc/fileserver/games");
    fs::create_directory_symlink(Mount(), drives_root() + "/s");
  }

  // Where this computer mounts the share.
  std::string Mount() const { return root() + "/mnt/games"; }

  std::string ReadHost(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    EXPECT_TRUE(in) << "no file " << host_path;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

void ExpectAnswers(const Outcome& outcome,
                   const std::vector<std::string>& answers) {
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Lines(outcome.out), answers);
}

// Relative names lie in the program's directory on the share: databanks,
// the logs and the default interface file, each once, never under a second
// copy of the directory or in the temporary directory.
TEST_F(NetworkPaths, AProgramDirectoryOnAShareHoldsRelativeNamesAndLogs) {
  const std::string bob = Mount() + "/Programs/Bob";
  fs::create_directories(bob);
  SetVariable("VEQ_PROGRAM_DIR", "\\\\fileserver\\games\\Programs\\Bob");
  const std::string dir = R"(\\\\fileserver\\games\\Programs\\Bob)";
  ExpectAnswers(
      Batch({
          R"(["StartDatabankLog",false])",
          R"(["StartFileLog",false])",
          R"(["Set","Notes","K","v"])",
          R"(["Query","Notes","K"])",
          R"(["Get","RunPath"])",
          R"(["ResolveFilePath","Trace.txt"])",
          R"(["WriteLogLine","Trace","hello"])",
          R"(["ReceiveMessage","Bob",0])",
          R"(["Query","C:\\FileLoc","Bob interface"])",
      }),
      {
          R"({"result":null,"args":[false]})",
          R"({"result":null,"args":[false]})",
          R"({"result":null,"args":["Notes","K","v"]})",
          R"({"result":"v","args":["Notes","K"]})",
          R"({"result":")" + dir + R"(","args":["RunPath"]})",
          R"({"result":")" + dir + R"(\\Trace.txt","args":["Trace.txt"]})",
          R"({"result":null,"args":["Trace","hello"]})",
          R"({"result":"","args":["Bob",0]})",
          R"({"result":")" + dir +
              R"(\\Bob.interface.POF","args":["C:\\FileLoc","Bob interface"]})",
      });
  EXPECT_EQ(ReadHost(bob + "/Notes"), "K=v\r\n");
  EXPECT_NE(ReadHost(bob + "/Trace.log").find("| hello\r\n"),
            std::string::npos);
  EXPECT_NE(ReadHost(bob + "/Database_IO.log").find("Query [K]"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(bob + "/ZEF_use.log"));

  // Another program hands Bob a message through the file on the share.
  ASSERT_EQ(
      Veq({"write-entry", "//fileserver/games/Programs/Bob/Bob.interface.POF",
           "SET SOURCE = Ann\r\nhello Bob"})
          .status,
      0);
  ExpectAnswers(Batch({R"(["ReceiveMessage","Bob",0])"}),
                {R"({"result":"hello Bob","args":["Bob",0]})"});
  EXPECT_FALSE(fs::exists(bob + "/fileserver"));
  EXPECT_FALSE(fs::exists(drives_root() + "/c/Temp/fileserver"));
}

TEST_F(NetworkPaths, AnUnmappedShareIsAnErrorNamingTheFolderToLink) {
  Outcome outcome = Veq({"write-entry", "\\\\nobody\\Share\\In.POF", "hello"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("the network share \\\\nobody\\Share is not "
                             "mapped: create the folder " +
                             drives_root() + "/unc/nobody/Share"),
            std::string::npos)
      << outcome.err;
  EXPECT_FALSE(fs::exists(drives_root() + "/unc/nobody"));
}

// A databank name without a drive letter is relative to the program's
// directory, whatever it begins with: the share is reached through S:.
TEST_F(NetworkPaths, DatabankNamesReachTheShareThroughADriveLetter) {
  ExpectAnswers(
      Batch({R"(["ResolveDatabankPath","\\\\fileserver\\games\\Town"])"}),
      {R"({"result":"C:\\Program\\\\\\fileserver\\games\\Town","args":[")"
       R"(\\\\fileserver\\games\\Town"]})"});
}

// Through the network drive S:, every method of Set works on the mounted
// folder, the temporary directory given as a host path in the mount is seen
// as S:\Temp, and rewrites leave no swap or staging file behind.
TEST_F(NetworkPaths, EveryWriteWorksThroughANetworkDrive) {
  fs::create_directories(Mount() + "/Korvan");
  fs::create_directories(Mount() + "/Temp");
  std::ofstream(Mount() + "/Korvan/Town.dbk", std::ios::binary)
      << "Gold=12\r\n";
  SetVariable("TEMP", Mount() + "/Temp");
  ExpectAnswers(
      Batch({
          R"(["Set","s:\\korvan\\TOWN.DBK","Food","7"])",
          R"(["Set","S:\\Korvan\\Town.dbk","Gold","99"])",
          R"(["Set","S:\\Korvan\\Town.dbk","Gold","1000"])",
          R"(["RemoveEntry","S:\\Korvan\\Town.dbk","Food"])",
          R"(["AppendSerial","S:\\Korvan\\Town.dbk","Item","Rope"])",
          R"(["Get","DatabankTempDir"])",
          R"(["AllocateSwap","S:\\Korvan\\Town.dbk"])",
      }),
      {
          R"({"result":null,"args":["s:\\korvan\\TOWN.DBK","Food","7"]})",
          R"({"result":null,"args":["S:\\Korvan\\Town.dbk","Gold","99"]})",
          R"({"result":null,"args":["S:\\Korvan\\Town.dbk","Gold","1000"]})",
          R"({"result":null,"args":["S:\\Korvan\\Town.dbk","Food"]})",
          R"({"result":null,"args":["S:\\Korvan\\Town.dbk","Item","Rope"]})",
          R"({"result":"S:\\Temp","args":["DatabankTempDir"]})",
          R"({"result":"S:\\Temp\\DSP.Korvan.Town.dbk.TMP","args":[")"
          R"(S:\\Korvan\\Town.dbk"]})",
      });
  EXPECT_EQ(ReadHost(Mount() + "/Korvan/Town.dbk"),
            "Gold=1000\r\nItem1=Rope\r\n");
  EXPECT_EQ(fs::directory_iterator(Mount() + "/Temp"),
            fs::directory_iterator());
  EXPECT_FALSE(fs::exists(Mount() + "/Korvan/DSP.Town.dbk.NEW"));
  EXPECT_TRUE(fs::is_symlink(drives_root() + "/s"));
}

}  // namespace
}  // namespace cli_test
