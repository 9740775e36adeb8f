// Each open file's record (newest first): opening, with shared handles and a memory-mapped view of a large file;
// positioned and spaced transfers; writes gathered and sent in runs of adjacent bytes, partly on a helper thread;
// what a handle knows of zeros not yet written; and sizing, renaming, replacing and deleting files.
#include "base/low/diskfile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/diskparts.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "platform/file/file.h"
#include "platform/process/process.h"

namespace {

// A piece of a gathered write (DKWriteGathered): `count` bytes for the
// file, kept at `at` in chunk `chunk` of the gather.
struct GatheredPiece {
  int64_t count;
  size_t chunk;
  int64_t at;
};

// Gathered pieces that follow one another in the file, in the file's
// order, from the run's offset on: `count` bytes in all. A window's line
// piece mostly continues the run of the window beside it, so the index
// holds a node per run of lines rather than per piece, and a piece costs a
// look-up in a small tree and an append.
struct GatheredRun {
  int64_t count = 0;
  std::deque<GatheredPiece> pieces;
};

// A part of a gather's memory, filled from its start and used again once
// every piece in it has gone out.
struct GatherChunk {
  std::unique_ptr<uint8_t[]> bytes;
  int64_t used = 0;
  int64_t live = 0;  // pieces in it not yet sent
};

// The lines of windows written side by side, gathered as a whole: line k
// of the band is `width` bytes from origin + k * step on, made of columns
// (the windows' lines) left to right, the last `last` bytes wide. Its
// bytes are kept as the file lays them out, line k at k * step in `rows`,
// so that they go out as they lie in memory. A window row of a
// band-sequential file is one band per channel, whatever its number of
// lines, so that its pieces cost no index of their own.
struct GatherBand {
  struct Buffer {
    int64_t size = 0;
    std::unique_ptr<uint8_t[]> bytes;
  };
  int64_t origin = 0;
  int64_t step = 0;
  int64_t lines = 0;
  int64_t width = 0;
  int64_t last = 0;
  Buffer rows;
  // What it counts against the gather's limit: the pages its lines touch.
  int64_t charge = 0;
  // The padding of each line, no one's data, from padding + k * step up
  // to the next line (none when paddingBytes is 0). Where the handle knew
  // it to hold untouched zeros when the band began (`zeros`), the band
  // holds it too, and once its columns are every sample of its lines it
  // sends it as those zeros, so that its lines go out back to back.
  int64_t padding = 0;
  int64_t paddingBytes = 0;
  bool zeros = false;
};

// The most bytes between a band's lines that it sends as zeros.
const int64_t kBandZeros = 8 << 10;
// A band's lines back to back go out in ranges of this size, which the
// helper and the caller can share.
const int64_t kBandRange = 1 << 20;

// Bands of this size or more are given huge pages where the system has
// them: a window's lines each fall in a page of their own, and the
// kernel's copy out of the band walks every page again; pages of 2 MiB
// make both cheaper (an eighth off a window pass over a large image). A
// huge page is made whole at its first byte written.
const int64_t kHugeBand = 8 << 20;
const uintptr_t kHugePage = 2 << 20;

// The memory a band's lines touch: a page or two each until they fill
// their steps, or all of it from the first column of a band of huge pages.
int64_t ChargeOf(const GatherBand& b) {
  if (b.lines * b.step >= kHugeBand) return b.lines * b.step;
  return b.lines * std::min(b.step, (b.width + 4095) / 4096 * 4096 + 4096);
}

// Runs of a gather on their way to the file on the disk layer's helper
// thread, while the handle goes on gathering into other chunks: `count`
// pieces from pieces[first] on go to `offset`, for each run. Their chunks
// are used again only once the send has ended. The helper makes the
// system calls alone; the error number of a failed one is raised on the
// handle's thread where it takes the send back.
struct GatherFlight {
  struct Run {
    int64_t offset;
    size_t first;
    int count;
    int64_t bytes;
  };
  int fd = -1;
  std::vector<iovec> pieces;
  std::vector<Run> runs;
  std::vector<size_t> chunks;             // emptied by the send
  std::vector<GatherBand::Buffer> owned;  // the sent bands' lines
  // The runs are taken in turn by the helper and by the handle's thread
  // when it comes to wait for them; the first failed send's error stays.
  std::atomic<size_t> next{0};
  std::atomic<int> error{0};
  std::atomic<bool> done{false};
  DKPart part{};
  bool posted = false;
  int process = 0;  // the process that posted it: a forked child has no helper
};

// The writes a handle keeps back until they go out together, in runs by
// their offsets in the file; no two of them share a byte, and no two runs
// follow one another.
struct Gather {
  std::map<int64_t, GatheredRun> runs;
  // The run the next piece most likely continues (the next line's, as a
  // window goes down its lines), or the end.
  std::map<int64_t, GatheredRun>::iterator hint = runs.end();
  std::vector<GatherChunk> chunks;       // none while no piece waits
  std::vector<size_t> spare;             // chunks with nothing in them
  size_t current = SIZE_MAX;             // the chunk being filled
  std::unique_ptr<GatherFlight> flight;  // runs being sent, or null
  // Bands apart from the runs: no byte of a band is in a run or another
  // band. bandBytes counts their charges.
  std::vector<GatherBand> bands;
  int64_t bandBytes = 0;
  bool counted = false;  // in gGathering
  // The system's error number of a send that failed; its bytes are lost,
  // which the close reports.
  int error = 0;
};

// One per open DK handle, newest first; every operation on a handle moves
// its record to the front.
struct DKFileRecord {
  DKFileRecord* next;
  FILE* handle;
  int32_t fd;
  char* mapBase;      // null when the file is not mapped
  int64_t size;       // high-water mark; the file size when mapped; -1 unknown
  int64_t position;   // end of the last transfer
  int64_t mapLength;  // -1 when not mapped
  bool mapWritable;
  // Which file this is: files are told apart by device and inode.
  bool known;
  dev_t dev;
  ino_t ino;
  // Told before any byte of the file changes (DKSetChangeGuard).
  DKChangeGuard guard;
  void* guardData;
  // A read-only view of the whole file for spaced reads (DKReadSpaced),
  // made on the first of them; null when there is none.
  const char* spacedView;
  int64_t spacedLength;
  bool spacedRefused;  // the user turned mapping off
  // Bytes from zeroFrom up to zeroTo read as zeros and were written by no
  // handle of this process since DKZeroFill reserved them (zeroFrom is -1
  // when nothing is known); zeroLength is the file's length as this
  // handle left it, so that another program changing it is noticed. That
  // no other program writes into a file's padding while it is being
  // filled is taken on trust, as the padding is no one's data.
  int64_t zeroFrom;
  int64_t zeroTo;
  int64_t zeroLength;
  // Writes kept back (DKWriteGathered); null until the first.
  std::unique_ptr<Gather> gather;
};

DKFileRecord* gRecords = nullptr;
// Records whose zeroFrom is set: writes need not look for them otherwise.
int gZeroRecords = 0;

enum { kMapUndecided = -1, kMapOff = 0, kMapOn = 1 };
int gMapSwitch = kMapUndecided;

DKPrintfHandler gPrintHandler = nullptr;

const int64_t kMapMin = 0x100000;    // smaller files are read as they are
const int64_t kMapMax = 0xFA000000;  // larger ones are not mapped at all
const int64_t kMapStep = 0x6400000;  // a view that does not fit shrinks by this

// Spaced reads copy from a view of the file when they may (tests turn the
// views off to compare both ways of reading).
bool gSpacedViews = true;
// Parts of a transform from the view may run side by side: 1 where their
// pages are in memory, 2 (for tests) wherever they lie, 0 never (as when
// no thread can be had).
int gViewThreads = 1;

const char* const kStdNames[3] = {"<stdin>", "<stdout>", "<stderr>"};

bool IsStd(const FILE* fp) { return fp == stdin || fp == stdout || fp == stderr; }

[[noreturn]] void BadHandle() {
  IMPErrChar(12, IMP_ERROR, "fp", nullptr);
  std::abort();  // an error of kind 1 does not come back
}

DKFileRecord* Current(FILE* fp) {
  if (!fp || !Promote(fp, &gRecords)) BadHandle();
  return gRecords;
}

DKFileRecord* DKAlloc(FILE* fp, int fd) {
  DKFileRecord* r = new DKFileRecord{};
  r->next = gRecords;
  r->handle = fp;
  r->fd = fd;
  r->mapBase = nullptr;
  r->size = -1;
  r->position = 0;
  r->mapLength = -1;
  r->spacedView = nullptr;
  r->spacedLength = 0;
  r->zeroFrom = -1;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    r->known = true;
    r->dev = st.st_dev;
    r->ino = st.st_ino;
  }
  gRecords = r;
  return r;
}

bool SameFile(const DKFileRecord* r, const struct stat& st) {
  return r->known && r->dev == st.st_dev && r->ino == st.st_ino;
}

DKFileRecord* FindByFile(const struct stat& st, bool mappedOnly) {
  for (DKFileRecord* r = gRecords; r; r = r->next)
    if (SameFile(r, st) && (!mappedOnly || r->mapBase)) return r;
  return nullptr;
}

// ---- what a handle knows of untouched zeros ----

void ForgetZeros(DKFileRecord* r) {
  if (r->zeroFrom < 0) return;
  r->zeroFrom = -1;
  --gZeroRecords;
}

void KnowZeros(DKFileRecord* r, int64_t from, int64_t to, int64_t length) {
  if (r->zeroFrom < 0) ++gZeroRecords;
  r->zeroFrom = from;
  r->zeroTo = to;
  r->zeroLength = length;
}

// Forgets what the other handles of the file knew: this one changes it.
void ForgetZerosOfOthers(const DKFileRecord* r) {
  if (gZeroRecords == (r->zeroFrom >= 0 ? 1 : 0) || !r->known) return;
  for (DKFileRecord* q = gRecords; q; q = q->next)
    if (q != r && q->known && q->dev == r->dev && q->ino == r->ino) ForgetZeros(q);
}

// Bytes [offset, offset + count) are about to be written through `r`.
// The known zeros keep only a part that the write leaves whole: the part
// above a write from their start, the part below one that lengthens the
// file (a block appended past the data), otherwise the part above.
void TouchZeros(DKFileRecord* r, int64_t offset, int64_t count) {
  if (count <= 0) return;
  ForgetZerosOfOthers(r);
  if (r->zeroFrom < 0) return;
  const int64_t end = offset + count;
  if (end > r->zeroFrom && offset < r->zeroTo) {
    if (offset >= r->zeroLength)
      r->zeroTo = offset;
    else
      r->zeroFrom = end;
  }
  r->zeroLength = std::max(r->zeroLength, end);
  if (r->zeroFrom >= r->zeroTo) ForgetZeros(r);
}

// The system's text for the pending error, when there is one and errors
// are not trapped by the task itself.
void PrintSysError(const char* prefix, bool toTrace) {
  int err = errno;
  if (err == 0 || !IMPInfo.fatal) return;
  if (toTrace)
    Debug("%s: %s\n", prefix, std::strerror(err));
  else
    std::fprintf(stderr, "%s: %s\n", prefix, std::strerror(err));
}

