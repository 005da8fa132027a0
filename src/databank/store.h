// The databank store: plain text files of key=value lines ending in CR LF,
// shared by every program of the platform. Reads and writes go through small
// caches that answer only while a file's stamp (its strong identity) is
// unchanged.
//
// Writers and readers of our own. Every write holds the databank's file under
// an exclusive lock of the kernel (released when the writer dies) from its
// scan to its last byte, so no two of our writers ever interleave, and
// readers that must read the file hold a shared lock while they read it, so
// they never see a write half done. A rewrite builds the new content in a
// staging file beside the databank, flushes it and puts it in place with one
// atomic rename, while the swap file in the temporary directory tells the
// other programs of the platform that a rewrite is under way and holds the
// old content. The databank's path therefore always holds a whole version.
#ifndef KORVAN_DATABANK_STORE_H_
#define KORVAN_DATABANK_STORE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databank/caches.h"
#include "databank/databank_entry.h"
#include "databank/databank_lines.h"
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

  // --- Read and write -------------------------------------------------------

  // The trimmed value of the first line whose key matches case-blind; empty
  // when the databank, the key or the value is missing. A found key with an
  // empty value is removed from the file.
  std::string Query(const std::string& databank, const std::string& key);
  // Gives `key` the value, by the cheapest method (nothing, append, inscribe
  // in place, or a rewrite through a swap file). An empty value removes the
  // key. `value` holds the padded value when an inscription padded it. A key
  // or value that would forge another line is refused (CheckEntry).
  void Set(const std::string& databank, const std::string& key,
           std::string& value);
  // Set with an empty value, logged as a removal.
  void RemoveEntry(const std::string& databank, const std::string& key);

  // --- Views ----------------------------------------------------------------

  // A view spans one unit of a program's work (an event of a window, a turn
  // of a game program, a stretch of a batch). Within it the store looks at
  // each databank once, with one status call, and answers every Query of it
  // from that one version: on a shared disk whose attributes are not cached
  // each status call is a round trip to the server, and a redraw shows one
  // version of the world instead of a mix of two.
  // - A change that another program made before the view began is seen.
  // - One made during the view shows at the next view: never wait inside a
  //   view for another program's change.
  // - This program's own writes are seen at once: a write through this store
  //   gives the view the version it made.
  // Answers, cache fills and log lines are those the caches give without a
  // view. Views nest; the outermost one's span counts. A store without an
  // open view makes a status call for every Query, as it always has.
  class View {
   public:
    explicit View(Store& store);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();

   private:
    Store& store_;
  };
  // The span of a view for callers that cannot keep a View object (the
  // public API's handles, a batch): each EnterView is ended by one LeaveView.
  void EnterView();
  void LeaveView();
  bool InView() const { return view_depth_ > 0; }
  // The status of the file at `path` (resolved): within a view, the version
  // the view looked at (looking now when it has not yet), else one status
  // call. Callers that test whether a databank exists use it, so that the
  // test and the Query that follows agree.
  platform::FileStatus LookAt(const std::string& path);
  // The status the open view saw of the file at `path` (resolved), without
  // looking: nullptr outside a view and for a file the view has not looked
  // at yet.
  const platform::FileStatus* SeenInView(const std::string& path) const;

  // --- Caches
  // -----------------------------------------------------------------

  // Replaces `text` by its trimmed upper-case form and empties every slot of
  // the five caches whose databank or key equals it.
  void InvalidateCaches(std::string& text);
  // The stamp of the file at `path` (resolved): its modification time to the
  // second and its length, and its strong identity, compared as a whole;
  // empty when no file stands there. Cache slots answer only while it stays.
  FileStampValue FileStamp(const std::string& path);
  // The same for a status already taken.
  static FileStampValue StampOf(const platform::FileStatus& status);
  bool NoCaching() const { return no_caching_; }
  void SetNoCaching(bool on) { no_caching_ = on; }
  bool NoWriteCaching() const { return no_write_caching_; }
  void SetNoWriteCaching(bool on) { no_write_caching_ = on; }
  Caches& caches() { return caches_; }

  // --- Swap files, initialisation, log
  // ----------------------------------------

  // A path in DatabankTempDir at which no file stands, derived from the
  // databank's folder and file name. It waits while a swap file stands there;
  // one that no live writer of ours holds is settled after 7 seconds: deleted
  // when it holds nothing the databank lacks, else kept aside and logged.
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
  // ---------------------------

  // Holds the databank file at `path` (as ResolveDatabankPath gives it)
  // under this process's write lock, so that a sequence of operations is
  // one step for every other writer: each operation of this store on the
  // same path works on the held file and takes no lock of its own. Holds
  // nest; the lock goes with the outermost. Without `create` a missing file
  // is not held (file() gives nullptr); with it, it is created empty. A
  // program's own read-and-write of a databank (the game's move) holds it
  // too: the lock is taken once, and its reads look at the held file.
  class WriteHold {
   public:
    WriteHold(Store& store, const std::string& path, bool create);
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    ~WriteHold();
    // The held file as it now stands at the path; nullptr when none.
    platform::OpenFile* file();

   private:
    Store& store_;
    std::string path_;
    bool holding_ = false;
  };

  // The numbers of the files a rewrite opened, for the log lines.
  struct RewriteNumbers {
    int new_file = 0;
    int swap_file = 0;
  };
  using KeepLine = std::function<bool(const ScannedLine&)>;
  // Rewrites the file at `path` (resolved) under a hold: the lines `keep`
  // takes, in their order, each ended by CR LF, then `tail`. The new content
  // is built in a staging file beside the databank, flushed, and put in
  // place by one atomic rename, while the swap file (AllocateSwap) holds the
  // old content. For a missing file nothing is written, but the swap path is
  // allocated all the same. When it fails, the databank stays as it was.
  RewriteNumbers RewriteDatabank(const std::string& databank,
                                 const std::string& path, const KeepLine& keep,
                                 const std::string& tail);
  // What a rewrite makes of a line: keeps it, drops it, or writes `text` (a
  // line without its line end) in its place.
  struct LineEdit {
    enum Kind { kKeep, kDrop, kReplace } kind = kKeep;
    std::string text;
  };
  using EditLine = std::function<LineEdit(const ScannedLine&)>;
  // The same with each line edited; `tail` is asked for once every line
  // was seen.
  RewriteNumbers RewriteDatabank(const std::string& databank,
                                 const std::string& path, const EditLine& edit,
                                 const std::function<std::string()>& tail);
  // Gives several keys their values in one rewrite, so that no crash leaves
  // some of them changed and the others not: the first line of each key
  // takes "key=value" in its place (a key not found goes at the end, in the
  // order given), its other lines go, and so do the lines the standard
  // method drops. An empty value removes the key. With the log on, each key
  // is logged as Set (and, for a removal, RemoveEntry) would log it, with
  // the rewrite's file numbers. Nothing is written to a missing databank.
  void SetTogether(
      const std::string& databank,
      const std::vector<std::pair<std::string, std::string>>& values);

  // Calls `read` with the lines of the file at `path` (resolved), one whole
  // version of it, read under a shared lock or through this process's hold.
  // False, without calling `read`, when no file stands there.
  bool ReadDatabank(const std::string& path,
                    const std::function<void(DatabankLines&)>& read);
  // Appends bytes to the file at `path` (resolved) as one write of ours,
  // creating it when missing; a last line without its line end is ended
  // first. The record operations' own appends come here.
  void AppendToDatabank(const std::string& path, const std::string& bytes);
  // Drops the parsed copies of the file at `path` and what a view saw of it;
  // every write of this process calls it.
  void ForgetParsedCopy(const std::string& path);
  // Empties the ReadCache and WriteCache slots of `key` (case-blind) for the
  // file at `path` (the same path text case-blind, or the same file), which
  // a write of this process has just superseded. Set calls it for every
  // write; a record operation that writes a key calls it too. `written`: the
  // file's status after the write, when the writer has it.
  void ForgetSupersededValues(const std::string& path, const std::string& key,
                              const platform::FileStatus* written = nullptr);
  // Refuses, with an error naming the databank and the key, a key that
  // holds "=", CR or LF, or a value that holds CR or LF: written into the
  // file they would forge other entries; and either holding a NUL byte,
  // which marks a line a crash tore.
  static void CheckEntry(const std::string& databank, const std::string& key,
                         const std::string& value);
  platform::Platform& platform() { return platform_; }

 private:
  // What Set has done so far, for its log lines.
  struct SetReport {
    std::string methods;
    int new_file_number = 0;
    int swap_file_number = 0;
    std::int64_t bytes_inscribed = 0;
  };
  // What a view saw of one file: its status and, when the file has entries
  // and they fit in memory, the parsed copy of that very version.
  struct ViewedFile {
    std::string path;  // resolved, as Query gives it
    platform::FileStatus status;
    std::shared_ptr<const ParsedFile> copy;
  };
  // The view's record of the file at `path`, looking at it first when the
  // view has not yet; nullptr outside a view.
  const ViewedFile* Viewed(const std::string& path);
  // The view's record of a file of which nothing is kept: read at once.
  ViewedFile ReadForView(const std::string& path);
  // The view's record of the file at `path` when it has one; never looks.
  const ViewedFile* AlreadyViewed(const std::string& path) const;
  // After a write of this process to the file at `path` the view forgets
  // what it saw of that file (under that path in any case, or the same file
  // under another); with `written`, it takes the version the write left.
  void ViewWritten(const std::string& path,
                   const platform::FileStatus* written = nullptr,
                   std::shared_ptr<const ParsedFile> copy = nullptr);
  // A file this process holds under its write lock.
  struct HeldFile {
    std::string path;
    std::unique_ptr<platform::OpenFile> file;
    int depth = 0;
  };
  static bool IsFile(const platform::FileStatus& status);
  // The platform's OpenLocked; a lock that stayed with another program past
  // the platform's bound is logged (with logging on) before its error goes
  // up.
  std::unique_ptr<platform::OpenFile> OpenLocked(const std::string& path,
                                                 platform::LockMode mode,
                                                 bool create);
  HeldFile* FindHeld(const std::string& path);
  // The status of the file this process holds for `path` (`held`, from
  // FindHeld), which is what stands there while the lock is held: one call
  // on the open file, where a status call on the path looks up each of its
  // names again on a network mount. Without a hold, a status call on the
  // path.
  platform::FileStatus HeldOrPathStatus(const std::string& path,
                                        HeldFile* held);
  // ResolveDatabankPath through the memo, as the memo's own text (valid
  // until a name other than `name` is resolved); only while caching is on.
  const std::string& ResolvedPath(const std::string& name);
  // RunPath, "\" and the name, or the name itself when it holds ":".
  std::string PathOfName(const std::string& name) const;
  // The staging file of a rewrite, beside the databank, as CreateBeside
  // takes it (on a mount with lock files it becomes the writer's own).
  static std::string StagingName(const platform::OpenFile& databank);
  // After a failed rewrite: removes its staging file (when `staging_name`
  // is not empty), its swap file and, unless the lock file was lost (the
  // name is another writer's then), the old version's second name,
  // reporting nothing (the rewrite's own failure is the one to report).
  void DropMadeByRewrite(platform::OpenFile& old_file,
                         const std::string& staging_name,
                         const std::string& swap, bool former_ours);
  // The second name of the old version beside the databank while a rewrite
  // keeps its swap file.
  static std::string FormerName(const platform::OpenFile& databank);
  // The path of `name` in the folder of `file`.
  static std::string Beside(const platform::OpenFile& file,
                            const std::string& name);
  // The folder part of a Windows-form path.
  static std::string FolderOf(const std::string& path);
  // Whether the swap file `swap` (status `found`) is an older version of the
  // databank `held` left by a rewrite that died after it put the new version
  // in place: the second name kept beside the databank names the same file,
  // or, for a copy, holds the same bytes.
  bool IsFormerVersion(const std::string& swap,
                       const platform::FileStatus& found,
                       platform::OpenFile& held);
  // The lines of the open file as `status` describes it, from the kept
  // parsed copy or a new one when its entries fit in memory.
  DatabankLines LinesOf(platform::OpenFile& file, const std::string& path,
                        const platform::FileStatus& status);
  // Set's write of a value other than the empty one, under the hold. Gives
  // the status the write left, when it knows it (not after a rewrite).
  // `known` is the held file's status taken just before, if any.
  std::optional<platform::FileStatus> WriteValue(
      const std::string& databank, const std::string& path,
      const std::string& key, std::string& value, SetReport& report,
      const platform::FileStatus* known);
  // Appends under the hold, first cutting a torn tail off and ending a last
  // line without its line end (platform/whole_append.h).
  void AppendHeld(platform::OpenFile& file, const std::string& bytes);
  // How Set's in-place write ended.
  enum class Inscription {
    kWritten,
    kFileChanged,    // since `expected`: a program without our lock wrote it
    kAcrossSectors,  // the bytes that change lie in two disk sectors
  };
  // Set's in-place write of the bytes that change, as one write. `copy`,
  // when given, is the parsed copy of the version `expected` names.
  Inscription Inscribe(platform::OpenFile& file, const FoundEntry& line,
                       const std::string& value,
                       const platform::FileIdentity& expected,
                       const ParsedFile* copy, SetReport& report);
  // Set's standard method: a rewrite without the lines of the key (and of
  // no entry), followed by `tail`.
  void RewriteForSet(const std::string& databank, const std::string& path,
                     const std::string& upper_key, const std::string& tail,
                     SetReport& report);
  // Makes sure that the file's modification time moved past `before`, so
  // that no cache of any process takes the new content for the old.
  // Gives the file's status as it then is.
  static platform::FileStatus MoveTimeOn(platform::OpenFile& file,
                                         const platform::FileIdentity& before);
  // AllocateSwap for a rewrite of the file `held` (nullptr: none) that this
  // process holds for the databank at `path`.
  std::string AllocateSwapFor(const std::string& databank,
                              const std::string& path,
                              platform::OpenFile* held);
  // Whether the held file still stands at `path` (a program that takes no
  // lock may have moved it away).
  bool HeldAtPath(const std::string& path, platform::OpenFile* held);
  // What the time-out does with a swap file no one removed: deletes it when
  // it holds nothing the databank lacks, else keeps it aside. Gives the name
  // it was kept under, or an empty text when it was deleted.
  std::string SettleLeftSwap(const std::string& swap, platform::OpenFile* held);
  // Removes the entry of `key` when its value is still empty: Query's
  // cleaning, which must not remove a value another writer gave meanwhile.
  // Gives the stamp of the file it left, or an empty stamp when it found a
  // value and wrote nothing.
  FileStampValue RemoveIfStillEmpty(const std::string& databank,
                                    const std::string& path,
                                    const std::string& key);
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
  std::vector<HeldFile> held_;
  int view_depth_ = 0;
  std::vector<ViewedFile> viewed_;
  bool holding_folders_ = false;  // the platform's, for this view
};

}  // namespace databank

#endif  // KORVAN_DATABANK_STORE_H_
