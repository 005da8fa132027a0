// A parsed copy of a databank file: its lines with their byte positions,
// valid only while the file's strong identity is unchanged.
#ifndef KORVAN_DATABANK_PARSED_FILE_H_
#define KORVAN_DATABANK_PARSED_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace databank {

struct ParsedLine {
  std::int64_t begin = 1;  // byte position of the line's first byte, from 1
  std::string text;        // without its line end
};

struct ParsedFile {
  platform::FileIdentity identity;
  std::vector<ParsedLine> lines;
};

// Keeps the parsed copies of the most recently read files.
class ParsedFileCache;

}  // namespace databank

#endif  // KORVAN_DATABANK_PARSED_FILE_H_
