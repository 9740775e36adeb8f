// The allocator's blocks (an 8-byte header, size classes refilled from the system), the tracking entries and guard
// checks, the few blocks handed out before start-up, allocation failures, and the marks, tests and leak reports.
#include "base/low/debugheap.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Cached and freed blocks are the heap's own, not the program's: a use
// after free must still be caught.
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Block: an 8-byte header, then the data. The header holds the block size
// without tracking and the index of the block's tracking entry with it.
// Free lists are kept beside the blocks, so the header needs no link.
const int64_t kHeader = 8;
const int64_t kGuard = 8;
// Class 4 is 16 bytes, just enough for the header and guard of a tracked request for 0 bytes, so
// even an empty request gets a block of its own.
const int kSmallest = 4;
const int kLargest = 17;
const int64_t kLargestBlock = int64_t(1) << kLargest;
const int kFromSystem = 14;  // classes 14 and up are taken from the system
const unsigned char kGuardBytes[kGuard] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
const uint32_t kAllocatedPattern = 0x01020304;
const uint32_t kFreedPattern = 0x05060708;
const size_t kEarlyLimit = 200;

// What the table knows of one block. `block` counts the header, `requested` does not. `file`,
// `line` and `serial` belong to the last allocation, free or in-place resize, so a freed block in
// a list shows where it was freed. A null `header` marks an entry that waits in freeIndexes.
struct Entry {
  int line = 0;
  const char* file = nullptr;
  int64_t requested = 0;
  int64_t block = 0;
  int serial = 0;
  char* header = nullptr;
  int inUse = 0;
};

struct Heap {
  int level = 1;
  // Bytes added to each request: 16 with tracking, 8 once HMDebugLevel has switched it off. It
  // must cover all that _HMalloc writes around the data, or the guard would run past the block.
  int64_t overhead = kHeader + kGuard;
  int serial = 0;
  int64_t inUse = 0;
  int64_t peak = 0;
  // Bytes now held from the system. It falls only when a large block is freed, since blocks of a
  // class stay in the lists.
  int64_t taken = 0;
  int mark = 0;
  bool marked = false;
  std::vector<Entry> sinceMark;
  int handlerMode = 0;
  void* reserve = nullptr;
  bool limitsRead = false;
  int64_t limit = -1;
  int64_t stopAt = -1;
  // Headers hold indexes into this table, so an entry keeps its position while its block exists,
  // and unused entries are recycled rather than erased. Growing the table may move it, so no Entry
  // pointer or reference may be used after NewEntry.
  std::vector<Entry> table;
  std::vector<int> freeIndexes;
  std::vector<char*> lists[kLargest + 1];
  // Blocks that exist in each class, cached and in use together. Handing out and freeing leave it
  // alone; only AddBlock and Refill change it, and _HReport gets the blocks in use by subtracting
  // the list's size.
  int64_t carved[kLargest + 1] = {};
  int64_t largeCount = 0;
  int64_t largeRequested = 0;
  int64_t largeBlocks = 0;
  std::vector<void*> early;
};
Heap gHeap;

// A negative level is no level at which the headers could hold sizes.
bool Tracking() { return gHeap.level != 0; }

int64_t& HeaderWord(char* header) { return *reinterpret_cast<int64_t*>(header); }
char* HeaderOf(void* data) { return static_cast<char*>(data) - kHeader; }
char* DataOf(char* header) { return header + kHeader; }

// Class of a block size: the smallest k with 2^k >= bytes; 0 beyond the
// largest class.
int ClassOf(int64_t bytes) {
  // 16 bytes give class 4, 17 give 5 and 131072 give 17, while 131073 give 0, which callers take
  // to mean a block straight from the system.
  if (bytes > kLargestBlock) return 0;
  int k = kSmallest;
  while ((int64_t(1) << k) < bytes) ++k;
  return k;
}

void Fill(char* data, int64_t n, uint32_t pattern) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(data + i, &pattern, 4);
  // A rest of one to three bytes gets the start of the pattern: for n = 6 the loop writes bytes 0
  // to 3 and this line bytes 4 and 5, so nothing beyond n is touched.
  if (i < n) std::memcpy(data + i, &pattern, static_cast<size_t>(n - i));
}

