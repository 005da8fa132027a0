// TurnsMachine: a test machine with a small game world for korvan-turns:
// the locator naming C:\Korvan and the STATUS databank C:\Status\STATUS
// (which says that a game window runs), People listing Ann and Bob, and
// helpers that read and write databanks as another program would.
#ifndef KORVAN_TESTS_DEMO_TURNS_MACHINE_H_
#define KORVAN_TESTS_DEMO_TURNS_MACHINE_H_

#include <veq/program.h>

#include <string>
#include <vector>

#include "databank/store.h"
#include "test_machine.h"

namespace demo {

inline constexpr char kStatus[] = "C:\\Status\\STATUS";
inline constexpr char kAnn[] = "C:\\Korvan\\Ann.plr";
inline constexpr char kBob[] = "C:\\Korvan\\Bob.plr";

class TurnsMachine : public test_support::TestMachine {
 protected:
  // `settings`: further lines of the locator.
  explicit TurnsMachine(const std::vector<std::string>& settings = {}) {
    std::vector<std::string> locator = {"Korvan databanks at=C:\\Korvan",
                                        "STATUS=C:\\Status\\STATUS",
                                        "Temporary path=C:\\Temp"};
    locator.insert(locator.end(), settings.begin(), settings.end());
    WriteLines(databank::kLocator, locator);
    MakeFolder("C:\\Temp");
    WriteLines("C:\\Korvan\\People",
               {"I=C:\\Korvan\\Ann.plr", "Bob=C:\\Korvan\\Bob.plr"});
    WriteLines(kAnn, {"World=C:\\Korvan\\Korvan.wld", "World X=5", "Moved=3"});
    WriteLines(kBob, {"World=C:\\Korvan\\Korvan.wld", "World X=1"});
    WriteLines(kStatus, {"Korvan World running=Yes"});
  }

  // The options of a veq::Program on this machine, as korvan-turns takes
  // them: every value read from its file.
  veq::Options ProgramOptions() {
    veq::Options options;
    options.drives_folder = drives_root();
    options.program_directory = kProgramDirectory;
    options.no_caching = true;
    return options;
  }

  // A databank of the lines, each ended by CR LF.
  void WriteLines(const std::string& path,
                  const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    WriteFile(path, bytes);
  }
  std::string Value(const std::string& databank, const std::string& key) {
    databank::Store fresh(platform());
    return fresh.Query(databank, key);
  }
  void Write(const std::string& databank, const std::string& key,
             std::string value) {
    databank::Store other(platform());
    other.Set(databank, key, value);
  }
  // The log of korvan-turns, whose program's directory is C:\Program.
  std::string Log() { return ReadFile("C:\\Program\\korvan-turns.log"); }
  bool Logged(const std::string& text) {
    return Log().find(text) != std::string::npos;
  }
};

}  // namespace demo

#endif  // KORVAN_TESTS_DEMO_TURNS_MACHINE_H_
