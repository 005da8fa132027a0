// One korvan-turns for one STATUS databank: a lock that the running copy
// holds for its whole life on a file beside the databank, so that a second
// copy (on this computer or, through the file server's locks, on another)
// sees it and ends before it touches anything.
#ifndef KORVAN_DEMO_ONLY_COPY_H_
#define KORVAN_DEMO_ONLY_COPY_H_

#include <veq/program.h>

#include <string>

namespace demo {

// The lock file's name, in the folder of the STATUS databank. It stays
// there when the program ends: a lock dies with its holder, and a file
// deleted while another copy opens it would let two copies run.
inline constexpr char kOnlyCopyLockName[] = "korvan-turns.lock";

class OnlyCopy {
 public:
  // Opens (creating when missing) the lock file for the STATUS databank
  // `status` (Windows form) and tries to lock it, without waiting. The
  // holder writes `process_id` into the file and is "starting" until it
  // calls Started(); a copy that finds the lock held waits (a few seconds
  // at most) for the holder to have started before it reads the holder's
  // id and returns, so that whatever it writes next comes after the
  // holder's start. Throws std::runtime_error naming the file when it
  // cannot be opened or locked for another reason than another holder.
  // `program` maps the path to the host.
  OnlyCopy(veq::Program& program, const std::string& status, long process_id);
  ~OnlyCopy();
  OnlyCopy(const OnlyCopy&) = delete;
  OnlyCopy& operator=(const OnlyCopy&) = delete;

  // Called by the holder once it has begun its log: a copy that met the
  // lock meanwhile goes on from here.
  void Started();

  // Whether this process holds the lock.
  bool held() const { return held_; }
  // The lock file, in Windows form.
  const std::string& path() const { return path_; }
  // When another copy holds it: its process id as it wrote it ("" when
  // it did not start within the wait).
  const std::string& holder() const { return holder_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool held_ = false;
  std::string holder_;
};

}  // namespace demo

#endif  // KORVAN_DEMO_ONLY_COPY_H_