const char* Tail(const char* file, size_t n) {
  if (!file) return "";
  size_t len = std::strlen(file);
  return len > n ? file + len - n : file;
}

// ---- tracking entries ----

int NewEntry(char* header, int64_t blockSize) {
  int index;
  if (!gHeap.freeIndexes.empty()) {
    index = gHeap.freeIndexes.back();
    gHeap.freeIndexes.pop_back();
  } else {
    if (gHeap.table.size() == gHeap.table.capacity()) gHeap.table.reserve(gHeap.table.size() + 100);
    gHeap.table.emplace_back();
    index = static_cast<int>(gHeap.table.size()) - 1;
  }
  Entry& e = gHeap.table[static_cast<size_t>(index)];
  e = Entry();
  e.file = "Cached";
  e.block = blockSize;
  e.header = header;
  // Header and entry now lead to each other. EntryOf, _HMemInfo and _HMemoryTest check both
  // directions before they believe a header.
  HeaderWord(header) = index;
  return index;
}

void DropEntry(int index) {
  Entry& e = gHeap.table[static_cast<size_t>(index)];
  // Clearing the header pointer makes an old index fail in EntryOf, and keeps HMDebugLevel from
  // writing a size into memory that is no longer a block.
  e = Entry();
  e.file = "Cached";
  if (gHeap.freeIndexes.size() == gHeap.freeIndexes.capacity())
    gHeap.freeIndexes.reserve(gHeap.freeIndexes.size() + 50);
  gHeap.freeIndexes.push_back(index);
}

// The entry of a tracked block; null when its header does not lead back to
// it.
Entry* EntryOf(void* data) {
  char* header = HeaderOf(data);
  int64_t index = HeaderWord(header);
  // The range is tested first because the 8 bytes before a foreign pointer may be no index at all.
  // A cached block passes both tests, as its entry keeps the header, so callers that need a block
  // in use must also look at inUse.
  if (index < 0 || index >= static_cast<int64_t>(gHeap.table.size())) return nullptr;
  Entry& e = gHeap.table[static_cast<size_t>(index)];
  return e.header == header ? &e : nullptr;
}

void BlockLine(void* data) {
  if (!Tracking()) {
    int64_t size = HeaderWord(HeaderOf(data));
    Debug("L: %-5i F: %-25s Sz: %5lld %-5lld Id:%6d Used:%c %8p\n", 0, "Unavailable",
          static_cast<long long>(size - kHeader), static_cast<long long>(size), 0, '?', data);
    return;
  }
  int64_t index = HeaderWord(HeaderOf(data));
  if (index < 0 || index >= static_cast<int64_t>(gHeap.table.size())) {
    Debug("Invalid Memory Block!!!\n");
    return;
  }
  const Entry& e = gHeap.table[static_cast<size_t>(index)];
  Debug("L: %-5i F: %-25s Sz: %5lld %-5lld Id:%6d Used:%c %8p\n", e.line, Tail(e.file, 25),
        static_cast<long long>(e.requested), static_cast<long long>(e.block), e.serial, e.inUse ? 'Y' : 'N', data);
}

// Position (from 1) of the first guard byte that was overwritten; 0 when
// the guard is intact.
int GuardDamage(const Entry& e) {
  // The guard starts right behind the requested bytes, not at the block's end. For a request of 10
  // bytes it covers data bytes 10 to 17, so writing a single byte too far already shows.
  const unsigned char* guard = reinterpret_cast<unsigned char*>(DataOf(e.header)) + e.requested;
  for (int i = 0; i < kGuard; ++i)
    if (guard[i] != kGuardBytes[i]) return i + 1;
  return 0;
}

