/** @file
 * The databank store: plain text files of key=value lines that every
 * program of the platform reads and writes.
 *
 * A databank is named by a Windows-form path ("C:\\Korvan\\People"); a
 * name without ":" lies in the store's RunPath (the program's directory).
 * Keys match without regard to case; blanks around keys and values are
 * trimmed; an empty value counts as absent. Texts are bytes (Windows-1252
 * in shared databanks), never converted.
 *
 * Every operation opens and closes its files; a write holds the databank
 * under an exclusive lock from its scan to its last byte and leaves the
 * file either as it was or whole in its new form, never half written.
 */
#ifndef VEQ_STORE_H_
#define VEQ_STORE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "veq/export.h"

namespace veq {

namespace detail {
struct Modules;
struct Update;
}  // namespace detail

/** The locator databank "C:\\FileLoc", the one databank at a fixed place,
 * whose entries say where the platform's shared files are. */
inline constexpr char kLocator[] = "C:\\FileLoc";

/** A handle on the store of a Program (Program::store()). Copies refer to
 * the same store. Errors are thrown as veq::Error. */
class VEQ_EXPORT Store {
 public:
  /** The trimmed value of the first line whose key matches; empty when the
   * databank, the key or the value is missing. Answered from the store's
   * caches while the file's stamp is unchanged (unless Options::no_caching).
   * A found key with an empty value is removed from the file. */
  std::string Query(const std::string& databank, const std::string& key) const;
  /** Gives `key` the value, creating the databank (not its folder) when
   * missing. An empty value removes the key. Returns the value as it now
   * stands in the file: a value written in place of a longer one is padded
   * with blanks. Throws Error kRefused for a key holding "=", CR or LF or a
   * value holding CR or LF, kFile when the file cannot be written (the
   * databank then stays as it was), kBadArgument for a name that names no
   * file or a blank key. A Query, a change and a Set in a row are no safe
   * count when other programs write the same key: use Update. */
  std::string Set(const std::string& databank, const std::string& key,
                  const std::string& value);
  /** Removes the key's entry (Set with an empty value, logged as a
   * removal). */
  void RemoveEntry(const std::string& databank, const std::string& key);

  /** What an Update's function sees of the databank it holds: the values
   * of the file, with the function's own changes on top. Valid only while
   * the function runs. */
  class VEQ_EXPORT Values {
   public:
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    /** The trimmed value of the key: the function's own change when it
     * made one, else the file's; empty when absent. */
    std::string Query(const std::string& key) const;
    /** Gives the key the value when the function returns (an empty value
     * removes it). Throws Error kRefused for an entry that would forge
     * lines, kBadArgument for a blank key. */
    void Set(const std::string& key, const std::string& value);
    /** Removes the key when the function returns. */
    void Remove(const std::string& key);

   private:
    friend class Store;
    explicit Values(detail::Update* update) noexcept : update_(update) {}
    detail::Update* update_;
  };
  /** Read-modify-write: holds the databank under its lock (creating it
   * empty when missing), calls `change` with its values, and writes the
   * changes the function made, in the order it made them. While it runs no
   * other program writes the databank, so programs that count the same key
   * never lose a count:
   * @code
   *   store.Update("C:\\Scores", [](veq::Store::Values& values) {
   *     int wins = veq::Store::NumberAfterLetters(values.Query("Ann"));
   *     values.Set("Ann", std::to_string(wins + 1));
   *   });
   * @endcode
   * When the function throws, nothing is written and the exception goes on
   * to the caller as it was. Keep the function short and let it wait for
   * nothing: other writers of the databank wait for it (up to their lock
   * wait), and it must not wait for another program's write. Throws Error
   * kBadArgument for a name that names no file, kBusy when another program
   * holds the databank past the lock wait, kFile when it cannot be read or
   * written (what was written before the failing write stays). */
  void Update(const std::string& databank,
              const std::function<void(Values&)>& change);

  /** The path of a databank's file, in canonical Windows form (a drive or
   * a network share, "\\" between names, no "." or ".."): a name with ":"
   * is a full path, any other lies in RunPath(). A blank name gives "". */
  std::string ResolveDatabankPath(const std::string& name) const;
  /** Forgets every cached value whose databank or key equals `text`
   * (trimmed, case-blind): call it for a databank that another program may
   * just have written within the same second. */
  void InvalidateCaches(const std::string& text);
  /** Forgets every cached value of every databank. */
  void ClearCaches();
  /** Turns the read caches off (true) or on again. */
  void SetNoCaching(bool on);
  /** Whether the read caches are off. */
  bool NoCaching() const;

  /** A view spans one unit of a program's work (a turn, an event of a
   * window). While one is open the store looks at each databank once, with
   * one status call, and answers every Query of it from that one version:
   * on a shared disk each status call is a round trip to the server, and
   * the unit of work sees one version of each file instead of a mix.
   * - A change that another program made before the view began is seen.
   * - One made during the view shows at the next view: never wait inside a
   *   view for another program's change.
   * - This program's own writes are seen at once.
   * Answers and log lines are those the caches give without a view. Views
   * nest; the outermost one's span counts. With Options::no_caching (or
   * SetNoCaching(true)) a view changes nothing: every Query reads its file.
   * A view belongs to the thread that opened it and must end before the
   * Program does. */
  class VEQ_EXPORT View {
   public:
    /** Opens a view of the store `store` belongs to. */
    explicit View(Store store);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

   private:
    detail::Modules* modules_;
  };

  /** Starts "Database_IO.log" in the program's directory afresh (keeping
   * the previous one as "Database_IO.log.x" when asked) and logs every
   * operation of the store from then on. */
  void StartDatabankLog(bool keep_previous);
  /** Whether the store logs its operations. */
  bool DatabankLogOn() const;
  /** The folder of the store's swap files, settled at the first operation
   * from the locator's "Temporary path", else VEQ, TEMP, TMP, else C:\\Temp
   * of the drives folder (docs/sdk.md, "Where your files go"). */
  std::string DatabankTempDir() const;
  /** The folder in which names without ":" lie. */
  std::string RunPath() const;

  /** The text before a line's first "=", trimmed. */
  static std::string KeyOfLine(const std::string& line);
  /** The text after a line's first "=", trimmed; a line without "=" whole. */
  static std::string ValueOfLine(const std::string& line);
  /** The form in which the store compares keys: blanks trimmed, upper case
   * in Windows-1252 ("world x" and " World X" both give "WORLD X"). */
  static std::string KeyForm(const std::string& key);
  /** The number after a text's leading letters ("Item12" gives 12); throws
   * Error kNumber outside 32 bits. */
  static std::int32_t NumberAfterLetters(const std::string& text);

 private:
  friend class Program;
  explicit Store(detail::Modules* modules) noexcept : modules_(modules) {}
  detail::Modules* modules_;
};

}  // namespace veq

#endif  // VEQ_STORE_H_
