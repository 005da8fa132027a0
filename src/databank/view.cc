// Views: one look at each databank for the span of a unit of work.
#include <algorithm>

#include "databank/store.h"
#include "text/text.h"

namespace databank {

Store::View::View(Store& store) : store_(store) { store_.EnterView(); }

Store::View::~View() { store_.LeaveView(); }

void Store::EnterView() {
  // The platform holds the folders of the files looked at for the view's
  // span, so that each further file is found by its own name; with caching
  // off every look walks its path.
  if (view_depth_++ == 0 && !no_caching_) {
    platform_.HoldFolders();
    holding_folders_ = true;
  }
}

void Store::LeaveView() {
  if (view_depth_ > 0 && --view_depth_ == 0) {
    viewed_.clear();
    if (holding_folders_) platform_.ReleaseFolders();
    holding_folders_ = false;
  }
}

platform::FileStatus Store::LookAt(const std::string& path) {
  if (const ViewedFile* seen = Viewed(path)) return seen->status;
  return platform_.Stat(path);
}

const Store::ViewedFile* Store::AlreadyViewed(const std::string& path) const {
  if (view_depth_ == 0 || no_caching_) return nullptr;
  for (const ViewedFile& seen : viewed_) {
    if (seen.path == path) return &seen;
  }
  return nullptr;
}

const platform::FileStatus* Store::SeenInView(const std::string& path) const {
  const ViewedFile* seen = AlreadyViewed(path);
  return seen == nullptr ? nullptr : &seen->status;
}

const Store::ViewedFile* Store::Viewed(const std::string& path) {
  if (view_depth_ == 0 || no_caching_) return nullptr;
  if (const ViewedFile* seen = AlreadyViewed(path)) return seen;
  ViewedFile seen;
  seen.path = path;
  if (!parsed_files_.Knows(path)) {
    viewed_.push_back(ReadForView(path));
    return &viewed_.back();
  }
  seen.status = platform_.Stat(path);
  if (IsFile(seen.status) && !seen.status.is_special &&
      seen.status.length > 0) {
    seen.copy = parsed_files_.Find(path, seen.status.identity);
    // Without a copy of that version the file is read now, so that every
    // answer of the view, those of the caches included, comes from the one
    // version read (the file may change before a later Query would read it).
    if (seen.copy == nullptr &&
        !parsed_files_.TooLarge(path, seen.status.identity)) {
      const bool present = ReadDatabank(
          path, [&](DatabankLines& lines) { seen.status = lines.status(); });
      if (present) {
        seen.copy = parsed_files_.Find(path, seen.status.identity);
      } else {
        seen.status = platform::FileStatus();  // gone meanwhile
      }
    }
  }
  viewed_.push_back(std::move(seen));
  return &viewed_.back();
}

Store::ViewedFile Store::ReadForView(const std::string& path) {
  // Nothing is kept of the file, so the view reads it whatever its status
  // says: it is read at once, and the version read is the version seen. On a
  // network disk a status call first would be a round trip for every name
  // of the path.
  ViewedFile seen;
  seen.path = path;
  try {
    const bool present = ReadDatabank(
        path, [&](DatabankLines& lines) { seen.status = lines.status(); });
    if (present) seen.copy = parsed_files_.Find(path, seen.status.identity);
  } catch (const platform::Error&) {
    // A folder, a pipe or a device is seen as such; Query gives its error.
    seen.status = platform_.Stat(path);
    if (IsFile(seen.status) && !seen.status.is_special) throw;
  }
  return seen;
}

void Store::ViewWritten(const std::string& path,
                        const platform::FileStatus* written,
                        std::shared_ptr<const ParsedFile> copy) {
  if (view_depth_ == 0) return;
  const std::string upper_path = text::TrimUpper(path);
  auto same_path = [&](const ViewedFile& seen) {
    return text::TrimUpper(seen.path) == upper_path;
  };
  // The file the write went to, as the view saw it under this path and as
  // the write left it: another path that names it is forgotten too.
  std::vector<platform::FileIdentity> files;
  for (const ViewedFile& seen : viewed_) {
    if (seen.status.exists && same_path(seen)) {
      files.push_back(seen.status.identity);
    }
  }
  if (written != nullptr && written->exists) files.push_back(written->identity);
  std::erase_if(viewed_, [&](const ViewedFile& seen) {
    if (same_path(seen)) return true;
    return seen.status.exists &&
           std::any_of(files.begin(), files.end(),
                       [&](const platform::FileIdentity& file) {
                         return file.SameFile(seen.status.identity);
                       });
  });
  if (written != nullptr) viewed_.push_back({path, *written, std::move(copy)});
}

}  // namespace databank
