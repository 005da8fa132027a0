// The C program's own C++ part: it throws and catches, as C++ code a C
// program links often does.
#include <stdexcept>

extern "C" int own_part(void) {
  try {
    throw std::runtime_error("own");
  } catch (const std::exception&) {
    return 0;
  }
}
