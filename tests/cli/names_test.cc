// Names that find the right file, through veq processes: a world made on
// Windows (its databanks name files in Windows-1252) on a share whose names
// the host shows in UTF-8, names typed in UTF-8, names whose bytes upper-case
// alike, and a batch whose memo of paths must follow what other programs do
// meanwhile. Every case runs with the folders watched and with the plain
// checks (VEQ_WATCH_FOLDERS=0).
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "veq/json_values.h"
#include "veq_machine.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

class VeqNames : public VeqMachine, public ::testing::WithParamInterface<bool> {
 protected:
  VeqNames() {
    if (!GetParam()) SetVariable("VEQ_WATCH_FOLDERS", "0");
  }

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

  // A batch line of byte-string words, and the text result of its answer.
  static std::string Line(const std::vector<std::string>& words) {
    nlohmann::json line = nlohmann::json::array();
    for (const std::string& word : words)
      line.push_back(veq::Latin1ToUtf8(word));
    return line.dump();
  }
  static std::string Result(const std::string& answer) {
    const nlohmann::json parsed = nlohmann::json::parse(answer);
    EXPECT_TRUE(parsed.contains("result")) << answer;
    if (!parsed.contains("result") || !parsed["result"].is_string()) return "";
    return veq::Utf8ToLatin1(parsed["result"].get<std::string>());
  }
  static std::string Query(LiveBatch& batch, const std::string& databank,
                           const std::string& key) {
    return Result(batch.Ask(Line({"Query", databank, key})));
  }

  // The plain checks trust a folder's stamp only once its last change lies
  // a moment back: waiting that long after setting up lets the batch's memo
  // answer the Queries that follow.
  static void LetTheFoldersSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
};

TEST_P(VeqNames, AWorldMadeOnWindowsPlaysFromAShareNamedInUtf8) {
  // The world's databank as a Windows program writes it: Windows-1252.
  OnHost("c/Korvan/World.dbk",
         "Player=C:\\Korvan\\Players\\Bj\xF6rn.plr\r\n"
         "Land=C:\\Korvan\\\xC6r\xF8.lnd\r\n");
  // The share's files as Linux shows them: UTF-8.
  OnHost("c/Korvan/Players/Bj\xC3\xB6rn.plr", "Side=North\r\n");
  OnHost("c/Korvan/\xC3\x86r\xC3\xB8.lnd", "Hills=3\r\n");
  Outcome batch = Batch({
      Line({"Query", "C:\\Korvan\\World.dbk", "Player"}),
      Line({"Query", "C:\\Korvan\\Players\\Bj\xF6rn.plr", "Side"}),
      Line({"Set", "C:\\KORVAN\\PLAYERS\\BJ\xD6RN.PLR", "Food", "12"}),
      Line({"Query", "C:\\Korvan\\\xC6r\xF8.lnd", "Hills"}),
  });
  ASSERT_EQ(batch.status, 0) << batch.err;
  const std::vector<std::string> answers = Lines(batch.out);
  ASSERT_EQ(answers.size(), 4u) << batch.out;
  EXPECT_EQ(Result(answers[0]), "C:\\Korvan\\Players\\Bj\xF6rn.plr");
  EXPECT_EQ(Result(answers[1]), "North");
  EXPECT_EQ(Result(answers[3]), "3");
  EXPECT_EQ(Host("c/Korvan/Players/Bj\xC3\xB6rn.plr"),
            "Side=North\r\nFood=12\r\n");
  EXPECT_EQ(fs::directory_iterator(drives_root() + "/c/Korvan/Players")
                ->path()
                .filename(),
            "Bj\xC3\xB6rn.plr");  // and no second file
  // Typed in UTF-8, in either case.
  Outcome typed =
      Veq({"query", "C:\\Korvan\\Players\\BJ\xC3\x96RN.plr", "food"});
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.out, "12\n");
  typed = Veq({"query", "C:\\korvan\\\xC3\xA6R\xC3\x98.LND", "hills"});
  EXPECT_EQ(typed.out, "3\n") << typed.err;
}

TEST_P(VeqNames, NamesWhoseBytesUpperCaseAlikeReachTheirOwnFiles) {
  OnHost("c/Korvan/\xD0\x9A.db", "Owner=Ka\r\n");                         // К
  OnHost("c/Korvan/\xE4\xB8\x9A.db", "v=from ye\r\n");                    // 业
  Outcome set = Veq({"set", "C:\\Korvan\\\xD0\x8A.db", "Owner", "Nje"});  // Њ
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Host("c/Korvan/\xD0\x9A.db"), "Owner=Ka\r\n");
  EXPECT_EQ(Host("c/Korvan/\xD0\x8A.db"), "Owner=Nje\r\n");
  Outcome query = Veq({"query", "C:\\Korvan\\\xE4\xB8\x8A.db", "v"});  // 上
  EXPECT_EQ(query.status, 0) << query.err;
  EXPECT_EQ(query.out, "\n");
  // Ö finds ö, я finds Я.
  OnHost("c/Korvan/\xC3\xB6\xD1\x8F.db", "v=found\r\n");
  query = Veq({"query", "C:\\Korvan\\\xC3\x96\xD0\xAF.DB", "v"});
  EXPECT_EQ(query.out, "found\n") << query.err;
}

