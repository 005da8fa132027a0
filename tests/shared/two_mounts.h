// TwoMountedComputers: two computers that reach one shared folder each
// through a mount of its own, as computers reach a file server.
//
// The share is a folder of this machine; each computer mounts it with a
// FUSE passthrough file system (bindfs, attribute and entry caches off as
// docs/shared-disk.md asks of a network mount), so that each computer's
// kernel locks stay on its own mount as they stay on one computer with a
// FUSE network client. Mounting needs root and /dev/fuse; without them, or
// without bindfs, the tests say so and are skipped. Whatever is mounted is
// unmounted when the test ends, also when it fails.
#ifndef KORVAN_TESTS_SHARED_TWO_MOUNTS_H_
#define KORVAN_TESTS_SHARED_TWO_MOUNTS_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "two_computers.h"

namespace shared_test {

class TwoMountedComputers : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Computer& ann() { return *ann_; }
  Computer& bob() { return *bob_; }
  // The shared folder itself, as the file server holds it.
  const std::string& share() const { return share_; }

  // Writes and reads files of the share by their path below it.
  void WriteShared(const std::string& below, const std::string& bytes);
  std::string ReadShared(const std::string& below) const;
  // Every file below the share, by its path below it, in order.
  std::vector<std::string> SharedFiles() const;

 private:
  // Mounts the share at `point`; the reason when it cannot.
  std::string Mount(const std::string& point);

  std::string root_;
  std::string share_;
  std::vector<std::string> mounted_;
  std::unique_ptr<Computer> ann_;
  std::unique_ptr<Computer> bob_;
};

}  // namespace shared_test

#endif  // KORVAN_TESTS_SHARED_TWO_MOUNTS_H_
