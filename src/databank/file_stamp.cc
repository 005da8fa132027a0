// File stamps, and the emptying of cache slots: on demand (InvalidateCaches)
// and for the values that a write of this process has superseded.
#include <map>

#include "databank/store.h"
#include "text/text.h"

namespace databank {

bool Store::IsFile(const platform::FileStatus& status) {
  return status.exists && !status.is_directory;
}

FileStampValue Store::StampOf(const platform::FileStatus& status) {
  if (!IsFile(status)) return {};
  return {status.modified_seconds, status.length, status.identity, true};
}

FileStampValue Store::FileStamp(const std::string& path) {
  return StampOf(platform_.Stat(path));
}

void Store::InvalidateCaches(std::string& text) {
  text = text::TrimUpper(text);
  caches_.Invalidate(text);
}

// A stamp has whole-second resolution, so two writes of one key within a
// second that keep the file's length leave it unchanged, and an older slot
// of that key would still answer. The slots go, whether they name the file
// by the same path text or by another one (another case, another route).
void Store::ForgetSupersededValues(const std::string& path,
                                   const std::string& key,
                                   const platform::FileStatus* after) {
  const std::string upper_key = text::TrimUpper(key);
  const std::string upper_path = text::TrimUpper(path);
  // The writer's own status of the file it wrote, when it has one.
  const platform::FileStatus written =
      after != nullptr ? *after : platform_.Stat(path);
  std::map<std::string, bool> same_file;  // by slot path
  auto superseded = [&](const ValueSlot& slot) {
    if (text::TrimUpper(slot.Key) != upper_key) return false;
    if (text::TrimUpper(slot.Path) == upper_path) return true;
    if (!written.exists) return false;
    auto known = same_file.find(slot.Path);
    if (known == same_file.end()) {
      platform::FileStatus other = platform_.Stat(text::Trim(slot.Path));
      bool same = other.exists &&
                  other.identity.device == written.identity.device &&
                  other.identity.inode == written.identity.inode;
      known = same_file.emplace(slot.Path, same).first;
    }
    return known->second;
  };
  caches_.WriteCache.EmptyWhere(superseded);
  caches_.ReadCache.EmptyWhere(superseded);
}

}  // namespace databank
