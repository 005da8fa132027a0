// The store's five result caches and the slot scheme they share.
//
// Each cache has three slots and a fill counter starting at 0. A fill first
// moves the counter to (counter + 1) mod 3 and writes the slot it names, so
// fills go to slots 1, 2, 0, 1, ... A lookup takes the first slot, in the
// order 0, 1, 2, that answers; an empty slot never answers. Nothing in a
// cache is ever written back to a file: every value has been read from or
// written to its file already, and a slot answers only while the file's
// FileStamp is the one stored with it.
#ifndef KORVAN_DATABANK_CACHES_H_
#define KORVAN_DATABANK_CACHES_H_

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "databank/databank_entry.h"
#include "platform/file_status.h"

namespace databank {

// A file's stamp: its modification time to the second and its length, and
// its strong identity (device, file, times in nanoseconds), compared as a
// whole. It is internal to the process, so it is kept as numbers, made and
// compared without any text on the path of every Query. The whole seconds
// alone would let two writes within one second that keep the length pass
// for one version.
struct FileStampValue {
  std::int64_t seconds = 0;
  std::int64_t length = 0;
  platform::FileIdentity identity;
  bool present = false;  // false: no file, the empty stamp
  bool operator==(const FileStampValue&) const = default;
  bool empty() const { return !present; }
};

// ReadCache and WriteCache slot: path and key compared trimmed, exactly.
struct ValueSlot {
  std::string Path;
  FileStampValue Stamp;
  std::string Key;
  std::string Value;
  bool empty() const { return Path.empty() && Stamp.empty() && Key.empty(); }
};

struct SerialSlot {
  std::string Databank;  // as the caller gave it
  FileStampValue Stamp;
  std::string Base;  // as given
  std::int32_t NextNumber = 0;
  bool empty() const { return Databank.empty() && Stamp.empty(); }
};

struct LineSlot {
  std::string Databank;
  FileStampValue Stamp;
  std::int32_t LineNumber = 0;
  DatabankEntry Entry;
  bool empty() const { return Databank.empty() && Stamp.empty(); }
};

struct LineCountSlot {
  std::string Databank;
  FileStampValue Stamp;
  std::int32_t Lines = 0;
  bool empty() const { return Databank.empty() && Stamp.empty(); }
};

template <typename Slot>
class SlotCache {
 public:
  // Writes the next slot in turn and returns its index.
  int Fill(Slot slot) {
    counter_ = static_cast<std::uint8_t>((counter_ + 1) % 3);
    slots_[counter_] = std::move(slot);
    return counter_;
  }
  // The same, writing the fields into the slot in place (its texts keep
  // their room: no allocation once the slot has held texts this long).
  template <typename Write>
  int FillInPlace(const Write& write) {
    counter_ = static_cast<std::uint8_t>((counter_ + 1) % 3);
    write(slots_[counter_]);
    return counter_;
  }

  // The first non-empty slot, in index order, for which `answers` holds.
  template <typename Answers>
  const Slot* Find(const Answers& answers) const {
    for (const Slot& slot : slots_) {
      if (!slot.empty() && answers(slot)) return &slot;
    }
    return nullptr;
  }

  // Empties every slot for which `drop` holds; the counter stays.
  template <typename Drop>
  void EmptyWhere(const Drop& drop) {
    for (Slot& slot : slots_) {
      if (!slot.empty() && drop(slot)) slot = Slot{};
    }
  }

  void Clear() {
    slots_ = {};
    counter_ = 0;
  }

  const std::array<Slot, 3>& slots() const { return slots_; }
  std::uint8_t counter() const { return counter_; }

 private:
  std::array<Slot, 3> slots_{};
  std::uint8_t counter_ = 0;
};

// The five caches, owned by the store.
struct Caches {
  SlotCache<ValueSlot> ReadCache;
  SlotCache<ValueSlot> WriteCache;
  SlotCache<SerialSlot> SerialCache;
  SlotCache<LineSlot> LineCache;
  SlotCache<LineCountSlot> LineCountCache;

  // Empties, in all five caches, each slot whose databank (path or name) or
  // key (base, entry key), trimmed and upper-cased, equals `upper_text`.
  void Invalidate(const std::string& upper_text);
  // Empties every slot of all five caches.
  void ClearAll();
};

}  // namespace databank

#endif  // KORVAN_DATABANK_CACHES_H_