// Damage is only reported here. _HFree and _HRealloc go on with the block after the trace, while
// _HMemoryTest counts the false answer as a failure.
bool CheckGuard(const Entry& e, const char* operation) {
  int at = GuardDamage(e);
  if (!at) return true;
  const unsigned char* g = reinterpret_cast<unsigned char*>(DataOf(e.header)) + e.requested;
  Debug("\n*** Red Zone Violation in %s!!\n", operation);
  BlockLine(DataOf(e.header));
  Debug("*** Red Zone Violation (@byte %d) %02x %02x %02x %02x %02x %02x %02x %02x\n", at, g[0], g[1], g[2], g[3], g[4],
        g[5], g[6], g[7]);
  return false;
}

void NoteSinceMark(const Entry& e) {
  // Only blocks older than the mark count as freed since then; one both added and freed after it
  // cancels out. The entry is copied, so callers must come here before they overwrite its size,
  // place and serial.
  if (!gHeap.marked || e.serial >= gHeap.mark) return;
  if (gHeap.sinceMark.size() == gHeap.sinceMark.capacity()) gHeap.sinceMark.reserve(gHeap.sinceMark.size() + 50);
  gHeap.sinceMark.push_back(e);
}

// ---- memory from the system ----

void ReadLimits() {
  // Set before anything is read, so that an allocation made on the way would not start the reading
  // again. The lists are empty at first, so the first tracked allocation comes through here before
  // its serial is compared with stopAt.
  gHeap.limitsRead = true;
  if (const char* v = IMPGetEnv("HMALLOC_LIMIT")) gHeap.limit = std::atoll(v);
  if (const char* v = IMPGetEnv("HMALLOC_ASSERT")) gHeap.stopAt = std::atoll(v);
  int argc = 0;
  StringList args = IMPGetArgs(&argc);
  // The arguments are read after the environment and so win over it. An option needs a value
  // behind it; as the last argument it is ignored.
  for (int i = 0; args && args[i] && args[i + 1]; ++i) {
    if (std::strcmp(args[i], "-hmlimit") == 0) gHeap.limit = std::atoll(args[i + 1]);
    if (std::strcmp(args[i], "-hmassert") == 0) gHeap.stopAt = std::atoll(args[i + 1]);
  }
}

char* SystemTake(int64_t bytes) {
  if (Tracking()) {
    if (!gHeap.limitsRead) ReadLimits();
    // With a limit of 20000, a first take of 16384 bytes passes and a second is refused, as 32768
    // would exceed it. A limit of 0 or less means none, and without tracking the limit is not
    // applied.
    if (gHeap.limit > 0 && gHeap.limit < gHeap.taken + bytes) {
      std::printf("We have reached HMALLOC_LIMIT (%lld)\nTrigger artificial malloc() failure.\n",
                  static_cast<long long>(gHeap.limit));
      std::fflush(stdout);
      return nullptr;
    }
  }
  char* p = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
  if (p) gHeap.taken += bytes;
  return p;
}

// ---- size classes ----

void AddBlock(int k, char* header) {
  int64_t size = int64_t(1) << k;
  if (Tracking())
    NewEntry(header, size);
  else
    HeaderWord(header) = size;
  ++gHeap.carved[k];
  // Only the data is poisoned. The header stays readable, because a second free or a test of a
  // cached block still has to find the entry through it.
  POISON(DataOf(header), size - kHeader);
  gHeap.lists[k].push_back(header);
}

char* Pop(int k);

void Refill(int k) {
  int64_t size = int64_t(1) << k;
  // Smaller classes are cut from the next larger one, recursively. A first tracked request for 100
  // bytes needs 116, so class 7: one block of 16384 is taken and halved down to 128, which leaves
  // one cached block in each of the classes 7 to 13. For classes 14 to 16 splitting is the
  // fallback when the system gives nothing.
  if (k >= kFromSystem) {
    if (char* p = SystemTake(size)) {
      AddBlock(k, p);
      return;
    }
  }
  if (k >= kLargest) return;
  char* parent = Pop(k + 1);
  if (!parent) return;
  --gHeap.carved[k + 1];
  UNPOISON(parent, 2 * size);
  // The parent's entry must go before the halves are added: the lower half has the same header
  // address, and AddBlock would overwrite the index needed here.
  if (Tracking()) DropEntry(static_cast<int>(HeaderWord(parent)));
  // Last in, first out: the first half is handed out first.
  AddBlock(k, parent + size);
  AddBlock(k, parent);
}

