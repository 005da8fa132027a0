// Databanks that are symbolic links (relative, absolute, chained, to
// another file system) under every write method: the link stays a link and
// its final target holds the new version, so every name of the databank
// sees it; a link that leads nowhere is an error naming the databank and
// never becomes a file. And names that are no databank at all (a folder, a
// pipe, a device) are errors for reads and deletions as for writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "databank/records.h"
#include "databank/store.h"
#include "test_machine.h"

namespace databank_test {
namespace {

using ::testing::HasSubstr;

// The databank's name. In the link tests it is the link itself, never its target.
constexpr char kBank[] = "C:\\Game\\Bank";
// Every method below has a key to act on: a blank Empty line for the cleaning query and two Item
// serials.
constexpr char kBankBytes[] =
    "Name=Anna\r\nCode=ABCD\r\nEmpty=\r\nItem1=a\r\nItem2=b\r\n";

// A named write, and one key with the value a query should give afterwards.
struct Method {
  const char* name;
  std::function<void(databank::Store&, databank::Records&)> write;
  const char* key;    // a key the write changed ...
  const char* value;  // ... and its value afterwards ("" when removed)
};

std::vector<Method> Methods() {
  // Food is absent, so it is appended. WXYZ has the length of ABCD, so the value fits where it
  // stands, while Annabella is longer than the old value. Removing serial "a" moves "b" up to
  // Item1. Creating an existing databank leaves the INTERNAL FLAG entry.
  return {
      {"append",
       [](databank::Store& s, databank::Records&) {
         std::string v = "5";
         s.Set(kBank, "Food", v);
       },
       "Food", "5"},
      {"inscription",
       [](databank::Store& s, databank::Records&) {
         std::string v = "WXYZ";
         s.Set(kBank, "Code", v);
       },
       "Code", "WXYZ"},
      {"rewrite",
       [](databank::Store& s, databank::Records&) {
         std::string v = "Annabella";
         s.Set(kBank, "Name", v);
       },
       "Name", "Annabella"},
      {"removal",
       [](databank::Store& s, databank::Records&) {
         s.RemoveEntry(kBank, "Name");
       },
       "Name", ""},
      {"query that cleans",
       [](databank::Store& s, databank::Records&) { s.Query(kBank, "Empty"); },
       "Item1", "a"},
      {"append serial",
       [](databank::Store&, databank::Records& r) {
         r.AppendSerial(kBank, "Item", "c");
       },
       "Item3", "c"},
      {"remove serial",
       [](databank::Store&, databank::Records& r) {
         r.RemoveSerial(kBank, "Item", "a");
       },
       "Item1", "b"},
      {"remove all serials",
       [](databank::Store&, databank::Records& r) {
         r.RemoveAllSerials(kBank, "Item");
       },
       "Item1", ""},
      {"create databank",
       [](databank::Store&, databank::Records& r) { r.CreateDatabank(kBank); },
       "INTERNAL FLAG", "EXISTS!"},
  };
}

class LinksTest : public test_support::TestMachine {
 protected:
  LinksTest() {
    // The locator names C:\Temp in advance, so every store takes its temporary directory from
    // there and not from the environment.
    MakeFolder("C:\\Temp");
    MakeFolder("C:\\Game\\Real");
    WriteFile(databank::kLocator, "Temporary path=C:\\Temp\r\n");
  }
  ~LinksTest() override {
    if (!shm_.empty()) std::filesystem::remove_all(shm_);
  }

  // A folder of its own on /dev/shm (another file system than the test's
  // drives, where the host has one); empty when there is none.
  std::string SharedMemoryFolder() {
    // mkdtemp fills in the X's in place. If it fails, shm_ stays empty and the other-file-system
    // case is left out.
    if (shm_.empty()) {
      std::string pattern = "/dev/shm/korvan-links-XXXXXX";
      if (::mkdtemp(pattern.data()) != nullptr) shm_ = pattern;
    }
    return shm_;
  }

  struct Link {
    const char* kind;
    std::string target;  // host path of the final target
    std::string target_windows;
    std::function<void()> make;  // makes the link(s) at kBank
  };

