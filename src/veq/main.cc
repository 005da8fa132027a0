// main() of veq, the command-line host of the platform modules.
#include <iostream>
#include <string>
#include <vector>

#include "veq/batch.h"
#include "veq/drives.h"
#include "veq/help.h"
#include "veq/module_operations.h"
#include "veq/single.h"

// The first word picks the mode. "--help", "--version", "batch" and "drives" are tested before any
// operation lookup, so these words never reach the table as an operation name.
int main(int argc, char** argv) {
  // Unsyncing speeds up the C++ streams; output in this program goes only through them.
  std::ios::sync_with_stdio(false);
  const veq::OperationTable table = veq::AllOperations();
  // Skips argv[0], the program's own name.
  std::vector<std::string> words(argv + 1, argv + argc);
  if (!words.empty() && words.front() == "--help") {
    veq::WriteHelp(table, std::cout);
    return veq::kExitDone;
  }
  if (!words.empty() && words.front() == "--version") {
    veq::WriteVersion(std::cout);
    return veq::kExitDone;
  }
  if (!words.empty() && words.front() == "batch") {
    // Batch takes its lines from standard input, so any word after "batch" is a usage error.
    if (words.size() > 1) {
      std::cerr << "veq: batch takes no arguments\n";
      veq::WriteUsage(std::cerr);
      return veq::kExitUsage;
    }
    return veq::RunBatch(table, std::cin, std::cout, std::cerr);
  }
  if (!words.empty() && words.front() == "drives") {
    return veq::RunDrives({words.begin() + 1, words.end()}, std::cout,
                          std::cerr);
  }
  // Everything else goes to RunSingle, including an empty word list, for which it writes the usage
  // line.
  return veq::RunSingle(table, words, std::cout, std::cerr);
}