TEST_P(VeqNames, ABatchFollowsWhatOthersDoBetweenItsQueries) {
  struct Change {
    const char* what;
    std::string asked;
    // Sets the files up; `after` changes them between two Queries.
    std::function<void()> before, after;
    std::string then;  // the value a fresh process reads afterwards
  };
  const std::string one = root() + "/one", two = root() + "/two";
  const Change changes[] = {
      {"an exact name made", "C:\\KORVAN\\ANN.PLR",
       [&] { OnHost("c/Korvan/Ann.plr", "v=blind\r\n"); },
       [&] { OnHost("c/Korvan/ANN.PLR", "v=exact\r\n"); }, "exact"},
      {"a twin that sorts first", "C:\\KORVAN\\BOB.PLR",
       [&] { OnHost("c/Korvan/Bob.plr", "v=blind\r\n"); },
       [&] { OnHost("c/Korvan/BOb.plr", "v=twin\r\n"); }, "twin"},
      {"a drive's link pointed elsewhere", "S:\\Korvan\\ANN.PLR",
       [&] {
         fs::create_directories(one + "/Korvan");
         fs::create_directories(two + "/Korvan");
         std::ofstream(one + "/Korvan/Ann.plr") << "v=one\r\n";
         std::ofstream(two + "/Korvan/Ann.plr") << "v=two, blind\r\n";
         std::ofstream(two + "/Korvan/ANN.PLR") << "v=two\r\n";
         fs::create_directory_symlink(one, drives_root() + "/s");
       },
       [&] {
         fs::rename(drives_root() + "/s", drives_root() + "/s.old");
         fs::create_directory_symlink(two, drives_root() + "/s");
       },
       "two"},
  };
  // Started with every signal blocked: the mask is inherited through exec.
  sigset_t blocked, before;
  ::sigfillset(&blocked);
  ::sigdelset(&blocked, SIGKILL);
  ::sigdelset(&blocked, SIGSTOP);
  ::sigdelset(&blocked, SIGCHLD);
  for (bool signals_blocked : {false, true}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) +
                   (signals_blocked ? ", signals blocked" : ""));
      change.before();
      LetTheFoldersSettle();
      ASSERT_EQ(::pthread_sigmask(signals_blocked ? SIG_BLOCK : SIG_UNBLOCK,
                                  &blocked, &before),
                0);
      std::unique_ptr<LiveBatch> batch = StartLive();
      ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
      const std::string first = Query(*batch, change.asked, "v");
      EXPECT_EQ(Query(*batch, change.asked, "v"), first);
      change.after();
      EXPECT_EQ(Query(*batch, change.asked, "v"), change.then);
      batch->Ask(Line({"Set", change.asked, "w", "written"}));
      batch.reset();
      Outcome fresh = Veq({"query", change.asked, "w"});
      EXPECT_EQ(fresh.out, "written\n") << fresh.err;
      Outcome fresh_v = Veq({"query", change.asked, "v"});
      EXPECT_EQ(fresh_v.out, change.then + "\n") << fresh_v.err;
      // Back to the start for the next round.
      std::error_code ignored;
      fs::remove_all(drives_root() + "/c/Korvan", ignored);
      fs::remove(drives_root() + "/s", ignored);
      fs::remove(drives_root() + "/s.old", ignored);
      fs::remove_all(one, ignored);
      fs::remove_all(two, ignored);
    }
  }
}

TEST_P(VeqNames, EachShareIsFoundUnderWhicheverServerTwinHoldsIt) {
  OnHost("unc/srv/share/In.POF", "");
  OnHost("unc/Srv/SHARE2/In.POF", "");
  Outcome write = Veq({"write-entry", "\\\\srv\\share2\\in.pof", "first"});
  EXPECT_EQ(write.status, 0) << write.err;
  write = Veq({"write-entry", "\\\\SRV\\share\\IN.POF", "second"});
  EXPECT_EQ(write.status, 0) << write.err;
  EXPECT_NE(Host("unc/Srv/SHARE2/In.POF").find("first"), std::string::npos);
  EXPECT_EQ(Host("unc/Srv/SHARE2/In.POF").find("second"), std::string::npos);
  EXPECT_NE(Host("unc/srv/share/In.POF").find("second"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Watched, VeqNames, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Plain, VeqNames, ::testing::Values(false));

}  // namespace
}  // namespace cli_test
