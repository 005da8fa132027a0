// CrashStates: the states a crash may leave, built from the recorded calls.
#include "crash_states.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <set>

namespace test_support {

namespace {

// Unit in which a write may persist in part: any subset of a write's 512-byte blocks may survive,
// as CallInfo and PartsOf count them.
constexpr std::int64_t kBlock = 512;
// Unit in which an ordered model's append persists; PartsOf cuts appends only at multiples of
// this.
constexpr std::int64_t kPage = 4096;

// Returns everything before the last '/', or "" for a name with no slash; for example, "a/b/c"
// gives "a/b". Analyse uses it to file folder changes under the folders that a folder flush and
// the weak model's ordering key on.
std::string Parent(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// The kinds that change names in a folder. Repair orders these (with truncations in the ordered
// model), and Forced ties them to folder flushes.
bool IsFolderChange(const FsOp& op) {
  return op.kind == FsOp::kCreate || op.kind == FsOp::kRename ||
         op.kind == FsOp::kLink || op.kind == FsOp::kUnlink;
}

bool IsFlush(const FsOp& op) {
  return op.kind == FsOp::kSync || op.kind == FsOp::kSyncFolder;
}

// What the full run tells about each call.
struct CallInfo {
  // One entry for create, unlink and link, and up to two for a rename whose source and target
  // folders differ.
  std::vector<std::string> folders;  // the folders a folder change is in
  std::int64_t length_before = 0;    // of a write's file
  bool append = false;               // a write at or past the file's end
  std::int64_t first_block = 0;      // of a write
  std::int64_t blocks = 0;
  // Judged on the image just before the rename, so it says whether something was overwritten.
  bool replaces = false;  // a rename over a file that stood at its target
  int renamed = 0;        // the file a rename moves
};

// What persisted of one call.
struct Fate {
  // A default Fate is the call persisted in full: kept, with its length, every block and no limit.
  bool kept = true;
  // A write: which of its blocks, whether its length, and up to where.
  std::vector<char> blocks;  // empty: all of them (when kept)
  // For a write, whether the file's length may grow to the write's end; without it, the write
  // lands only inside the old length.
  bool length = true;
  // An end offset past which nothing of the write lands. INT64_MAX means no cut; PartsOf sets page
  // boundaries here.
  std::int64_t limit = INT64_MAX;

  static Fate None() {
    Fate fate;
    fate.kept = false;
    fate.length = false;
    return fate;
  }
  // An empty blocks vector passes all_of, so a default Fate counts as full.
  bool Full() const {
    return kept && length && limit == INT64_MAX &&
           std::all_of(blocks.begin(), blocks.end(), [](char b) { return b; });
  }
  // True when anything of the call reached the image. Emit uses it to tell "in part" from "lost".
  bool Any() const {
    return kept && (length || blocks.empty() ||
                    std::any_of(blocks.begin(), blocks.end(),
                                [](char b) { return b; }));
  }
};

// Worked example: content is 100 bytes and the write puts 1000 bytes at offset 0. With length
// kept, size becomes 1000, and blocks 0 and 1 copy [0,512) and [512,1000). With length lost, size
// stays 100, so only [0,100) of block 0 is copied and the file does not grow.
void ApplyWrite(std::string& content, const FsOp& op, const CallInfo& info,
                const Fate& fate) {
  if (!fate.kept) return;
  const std::int64_t end =
      op.offset + static_cast<std::int64_t>(op.bytes.size());
  const std::int64_t persisted_end = std::min(end, fate.limit);
  std::int64_t size = static_cast<std::int64_t>(content.size());
  // Growth fills with NUL, so a kept length whose blocks were dropped reads as zeros, as the weak
  // model allows.
  if (fate.length) size = std::max(size, persisted_end);
  if (size > static_cast<std::int64_t>(content.size())) {
    content.resize(static_cast<std::size_t>(size), '\0');
  }
  for (std::int64_t i = 0; i < info.blocks; ++i) {
    if (!fate.blocks.empty() && !fate.blocks[static_cast<std::size_t>(i)]) {
      continue;
    }
    const std::int64_t block = info.first_block + i;
    const std::int64_t low = std::max(op.offset, block * kBlock);
    // Clamping to size keeps a write whose length was lost from reaching past the current end.
    const std::int64_t high =
        std::min({end, (block + 1) * kBlock, persisted_end, size});
    if (high <= low) continue;
    content.replace(static_cast<std::size_t>(low),
                    static_cast<std::size_t>(high - low), op.bytes,
                    static_cast<std::size_t>(low - op.offset),
                    static_cast<std::size_t>(high - low));
  }
}

// Replays only the first fates.size() calls, so Emit can pass k fates to build a crash after call
// k. A dropped call leaves the image as it was.
FsImage Apply(const FsImage& start, const std::vector<FsOp>& ops,
              const std::vector<CallInfo>& infos,
              const std::vector<Fate>& fates) {
  FsImage image = start;
  for (std::size_t i = 0; i < fates.size(); ++i) {
    const FsOp& op = ops[i];
    const Fate& fate = fates[i];
    switch (op.kind) {
      case FsOp::kCreate:
        // The file's content entry is made even when its name is dropped, so later writes to that
        // file still have somewhere to land; try_emplace leaves existing content alone.
        image.files.try_emplace(op.file);
        if (fate.kept) image.names[op.path] = op.file;
        break;
      case FsOp::kRename:
        if (fate.kept) {
          auto found = image.names.find(op.path);
          // A rename whose source name is gone (its creation dropped) changes nothing.
          if (found == image.names.end()) break;
          const int file = found->second;
          image.names.erase(found);
          image.names[op.to] = file;
        }
        break;
      case FsOp::kLink:
        image.files.try_emplace(op.file);
        if (fate.kept) image.names[op.to] = op.file;
        break;
      case FsOp::kUnlink:
        if (fate.kept) image.names.erase(op.path);
        break;
      case FsOp::kTruncate:
        if (fate.kept) {
          image.files[op.file].resize(static_cast<std::size_t>(op.offset),
                                      '\0');
        }
        break;
      case FsOp::kWrite:
        ApplyWrite(image.files[op.file], op, infos[i], fate);
        break;
      case FsOp::kSync:
      case FsOp::kSyncFolder:
        break;
    }
  }
  return image;
}

// Replays each call in full on a running image, one call at a time, so every CallInfo reflects the
// files just before that call. Apply is fed the single call with the info being filled, since a
// write's block numbers are already set by then.
std::vector<CallInfo> Analyse(const FsImage& start,
                              const std::vector<FsOp>& ops) {
  std::vector<CallInfo> infos(ops.size());
  FsImage image = start;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const FsOp& op = ops[i];
    CallInfo& info = infos[i];
    switch (op.kind) {
      case FsOp::kCreate:
      case FsOp::kUnlink:
        info.folders = {Parent(op.path)};
        break;
      case FsOp::kLink:
        info.folders = {Parent(op.to)};
        break;
      case FsOp::kRename: {
        info.folders = {Parent(op.path)};
        if (Parent(op.to) != Parent(op.path)) {
          info.folders.push_back(Parent(op.to));
        }
        info.replaces = image.names.count(op.to) != 0;
        auto found = image.names.find(op.path);
        info.renamed = found == image.names.end() ? 0 : found->second;
        break;
      }
      case FsOp::kWrite: {
        info.length_before =
            static_cast<std::int64_t>(image.files[op.file].size());
        info.append = op.offset >= info.length_before;
        const std::int64_t end =
            op.offset + static_cast<std::int64_t>(op.bytes.size());
        // Worked example: offset 1000 with 100 bytes gives end 1100 and first_block 1, and blocks
        // = 1099/512 - 1 + 1 = 2. An empty write covers 0 blocks.
        info.first_block = op.offset / kBlock;
        info.blocks =
            end > op.offset ? (end - 1) / kBlock - info.first_block + 1 : 0;
        break;
      }
      default:
        break;
    }
    image = Apply(image,
                  {ops.begin() + static_cast<std::ptrdiff_t>(i),
                   ops.begin() + static_cast<std::ptrdiff_t>(i) + 1},
                  {info}, {Fate{}});
  }
  return infos;
}

// Builds the states of one model.
class Builder {
 public:
  // Call analysis runs once here. The generator is seeded from the options, so the same seed gives
  // the same states.
  Builder(const FsImage& start, const std::vector<FsOp>& ops, Persistence model,
          const CrashStateOptions& options)
      : start_(start),
        ops_(ops),
        infos_(Analyse(start, ops)),
        model_(model),
        options_(options),
        random_(options.seed) {}

