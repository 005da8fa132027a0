// The databank log lines of the record operations, each built in one place.
#ifndef KORVAN_DATABANK_RECORD_LOG_LINES_H_
#define KORVAN_DATABANK_RECORD_LOG_LINES_H_

#include <cstdint>
#include <string>

#include "databank/databank_entry.h"

namespace databank::record_log {

std::string AppendSerial(const std::string& databank, const std::string& base,
                         const std::string& value);
std::string SimpleAddSerial(const std::string& databank, int file_number,
                            const std::string& base, const std::string& value);
std::string FindSerial(const std::string& databank, int file_number,
                       const std::string& key);
std::string RemoveAllSerialsNotFound(const std::string& databank,
                                     const std::string& base);
// The two lines of a completed RemoveAllSerials.
std::string RemoveAllSerials(const std::string& databank, int file_number,
                             const std::string& base);
std::string RemoveAllSerialsSwap(int swap_file_number);
std::string FindEntry(const std::string& databank, int file_number,
                      const std::string& text, const std::string& key);
std::string QueryByLineNumberDeCached(const std::string& databank,
                                      std::int32_t line_number,
                                      const DatabankEntry& entry);
std::string QueryByLineNumber(const std::string& databank, int file_number,
                              std::int32_t line_number,
                              const DatabankEntry& entry);
// No blank stands between the file number and "(number of lines)".
std::string NumberOfLines(const std::string& databank, int file_number,
                          std::int32_t lines);

}  // namespace databank::record_log

#endif  // KORVAN_DATABANK_RECORD_LOG_LINES_H_
