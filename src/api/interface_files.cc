// veq::InterfaceFiles over files::InterfaceFiles.
#include "veq/interface_files.h"

#include "api/modules.h"
#include "api/translate.h"

namespace veq {

using detail::Translated;

void InterfaceFiles::WriteEntry(const std::string& file_name,
                                const std::string& text) {
  Translated([&] { modules_->interface_files.WriteEntry(file_name, text); });
}

std::string InterfaceFiles::ReadTopEntry(const std::string& file_name) {
  return Translated(
      [&] { return modules_->interface_files.ReadTopEntry(file_name); });
}

void InterfaceFiles::DeleteTopEntry(const std::string& file_name) {
  Translated([&] { modules_->interface_files.DeleteTopEntry(file_name); });
}

std::string InterfaceFiles::AddSourceLine(const std::string& address,
                                          const std::string& text) {
  return Translated([&] {
    std::string used = address;
    return modules_->interface_files.AddSourceLine(used, text);
  });
}

SourcedText InterfaceFiles::SplitSourceLine(const std::string& text) {
  return Translated([&] {
    files::SourcedText split = modules_->interface_files.SplitSourceLine(text);
    return SourcedText{split.Source, split.Text};
  });
}

}  // namespace veq
