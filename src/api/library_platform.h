// The host as the modules of a library program see it.
#ifndef KORVAN_API_LIBRARY_PLATFORM_H_
#define KORVAN_API_LIBRARY_PLATFORM_H_

#include <string>

#include "platform/host_platform.h"
#include "platform/platform_wrapper.h"

namespace veq::detail {

// The folder C:\Temp of the drives folder.
inline constexpr char kDrivesTemp[] = "C:\\Temp";

// When none of VEQ, TEMP and TMP is set (as on most Linux desktops), the
// store and the File module would take the program's directory as the
// temporary folder, which also holds the STATUS databank, and record it in
// the locator for every program: the first library program on a fresh
// drives folder would impose its own folder (a build folder, /usr/bin for a
// Python program) on all the others. A library program answers TEMP with
// C:\Temp of the drives folder instead, made when first asked, as
// korvan-world and demo-world take it. A "Temporary path" that the locator
// names already is never asked for this, so it still holds.
class LibraryPlatform final : public platform::PlatformWrapper {
 public:
  // `host` must outlive this object.
  explicit LibraryPlatform(platform::HostPlatform& host)
      : PlatformWrapper(host), host_(host) {}

  std::string GetEnvironment(const std::string& name) override;

 private:
  platform::HostPlatform& host_;
};

}  // namespace veq::detail

#endif  // KORVAN_API_LIBRARY_PLATFORM_H_
