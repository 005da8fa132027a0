// A Windows program of the platform that takes a databank's write lock and
// keeps it until it is killed: the holder that dies in dead_holders.sh.
// Usage: lock_holder <databank>; prints "held" once the lock is taken.
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/host_platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lock_holder <databank>\n";
    return 2;
  }
  platform::HostPlatform host;
  auto held = host.OpenLocked(argv[1], platform::LockMode::kExclusive, true);
  std::cout << "held" << std::endl;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