char* Pop(int k) {
  if (gHeap.lists[k].empty()) Refill(k);
  if (gHeap.lists[k].empty()) return nullptr;
  char* header = gHeap.lists[k].back();
  gHeap.lists[k].pop_back();
  return header;
}

// ---- failures ----

void Failed(int64_t size, const char* file, int line) {
  int mode = gHeap.handlerMode;
  if (mode == 2) return;
  if (mode == 1) {
    // Giving back the reserve leaves some memory for the error report itself. The next
    // HMHandler(1) takes a new one.
    std::free(gHeap.reserve);
    gHeap.reserve = nullptr;
    // A failure while an error is already being handled ends the task instead of raising another
    // error.
    if (IMPHandlingError) {
      IMPExit(1);
      return;
    }
    Debug("malloc(%lld) at %d %s failed ... out of memory\n", static_cast<long long>(size), line, file ? file : "");
    IMPError(18, IMP_ERROR, "Attempt to allocate %lld bytes failed ... out of memory.\n", static_cast<long long>(size));
    return;
  }
  // Switches the trace on, so that the failure is shown even when the process runs with traces
  // off.
  DebugMode = 1;
  Debug("malloc(%lld) at %d %s failed ... out of memory\n", static_cast<long long>(size), line, file ? file : "");
  std::printf("Attempt to allocate %lld bytes failed ... out of memory.\n", static_cast<long long>(size));
  std::fflush(stdout);
  IMPExit(1);
}

void NegativeSize(int64_t size, const char* file, int line) {
  IMPError(11, IMP_FATAL, "Negative allocation size %lld at %s %d\n", static_cast<long long>(size), file ? file : "",
           line);
}

// ---- blocks before start-up ----

bool IsEarly(void* p, size_t* at = nullptr) {
  for (size_t i = 0; i < gHeap.early.size(); ++i)
    if (gHeap.early[i] == p) {
      if (at) *at = i;
      return true;
    }
  return false;
}

void* EarlyMalloc(int64_t size) {
  // A request for 0 bytes asks for 1, because malloc(0) may answer null, which would look like a
  // failure.
  void* p = std::malloc(static_cast<size_t>(std::max<int64_t>(size, 1)));
  if (!p) return nullptr;
  // Past the table's size the block is still noted, so that its later free
  // never takes it for one of ours.
  if (gHeap.early.size() == kEarlyLimit)
    std::printf("low malloc call reference table size exceeded,Table size limit is %d\n",
                static_cast<int>(kEarlyLimit));
  gHeap.early.push_back(p);
  return p;
}

}  // namespace

// ---- allocation ----

void* _HMalloc(int64_t size, const char* file, int line) {
  // Until start-up is done, blocks come plain from malloc with neither header nor guard; _HFree
  // and _HRealloc know them by their address alone.
  if (!IMPInitialized) return EarlyMalloc(size);
  if (size < 0) {
    NegativeSize(size, file, line);
    return nullptr;
  }
  // With tracking, 100 bytes need 116 and get a block of 128; without it they need 108 and get the
  // same block. The sum decides the class, so a request of exactly 128 bytes lands in the 256-byte
  // class.
  int64_t need = size + gHeap.overhead;
  int k = ClassOf(need);
  char* header = nullptr;
  if (k) {
    header = Pop(k);
  } else if ((header = SystemTake(need))) {
    ++gHeap.largeCount;
    gHeap.largeBlocks += need;
    if (Tracking())
      NewEntry(header, need);
    else
      HeaderWord(header) = need;
  }
  if (!header) {
    Failed(size, file, line);
    return nullptr;
  }
  char* data = DataOf(header);
  int64_t blockSize = k ? int64_t(1) << k : need;
  UNPOISON(data, blockSize - kHeader);
  if (!k && !Tracking()) return data;
  if (Tracking()) {
    Entry& e = gHeap.table[static_cast<size_t>(HeaderWord(header))];
    e.inUse = 1;
    e.file = file;
    e.line = line;
    e.requested = size;
    e.serial = ++gHeap.serial;
    Fill(data, size, kAllocatedPattern);
    // Written at the requested size, which may be unaligned, hence the byte copy. GuardDamage
    // looks for it at the same place, so `requested` and the guard must change together.
    std::memcpy(data + size, kGuardBytes, kGuard);
    gHeap.inUse += size;
    gHeap.peak = std::max(gHeap.peak, gHeap.inUse);
    if (!k) gHeap.largeRequested += size;
    // Serials start at 1, so the default of -1 never matches. Aborting here leaves the call stack
    // of the very allocation whose id an earlier report showed.
    if (e.serial == gHeap.stopAt) {
      Debug("<HMalloc():Forced IMPAssert() in response to provided id %d>\n", e.serial);
      std::abort();
    }
  }
  return data;
}

