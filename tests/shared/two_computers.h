// TwoComputers: a fixture that plays two computers sharing one disk, on one
// machine.
//
// One folder stands for the file server's share, as each computer sees it
// where it mounts it. Each computer (Ann's and Bob's) has a drives folder of
// its own: its C: holds its locator C:\FileLoc ("Temporary path" C:\Temp,
// "STATUS" C:\Temp\STATUS, "Korvan databanks at" S:\Korvan), its temporary
// directory C:\Temp and its program directory C:\Program; its drive S: and
// its share \\fileserver\games are symbolic links to the share's folder, as
// docs/shared-disk.md sets them up. Each computer runs veq processes through
// `veq()` and in-process modules through `platform()`, under a computer
// name of its own.
#ifndef KORVAN_TESTS_SHARED_TWO_COMPUTERS_H_
#define KORVAN_TESTS_SHARED_TWO_COMPUTERS_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/host_platform.h"
#include "veq_machine.h"

namespace shared_test {

class Computer {
 public:
  // Lays out the computer `name` in the host folder `folder`, with its drive
  // S: and share \\fileserver\games linked to `share`.
  Computer(std::string name, const std::string& folder,
           const std::string& share);
  Computer(const Computer&) = delete;
  Computer& operator=(const Computer&) = delete;

  const std::string& name() const { return name_; }
  // The name its programs give the computer (COMPUTERNAME): "ANN", "BOB".
  std::string ComputerName() const;
  const std::string& drives_root() const { return drives_root_; }
  // veq as this computer runs it (program directory C:\Program).
  cli_test::VeqHost& veq() { return *veq_; }
  // veq with another program's directory (a Windows-form path).
  std::unique_ptr<cli_test::VeqHost> VeqWithProgramDirectory(
      const std::string& program_directory);
  // A host platform over this computer's drives for in-process modules;
  // `program_directory` in Windows form.
  std::unique_ptr<platform::HostPlatform> Platform(
      const std::string& program_directory = "C:\\Program");
  // Points S: and \\fileserver\games at another folder.
  void Relink(const std::string& share);

  // The raw bytes of a file on this computer's C: ("Temp\\STATUS"); empty
  // when there is none.
  std::string ReadLocal(const std::string& below_c) const;
  // The names in a folder of this computer's C:.
  std::vector<std::string> ListLocal(const std::string& below_c) const;

 private:
  std::string name_;
  std::string folder_;
  std::string drives_root_;
  std::unique_ptr<cli_test::VeqHost> veq_;
};

class TwoComputers : public ::testing::Test {
 protected:
  TwoComputers();
  ~TwoComputers() override;

  Computer& ann() { return *ann_; }
  Computer& bob() { return *bob_; }
  // The host folder of the share.
  const std::string& share() const { return share_; }

  // Moves the share to a folder on another file system than the computers'
  // drives (as a network mount is), relinking both computers; false when
  // the machine has none (/dev/shm on another device, writable).
  bool MoveShareToAnotherFileSystem();

  // Writes and reads files of the share by their path below it
  // ("Korvan/Town.dbk"); writing creates the folders.
  void WriteShared(const std::string& below, const std::string& bytes);
  std::string ReadShared(const std::string& below) const;
  // Every file below the share, by its path below it, in order.
  std::vector<std::string> SharedFiles() const;

 private:
  std::string root_;
  std::string share_;
  std::string other_file_system_;
  std::unique_ptr<Computer> ann_;
  std::unique_ptr<Computer> bob_;
};

}  // namespace shared_test

#endif  // KORVAN_TESTS_SHARED_TWO_COMPUTERS_H_