// ---- gathered writes ----

// Records whose gather holds pieces: transfers need not look otherwise.
int gGathering = 0;

// What one handle gathers at most. A window row of a wide image (a
// thousand lines of 20,000 pixels and three bands) fits, so that each
// band's lines leave as one range; a smaller gather sends each line in as
// many pieces as it was filled up in.
const int64_t kGatherBytes = 64 << 20;
int64_t gGatherLimit = kGatherBytes;
// The gather's memory comes in chunks of this size; larger writes gain
// nothing from waiting.
const int64_t kGatherChunk = 1 << 20;
// A full gather sends the runs of pieces that fill at least this much of
// the file back to back (whole lines of a finished window row), and keeps
// the rest for the pieces that will continue them.
const int64_t kLongRun = 32 << 10;

// Memory of sent bands, kept for the next ones beyond the close of the
// handle that made it: a window row's band is tens of megabytes, and each
// page of fresh memory costs the kernel a fault and a clear, together more
// than filling it (the two bands a window pass over a large image makes
// cost it a fifth of its time). At most what one handle holds at its peak
// (twice the gather's limit) is kept, the oldest given up first. While no
// handle gathers, the kernel may take the pages back where memory runs
// short: those it takes read as zeros again, and no band reads what it
// has not filled.
struct KeptBand {
  GatherBand::Buffer memory;
  bool lent = false;  // offered to the kernel
};

struct BandPool {
  std::deque<KeptBand> kept;
  int64_t bytes = 0;
};

// Never destroyed: handles closed at exit still give their memory back.
BandPool& ThePool() {
  static BandPool* pool = new BandPool;
  return *pool;
}

// Advises the kernel on the whole pages of `page` bytes inside a band's
// memory, never on the heap's records around it.
void Advise(const GatherBand::Buffer& b, uintptr_t page, int advice) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(b.bytes.get());
  const uintptr_t from = (at + page - 1) / page * page;
  const uintptr_t to = (at + static_cast<uintptr_t>(b.size)) / page * page;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, advice);
}

// A buffer of `size` bytes for a band: kept memory of that size (the size
// the next bands most likely take, the latest first), else new, whose
// pages the band's lines never reach are never touched (see kHugeBand).
GatherBand::Buffer TakeBandMemory(int64_t size) {
  BandPool& pool = ThePool();
  for (auto k = pool.kept.rbegin(); k != pool.kept.rend(); ++k)
    if (k->memory.size == size) {
      GatherBand::Buffer b = std::move(k->memory);
      pool.kept.erase(std::next(k).base());
      pool.bytes -= size;
      return b;
    }
  GatherBand::Buffer b;
  b.size = size;
  b.bytes.reset(new uint8_t[static_cast<size_t>(size)]);
  if (size >= kHugeBand) Advise(b, kHugePage, MADV_HUGEPAGE);
  return b;
}

void KeepBandMemory(GatherBand::Buffer b) {
  BandPool& pool = ThePool();
  pool.bytes += b.size;
  pool.kept.push_back({std::move(b)});
  while (pool.bytes > 2 * gGatherLimit) {
    pool.bytes -= pool.kept.front().memory.size;
    pool.kept.pop_front();
  }
}

// Offers the kept pages to the kernel, once each.
void LendBandMemory() {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (KeptBand& k : ThePool().kept) {
    if (!k.lent) Advise(k.memory, page, MADV_FREE);
    k.lent = true;
  }
}

bool SameAs(const DKFileRecord* a, const DKFileRecord* b) {
  return a == b || (a->known && b->known && a->dev == b->dev && a->ino == b->ino);
}

// Pieces waiting, or on their way out: a transfer of the file must wait
// for both.
bool HasPieces(const DKFileRecord* r) {
  return r->gather && (!r->gather->runs.empty() || !r->gather->bands.empty() || r->gather->flight);
}

// Keeps gGathering counting the records that HasPieces holds for.
void Recount(Gather& g) {
  const bool now = !g.runs.empty() || !g.bands.empty() || g.flight;
  if (now != g.counted) gGathering += now ? 1 : -1;
  g.counted = now;
}

using RunAt = std::map<int64_t, GatheredRun>::iterator;

// The first run that meets [offset, offset + count), or the end.
RunAt FirstMeeting(Gather& g, int64_t offset, int64_t count) {
  auto next = g.runs.lower_bound(offset);
  if (next != g.runs.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second.count > offset) return prev;
  }
  return next != g.runs.end() && next->first < offset + count ? next : g.runs.end();
}

// Whether [offset, offset + count) shares a byte with one of `lines`
// ranges of `width` bytes `step` apart from `first` on.
bool SpacedMeets(int64_t first, int64_t step, int64_t width, int64_t lines, int64_t offset, int64_t count) {
  const int64_t from = offset - first;
  if (count <= 0 || width <= 0 || from + count <= 0 || from >= (lines - 1) * step + width) return false;
  if (width >= step) return true;
  for (int64_t k = std::max<int64_t>(0, from / step); k < lines && k * step < from + count; ++k)
    if (k * step + width > from) return true;
  return false;
}

// Whether [offset, offset + count) shares a byte with the band.
bool BandMeets(const GatherBand& b, int64_t offset, int64_t count) {
  return SpacedMeets(b.origin, b.step, b.width, b.lines, offset, count) ||
         (b.zeros && SpacedMeets(b.padding, b.step, b.paddingBytes, b.lines, offset, count));
}

bool BandsMeet(const Gather& g, int64_t offset, int64_t count) {
  for (const GatherBand& b : g.bands)
    if (BandMeets(b, offset, count)) return true;
  return false;
}

// A band that no column as wide as its last fits beside: the windows
// of its row are all written.
bool Finished(const GatherBand& b) { return b.width + b.last > b.step; }

// Which bands a send takes besides its runs.
struct BandChoice {
  enum { kNone, kMeeting, kFinished, kAll } which = kNone;
  int64_t offset = 0, count = 0;  // the range that kMeeting bands meet
  bool Takes(const GatherBand& b) const {
    return which == kAll || (which == kFinished && Finished(b)) || (which == kMeeting && BandMeets(b, offset, count));
  }
};

// The gather's bytes that count against its limit: the chunks not spare
// nor on their way out, and the bands'.
int64_t Held(const Gather& g) {
  const size_t out = g.flight ? g.flight->chunks.size() : 0;
  return static_cast<int64_t>(g.chunks.size() - g.spare.size() - out) * kGatherChunk + g.bandBytes;
}

// True when [offset, offset + count) continues the hinted run and meets no
// run after it (then it meets none at all); `next` is then the run after.
bool ContinuesHint(Gather& g, int64_t offset, int64_t count, RunAt* next) {
  if (g.hint == g.runs.end() || g.hint->first + g.hint->second.count != offset) return false;
  *next = std::next(g.hint);
  return *next == g.runs.end() || (*next)->first >= offset + count;
}

// Writes the pieces back to back from `offset`, taking up what a short
// write leaves: 0, or the system's error number (-1 when a write took
// nothing and set none). Raises nothing.
int PwritevRaw(int fd, iovec* pieces, int count, int64_t offset) {
  while (count > 0) {
    errno = 0;
    ssize_t put = pwritev(fd, pieces, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return errno != 0 ? errno : -1;
    offset += put;
    for (; count > 0 && static_cast<size_t>(put) >= pieces->iov_len; ++pieces, --count) put -= pieces->iov_len;
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + put;
      pieces->iov_len -= static_cast<size_t>(put);
    }
  }
  return 0;
}

// Sends the flight's runs not yet taken, one by one.
void TakeRuns(GatherFlight& f) {
  for (size_t i; (i = f.next.fetch_add(1, std::memory_order_relaxed)) < f.runs.size();) {
    if (f.error.load(std::memory_order_relaxed) != 0) continue;
    const GatherFlight::Run& run = f.runs[i];
    int none = 0;
    if (const int error = PwritevRaw(f.fd, f.pieces.data() + run.first, run.count, run.offset))
      f.error.compare_exchange_strong(none, error);
  }
}

void SendFlight(void* context) {
  GatherFlight& f = *static_cast<GatherFlight*>(context);
  TakeRuns(f);
  f.done.store(true, std::memory_order_release);
}

// Whether runs on their way out meet [offset, offset + count): a transfer
// elsewhere in the file need not wait for them.
bool FlightMeets(const GatherFlight& f, int64_t offset, int64_t count) {
  auto after = std::upper_bound(f.runs.begin(), f.runs.end(), offset,
                                [](int64_t at, const GatherFlight::Run& run) { return at < run.offset; });
  if (after != f.runs.end() && after->offset < offset + count) return true;
  return after != f.runs.begin() && std::prev(after)->offset + std::prev(after)->bytes > offset;
}

// Takes back the runs on their way out, waiting for their send to end:
// their chunks are free again. 0, or the error number of the send, which
// is also kept for the close. Raises nothing.
int FinishFlight(DKFileRecord* r) {
  Gather& g = *r->gather;
  if (!g.flight) return 0;
  GatherFlight& f = *g.flight;
  if (f.posted) {
    if (f.process == PLTGetPID()) {
      // What the helper has not taken yet goes from here meanwhile.
      TakeRuns(f);
      DKFinishPart(&f.part);
    } else {
      f.error = 0;  // the parent's helper sends them; this copy of the process has none
    }
  }
  for (size_t c : f.chunks) {
    g.chunks[c].used = 0;
    g.spare.push_back(c);
  }
  for (GatherBand::Buffer& b : f.owned) KeepBandMemory(std::move(b));
  const int error = f.error.load();
  g.flight.reset();
  if (g.runs.empty() && g.bands.empty()) {
    // An idle handle holds no memory for what it might gather next.
    g.chunks.clear();
    g.spare.clear();
    g.current = SIZE_MAX;
    // The last handle to go idle lends the kept band memory.
    if (gGathering <= (g.counted ? 1 : 0)) LendBandMemory();
  }
  Recount(g);
  if (error != 0 && g.error == 0) g.error = error;
  return error;
}

