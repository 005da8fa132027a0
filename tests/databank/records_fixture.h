// A fixture for the record operations: a fresh machine whose locator names
// C:\Temp as the temporary directory, a store that has run its
// initialisation, and the record operations over it.
#ifndef KORVAN_TESTS_DATABANK_RECORDS_FIXTURE_H_
#define KORVAN_TESTS_DATABANK_RECORDS_FIXTURE_H_

#include <string>
#include <vector>

#include "databank/records.h"
#include "databank/store.h"
#include "test_machine.h"

namespace databank {

class RecordsTest : public test_support::TestMachine {
 protected:
  // The databank most tests use; a name without ":" lies in C:\Program.
  static constexpr const char* kBank = "People";
  static constexpr const char* kBankFile = "C:\\Program\\People";

  RecordsTest() : store_(platform()), records_(store_) {
    MakeFolder("C:\\Temp");
    WriteFile(kLocator, "Temporary path=C:\\Temp\r\n");
    store_.ResolveDatabankPath(kBank);  // runs the initialisation
  }

  // Turns the databank log on, starting it empty.
  void StartLog() { store_.StartDatabankLog(false); }

  // The texts of the databank log's lines, without time stamps; empty when
  // there is no log.
  std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    if (!FileExists(kLogFile)) return texts;
    const std::string log = ReadFile(kLogFile);
    std::size_t pos = 0;
    while (pos < log.size()) {
      std::size_t end = log.find("\r\n", pos);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(pos, end - pos);
      const std::size_t bar = line.find("| ");
      texts.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
      pos = end + 2;
    }
    return texts;
  }

  // How many log lines contain `part`.
  int LogLinesWith(const std::string& part) {
    int count = 0;
    for (const std::string& text : LogTexts()) {
      if (text.find(part) != std::string::npos) ++count;
    }
    return count;
  }

  static constexpr const char* kLogFile = "C:\\Program\\Database_IO.log";

  Store store_;
  Records records_;
};

}  // namespace databank

#endif  // KORVAN_TESTS_DATABANK_RECORDS_FIXTURE_H_
