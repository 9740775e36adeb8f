// The rollback journal of ZYQDSK files.
//
// Adding or deleting channels, converting a file to FILE layout, growing,
// moving or compacting segments and writing the metadata rewrite many
// places of a file one after the other; a program that dies half-way would
// leave headers that point at data that moved. So while such a change
// runs, every range of the file is copied, as it was, into a journal
// beside the file ("<file>.jnl") before it is first overwritten or cut,
// and the journal reaches the disk before the file changes. A finished
// change deletes the journal (the one step that makes it final); a failed
// one plays it back at once; a journal left behind by a program that died
// is played back by the next open. The file keeps its format, but while
// a journal lies beside it the file itself may be half-changed: the old
// state or the new one is what this driver's open gives (it plays the
// journal back first), and what a reader that knows nothing of journals
// reads only once no journal is left.
//
// Journal layout, little-endian 64-bit integers: "ZYQJRNL1", the file's
// length before the change, a check of the two; then records of the byte
// offset, the byte count, a check of both and the bytes, then the bytes.
// A record that is incomplete or fails its check, and all after it, were
// never followed by a write of the file, so they are ignored.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "platform/file/file.h"

namespace {

const char kMagic[8] = {'Z', 'Y', 'Q', 'J', 'R', 'N', 'L', '1'};
const int kHead = 24;
const int64_t kCopyChunk = 1 << 20;

struct Journal {
  int depth = 0;
  std::string file, path;
  int fd = -1;
  int64_t length = 0;                  // of the file when the change began
  int64_t end = 0;                     // where the next record goes
  std::map<int64_t, int64_t> saved;    // ranges copied: start -> end
  std::vector<std::string> metaLines;  // the record's, when the change began
  int metaChanged = 0;
};

std::map<FILE*, Journal>& Journals() {
  static std::map<FILE*, Journal> journals;
  return journals;
}

uint64_t Check(uint64_t hash, const void* bytes, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}
const uint64_t kCheckStart = 14695981039346656037ull;

void PutU64(uint8_t* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetU64(const uint8_t* at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

// The whole of a positioned transfer, short and interrupted steps resumed.
template <class Step>
bool Whole(Step step, int64_t count, int64_t at) {
  for (int64_t done = 0; done < count;) {
    ssize_t n = step(done, static_cast<size_t>(count - done), static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool WriteAll(int fd, const void* bytes, int64_t count, int64_t at) {
  const char* p = static_cast<const char*>(bytes);
  return Whole([&](int64_t done, size_t n, off_t where) { return pwrite(fd, p + done, n, where); }, count, at);
}

bool ReadAll(int fd, void* bytes, int64_t count, int64_t at) {
  char* p = static_cast<char*>(bytes);
  return Whole([&](int64_t done, size_t n, off_t where) { return pread(fd, p + done, n, where); }, count, at);
}

// The journal's creation and deletion must reach the disk too.
void SyncFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

[[noreturn]] void JournalFailed(const Journal& j) {
  IMPError(339, IMP_ERROR,
           NLSLookup("@ZYQDSKJournalFailed_FLN_:The journal %s of a change of a ZYQDSK file could not be "
                     "written.\nThe file is left as it was.\n"),
           j.path.c_str());
  std::abort();
}

void Start(Journal& j) {
  j.fd = open(j.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (j.fd < 0) JournalFailed(j);
  // Held while the change runs: an open elsewhere sees the journal is live.
  PLTLockFile(j.fd);
  uint8_t head[kHead];
  std::memcpy(head, kMagic, 8);
  PutU64(head + 8, static_cast<uint64_t>(j.length));
  PutU64(head + 16, Check(kCheckStart, head, 16));
  if (!WriteAll(j.fd, head, kHead, 0) || fdatasync(j.fd) != 0) JournalFailed(j);
  SyncFolder(j.path);
  j.end = kHead;
}

// The parts of [from, to) not yet copied.
std::vector<std::pair<int64_t, int64_t>> Uncovered(const Journal& j, int64_t from, int64_t to) {
  std::vector<std::pair<int64_t, int64_t>> out;
  int64_t at = from;
  auto it = j.saved.upper_bound(at);
  if (it != j.saved.begin()) at = std::max(at, std::prev(it)->second);
  for (; at < to; ++it) {
    if (it == j.saved.end() || it->first >= to) {
      out.push_back({at, to});
      break;
    }
    if (it->first > at) out.push_back({at, it->first});
    at = std::max(at, it->second);
  }
  return out;
}

void MarkSaved(Journal& j, int64_t from, int64_t to) {
  auto it = j.saved.upper_bound(from);
  if (it != j.saved.begin() && std::prev(it)->second >= from) {
    it = std::prev(it);
    from = it->first;
    to = std::max(to, it->second);
  }
  while (it != j.saved.end() && it->first <= to) {
    to = std::max(to, it->second);
    it = j.saved.erase(it);
  }
  j.saved[from] = to;
}

void Guard(FILE* fp, int64_t offset, int64_t count, void* data) {
  Journal& j = *static_cast<Journal*>(data);
  // Even a change that only lengthens the file needs the journal: it
  // holds the length to cut back to.
  if (j.fd < 0) Start(j);
  const int64_t from = std::max<int64_t>(offset, 0);
  const int64_t to = count < 0 ? j.length : std::min(offset + count, j.length);
  if (from >= to) return;
  const auto pieces = Uncovered(j, from, to);
  if (pieces.empty()) return;
  std::vector<uint8_t> buffer;
  for (const auto& piece : pieces) {
    for (int64_t at = piece.first; at < piece.second;) {
      const int64_t n = std::min(kCopyChunk, piece.second - at);
      buffer.resize(static_cast<size_t>(n) + kHead);
      uint8_t* bytes = buffer.data() + kHead;
      if (DKRead(fp, bytes, at, n) != n) JournalFailed(j);
      PutU64(buffer.data(), static_cast<uint64_t>(at));
      PutU64(buffer.data() + 8, static_cast<uint64_t>(n));
      PutU64(buffer.data() + 16, Check(Check(kCheckStart, buffer.data(), 16), bytes, static_cast<size_t>(n)));
      if (!WriteAll(j.fd, buffer.data(), n + kHead, j.end)) JournalFailed(j);
      j.end += n + kHead;
      at += n;
    }
  }
  if (fdatasync(j.fd) != 0) JournalFailed(j);
  for (const auto& piece : pieces) MarkSaved(j, piece.first, piece.second);
}

// Puts back what the journal holds; false when the file could not be
// written (the journal then stays).
bool PlayBack(const std::string& file, int journal) {
  uint8_t head[kHead];
  if (!ReadAll(journal, head, kHead, 0) || std::memcmp(head, kMagic, 8) != 0 ||
      GetU64(head + 16) != Check(kCheckStart, head, 16))
    return true;  // never complete: the file was not touched yet
  const int64_t length = static_cast<int64_t>(GetU64(head + 8));
  int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  std::vector<uint8_t> bytes;
  for (int64_t at = kHead;;) {
    uint8_t record[kHead];
    if (!ReadAll(journal, record, kHead, at)) break;
    const int64_t offset = static_cast<int64_t>(GetU64(record));
    const int64_t count = static_cast<int64_t>(GetU64(record + 8));
    if (offset < 0 || count <= 0 || count > kCopyChunk || offset > length - count) break;
    bytes.resize(static_cast<size_t>(count));
    if (!ReadAll(journal, bytes.data(), count, at + kHead)) break;
    if (GetU64(record + 16) != Check(Check(kCheckStart, record, 16), bytes.data(), bytes.size())) break;
    if (!WriteAll(fd, bytes.data(), count, offset)) {
      ok = false;
      break;
    }
    at += kHead + count;
  }
  ok = ok && ftruncate(fd, static_cast<off_t>(length)) == 0 && fsync(fd) == 0;
  close(fd);
  return ok;
}

void Forget(const std::string& path) {
  unlink(path.c_str());
  SyncFolder(path);
}

// After a failed change was undone: the record reads the file again, with
// the metadata lines it had before the change (kept in memory until a
// sync, so not in the journal).
void Reload(FILE* fp, const std::vector<std::string>& lines, int changed) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  for (int c = 1; c <= info->channelCount; ++c) {
    FILE* holder = info->chanHandles[static_cast<size_t>(c - 1)];
    if (holder && holder != fp) IDBFileClose(fp, c);
    info = idbRecord(fp, 12, "idb_fp");
  }
  IDBReadHeaders(fp);
  info = idbRecord(fp, 12, "idb_fp");
  if (!changed) return;
  DestroyStringList(info->metaLines);
  info->metaLines = nullptr;
  for (const std::string& line : lines) info->metaLines = AddStringToList(info->metaLines, line.c_str());
  info->metaChanged = 1;
}

}  // namespace

std::string idbJournalName(const std::string& path) { return path + ".jnl"; }

namespace {

// The journal beside `file`, opened and locked; -1 when there is none or
// its change is still running elsewhere (then it is no leftover).
int LockLeftJournal(const std::string& file) {
  const std::string path = idbJournalName(file);
  int journal = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (journal < 0) journal = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (journal < 0) return -1;
  if (!PLTLockFile(journal)) {
    close(journal);
    return -1;
  }
  return journal;
}

}  // namespace

void idbRecoverFile(const std::string& file) {
  const std::string path = idbJournalName(file);
  const int journal = LockLeftJournal(file);
  if (journal < 0) return;
  const bool played = PlayBack(file, journal);
  close(journal);
  if (!played)
    IMPError(kIDBDamaged, IMP_ERROR,
             NLSLookup("@ZYQDSKJournalLeft_FLN_:The ZYQDSK file %s was left half-changed by a program that "
                       "stopped.\nIt is put back as it was when it can be written; it cannot be now.\n"),
             file.c_str());
  Forget(path);
}

void idbDropOrphanJournal(const std::string& file) {
  const int journal = LockLeftJournal(file);
  if (journal < 0) return;
  close(journal);
  Forget(idbJournalName(file));
}

IDBChange::IDBChange(FILE* fp) : fp_(fp), exceptions_(std::uncaught_exceptions()) {
  IDBFileInfo* info = IDBGetInfo(fp);
  if (!info || info->access != 1) return;
  Journal& j = Journals()[fp];
  if (j.depth++ > 0) return;
  outermost_ = true;
  j.file = fp2name(fp);
  j.path = idbJournalName(j.file);
  j.length = std::max<int64_t>(0, DKSize(j.file.c_str()));
  j.metaChanged = info->metaChanged;
  for (int i = 0; info->metaLines && info->metaLines[i]; ++i) j.metaLines.emplace_back(info->metaLines[i]);
  DKSetChangeGuard(fp, Guard, &j);
}

void IDBChange::Commit() {
  if (!outermost_ || committed_) return;
  Journal& j = Journals()[fp_];
  // The file's new state reaches the disk before the journal goes.
  if (j.fd >= 0 && (DKSync(fp_) != 0 || fsync(fileno(fp_)) != 0)) IMPErrChar(339, IMP_ERROR, "File", j.file.c_str());
  committed_ = true;
}

IDBChange::~IDBChange() {
  if (!outermost_) {
    auto it = Journals().find(fp_);
    if (it != Journals().end()) --it->second.depth;
    return;
  }
  // A change that ends without an error is final; one that an error
  // leaves is undone.
  bool failed = undo_ || std::uncaught_exceptions() > exceptions_;
  if (!failed && !committed_ && !IMPTrapHere([&] { Commit(); })) failed = true;
  auto it = Journals().find(fp_);
  if (it == Journals().end()) return;
  Journal j = it->second;
  Journals().erase(it);
  FILE* fp = fp_;
  IMPTrapHere([&] { DKSetChangeGuard(fp, nullptr, nullptr); });
  if (j.fd < 0) return;
  if (!failed) {
    close(j.fd);
    Forget(j.path);
    return;
  }
  IMPTrapHere([&] {
    DKSync(fp);
    const bool played = PlayBack(j.file, j.fd);
    // Unplayed, the journal stays for the next open.
    close(j.fd);
    if (!played) return;
    Forget(j.path);
    DKTruncate(j.file.c_str(), j.length);
    Reload(fp, j.metaLines, j.metaChanged);
  });
}