// Sends the runs from `first` up to `last`, those that follow one another
// in the file in one transfer, and forgets them, their chunks freed as they
// empty: 0, or the error number of a failed transfer (the pieces are
// dropped all the same, and the error kept for the close), with the bands
// that `bands` chooses. With `beside` only the long runs go, on the helper
// thread (where it can take them), and the caller goes on; otherwise a
// large send is shared with the helper, and has ended on return. What was
// on its way out before goes first.
int SendRange(DKFileRecord* r, RunAt first, RunAt last, bool beside = false, BandChoice bands = {}) {
  Gather& g = *r->gather;
  int error = FinishFlight(r);
  std::unique_ptr<GatherFlight> flight(new GatherFlight);
  GatherFlight& f = *flight;
  f.fd = r->fd;
  bool sorted = true;
  for (size_t i = 0; i < g.bands.size();) {
    if (!bands.Takes(g.bands[i])) {
      ++i;
      continue;
    }
    // A band's lines go out back to back where they fill their steps,
    // else one range each.
    GatherBand& b = g.bands[i];
    uint8_t* const rows = b.rows.bytes.get();
    const int64_t gap = b.step - b.width;
    // A write through another handle of the file since makes this one
    // forget what it knew of zeros.
    const bool filled = gap > 0 && b.zeros && gap <= kBandZeros && r->zeroFrom >= 0 &&
                        b.origin + b.width == b.padding && gap == b.paddingBytes;
    if (filled)
      for (int64_t k = 0; k < b.lines; ++k) std::memset(rows + k * b.step + b.width, 0, static_cast<size_t>(gap));
    sorted = sorted && (f.runs.empty() || f.runs.back().offset < b.origin);
    if (gap == 0 || filled) {
      for (int64_t at = 0; at < b.lines * b.step; at += kBandRange) {
        const int64_t n = std::min(kBandRange, b.lines * b.step - at);
        f.runs.push_back({b.origin + at, f.pieces.size(), 1, n});
        f.pieces.push_back({rows + at, static_cast<size_t>(n)});
      }
    } else {
      for (int64_t k = 0; k < b.lines; ++k) {
        f.runs.push_back({b.origin + k * b.step, f.pieces.size(), 1, b.width});
        f.pieces.push_back({rows + k * b.step, static_cast<size_t>(b.width)});
      }
    }
    g.bandBytes -= b.charge;
    f.owned.push_back(std::move(b.rows));
    g.bands.erase(g.bands.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const size_t bandRuns = f.runs.size();
  int64_t end = -1;  // where the last run of pieces ends: none yet
  for (RunAt i = first; i != last;) {
    if (beside && i->second.count < kLongRun) {
      ++i;
      continue;
    }
    if (f.runs.empty() || i->first != end) {
      f.runs.push_back({i->first, f.pieces.size(), 0, 0});
      end = i->first;
    }
    for (const GatheredPiece& p : i->second.pieces) {
      if (f.runs.back().count == IOV_MAX) f.runs.push_back({end, f.pieces.size(), 0, 0});
      GatherChunk& c = g.chunks[p.chunk];
      f.pieces.push_back({c.bytes.get() + p.at, static_cast<size_t>(p.count)});
      ++f.runs.back().count;
      f.runs.back().bytes += p.count;
      end += p.count;
      if (--c.live == 0) {
        // The chunk being filled goes on from its start only once its
        // bytes are out.
        if (p.chunk == g.current) g.current = SIZE_MAX;
        f.chunks.push_back(p.chunk);
      }
    }
    i = g.runs.erase(i);
  }
  g.hint = g.runs.end();
  if (f.runs.empty()) return error;
  // Runs on their way out are looked up by their offsets.
  if (!sorted || (bandRuns > 0 && bandRuns < f.runs.size()))
    std::sort(f.runs.begin(), f.runs.end(),
              [](const GatherFlight::Run& a, const GatherFlight::Run& b) { return a.offset < b.offset; });
  g.flight = std::move(flight);
  // A large send the caller waits for is shared with the helper.
  int64_t bytes = 0;
  for (size_t i = 0; !beside && i < f.runs.size() && bytes < 2 * kDKSharedFrom; ++i) bytes += f.runs[i].bytes;
  if (beside || (f.runs.size() > 1 && bytes >= 2 * kDKSharedFrom)) {
    f.part = {SendFlight, &f};
    f.process = PLTGetPID();
    f.posted = DKPostPart(&f.part) != 0;
  }
  if (!f.posted) SendFlight(&f);
  Recount(g);
  const int sent = f.posted && beside ? 0 : FinishFlight(r);
  return error != 0 ? error : sent;
}

// Sends out what the record gathered (with `count` not negative, only
// the runs that meet [offset, offset + count): the others do not care
// which goes first, and wait on for the pieces that continue them): 0 or
// the error number, as SendRange. Raises nothing, so that it can run at
// exit.
int SendGathered(DKFileRecord* r, int64_t offset = 0, int64_t count = -1) {
  if (!HasPieces(r)) return 0;
  Gather& g = *r->gather;
  if (count < 0) return SendRange(r, g.runs.begin(), g.runs.end(), false, {BandChoice::kAll});
  RunAt first = FirstMeeting(g, offset, count);
  RunAt last = first;
  while (last != g.runs.end() && last->first < offset + count) ++last;
  if (first != last || BandsMeet(g, offset, count))
    return SendRange(r, first, last, false, {BandChoice::kMeeting, offset, count});
  return g.flight && FlightMeets(*g.flight, offset, count) ? FinishFlight(r) : 0;
}

// Makes room in a full gather, for a chunk (`need` 0) or for `need` more
// bytes of bands: what was on its way out comes back; else the long runs
// and the finished bands (of a window row written to its end) go out
// beside the caller, who goes on gathering into new memory meanwhile, so
// that a gather holds up to twice its limit while they go. When that
// frees nothing (pieces that nothing continues), all of it goes. 0 or the
// error number, as SendRange.
int MakeRoom(DKFileRecord* r, int64_t need = 0) {
  Gather& g = *r->gather;
  auto fits = [&] { return need > 0 ? Held(g) + need <= gGatherLimit : !g.spare.empty(); };
  int error = FinishFlight(r);
  if (error != 0 || fits()) return error;
  error = SendRange(r, g.runs.begin(), g.runs.end(), true, {BandChoice::kFinished});
  if (error == 0 && !fits() && (!g.flight || (g.flight->chunks.empty() && g.flight->owned.empty())))
    error = SendGathered(r);
  return error;
}

// Sends what the handles of r's file gathered that meets [offset, offset +
// count) (all of it when `count` is negative), then flushes r's stream: a
// transfer through any handle of the file must see those bytes, and
// what it overwrites must not be overwritten later by bytes written
// before. Answers as fflush does, errno set to the failed send's.
int Settle(DKFileRecord* r, int64_t offset = 0, int64_t count = -1) {
  int error = 0;
  if (gGathering > 0)
    for (DKFileRecord* q = gRecords; q; q = q->next)
      if (HasPieces(q) && SameAs(q, r)) {
        const int sent = SendGathered(q, offset, count);
        if (error == 0) error = sent;
      }
  const int flushed = std::fflush(r->handle);
  if (error == 0) return flushed;
  errno = error > 0 ? error : 0;
  return EOF;
}

// Settle for a handle known by its stream alone.
int SettleStream(FILE* fp) {
  if (gGathering > 0)
    for (DKFileRecord* r = gRecords; r; r = r->next)
      if (r->handle == fp) return Settle(r);
  return std::fflush(fp);
}

// Sends what every handle of the named file gathered.
void SettleFile(const char* name) {
  struct stat st;
  if (gGathering == 0 || !name || stat(name, &st) != 0) return;
  for (DKFileRecord* r = gRecords; r; r = r->next)
    if (SameFile(r, st)) SendGathered(r);
}

void SendAllGathered() {
  for (DKFileRecord* r = gRecords; r && gGathering > 0; r = r->next) SendGathered(r);
}

// Keeps `count` bytes for the file at `offset` back with the handle, or
// writes them now where they cannot wait (see DKWriteGathered).
void GatherAt(DKFileRecord* r, const void* buffer, int64_t offset, int64_t count);

// ---- size ----

// The size of the file the stat describes, counting what this process's
// handles of it have written and not yet flushed.
int64_t SizeSeen(const char* name, const struct stat& st) {
  int64_t size = st.st_size;
  for (DKFileRecord* r = gRecords; r; r = r->next) {
    if (!SameFile(r, st) || r->size <= size) continue;
    DebugOver(2, "DKSize(%s) - ", name);
    DebugOver(2, "%s to ", PrintInt64(size));
    DebugOver(2, "%s - adjustment made for unflushed data.\n", PrintInt64(r->size));
    size = r->size;
  }
  return size;
}

int64_t SizeOf(const char* name) {
  struct stat st;
  if (!name || stat(name, &st) != 0) {
    if (!name || errno == ENOENT || errno == ENOTDIR) IMPErrChar(3, IMP_ERROR, "File", name);
    IMPErrChar(339, IMP_ERROR, "File", name);
  }
  if (S_ISDIR(st.st_mode)) IMPErrChar(3, IMP_ERROR, "File", name);
  return SizeSeen(name, st);
}

// ---- stream positioning ----

// A positioned transfer must see what other handles and views of the file
// wrote, so the stream's read-ahead is dropped before it moves.
int SeekStream(FILE* fp, int64_t offset) {
  if (offset < 0) return -1;
  SettleStream(fp);
  return fseeko(fp, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : -1;
}

// ---- transfers ----

// Positioned transfers of files go straight to the descriptor, one system
// call each. Whatever the stream holds of its own (text written through it,
// read-ahead) is settled first so that both views of the file agree; a
// stream with nothing pending costs no system call here.
bool Positioned(const DKFileRecord* r) { return !IsStd(r->handle); }

const int64_t kStreamedWrite = 4096;

// `settled` when the stream has been flushed since it last moved.
int64_t PreadAll(DKFileRecord* r, char* out, int64_t offset, int64_t count, bool settled = false) {
  FILE* fp = r->handle;
  if (!settled) Settle(r, offset, count);
  const int fd = fileno(fp);
  int64_t total = 0;
  while (total < count) {
    ssize_t got = pread(fd, out + total, static_cast<size_t>(count - total), static_cast<off_t>(offset + total));
    if (got < 0 && errno == EINTR) continue;
    // A handle that cannot be positioned (a pipe) is an error, as a failed
    // seek is; other failures end the read short.
    if (got < 0 && errno == ESPIPE) DKError(fp);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

int64_t ReadAt(DKFileRecord* r, void* buffer, int64_t offset, int64_t count, bool settled = false) {
  r->position = offset + count;
  if (count <= 0) return 0;
  if (r->mapBase && offset >= 0 && offset + count <= r->mapLength) {
    if (gGathering > 0) Settle(r, offset, count);
    std::memcpy(buffer, r->mapBase + offset, static_cast<size_t>(count));
    return count;
  }
  FILE* fp = r->handle;
  errno = 0;  // what DKError shows must come from this transfer
  char* out = static_cast<char*>(buffer);
  if (Positioned(r)) {
    if (offset < 0) DKError(fp);
    return PreadAll(r, out, offset, count, settled);
  }
  int64_t total = 0;
  while (total < count) {
    size_t got = std::fread(out + total, 1, static_cast<size_t>(count - total), fp);
    if (got == 0) break;
    total += static_cast<int64_t>(got);
  }
  return total;
}

int64_t WriteAt(DKFileRecord* r, const void* buffer, int64_t offset, int64_t count, bool through = false) {
  if (r->guard && count > 0) r->guard(r->handle, offset, count, r->guardData);
  TouchZeros(r, offset, count);
  r->position = offset + count;
  if (count <= 0) return 0;
  if (offset + count > r->size) r->size = offset + count;
  if (r->mapBase && r->mapWritable && offset >= 0 && offset + count <= r->mapLength) {
    std::memcpy(r->mapBase + offset, buffer, static_cast<size_t>(count));
    return count;
  }
  FILE* fp = r->handle;
  errno = 0;  // what DKError shows must come from this transfer
  // Small writes gather in the stream until the next transfer; large ones
  // gain nothing from it.
  if (!Positioned(r) || (count < kStreamedWrite && !through)) {
    if (!IsStd(fp) && (Settle(r, offset, count) != 0 || SeekStream(fp, offset) != 0)) DKError(fp);
    size_t put = std::fwrite(buffer, 1, static_cast<size_t>(count), fp);
    if (static_cast<int64_t>(put) != count) DKError(fp);
    return count;
  }
  if (offset < 0 || Settle(r, offset, count) != 0) DKError(fp);
  const int fd = fileno(fp);
  const char* in = static_cast<const char*>(buffer);
  for (int64_t total = 0; total < count;) {
    ssize_t put = pwrite(fd, in + total, static_cast<size_t>(count - total), static_cast<off_t>(offset + total));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) DKError(fp);
    total += put;
  }
  return count;
}

void PwritevAll(FILE* fp, iovec* pieces, int count, int64_t offset) {
  const int error = PwritevRaw(fileno(fp), pieces, count, offset);
  if (error == 0) return;
  errno = error > 0 ? error : 0;
  DKError(fp);
}

// Ranges written close together go out in transfers of about this size.
// A write that fills whole pages costs the file system far less than one
// that leaves parts of pages to others (each such page is tracked block by
// block), and much larger transfers copy from memory that has left the
// processor's cache.
const int64_t kGatheredWrite = 1 << 20;

// The ranges `step` bytes apart that go out in one transfer.
int64_t SpacedBatch(int64_t step) {
  return std::max<int64_t>(1, std::min<int64_t>(kGatheredWrite / step, IOV_MAX / 2));
}

// Tells the change guard (unless `told` is false: it heard of each range
// on its own) and the handle's bookkeeping of `bytes` about to be written
// from `at` in one transfer.
void BeforeBatch(DKFileRecord* r, int64_t at, int64_t bytes, bool told = true) {
  if (r->guard && told) r->guard(r->handle, at, bytes, r->guardData);
  TouchZeros(r, at, bytes);
  if (at + bytes > r->size) r->size = at + bytes;
}

void WriteSpaced(FILE* fp, const uint8_t* in, int64_t stride, int64_t offset, int64_t step, int64_t count,
                 int64_t lines, bool padding) {
  DKFileRecord* r = Current(fp);
  const int64_t gap = step - count;
  if (lines < 1) return;
  if (count <= 0 || gap < 0 || !Positioned(r) || r->mapBase) {
    for (int64_t k = 0; k < lines; ++k) WriteAt(r, in + k * stride, offset + k * step, count, true);
    return;
  }
  if (offset < 0 || Settle(r) != 0) DKError(fp);
  // Bytes between ranges past the end of the file read as zeros, and are
  // written so; so are padding bytes the handle knows to be untouched
  // zeros. The others are left alone: reading them first would make the
  // kernel fill pages ahead of them (zeros, in reserved space) that the
  // writes then replace, which costs more than a write per range.
  int64_t end = 0;
  if (gap > 0) {
    struct stat st;
    end = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : INT64_MAX;
    // Another program changed the file's length: what it wrote is unknown.
    if (end != r->zeroLength) ForgetZeros(r);
  }
  errno = 0;  // what DKError shows must come from this transfer
  const int64_t batch = SpacedBatch(step);
  const std::vector<char> zeros(static_cast<size_t>(gap));
  std::vector<iovec> pieces(static_cast<size_t>(2 * std::min(batch, lines)));
  for (int64_t k = 0; k < lines; k += batch) {
    const int64_t n = std::min(batch, lines - k);
    const int64_t at = offset + k * step;
    const bool pastEnd = at + count >= end;
    const bool knownZeros =
        padding && r->zeroFrom >= 0 && at + count >= r->zeroFrom && at + (n - 1) * step <= r->zeroTo;
    if (gap > 0 && n > 1 && !pastEnd && !knownZeros) {
      for (int64_t j = 0; j < n; ++j) WriteAt(r, in + (k + j) * stride, at + j * step, count, true);
      continue;
    }
    int used = 0;
    for (int64_t j = 0; j < n; ++j) {
      pieces[used++] = {const_cast<uint8_t*>(in + (k + j) * stride), static_cast<size_t>(count)};
      if (j + 1 < n && gap > 0) pieces[used++] = {const_cast<char*>(zeros.data()), static_cast<size_t>(gap)};
    }
    const int64_t bytes = (n - 1) * step + count;
    // Padding inside the file keeps the zeros it held, so the guard hears
    // of the ranges alone, as it would of one write per range.
    if (r->guard && !pastEnd)
      for (int64_t j = 0; j < n; ++j) r->guard(fp, at + j * step, count, r->guardData);
    BeforeBatch(r, at, bytes, pastEnd);
    PwritevAll(fp, pieces.data(), used, at);
  }
  r->position = offset + (lines - 1) * step + count;
}

// What WriteSpaced does before the bytes of ranges back to back go out,
// batch by batch as it sends them.
void PrepareRows(FILE* fp, int64_t offset, int64_t count, int64_t lines) {
  DKFileRecord* r = Current(fp);
  if (lines < 1) return;
  if (offset < 0 || Settle(r) != 0) DKError(fp);
  const int64_t batch = SpacedBatch(count);
  for (int64_t k = 0; k < lines; k += batch) BeforeBatch(r, offset + k * count, std::min(batch, lines - k) * count);
  r->position = offset + lines * count;
}

void GetBlocks(FILE* fp, int first, int count, void* buffer) {
  DKFileRecord* r = Current(fp);
  int64_t start = (static_cast<int64_t>(first) - 1) * DK_BLOCK_SIZE;
  int64_t bytes = static_cast<int64_t>(count) * DK_BLOCK_SIZE;
  r->position = start + bytes;
  if (bytes <= 0) return;
  if (r->mapBase && start >= 0 && start + bytes <= r->mapLength) {
    if (gGathering > 0) Settle(r, start, bytes);
    std::memcpy(buffer, r->mapBase + start, static_cast<size_t>(bytes));
    return;
  }
  errno = 0;
  int64_t got;
  if (Positioned(r)) {
    if (start < 0) DKError(fp);
    got = PreadAll(r, static_cast<char*>(buffer), start, bytes);
  } else {
    got = static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(bytes), fp));
  }
  if (got < bytes) {
    // Below what was written through this handle (or the mapped size) a
    // short read is a fault; past it the file simply ends.
    if (r->size >= 0 && start + got < r->size) DKError(fp);
    std::memset(static_cast<char*>(buffer) + got, 0, static_cast<size_t>(bytes - got));
  }
}

void WriteZeros(DKFileRecord* r, int64_t offset, int64_t count) {
  const std::vector<char> zeros(static_cast<size_t>(std::min<int64_t>(count, int64_t{1} << 20)), '\0');
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min(count - done, static_cast<int64_t>(zeros.size()));
    WriteAt(r, zeros.data(), offset + done, n);
    done += n;
  }
}

void ZeroFill(FILE* fp, int64_t offset, int64_t count) {
  DKFileRecord* r = Current(fp);
  if (count <= 0) return;
  if (offset < 0) DKError(fp);
  struct stat st;
  if (!Positioned(r) || r->mapBase || Settle(r) != 0 || fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    WriteZeros(r, offset, count);
    return;
  }
  const int64_t end = std::max<int64_t>(offset, st.st_size);
  if (end > offset) WriteZeros(r, offset, std::min(end, offset + count) - offset);
  if (end >= offset + count) return;
  int rc;
  do {
    rc = fallocate(fileno(fp), 0, static_cast<off_t>(end), static_cast<off_t>(offset + count - end));
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    r->position = offset + count;
    r->size = std::max(r->size, offset + count);
    // Nothing this handle writes later can land here unseen.
    ForgetZerosOfOthers(r);
    KnowZeros(r, end, INT64_MAX, offset + count);
    return;
  }
  if (errno == ENOSPC || errno == EFBIG || errno == EIO) DKError(fp);
  // A file system that cannot reserve space gets the zeros written.
  WriteZeros(r, end, offset + count - end);
}

[[noreturn]] void SendFailed(FILE* fp, int error) {
  errno = error > 0 ? error : 0;
  DKError(fp);
  std::abort();  // an error of kind 1 does not come back
}

// The record's gather, made on its first piece, once what must go before
// its next piece has gone: what the stream holds was written before and
// must not land later, nor what other handles of the file gathered.
Gather& OpenGather(DKFileRecord* r) {
  FILE* fp = r->handle;
  if (std::fflush(fp) != 0) DKError(fp);
  if (gGathering > (HasPieces(r) ? 1 : 0))
    for (DKFileRecord* q = gRecords; q; q = q->next)
      if (q != r && HasPieces(q) && SameAs(q, r))
        if (const int error = SendGathered(q)) SendFailed(fp, error);
  if (!r->gather) {
    r->gather.reset(new Gather);
    static const bool atExit = std::atexit(SendAllGathered) == 0;
    (void)atExit;
  }
  Gather& g = *r->gather;
  // A send that has ended gives the helper back at once.
  if (g.flight && g.flight->done.load(std::memory_order_acquire))
    if (const int error = FinishFlight(r)) SendFailed(fp, error);
  return g;
}

void GatherAt(DKFileRecord* r, const void* buffer, int64_t offset, int64_t count) {
  // A change guard's journal must see every byte in the file before the
  // change ends, and a mapped handle writes into its view at once.
  if (!Positioned(r) || r->mapBase || r->guard || offset < 0 || count <= 0 || count > kGatherChunk) {
    WriteAt(r, buffer, offset, count, true);
    return;
  }
  FILE* fp = r->handle;
  auto failed = [&](int error) { SendFailed(fp, error); };
  Gather& g = OpenGather(r);
  // A piece that meets one gathered before sends that out first, so that
  // the later bytes are the ones left.
  RunAt next = g.runs.end();
  bool hinted = ContinuesHint(g, offset, count, &next);
  if (!hinted || (!g.bands.empty() && BandsMeet(g, offset, count)))
    if (const int error = SendGathered(r, offset, count)) failed(error);
  if (g.current == SIZE_MAX || g.chunks[g.current].used + count > kGatherChunk) {
    g.current = SIZE_MAX;
    // Chunks on their way out are not counted: they come back soon.
    if (g.spare.empty() && Held(g) >= gGatherLimit)
      if (const int error = MakeRoom(r)) failed(error);
    if (!g.spare.empty()) {
      g.current = g.spare.back();
      g.spare.pop_back();
    } else {
      g.chunks.emplace_back();
      g.chunks.back().bytes.reset(new uint8_t[kGatherChunk]);
      g.current = g.chunks.size() - 1;
    }
  }
  TouchZeros(r, offset, count);
  r->position = offset + count;
  r->size = std::max(r->size, offset + count);
  GatherChunk& c = g.chunks[g.current];
  std::memcpy(c.bytes.get() + c.used, buffer, static_cast<size_t>(count));
  const GatheredPiece piece{count, g.current, c.used};
  c.used += count;
  ++c.live;
  // Nothing gathered meets the piece now: it continues the run before it,
  // or starts one, and joins the run it reaches.
  // Every send forgets the hint: while it stands, nothing went out since.
  hinted = hinted && g.hint != g.runs.end();
  if (!hinted) next = g.runs.lower_bound(offset);
  RunAt at = hinted ? g.hint : next == g.runs.begin() ? g.runs.end() : std::prev(next);
  if (at != g.runs.end() && at->first + at->second.count == offset) {
    at->second.pieces.push_back(piece);
    at->second.count += count;
  } else {
    at = g.runs.emplace_hint(next, offset, GatheredRun{count, {piece}});
  }
  Recount(g);
  if (next == g.runs.end() || next->first != offset + count) {
    g.hint = next;
    return;
  }
  // The smaller run's pieces move, so that windows written in any order
  // cost no more than a move per piece for each doubling of its run.
  std::deque<GatheredPiece>& mine = at->second.pieces;
  std::deque<GatheredPiece>& theirs = next->second.pieces;
  if (mine.size() >= theirs.size()) {
    mine.insert(mine.end(), theirs.begin(), theirs.end());
  } else {
    mine.swap(theirs);
    mine.insert(mine.begin(), theirs.begin(), theirs.end());
  }
  at->second.count += next->second.count;
  g.runs.erase(next);
  g.hint = at;
}

// Whether lines of `count` bytes `step` apart from `offset` on are the
// band's next column.
bool Continues(const GatherBand& b, int64_t offset, int64_t step, int64_t count, int64_t lines) {
  return b.step == step && b.lines == lines && b.origin + b.width == offset && b.width + count <= step;
}

// Whether a band may hold [offset, offset + count) whole as zeros where
// its columns do not reach (see GatherBand): the handle knows them to be
// untouched zeros, the file's length is the one it left, and nothing
// gathered or on its way out meets them.
bool ZerosFor(DKFileRecord* r, int64_t offset, int64_t count) {
  if (r->zeroFrom < 0 || offset < r->zeroFrom || offset + count > r->zeroTo) return false;
  Gather& g = *r->gather;
  if (FirstMeeting(g, offset, count) != g.runs.end() || BandsMeet(g, offset, count) ||
      (g.flight && FlightMeets(*g.flight, offset, count)))
    return false;
  struct stat st;
  if (fstat(r->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != r->zeroLength) {
    ForgetZeros(r);
    return false;
  }
  return true;
}

// The most bands a handle keeps: windows side by side make one per
// channel and window row; other patterns go piece by piece.
const size_t kMaxBands = 64;

bool GatherRows(DKFileRecord* r, int ranges, const int64_t* offsets, int64_t step, int64_t count, int64_t lines,
                int64_t lead, int64_t samples, void (*fill)(void* context, uint8_t* const* rows), void* context) {
  if (!Positioned(r) || r->mapBase || r->guard || ranges < 1 || count <= 0 || lines < 1 || step < count) return false;
  // A band keeps room for every step of its lines.
  if (int64_t{ranges} * lines * count > gGatherLimit / 2 || lines * step > gGatherLimit) return false;
  // The ranges' spans, which must not share a byte.
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int i = 0; i < ranges; ++i) {
    if (offsets[i] < 0) return false;
    spans.push_back({offsets[i], offsets[i] + (lines - 1) * step + count});
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i - 1].second > spans[i].first) return false;
  FILE* fp = r->handle;
  Gather& g = OpenGather(r);
  // What the lines meet goes out first, so that theirs are the bytes left.
  // Runs and bands seldom lie inside the spans of the lines: each line is
  // looked at only where something does.
  for (int i = 0; i < ranges; ++i) {
    const int64_t span = (lines - 1) * step + count;
    if (FirstMeeting(g, offsets[i], span) == g.runs.end() && !BandsMeet(g, offsets[i], span) &&
        !(g.flight && FlightMeets(*g.flight, offsets[i], span)))
      continue;
    for (int64_t k = 0; k < lines; ++k)
      if (const int error = SendGathered(r, offsets[i] + k * step, count)) SendFailed(fp, error);
  }
  // What the lines add to the bands' charges.
  int64_t added = 0;
  for (int i = 0; i < ranges; ++i) {
    GatherBand after;
    after.step = step;
    after.lines = lines;
    after.width = count;
    for (const GatherBand& b : g.bands)
      if (Continues(b, offsets[i], step, count, lines)) {
        after.width += b.width;
        added -= b.charge;
      }
    added += ChargeOf(after);
  }
  if (Held(g) + added > gGatherLimit)
    if (const int error = MakeRoom(r, added)) SendFailed(fp, error);
  // Each range continues the band whose lines it goes on from, or begins
  // one of its own.
  std::vector<size_t> to(static_cast<size_t>(ranges), SIZE_MAX);
  size_t fresh = 0;
  for (int i = 0; i < ranges; ++i) {
    for (size_t j = 0; j < g.bands.size(); ++j)
      if (Continues(g.bands[j], offsets[i], step, count, lines)) to[static_cast<size_t>(i)] = j;
    if (to[static_cast<size_t>(i)] == SIZE_MAX) ++fresh;
  }
  if (g.bands.size() + fresh > kMaxBands) return false;
  std::vector<uint8_t*> rows(static_cast<size_t>(int64_t{ranges} * lines));
  for (int i = 0; i < ranges; ++i) {
    size_t j = to[static_cast<size_t>(i)];
    if (j == SIZE_MAX) {
      j = g.bands.size();
      GatherBand band;
      band.origin = offsets[i];
      band.step = step;
      band.lines = lines;
      if (samples > 0 && lead >= 0 && lead + count <= samples && samples < step) {
        band.padding = offsets[i] - lead + samples;
        band.paddingBytes = step - samples;
        // The padding a band holds must not reach the lines of another
        // range.
        bool apart = true;
        for (int other = 0; other < ranges; ++other)
          apart = apart && (other == i || !SpacedMeets(band.padding, step, band.paddingBytes, lines, offsets[other],
                                                       (lines - 1) * step + count));
        band.zeros = apart && ZerosFor(r, offsets[i] - lead, lines * step);
      }
      g.bands.push_back(std::move(band));
    }
    GatherBand& b = g.bands[j];
    if (!b.rows.bytes) b.rows = TakeBandMemory(lines * step);
    for (int64_t k = 0; k < lines; ++k) {
      rows[static_cast<size_t>(i * lines + k)] = b.rows.bytes.get() + k * step + b.width;
      TouchZeros(r, offsets[i] + k * step, count);
    }
    g.bandBytes -= b.charge;
    b.width += count;
    b.last = count;
    b.charge = ChargeOf(b);
    g.bandBytes += b.charge;
    const int64_t end = offsets[i] + (lines - 1) * step + count;
    r->size = std::max(r->size, end);
  }
  r->position = offsets[ranges - 1] + (lines - 1) * step + count;
  Recount(g);
  fill(context, rows.data());
  return true;
}