  std::vector<Link> Links() {
    const std::string link = HostFile(kBank);
    const std::string real = HostFile("C:\\Game\\Real") + "/Bank.dat";
    // A relative target resolves against the link's own folder, C:\Game, so "Real/Bank.dat"
    // reaches the real file.
    std::vector<Link> links = {
        {"relative", real, "C:\\Game\\Real\\Bank.dat",
         [=] { ASSERT_EQ(::symlink("Real/Bank.dat", link.c_str()), 0); }},
        {"absolute", real, "C:\\Game\\Real\\Bank.dat",
         [=] { ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0); }},
        {"chained", real, "C:\\Game\\Real\\Bank.dat",
         [=, this] {
           // Two hops: the databank links absolutely to Middle, and Middle links relatively to the
           // real file.
           const std::string middle = HostFile("C:\\Game") + "/Middle";
           ASSERT_EQ(::symlink("Real/Bank.dat", middle.c_str()), 0);
           ASSERT_EQ(::symlink(middle.c_str(), link.c_str()), 0);
         }},
    };
    if (!SharedMemoryFolder().empty()) {
      const std::string shm = SharedMemoryFolder() + "/Bank";
      // The target's Windows name is "Z:" plus the host path with its slashes turned into
      // backslashes.
      std::string windows = "Z:" + shm;
      for (char& c : windows) {
        if (c == '/') c = '\\';
      }
      links.push_back({"on another file system", shm, windows, [=] {
                         ASSERT_EQ(::symlink(shm.c_str(), link.c_str()), 0);
                       }});
    }
    return links;
  }

  // Clears C:\Game, old links included, and empties the shared-memory folder. It then writes the
  // target before making the link, so the link never dangles when a test starts.
  void Reset(const Link& link) {
    for (const std::string& name : platform().ListFolder("C:\\Game")) {
      std::filesystem::remove_all(HostFile("C:\\Game") + "/" + name);
    }
    if (!shm_.empty()) {
      std::filesystem::remove_all(shm_);
      std::filesystem::create_directory(shm_);
    }
    MakeFolder("C:\\Game\\Real");
    std::ofstream(link.target, std::ios::binary) << kBankBytes;
    link.make();
  }

  static bool IsLink(const std::string& host_path) {
    struct stat st;
    // lstat examines the link itself, whereas stat would follow it to the target.
    return ::lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  std::string shm_;
};

TEST_F(LinksTest, EveryWriteMethodWritesThroughTheLinkToItsTarget) {
  for (const Link& link : Links()) {
    for (const Method& method : Methods()) {
      const std::string context =
          std::string(link.kind) + " link, " + method.name;
      Reset(link);
      {
        // The write's store and records end before the checks. A fresh store then reads the result
        // both under the target's name and under the link's.
        databank::Store store(platform());
        databank::Records records(store);
        method.write(store, records);
      }
      EXPECT_TRUE(IsLink(HostFile(kBank))) << context << ": the link is gone";
      databank::Store fresh(platform());
      EXPECT_EQ(fresh.Query(link.target_windows, method.key), method.value)
          << context << ": the target's own name";
      EXPECT_EQ(fresh.Query(kBank, method.key), method.value)
          << context << ": the link's name";
      // Nothing left beside the link or the target.
      std::vector<std::string> left;
      // Only the target may remain in its folder: no staging or backup file beside it.
      for (const auto& entry : std::filesystem::directory_iterator(
               std::filesystem::path(link.target).parent_path())) {
        left.push_back(entry.path().filename());
      }
      EXPECT_EQ(left,
                std::vector<std::string>{
                    std::filesystem::path(link.target).filename()})
          << context;
      // Any swap file in the temporary directory must be gone as well.
      EXPECT_TRUE(platform().ListFolder("C:\\Temp").empty()) << context;
    }
  }
}

// A program that writes files others may swap for a link between its check
// and its write (korvan-turns) writes through no link: every write method
// refuses, naming the databank, and the target stays as it was.
TEST_F(LinksTest, AProgramThatWritesThroughNoLinkWritesNoLinkedFile) {
  platform().SetWriteThroughLinks(false);
  for (const Link& link : Links()) {
    for (const Method& method : Methods()) {
      if (std::string(method.name) == "query that cleans") continue;
      const std::string context =
          std::string(link.kind) + " link, " + method.name;
      Reset(link);
      databank::Store store(platform());
      databank::Records records(store);
      try {
        method.write(store, records);
        ADD_FAILURE() << context << ": no error";
      } catch (const platform::Error& error) {
        // The message names the databank, meaning the link, rather than its target.
        EXPECT_THAT(error.what(), HasSubstr(kBank)) << context;
        EXPECT_THAT(error.what(), HasSubstr("symbolic link")) << context;
      }
      EXPECT_TRUE(IsLink(HostFile(kBank))) << context;
      std::ifstream target(link.target, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}),
                kBankBytes)
          << context;
    }
  }
  // A databank that is no link is written as ever.
  std::filesystem::remove(HostFile(kBank));
  WriteFile(kBank, kBankBytes);
  databank::Store store(platform());
  std::string value = "Annabella";
  store.Set(kBank, "Name", value);
  EXPECT_EQ(store.Query(kBank, "Name"), "Annabella");
}

