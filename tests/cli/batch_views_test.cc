// veq batch's views, with another process writing: the lines between
// ["BeginView"] and ["EndView"] see a change made before the view began,
// not one made during it (until the next view), and their own writes at once.
#include <memory>
#include <string>

#include "veq_machine.h"

namespace cli_test {
namespace {

constexpr char kTown[] = "C:\\Town.dbk";

class BatchViews : public VeqMachine {
 protected:
  // The answer of a Query of `key` in the town databank.
  static std::string Answer(const std::string& key, const std::string& value) {
    return R"({"result":")" + value + R"(","args":["C:\\Town.dbk",")" + key +
           R"("]})";
  }
  static std::string Ask(LiveBatch& batch, const std::string& key) {
    return batch.Ask(R"(["Query","C:\\Town.dbk",")" + key + R"("])");
  }
  void OtherProcessSets(const std::string& key, const std::string& value) {
    Outcome other = Veq({"set", kTown, key, value});
    ASSERT_EQ(other.status, 0) << other.err;
  }
};

TEST_F(BatchViews, AnotherProcesssChangeShowsAtTheNextView) {
  WriteFile(kTown, "Gold=10\r\nFood=20\r\n");
  std::unique_ptr<LiveBatch> a = StartLive();
  const std::string null_answer = R"({"result":null,"args":[]})";
  EXPECT_EQ(Ask(*a, "Gold"), Answer("Gold", "10"));

  // Made before the view began: seen.
  OtherProcessSets("Gold", "11");
  EXPECT_EQ(a->Ask(R"(["BeginView"])"), null_answer);
  EXPECT_EQ(Ask(*a, "Gold"), Answer("Gold", "11"));
  // Made during it: not seen in it.
  OtherProcessSets("Gold", "12");
  OtherProcessSets("Food", "21");
  EXPECT_EQ(Ask(*a, "Gold"), Answer("Gold", "11"));
  EXPECT_EQ(Ask(*a, "Food"), Answer("Food", "20"));
  EXPECT_EQ(a->Ask(R"(["EndView"])"), null_answer);

  EXPECT_EQ(a->Ask(R"(["begin-view"])"), null_answer);
  EXPECT_EQ(Ask(*a, "Gold"), Answer("Gold", "12"));
  EXPECT_EQ(Ask(*a, "Food"), Answer("Food", "21"));
  // Its own write: at once, in the version the write made.
  EXPECT_EQ(a->Ask(R"(["Set","C:\\Town.dbk","Iron","3"])"),
            R"({"result":null,"args":["C:\\Town.dbk","Iron","3"]})");
  EXPECT_EQ(Ask(*a, "Iron"), Answer("Iron", "3"));
  EXPECT_EQ(a->Ask(R"(["end-view"])"), null_answer);
  EXPECT_EQ(ReadFile(kTown), "Gold=12\r\nFood=21\r\nIron=3\r\n");

  // Without a view every line looks again, as it always has.
  OtherProcessSets("Gold", "13");
  EXPECT_EQ(Ask(*a, "Gold"), Answer("Gold", "13"));
}

TEST_F(BatchViews, AnUnmatchedEndViewOrAnArgumentIsAnError) {
  Outcome outcome = Batch({R"(["EndView"])", R"(["BeginView",1])",
                           R"(["BeginView"])", R"(["Query","C:\\A","B"])"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, R"({"error":"EndView without a BeginView"})"
                         "\n"
                         R"({"error":"BeginView takes 0 arguments, 1 given"})"
                         "\n"
                         R"({"result":null,"args":[]})"
                         "\n"
                         R"({"result":"","args":["C:\\A","B"]})"
                         "\n");
}

}  // namespace
}  // namespace cli_test