void PutBlocks(FILE* fp, int first, int count, const void* buffer) {
  WriteAt(Current(fp), buffer, (static_cast<int64_t>(first) - 1) * DK_BLOCK_SIZE,
          static_cast<int64_t>(count) * DK_BLOCK_SIZE);
}

// ---- spaced reads ----

void DropSpacedView(DKFileRecord* r) {
  if (r->spacedView) PLTUnmapFile(const_cast<char*>(r->spacedView), r->spacedLength);
  r->spacedView = nullptr;
  r->spacedLength = 0;
}

// Answers the record's view for spaced reads reaching up to `end`, made or
// made again from the file's present length when it is missing or
// shorter; null when the ranges are read from the file. A view can
// outlast the file's length: a copy out of it is guarded, and a fault
// there drops it. Past the file's end the reads go to the file, which
// answers zeros as it always has.
const char* SpacedView(DKFileRecord* r, int64_t end) {
  if (!gSpacedViews) return nullptr;
  if (r->spacedView && end <= r->spacedLength) return r->spacedView;
  if (!Positioned(r) || r->mapBase || r->spacedRefused) return nullptr;
  struct stat st;
  if (fstat(r->fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // No longer than the view: the ranges past it lie past the end.
  if (r->spacedView && st.st_size <= r->spacedLength) return r->spacedView;
  DropSpacedView(r);
  if (st.st_size < kMapMin) return nullptr;
  const char* value = IMPGetEnv("ENABLE_MMAP");
  if (value && strcasecmp(value, "off") == 0) {
    r->spacedRefused = true;
    return nullptr;
  }
  void* view = PLTMapFile(r->fd, st.st_size, 0, nullptr);
  if (!view) return nullptr;
  r->spacedView = static_cast<const char*>(view);
  r->spacedLength = st.st_size;
  return r->spacedView;
}

// Reads the ranges of a spaced read (see DKReadSpaced) from the k-th on.
// Ranges wholly inside the view are copied from it, the others read from
// the file one by one; after a fault on the view the file serves the rest.
void ReadSpaced(DKFileRecord* r, uint8_t* out, int64_t stride, int64_t offset, int64_t step, int64_t count, int64_t& k,
                int64_t lines) {
  const int64_t last = offset + (lines - 1) * step;
  const char* view = count > 0 && lines > k ? SpacedView(r, std::max(offset + k * step, last) + count) : nullptr;
  auto inView = [&](int64_t j) {
    const int64_t at = offset + j * step;
    return at >= 0 && at + count <= r->spacedLength;
  };
  while (k < lines) {
    if (view && inView(k)) {
      int64_t n = 1;
      while (k + n < lines && inView(k + n)) ++n;
      const int64_t at = offset + k * step;
      const int64_t done = PLTCopyFromView(out + k * stride, stride, view + at, step, count, n);
      k += done;
      if (done > 0) r->position = offset + (k - 1) * step + count;
      if (done == n) continue;
      DropSpacedView(r);
      view = nullptr;
    }
    const int64_t got = std::max<int64_t>(ReadAt(r, out + k * stride, offset + k * step, count, true), 0);
    if (got < count) std::memset(out + k * stride + got, 0, static_cast<size_t>(count - got));
    ++k;
  }
}

// One part of a routine handed the view's bytes, run under a guard of its
// own on the thread that runs it.
struct ViewCall {
  void (*routine)(void* context, const uint8_t* view, int part, int parts);
  void* context;
  const char* view;
  int64_t length;
  int part, parts;
  bool done;  // ran to its end without a fault
};

void CallWithView(void* context) {
  const ViewCall& call = *static_cast<const ViewCall*>(context);
  call.routine(call.context, reinterpret_cast<const uint8_t*>(call.view), call.part, call.parts);
}

void RunViewPart(void* context) {
  ViewCall* call = static_cast<ViewCall*>(context);
  call->done = PLTGuardedCall(CallWithView, call, call->view, call->view + call->length) != 0;
}

// The parts of one transform, taken in turn by the caller and the helper:
// each side takes the next part when it ends one, so that neither waits
// long for the other when a part takes longer than its share (pages
// faulted in, a core shared with other work), or the helper starts late.
// The caller takes them from the first on, the helper from the last back:
// windows read one after another then give each thread much the same rows
// each time, whose pages its address translations still hold.
// After a fault no part is begun: the caller reads the ranges again.
struct ViewParts {
  std::vector<ViewCall> calls;
  int parts = 1;
  std::atomic<int> taken{0};
  int front = 0, back = 0;  // parts taken from each end, each by its own side
  std::atomic<bool> faulted{false};

  void Take(bool fromBack) {
    while (!faulted.load(std::memory_order_relaxed) && taken.fetch_add(1, std::memory_order_relaxed) < parts) {
      ViewCall& call = calls[static_cast<size_t>(fromBack ? parts - 1 - back++ : front++)];
      RunViewPart(&call);
      if (!call.done) faulted.store(true, std::memory_order_relaxed);
    }
  }
  static void Help(void* context) { static_cast<ViewParts*>(context)->Take(true); }
};

// ---- opening ----

struct OpenRequest {
  std::string name;
  int format;
  std::string mode;  // as the caller gave it
  std::string copy;  // working mode: "b" or "t" added, "u" and "m" removed
  bool writing;
  bool text;
  bool shared;
  bool wantMap;
};

bool HasChar(const std::string& s, char c) { return s.find(c) != std::string::npos; }

char ModeAt(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// The stream mode for a descriptor opened by this layer.
const char* StdioMode(const std::string& copy, bool readWrite) {
  if (copy[0] == 'a') return "a+";
  return readWrite ? "r+" : "r";
}

int StdIndex(const char* name) {
  for (int i = 0; i < 3; ++i)
    if (strcasecmp(name, kStdNames[i]) == 0) return i;
  return -1;
}

void Register(FILE* fp, const char* name, int format, int flags, int fd) {
  fpAlloc(name, format, fp);
  fpSETflag(fp, flags);
  DKAlloc(fp, fd);
}

int OpenFlags(const OpenRequest& q) {
  int flags = FPF_STDIO | FPF_DKIO;
  if (q.shared) flags |= FPF_SHARE;
  if (q.text) flags |= FPF_TXT;
  if (q.writing) flags |= FPF_WRITE;
  return flags;
}

// A shared handle of the same file, format and access, or null; `st` is
// the stat of the name when `exists`.
FILE* FindShared(const OpenRequest& q, bool exists, const struct stat& st) {
  int stdIndex = StdIndex(q.name.c_str());
  std::unique_ptr<void*, HeapFree> list(fpFileList());
  for (void** h = list.get(); *h; ++h) {
    if (fpTestFlag(*h, FPF_SHARE | FPF_DKIO | FPF_TXT) != (FPF_SHARE | FPF_DKIO)) continue;
    if (fp2type(*h) != q.format) continue;
    if (q.writing && !fpTestFlag(*h, FPF_WRITE)) continue;
    FILE* fp = static_cast<FILE*>(*h);
    bool same;
    if (IsStd(fp))
      same = stdIndex >= 0 && fp == (stdIndex == 0 ? stdin : stdIndex == 1 ? stdout : stderr);
    else
      same = stdIndex < 0 && exists && DKPromote(fp) && SameFile(gRecords, st);
    if (same) return fp;
  }
  return nullptr;
}

[[noreturn]] void OpenFailed(const OpenRequest& q, int err) {
  const char* name = q.name.c_str();
  if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY) {
    if (q.writing)
      IMPError(159, IMP_ERROR, NLSLookup("@UpdatePermissionDenied_FLN_:Update permission denied for `%s'.\n"), name);
    IMPError(159, IMP_ERROR, NLSLookup("@ReadPermissionDenied_FLN_:Read permission denied for `%s'.\n"), name);
  }
  if (err == EMFILE || err == ENFILE)
    IMPError(159, IMP_ERROR,
             NLSLookup("@TooManyOpenFilesUnableOpen_FLN_:Too many open files, unable to open\nfile `%s'."), name);
  IMPErrChar(159, IMP_ERROR, "filename", name);
  std::abort();
}

// Answers null when the file is not worth mapping or no view could be
// made; the plain open follows then.
FILE* OpenMapped(const OpenRequest& q) {
  const char* name = q.name.c_str();
  int fd = open(name, (q.writing ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) IMPErrChar(159, IMP_ERROR, "Filename", name);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kMapMin || st.st_size > kMapMax) {
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  int64_t length = st.st_size;
  int noMemory = 0;
  void* base = PLTMapFile(fd, length, q.writing, &noMemory);
  while (!base && noMemory && length > kMapStep) {
    length -= kMapStep;
    base = PLTMapFile(fd, length, q.writing, &noMemory);
  }
  if (!base) {
    close(fd);
    return nullptr;
  }
  FILE* fp = fdopen(fd, StdioMode(q.copy, q.writing));
  if (!fp) {
    PLTUnmapFile(base, length);
    close(fd);
    IMPErrChar(159, IMP_ERROR, "Filename", name);
  }
  // Transfers outside the view go to the file at once, so they and the
  // view never disagree.
  std::setvbuf(fp, nullptr, _IONBF, 0);
  Register(fp, name, q.format, FPF_DKIO | FPF_STDIO | FPF_SHARE | (q.writing ? FPF_WRITE : 0), fd);
  DKFileRecord* r = gRecords;
  r->mapBase = static_cast<char*>(base);
  r->mapLength = length;
  r->mapWritable = q.writing;
  r->size = st.st_size;
  return fp;
}

FILE* OpenFile(const char* name, int format, const char* mode) {
  if (!name) name = "";
  if (!mode || !*mode) mode = "r";
  DebugOver(2, "<DKOpen `%s' %d %s>\n", name, format, mode);

  OpenRequest q;
  q.name = name;
  q.format = format;
  q.mode = mode;
  q.writing = ModeAt(q.mode, 1) == '+' || mode[0] == 'w' || mode[0] == 'a' || ModeAt(q.mode, 2) == '+';
  q.text = format == 4 || HasChar(q.mode, 't');
  q.copy = q.mode.substr(0, 10);
  if (!q.text && !HasChar(q.copy, 'b')) q.copy += 'b';
  if (q.text && !HasChar(q.copy, 't')) q.copy += 't';
  q.shared = !q.text && !HasChar(q.copy, 'u');
  q.copy.erase(std::remove(q.copy.begin(), q.copy.end(), 'u'), q.copy.end());
  q.wantMap = HasChar(q.copy, 'm');
  q.copy.erase(std::remove(q.copy.begin(), q.copy.end(), 'm'), q.copy.end());
  if (q.copy.empty()) q.copy = "r";

  // One look at the name serves every question below; the descriptor,
  // once open, is asked which file it is.
  struct stat st;
  const bool exists = stat(name, &st) == 0;

  if (q.shared) {
    if (FILE* fp = FindShared(q, exists, st)) {
      if (q.copy[0] == 'w')
        IMPError(-1, IMP_FATAL,
                 NLSLookup("@DKOpen_FLN_NUM_EXP_AttemptCreateFileAlreadyOpen:DKOpen(%s,%d,%s)\n"
                           "Attempt to create a file that is already open.\n"),
                 name, format, mode);
      Debug("<DKOpen() ... use existing open file.>\n");
      fpReference(fp);
      return fp;
    }
  }

  int stdIndex = StdIndex(name);
  if (stdIndex >= 0) {
    if (stdIndex == 0 && q.writing)
      IMPError(11, IMP_ERROR, "%s", NLSLookup("@AttemptOpenSTDINforWrite:Attempt to open <stdin> for write access.\n"));
    FILE* fp = stdIndex == 0 ? stdin : stdIndex == 1 ? stdout : stderr;
    Register(fp, kStdNames[stdIndex], format, OpenFlags(q), stdIndex);
    return fp;
  }

  bool create = q.copy[0] == 'w' || q.copy[0] == 'a';
  if (!create && !(exists && !S_ISDIR(st.st_mode)) && format != 6) {
    std::string rebuilt = IMPMunge("%s", name);
    if (DKCheck(rebuilt.c_str())) {
      Debug("<DKOpen(%s) -> Use munged name:%s>\n", name, rebuilt.c_str());
      return OpenFile(rebuilt.c_str(), format, mode);
    }
    IMPErrChar(3, IMP_ERROR, "filename", name);
  }

  if (exists && q.writing) {
    // A read-only file is not opened for update, and is not emptied first.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) OpenFailed(q, EACCES);
    // Emptying a file that is mapped here would pull the data from under
    // the view.
    if (q.copy[0] == 'w' && FindByFile(st, true)) OpenFailed(q, EACCES);
  }

  if (gMapSwitch == kMapUndecided || (q.wantMap && gMapSwitch == kMapOff)) {
    const char* value = IMPGetEnv("ENABLE_MMAP");
    if (!value) {
      gMapSwitch = kMapOff;
    } else if (strcasecmp(value, "off") == 0) {
      gMapSwitch = kMapOff;
      q.wantMap = false;
    } else {
      gMapSwitch = kMapOn;
    }
  }
  // A "w" open empties the file, so there is nothing to map.
  bool tryMap = exists && S_ISREG(st.st_mode) && q.copy[0] != 'w' &&
                (q.wantMap || (gMapSwitch == kMapOn && !q.text && format != 6 && !std::strstr(name, "icons.dat")));
  if (tryMap) {
    int64_t size = SizeSeen(name, st);
    if (size >= kMapMin && size <= kMapMax)
      if (FILE* fp = OpenMapped(q)) return fp;
  }

  bool readWrite = ModeAt(q.copy, 1) == '+' || ModeAt(q.copy, 2) == '+';
  int flags;
  if (q.copy[0] == 'w') {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else if (q.copy[0] == 'a') {
    flags = O_RDWR | O_APPEND | O_CREAT;
    readWrite = true;
  } else {
    flags = readWrite ? O_RDWR : O_RDONLY;
  }
  if (q.copy[0] == 'w') readWrite = true;
  // New files get what the user's umask allows.
  int fd = open(name, flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    if (format == 6) return nullptr;
    OpenFailed(q, err);
  }
  FILE* fp = fdopen(fd, StdioMode(q.copy, readWrite));
  if (!fp) {
    int err = errno;
    close(fd);
    if (format == 6) return nullptr;
    OpenFailed(q, err);
  }
  Register(fp, name, format, OpenFlags(q), fd);
  return fp;
}

void CloseFile(FILE* fp) {
  const char* name = fp2filename(fp);
  DebugOver(2, "<DKClose %p: %s>\n", static_cast<void*>(fp), name ? name : "");
  if (!name || !DKPromote(fp)) BadHandle();
  if (fpTestFlag(fp, FPF_SHARE) && fpGetRefCount(fp) > 1) {
    Debug("<DKClose() on sharable file translated to fpDereference()>\n");
    fpDereference(fp);
    return;
  }
  std::string keep = name;
  DKFileRecord* r = gRecords;
  SendGathered(r);
  const bool lost = r->gather && r->gather->error != 0;
  ForgetZeros(r);
  gRecords = r->next;
  // Every record has a view of its own, so the view always goes with it.
  if (r->mapBase) PLTUnmapFile(r->mapBase, r->mapLength);
  DropSpacedView(r);
  fpDealloc(fp);
  delete r;
  int failed = lost ? 1 : 0;
  if (!IsStd(fp)) failed = (std::fclose(fp) != 0) || failed;
  // Data that could not be written out at close is lost: say so.
  if (failed) IMPErrChar(339, IMP_ERROR, "File", keep.c_str());
}

// ---- lines ----

char* gLine = nullptr;
size_t gLineSize = 0;

void FreeLine() {
  std::free(gLine);
  gLine = nullptr;
  gLineSize = 0;
}

struct StreamLock {
  FILE* fp;
  explicit StreamLock(FILE* f) : fp(f) { flockfile(fp); }
  ~StreamLock() { funlockfile(fp); }
};

void GrowLine(FILE* fp) {
  if (gLineSize > 120000) {
    const char* name = fp2filename(fp);
    std::string keep = name ? name : "Unknown";
    IMPError(34, IMP_ERROR, NLSLookup("@TextLineTooLong_FLN_:%s: Text line too long\n"), keep.c_str());
  }
  gLineSize *= 2;
  gLine = static_cast<char*>(std::realloc(gLine, gLineSize));
}

int Console(FILE* fp, const char* text) {
  if (gPrintHandler) {
    gPrintHandler(text);
    return 1;
  }
  return AParseStream(fp, text);
}

}  // namespace

// ---- public operations ----

int DKPromote(const void* handle) { return handle && Promote(handle, &gRecords) ? 1 : 0; }

FILE* DKOpen(const char* name, int format, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] { fp = OpenFile(name, format, mode); })) return nullptr;
  return fp;
}

