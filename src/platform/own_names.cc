// Own names: the writer's computer, process and a random part.
#include "platform/own_names.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <random>

namespace platform {

namespace {

constexpr std::size_t kComputerInName = 15;

// One generator per process, seeded once and guarded by the mutex, so threads may draw from it at
// the same time.
std::uint32_t RandomPart() {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> guard(mutex);
  return static_cast<std::uint32_t>(generator());
}

// A UTF-8 continuation byte has the form 10xxxxxx.
bool Continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string OwnName(const std::string& name, const std::string& computer) {
  const std::size_t dot = name.rfind('.');
  const std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
  std::string kept = name.substr(0, name.size() - suffix.size());
  std::string tag = ".";
  for (char c : computer) {
    // The tag starts as the lone dot, so at most 15 computer characters enter it.
    if (tag.size() > kComputerInName) break;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       (c >= '0' && c <= '9') || c == '-';
    if (plain) tag += c;
  }
  // The dash separates the computer part only when one was kept.
  if (tag.size() > 1) tag += '-';
  char rest[40];
  std::snprintf(rest, sizeof rest, "%ld-%08X", static_cast<long>(::getpid()),
                static_cast<unsigned>(RandomPart()));
  tag += rest;
  const std::size_t around = tag.size() + suffix.size();
  if (around + kept.size() > kLongestFileName) {
    // Room left for the kept part: 255 minus tag and suffix, or nothing when those two fill the
    // name alone.
    kept.resize(around < kLongestFileName ? kLongestFileName - around : 0);
    // A character cut in two goes whole.
    while (!kept.empty() && Continues(kept.back())) kept.pop_back();
    // A lead byte left without its continuation bytes would start a broken character.
    if (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0x80)) {
      kept.pop_back();
    }
  }
  return kept + tag + suffix;
}

bool IsOwnNameOf(const std::string& found, const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
  const std::string stem = name.substr(0, name.size() - suffix.size()) + ".";
  // The mark between stem and suffix holds no dot: for "DSP.Town.dbk.NEW",
  // "DSP.Town.dbk.ANN-4242-5F3A9C1B.NEW" matches, since its only dot past the stem starts ".NEW".
  return found.size() > stem.size() + suffix.size() &&
         found.compare(0, stem.size(), stem) == 0 &&
         found.compare(found.size() - suffix.size(), suffix.size(), suffix) ==
             0 &&
         found.find('.', stem.size()) == found.size() - suffix.size();
}

std::string ComputerName(const std::string& from_environment) {
  if (!from_environment.empty()) return from_environment;
  char name[HOST_NAME_MAX + 1] = {};
  // The zeroed array and a size one short of it keep the name terminated even when it is cut.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace platform
