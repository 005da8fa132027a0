// A platform whose open files do not flush to the disk: for the checks of
// crash states and the kill tests, whose outcome no flush changes, and which
// a flush would only slow down.
#ifndef KORVAN_TEST_SUPPORT_NO_FLUSH_PLATFORM_H_
#define KORVAN_TEST_SUPPORT_NO_FLUSH_PLATFORM_H_

#include <memory>

#include "platform/platform_wrapper.h"

namespace test_support {

class NoFlushPlatform : public platform::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  void SyncFolder(const std::string&) override {}

 protected:
  std::unique_ptr<platform::OpenFile> WrapOpenFile(
      std::unique_ptr<platform::OpenFile> file) override {
    class NoFlushFile final : public platform::OpenFileWrapper {
     public:
      using OpenFileWrapper::OpenFileWrapper;
      void Sync() override {}
      void SyncFolder() override {}
    };
    return std::make_unique<NoFlushFile>(std::move(file));
  }
};

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_NO_FLUSH_PLATFORM_H_
