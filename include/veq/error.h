/** @file
 * The one exception type of the C++ API.
 */
#ifndef VEQ_ERROR_H_
#define VEQ_ERROR_H_

#include <stdexcept>
#include <string>

#include "veq/export.h"

namespace veq {

/** What kind of failure an Error reports. The numbers are those of the C
 * API's veq_code (veq.h) and never change. */
enum class Code : int {
  kOk = 0,
  /** A handle that is null or already closed (the C API only). */
  kBadHandle = 1,
  /** An argument the operation cannot take: a null pointer, a text holding
   * a NUL byte, a number out of range, a databank name that names no file
   * (blank, or ending in a backslash) or a blank key given to a write. Nothing
   * was read or written. */
  kBadArgument = 2,
  /** An entry refused because it would forge other lines of the databank:
   * a key holding "=", CR or LF, a value holding CR or LF. Nothing was
   * written. */
  kRefused = 3,
  /** The host failed: a file or folder that cannot be read, written,
   * created or found. The message names the operation and the Windows-form
   * path; a failed write leaves the databank as it was. */
  kFile = 4,
  /** Another program never answered within its bound: a registration that
   * never read back, a started program that never registered. */
  kNoAnswer = 5,
  /** A number in a databank out of the 32-bit range. */
  kNumber = 6,
  /** Out of memory. */
  kMemory = 7,
  /** A fault of the library itself; the message says what. */
  kInternal = 8,
  /** Reserved: no operation of libveq 1 gives it. */
  kBufferTooShort = 9,
  /** Another program held the databank (or the file) locked for longer
   * than this program waits: Program::SetLockWait(), else $VEQ_LOCK_WAIT in
   * seconds, else 7 seconds. Nothing was read or written; the same call
   * may succeed later. The message names the file and, where the host can
   * tell, the holder. */
  kBusy = 10,
};

/** A short name of a code for a person ("busy", "file error"); "unknown
 * code" for a number that is none of them. Never fails. */
VEQ_EXPORT const char* CodeText(Code code) noexcept;

/** Every failure of an operation of the C++ API is thrown as an Error: its
 * what() is a sentence for a person, naming the file where one is
 * involved; code() says what kind of failure it was. Absence is never an
 * error: a missing databank, key or value reads as an empty text. */
class VEQ_EXPORT Error : public std::runtime_error {
 public:
  /** An error of the kind `code`; `message` is what() gives. */
  Error(Code code, const std::string& message, const std::string& path = {});
  ~Error() override;

  /** What kind of failure it was. */
  Code code() const noexcept { return code_; }
  /** The Windows-form path involved; empty when none. */
  const std::string& path() const noexcept { return path_; }

 private:
  Code code_;
  std::string path_;
};

}  // namespace veq

#endif  // VEQ_ERROR_H_
