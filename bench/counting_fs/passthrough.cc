// The passthrough's operations: nodes held by O_PATH descriptors of the
// source folder's files, each request answered with the host's own call.
#include "counting_fs/passthrough.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace counting_fs {

namespace {

// A file the kernel knows by its node number: held by an O_PATH descriptor,
// so that its inode number is never given to another file while the kernel
// may still name it.
struct Node {
  // The O_PATH descriptor opened with O_NOFOLLOW, so a symbolic link is held as itself. The other
  // operations reach the file through it, either with AT_EMPTY_PATH calls or through its
  // /proc/self/fd path.
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  // Each entry reply (lookup, make, create, link) adds one and each forget takes its count off.
  // When it reaches zero, Forget closes fd and drops the node.
  std::uint64_t lookups = 0;  // the kernel's references
  std::string name;           // as last looked up, for a trace
};

// An open folder: its listing, read once at the open.
struct OpenFolder {
  // Stays open until releasedir closes it; OpFsyncdir syncs through its descriptor.
  DIR* dir = nullptr;
  // A snapshot taken at opendir holding only inode numbers and file types. Readdir offsets index
  // into it, so names made or removed later are not seen by this open.
  std::vector<std::pair<std::string, struct stat>> entries;
};

}  // namespace

// The root stays apart from nodes and is never forgotten. by_inode maps a file's device and inode
// back to its node number, so that a file reached under a second name (a hard link) gets the node
// it already has. Each entry of by_inode names an entry of nodes, and Forget removes both
// together.
struct PassthroughData {
  Node root;
  std::unordered_map<fuse_ino_t, Node> nodes;
  std::map<std::pair<dev_t, ino_t>, fuse_ino_t> by_inode;
  // Counts up and is never reset, so a node number is not given out twice in one run.
  fuse_ino_t next_node = FUSE_ROOT_ID + 1;
  // 0 until the barrier file is looked up in the root, and again after the kernel forgets it.
  fuse_ino_t barrier = 0;
};