void* _HCalloc(int64_t count, int64_t size, const char* file, int line) {
  int64_t total = 0;
  if (count < 0 || size < 0) {
    NegativeSize(count < 0 ? count : size, file, line);
    return nullptr;
  }
  // A product beyond 64 bits is no size the system could give.
  if (__builtin_mul_overflow(count, size, &total)) {
    Failed(INT64_MAX, file, line);
    return nullptr;
  }
  void* p = _HMalloc(total, file, line);
  // _HMalloc filled a tracked block with its pattern and a reused block holds old bytes, so the
  // zeros have to be written after it.
  if (p) std::memset(p, 0, static_cast<size_t>(total));
  return p;
}

void _HFree(void* data, const char* file, int line) {
  if (!data) return;
  size_t at = 0;
  // Blocks from before start-up have no header: look for them first.
  if (IsEarly(data, &at)) {
    gHeap.early.erase(gHeap.early.begin() + static_cast<long>(at));
    std::free(data);
    return;
  }
  char* header = HeaderOf(data);
  int64_t blockSize;
  if (Tracking()) {
    Entry* e = EntryOf(data);
    if (!e) {
      Debug("HFree called at %s %d\n", file ? file : "", line);
      Debug("Invalid Block %p passed to HFree!!!\n", data);
      return;
    }
    // A second free is caught while the block is still cached. The trace line then shows the place
    // of the first free, since the entry took it over at that time.
    if (!e->inUse) {
      Debug("HFree called at %s %d\n", file ? file : "", line);
      Debug("Block not in use:");
      BlockLine(data);
      return;
    }
    // The guard must be checked before the fill below, which overwrites it, and the entry noted
    // before it takes on the place and serial of this free.
    CheckGuard(*e, "HFree");
    NoteSinceMark(*e);
    gHeap.inUse -= e->requested;
    if (e->block > kLargestBlock) gHeap.largeRequested -= e->requested;
    if (e->block <= kLargestBlock) Fill(static_cast<char*>(data), e->block - kHeader, kFreedPattern);
    e->inUse = 0;
    e->file = file;
    e->line = line;
    e->serial = ++gHeap.serial;
    // Copied out because DropEntry resets the entry, and the size is still needed to choose
    // between list and system.
    blockSize = e->block;
    if (blockSize > kLargestBlock) DropEntry(static_cast<int>(HeaderWord(header)));
  } else {
    blockSize = HeaderWord(header);
    if (blockSize <= kLargestBlock) Fill(static_cast<char*>(data), blockSize - kHeader, kFreedPattern);
  }
  // A class block's size is an exact power of two, so this finds the class it came from; only a
  // larger block gives 0.
  int k = ClassOf(blockSize);
  if (!k) {
    --gHeap.largeCount;
    gHeap.largeBlocks -= blockSize;
    gHeap.taken -= blockSize;
    std::free(header);
    return;
  }
  POISON(data, blockSize - kHeader);
  // The block freed last is handed out first. Blocks of a class never go back to the system: one
  // may be half of a split block, whose address malloc does not know.
  gHeap.lists[k].push_back(header);
}