int DKClose(FILE* fp) {
  return IMPTrap([&] { CloseFile(fp); }) ? 0 : 1;
}

const char* DKName(FILE* fp) {
  const char* name = fp2filename(fp);
  if (!name) BadHandle();
  return name;
}

int DKIsWritable(const char* name) {
  struct stat st;
  if (!name || stat(name, &st) != 0) return 0;
  return st.st_mode & 0x80;
}

int DKCheck(const char* name) {
  struct stat st;
  return name && stat(name, &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

int DKStat(const char* name, struct stat* status) {
  if (!name || !status) return 0;
  std::string n = name;
  bool driveRoot = n.size() <= 3 && n.size() >= 2 && n[1] == ':';
  if (n.size() > 1 && (n.back() == '\\' || n.back() == '/') && !driveRoot) n.pop_back();
  return stat(n.c_str(), status) == 0 ? 1 : 0;
}

int DKGet(FILE* fp, int first, int count, void* buffer) {
  return IMPTrap([&] { GetBlocks(fp, first, count, buffer); }) ? 0 : 1;
}

int DKPut(FILE* fp, int first, int count, const void* buffer) {
  return IMPTrap([&] { PutBlocks(fp, first, count, buffer); }) ? 0 : 1;
}

int DKZeroFill(FILE* fp, int64_t offset, int64_t count) {
  return IMPTrap([&] { ZeroFill(fp, offset, count); }) ? 0 : 1;
}

int64_t DKRead(FILE* fp, void* buffer, int64_t offset, int64_t count) {
  int64_t done = 0;
  if (!IMPTrap([&] { done = ReadAt(Current(fp), buffer, offset, count); })) return 0;
  return done;
}

int64_t DKWrite(FILE* fp, const void* buffer, int64_t offset, int64_t count) {
  int64_t done = 0;
  if (!IMPTrap([&] { done = WriteAt(Current(fp), buffer, offset, count); })) return 0;
  return done;
}

int64_t DKWriteThrough(FILE* fp, const void* buffer, int64_t offset, int64_t count) {
  int64_t done = 0;
  if (!IMPTrap([&] { done = WriteAt(Current(fp), buffer, offset, count, true); })) return 0;
  return done;
}

int64_t DKWriteGathered(FILE* fp, const void* buffer, int64_t offset, int64_t count) {
  if (!IMPTrap([&] { GatherAt(Current(fp), buffer, offset, count); })) return 0;
  return std::max<int64_t>(count, 0);
}

int DKWriteSpaced(FILE* fp, const void* buffer, int64_t stride, int64_t offset, int64_t step, int64_t count,
                  int64_t lines, int padding) {
  return IMPTrap([&] {
    WriteSpaced(fp, static_cast<const uint8_t*>(buffer), stride, offset, step, count, lines, padding != 0);
  })
             ? 0
             : 1;
}

int DKWriteGatheredRows(FILE* fp, int ranges, const int64_t* offsets, int64_t step, int64_t count, int64_t lines,
                        int64_t lead, int64_t samples, void (*fill)(void* context, uint8_t* const* rows),
                        void* context) {
  int gathered = 0;
  if (!IMPTrap([&] {
        gathered = GatherRows(Current(fp), ranges, offsets, step, count, lines, lead, samples, fill, context) ? 1 : 0;
      }))
    return -1;
  return gathered;
}

int DKSendingDescriptor(FILE* fp) {
  if (!fp || !Promote(fp, &gRecords)) return -1;
  const DKFileRecord* r = gRecords;
  return Positioned(r) && !r->mapBase ? fileno(fp) : -1;
}

int DKPrepareRows(FILE* fp, int64_t offset, int64_t count, int64_t lines) {
  return IMPTrap([&] { PrepareRows(fp, offset, count, lines); }) ? 0 : 1;
}

int DKSendBytes(int fd, const void* buffer, int64_t offset, int64_t count) {
  const char* in = static_cast<const char*>(buffer);
  for (int64_t total = 0; total < count;) {
    errno = 0;
    const ssize_t put = pwrite(fd, in + total, static_cast<size_t>(count - total), static_cast<off_t>(offset + total));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return errno != 0 ? errno : -1;
    total += put;
  }
  return 0;
}

int DKWriteFailed(FILE* fp, int error) {
  return IMPTrap([&] {
    errno = error > 0 ? error : 0;
    DKError(fp);
  })
             ? 0
             : 1;
}

DKZeros DKKnownZeros(FILE* fp) {
  DKZeros zeros;
  if (!fp || !Promote(fp, &gRecords)) return zeros;
  DKFileRecord* r = gRecords;
  struct stat st;
  if (r->zeroFrom < 0 || Settle(r) != 0 || fstat(r->fd, &st) != 0 || st.st_size != r->zeroLength) return zeros;
  zeros.from = r->zeroFrom;
  zeros.to = r->zeroTo;
  zeros.length = r->zeroLength;
  zeros.dev = st.st_dev;
  zeros.ino = st.st_ino;
  zeros.changed = st.st_ctim;
  zeros.modified = st.st_mtim;
  return zeros;
}

void DKAssumeZeros(FILE* fp, const DKZeros& zeros) {
  if (zeros.from < 0 || !fp || !Promote(fp, &gRecords)) return;
  DKFileRecord* r = gRecords;
  struct stat st;
  if (!Positioned(r) || r->mapBase || Settle(r) != 0 || fstat(r->fd, &st) != 0) return;
  // A change since by anyone shows in the file's length, and in its times
  // where the file system keeps them finer than the time between the two.
  auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  if (st.st_dev != zeros.dev || st.st_ino != zeros.ino || st.st_size != zeros.length ||
      !same(st.st_ctim, zeros.changed) || !same(st.st_mtim, zeros.modified))
    return;
  ForgetZerosOfOthers(r);
  KnowZeros(r, zeros.from, zeros.to, zeros.length);
}

void DKReadSpaced(FILE* fp, void* buffer, int64_t stride, int64_t offset, int64_t step, int64_t count, int64_t lines) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t k = 0;
  while (k < lines) {
    // A trapped error ends only the range being read, which then reads as
    // zeros; the next range is read afresh, as a read of its own would be.
    if (IMPTrap([&] {
          DKFileRecord* r = Current(fp);
          // Reads alone do not move the stream: one flush serves them all.
          if (Positioned(r)) Settle(r);
          ReadSpaced(r, out, stride, offset, step, count, k, lines);
        }))
      continue;
    if (count > 0) std::memset(out + k * stride, 0, static_cast<size_t>(count));
    ++k;
  }
}

int DKTransformFromView(FILE* fp, const int64_t* offsets, const int64_t* lengths, int ranges,
                        void (*routine)(void* context, const uint8_t* view, int part, int parts), void* context,
                        int parts) {
  if (!fp || ranges <= 0 || !Promote(fp, &gRecords)) return 0;
  DKFileRecord* r = gRecords;
  if (!Positioned(r)) return 0;
  int64_t end = 0;
  for (int i = 0; i < ranges; ++i) {
    if (offsets[i] < 0 || lengths[i] < 0) return 0;
    end = std::max(end, offsets[i] + lengths[i]);
  }
  // Bytes written through the handle must be in the file the view shows.
  Settle(r);
  const char* view = SpacedView(r, end);
  // Past the view lies past the file's end, which the file answers.
  if (!view || end > r->spacedLength) return 0;
  ViewParts shared;
  shared.parts = std::max(parts, 1);
  for (int part = 0; part < shared.parts; ++part)
    shared.calls.push_back({routine, context, view, r->spacedLength, part, shared.parts, false});
  // Where a range ends in a page not in memory, the parts run one after
  // another: two parts faulting pages in from the disk at once defeat the
  // kernel's read-ahead, which costs more than running side by side saves.
  bool sideBySide = shared.parts > 1 && gViewThreads > 0;
  for (int i = 0; i < ranges && sideBySide && gViewThreads == 1; ++i)
    sideBySide = lengths[i] == 0 || PLTInMemory(view + offsets[i] + lengths[i] - 1);
  DKPart beside{ViewParts::Help, &shared};
  const bool posted = sideBySide && DKPostPart(&beside);
  shared.Take(false);
  if (posted) DKFinishPart(&beside);
  if (shared.faulted.load(std::memory_order_relaxed)) {
    DropSpacedView(r);
    return 0;
  }
  r->position = offsets[ranges - 1] + lengths[ranges - 1];
  return 1;
}

void DKUseSpacedViews(int on) { gSpacedViews = on != 0; }

void DKUseGatherLimit(int64_t bytes) { gGatherLimit = bytes > 0 ? std::max(bytes, kGatherChunk) : kGatherBytes; }

void DKUseViewThreads(int on) { gViewThreads = std::clamp(on, 0, 2); }

int DKHasSpacedView(FILE* fp) { return fp && Promote(fp, &gRecords) && gRecords->spacedView ? 1 : 0; }

int64_t DKFRead(void* buffer, int64_t size, int64_t count, FILE* fp) {
  int64_t items = 0;
  if (!IMPTrap([&] {
        DKFileRecord* r = Current(fp);
        int64_t got = ReadAt(r, buffer, r->position, (size > 0 ? size : 1) * count);
        items = size > 0 ? got / size : got;
      }))
    return 0;
  return items;
}

int64_t DKFWrite(const void* buffer, int64_t size, int64_t count, FILE* fp) {
  if (!IMPTrap([&] {
        DKFileRecord* r = Current(fp);
        WriteAt(r, buffer, r->position, (size > 0 ? size : 1) * count);
      }))
    return 0;
  return count;
}

int DKFSeek(FILE* fp, int64_t offset, int origin) {
  IMPTrap([&] {
    DKFileRecord* r = Current(fp);
    if (origin == 0) {
      r->position = offset;
    } else if (origin == 1) {
      r->position += offset;
    } else {
      std::string name = DKName(fp);
      int64_t end = SizeOf(name.c_str());
      r->position = std::max(end, r->position) + offset;
    }
  });
  return 0;
}

int64_t DKFTell(FILE* fp) {
  int64_t position = 0;
  if (!IMPTrap([&] { position = Current(fp)->position; })) return 0;
  return position;
}

int DKFSeek64(FILE* fp, int64_t offset, int origin) {
  if (!fp) return -1;
  switch (origin) {
    case 0:
      return SeekStream(fp, offset);
    case 1: {
      off_t now = ftello(fp);
      if (now < 0) return -1;
      return SeekStream(fp, now + offset);
    }
    case 2: {
      SettleStream(fp);
      struct stat st;
      if (fstat(fileno(fp), &st) != 0) return -1;
      return SeekStream(fp, st.st_size - offset);
    }
    default:
      return -1;
  }
}

int64_t DKSize(const char* name) {
  int64_t size = -1;
  if (!IMPTrap([&] { size = SizeOf(name); })) return -1;
  return size;
}

void DKSetChangeGuard(FILE* fp, DKChangeGuard guard, void* data) {
  IMPTrap([&] {
    DKFileRecord* r = Current(fp);
    // The journal hears of the bytes the change overwrites from now on:
    // those written before must be in the file by then.
    if (guard && Settle(r) != 0) DKError(fp);
    r->guard = guard;
    r->guardData = data;
  });
}

int DKSync(FILE* fp) {
  return IMPTrap([&] {
    DKFileRecord* r = Current(fp);
    if (!r->mapBase && fpTestFlag(fp, FPF_WRITE) && Settle(r) != 0) DKError(fp);
    std::string name = DKName(fp);
    if (fpTestFlag(fp, FPF_TXT) || !DKCheck(name.c_str())) return;
    int64_t size = SizeOf(name.c_str());
    if (size <= 0) return;
    // Touch both ends of the file; the handle's own position is kept.
    DKPromote(fp);
    int64_t keep = r->position;
    char byte;
    ReadAt(r, &byte, 0, 1);
    ReadAt(r, &byte, size - 1, 1);
    ReadAt(r, &byte, 0, 1);
    r->position = keep;
  })
             ? 0
             : 1;
}

int DKSyncToDisk(FILE* fp) {
  if (DKSync(fp) != 0) return 1;
  return IMPTrap([&] {
    DKFileRecord* r = Current(fp);
    if (IsStd(fp)) return;
    errno = 0;
    // A descriptor that cannot be synchronised (a pipe, a terminal) has
    // nothing on a disk to wait for.
    if (fdatasync(r->fd) != 0 && errno != EINVAL && errno != EROFS) DKError(fp);
  })
             ? 0
             : 1;
}

int DKTruncate(const char* name, int64_t length) {
  struct stat st;
  if (!name || length < 0 || stat(name, &st) != 0) return -1;
  DKFileRecord* open = nullptr;
  for (DKFileRecord* r = gRecords; r; r = r->next) {
    if (!SameFile(r, st)) continue;
    ForgetZeros(r);
    if (!IsStd(r->handle) && !open) open = r;
  }
  int fd;
  if (open) {
    // A view must not reach past the end of its file.
    if (open->mapBase && length < open->mapLength) return -1;
    if (open->guard && !IMPTrap([&] { open->guard(open->handle, length, -1, open->guardData); })) return -1;
    // Bytes kept back would lengthen the file again.
    Settle(open);
    open->size = length;
    fd = open->fd;
  } else {
    fd = ::open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
  }
  int rc = ftruncate(fd, static_cast<off_t>(length));
  if (rc == 0 && fstat(fd, &st) == 0 && st.st_size == length)
    rc = 0;
  else
    rc = -1;
  if (!open) close(fd);
  return rc;
}

FILE* DKTmpfile() {
  FILE* fp = nullptr;
  IMPTrap([&] {
    const char* folder = IMPGetTempDir();
    if (!folder) IMPErrChar(339, IMP_ERROR, "filename", "<temporary folder>");
    std::string name = folder;
    if (!name.empty() && name.back() != '/') name += '/';
    name += "zyqtmpXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      PrintSysError("DKTmpfile", false);
      IMPErrChar(339, IMP_ERROR, "filename", name.c_str());
    }
    unlink(name.c_str());
    fp = fdopen(fd, "w+b");
    if (!fp) {
      close(fd);
      IMPErrChar(339, IMP_ERROR, "filename", name.c_str());
    }
    Register(fp, "", 1, FPF_STDIO | FPF_DKIO | FPF_WRITE, fd);
  });
  return fp;
}

