// Names that find the right file: characters beyond ASCII in either encoding
// (Windows-1252 from a Windows program's texts, UTF-8 from a terminal and
// the host's names), matched case-blind character by character, and server
// folders that differ only in case. Every case runs with the folders watched
// and with the plain checks, each path asked twice so that the memo answers.
#include "text/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/host_platform.h"
#include "test_machine.h"
#include "text/text.h"

namespace platform_test {
namespace {

namespace fs = std::filesystem;

class NamesOnHostTest : public test_support::TestMachine,
                        public ::testing::WithParamInterface<bool> {
 protected:
  NamesOnHostTest() {
    platform::HostOptions options;
    options.drives_root = drives_root();
    options.program_dir = kProgramDirectory;
    options.environment = std::map<std::string, std::string>();
    options.watch_folders = GetParam();
    host_ = std::make_unique<platform::HostPlatform>(std::move(options));
  }

  platform::HostPlatform& host() { return *host_; }

  // Writes a file by its host name below the drives folder.
  void OnHost(const std::string& relative, const std::string& bytes) {
    const fs::path path = drives_root() + "/" + relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Host(const std::string& relative) {
    std::ifstream in(drives_root() + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What the platform reads at a path, asked twice (the second time the
  // memo answers when it can); "" when there is no file.
  std::string Read(const std::string& windows) {
    if (!host().Stat(windows).exists) return "";
    std::string first = host().ReadAll(windows);
    EXPECT_TRUE(host().Stat(windows).exists) << windows;
    EXPECT_EQ(host().ReadAll(windows), first) << windows;
    return first;
  }

 private:
  std::unique_ptr<platform::HostPlatform> host_;
};

TEST_P(NamesOnHostTest, NamesThatDifferInAContinuationByteNeverMeet) {
  struct Case {
    const char* there;  // the host's file
    const char* asked;  // another name whose bytes upper-case alike
  };
  const Case cases[] = {
      {"\xD0\x9A.db", "\xD0\x8A.db"},          // К, Њ
      {"\xE4\xB8\x9A.db", "\xE4\xB8\x8A.db"},  // 业, 上
      {"\xD0\x9C.db", "\xD0\x8C.db"},          // М, Ќ
      {"\xC5\x9E.db", "\xC5\x8E.db"},          // Ş, Ŏ
  };
  for (const Case& c : cases) {
    const std::string there = std::string("c/Korvan/") + c.there;
    OnHost(there, "Owner=Ka\r\n");
    const std::string asked = std::string("C:\\Korvan\\") + c.asked;
    EXPECT_FALSE(host().Stat(asked).exists) << c.asked;
    EXPECT_FALSE(host().ListedName(asked)) << c.asked;
    host().WriteAll(asked, "Owner=Nje\r\n");
    EXPECT_EQ(Host(there), "Owner=Ka\r\n") << c.there;
    EXPECT_EQ(Host(std::string("c/Korvan/") + c.asked), "Owner=Nje\r\n");
    EXPECT_EQ(Read(asked), "Owner=Nje\r\n");
  }
}

TEST_P(NamesOnHostTest, AWindowsProgramsNamesFindTheShareFilesNamedInUtf8) {
  OnHost("c/Korvan/Bj\xC3\xB6rn.plr", "Side=North\r\n");
  OnHost("c/\xC3\x86r\xC3\xB8/Land.lnd", "Land=Hills\r\n");
  const std::pair<const char*, const char*> cases[] = {
      // Windows-1252, as a Windows program's databank names them.
      {"C:\\Korvan\\Bj\xF6rn.plr", "Side=North\r\n"},
      {"C:\\KORVAN\\BJ\xD6RN.PLR", "Side=North\r\n"},
      {"C:\\\xC6r\xF8\\Land.lnd", "Land=Hills\r\n"},
      {"C:\\\xE6R\xD8\\LAND.LND", "Land=Hills\r\n"},
      // UTF-8, as a user types them.
      {"C:\\Korvan\\Bj\xC3\xB6rn.plr", "Side=North\r\n"},
      {"C:\\korvan\\BJ\xC3\x96RN.plr", "Side=North\r\n"},
      {"C:\\\xC3\xA6r\xC3\xB8\\land.lnd", "Land=Hills\r\n"},
  };
  for (const auto& [windows, content] : cases) {
    EXPECT_EQ(Read(windows), content) << windows;
  }
  // Names go back to the texts in Windows-1252.
  EXPECT_EQ(host().ListedName("C:\\KORVAN\\BJ\xC3\x96RN.PLR"), "Bj\xF6rn.plr");
  EXPECT_EQ(host().ListFolder("C:\\Korvan"),
            std::vector<std::string>{"Bj\xF6rn.plr"});
  EXPECT_EQ(host().ToWindowsPath(drives_root() + "/c/\xC3\x86r\xC3\xB8"),
            "C:\\\xC6r\xF8");
  // A new file is named in UTF-8 whichever way its name came.
  host().WriteAll("C:\\Korvan\\\xC5rsa.plr", "x");
  EXPECT_TRUE(fs::exists(drives_root() + "/c/Korvan/\xC3\x85rsa.plr"));
  EXPECT_EQ(Read("C:\\Korvan\\\xC3\xA5RSA.PLR"), "x");
}

TEST_P(NamesOnHostTest, EveryWindows1252LetterFindsItsOtherCase) {
  // One file per small letter, named in UTF-8; asked by its capital in
  // Windows-1252 and in UTF-8, and the other way round.
  for (int small = 0x61; small <= 0xFF; ++small) {
    const auto lower = static_cast<unsigned char>(small);
    const unsigned char upper = text::UpperCaseByte(lower);
    if (upper == lower) continue;
    const std::string name = std::string("x") + char(lower);
    OnHost("c/Pairs/" + text::HostName(name) + ".plr", name);
  }
  for (int small = 0x61; small <= 0xFF; ++small) {
    const auto lower = static_cast<unsigned char>(small);
    const unsigned char upper = text::UpperCaseByte(lower);
    if (upper == lower) continue;
    const std::string expected = std::string("x") + char(lower);
    const std::string capital = std::string("X") + char(upper) + ".PLR";
    EXPECT_EQ(Read("C:\\PAIRS\\" + capital), expected) << std::hex << small;
    EXPECT_EQ(Read("C:\\pairs\\" + text::HostName(capital)), expected)
        << std::hex << small;
  }
}

TEST_P(NamesOnHostTest, AHostNameInWindows1252BytesIsFoundByItsCharacters) {
  // Written by a program that names files in its own code page.
  OnHost("c/Old/Sp\xE9l.plr", "legacy");
  EXPECT_EQ(Read("C:\\Old\\Sp\xE9l.plr"), "legacy");
  EXPECT_EQ(Read("C:\\OLD\\SP\xC3\x89L.PLR"), "legacy");
  EXPECT_EQ(host().ListedName("C:\\Old\\Sp\xC3\xA9l.plr"), "Sp\xE9l.plr");
}

TEST_P(NamesOnHostTest, EachShareIsFoundUnderWhicheverServerTwinHoldsIt) {
  OnHost("unc/srv/share/a.txt", "lower server");
  OnHost("unc/Srv/SHARE2/a.txt", "upper server");
  EXPECT_EQ(Read("\\\\srv\\share2\\a.txt"), "upper server");
  EXPECT_EQ(Read("\\\\SRV\\share\\a.txt"), "lower server");
  EXPECT_EQ(Read("\\\\Srv\\Share\\A.TXT"), "lower server");
  EXPECT_EQ(Read("\\\\srv\\SHARE2\\A.txt"), "upper server");
  // The server's very name holds the share when both twins do.
  OnHost("unc/Srv/share/a.txt", "both");
  EXPECT_EQ(Read("\\\\Srv\\share\\a.txt"), "both");
  EXPECT_EQ(Read("\\\\srv\\share\\a.txt"), "lower server");
  EXPECT_THROW(host().Stat("\\\\srv\\share3\\a.txt"), platform::Error);
}

INSTANTIATE_TEST_SUITE_P(Watched, NamesOnHostTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Plain, NamesOnHostTest, ::testing::Values(false));

}  // namespace
}  // namespace platform_test