void* _HRealloc(void* data, int64_t size, const char* file, int line) {
  if (!data) return _HMalloc(size, file, line);
  if (size == 0) {
    _HFree(data, file, line);
    return nullptr;
  }
  if (size < 0) {
    NegativeSize(size, file, line);
    return nullptr;
  }
  size_t at = 0;
  if (IsEarly(data, &at)) {
    void* moved = std::realloc(data, static_cast<size_t>(size));
    // The new address replaces the old one in the list, or a later _HFree would look for a header
    // that is not there. If realloc fails, the old block stays valid and noted.
    if (moved) gHeap.early[at] = moved;
    return moved;
  }
  Entry* e = nullptr;
  int64_t capacity;
  int64_t oldSize;
  if (Tracking()) {
    e = EntryOf(data);
    if (!e) {
      Debug("HRealloc() called at %s %d\n", file ? file : "", line);
      Debug("Invalid Block %p passed to HRealloc()!!!\n", data);
      return nullptr;
    }
    CheckGuard(*e, "HRealloc");
    capacity = e->block;
    oldSize = e->requested;
  } else {
    capacity = HeaderWord(HeaderOf(data));
    oldSize = capacity - kHeader;
  }
  // A tracked block of 128 bytes holds up to 112: 112 + 16 still fits, 113 moves to a block of
  // 256. Shrinking therefore keeps the block, however small the new size.
  if (capacity < size + gHeap.overhead) {
    // This may grow the table and move its entries, so `e` must not be used after this call. If it
    // fails, the caller's old block is left as it was.
    void* moved = _HMalloc(size, file, line);
    if (!moved) return nullptr;
    // Only what the caller had is copied: the block's capacity also counts
    // the header and would read past the old block.
    std::memcpy(moved, data, static_cast<size_t>(std::min(oldSize, size)));
    _HFree(data, file, line);
    return moved;
  }
  if (e) {
    gHeap.inUse += size - e->requested;
    gHeap.peak = std::max(gHeap.peak, gHeap.inUse);
    if (size != e->requested) {
      // To the mark, a resize in place is a free of the old size and an addition of the new. A
      // block of 100 bytes from before the mark, cut to 60, is listed with 100 freed and 60 added,
      // net -40. An unchanged size keeps its serial and is not listed.
      NoteSinceMark(*e);
      e->requested = size;
      e->file = file;
      e->line = line;
      e->serial = ++gHeap.serial;
    }
    std::memcpy(static_cast<char*>(data) + size, kGuardBytes, kGuard);
  }
  return data;
}

// ---- level and failure mode ----

void HMDebugLevel(int level) {
  // Tracking cannot come back, because the headers hold sizes from then on and the table that gave
  // the indexes their meaning is gone.
  if (gHeap.level == 0) return;
  gHeap.level = level;
  if (level != 0) return;
  // Untracked blocks carry their size in the header.
  for (const Entry& e : gHeap.table)
    if (e.header) HeaderWord(e.header) = e.block;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<Entry>().swap(gHeap.table);
  std::vector<int>().swap(gHeap.freeIndexes);
  std::vector<Entry>().swap(gHeap.sinceMark);
  gHeap.overhead = kHeader;
}

int HMHandler(int mode) {
  int former = gHeap.handlerMode;
  gHeap.handlerMode = mode;
  if (mode == 1 && !gHeap.reserve) gHeap.reserve = std::malloc(32000);
  return former;
}

// ---- marks and reports ----

int _HMark(const char* file, int line) {
  // The next serial to be given, so a smaller serial means the block was last changed before the
  // mark.
  gHeap.mark = gHeap.serial + 1;
  gHeap.marked = true;
  gHeap.sinceMark.clear();
  Debug("HMark set at %s %d\n", file ? file : "", line);
  Debug("Current id at %d\n", gHeap.mark);
  return gHeap.mark;
}

