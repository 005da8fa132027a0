// Setting the test process's own environment, on either host.
#ifndef KORVAN_TEST_SUPPORT_PROCESS_ENVIRONMENT_H_
#define KORVAN_TEST_SUPPORT_PROCESS_ENVIRONMENT_H_

#include <cstdlib>

namespace test_support {

inline void SetProcessVariable(const char* name, const char* value) {
#ifdef _WIN32
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void UnsetProcessVariable(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");  // an empty value removes it on Windows
#else
  ::unsetenv(name);
#endif
}

}  // namespace test_support

#endif  // KORVAN_TEST_SUPPORT_PROCESS_ENVIRONMENT_H_
