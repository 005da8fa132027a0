// veq-docs: writes veq's manual page and bash completion at build time from
// the operation table that veq itself runs.
//
//   veq-docs man TEMPLATE OUT     the manual page from its roff template
//   veq-docs completion OUT       the bash completion script
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "packaging/veq_completion.h"
#include "packaging/veq_man_page.h"
#include "veq/module_operations.h"

namespace {

constexpr char kUsage[] =
    "usage: veq-docs man TEMPLATE OUT | veq-docs completion OUT\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file that cannot be written whole is removed, so that the build does not
// take a half page for a made one.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const veq::OperationTable table = veq::AllOperations();
  std::string command = argc > 1 ? argv[1] : "";
  try {
    std::ostringstream text;
    if (command == "man" && argc == 4) {
      packaging::WriteVeqManPage(ReadFile(argv[2]), table, text);
      WriteFile(argv[3], text.str());
    } else if (command == "completion" && argc == 3) {
      packaging::WriteVeqCompletion(table, text);
      WriteFile(argv[2], text.str());
    } else {
      std::cerr << kUsage;
      return 2;
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "veq-docs: " << error.what() << "\n";
    return 1;
  }
}
