// veq::Records over databank::Records.
#include "veq/records.h"

#include "api/former_names.h"
#include "api/modules.h"
#include "api/names.h"
#include "api/translate.h"

namespace veq {

using detail::Translated;

// Reads go straight to the records module with no name check; any error it throws reaches the
// caller as veq::Error.
std::int32_t Records::NextFreeSerial(const std::string& databank,
                                     const std::string& base) const {
  return Translated(
      [&] { return modules_->records.NextFreeSerial(databank, base); });
}

void Records::AppendSerial(const std::string& databank, const std::string& base,
                           const std::string& value) {
  Translated([&] {
    // Each write here checks the databank name first, so a blank or folder name is refused with
    // kBadArgument before the records module touches anything.
    detail::CheckWritableName(modules_->store, databank);
    modules_->records.AppendSerial(databank, base, value);
  });
}

std::string Records::FindSerial(const std::string& databank,
                                const std::string& base,
                                const std::string& value) const {
  // Read only, so no name check; a folder name gets whatever the module answers.
  return Translated(
      [&] { return modules_->records.FindSerial(databank, base, value); });
}

std::int32_t Records::FindSerialNumber(const std::string& databank,
                                       const std::string& base,
                                       const std::string& value) const {
  // Same path as FindSerial, giving the serial's number instead of its text.
  return Translated([&] {
    return modules_->records.FindSerialNumber(databank, base, value);
  });
}

void Records::RemoveSerial(const std::string& databank, const std::string& base,
                           const std::string& value) {
  Translated([&] {
    // Checked like every write, so removing from a folder name fails loudly instead of changing
    // nothing.
    detail::CheckWritableName(modules_->store, databank);
    modules_->records.RemoveSerial(databank, base, value);
  });
}

void Records::RemoveSerialNumber(const std::string& databank,
                                 const std::string& base, std::int32_t number) {
  Translated([&] {
    // The number is passed unchanged; its range is the module's rule.
    detail::CheckWritableName(modules_->store, databank);
    modules_->records.RemoveSerialNumber(databank, base, number);
  });
}

void Records::RemoveAllSerials(const std::string& databank,
                               const std::string& base) {
  Translated([&] {
    // One name check covers the removal of every serial under `base`.
    detail::CheckWritableName(modules_->store, databank);
    modules_->records.RemoveAllSerials(databank, base);
  });
}

std::string Records::FindEntry(const std::string& databank,
                               const std::string& text) const {
  // Read only, like the other lookups.
  return Translated(
      [&] { return modules_->records.FindEntry(databank, text); });
}

Entry Records::QueryByLineNumber(const std::string& databank,
                                 std::int32_t line_number) const {
  return Translated([&] {
    // The module's key and value are copied into the public Entry, so no databank type crosses the
    // API.
    databank::DatabankEntry entry =
        modules_->records.QueryByLineNumber(databank, line_number);
    return Entry{entry.Key, entry.Value};
  });
}

std::int32_t Records::NumberOfLines(const std::string& databank) const {
  // Read only; an unchecked name goes to the module as given.
  return Translated([&] { return modules_->records.NumberOfLines(databank); });
}

void Records::CreateDatabank(const std::string& databank) {
  Translated([&] {
    // A name such as "Saves\" is refused here rather than handed on as a folder.
    detail::CheckWritableName(modules_->store, databank);
    modules_->records.CreateDatabank(databank);
  });
}

void Records::DeleteDatabank(const std::string& databank) {
  Translated([&] {
    // Checked like a write, so deleting through a folder name is refused.
    detail::CheckWritableName(modules_->store, databank);
    modules_->records.DeleteDatabank(databank);
  });
}

std::string Records::FreeDatabankName(const std::string& folder) const {
  return Translated([&] {
    // The folder goes to the module as a local copy, so nothing it does to its argument reaches
    // the caller's string.
    std::string directory = folder;
    return modules_->records.FreeDatabankName(directory);
  });
}

}  // namespace veq

VEQ_FORMER_NON_CONST_NAME(
    3veq7Records14NextFreeSerialERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Records10FindSerialERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Records16FindSerialNumberERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_S8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Records9FindEntryERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Records17QueryByLineNumberERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Records13NumberOfLinesERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(
    3veq7Records16FreeDatabankNameERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
