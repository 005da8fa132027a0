/** @file
 * The record operations built on the store: serial lists, search by value,
 * access by line number, and the creation and deletion of databanks.
 *
 * A serial list keeps values under keys made of a base and a running
 * number ("Item1", "Item2", ...); it is kept dense: its end is the first
 * number whose key holds no value.
 */
#ifndef VEQ_RECORDS_H_
#define VEQ_RECORDS_H_

#include <cstdint>
#include <string>

#include "veq/export.h"

namespace veq {

namespace detail {
struct Modules;
}  // namespace detail

/** A key and its value, both trimmed; both empty for "no entry". */
struct Entry {
  /** The key, trimmed. */
  std::string key;
  /** The value, trimmed. */
  std::string value;
};

/** A handle on the record operations of a Program (Program::records()).
 * Errors are thrown as veq::Error. */
class VEQ_EXPORT Records {
 public:
  /** The first number n from 1 whose key base+n holds no value. */
  std::int32_t NextFreeSerial(const std::string& databank,
                              const std::string& base) const;
  /** Stores the value under the next free serial of the list; a value that
   * is empty after trimming stores nothing. */
  void AppendSerial(const std::string& databank, const std::string& base,
                    const std::string& value);
  /** The trimmed key of the last line whose value equals `value` and whose
   * key contains the base; empty when none. */
  std::string FindSerial(const std::string& databank, const std::string& base,
                         const std::string& value) const;
  /** The number in FindSerial's key; 0 when none. */
  std::int32_t FindSerialNumber(const std::string& databank,
                                const std::string& base,
                                const std::string& value) const;
  /** Removes the serial that holds the value: the last serial's value moves
   * into its place and the last serial goes. */
  void RemoveSerial(const std::string& databank, const std::string& base,
                    const std::string& value);
  /** Removes the serial with that number the same way; nothing for a number
   * outside the list. */
  void RemoveSerialNumber(const std::string& databank, const std::string& base,
                          std::int32_t number);
  /** Removes every line whose key contains the base (which must not be
   * blank: a blank base changes nothing). */
  void RemoveAllSerials(const std::string& databank, const std::string& base);

  /** The trimmed key of the last line whose value contains the text
   * (case-blind); empty when none. */
  std::string FindEntry(const std::string& databank,
                        const std::string& text) const;
  /** The entry on line n of the file, counting from 1; an empty Entry for a
   * line without "=" or out of range. */
  Entry QueryByLineNumber(const std::string& databank,
                          std::int32_t line_number) const;
  /** The number of lines of the file; 0 for a missing or empty one. */
  std::int32_t NumberOfLines(const std::string& databank) const;

  /** Creates the databank with its header entries ("INTERNAL FLAG" and
   * "TDS"), or puts them right in an existing one. */
  void CreateDatabank(const std::string& databank);
  /** Deletes the databank's file, or flags it deleted and keeps it when its
   * "Unreal delete" entry says "YES". */
  void DeleteDatabank(const std::string& databank);
  /** The path `folder`\\n of the first n from 1 at which nothing stands. */
  std::string FreeDatabankName(const std::string& folder) const;

 private:
  friend class Program;
  explicit Records(detail::Modules* modules) noexcept : modules_(modules) {}
  detail::Modules* modules_;
};

}  // namespace veq

#endif  // VEQ_RECORDS_H_