  std::vector<CrashState> Build() {
    // k runs from 0 (nothing done) to ops_.size() (everything done), so each point of the run is a
    // crash point.
    for (std::size_t k = 0; k <= ops_.size(); ++k) AtCall(k);
    return std::move(states_);
  }

 private:
  // The calls before `k` that a flush before `k` made durable.
  std::vector<char> Forced(std::size_t k) const {
    // For each flush before k, this marks calls before that flush. Ordered: any flush forces every
    // earlier call. Weak: a file flush forces earlier writes and truncations of the same file, and
    // a folder flush forces earlier folder changes in that folder. Flushes themselves stay
    // unmarked.
    std::vector<char> forced(k, 0);
    for (std::size_t b = 0; b < k; ++b) {
      const FsOp& flush = ops_[b];
      if (!IsFlush(flush)) continue;
      for (std::size_t i = 0; i < b; ++i) {
        const FsOp& op = ops_[i];
        if (model_ == Persistence::kOrdered) {
          forced[i] = 1;
        } else if (flush.kind == FsOp::kSync) {
          if ((op.kind == FsOp::kWrite || op.kind == FsOp::kTruncate) &&
              op.file == flush.file) {
            forced[i] = 1;
          }
        } else if (IsFolderChange(op)) {
          const auto& folders = infos_[i].folders;
          if (std::find(folders.begin(), folders.end(), flush.path) !=
              folders.end()) {
            forced[i] = 1;
          }
        }
      }
    }
    return forced;
  }

