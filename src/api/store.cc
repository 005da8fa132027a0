// veq::Store over databank::Store.
#include "veq/store.h"

#include "api/former_names.h"
#include "api/modules.h"
#include "api/names.h"
#include "api/translate.h"
#include "text/text.h"

namespace veq {

using detail::Translated;

std::string Store::Query(const std::string& databank,
                         const std::string& key) const {
  // Reads take no name or key check; the store answers for blank or folder names itself.
  return Translated([&] { return modules_->store.Query(databank, key); });
}

std::string Store::Set(const std::string& databank, const std::string& key,
                       const std::string& value) {
  return Translated([&] {
    // The order decides the code: a blank key gives kBadArgument, then a refused entry gives
    // kRefused, and only then a folder name gives kBadArgument.
    detail::CheckKey(key);
    // The store refuses the same entries; checked here first so that the
    // refusal keeps its own code.
    try {
      databank::Store::CheckEntry(databank, key, value);
    } catch (const platform::Error& error) {
      throw Error(Code::kRefused, error.what(), error.path());
    }
    detail::CheckWritableName(modules_->store, databank);
    // The store is handed a copy, and whatever it leaves in that copy is returned, which can
    // differ from `value`.
    std::string written = value;
    modules_->store.Set(databank, key, written);
    return written;
  });
}

void Store::RemoveEntry(const std::string& databank, const std::string& key) {
  Translated([&] {
    // Same key and name checks as Set, without the entry check, since nothing is written.
    detail::CheckKey(key);
    detail::CheckWritableName(modules_->store, databank);
    modules_->store.RemoveEntry(databank, key);
  });
}

std::string Store::ResolveDatabankPath(const std::string& name) const {
  return Translated([&] {
    // A blank name gives "" without asking the store; any other name is widened by the host into a
    // full Windows path.
    if (text::Trim(name).empty()) return std::string();
    return modules_->host.FullWindowsPath(
        modules_->store.ResolveDatabankPath(name));
  });
}

void Store::InvalidateCaches(const std::string& text) {
  Translated([&] {
    std::string trimmed = text;
    modules_->store.InvalidateCaches(trimmed);
  });
}

// Cleared through the records module, not the store.
void Store::ClearCaches() {
  Translated([&] { modules_->records.ClearCaches(); });
}

void Store::SetNoCaching(bool on) { modules_->store.SetNoCaching(on); }

bool Store::NoCaching() const { return modules_->store.NoCaching(); }

Store::View::View(Store store) : modules_(store.modules_) {
  // The constructor enters and the destructor leaves, so each View is one matched pair of calls on
  // the store.
  modules_->store.EnterView();
}

Store::View::~View() { modules_->store.LeaveView(); }

void Store::StartDatabankLog(bool keep_previous) {
  Translated([&] { modules_->store.StartDatabankLog(keep_previous); });
}

bool Store::DatabankLogOn() const { return modules_->store.DatabankLogOn(); }

namespace {

// Settles the store's folders unless an operation has settled them.
void Settle(databank::Store& store) {
  // An empty temp folder is taken to mean unsettled, so InitDatabankAccess runs only while none is
  // set.
  if (store.DatabankTempDir().empty()) store.InitDatabankAccess();
}

}  // namespace

std::string Store::DatabankTempDir() const {
  return Translated([&] {
    Settle(modules_->store);
    return modules_->store.DatabankTempDir();
  });
}

std::string Store::RunPath() const {
  return Translated([&] {
    Settle(modules_->store);
    return modules_->store.RunPath();
  });
}

std::string Store::KeyOfLine(const std::string& line) {
  // Static and untranslated: the store's own parsing, reachable without a Program.
  return databank::Store::KeyOfLine(line);
}

std::string Store::ValueOfLine(const std::string& line) {
  return databank::Store::ValueOfLine(line);
}

std::string Store::KeyForm(const std::string& key) {
  // The same trim-and-upper form that Update::ChangeOf compares keys by: " gold " becomes "GOLD".
  return text::TrimUpper(key);
}

std::int32_t Store::NumberAfterLetters(const std::string& text) {
  // Translated, unlike the other static helpers, so a failure comes out as veq::Error.
  return Translated([&] { return databank::Store::NumberAfterLetters(text); });
}

}  // namespace veq

VEQ_FORMER_NON_CONST_NAME(
    3veq5Store5QueryERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_)
VEQ_FORMER_NON_CONST_NAME(
    3veq5Store19ResolveDatabankPathERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE)
VEQ_FORMER_NON_CONST_NAME(3veq5Store15DatabankTempDirB5cxx11Ev)
VEQ_FORMER_NON_CONST_NAME(3veq5Store7RunPathB5cxx11Ev)