TEST_F(LinksTest, ALinkThatLeadsNowhereIsAnErrorAndNeverAFile) {
  const std::string link = HostFile(kBank);
  const std::string missing = HostFile("C:\\Game\\Real") + "/Gone.dat";
  for (const Method& method : Methods()) {
    if (std::string(method.name) == "query that cleans") continue;
    SCOPED_TRACE(method.name);
    // Each method starts with a new dangling link at the databank's name.
    std::filesystem::remove(link);
    ASSERT_EQ(::symlink(missing.c_str(), link.c_str()), 0);
    databank::Store store(platform());
    databank::Records records(store);
    try {
      method.write(store, records);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(kBank));
      EXPECT_THAT(error.what(), HasSubstr("does not exist"));
    }
    EXPECT_TRUE(IsLink(link));
    // The missing target must not have been created by the write.
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

TEST_F(LinksTest, DeletingALinkedDatabankDeletesTheLinkAndKeepsTheTarget) {
  Reset(Links()[0]);
  databank::Store store(platform());
  databank::Records records(store);
  // Deleting removes only the link, and the real file keeps its bytes.
  records.DeleteDatabank(kBank);
  EXPECT_FALSE(IsLink(HostFile(kBank)));
  EXPECT_EQ(ReadFile("C:\\Game\\Real\\Bank.dat"), kBankBytes);
}

TEST_F(LinksTest, AFolderAPipeOrADeviceIsNoDatabank) {
  MakeFolder("C:\\Game\\Folder");
  ASSERT_EQ(::mkfifo(HostFile("C:\\Game\\Pipe").c_str(), 0666), 0);
  // The device is reached through a link to /dev/null.
  ASSERT_EQ(::symlink("/dev/null", HostFile("C:\\Game\\Device").c_str()), 0);
  for (const char* name :
       {"C:\\Game\\Folder", "C:\\Game\\Pipe", "C:\\Game\\Device"}) {
    SCOPED_TRACE(name);
    databank::Store store(platform());
    databank::Records records(store);
    // If Set does not throw, set_error stays empty and the substring check below fails.
    std::string set_error;
    try {
      std::string value = "1";
      store.Set(name, "Key", value);
    } catch (const platform::Error& error) {
      set_error = error.what();
    }
    EXPECT_THAT(set_error, HasSubstr(name));
    try {
      store.Query(name, "Key");
      ADD_FAILURE() << "Query answered";
    } catch (const platform::Error& error) {
      // A query must fail with exactly the message that Set gave.
      EXPECT_EQ(error.what(), set_error);
    }
    try {
      records.DeleteDatabank(name);
      ADD_FAILURE() << "DeleteDatabank reported no error";
    } catch (const platform::Error& error) {
      EXPECT_THAT(error.what(),
                  HasSubstr(std::string("cannot delete ") + name));
    }
  }
  struct stat st;
  // Neither the folder nor the pipe was removed by the failed deletion.
  EXPECT_EQ(::stat(HostFile("C:\\Game\\Folder").c_str(), &st), 0);
  EXPECT_EQ(::stat(HostFile("C:\\Game\\Pipe").c_str(), &st), 0);
}

}  // namespace
}  // namespace databank_test
