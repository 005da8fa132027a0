// The record operations' shared parts: construction, the SerialCache fill
// and the log.
#include "databank/records.h"

namespace databank {

Records::Records(Store& store) : store_(store) {}

void Records::RememberNextSerial(const std::string& databank,
                                 const std::string& path,
                                 const std::string& base, std::int32_t next) {
  SlotCache<SerialSlot>& cache = store_.caches().SerialCache;
  // A write that leaves the file's stamp as it was must not leave an older
  // number of the same list answering before this one.
  cache.EmptyWhere([&](const SerialSlot& slot) {
    return slot.Databank == databank && slot.Base == base;
  });
  cache.Fill({databank, store_.FileStamp(path), base, next});
}

void Records::Log(const std::string& text) { store_.WriteDatabankLog(text); }

}  // namespace databank
