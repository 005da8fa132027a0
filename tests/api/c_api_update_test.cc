// veq_update, the read-modify-write of the C API: its function sees the
// databank's values with its own changes on top, its changes are written
// only when it returns VEQ_OK, and counters that two threads or two
// processes increase under it lose no count.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <veq/veq.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "c_api_fixture.h"

namespace {

using c_api_test::CApiTest;
using c_api_test::Message;
using c_api_test::Taken;

constexpr int kIncrements = 200;

// Adds one to "Count": the way to count that docs/sdk.md shows.
veq_code Increment(veq_values* values, void*) {
  char* value = nullptr;
  size_t length = 0;
  veq_code code = veq_values_query(values, "Count", 5, &value, &length);
  if (code != VEQ_OK) return code;
  int32_t count = 0;
  code = veq_number_after_letters(value, length, &count);
  veq_free(value);
  if (code != VEQ_OK) return code;
  const std::string next = std::to_string(count + 1);
  return veq_values_set(values, "Count", 5, next.data(), next.size());
}

// Increments "Count" of C:\Score kIncrements times; the number of failed
// updates.
int CountUp(veq_program* program) {
  int failed = 0;
  for (int i = 0; i < kIncrements; ++i) {
    if (veq_update(program, "C:\\Score", 8, Increment, nullptr) != VEQ_OK) {
      ++failed;
    }
  }
  return failed;
}

TEST_F(CApiTest, AnUpdateSeesItsOwnChangesAndWritesThemWhenItReturns) {
  WriteFile("C:\\Bank", "Gold=10\r\nSilver=3\r\nNote=keep\r\n");
  struct Seen {
    std::string gold_before, gold_after, silver_after;
  } seen;
  ASSERT_EQ(veq_update(
                program_, "c:\\bank", 7,
                [](veq_values* values, void* context) {
                  auto* seen = static_cast<Seen*>(context);
                  char* value = nullptr;
                  size_t length = 0;
                  veq_values_query(values, "gold", 4, &value, &length);
                  seen->gold_before = Taken(value, length);
                  veq_values_set(values, "Gold", 4, "7", 1);
                  veq_values_set(values, "GOLD ", 5, "  6 ", 4);
                  veq_values_remove(values, "Silver", 6);
                  veq_values_set(values, "Copper", 6, "1", 1);
                  veq_values_query(values, "Gold", 4, &value, &length);
                  seen->gold_after = Taken(value, length);
                  veq_values_query(values, "Silver", 6, &value, &length);
                  seen->silver_after = Taken(value, length);
                  return VEQ_OK;
                },
                &seen),
            VEQ_OK)
      << Message();
  EXPECT_EQ(seen.gold_before, "10");
  EXPECT_EQ(seen.gold_after, "6");
  EXPECT_EQ(seen.silver_after, "");
  EXPECT_EQ(Query("C:\\Bank", "Gold"), "6");
  EXPECT_EQ(Query("C:\\Bank", "Silver"), "");
  EXPECT_EQ(Query("C:\\Bank", "Copper"), "1");
  EXPECT_EQ(Query("C:\\Bank", "Note"), "keep");

  // A databank that does not exist yet is made for its first value.
  ASSERT_EQ(veq_update(program_, "C:\\Score", 8, Increment, nullptr), VEQ_OK);
  EXPECT_EQ(ReadFile("C:\\Score"), "Count=1\r\n");
}

TEST_F(CApiTest, AnUpdateThatGivesUpWritesNothing) {
  WriteFile("C:\\Bank", "Gold=10\r\n");
  // The function's own code comes back.
  EXPECT_EQ(veq_update(
                program_, "C:\\Bank", 7,
                [](veq_values* values, void*) {
                  veq_values_set(values, "Gold", 4, "0", 1);
                  return VEQ_NUMBER_ERROR;
                },
                nullptr),
            VEQ_NUMBER_ERROR);
  EXPECT_EQ(Message(),
            "veq_update: the update function gave \"number error\"; nothing "
            "was written");
  // A refused entry: the function passes the refusal on, with its message.
  EXPECT_EQ(veq_update(
                program_, "C:\\Bank", 7,
                [](veq_values* values, void*) {
                  veq_values_set(values, "Gold", 4, "0", 1);
                  return veq_values_set(values, "A=B", 3, "1", 1);
                },
                nullptr),
            VEQ_REFUSED);
  EXPECT_NE(Message().find("(veq_values_set: cannot write the key [A=B]"),
            std::string::npos)
      << Message();
  EXPECT_EQ(ReadFile("C:\\Bank"), "Gold=10\r\n");

  EXPECT_EQ(veq_update(program_, "C:\\Bank", 7, nullptr, nullptr),
            VEQ_BAD_ARGUMENT);
  EXPECT_EQ(veq_values_set(nullptr, "K", 1, "v", 1), VEQ_BAD_HANDLE);
  char* value = nullptr;
  size_t length = 0;
  EXPECT_EQ(veq_values_query(nullptr, "K", 1, &value, &length), VEQ_BAD_HANDLE);
  EXPECT_EQ(veq_values_remove(nullptr, "K", 1), VEQ_BAD_HANDLE);
  // A blank key is refused inside too.
  EXPECT_EQ(veq_update(
                program_, "C:\\Bank", 7,
                [](veq_values* values, void*) {
                  return veq_values_set(values, " ", 1, "v", 1);
                },
                nullptr),
            VEQ_BAD_ARGUMENT);
  EXPECT_EQ(ReadFile("C:\\Bank"), "Gold=10\r\n");
}

TEST_F(CApiTest, TwoThreadsCountingUnderUpdatesLoseNoCount) {
  std::vector<veq_program*> programs = {Open("C:\\Program"),
                                        Open("C:\\Program")};
  std::vector<int> failed(programs.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    threads.emplace_back([&, i] { failed[i] = CountUp(programs[i]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (veq_program* program : programs) veq_close(program);
  EXPECT_EQ(failed, std::vector<int>(programs.size(), 0));
  EXPECT_EQ(Query("C:\\Score", "Count"), std::to_string(2 * kIncrements));
}

// Two programs of one process, in two threads, on a mount with lock files:
// each write holds a lock file of its own, as a program of another process
// does, so a writer of another computer never finds the databank free
// while either writes.
TEST_F(CApiTest, EachProgramOfAProcessHoldsTheLockFileOfItsOwnWrite) {
  ::setenv("VEQ_LOCK_FILES", "always", 1);
  struct Shared {
    std::string lock_path;
    std::atomic<bool> first_holds{false};
    std::atomic<bool> second_had_one{false};
  } shared;
  shared.lock_path = HostFile("C:\\") + "/DSP.Score.LCK";
  veq_program* first = Open("C:\\Program");
  veq_program* second = Open("C:\\Program");
  std::thread first_writer([&] {
    EXPECT_EQ(veq_update(
                  first, "C:\\Score", 8,
                  [](veq_values* values, void* context) {
                    auto* shared = static_cast<Shared*>(context);
                    shared->first_holds = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    return veq_values_set(values, "First", 5, "1", 1);
                  },
                  &shared),
              VEQ_OK)
        << Message();
  });
  while (!shared.first_holds) std::this_thread::yield();
  EXPECT_EQ(veq_update(
                second, "C:\\Score", 8,
                [](veq_values* values, void* context) {
                  auto* shared = static_cast<Shared*>(context);
                  // The first program has ended its write by now and
                  // removed its lock file: one that stands is this one's.
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  shared->second_had_one =
                      std::filesystem::exists(shared->lock_path);
                  return veq_values_set(values, "Second", 6, "2", 1);
                },
                &shared),
            VEQ_OK)
      << Message();
  first_writer.join();
  veq_close(first);
  veq_close(second);
  ::unsetenv("VEQ_LOCK_FILES");
  EXPECT_TRUE(shared.second_had_one);
  EXPECT_FALSE(std::filesystem::exists(shared.lock_path));
  EXPECT_EQ(Query("C:\\Score", "First"), "1");
  EXPECT_EQ(Query("C:\\Score", "Second"), "2");
}

TEST_F(CApiTest, TwoProcessesCountingUnderUpdatesLoseNoCount) {
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      veq_program* program = Open("C:\\Program");
      const int failed = CountUp(program);
      veq_close(program);
      ::_exit(failed == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(Query("C:\\Score", "Count"), std::to_string(2 * kIncrements));
}

}  // namespace
