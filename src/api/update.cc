// Store::Update: a read-modify-write under the databank's lock, built on
// the store's hold, so that every read and write inside it goes through the
// one held file and no other writer comes between them.
#include "api/update.h"

#include <optional>

#include "api/names.h"
#include "api/translate.h"
#include "text/text.h"
#include "veq/store.h"

namespace veq {

using detail::Translated;

namespace detail {

std::pair<std::string, std::string>* Update::ChangeOf(const std::string& key) {
  const std::string form = text::TrimUpper(key);
  for (auto& change : changes) {
    if (text::TrimUpper(change.first) == form) return &change;
  }
  return nullptr;
}

}  // namespace detail

std::string Store::Values::Query(const std::string& key) const {
  return Translated([&] {
    if (const auto* change = update_->ChangeOf(key)) {
      return text::Trim(change->second);
    }
    return update_->modules->store.Query(update_->databank, key);
  });
}

void Store::Values::Set(const std::string& key, const std::string& value) {
  Translated([&] {
    detail::CheckKey(key);
    try {
      databank::Store::CheckEntry(update_->databank, key, value);
    } catch (const platform::Error& error) {
      throw Error(Code::kRefused, error.what(), error.path());
    }
    if (auto* change = update_->ChangeOf(key)) {
      *change = {key, value};
    } else {
      update_->changes.emplace_back(key, value);
    }
  });
}

void Store::Values::Remove(const std::string& key) { Set(key, ""); }

void Store::Update(const std::string& databank,
                   const std::function<void(Values&)>& change) {
  detail::Update update{modules_, databank, {}};
  databank::Store& store = modules_->store;
  std::optional<databank::Store::WriteHold> hold;
  Translated([&] {
    detail::CheckWritableName(store, databank);
    const std::string path = store.ResolveDatabankPath(databank);
    // Created when missing, so that the function's reads and the writes
    // after it are of one held file, also for a databank's first value.
    hold.emplace(store, path, /*create=*/true);
    if (hold->file() == nullptr) {
      throw platform::Error("cannot hold", path, "no databank stands there");
    }
  });
  // The caller's own exceptions go on as they are; nothing is written then.
  Values values(&update);
  change(values);
  Translated([&] {
    for (const auto& [key, value] : update.changes) {
      std::string written = value;
      store.Set(databank, key, written);
    }
  });
}

}  // namespace veq