void DKRename(const char* oldName, const char* newName) {
  IMPTrap([&] {
    struct stat st;
    if (!newName || lstat(newName, &st) == 0) IMPErrChar(2, IMP_ERROR, "new_filename", newName);
    if (!oldName || lstat(oldName, &st) != 0) IMPErrChar(3, IMP_ERROR, "old_filename", oldName);
    // The target is checked again by the rename itself, so a file made
    // meanwhile is never replaced.
    int rc = renameat2(AT_FDCWD, oldName, AT_FDCWD, newName, RENAME_NOREPLACE);
    if (rc != 0 && errno == EEXIST) IMPErrChar(2, IMP_ERROR, "new_filename", newName);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = std::rename(oldName, newName);
    if (rc != 0) {
      PrintSysError("DKRename", false);
      IMPErrChar(339, IMP_ERROR, "filename", oldName);
    }
  });
}

int DKReplace(const char* from, const char* to) {
  return IMPTrap([&] {
    struct stat st;
    if (!from || lstat(from, &st) != 0) IMPErrChar(3, IMP_ERROR, "old_filename", from);
    if (!to) IMPErrChar(2, IMP_ERROR, "new_filename", to);
    // The data must be on the disk before the name points at them,
    // or a crash could leave an empty file where the old one was.
    SettleFile(from);
    int fd = open(from, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
      if (fd >= 0) close(fd);
      PrintSysError("DKReplace", false);
      IMPErrChar(339, IMP_ERROR, "filename", from);
    }
    close(fd);
    if (std::rename(from, to) != 0) {
      PrintSysError("DKReplace", false);
      IMPErrChar(339, IMP_ERROR, "filename", to);
    }
  })
             ? 1
             : 0;
}

