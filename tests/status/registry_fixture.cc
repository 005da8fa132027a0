// The registry tests' machine.
#include "registry_fixture.h"

namespace status {

// The locator is written and the databank emptied before the store and registry exist, so every
// test starts from an empty STATUS databank found through the locator.
RegistryTest::RegistryTest() : scripted_(platform()) {
  MakeFolder("C:\\Temp");
  WriteFile(databank::kLocator,
            "Temporary path=C:\\Temp\r\nSTATUS=C:\\Status\\STATUS\r\n");
  WriteFile(kStatus, "");
  store_ = std::make_unique<databank::Store>(scripted_);
  files_ = std::make_unique<files::FileAccess>(scripted_, *store_);
  registry_ = std::make_unique<Registry>(scripted_, *store_, *files_);
}

std::string RegistryTest::Value(const std::string& key) {
  databank::Store other(platform());
  return other.Query(kStatus, key);
}

void RegistryTest::Write(const std::string& key, const std::string& value) {
  databank::Store other(platform());
  std::string written = value;
  other.Set(kStatus, key, written);
}

// Each CRLF-ended line becomes one entry, with the text after its first "| ". Lines without a bar,
// such as the blank one, stay whole. For "a| x\r\n\r\n" it gives {"x", ""}, and the final CRLF
// adds no empty entry.
std::vector<std::string> RegistryTest::LogTexts() {
  std::vector<std::string> texts;
  if (!FileExists("C:\\Program\\STATUS.log")) return texts;
  const std::string log = ReadFile("C:\\Program\\STATUS.log");
  std::size_t begin = 0;
  while (begin < log.size()) {
    std::size_t end = log.find("\r\n", begin);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(begin, end - begin);
    const std::size_t bar = line.find("| ");
    texts.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
    begin = end + 2;
  }
  return texts;
}

// The frame is the 9 bytes of "Filler=" and "\r\n", and at least one x is required. For 20 bytes
// of lines and size 100, it adds 71 x's: 20+7+71+2 = 100.
std::string RegistryTest::Sized(const std::string& lines, std::size_t size) {
  const std::string frame = "Filler=\r\n";
  if (size < lines.size() + frame.size() + 1) {
    ADD_FAILURE() << "cannot make " << size << " bytes";
    return lines;
  }
  return lines +
         "Filler=" + std::string(size - lines.size() - frame.size(), 'x') +
         "\r\n";
}

std::size_t RegistryTest::StatusSize() { return ReadFile(kStatus).size(); }

}  // namespace status
