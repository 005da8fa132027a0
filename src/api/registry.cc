// veq::Registry over status::Registry.
#include "veq/registry.h"

#include "api/former_names.h"
#include "api/modules.h"
#include "api/translate.h"

namespace veq {

using detail::Translated;

void Registry::RegisterApplication(const std::string& app) {
  // The registry module was built on Modules::RegistryPlatform(), so when the options register the
  // executable folder, that folder is what gets recorded for `app`.
  Translated([&] { modules_->registry.RegisterApplication(app); });
}

void Registry::UnregisterApplication(const std::string& app) {
  // The application name goes to the module as given; no name check applies here.
  Translated([&] { modules_->registry.UnregisterApplication(app); });
}

bool Registry::IsRunning(const std::string& app) const {
  // Read only; errors come out as veq::Error.
  return Translated([&] { return modules_->registry.IsRunning(app); });
}

bool Registry::IsInstalled(const std::string& app) const {
  return Translated([&] { return modules_->registry.IsInstalled(app); });
}

void Registry::SetAdditionalInformation(const std::string& app,
                                        const std::string& item,
                                        const std::string& value) {
  // Item and value go through unchanged; the module decides what a blank item or value means.
  Translated(
      [&] { modules_->registry.SetAdditionalInformation(app, item, value); });
}

std::string Registry::GetAdditionalInformation(const std::string& app,
                                               const std::string& item) const {
  return Translated(
      [&] { return modules_->registry.GetAdditionalInformation(app, item); });
}

std::string Registry::GetRunPath(const std::string& app) const {
  // The run path, date and time are read from the same module and translated the same way.
  return Translated([&] { return modules_->registry.GetRunPath(app); });
}

std::string Registry::GetRunDate(const std::string& app) const {
  return Translated([&] { return modules_->registry.GetRunDate(app); });
}

std::string Registry::GetRunTime(const std::string& app) const {
  return Translated([&] { return modules_->registry.GetRunTime(app); });
}

// The same value that interface_files and console get through their lambdas in Modules.
std::string Registry::GetLocalID() const {
  return Translated([&] { return modules_->registry.GetLocalID(); });
}

// Not const: reading the pulse goes through the module's non-const call.
std::int32_t Registry::GetPulse() {
  return Translated([&] { return modules_->registry.GetPulse(); });
}

void Registry::RunApplication(const std::string& app, std::int32_t show_code) {
  // show_code is passed unchanged to the module.
  Translated([&] { modules_->registry.RunApplication(app, show_code); });
}

void Registry::EnsureRunning(const std::string& app, std::int32_t show_code) {
  Translated([&] { modules_->registry.EnsureRunning(app, show_code); });
}

std::string Registry::StatusDatabank() const {
  return Translated([&] {
    // The status databank is located lazily: when the module has no path yet, LocateStatusDatabank
    // runs and the path is read again. An empty path after locating is returned as it stands.
    if (modules_->registry.StatusDatabank().empty()) {
      modules_->registry.LocateStatusDatabank();
    }
    return modules_->registry.StatusDatabank();
  });
}

void Registry::StartStatusLog(bool keep_previous) {
  // keep_previous is passed unchanged to the module.
  Translated([&] { modules_->registry.StartStatusLog(keep_previous); });
}

}  // namespace veq

VEQ_FORMER_NON_CONST_NAME(
    3veq8Registry9IsRunningERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq8Registry11IsInstalledERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq8Registry24GetAdditionalInformationERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq8Registry10GetRunPathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq8Registry10GetRunDateERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq8Registry10GetRunTimeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(3veq8Registry10GetLocalIDB5cxx11Ev)
VEQ_FORMER_NON_CONST_NAME(3veq8Registry14StatusDatabankB5cxx11Ev)
