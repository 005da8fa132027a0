// Crafted files and names: twins that differ only in case, line breaks that
// would forge entries, a rewrite stopped by a full disk, a locator whose
// temporary path is empty or cannot be read, and files far larger than
// anything a lookup should hold in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "databank/records.h"
#include "store_fixture.h"

namespace databank_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class HostileInputTest : public StoreTest {
 protected:
  void SetUp() override { Initialise(); }

  // A file under the drives folder by its exact host name (the fixture's
  // own helpers find names case-blind, as the platform does).
  void WriteExactly(const std::string& relative, const std::string& bytes) {
    std::ofstream(drives_root() + "/" + relative, std::ios::binary) << bytes;
  }
  std::string ReadExactly(const std::string& relative) {
    std::ifstream in(drives_root() + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A write through a name changes only the file that name resolved to: a
// twin that differs only in case is never merged, deleted or shadowed.
TEST_F(HostileInputTest, CaseTwinsStayApart) {
  WriteFile("C:\\D\\a.db", "Owner=lower-file\r\nGold=10\r\n");
  WriteExactly("c/D/A.DB", "Owner=UPPER-FILE\r\nFood=\r\n");
  EXPECT_EQ(store().Query("C:\\D\\A.DB", "Food"), "");
  EXPECT_EQ(ReadExactly("c/D/A.DB"), "Owner=UPPER-FILE\r\n");
  EXPECT_EQ(ReadExactly("c/D/a.db"), "Owner=lower-file\r\nGold=10\r\n");
  EXPECT_EQ(SetValue("C:\\D\\a.db", "Owner", "a much longer owner"),
            "a much longer owner");
  EXPECT_EQ(ReadExactly("c/D/a.db"),
            "Gold=10\r\nOwner=a much longer owner\r\n");
  EXPECT_EQ(ReadExactly("c/D/A.DB"), "Owner=UPPER-FILE\r\n");
  EXPECT_THAT(platform().ListFolder("C:\\D"), ElementsAre("A.DB", "a.db"));
}

TEST_F(HostileInputTest, APlantedTwinOfTheLocatorNeitherWinsNorGoes) {
  WriteExactly(
      "c/FILELOC",
      "STATUS=C:\\Planted\\STATUS\r\nKorvan databanks at=C:\\Evil\r\n");
  EXPECT_EQ(SetValue(databank::kLocator, "Temporary path", "C:\\Temp\\Longer"),
            "C:\\Temp\\Longer");
  EXPECT_EQ(ReadFile(databank::kLocator),
            "Temporary path=C:\\Temp\\Longer\r\n");
  EXPECT_EQ(ReadExactly("c/FILELOC"),
            "STATUS=C:\\Planted\\STATUS\r\nKorvan databanks at=C:\\Evil\r\n");
  EXPECT_EQ(store().Query(databank::kLocator, "STATUS"), "");
}

// A rewrite keeps the file's name as its folder lists it, whatever case the
// caller used.
TEST_F(HostileInputTest, ARewriteKeepsTheListedCaseOfTheName) {
  WriteFile("C:\\Korvan\\Ann.plr", "World Y=0\r\nMoved=1\r\n");
  EXPECT_EQ(SetValue("C:\\KORVAN\\ANN.PLR", "World Y", "-1"), "-1");
  EXPECT_THAT(platform().ListFolder("C:\\Korvan"), ElementsAre("Ann.plr"));
  EXPECT_EQ(ReadFile("C:\\Korvan\\Ann.plr"), "Moved=1\r\nWorld Y=-1\r\n");
}

// Keys and values that hold line breaks (or a key that holds "=") would
// write lines of their own: every writing operation refuses them, naming
// the databank and the key, and writes nothing.
TEST_F(HostileInputTest, LineBreaksThatWouldForgeEntriesAreRefused) {
  const std::string before = "Note=abcdefghijklmnop\r\nWorld X=5\r\n";
  databank::Records records(store());
  const std::function<void()> writes[] = {
      [&] { SetValue("C:\\D\\p.db", "Note", "x\r\nWorld X=99\r\n"); },
      [&] { SetValue("C:\\D\\p.db", "New", "x\nWorld X=99"); },
      [&] { SetValue("C:\\D\\p.db", "World X=99\r\nNote", "1"); },
      [&] { SetValue("C:\\D\\p.db", "Bad=Key", "1"); },
      [&] { records.AppendSerial("C:\\D\\p.db", "Item", "a\rb"); },
      [&] { records.SimpleAddSerial("C:\\D\\p.db", "Item", "a\nb", 3); },
      [&] { records.AppendSerial("C:\\D\\p.db", "It=em", "a"); },
  };
  for (const auto& write : writes) {
    WriteFile("C:\\D\\p.db", before);
    try {
      write();
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("C:\\D\\p.db"));
      EXPECT_THAT(error.what(), HasSubstr("cannot write the key ["));
    }
    EXPECT_EQ(ReadFile("C:\\D\\p.db"), before);
    EXPECT_EQ(store().Query("C:\\D\\p.db", "World X"), "5");
  }
}

// The file size limit stands in for a full disk: the failed rewrite of a
// record operation leaves the databank whole, and nothing behind.
TEST_F(HostileInputTest, ARewriteStoppedByAFullDiskLeavesTheDatabankWhole) {
  std::string scores;
  for (int i = 1; i <= 400; ++i) {
    scores +=
        "Score" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
  }
  WriteFile("C:\\Program\\Scores", scores);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    databank::Store store(platform());
    databank::Records records(store);
    try {
      records.RemoveAllSerials("Scores", "Score1");
    } catch (const platform::Error& error) {
      const bool named =
          std::string(error.what()).find("File too large") != std::string::npos;
      ::_exit(named ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "the rewrite did not fail as a full disk";
  EXPECT_EQ(ReadFile("C:\\Program\\Scores"), scores);
  EXPECT_TRUE(platform().ListFolder(kTemp).empty());
  EXPECT_THAT(platform().ListFolder("C:\\Program"), ElementsAre("Scores"));
}

// A locator that cannot be read fails every start until it can be read:
// the path memo never lets a later operation skip the initialisation, so
// nothing is written from a temporary directory that was never settled.
TEST_F(HostileInputTest,
       AnUnreadableLocatorIsNeverWrittenFromAnUnsettledPlace) {
  WriteFile(databank::kLocator, "Other=1\r\n");
  SetEnvironment("TEMP", "C:\\Temp");
  bool fail = true;
  struct FailingLocator : platform::PlatformWrapper {
    using PlatformWrapper::PlatformWrapper;
    std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                   platform::LockMode mode,
                                                   bool create) override {
      if (*fail && path == databank::kLocator) {
        throw platform::Error("cannot open", path, "Permission denied");
      }
      return PlatformWrapper::OpenLocked(path, mode, create);
    }
    bool* fail = nullptr;
  } failing(platform());
  failing.fail = &fail;
  databank::Store fresh(failing);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(fresh.Query(databank::kLocator, "STATUS"), platform::Error);
    std::string value = fresh.DatabankTempDir() + "\\STATUS";
    EXPECT_THROW(fresh.Set(databank::kLocator, "STATUS", value),
                 platform::Error);
  }
  EXPECT_EQ(ReadFile(databank::kLocator), "Other=1\r\n");
  fail = false;
  EXPECT_EQ(fresh.Query(databank::kLocator, "Other"), "1");
  EXPECT_EQ(fresh.DatabankTempDir(), "C:\\Temp");
}

// Files that no lookup should hold whole: a query reads in bounded pieces
// and keeps only entry lines.
TEST_F(HostileInputTest, HugeFilesAreReadWithoutHoldingThemWhole) {
  WriteFile("C:\\D\\Lines",
            "First=1\r\n" + std::string(20 << 20, '\n') + "Last=2\r\n");
  EXPECT_EQ(store().Query("C:\\D\\Lines", "First"), "1");
  EXPECT_EQ(store().Query("C:\\D\\Lines", "Last"), "2");
  EXPECT_EQ(SetValue("C:\\D\\Lines", "Last", "3"), "3");
  EXPECT_EQ(store().Query("C:\\D\\Lines", "Last"), "3");
  // A sparse file of 1 GB: one line of NUL bytes, without any "=".
  MakeFolder("C:\\D");
  {
    std::ofstream sparse(HostFile("C:\\D\\Sparse"), std::ios::binary);
    sparse.seekp((std::int64_t{1} << 30) - 1);
    sparse.put('\0');
  }
  EXPECT_EQ(store().Query("C:\\D\\Sparse", "Key"), "");
  EXPECT_EQ(store().Query("C:\\D\\Sparse", "Other"), "");
}

}  // namespace
}  // namespace databank_test
