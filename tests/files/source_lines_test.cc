// Tests of the source line that names the computer an entry comes from.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "databank/store.h"
#include "files/file_access.h"
#include "files/interface_files.h"
#include "test_machine.h"

namespace files {

void PrintTo(const SourcedText& r, std::ostream* out) {
  *out << "{Source [" << r.Source << "], Text [" << r.Text << "]}";
}

namespace {

constexpr char kLocalId[] = "10.1.2.3";

class SourceLinesTest : public test_support::TestMachine {
 protected:
  SourceLinesTest()
      : store_(platform()),
        access_(platform(), store_),
        files_(platform(), access_, [] { return std::string(kLocalId); }) {}

  databank::Store store_;
  FileAccess access_;
  InterfaceFiles files_;
};

TEST_F(SourceLinesTest, AddSourceLinePutsTheLocalIdForAMissingAddress) {
  struct Case {
    const char* address;
    const char* text;
    const char* result;
    const char* address_after;
  } cases[] = {
      {"0.0.0.0", "DO x", "SET SOURCE = 10.1.2.3\r\nDO x", kLocalId},
      {"", "DO x", "SET SOURCE = 10.1.2.3\r\nDO x", kLocalId},
      {"   ", "DO x", "SET SOURCE = 10.1.2.3\r\nDO x", kLocalId},
      {" 0.0.0.0 ", "DO x", "SET SOURCE = 10.1.2.3\r\nDO x", kLocalId},
      // A given address stands as it is, blanks included.
      {"B7", "SENDTO [C] hi", "SET SOURCE = B7\r\nSENDTO [C] hi", "B7"},
      {" B7 ", "two\r\nlines", "SET SOURCE =  B7 \r\ntwo\r\nlines", " B7 "},
      // No text, no entry: the address is left as it was.
      {"0.0.0.0", "", "", "0.0.0.0"},
      {"", "   ", "", ""},
  };
  for (const Case& c : cases) {
    std::string address = c.address;
    EXPECT_EQ(files_.AddSourceLine(address, c.text), c.result)
        << "[" << c.address << "] [" << c.text << "]";
    EXPECT_EQ(address, c.address_after) << "[" << c.address << "]";
  }
}

TEST_F(SourceLinesTest, SplitSourceLineTakesTheAddressFromTheFirstLine) {
  struct Case {
    const char* text;
    const char* source;
    const char* rest;
  } cases[] = {
      {"SET SOURCE = 10.0.0.9\r\nDO hello", "10.0.0.9", "DO hello"},
      {"SET SOURCE = B7\r\nhello\r\n", "B7", "hello"},
      {"set source = b7\r\nhello\r\n", "b7", "hello"},
      // Blanks before the closing CR LF stay.
      {"Set Source=  B7  \r\n  hello  \r\n", "B7", "hello  "},
      // Blanks go first, then one CR LF at each end.
      {"SET SOURCE = B7\r\n\r\nhello\r\n\r\n", "B7", "hello\r\n"},
      {"SET SOURCE = B7\r\n \r\nhello\r\n ", "B7", "hello"},
      {"SET SOURCE = B7\r\n\r\n\r\nhello", "B7", "\r\nhello"},
      {"SET SOURCE = a=b\r\nx", "a=b", "x"},
      {"SET SOURCE = B7\r\nx = 1\r\ny", "B7", "x = 1\r\ny"},
      {"SET SOURCE = B7\r\n", "B7", ""},
      // No "=": the whole first line, trimmed, names the source.
      {"SET SOURCE B7\r\nhello", "SET SOURCE B7", "hello"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.SplitSourceLine(c.text), (SourcedText{c.source, c.rest}))
        << c.text;
  }
}

// A first line without "=" above a line with one, or a text of one line,
// once made the split fail after the entry was already taken.
TEST_F(SourceLinesTest, SplitSourceLineNeverFailsOnAnOddFirstLine) {
  struct Case {
    const char* text;
    const char* source;
    const char* rest;
  } cases[] = {
      {"SET SOURCE\r\nA=B", "SET SOURCE", "A=B"},
      {"SET SOURCE B7\r\nkey = value\r\n", "SET SOURCE B7", "key = value"},
      {"SET SOURCE = B7", "B7", ""},
      {"SET SOURCE =", "", ""},
      {"SET SOURCE", "SET SOURCE", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.SplitSourceLine(c.text), (SourcedText{c.source, c.rest}))
        << c.text;
  }
}

TEST_F(SourceLinesTest, AnyOtherTextComesBackWholeFromTheLocalId) {
  for (const char* text :
       {"hello\r\n", "", " SET SOURCE = B7\r\nhi", "DO x\r\nSET SOURCE = B7",
        "SET SOURC", "SETSOURCE = B7\r\nhi"}) {
    EXPECT_EQ(files_.SplitSourceLine(text), (SourcedText{kLocalId, text}))
        << text;
  }
}

TEST_F(SourceLinesTest, TrimLineBreaksDropsOneOuterCrLfEachThenBlanks) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"\r\nhello\r\n", "hello"},
      {"\r\n\r\nhello\r\n\r\n", "\r\nhello\r\n"},
      {"\r\n  hello  \r\n", "hello"},
      {" \r\nhello\r\n ", "\r\nhello\r\n"},
      {"hello", "hello"},
      {"\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InterfaceFiles::TrimLineBreaks(c.text), c.result) << c.text;
  }
}

}  // namespace
}  // namespace files
