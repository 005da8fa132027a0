// A machine with a locator, a STATUS databank at C:\Status\STATUS and a
// registry over a scripted platform.
#ifndef KORVAN_TESTS_STATUS_REGISTRY_FIXTURE_H_
#define KORVAN_TESTS_STATUS_REGISTRY_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "databank/store.h"
#include "files/file_access.h"
#include "scripted_platform.h"
#include "status/registry.h"
#include "test_machine.h"

namespace status {

class RegistryTest : public test_support::TestMachine {
 protected:
  static constexpr char kStatus[] = "C:\\Status\\STATUS";

  RegistryTest();

  Registry& registry() { return *registry_; }
  ScriptedPlatform& scripted() { return scripted_; }
  databank::Store& store() { return *store_; }

  // The value of a key of the STATUS databank, read as another program of
  // the platform would (a store of its own, with empty caches).
  std::string Value(const std::string& key);
  // Writes a value as another program of the platform would.
  void Write(const std::string& key, const std::string& value);
  // The texts of the lines of STATUS.log, without their time stamps.
  std::vector<std::string> LogTexts();
  // `lines` followed by one filler entry, `size` bytes in all.
  static std::string Sized(const std::string& lines, std::size_t size);
  // The length of the STATUS databank's file.
  std::size_t StatusSize();

 private:
  ScriptedPlatform scripted_;
  std::unique_ptr<databank::Store> store_;
  std::unique_ptr<files::FileAccess> files_;
  std::unique_ptr<Registry> registry_;
};

}  // namespace status

#endif  // KORVAN_TESTS_STATUS_REGISTRY_FIXTURE_H_