  // Drops what the model cannot keep without something already dropped.
  void Repair(std::vector<Fate>& fates) const {
    // Repeats passes until one drops nothing, so every drop's effects have reached the calls that
    // depend on it.
    for (bool changed = true; changed;) {
      changed = false;
      auto drop = [&](std::size_t i) {
        if (fates[i].kept) {
          fates[i] = Fate::None();
          changed = true;
        }
      };
      if (model_ == Persistence::kOrdered) {
        // Once one folder change or truncation is dropped, every later one is dropped, and so are
        // later appends.
        bool gap = false;           // a folder change or truncation left out
        std::set<int> cut_appends;  // files whose appends stopped
        for (std::size_t i = 0; i < fates.size(); ++i) {
          const FsOp& op = ops_[i];
          const bool ordered_change =
              IsFolderChange(op) || op.kind == FsOp::kTruncate;
          if (ordered_change) {
            if (gap) drop(i);
            if (!fates[i].kept) gap = true;
          }
          if (op.kind == FsOp::kWrite && infos_[i].append) {
            if (gap || cut_appends.count(op.file) != 0) drop(i);
            // A dropped or partial append stops all later appends to that file.
            if (!fates[i].Full()) cut_appends.insert(op.file);
          }
          // A rename over an existing file is dropped when any earlier write to the file it moves
          // did not fully persist. The drop then counts as a gap.
          if (op.kind == FsOp::kRename && infos_[i].replaces && fates[i].kept) {
            for (std::size_t w = 0; w < i; ++w) {
              if (ops_[w].kind == FsOp::kWrite &&
                  ops_[w].file == infos_[i].renamed && !fates[w].Full()) {
                drop(i);
                gap = true;
                break;
              }
            }
          }
        }
      } else {
        // In the weak model, order holds per folder only. A two-folder rename is dropped if either
        // folder has a gap, and if dropped it opens a gap in both.
        std::set<std::string> gaps;  // folders with a change left out
        for (std::size_t i = 0; i < fates.size(); ++i) {
          if (!IsFolderChange(ops_[i])) continue;
          for (const std::string& folder : infos_[i].folders) {
            if (gaps.count(folder) != 0) drop(i);
          }
          if (!fates[i].kept) {
            for (const std::string& folder : infos_[i].folders) {
              gaps.insert(folder);
            }
          }
        }
      }
    }
  }

