// A C++ program linked with libveq.a that throws and catches errors of its
// own and catches one the library throws: prints what it caught.
#include <veq/program.h>

#include <iostream>
#include <stdexcept>

int main() {
  try {
    throw std::runtime_error("the program's own error");
  } catch (const std::exception& error) {
    std::cout << "caught " << error.what() << "\n";
  }
  try {
    veq::Program program;
    program.interface_files().ReadTopEntry("C:\\Missing");
    std::cout << "a missing file was read\n";
    return 1;
  } catch (const veq::Error& error) {
    std::cout << "caught code " << static_cast<int>(error.code()) << ": "
              << error.what() << "\n";
  }
  return 0;
}
