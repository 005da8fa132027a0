// Swap files: the name that tells the other programs of the platform that a
// databank is being rewritten and holds its old content meanwhile, and the
// wait for a swap file that another rewrite holds.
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
constexpr std::int64_t kCompareChunk = std::int64_t{1} << 20;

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

std::string TwoDigits(int value) {
  return (value < 10 ? "0" : "") + text::Decimal(value);
}

// "...\DSP.People.Anna.TMP" kept aside as
// "...\DSP.People.Anna.KEPT-20261211-140327.TMP" (then -2, -3 ...).
std::string KeptName(const std::string& swap, const platform::ClockReading& now,
                     int attempt) {
  std::string base = swap;
  if (text::EndsWith(base, ".TMP")) base.resize(base.size() - 4);
  base += ".KEPT-" + text::Decimal(now.year) + TwoDigits(now.month) +
          TwoDigits(now.day) + "-" + TwoDigits(now.hour) +
          TwoDigits(now.minute) + TwoDigits(now.second);
  if (attempt > 1) base += "-" + text::Decimal(attempt);
  return base + ".TMP";
}

}  // namespace

std::string Store::AllocateSwap(const std::string& databank) {
  if (held_.empty()) return AllocateSwapFor(databank, "", nullptr);
  const std::string path = ResolveDatabankPath(databank);
  HeldFile* held = FindHeld(path);
  return AllocateSwapFor(databank, path,
                         held == nullptr ? nullptr : held->file.get());
}

bool Store::HeldAtPath(const std::string& path, platform::OpenFile* held) {
  return held != nullptr &&
         platform_.Stat(path).identity.SameFile(held->Status().identity);
}

std::string Store::AllocateSwapFor(const std::string& databank,
                                   const std::string& path,
                                   platform::OpenFile* held) {
  const std::string file_part = platform_.ListedName(databank).value_or("");
  const std::string swap =
      temp_dir_ + "\\DSP." + FolderPart(databank) + "." + file_part + ".TMP";
  bool waiting = false;
  float wait_start = 0.0f;
  float last_line = 0.0f;
  for (;;) {
    const platform::FileStatus found = platform_.Stat(swap);
    if (!IsFile(found)) break;
    const bool ours =
        held != nullptr && found.identity.SameFile(held->Status().identity);
    if (ours && HeldAtPath(path, held)) {
      // A second name of the databank this process holds locked, which
      // still stands at its path: a rewrite of ours died before it removed
      // it. Nothing can be lost.
      platform_.Delete(swap);
      continue;
    }
    if (!ours && held != nullptr && HeldAtPath(path, held) &&
        IsFormerVersion(swap, found, *held)) {
      // An older version of the databank this process holds: a rewrite died
      // after it put the new version in place. Nothing can be lost; the
      // name that told it goes once the swap file's removal stands.
      platform_.Delete(swap);
      platform_.SyncFolder(FolderOf(swap));
      platform_.DeleteBeside(*held, FormerName(*held));
      continue;
    }
    const float now = platform_.Now().seconds_since_midnight;
    if (!waiting || now - last_line > kWaitingLineEvery) {
      if (!waiting) wait_start = now;
      waiting = true;
      last_line = std::nearbyint(now);
      if (log_on_) WriteDatabankLog(log_lines::SwapWaiting(swap));
    }
    // A live rewrite holds its swap file locked and removes it when done,
    // however long it takes: the time-out counts only once no one holds it.
    // (The lock this process holds on its own databank says nothing.)
    if (!ours && platform_.InUse(swap)) {
      wait_start = now;
    } else if (std::fabs(now - wait_start) > kSwapTimeout) {
      const std::string aside =
          SettleLeftSwap(swap, HeldAtPath(path, held) ? held : nullptr);
      WriteDatabankLog(log_lines::SwapTimeout(swap));
      if (!aside.empty()) WriteDatabankLog(log_lines::SwapKept(swap, aside));
      continue;
    }
    platform_.Sleep(kSwapPoll);
  }
  if (log_on_) WriteDatabankLog(log_lines::SwapAllocated(databank, swap));
  return swap;
}

bool Store::IsFormerVersion(const std::string& swap,
                            const platform::FileStatus& found,
                            platform::OpenFile& held) {
  const std::string former = Beside(held, FormerName(held));
  const platform::FileStatus kept = platform_.Stat(former);
  if (!IsFile(kept)) return false;
  if (kept.identity.SameFile(found.identity)) return true;
  // A copy (the temporary folder on another file system): the same bytes,
  // and no live rewrite that holds it.
  if (kept.length != found.length || platform_.InUse(swap)) return false;
  for (std::int64_t offset = 0; offset < found.length;
       offset += kCompareChunk) {
    if (platform_.ReadBytes(swap, offset, kCompareChunk) !=
        platform_.ReadBytes(former, offset, kCompareChunk)) {
      return false;
    }
  }
  return true;
}

std::string Store::SettleLeftSwap(const std::string& swap,
                                  platform::OpenFile* held) {
  // Swap names are shared by databanks of the same folder and file name, so
  // a swap file left behind is not known to come from the databank that
  // finds it, and it may be the only copy of the one it came from: it is
  // deleted only when it holds nothing more than an empty file or exactly
  // what the held databank, still at its path, holds.
  const platform::FileStatus found = platform_.Stat(swap);
  bool nothing_lost = found.length == 0;
  if (!nothing_lost && held != nullptr &&
      held->Status().length == found.length) {
    nothing_lost = true;
    for (std::int64_t offset = 0; offset < found.length && nothing_lost;
         offset += kCompareChunk) {
      nothing_lost = platform_.ReadBytes(swap, offset, kCompareChunk) ==
                     held->Read(offset, kCompareChunk);
    }
  }
  if (nothing_lost) {
    platform_.Delete(swap);
    return "";
  }
  const platform::ClockReading now = platform_.Now();
  for (int attempt = 1;; ++attempt) {
    const std::string aside = KeptName(swap, now, attempt);
    try {
      platform_.Rename(swap, aside);
      // The swap name must not come back after a power cut and be kept
      // aside a second time.
      platform_.SyncFolder(FolderOf(swap));
      return aside;
    } catch (const platform::Error&) {
      if (!platform_.Stat(aside).exists || attempt >= 100) throw;
    }
  }
}

}  // namespace databank