DKTempFile::~DKTempFile() {
  if (kept || !DKCheck(name.c_str())) return;
  IMPFatalScope cleared;
  DKDelete(name.c_str());
}

int DKDelete(const char* name) {
  return IMPTrap([&] {
    struct stat st;
    if (!name || lstat(name, &st) != 0) IMPErrChar(3, IMP_ERROR, "filename", name);
    if (unlink(name) != 0) {
      PrintSysError("DKDelete", true);
      IMPErrChar(339, IMP_ERROR, "File", name);
    }
  })
             ? 1
             : 0;
}

int DKCopy(const char* from, const char* to) {
  if (!from || !to) return 0;
  SettleFile(from);
  std::error_code ec;
  bool done = std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return done && !ec ? 1 : 0;
}

int DKChmod(const char* name, int code) {
  mode_t mode;
  switch (code) {
    case 1001:
      mode = 0444;
      break;
    case 1002:
      mode = 0644;
      break;
    case 1003:
      mode = 0755;
      break;
    case 1004:
      mode = 0666;
      break;
    default:
      return 1;
  }
  return name && chmod(name, mode) == 0 ? 1 : 0;
}

void* DKMMapInfo(FILE* fp, int64_t* mappedLength) {
  if (!DKPromote(fp)) {
    if (mappedLength) *mappedLength = -1;
    return nullptr;
  }
  if (mappedLength) *mappedLength = gRecords->mapLength;
  return gRecords->mapBase;
}

