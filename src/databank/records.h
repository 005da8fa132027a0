// The databank record operations built on the store: serial lists, serial
// removal, search by value, access by line number, and the creation and
// deletion of databanks.
//
// A serial list keeps values under keys made of a base and a running number
// (Item1, Item2, ...). A list is kept dense: its end is the first number whose
// key holds no value. Every operation names its databank as the store's own
// operations do (Store::ResolveDatabankPath) and logs to the databank log
// only while DatabankLogOn is on.
#ifndef KORVAN_DATABANK_RECORDS_H_
#define KORVAN_DATABANK_RECORDS_H_

#include <cstdint>
#include <string>

#include "databank/databank_entry.h"
#include "databank/store.h"

namespace databank {

class Records {
 public:
  // `store` must outlive the records.
  explicit Records(Store& store);
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // --- Serial lists
  // ----------------------------------------------------------- The first
  // number n from 1 whose key base+n holds no value; answered from the
  // SerialCache while the file's FileStamp is unchanged.
  std::int32_t NextFreeSerial(const std::string& databank,
                              const std::string& base);
  // Stores the value under the next free serial of the list. The number the
  // SerialCache keeps for the next append is the list's true next free
  // number, never one that a serial above a gap already holds. A value that
  // is empty after trimming stores nothing and leaves its number free.
  void AppendSerial(const std::string& databank, const std::string& base,
                    const std::string& value);
  // Writes "base+number=value" (base trimmed, value as given) at the end of
  // the file after removing any line of that key; the number is not checked
  // against the list.
  void SimpleAddSerial(const std::string& databank, const std::string& base,
                       const std::string& value, std::int32_t number);
  // The trimmed key of the last line whose value equals the value and whose
  // key contains the base (both trimmed, case-blind); empty when none.
  std::string FindSerial(const std::string& databank, const std::string& base,
                         const std::string& value);
  // The number after the base in FindSerial's key; 0 when none.
  std::int32_t FindSerialNumber(const std::string& databank,
                                const std::string& base,
                                const std::string& value);

  // --- Serial removal
  // --------------------------------------------------------- Removes the
  // serial of the list that holds the value: the last serial's value moves into
  // its place and the last serial goes. Changes nothing when no serial from 1
  // to the last holds the value.
  void RemoveSerial(const std::string& databank, const std::string& base,
                    const std::string& value);
  // Removes the serial with that number the same way. Changes nothing for a
  // number below 1 or past the last serial.
  void RemoveSerialNumber(const std::string& databank, const std::string& base,
                          std::int32_t number);
  // Rewrites the databank through a swap file without every line whose key
  // contains the base (trimmed, case-blind). A base that is empty after
  // trimming would empty the databank and is refused: nothing changes.
  void RemoveAllSerials(const std::string& databank, const std::string& base);

  // --- Search by value and access by line ------------------------------------
  // The trimmed key of the last line whose value contains the text (trimmed,
  // case-blind); empty when none. An empty text (after trimming) seeks
  // nothing and gives an empty text without reading the file.
  std::string FindEntry(const std::string& databank,
                        const std::string& sought_text);
  // The entry (key and value trimmed) on line n of the file, counting from
  // 1; the empty entry for a line without "=", for n out of range and for a
  // missing or empty file.
  DatabankEntry QueryByLineNumber(const std::string& databank,
                                  std::int32_t line_number);
  // The number of lines of the file, a last empty line left out; 0 for a
  // missing or empty file.
  std::int32_t NumberOfLines(const std::string& databank);
  // Empties all five caches of the store and sets their fill counters to 0.
  void ClearCaches();

  // --- Creation and deletion
  // ---------------------------------------------------- Creates the databank
  // with the header lines "INTERNAL FLAG = EXISTS!" and "TDS = HH:MM:SS
  // MM-DD-YYYY" (now), or puts right the two entries of an existing one ("TDS"
  // from the file's last-modified time in the same form).
  void CreateDatabank(const std::string& databank);
  // Deletes the databank's file, or, when its "Unreal delete" entry says
  // "YES", flags it "INTERNAL FLAG = DELETED!" and keeps it. A name that
  // resolves to a directory path (empty, or ending in "\") deletes nothing.
  void DeleteDatabank(const std::string& databank);
  // The path directory\n of the first n from 1 at which nothing stands.
  // `directory` gains a final "\" when it lacks one.
  std::string FreeDatabankName(std::string& directory);

 private:
  // Records the next free number of a list in the SerialCache, emptying
  // first the slots of the same databank and base that it supersedes.
  void RememberNextSerial(const std::string& databank, const std::string& path,
                          const std::string& base, std::int32_t next);
  void Log(const std::string& text);

  Store& store_;
};

}  // namespace databank

#endif  // KORVAN_DATABANK_RECORDS_H_
