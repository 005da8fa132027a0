// korvan-turns writes only the files it checked, never through a symbolic
// link that a player puts in their place: a player who swaps his databank
// (or the world's Turns) for a link to a file outside the world and back, as
// fast as he can, while turn after turn begins, never has anything written
// there; and its log, which a player may replace with a link where others
// can write its folder, is never written through one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demo/turn_log.h"
#include "demo/turns.h"
#include "turns_machine.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

class TurnLinksTest : public TurnsMachine {
 protected:
  TurnLinksTest() : TurnsMachine({"Korvan turn seconds=1"}) {
    WriteLines("C:\\Korvan\\People",
               {"I=C:\\Korvan\\Ann.plr", "Eve=C:\\Korvan\\Eve.plr"});
    WriteLines("C:\\Korvan\\Eve.plr",
               {"World=C:\\Korvan\\Korvan.wld", "Moved=2"});
    // Files outside the world, each looking like what the link replaces.
    WriteLines("C:\\Outside\\profile", {"World=C:\\Korvan\\Korvan.wld"});
    WriteLines("C:\\Outside\\turns", {"Turn=7"});
    WriteLines("C:\\Outside\\log", {"mine"});
  }

  // Swaps `name` (a file) with a link to `target` and back, again and again,
  // each swap one atomic exchange of the two names.
  class Swapper {
   public:
    Swapper(const std::string& name, const std::string& target)
        : name_(name), link_(name + ".swap") {
      fs::create_symlink(target, link_);
      thread_ = std::thread([this] {
        while (!stop_) {
          if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, link_.c_str(),
                          RENAME_EXCHANGE) == 0) {
            ++swaps_;
          }
        }
      });
    }
    ~Swapper() {
      stop_ = true;
      thread_.join();
    }
    long swaps() const { return swaps_; }

   private:
    std::string name_;
    std::string link_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
  };
};

TEST_F(TurnLinksTest, APlayerWhoSwapsInALinkNeverHasAFileOutsideWritten) {
  const std::string profile = ReadFile("C:\\Outside\\profile");
  const std::string turns_outside = ReadFile("C:\\Outside\\turns");
  veq::Program program(ProgramOptions());
  TurnLog log(program.files(), std::cerr);
  Turns turns(program, log, HostRealPath(program));
  const Turns::Clock::time_point t0 = Turns::Clock::now();
  turns.Start(t0, 1);
  constexpr int kTurns = 300;
  long swaps = 0;
  {
    Swapper databank(HostFile("C:\\Korvan\\Eve.plr"),
                     HostFile("C:\\Outside\\profile"));
    Swapper world_turns(HostFile("C:\\Korvan\\Turns"),
                        HostFile("C:\\Outside\\turns"));
    for (int turn = 1; turn <= kTurns; ++turn) {
      turns.Beat(t0 + std::chrono::seconds(turn));
    }
    swaps = databank.swaps() + world_turns.swaps();
  }
  EXPECT_EQ(turns.turn(), kTurns + 1);
  EXPECT_GT(swaps, kTurns);
  EXPECT_EQ(ReadFile("C:\\Outside\\profile"), profile);
  EXPECT_EQ(ReadFile("C:\\Outside\\turns"), turns_outside);
  // Ann's turns went on all the while.
  EXPECT_EQ(Value(kAnn, "Moved"), "0");
}

TEST_F(TurnLinksTest, ItsLogIsNeverWrittenThroughALink) {
  const std::string outside = ReadFile("C:\\Outside\\log");
  veq::Program program(ProgramOptions());
  // A log that is a link when the program begins to write it, where a
  // second copy goes on writing the log as it stands ...
  const std::string path = "C:\\Program\\korvan-turns.log";
  fs::create_symlink(HostFile("C:\\Outside\\log"), HostFile(path));
  TurnLog(program.files(), path, LogStart::kGoOn, std::cerr)
      .Write("People \"I\" names C:\\Nowhere.plr");
  EXPECT_EQ(ReadFile("C:\\Outside\\log"), outside);
  // ... and one put in place of the log while the program runs.
  fs::remove(HostFile(path));
  TurnLog log(program.files(), path, LogStart::kAfresh, std::cerr);
  log.Write("Started as process 1.");
  fs::remove(HostFile(path));
  fs::create_symlink(HostFile("C:\\Outside\\log"), HostFile(path));
  log.Write("Turn 2 began.");
  EXPECT_EQ(ReadFile("C:\\Outside\\log"), outside);
}

}  // namespace
}  // namespace demo
