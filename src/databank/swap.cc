// Swap files: where a rewrite keeps the databank's old content, and the wait
// that keeps two rewrites of one databank apart.
#include <chrono>
#include <cmath>

#include "databank/log_lines.h"
#include "databank/store.h"
#include "text/text.h"

namespace databank {

namespace {

// The wait polls in short steps, so that it neither burns a core nor misses
// the moment the other rewrite ends.
constexpr std::chrono::milliseconds kSwapPoll{20};
constexpr float kWaitingLineEvery = 1.0f;
constexpr float kSwapTimeout = 7.0f;

// The name of the databank's folder: "Root" for the locator, for a name
// without "\" and for a databank in the root of a drive.
std::string FolderPart(const std::string& databank) {
  if (databank == kLocator) return "Root";
  std::size_t last = databank.rfind('\\');
  if (last == std::string::npos) return "Root";
  std::string before = databank.substr(0, last);
  if (before.size() == 2 && before[1] == ':') return "Root";
  std::size_t previous = before.rfind('\\');
  return previous == std::string::npos ? before : before.substr(previous + 1);
}

}  // namespace

std::string Store::AllocateSwap(const std::string& databank) {
  const std::string file_part = platform_.ListedName(databank).value_or("");
  const std::string swap =
      temp_dir_ + "\\DSP." + FolderPart(databank) + "." + file_part + ".TMP";
  bool waiting = false;
  float wait_start = 0.0f;
  float last_line = 0.0f;
  while (IsFile(platform_.Stat(swap))) {
    const float now = platform_.Now().seconds_since_midnight;
    if (!waiting || now - last_line > kWaitingLineEvery) {
      if (!waiting) wait_start = now;
      waiting = true;
      last_line = std::nearbyint(now);
      if (log_on_) WriteDatabankLog(log_lines::SwapWaiting(swap));
    }
    if (std::fabs(now - wait_start) > kSwapTimeout) {
      // When the databank is missing, the swap file may be the only copy of
      // its content (its rewrite died after moving it away): bring it back.
      if (!MoveSwapBack(swap, ResolveDatabankPath(databank))) {
        platform_.Delete(swap);
      }
      WriteDatabankLog(log_lines::SwapTimeout(swap));
      continue;
    }
    platform_.Sleep(kSwapPoll);
  }
  if (log_on_) WriteDatabankLog(log_lines::SwapAllocated(databank, swap));
  return swap;
}

}  // namespace databank
