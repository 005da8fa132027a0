// A stand-in for the maintenance program "Rarari": it registers, waits for
// the test's word (the file C:\Status\rarari.go, written once the caller is
// in its upkeep wait), drops the STATUS databank's filler lines so that it
// shrinks below 51200 bytes, and unregisters.
#include <chrono>
#include <iostream>
#include <string>

#include "databank/store.h"
#include "platform/host_platform.h"

namespace {

constexpr char kGo[] = "C:\\Status\\rarari.go";

void SetRunning(databank::Store& store, const std::string& status,
                const std::string& value) {
  std::string written = value;
  store.Set(status, "Rarari running", written);
}

}  // namespace

int main() {
  try {
    platform::HostPlatform platform;
    databank::Store store(platform);
    const std::string status = store.Query(databank::kLocator, "STATUS");
    SetRunning(store, status, "Yes");
    for (int step = 0; !platform.Stat(kGo).exists; ++step) {
      if (step > 6000) throw platform::Error("no word from the test");
      platform.Sleep(std::chrono::milliseconds(10));
    }
    const std::string path = store.ResolveDatabankPath(status);
    const std::string content = platform.ReadAll(path);
    std::string kept;
    std::size_t begin = 0;
    while (begin < content.size()) {
      std::size_t end = content.find("\r\n", begin);
      end = end == std::string::npos ? content.size() : end + 2;
      const std::string line = content.substr(begin, end - begin);
      if (line.rfind("Filler=", 0) != 0) kept += line;
      begin = end;
    }
    platform.WriteAll(path, kept);
    SetRunning(store, status, "No");
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "fake_rarari: " << error.what() << "\n";
    return 1;
  }
}
