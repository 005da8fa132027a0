// The texts of the record operations' databank log lines.
#include "databank/record_log_lines.h"

#include "text/text.h"

namespace databank::record_log {

namespace {

// The common head of most lines, naming the databank and the file number: "Database D serial 4".
std::string Serial(const std::string& databank, int file_number) {
  return "Database " + databank + " serial " + text::Decimal(file_number);
}

}  // namespace

// No file number is logged here, so the head lacks the word "serial".
std::string AppendSerial(const std::string& databank, const std::string& base,
                         const std::string& value) {
  return "Database " + databank + " Append serial [" + base + "] [" + value +
         "]";
}

// The two bracketed parts are separated by ", ", unlike the " ==>> " of the lookup lines.
std::string SimpleAddSerial(const std::string& databank, int file_number,
                            const std::string& base, const std::string& value) {
  return Serial(databank, file_number) + " SimpleAddSerial [" + base + "], [" +
         value + "]";
}

std::string FindSerial(const std::string& databank, int file_number,
                       const std::string& key) {
  return Serial(databank, file_number) + " FindSerial ==>> [" + key + "]";
}

// No file was opened, so the head carries file number 0: "Database D serial 0 RemoveAllSerials
// [Item] DATABANK NOT FOUND!!".
std::string RemoveAllSerialsNotFound(const std::string& databank,
                                     const std::string& base) {
  return Serial(databank, 0) + " RemoveAllSerials [" + base +
         "] DATABANK NOT FOUND!!";
}

std::string RemoveAllSerials(const std::string& databank, int file_number,
                             const std::string& base) {
  return Serial(databank, file_number) + " RemoveAllSerials [" + base + "]";
}

// The second line of a completed removal names only the swap file's number: 7 gives "Swap serial 7
// RemoveAllSerials".
std::string RemoveAllSerialsSwap(int swap_file_number) {
  return "Swap serial " + text::Decimal(swap_file_number) + " RemoveAllSerials";
}

std::string FindEntry(const std::string& databank, int file_number,
                      const std::string& text, const std::string& key) {
  return Serial(databank, file_number) + " FindEntry [" + text + "] ==>> [" +
         key + "]";
}

// Key and value are joined by " = " with blanks, while QueryByLineNumber joins them with a bare
// "=".
std::string QueryByLineNumberDeCached(const std::string& databank,
                                      std::int32_t line_number,
                                      const DatabankEntry& entry) {
  return "Database " + databank + " Query by linenumber [" +
         text::Decimal(line_number) + "] ==>> DeCached [" + entry.Key + " = " +
         entry.Value + "]";
}

std::string QueryByLineNumber(const std::string& databank, int file_number,
                              std::int32_t line_number,
                              const DatabankEntry& entry) {
  return Serial(databank, file_number) + " QueryByLineNumber [" +
         text::Decimal(line_number) + "] ==>> [" + entry.Key + "=" +
         entry.Value + "]";
}

// For the databank D, file 4 and 12 lines this gives "Database D serial 4(number of lines) ==>>
// [12]".
std::string NumberOfLines(const std::string& databank, int file_number,
                          std::int32_t lines) {
  return Serial(databank, file_number) + "(number of lines) ==>> [" +
         text::Decimal(lines) + "]";
}

}  // namespace databank::record_log
