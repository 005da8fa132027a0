// The databank store: plain text files of key=value lines ending in CR LF,
// shared by every program of the platform without locks. Reads and writes go
// through small caches that answer only while a file's FileStamp is
// unchanged; rewrites go through swap files in the temporary directory.
#ifndef KORVAN_DATABANK_STORE_H_
#define KORVAN_DATABANK_STORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "databank/caches.h"
#include "databank/databank_entry.h"
#include "databank/parsed_file.h"
#include "platform/platform.h"

namespace databank {

// The locator databank, the one databank at a fixed place.
inline constexpr char kLocator[] = "C:\\FileLoc";

class Store {
 public:
  // `platform` must outlive the store.
  explicit Store(platform::Platform& platform);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // --- Names and lines ------------------------------------------------------
  // The path of a databank's file: a name with ":" is a full path, any other
  // lies in RunPath. Runs InitDatabankAccess at the first call.
  std::string ResolveDatabankPath(const std::string& name);
  // The text before the first "=", blanks trimmed.
  static std::string KeyOfLine(std::string_view line);
  // The text after the first "=", blanks trimmed; a line without "=" whole.
  static std::string ValueOfLine(std::string_view line);
  // The number that follows the leading letters ("Item12" gives 12), rounded
  // half to even; throws std::overflow_error outside 32 bits.
  static std::int32_t NumberAfterLetters(std::string_view text);

  // --- Read and write
  // --------------------------------------------------------- The trimmed value
  // of the first line whose key matches case-blind; empty when the databank,
  // the key or the value is missing. A found key with an empty value is removed
  // from the file.
  std::string Query(const std::string& databank, const std::string& key);
  // Gives `key` the value, by the cheapest method (nothing, append, inscribe
  // in place, or a rewrite through a swap file). An empty value removes the
  // key. `value` holds the padded value when an inscription padded it.
  void Set(const std::string& databank, const std::string& key,
           std::string& value);
  // Set with an empty value, logged as a removal.
  void RemoveEntry(const std::string& databank, const std::string& key);

  // --- Caches
  // ----------------------------------------------------------------- Replaces
  // `text` by its trimmed upper-case form and empties every slot of the five
  // caches whose databank or key equals it.
  void InvalidateCaches(std::string& text);
  // Modification time to the second and length of the file at `path`
  // (resolved), as one text; empty when no file stands there.
  std::string FileStamp(const std::string& path);
  bool NoCaching() const { return no_caching_; }
  void SetNoCaching(bool on) { no_caching_ = on; }
  bool NoWriteCaching() const { return no_write_caching_; }
  void SetNoWriteCaching(bool on) { no_write_caching_ = on; }
  Caches& caches() { return caches_; }

  // --- Swap files, initialisation, log
  // ---------------------------------------- A path in DatabankTempDir at which
  // no file stands, derived from the databank's folder and file name; waits for
  // a present swap file and removes it after 7 seconds.
  std::string AllocateSwap(const std::string& databank);
  // Settles DatabankTempDir (locator, VEQ, TEMP, TMP, program's directory)
  // and RunPath.
  void InitDatabankAccess();
  // Starts "Database_IO.log" afresh and turns DatabankLogOn on.
  void StartDatabankLog(bool keep_previous);
  // Appends one line, TimeStamp, "| ", text, to "Database_IO.log" in the
  // program's directory, whatever DatabankLogOn says.
  void WriteDatabankLog(const std::string& text);
  const std::string& DatabankTempDir() const { return temp_dir_; }
  const std::string& RunPath() const { return run_path_; }
  bool DatabankLogOn() const { return log_on_; }

  // --- For the record operations built on the store
  // --------------------------- The lines of the file at `path` (resolved),
  // from a parsed copy that is valid only while the file's strong identity is
  // unchanged; nullptr when no file stands there.
  std::shared_ptr<const ParsedFile> ReadLines(const std::string& path);
  // Drops the parsed copy of `path`; every write of this process calls it.
  // (All copies go: a file may be known under several path texts.)
  void ForgetParsedCopy(const std::string& path);
  // Empties the ReadCache and WriteCache slots of `key` (case-blind) for the
  // file at `path` (the same path text case-blind, or the same file), which
  // a write of this process has just superseded. Set calls it for every
  // write; a record operation that writes a key calls it too.
  void ForgetSupersededValues(const std::string& path, const std::string& key);
  platform::Platform& platform() { return platform_; }

 private:
  // What Set has done so far, for its log lines.
  struct SetReport {
    std::string methods;
    int new_file_number = 0;
    int swap_file_number = 0;
    std::int64_t bytes_inscribed = 0;
  };
  // Where the scan found the key's first line.
  struct FoundLine {
    std::int64_t begin = 0;
    std::int64_t length = 0;
    std::int64_t equals = 0;
  };

  static bool IsFile(const platform::FileStatus& status);
  static std::string StampOf(const platform::FileStatus& status);
  // The parsed copy of the file `status` describes, read afresh when the kept
  // one is stale; nullptr when the file vanished before it could be read.
  std::shared_ptr<const ParsedFile> ParsedCopy(
      const std::string& path, const platform::FileStatus& status);
  // Set's step for a key not in the file: appends key=value, first ending a
  // last line that lacks its line end.
  void AppendEntry(const std::string& path, const std::string& key,
                   const std::string& value);
  // Set's in-place write; false when the file changed since `expected`.
  bool Inscribe(const std::string& path, const FoundLine& line,
                const std::string& value,
                const platform::FileIdentity& expected, SetReport& report);
  // Set's standard method: rewrites the file through a swap file.
  void Rewrite(const std::string& databank, const std::string& path,
               const std::string& key, const std::string& value,
               SetReport& report);
  // Brings back the databank from its swap file after a failed rebuild or a
  // swap time-out, when no file stands at the databank's path.
  bool MoveSwapBack(const std::string& swap, const std::string& path);
  std::string DatabankLogPath();

  platform::Platform& platform_;
  Caches caches_;
  bool no_caching_ = false;
  bool no_write_caching_ = false;
  std::string temp_dir_;
  std::string run_path_;
  bool initialising_ = false;
  bool log_on_ = false;
  std::string memo_name_;
  std::string memo_path_;
  ParsedFileCache parsed_files_;
};

}  // namespace databank

#endif  // KORVAN_DATABANK_STORE_H_
