// The failures the registry reports where the other side never answers.
#ifndef KORVAN_STATUS_ERRORS_H_
#define KORVAN_STATUS_ERRORS_H_

#include <string>

#include "platform/error.h"

namespace status {

// A registration whose read-back never confirmed it.
class RegistrationFailed : public platform::Error {
 public:
  RegistrationFailed(const std::string& app, const std::string& databank,
                     const std::string& read_back)
      : platform::Error("registration of [" + app +
                        "] does not hold in the STATUS databank [" + databank +
                        "]: its running state reads back as [" + read_back +
                        "]") {}
};

// A program that was started but did not register as running in time. The
// window shows it and goes on.
class ProgramDidNotRegister : public platform::Error {
 public:
  ProgramDidNotRegister(const std::string& app, const std::string& path,
                        long seconds)
      : platform::Error("the program [" + app + "] started from [" + path +
                        "] has not registered as running after " +
                        std::to_string(seconds) + " seconds") {}
};

}  // namespace status

#endif  // KORVAN_STATUS_ERRORS_H_