int64_t _HCheckMark(const char* file, int line) {
  if (!Tracking() || !gHeap.marked) {
    Debug("You must be in debug mode, and have called HMark()\n");
    return -1;
  }
  Debug("HCheckMark called at %s %d\n", file ? file : "", line);
  Debug("Missing Memory\n");
  long long freedRequested = 0, freedBlocks = 0, addedRequested = 0, addedBlocks = 0;
  for (const Entry& e : gHeap.sinceMark) {
    Debug("-L: %-5i F:%-35s Sz: %4lld %-4lld Id:%6d\n", e.line, e.file ? e.file : "",
          static_cast<long long>(e.requested), static_cast<long long>(e.block), e.serial);
    freedRequested += e.requested;
    freedBlocks += e.block;
  }
  Debug("Additional Memory\n");
  for (const Entry& e : gHeap.table) {
    // Freed blocks keep an entry with a new serial, so inUse has to be tested besides the mark.
    if (!e.inUse || e.serial < gHeap.mark) continue;
    BlockLine(DataOf(e.header));
    addedRequested += e.requested;
    addedBlocks += e.block;
  }
  Debug("Summary\n");
  Debug("Total Memory Freed \t%7lld  %7lld\n", freedRequested, freedBlocks);
  Debug("Total Memory Added \t%7lld  %7lld\n", addedRequested, addedBlocks);
  Debug("Net Difference\t\t%7lld  %7lld\n", addedRequested - freedRequested, addedBlocks - freedBlocks);
  return addedRequested - freedRequested;
}

void _HMemoryTest(const char* file, int line) {
  if (!Tracking()) {
    Debug("HMemory test must be called at Debug Level > 0\n");
    return;
  }
  bool quiet = IMPGetEnv("HM_QUIET") != nullptr;
  if (!quiet) Debug("HMemoryTest Called at %s %d ...", file ? file : "", line);
  bool failed = false;
  for (size_t i = 0; i < gHeap.table.size(); ++i) {
    const Entry& e = gHeap.table[i];
    // An entry without a header waits for reuse and has no block to check, but it must not be
    // flagged as used.
    if (!e.header) {
      if (e.inUse) {
        Debug("Empty Block Flagged as used!");
        failed = true;
      }
      continue;
    }
    if (HeaderWord(e.header) != static_cast<int64_t>(i)) {
      Debug("Mem Info inconsistency\n");
      // The guard is checked only for blocks in use, since the freed pattern has overwritten it in
      // cached ones.
      failed = true;
    } else if (e.inUse && !CheckGuard(e, "HMemoryTest")) {
      failed = true;
    }
  }
  if (failed) {
    // In quiet mode the heading was held back, so it is printed now to tell where the failing test
    // was called.
    if (quiet) Debug("HMemoryTest Called at %s %d ...", file ? file : "", line);
    Debug(" HMEMORY TEST FAILED\n");
  } else if (!quiet) {
    Debug(" Passed\n");
  }
}

void _HReport(const char* file, int line) {
  Debug("HReport called at %s %d\n", file ? file : "", line);
  Debug("\n   Block Size\t       In Use\t       Cached\t Total Blocks\t     Overhead \n");
  long long requested = 0;
  long long allocated = 0;
  for (int k = kSmallest; k <= kLargest; ++k) {
    long long total = gHeap.carved[k];
    if (!total) continue;
    long long cached = static_cast<long long>(gHeap.lists[k].size());
    long long used = total - cached;
    long long size = 1LL << k;
    long long wanted = 0;
    if (Tracking()) {
      for (const Entry& e : gHeap.table)
        if (e.inUse && e.block == size) wanted += e.requested;
    } else {
      // Without tracking the requested sizes are unknown, so all data bytes count as requested and
      // the overhead is the headers alone: three used blocks of 128 give 384 - 360 = 24.
      wanted = used * (size - kHeader);
    }
    Debug("%9lld\t%12lld\t%12lld\t%12lld\t%12lld\n", size, used, cached, total, used * size - wanted);
    requested += wanted;
    allocated += used * size;
  }
  Debug("++ Memory allocations > %d are not cached ++\n", static_cast<int>(kLargestBlock));
  if (gHeap.largeCount) {
    long long wanted = Tracking() ? gHeap.largeRequested : gHeap.largeBlocks - gHeap.largeCount * kHeader;
    Debug(">%9d\t%12lld\t%12d\t%12lld\t%12lld\n", static_cast<int>(kLargestBlock),
          static_cast<long long>(gHeap.largeCount), 0, static_cast<long long>(gHeap.largeCount),
          gHeap.largeBlocks - wanted);
    Debug("++Total Memory Requested > %d byte blocks = %lld\n", static_cast<int>(kLargestBlock), wanted);
    requested += wanted;
    allocated += gHeap.largeBlocks;
  }
  Debug("Total Memory Requested %10lld\n", requested);
  Debug("Total Memory Allocated %10lld\n", allocated);
  Debug("                       ----------\n");
  Debug("Total Overhead\t       %10lld\n", allocated - requested);
}

