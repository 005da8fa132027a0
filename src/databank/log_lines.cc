// The texts of the store's log lines.
#include "databank/log_lines.h"

#include "text/text.h"

namespace databank::log_lines {

// The trailing blank lets this piece be joined directly to the other methods pieces.
std::string StringEnlarged(std::int64_t room) {
  return "String enlarged (to " + text::Decimal(room) + " bytes). ";
}

std::string Initialized(const std::string& temp_dir,
                        const std::string& run_path) {
  // Both directories are placed between brackets as given, so an empty one shows as [].
  return "Innitialized databank access with tempdir [" + temp_dir +
         "], runpath [" + run_path + "]";
}

std::string QueryNotFound(const std::string& name, const std::string& key) {
  // Unlike QueryRead, this text carries no file number after "serial".
  return "Database " + name + " serial " + " Query [" + key +
         "] ==>> DATABANK NOT FOUND!!";
}

// from_write_cache chooses between the write-cache and read-cache wording. The value appears in
// brackets as given.
std::string QueryDecached(const std::string& name, const std::string& key,
                          const std::string& value, bool from_write_cache) {
  return "Database " + name + " Query [" + key +
         (from_write_cache ? "] ==>> DeCached from write cache ["
                           : "] ==>> DeCached from read cache [") +
         value + "]";
}

std::string QueryRead(const std::string& name, int file_number,
                      const std::string& key, const std::string& value) {
  // The file number is the one held for the read, written in decimal.
  return "Database " + name + " serial " + text::Decimal(file_number) +
         " Query [" + key + "] ==>> [" + value + "]";
}

std::string SetDecached(const std::string& path, const std::string& key,
                        const std::string& value) {
  return "Database " + path + " Set [" + key +
         "] ==>> DeCached from write cache [" + value +
         "] value already recorded";
}

std::string SetDone(const std::string& name, int file_number,
                    const std::string& key, const std::string& value) {
  // Key and value each appear in their own brackets, separated by a comma.
  return "Database " + name + " serial " + text::Decimal(file_number) +
         " Set [" + key + "], [" + value + "]";
}

std::string SetMethods(const std::string& methods) {
  return " Methods: " + methods;
}

std::string SetSwapSerial(int file_number) {
  return " Swap serial " + text::Decimal(file_number) + " Set";
}

std::string SetBytesInscribed(std::int64_t bytes) {
  return " Bytes inscribed " + text::Decimal(bytes);
}

std::string RemoveEntry(const std::string& name, const std::string& key) {
  // RemoveEntry's text always shows serial 0, whatever file was used.
  return "Database " + name + " serial " + text::Decimal(0) + " RemoveEntry [" +
         key + "]";
}

std::string SwapWaiting(const std::string& swap) {
  return "!!! Swap conflict [" + swap + "] Waiting...";
}

// Written when waiting for the swap file gave up and the file was removed.
std::string SwapTimeout(const std::string& swap) {
  return "!!! Swap conflict [" + swap + "] TIMEOUT. File removed.";
}

// Names both the swap file and the name it was kept under.
std::string SwapKept(const std::string& swap, const std::string& aside) {
  return "!!! Swap conflict [" + swap + "] File kept as [" + aside + "]";
}

std::string SwapAllocated(const std::string& name, const std::string& swap) {
  return "Database [" + name + "] ==>> allocated swap [" + swap + "]";
}

// The reason is appended unchanged after the fixed prefix.
std::string Busy(const std::string& reason) {
  return "!!! Databank busy: " + reason;
}

// The reason is appended unchanged; it names where the replaced version is kept.
std::string ReplacedOther(const std::string& reason) {
  return "!!! Databank written after its lock was lost: " + reason;
}

}  // namespace databank::log_lines
