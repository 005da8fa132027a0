// FsImage: taking the files under a folder and putting them back.
#include "fs_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so line ends and every other byte come back exactly as they
// are on disk.
std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files put back all carry this modification time (12-11-2026 14:03:27
// UTC), so that what a write derives from it is the same in every state.
constexpr std::time_t kPutTime = 1796997807;

// Every name is written through here with its folders made first; a stream that cannot write
// throws instead of leaving a short file unnoticed.
void WriteHost(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  // The stream's scope has already closed the file, so no later write moves the time set here;
  // access and modification time both get kPutTime with no fraction.
  const timespec times[2] = {{kPutTime, 0}, {kPutTime, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

FsImage FsImage::Take(const std::string& root, std::map<HostFileId, int>* ids) {
  FsImage image;
  std::map<HostFileId, int> seen;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root)) {
    // Symlinks and anything other than a regular file are left out, and a name whose stat fails is
    // skipped too.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    struct stat st;
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    const HostFileId id{st.st_dev, st.st_ino};
    // Numbers start at 1 in the order the walk meets files, since the size is read before the
    // insert; a further hard link to a known device and inode gets the same number and its bytes
    // are not read again.
    auto [it, added] = seen.try_emplace(id, static_cast<int>(seen.size()) + 1);
    if (added) image.files[it->second] = ReadHost(entry.path());
    image.names[fs::relative(entry.path(), root).string()] = it->second;
  }
  if (ids != nullptr) *ids = seen;
  return image;
}

void FsImage::Put(const std::string& root) const {
  // All names are gathered before any is removed, so nothing is deleted while the walk is still
  // running; folders are kept, while symlinks are removed, even those to folders.
  std::vector<fs::path> present;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory() || entry.is_symlink()) {
      present.push_back(entry.path());
    }
  }
  for (const fs::path& path : present) fs::remove(path);
  std::map<int, fs::path> written;
  // Names come in sorted order, so each file is written at its first sorted name and every later
  // name is hard-linked to that one, sharing its bytes and time; a number with no bytes becomes an
  // empty file.
  for (const auto& [name, file] : names) {
    const fs::path path = fs::path(root) / name;
    auto first = written.find(file);
    if (first == written.end()) {
      auto bytes = files.find(file);
      WriteHost(path, bytes == files.end() ? std::string() : bytes->second);
      written.emplace(file, path);
    } else {
      fs::create_directories(path.parent_path());
      fs::create_hard_link(first->second, path);
    }
  }
}

std::optional<std::string> FsImage::Content(const std::string& name) const {
  auto found = names.find(name);
  if (found == names.end()) return std::nullopt;
  auto bytes = files.find(found->second);
  return bytes == files.end() ? std::string() : bytes->second;
}

std::string FsImage::Key() const {
  // Files are numbered in the order their first name sorts, so that the key
  // says which names share a file without saying how it was numbered.
  std::map<int, int> order;
  std::string key;
  for (const auto& [name, file] : names) {
    // Example: names a->7, b->3, c->7 give a and c the number 0 and b the number 1, so renumbering
    // the files leaves the key alone; the size before the bytes keeps content holding NUL or
    // newline from running into the next name.
    auto [it, added] = order.try_emplace(file, static_cast<int>(order.size()));
    key += name;
    key += '\0';
    key += std::to_string(it->second);
    key += '\0';
    if (added) {
      auto bytes = files.find(file);
      const std::string content =
          bytes == files.end() ? std::string() : bytes->second;
      key += std::to_string(content.size());
      key += '\0';
      key += content;
    }
    key += '\n';
  }
  return key;
}

std::string FsImage::Names() const {
  std::string text;
  for (const auto& [name, file] : names) {
    auto bytes = files.find(file);
    text += "  " + name + " (" +
            std::to_string(bytes == files.end() ? 0 : bytes->second.size()) +
            " bytes)\n";
  }
  return text;
}

}  // namespace test_support