namespace {

PassthroughData& Data(fuse_req_t req) {
  return *static_cast<PassthroughData*>(fuse_req_userdata(req));
}

// The root is answered apart because it is never in nodes. The result is nullptr for a number that
// is unknown or already forgotten.
Node* NodeOf(fuse_req_t req, fuse_ino_t ino) {
  PassthroughData& data = Data(req);
  if (ino == FUSE_ROOT_ID) return &data.root;
  auto found = data.nodes.find(ino);
  return found == data.nodes.end() ? nullptr : &found->second;
}

// -1 for an unknown node. Some callers check it and answer ESTALE; others hand it straight to the
// host call, which then fails with its own error.
int FdOf(fuse_req_t req, fuse_ino_t ino) {
  Node* node = NodeOf(req, ino);
  return node == nullptr ? -1 : node->fd;
}

// An O_PATH descriptor can be neither read nor chmod-ed, so those calls reopen the file through
// this path, e.g. fd 7 gives "/proc/self/fd/7".
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Nothing is cached: every entry and attribute is stale at once.
void NoCaching(fuse_entry_param& entry) {
  entry.attr_timeout = 0;
  entry.entry_timeout = 0;
}

// Looks up `name` in the folder `parent`; 0 or an error number.
int DoLookup(fuse_req_t req, fuse_ino_t parent, const char* name,
             fuse_entry_param* entry) {
  // Zeroes every field the reply carries but does not set here, such as the generation.
  std::memset(entry, 0, sizeof *entry);
  NoCaching(*entry);
  const int parent_fd = FdOf(req, parent);
  // The kernel named a parent this process no longer holds.
  if (parent_fd < 0) return ESTALE;
  const int fd = ::openat(parent_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  if (::fstatat(fd, "", &entry->attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) !=
      0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  PassthroughData& data = Data(req);
  const auto key = std::make_pair(entry->attr.st_dev, entry->attr.st_ino);
  // For a file already known, the new descriptor is closed and the old node gains one reference,
  // because every successful entry reply counts as one lookup the kernel will later forget.
  auto known = data.by_inode.find(key);
  if (known != data.by_inode.end()) {
    ::close(fd);
    Node& node = data.nodes[known->second];
    ++node.lookups;
    node.name = name;
    entry->ino = known->second;
  } else {
    const fuse_ino_t ino = data.next_node++;
    data.nodes[ino] = Node{fd, entry->attr.st_dev, entry->attr.st_ino, 1, name};
    data.by_inode[key] = ino;
    entry->ino = ino;
  }
  // Only the barrier name directly under the root counts; the same name in a subfolder is an
  // ordinary file.
  if (parent == FUSE_ROOT_ID && std::strcmp(name, kBarrierName) == 0) {
    data.barrier = entry->ino;
  }
  return 0;
}

// The subtraction is clamped so that an excess count leaves zero instead of wrapping: with 2
// lookups held and a forget of 5, lookups becomes 0. The root is not in nodes, so the lookup finds
// nothing and the root is never dropped.
void Forget(fuse_req_t req, fuse_ino_t ino, std::uint64_t count) {
  PassthroughData& data = Data(req);
  auto found = data.nodes.find(ino);
  if (found == data.nodes.end()) return;
  Node& node = found->second;
  node.lookups -= count < node.lookups ? count : node.lookups;
  if (node.lookups > 0) return;
  ::close(node.fd);
  data.by_inode.erase({node.device, node.inode});
  if (data.barrier == ino) data.barrier = 0;
  data.nodes.erase(found);
}

// Takes a host call's return value, where -1 means failure. It must run before anything else can
// change errno; a success is answered as error 0.
void ReplyErrno(fuse_req_t req, int result) {
  fuse_reply_err(req, result == -1 ? errno : 0);
}

void OpInit(void*, fuse_conn_info* conn) {
  // No page of a file is spliced, kept or read ahead of what the kernel
  // asks; attributes are refreshed at each open and status call, not before
  // every read (a network client's close-to-open rule).
  conn->want &=
      ~(FUSE_CAP_SPLICE_READ | FUSE_CAP_SPLICE_WRITE | FUSE_CAP_SPLICE_MOVE |
        FUSE_CAP_AUTO_INVAL_DATA | FUSE_CAP_WRITEBACK_CACHE |
        FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
  // Lets the kernel queue up to 64 background requests at a time; the single serving thread still
  // answers them one by one.
  conn->max_background = 64;
}

// Closes every node's descriptor and empties both maps; the root's descriptor is not among them.
void OpDestroy(void* userdata) {
  auto* data = static_cast<PassthroughData*>(userdata);
  for (auto& [ino, node] : data->nodes) ::close(node.fd);
  data->nodes.clear();
  data->by_inode.clear();
}

void OpLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  fuse_entry_param entry;
  if (int error = DoLookup(req, parent, name, &entry)) {
    fuse_reply_err(req, error);
  } else {
    fuse_reply_entry(req, &entry);
  }
}

// Forget requests get no answer; fuse_reply_none only ends the request.
void OpForget(fuse_req_t req, fuse_ino_t ino, std::uint64_t count) {
  Forget(req, ino, count);
  fuse_reply_none(req);
}

void OpForgetMulti(fuse_req_t req, std::size_t count,
                   fuse_forget_data* forgets) {
  for (std::size_t i = 0; i < count; ++i) {
    Forget(req, forgets[i].ino, forgets[i].nlookup);
  }
  fuse_reply_none(req);
}

// A timeout of 0 makes the kernel ask again at its next need.
void OpGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
  struct stat st;
  const int fd = FdOf(req, ino);
  if (fd < 0) return (void)fuse_reply_err(req, ESTALE);
  if (::fstatat(fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    return (void)fuse_reply_err(req, errno);
  }
  fuse_reply_attr(req, &st, 0);
}

// Applies the changes in the order mode, owner, size, times and stops at the first failure,
// answering with its errno. With an open file (fi), its descriptor is used; otherwise the file is
// reached through the /proc path. A success is answered by OpGetattr with fresh attributes.
void OpSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int valid,
               fuse_file_info* fi) {
  const int fd = FdOf(req, ino);
  if (fd < 0) return (void)fuse_reply_err(req, ESTALE);
  const std::string proc = ProcPath(fd);
  int result = 0;
  if (valid & FUSE_SET_ATTR_MODE) {
    result = fi != nullptr ? ::fchmod(static_cast<int>(fi->fh), attr->st_mode)
                           : ::chmod(proc.c_str(), attr->st_mode);
  }
  if (result == 0 && (valid & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID))) {
    // -1 tells fchownat to leave that id unchanged.
    const uid_t uid =
        (valid & FUSE_SET_ATTR_UID) ? attr->st_uid : static_cast<uid_t>(-1);
    const gid_t gid =
        (valid & FUSE_SET_ATTR_GID) ? attr->st_gid : static_cast<gid_t>(-1);
    result = ::fchownat(fd, "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
  }
  if (result == 0 && (valid & FUSE_SET_ATTR_SIZE)) {
    result = fi != nullptr
                 ? ::ftruncate(static_cast<int>(fi->fh), attr->st_size)
                 : ::truncate(proc.c_str(), attr->st_size);
  }
  if (result == 0 && (valid & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME))) {
    timespec times[2];
    // Both times start as UTIME_OMIT, so only the time that was asked for is changed.
    times[0].tv_sec = times[1].tv_sec = 0;
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    // "Now" wins over a given time.
    if (valid & FUSE_SET_ATTR_ATIME_NOW) {
      times[0].tv_nsec = UTIME_NOW;
    } else if (valid & FUSE_SET_ATTR_ATIME) {
      times[0] = attr->st_atim;
    }
    if (valid & FUSE_SET_ATTR_MTIME_NOW) {
      times[1].tv_nsec = UTIME_NOW;
    } else if (valid & FUSE_SET_ATTR_MTIME) {
      times[1] = attr->st_mtim;
    }
    result = fi != nullptr ? ::futimens(static_cast<int>(fi->fh), times)
                           : ::utimensat(AT_FDCWD, proc.c_str(), times, 0);
  }
  if (result != 0) return (void)fuse_reply_err(req, errno);
  OpGetattr(req, ino, fi);
}

void OpReadlink(fuse_req_t req, fuse_ino_t ino) {
  char target[PATH_MAX + 1];
  // At most PATH_MAX bytes are read, leaving one byte for the terminator. The empty name makes
  // readlinkat read the held link itself.
  const ssize_t length = ::readlinkat(FdOf(req, ino), "", target, PATH_MAX);
  if (length < 0) return (void)fuse_reply_err(req, errno);
  target[length] = '\0';
  fuse_reply_readlink(req, target);
}

// mknod, mkdir and symlink: makes the name, then looks it up.
void Make(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
          dev_t rdev, const char* link) {
  const int parent_fd = FdOf(req, parent);
  int result;
  if (link != nullptr) {
    result = ::symlinkat(link, parent_fd, name);
  } else if (S_ISDIR(mode)) {
    result = ::mkdirat(parent_fd, name, mode);
  } else {
    result = ::mknodat(parent_fd, name, mode, rdev);
  }
  if (result != 0) return (void)fuse_reply_err(req, errno);
  fuse_entry_param entry;
  // The new name is looked up to give it a node and the reference that an entry reply must carry.
  if (int error = DoLookup(req, parent, name, &entry)) {
    return (void)fuse_reply_err(req, error);
  }
  fuse_reply_entry(req, &entry);
}

void OpMknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
             dev_t rdev) {
  Make(req, parent, name, mode, rdev, nullptr);
}

void OpMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
  // S_IFDIR is what steers Make to mkdirat.
  Make(req, parent, name, S_IFDIR | mode, 0, nullptr);
}

void OpSymlink(fuse_req_t req, const char* link, fuse_ino_t parent,
               const char* name) {
  // The mode is unused here because a non-null link makes Make call symlinkat.
  Make(req, parent, name, S_IFLNK, 0, link);
}

void OpUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
  // Only the name goes; the node stays until the kernel forgets it.
  ReplyErrno(req, ::unlinkat(FdOf(req, parent), name, 0));
}

void OpRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
  ReplyErrno(req, ::unlinkat(FdOf(req, parent), name, AT_REMOVEDIR));
}

void OpRename(fuse_req_t req, fuse_ino_t parent, const char* name,
              fuse_ino_t new_parent, const char* new_name, unsigned flags) {
  // As a network client: no rename that refuses to replace.
  if (flags != 0) return (void)fuse_reply_err(req, EINVAL);
  ReplyErrno(req, ::renameat(FdOf(req, parent), name, FdOf(req, new_parent),
                             new_name));
}

void OpLink(fuse_req_t req, fuse_ino_t ino, fuse_ino_t new_parent,
            const char* new_name) {
  Node* node = NodeOf(req, ino);
  if (node == nullptr) return (void)fuse_reply_err(req, ESTALE);
  const std::string proc = ProcPath(node->fd);
  // With AT_SYMLINK_FOLLOW, linkat follows the /proc link to the file the O_PATH descriptor holds,
  // and links that file itself.
  if (::linkat(AT_FDCWD, proc.c_str(), FdOf(req, new_parent), new_name,
               AT_SYMLINK_FOLLOW) != 0) {
    return (void)fuse_reply_err(req, errno);
  }
  fuse_entry_param entry;
  std::memset(&entry, 0, sizeof entry);
  NoCaching(entry);
  if (::fstatat(node->fd, "", &entry.attr,
                AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    return (void)fuse_reply_err(req, errno);
  }
  // The entry reply counts as a lookup, so the node gains a reference under its existing number.
  ++node->lookups;
  entry.ino = ino;
  fuse_reply_entry(req, &entry);
}

// Opens never keep the kernel's pages of the file: each read reaches here.
void OpOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  const std::string proc = ProcPath(FdOf(req, ino));
  // O_NOFOLLOW is dropped because the /proc path is itself a link, and opening it with O_NOFOLLOW
  // would fail.
  const int fd = ::open(proc.c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) return (void)fuse_reply_err(req, errno);
  // The host descriptor lives in fh until release closes it.
  fi->fh = static_cast<std::uint64_t>(fd);
  fi->keep_cache = 0;
  fuse_reply_open(req, fi);
}

void OpCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
              fuse_file_info* fi) {
  const int fd =
      ::openat(FdOf(req, parent), name,
               (fi->flags | O_CREAT | O_CLOEXEC) & ~O_NOFOLLOW, mode);
  if (fd < 0) return (void)fuse_reply_err(req, errno);
  fi->fh = static_cast<std::uint64_t>(fd);
  fi->keep_cache = 0;
  fuse_entry_param entry;
  // The file already exists on the host when this lookup runs. If the lookup fails, only the
  // descriptor is closed before the error is answered.
  if (int error = DoLookup(req, parent, name, &entry)) {
    ::close(fd);
    return (void)fuse_reply_err(req, error);
  }
  fuse_reply_create(req, &entry, fi);
}

void OpRead(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset,
            fuse_file_info* fi) {
  // A read near the end of a file answers with fewer bytes than asked, and with none at the end.
  std::vector<char> bytes(size);
  const ssize_t got =
      ::pread(static_cast<int>(fi->fh), bytes.data(), size, offset);
  if (got < 0) return (void)fuse_reply_err(req, errno);
  fuse_reply_buf(req, bytes.data(), static_cast<std::size_t>(got));
}

void OpWrite(fuse_req_t req, fuse_ino_t, const char* bytes, std::size_t size,
             off_t offset, fuse_file_info* fi) {
  // A descriptor opened for appending appends, whatever the offset: the
  // server decides where an append lands.
  const ssize_t put = ::pwrite(static_cast<int>(fi->fh), bytes, size, offset);
  if (put < 0) return (void)fuse_reply_err(req, errno);
  fuse_reply_write(req, static_cast<std::size_t>(put));
}

void OpFlush(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
  // Closing a duplicate reports the errors a close of the file would report, while leaving fh open
  // for later writes and for release.
  ReplyErrno(req, ::close(::dup(static_cast<int>(fi->fh))));
}

void OpRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
  ::close(static_cast<int>(fi->fh));
  fuse_reply_err(req, 0);
}

void OpFsync(fuse_req_t req, fuse_ino_t, int datasync, fuse_file_info* fi) {
  const int fd = static_cast<int>(fi->fh);
  ReplyErrno(req, datasync ? ::fdatasync(fd) : ::fsync(fd));
}

void OpOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  // Opening "." relative to the O_PATH descriptor gives a readable descriptor of the folder.
  // fdopendir takes it over only when it succeeds, which is why it is closed by hand on failure.
  const int fd = ::openat(FdOf(req, ino), ".", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return (void)fuse_reply_err(req, errno);
  auto* folder = new OpenFolder;
  folder->dir = ::fdopendir(fd);
  if (folder->dir == nullptr) {
    const int error = errno;
    ::close(fd);
    delete folder;
    return (void)fuse_reply_err(req, error);
  }
  while (dirent* entry = ::readdir(folder->dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    // The d_type values are the S_IF bits shifted right by 12, so DT_DIR (4) becomes 4 << 12 =
    // 040000, which is S_IFDIR.
    st.st_mode = static_cast<mode_t>(entry->d_type) << 12;
    folder->entries.emplace_back(entry->d_name, st);
  }
  // fh carries the OpenFolder pointer until releasedir deletes it.
  fi->fh = reinterpret_cast<std::uint64_t>(folder);
  fuse_reply_open(req, fi);
}

void OpReaddir(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset,
               fuse_file_info* fi) {
  const auto* folder = reinterpret_cast<const OpenFolder*>(fi->fh);
  std::vector<char> buffer(size);
  std::size_t used = 0;
  // The offset is the index of the next entry, and each entry is given i + 1 as its offset so the
  // kernel resumes after it. Example: with 5 entries and room for 3, offsets 1 to 3 go out, and
  // the next call starts at entries[3].
  for (std::size_t i = static_cast<std::size_t>(offset);
       i < folder->entries.size(); ++i) {
    const auto& [name, st] = folder->entries[i];
    const std::size_t length =
        fuse_add_direntry(req, buffer.data() + used, size - used, name.c_str(),
                          &st, static_cast<off_t>(i + 1));
    // fuse_add_direntry returns the size an entry needs even when it does not fit; such an entry
    // is left for the next call.
    if (length > size - used) break;
    used += length;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void OpReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
  auto* folder = reinterpret_cast<OpenFolder*>(fi->fh);
  ::closedir(folder->dir);
  delete folder;
  fuse_reply_err(req, 0);
}

void OpFsyncdir(fuse_req_t req, fuse_ino_t, int datasync, fuse_file_info* fi) {
  const int fd = ::dirfd(reinterpret_cast<OpenFolder*>(fi->fh)->dir);
  ReplyErrno(req, datasync ? ::fdatasync(fd) : ::fsync(fd));
}

void OpStatfs(fuse_req_t req, fuse_ino_t ino) {
  struct statvfs st;
  // statfs asks about the file system holding the node's file, which is the source folder's.
  if (::fstatvfs(FdOf(req, ino), &st) != 0) {
    return (void)fuse_reply_err(req, errno);
  }
  fuse_reply_statfs(req, &st);
}

// Operations left null are answered by libfuse without reaching these handlers, such as locks,
// extended attributes and access. counting_fs still counts them, because it counts each request
// before processing it.
fuse_lowlevel_ops MakeOperations() {
  fuse_lowlevel_ops ops{};
  ops.init = OpInit;
  ops.destroy = OpDestroy;
  ops.lookup = OpLookup;
  ops.forget = OpForget;
  ops.forget_multi = OpForgetMulti;
  ops.getattr = OpGetattr;
  ops.setattr = OpSetattr;
  ops.readlink = OpReadlink;
  ops.mknod = OpMknod;
  ops.mkdir = OpMkdir;
  ops.symlink = OpSymlink;
  ops.unlink = OpUnlink;
  ops.rmdir = OpRmdir;
  ops.rename = OpRename;
  ops.link = OpLink;
  ops.open = OpOpen;
  ops.create = OpCreate;
  ops.read = OpRead;
  ops.write = OpWrite;
  ops.flush = OpFlush;
  ops.release = OpRelease;
  ops.fsync = OpFsync;
  ops.opendir = OpOpendir;
  ops.readdir = OpReaddir;
  ops.releasedir = OpReleasedir;
  ops.fsyncdir = OpFsyncdir;
  ops.statfs = OpStatfs;
  return ops;
}

}  // namespace

const fuse_lowlevel_ops& PassthroughOperations() {
  // The table is built once, at the first call, and is shared by every session.
  static const fuse_lowlevel_ops ops = MakeOperations();
  return ops;
}

PassthroughData* NewPassthroughData(const std::string& source) {
  // The caller owns the result; the session receives it as its user data.
  auto* data = new PassthroughData;
  data->root.fd = ::open(source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (data->root.fd < 0) {
    std::fprintf(stderr, "counting_fs: cannot open the folder %s: %s\n",
                 source.c_str(), std::strerror(errno));
    delete data;
    return nullptr;
  }
  data->root.lookups = 2;
  return data;
}

fuse_ino_t BarrierNode(const PassthroughData& data) { return data.barrier; }

std::string NodeName(const PassthroughData& data, fuse_ino_t ino) {
  if (ino == FUSE_ROOT_ID) return "/";
  auto found = data.nodes.find(ino);
  // The name is the one given by the last lookup, so a file with two names shows whichever was
  // looked up last.
  return found == data.nodes.end() ? "?" : found->second.name;
}

}  // namespace counting_fs