void _HReportByFiles(const char* file, int line) {
  if (!Tracking() || !gHeap.marked) {
    Debug("You must be in debug mode, and have called HMark()\n");
    return;
  }
  struct Sum {
    long long requested = 0, real = 0;
    int count = 0;
  };
  bool byLine = DebugMode >= 2;
  std::map<std::pair<std::string, int>, Sum> sums;
  for (const Entry& e : gHeap.table) {
    if (!e.inUse || e.serial < gHeap.mark || !e.file) continue;
    if (std::strcmp(e.file, __FILE__) == 0) continue;
    Sum& s = sums[{e.file, byLine ? e.line : 0}];
    s.requested += e.requested;
    s.real += e.block;
    ++s.count;
  }
  Debug("\nHReportByFiles called at %s %d\n\n", file ? file : "", line);
  Debug("%32s %-4s %-8s %-8s %-8s %-7s %6s\n", "File", "Line", "Req", "Real", "Overhead", "Pctg", "Allocs");
  Debug("%32s %-4s %-8s %-8s %-8s %-7s %6s\n", "--------------------------------", "----", "--------", "--------",
        "--------", "-------", "------");
  long long totalRequested = 0, totalReal = 0;
  std::string previous;
  // The map sorts by file and then line, which puts a file's lines next to each other; the
  // comparison with the previous name depends on that.
  for (const auto& [key, s] : sums) {
    const std::string& name = key.first;
    const char* shown = Tail(name.c_str(), 30);
    // A repeated file is shown by its last part only.
    if (name == previous) {
      size_t slash = name.find_last_of('/');
      if (slash != std::string::npos) shown = name.c_str() + slash;
    }
    long long over = s.real - s.requested;
    // Overhead relative to the requested bytes: 100 requested in a block of 128 gives 28 percent.
    // Blocks of 0 bytes alone would divide by zero, so they show 0.
    int percent = s.requested ? static_cast<int>(over * 100 / s.requested) : 0;
    Debug("F:%30s %4d %8lld %8lld %8lld (%4d%%) %4d\n", shown, key.second, s.requested, s.real, over, percent, s.count);
    totalRequested += s.requested;
    totalReal += s.real;
    previous = name;
  }
  Debug("  %30s %4s %8lli %8lli\n", "Total Memory Added", "", totalRequested, totalReal);
}

// ---- single blocks ----

void _HMemInfo(void* data) {
  if (!data) return;
  if (!Tracking()) {
    Debug("Size of %p is %lld\n", data, static_cast<long long>(HeaderWord(HeaderOf(data))));
    return;
  }
  int64_t index = HeaderWord(HeaderOf(data));
  // The same two tests as in EntryOf, kept apart so that the trace can tell a bad index from an
  // entry that belongs to another block.
  if (index < 0 || index >= static_cast<int64_t>(gHeap.table.size())) {
    Debug("Block %p contains an invalid index %lld\n", data, static_cast<long long>(index));
    return;
  }
  const Entry& e = gHeap.table[static_cast<size_t>(index)];
  if (e.header != HeaderOf(data)) {
    Debug("Block %p contains an inconsistent pointer %p\n", data, static_cast<void*>(e.header));
    return;
  }
  BlockLine(data);
}

int _HTestBlock(void* data) {
  if (!data) return 0;
  if (!Tracking()) return 1;
  Entry* e = EntryOf(data);
  return e && e->inUse && GuardDamage(*e) == 0 ? 1 : 0;
}

void HPrintBlock(void* data) {
  if (data) BlockLine(data);
}
