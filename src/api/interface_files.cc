// veq::InterfaceFiles over files::InterfaceFiles.
#include "veq/interface_files.h"

#include "api/former_names.h"
#include "api/modules.h"
#include "api/translate.h"

namespace veq {

using detail::Translated;

void InterfaceFiles::WriteEntry(const std::string& file_name,
                                const std::string& text) {
  Translated([&] { modules_->interface_files.WriteEntry(file_name, text); });
}

std::string InterfaceFiles::ReadTopEntry(const std::string& file_name) const {
  return Translated(
      [&] { return modules_->interface_files.ReadTopEntry(file_name); });
}

void InterfaceFiles::DeleteTopEntry(const std::string& file_name) {
  Translated([&] { modules_->interface_files.DeleteTopEntry(file_name); });
}

// Works on a copy of address, so the caller's string is not changed. Only the module's return
// value comes back, and the copy is dropped.
std::string InterfaceFiles::AddSourceLine(const std::string& address,
                                          const std::string& text) const {
  return Translated([&] {
    std::string used = address;
    return modules_->interface_files.AddSourceLine(used, text);
  });
}

// Converts the module's files::SourcedText into the public veq::SourcedText field by field, Source
// then Text.
SourcedText InterfaceFiles::SplitSourceLine(const std::string& text) const {
  return Translated([&] {
    files::SourcedText split = modules_->interface_files.SplitSourceLine(text);
    return SourcedText{split.Source, split.Text};
  });
}

}  // namespace veq

// As in files.cc, each line exports the _ZN name of a const member defined above as a second name
// for its _ZNK code.
VEQ_FORMER_NON_CONST_NAME(
    3veq14InterfaceFiles12ReadTopEntryERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq14InterfaceFiles13AddSourceLineERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq14InterfaceFiles15SplitSourceLineERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
