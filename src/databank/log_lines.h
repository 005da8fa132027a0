// The texts of the store's log lines and of Set's methods text, each written
// once here.
#ifndef KORVAN_DATABANK_LOG_LINES_H_
#define KORVAN_DATABANK_LOG_LINES_H_

#include <cstdint>
#include <string>

namespace databank::log_lines {

// The pieces of Set's methods text, trailing blanks included.
inline constexpr char kRemoving[] = "Removing. ";
inline constexpr char kAppending[] = "Appending. ";
inline constexpr char kOverwriting[] = "Overwriting existant. ";
inline constexpr char kInscribing[] = "Inscribing. ";
inline constexpr char kStandardMethod[] =
    "Doesn't fit in or is empty (using standard method). ";
inline constexpr char kAlreadyRecorded[] =
    " Value already recorded. Aborting write.";
// "String enlarged (to ", room, " bytes). "
std::string StringEnlarged(std::int64_t room);

// InitDatabankAccess: the first line, then the line of three blanks.
std::string Initialized(const std::string& temp_dir,
                        const std::string& run_path);
inline constexpr char kInitializedSpacer[] = "   ";

// Query.
std::string QueryNotFound(const std::string& name, const std::string& key);
std::string QueryDecached(const std::string& name, const std::string& key,
                          const std::string& value, bool from_write_cache);
std::string QueryRead(const std::string& name, int file_number,
                      const std::string& key, const std::string& value);

// Set and RemoveEntry.
std::string SetDecached(const std::string& path, const std::string& key,
                        const std::string& value);
std::string SetDone(const std::string& name, int file_number,
                    const std::string& key, const std::string& value);
std::string SetMethods(const std::string& methods);
std::string SetSwapSerial(int file_number);
std::string SetBytesInscribed(std::int64_t bytes);
std::string RemoveEntry(const std::string& name, const std::string& key);

// AllocateSwap.
std::string SwapWaiting(const std::string& swap);
std::string SwapTimeout(const std::string& swap);
// After the time-out: where a swap file that may hold the only copy of some
// databank was kept (written also when logging is off).
std::string SwapKept(const std::string& swap, const std::string& aside);
std::string SwapAllocated(const std::string& name, const std::string& swap);

// A read or write that gave up waiting for another program's lock; `reason`
// names the databank and the holder.
std::string Busy(const std::string& reason);
// A rewrite that stalled past its lock file and replaced another program's
// version of the databank; `reason` names the file that version is kept in.
std::string ReplacedOther(const std::string& reason);

}  // namespace databank::log_lines

#endif  // KORVAN_DATABANK_LOG_LINES_H_
