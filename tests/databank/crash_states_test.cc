// Every crash state that a power cut may leave during each write kind, under
// an ordered and a weak model of the file system (crash_states.h), checked
// by the modules themselves: what the write touches is old or new, the rest
// unchanged, and the next write carries on at once without loss.
//
// It prints, for each write and model, how many states it checked and how
// many broke. The ordered model must break none; the weak model only in the
// ways docs/platform.md lists for that write. VEQ_CRASH_SAMPLE sets how many
// random choices of what persisted are tried at each call (3 by default);
// VEQ_CRASH_SEED the seed of those choices.
#include "crash_states.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "crash_recorder.h"
#include "crash_scenarios.h"
#include "fs_image.h"

namespace crash_test {
namespace {

using test_support::CrashRecorder;
using test_support::CrashStates;
using test_support::FsImage;
using test_support::Persistence;

int FromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? otherwise : std::atoi(value);
}

std::string Calls(const std::vector<test_support::FsOp>& ops) {
  std::string text;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    text += "  " + std::to_string(i + 1) + ". " + ops[i].Describe() + "\n";
  }
  return text;
}

class CrashStatesTest : public CrashMachine {};

TEST_F(CrashStatesTest, EveryWriteLeavesEveryEntryWholeInEveryCrashState) {
  test_support::CrashStateOptions options;
  options.random_per_call = FromEnvironment("VEQ_CRASH_SAMPLE", 3);
  options.seed = static_cast<unsigned>(FromEnvironment("VEQ_CRASH_SEED", 29));
  int total_states = 0;
  for (const Scenario& scenario : Scenarios()) {
    PrepareFiles(*this, scenario);
    CrashRecorder recorder(platform(), root(), [this](const std::string& path) {
      return HostFile(path);
    });
    recorder.Start();
    {
      Modules m(recorder);
      scenario.write(m);
    }
    const FsImage after = FsImage::Take(root());
    ASSERT_EQ(test_support::Completed(recorder.start(), recorder.ops()).Key(),
              after.Key())
        << scenario.name << ": the recorded calls do not make what the write "
        << "made:\n"
        << Calls(recorder.ops()) << "made:\n"
        << after.Names();
    StateChecker checker(*this, scenario, recorder.start(), after);
    for (Persistence model : {Persistence::kOrdered, Persistence::kWeak}) {
      const std::vector<test_support::CrashState> states =
          CrashStates(recorder.start(), recorder.ops(), model, options);
      int broke = 0;
      std::string shown;
      int shown_count = 0;
      bool allowed = true;
      for (const test_support::CrashState& state : states) {
        state.image.Put(root());
        const Verdict verdict = checker.Check();
        if (verdict.ok()) continue;
        ++broke;
        for (Break kind : verdict.breaks) {
          if (model == Persistence::kOrdered ||
              scenario.weak_allows.count(kind) == 0) {
            allowed = false;
          }
        }
        if (shown_count++ < 3) {
          shown += state.how + ":\n" + verdict.detail;
        }
      }
      total_states += static_cast<int>(states.size());
      std::printf("%-48s %-7s %5zu states checked, %4d broke\n",
                  scenario.name.c_str(), test_support::PersistenceName(model),
                  states.size(), broke);
      std::fflush(stdout);
      EXPECT_TRUE(allowed) << scenario.name << ", "
                           << test_support::PersistenceName(model)
                           << " model: " << broke << " of " << states.size()
                           << " crash states broke; the calls:\n"
                           << Calls(recorder.ops()) << "the first:\n"
                           << shown;
    }
  }
  std::printf("%d crash states checked in all\n", total_states);
}

}  // namespace
}  // namespace crash_test
