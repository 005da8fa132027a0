// veq beside a program that holds a databank locked and is stopped (a
// debugger, a suspended laptop, a hung network client): a writer and a
// reader each come back within the bound, with status 1 and an error that
// names the databank and the holder; once the holder goes on, nothing of
// its own or of the later writers is lost.
#include <string>

#include "stopped_holder.h"
#include "veq_machine.h"

namespace cli_test {
namespace {

using StalledHolder = VeqMachine;

constexpr char kTown[] = "C:\\Shared\\Town.dbk";

TEST_F(StalledHolder, AWriterAndAReaderComeBackWithTheBusyError) {
  WriteFile(kTown, "Name=Anna\r\n");
  SetVariable("VEQ_LOCK_WAIT", "1");
  test_support::StoppedHolder holder(drives_root(), kTown);
  const std::string busy = std::string(": cannot lock ") + kTown +
                           ": still locked by process " +
                           std::to_string(holder.pid()) + " (";
  for (const std::vector<std::string>& operation :
       {std::vector<std::string>{"set", kTown, "Food", "5"},
        std::vector<std::string>{"query", kTown, "Name"},
        std::vector<std::string>{"append-serial", kTown, "Item", "a"}}) {
    SCOPED_TRACE(operation[0]);
    Outcome outcome = Veq(operation);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("veq: error: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(busy), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(ReadFile(kTown), "Name=Anna\r\n");

  ASSERT_TRUE(holder.Resume());
  EXPECT_EQ(Veq({"set", kTown, "Food", "5"}).status, 0);
  EXPECT_EQ(Veq({"query", kTown, "Holder"}).out, "kept\n");
  EXPECT_EQ(Veq({"query", kTown, "Food"}).out, "5\n");
  EXPECT_EQ(Veq({"query", kTown, "Name"}).out, "Anna\n");
}

}  // namespace
}  // namespace cli_test