  void Emit(std::vector<Fate> fates, const std::vector<char>& forced,
            std::size_t k) {
    Repair(fates);
    for (std::size_t i = 0; i < k; ++i) {
      // States that contradict a flush are discarded after repair, since repair may have dropped a
      // forced call.
      if (forced[i] && !fates[i].Full()) return;  // a flush kept it
    }
    FsImage image = Apply(start_, ops_, infos_, fates);
    // Key identifies equal images across every k and every fate choice, so each state is given
    // once.
    if (!seen_.insert(image.Key()).second) return;
    std::string how = "crash after " + std::to_string(k) + " of " +
                      std::to_string(ops_.size()) + " calls";
    if (k > 0) how += " (the last: " + ops_[k - 1].Describe() + ")";
    for (std::size_t i = 0; i < k; ++i) {
      if (fates[i].Full()) continue;
      how += fates[i].Any() ? "; in part: " : "; lost: ";
      how += ops_[i].Describe();
      if (fates[i].Any() && ops_[i].kind == FsOp::kWrite) {
        how += " [";
        if (fates[i].limit != INT64_MAX) {
          how += "up to " + std::to_string(fates[i].limit) + " ";
        }
        if (!fates[i].length) how += "length lost ";
        std::string mask;
        for (char b : fates[i].blocks) mask += b ? '1' : '0';
        // An empty mask means no block mask was set, as for a page-limited append or a length-only
        // loss.
        how += "blocks " + (mask.empty() ? std::string("all") : mask) + "]";
      }
    }
    states_.push_back({std::move(image), std::move(how)});
  }

  // The partial fates of a write the model allows.
  std::vector<Fate> PartsOf(std::size_t i) const {
    const FsOp& op = ops_[i];
    const CallInfo& info = infos_[i];
    const std::int64_t end =
        op.offset + static_cast<std::int64_t>(op.bytes.size());
    const auto blocks = static_cast<std::size_t>(info.blocks);
    std::vector<Fate> parts;
    auto masked = [&](auto keep, bool length) {
      Fate fate;
      fate.blocks.assign(blocks, 0);
      for (std::size_t b = 0; b < blocks; ++b) fate.blocks[b] = keep(b);
      fate.length = length;
      return fate;
    };
    if (model_ == Persistence::kOrdered && info.append) {
      // Worked example: offset 1000 with 10000 bytes gives end 11000, so the cuts are limits 4096
      // and 8192. Length stays kept, and the file grows only to the limit.
      for (std::int64_t page = (op.offset / kPage + 1) * kPage; page < end;
           page += kPage) {
        Fate fate;
        fate.limit = page;
        parts.push_back(fate);
      }
      return parts;
    }
    const bool grows = end > info.length_before;
    // Each block boundary yields a prefix-only and a suffix-only fate. For example, 3 blocks give
    // 110, 001, 100 and 011.
    for (std::size_t cut = 1; cut < blocks; ++cut) {
      parts.push_back(masked([&](std::size_t b) { return b < cut; }, true));
      parts.push_back(masked([&](std::size_t b) { return b >= cut; }, true));
    }
    // Single-block fates are added only for 2 to 8 blocks, to bound the count.
    if (blocks <= 8 && blocks > 1) {
      for (std::size_t only = 0; only < blocks; ++only) {
        parts.push_back(masked([&](std::size_t b) { return b == only; }, true));
      }
    }
    // These are the weak model's length without data (the grown range reads as NUL) and data
    // without length (only the part inside the old length lands).
    if (model_ == Persistence::kWeak && grows) {
      parts.push_back(masked([](std::size_t) { return false; }, true));
      parts.push_back(masked([](std::size_t) { return true; }, false));
    }
    return parts;
  }

