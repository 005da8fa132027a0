// The module objects one veq process hosts, built in dependency order over
// one host platform.
#ifndef KORVAN_VEQ_MODULES_H_
#define KORVAN_VEQ_MODULES_H_

#include "console/console.h"
#include "databank/records.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "platform/host_platform.h"
#include "status/registry.h"

namespace veq {

// A module joins by adding its object as a member below the modules it builds
// on (members are built in the order they are declared) and an accessor.
class Modules {
 public:
  // The host platform reads VEQ_DRIVES and VEQ_PROGRAM_DIR itself.
  Modules()
      : store_(platform_),
        records_(store_),
        file_access_(platform_, store_),
        registry_(platform_, store_, file_access_),
        interface_files_(platform_, file_access_,
                         [this] { return registry_.GetLocalID(); }),
        console_(platform_, store_, file_access_, interface_files_,
                 [this] { return registry_.GetLocalID(); }) {}
  Modules(const Modules&) = delete;
  Modules& operator=(const Modules&) = delete;

  platform::HostPlatform& platform() { return platform_; }
  databank::Store& store() { return store_; }
  databank::Records& records() { return records_; }
  files::FileAccess& file_access() { return file_access_; }
  status::Registry& registry() { return registry_; }
  files::InterfaceFiles& interface_files() { return interface_files_; }
  console::Console& console() { return console_; }

 private:
  platform::HostPlatform platform_;
  databank::Store store_;
  databank::Records records_;
  files::FileAccess file_access_;
  status::Registry registry_;
  files::InterfaceFiles interface_files_;
  console::Console console_;
};

}  // namespace veq

#endif  // KORVAN_VEQ_MODULES_H_
