// The status registry's operations and variables as veq offers them.
#include "status/registry.h"
#include "veq/module_operations.h"
#include "veq/modules.h"

namespace veq {
namespace {

// Every operation and variable below is registered under this one module name, so the table groups
// all of them together.
constexpr char kModule[] = "STATUS";

// An operation of one program name that returns a text.
Operation AppTextQuery(std::string name, std::string (status::Registry::*query)(
                                             const std::string&)) {
  // One builder serves GetRunPath, GetRunDate and GetRunTime: the lambda captures the member
  // pointer by value and applies it to the registry of whatever Modules the call receives. "t" is
  // the result code each text-returning operation in these files declares.
  return Operation{kModule,
                   std::move(name),
                   {TextParameter("app")},
                   "t",
                   [query](Modules& m, Arguments& a) -> Result {
                     // a.Text(0) is the "app" argument, the only declared parameter; the returned
                     // std::string converts into the Result.
                     return (m.registry().*query)(a.Text(0));
                   }};
}

// An operation of one program name that returns a Boolean.
Operation AppTest(std::string name,
                  bool (status::Registry::*test)(const std::string&)) {
  return Operation{kModule,
                   std::move(name),
                   {TextParameter("app")},
                   "b",
                   [test](Modules& m, Arguments& a) -> Result {
                     // Same shape as AppTextQuery, but the member gives a bool that becomes the
                     // Result, matching the "b" code.
                     return (m.registry().*test)(a.Text(0));
                   }};
}

// An operation of one program name and no result.
Operation AppAction(std::string name,
                    void (status::Registry::*action)(const std::string&)) {
  return Operation{kModule,
                   std::move(name),
                   {TextParameter("app")},
                   "",
                   [action](Modules& m, Arguments& a) -> Result {
                     (m.registry().*action)(a.Text(0));
                     // An empty Result goes with the empty result code; WriteResult prints nothing
                     // for it.
                     return {};
                   }};
}

// An operation of a program name and a show-window code.
Operation AppStart(std::string name,
                   void (status::Registry::*start)(const std::string&,
                                                   std::int32_t)) {
  // The show-window code is declared as a number and narrowed to std::int32_t for the member.
  // ParseWord only accepts 32-bit decimals on the command line, so a value arriving that way keeps
  // its value through the cast.
  return Operation{kModule,
                   std::move(name),
                   {TextParameter("app"), NumberParameter("showCode")},
                   "",
                   [start](Modules& m, Arguments& a) -> Result {
                     (m.registry().*start)(
                         a.Text(0), static_cast<std::int32_t>(a.Number(1)));
                     return {};
                   }};
}

}  // namespace

// Registers the registry's operations with AppTextQuery, AppTest, AppAction and AppStart where the
// signature fits, and with inline lambdas where it does not. It then adds two variables whose last
// field is empty, so neither has a setter.
void AddStatusOperations(OperationTable& table) {
  using status::Registry;
  // Takes no parameters, so the lambda leaves its Arguments unnamed and only touches the registry.
  table.Add(Operation{kModule,
                      "LocateStatusDatabank",
                      {},
                      "",
                      [](Modules& m, Arguments&) -> Result {
                        m.registry().LocateStatusDatabank();
                        return {};
                      }});
  // The single Boolean parameter reaches the registry unchanged as its keep-previous flag.
  table.Add(Operation{kModule,
                      "StartStatusLog",
                      {BooleanParameter("keepPrevious")},
                      "",
                      [](Modules& m, Arguments& a) -> Result {
                        m.registry().StartStatusLog(a.Boolean(0));
                        return {};
                      }});
  // Registering and unregistering share AppAction because both take one program name and give
  // nothing back.
  table.Add(AppAction("RegisterApplication", &Registry::RegisterApplication));
  table.Add(
      AppAction("UnregisterApplication", &Registry::UnregisterApplication));
  table.Add(Operation{
      kModule,
      "SetAdditionalInformation",
      {TextParameter("app"), TextParameter("item"), TextParameter("value")},
      "",
      [](Modules& m, Arguments& a) -> Result {
        // The three texts are passed in their declared order: app, item, value.
        m.registry().SetAdditionalInformation(a.Text(0), a.Text(1), a.Text(2));
        return {};
      }});
  table.Add(Operation{kModule,
                      "GetAdditionalInformation",
                      {TextParameter("app"), TextParameter("item")},
                      "t",
                      [](Modules& m, Arguments& a) -> Result {
                        return m.registry().GetAdditionalInformation(a.Text(0),
                                                                     a.Text(1));
                      }});
  table.Add(AppTextQuery("GetRunPath", &Registry::GetRunPath));
  table.Add(AppTextQuery("GetRunDate", &Registry::GetRunDate));
  table.Add(AppTextQuery("GetRunTime", &Registry::GetRunTime));
  // Takes no arguments and returns the registry's local ID as text.
  table.Add(Operation{
      kModule, "GetLocalID", {}, "t", [](Modules& m, Arguments&) -> Result {
        return m.registry().GetLocalID();
      }});
  table.Add(Operation{
      kModule, "GetPulse", {}, "n", [](Modules& m, Arguments&) -> Result {
        // The braces reject a narrowing conversion, so this only compiles while GetPulse's type
        // fits in std::int64_t, the integer the "n" result carries.
        return std::int64_t{m.registry().GetPulse()};
      }});
  table.Add(AppTest("IsInstalled", &Registry::IsInstalled));
  table.Add(AppTest("IsRunning", &Registry::IsRunning));
  // Both starting operations take the same app name and show-window code, so AppStart builds them.
  table.Add(AppStart("RunApplication", &Registry::RunApplication));
  table.Add(AppStart("EnsureRunning", &Registry::EnsureRunning));

  // The empty last field leaves this variable read-only: it can be read through the getter but has
  // no setter.
  table.AddVariable(
      {kModule,
       "StatusDatabank",
       Kind::kText,
       [](Modules& m) -> Value { return m.registry().StatusDatabank(); },
       {}});
  table.AddVariable(
      {kModule,
       "StatusLogging",
       Kind::kBoolean,
       [](Modules& m) -> Value { return m.registry().StatusLogging(); },
       {}});
}

}  // namespace veq
