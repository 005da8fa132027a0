// veq::Store over databank::Store.
#include "veq/store.h"

#include "api/modules.h"
#include "api/translate.h"
#include "text/text.h"

namespace veq {

using detail::Translated;

std::string Store::Query(const std::string& databank, const std::string& key) {
  return Translated([&] { return modules_->store.Query(databank, key); });
}

std::string Store::Set(const std::string& databank, const std::string& key,
                       const std::string& value) {
  return Translated([&] {
    // The store refuses the same entries; checked here first so that the
    // refusal keeps its own code.
    try {
      databank::Store::CheckEntry(databank, key, value);
    } catch (const platform::Error& error) {
      throw Error(Code::kRefused, error.what(), error.path());
    }
    std::string written = value;
    modules_->store.Set(databank, key, written);
    return written;
  });
}

void Store::RemoveEntry(const std::string& databank, const std::string& key) {
  Translated([&] { modules_->store.RemoveEntry(databank, key); });
}

std::string Store::ResolveDatabankPath(const std::string& name) {
  return Translated([&] { return modules_->store.ResolveDatabankPath(name); });
}

void Store::InvalidateCaches(const std::string& text) {
  Translated([&] {
    std::string trimmed = text;
    modules_->store.InvalidateCaches(trimmed);
  });
}

void Store::ClearCaches() {
  Translated([&] { modules_->records.ClearCaches(); });
}

void Store::SetNoCaching(bool on) { modules_->store.SetNoCaching(on); }

bool Store::NoCaching() const { return modules_->store.NoCaching(); }

Store::View::View(Store store) : modules_(store.modules_) {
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
  if (store.DatabankTempDir().empty()) store.InitDatabankAccess();
}

}  // namespace

std::string Store::DatabankTempDir() {
  return Translated([&] {
    Settle(modules_->store);
    return modules_->store.DatabankTempDir();
  });
}

std::string Store::RunPath() {
  return Translated([&] {
    Settle(modules_->store);
    return modules_->store.RunPath();
  });
}

std::string Store::KeyOfLine(const std::string& line) {
  return databank::Store::KeyOfLine(line);
}

std::string Store::ValueOfLine(const std::string& line) {
  return databank::Store::ValueOfLine(line);
}

std::string Store::KeyForm(const std::string& key) {
  return text::TrimUpper(key);
}

std::int32_t Store::NumberAfterLetters(const std::string& text) {
  return Translated([&] { return databank::Store::NumberAfterLetters(text); });
}

}  // namespace veq
