/*
 * Empties the store's five result caches, either only the slots that name a given databank or key,
 * or every slot. Invalidate trims and upper-cases each slot's databank and key fields and drops a
 * slot when one of them equals text the caller has already trimmed and upper-cased. ClearAll also
 * resets every fill counter to 0.
 */
#include "databank/caches.h"

#include "text/text.h"

namespace databank {

void Caches::Invalidate(const std::string& upper_text) {
  // The match is exact equality after trimming and upper-casing, so "A.DB" drops a slot for " a.db
  // " but not one for "A.DB2".
  auto is = [&](const std::string& field) {
    return text::TrimUpper(field) == upper_text;
  };
  ReadCache.EmptyWhere(
      [&](const ValueSlot& s) { return is(s.Path) || is(s.Key); });
  WriteCache.EmptyWhere(
      [&](const ValueSlot& s) { return is(s.Path) || is(s.Key); });
  SerialCache.EmptyWhere(
      [&](const SerialSlot& s) { return is(s.Databank) || is(s.Base); });
  LineCache.EmptyWhere(
      [&](const LineSlot& s) { return is(s.Databank) || is(s.Entry.Key); });
  LineCountCache.EmptyWhere(
      [&](const LineCountSlot& s) { return is(s.Databank); });
}

void Caches::ClearAll() {
  ReadCache.Clear();
  WriteCache.Clear();
  SerialCache.Clear();
  LineCache.Clear();
  LineCountCache.Clear();
}

}  // namespace databank
