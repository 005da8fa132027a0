// The operations of the counting file system: a passthrough to a local
// folder on libfuse's low-level interface, modelled on libfuse's own
// low-level passthrough example, that lets the kernel cache nothing: every
// entry and every attribute is valid for no time at all, and no file's
// pages are kept from one open to the next, so that each status call, each
// name of a path and each open reaches this process, as each reaches the
// server on a network mount without attribute cache.
//
// What a network client lacks, this lacks too: the kernel's byte-range and
// flock locks stay on the computer (no lock requests are offered), a rename
// that must not replace is refused (no flags), and there are no extended
// attributes.
#ifndef KORVAN_BENCH_COUNTING_FS_PASSTHROUGH_H_
#define KORVAN_BENCH_COUNTING_FS_PASSTHROUGH_H_

#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <string>

namespace counting_fs {

// The name of the file in the mount's root whose fsync is the barrier a
// reader of the counts makes (counting_mount.h): it is not counted.
inline constexpr char kBarrierName[] = ".korvan-counting-barrier";

// The operations; the session's user data is a PassthroughData.
const fuse_lowlevel_ops& PassthroughOperations();

// What the operations work on: the session's user data.
struct PassthroughData;
// Opens `source`; nullptr (with a message on standard error) when it is no
// folder.
PassthroughData* NewPassthroughData(const std::string& source);
// The node of the barrier file, 0 while it was not looked up.
fuse_ino_t BarrierNode(const PassthroughData& data);
// The name under which the kernel last looked node `ino` up ("/" for the
// root, "?" for a node it does not know), for a trace of the requests.
std::string NodeName(const PassthroughData& data, fuse_ino_t ino);

}  // namespace counting_fs

#endif  // KORVAN_BENCH_COUNTING_FS_PASSTHROUGH_H_