void DKError(FILE* fp) {
  const char* name = fp ? fp2filename(fp) : nullptr;
  if (name && fp2type(fp) == GDB_FORMAT_PARAMETER_FILE) {
    std::printf(" DKError: Error accessing a file.\n");
    std::fflush(stdout);
    PrintSysError("DKError", false);
    std::exit(1);
  }
  PrintSysError("DKError", false);
  errno = 0;
  std::string keep = name ? name : "Unknown";
  IMPErrChar(339, IMP_ERROR, "File", keep.c_str());
  std::abort();  // an error of kind 1 does not come back
}

DKCloser::~DKCloser() {
  if (!fp) return;
  IMPFatalScope cleared;
  DKClose(fp);
}

int DKCloser::Close() {
  FILE* f = fp;
  fp = nullptr;
  return f ? DKClose(f) : 0;
}

char* DKReadLine(FILE* fp) {
  if (!fp || std::feof(fp)) return nullptr;
  if (!gLine) {
    gLineSize = 16;
    gLine = static_cast<char*>(std::malloc(gLineSize));
    IMPAtExit(FreeLine);
  }
  StreamLock lock(fp);
  size_t n = 0;
  int c;
  while ((c = getc_unlocked(fp)) != EOF && c != '\r' && c != '\n') {
    if (n + 2 > gLineSize) GrowLine(fp);
    gLine[n++] = static_cast<char>(c);
  }
  if (c == EOF && n == 0) return nullptr;
  if (c != EOF) {
    // CR LF and LF CR end one line; two equal ends are two lines.
    int d = getc_unlocked(fp);
    if (d != EOF && !((d == '\r' || d == '\n') && d != c)) ungetc(d, fp);
  }
  gLine[n] = '\0';
  return gLine;
}

int DKPrintf(const char* format, ...) {
  char text[16000];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return Console(stdout, text);
}

int DKFPrintf(FILE* fp, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int result;
  if (fp == stdout || fp == stderr) {
    char text[16000];
    std::vsnprintf(text, sizeof text, format, ap);
    result = Console(fp, text);
  } else {
    // Text goes in at the stream's own position, wherever that is.
    if (gGathering > 0) SettleStream(fp);
    if (gZeroRecords > 0 && Promote(fp, &gRecords)) {
      ForgetZerosOfOthers(gRecords);
      ForgetZeros(gRecords);
    }
    result = std::vfprintf(fp, format, ap);
  }
  va_end(ap);
  return result;
}

DKPrintfHandler InstallPrintfHandler(DKPrintfHandler handler) {
  gPrintHandler = handler;
  return handler;
}