  Fate RandomFate(std::size_t i) {
    std::uniform_int_distribution<int> coin(0, 1);
    // Half the time the call persists in full. Otherwise a non-write is dropped, and a write picks
    // uniformly among its partial fates, dropping, and sometimes a random block mask.
    if (coin(random_) == 0) return Fate{};
    const FsOp& op = ops_[i];
    if (op.kind != FsOp::kWrite) return Fate::None();
    std::vector<Fate> parts = PartsOf(i);
    parts.push_back(Fate::None());
    // Ordered appends get no random mask, since they persist only up to a page limit. In the
    // ordered model a random mask always keeps the length.
    if (model_ == Persistence::kWeak || !infos_[i].append) {
      Fate fate;
      fate.blocks.assign(static_cast<std::size_t>(infos_[i].blocks), 0);
      for (char& b : fate.blocks) b = static_cast<char>(coin(random_));
      fate.length = model_ == Persistence::kOrdered || coin(random_) == 1;
      parts.push_back(fate);
    }
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    return parts[pick(random_)];
  }

  void AtCall(std::size_t k) {
    const std::vector<char> forced = Forced(k);
    const std::vector<Fate> clean(k);
    Emit(clean, forced, k);
    for (std::size_t j = 0; j < k; ++j) {
      // Forced calls must stay full and flushes change no files, so only other calls are varied.
      if (forced[j] || IsFlush(ops_[j])) continue;
      std::vector<Fate> fates = clean;
      fates[j] = Fate::None();
      Emit(fates, forced, k);
      if (ops_[j].kind != FsOp::kWrite) continue;
      for (const Fate& part : PartsOf(j)) {
        fates[j] = part;
        Emit(fates, forced, k);
      }
    }
    // The samples draw from one generator shared by every k, so each sample depends on those
    // before it.
    for (int sample = 0; sample < options_.random_per_call; ++sample) {
      std::vector<Fate> fates = clean;
      for (std::size_t i = 0; i < k; ++i) {
        if (!forced[i] && !IsFlush(ops_[i])) fates[i] = RandomFate(i);
      }
      Emit(fates, forced, k);
    }
  }

  // References: the start image and calls must outlive the Builder, which CrashStates uses only as
  // a temporary.
  const FsImage& start_;
  const std::vector<FsOp>& ops_;
  std::vector<CallInfo> infos_;
  Persistence model_;
  CrashStateOptions options_;
  std::mt19937 random_;
  std::set<std::string> seen_;
  std::vector<CrashState> states_;
};

}  // namespace

const char* PersistenceName(Persistence model) {
  return model == Persistence::kOrdered ? "ordered" : "weak";
}

std::vector<CrashState> CrashStates(const FsImage& start,
                                    const std::vector<FsOp>& ops,
                                    Persistence model,
                                    const CrashStateOptions& options) {
  return Builder(start, ops, model, options).Build();
}

FsImage Completed(const FsImage& start, const std::vector<FsOp>& ops) {
  // Default fates mean every call persisted in full, which gives the image of the finished run.
  return Apply(start, ops, Analyse(start, ops), std::vector<Fate>(ops.size()));
}

}  // namespace test_support
