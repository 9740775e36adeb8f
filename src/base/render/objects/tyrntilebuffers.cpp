// The tile buffer pool: blocks aligned to large pages in reserved address space, slots handed out and given back,
// pages made ahead on threads of their own and returned to the system when too many lie idle.

#include "base/render/objects/tyrntilebuffers.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The blocks are ours, not the heap's: an overrun of a tile's buffer, or a
// use after it was given back, must still be caught.
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
// Bytes left poisoned after every buffer, even one of whole pages.
const size_t kRedZone = 1;
#else
const size_t kRedZone = 0;
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// One large page; blocks are aligned to it, so that a system that backs
// memory with large pages by itself can back each with one.
const size_t kBlock = size_t{2} << 20;
const size_t kPage = 4096;
// Smaller buffers would waste much of a page-sized slot; larger ones fill
// too little of a block. Both come from the heap.
std::atomic<int64_t> gSmallest{4096};
const int64_t kLargest = kBlock / 8;

// Free buffers' pages go back to the system once more than this, and more
// than a quarter of the bytes of the buffers in use, lies idle in blocks
// that are still in use. Tiles are given up and made again a tenth of
// their quota at a time: giving each buffer's pages back as it goes would
// cost a system call each and break up the large pages.
const int64_t kIdleBytes = int64_t{8} << 20;

struct Block {
  unsigned char* base;
  size_t slot;  // bytes a buffer takes, whole pages
  // The free slots, the next one to take last. A released slot's pages
  // were given back (or never used).
  struct Spare {
    size_t number;
    bool released;
  };
  std::vector<Spare> spares;
};

struct Pool {
  std::mutex lock;
  // Every block, by its base.
  std::unordered_map<uintptr_t, std::unique_ptr<Block>> blocks;
  // Per slot size, the blocks with a free slot, lowest first: buffers are
  // taken from there so that they gather in few blocks and the others
  // empty and go.
  std::map<size_t, std::map<uintptr_t, Block*>> open;
  // Bytes of free slots whose pages are not yet given back, and of slots
  // in use.
  int64_t idle = 0, used = 0;
};

// Never destroyed: tiles may go after the program's statics.
Pool& ThePool() {
  static Pool* pool = [] {
    Pool* made = new Pool;
    // The page makers take the lock too: a forked child must not find it
    // held by a thread it does not have.
    pthread_atfork([] { ThePool().lock.lock(); }, [] { ThePool().lock.unlock(); }, [] { ThePool().lock.unlock(); });
    return made;
  }();
  return *pool;
}

bool MakeOneAhead();

// Makes the pages of new blocks on threads of their own, while the caller
// fills the buffers it took: a map of a large image's level read into
// fresh tiles spent a third of its time having the system make their
// pages, which these threads now make beside the reading. The newest block
// goes first, so that the caller, which fills buffers in the order it took
// them and makes the pages it touches before the threads come to them
// itself, meets them in the middle instead of following them.
class PageMaker {
 public:
  // Takes the block in hand; false when there is no thread to do it (a
  // forked child has none, or none could be had).
  bool Post(unsigned char* block) {
    if (InChild()) return false;
    std::lock_guard<std::mutex> guard(lock);
    if (!Running()) return false;
    pending.push_back(block);
    Stir();
    return true;
  }
  // A block was taken: once the caller takes none for a while, the
  // threads make the pages of blocks ahead of the next ones it will take.
  void Want() {
    if (InChild()) return;
    std::lock_guard<std::mutex> guard(lock);
    if (Running()) Stir();
  }
  // The block goes, or its free pages do: once this returns, no thread
  // holds it or will make its pages.
  void Forget(unsigned char* block) {
    if (InChild()) return;
    std::unique_lock<std::mutex> guard(lock);
    for (size_t i = pending.size(); i-- > 0;)
      if (pending[i] == block) pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    done.wait(guard, [&] { return std::find(current, current + kMakers, block) == current + kMakers; });
  }

 private:
  static const int kMakers = 2;
  // Blocks are made ahead only in a lull: beside a caller that is taking
  // blocks, a page maker contends with it for the mapping's lock (which
  // the heap's growth takes) and often for its processor.
  static constexpr std::chrono::milliseconds kLull{3};
  // One thread will do: one waiting for a lull sees the stir when it wakes.
  void Stir() {
    wanted = true;
    ++stirs;
    wake.notify_one();
  }
  // A forked child has none of the threads, and must not wait for a lock
  // that one of them held when it was forked.
  bool InChild() const {
    const pid_t started = owner.load(std::memory_order_acquire);
    return started != 0 && started != getpid();
  }
  bool Running() {
    if (owner.load(std::memory_order_relaxed) != 0) return true;
    try {
      for (int i = 0; i < kMakers; ++i) std::thread(&PageMaker::Work, this, i).detach();
    } catch (...) {
      return false;
    }
    owner.store(getpid(), std::memory_order_release);
    return true;
  }
  void Work(int i) {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      wake.wait(guard, [&] { return !pending.empty() || wanted; });
      if (pending.empty()) {
        const uint64_t seen = stirs;
        if (wake.wait_for(guard, kLull, [&] { return stirs != seen || !pending.empty(); })) continue;
        // One block per lull: made one after another, they held back a
        // caller that was still busy with what it took, if not taking more.
        wanted = false;
        guard.unlock();
        const bool more = MakeOneAhead();
        guard.lock();
        if (more && !wanted) Stir();
        continue;
      }
      current[i] = pending.back();
      pending.pop_back();
      guard.unlock();
      madvise(current[i], kBlock, MADV_POPULATE_WRITE);
      guard.lock();
      current[i] = nullptr;
      done.notify_all();
    }
  }
  std::mutex lock;
  std::condition_variable wake, done;
  std::vector<unsigned char*> pending;
  bool wanted = false;  // blocks may be made ahead
  uint64_t stirs = 0;   // posts and takes, to tell a lull
  unsigned char* current[kMakers] = {};
  std::atomic<pid_t> owner{0};  // the process whose threads run, 0 before the first
};

// Never destroyed: its threads run until the process ends.
PageMaker& ThePageMaker() {
  static PageMaker* maker = new PageMaker;
  return *maker;
}

// Blocks come from reserved stretches of address space and go back to
// them with their pages given back, not unmapped: a change of the mapping
// waits for the page maker's call on any block to end (about a
// millisecond), where giving pages back does not. Under the pool's lock.
const size_t kBlocksPerStretch = 32;
// Never destroyed, as the pool is: a page maker may still take a block
// ahead while the process ends.
std::vector<unsigned char*>& gFreeBlocks = *new std::vector<unsigned char*>;

unsigned char* FreeAddress() {
  if (gFreeBlocks.empty()) {
    // A block more, so that aligned blocks lie inside; the rest goes back.
    const size_t bytes = (kBlocksPerStretch + 1) * kBlock;
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kBlock - 1) & ~(uintptr_t{kBlock} - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = start + bytes, used = aligned + kBlocksPerStretch * kBlock;
    if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
    // The lowest taken first.
    for (size_t i = kBlocksPerStretch; i-- > 0;)
      gFreeBlocks.push_back(reinterpret_cast<unsigned char*>(aligned + i * kBlock));
  }
  unsigned char* block = gFreeBlocks.back();
  gFreeBlocks.pop_back();
  return block;
}

// The block's pages go back to the system, its addresses to the next block.
void ReleaseAddress(unsigned char* block) {
  madvise(block, kBlock, MADV_DONTNEED);
  gFreeBlocks.push_back(block);
}

// Blocks whose pages were made ahead, the next one to take last, and how
// many are in the making. A large map's first answer fills tens of fresh
// blocks; with their pages made while the program waited for the request,
// it no longer waits for them. At most 16 (32 MiB of pages that no tile
// uses), and never more than half the blocks in use: a program with few
// tiles keeps few such pages. Under the pool's lock.
const size_t kMostAhead = 16;
std::vector<unsigned char*>& gMadeBlocks = *new std::vector<unsigned char*>;
size_t gMakingAhead = 0;

size_t BlocksAhead(const Pool& pool) { return std::min(kMostAhead, pool.blocks.size() / 2); }

// The pages of one more block made ahead; false when there are enough.
bool MakeOneAhead() {
  Pool& pool = ThePool();
  unsigned char* block = nullptr;
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    if (gMadeBlocks.size() + gMakingAhead >= BlocksAhead(pool)) return false;
    if (!(block = FreeAddress())) return false;
    ++gMakingAhead;
  }
  madvise(block, kBlock, MADV_POPULATE_WRITE);
  std::lock_guard<std::mutex> guard(pool.lock);
  --gMakingAhead;
  // The blocks in use may have gone meanwhile.
  if (gMadeBlocks.size() >= BlocksAhead(pool)) {
    ReleaseAddress(block);
    return false;
  }
  gMadeBlocks.push_back(block);
  return true;
}

unsigned char* MapBlock() {
  // Its pages are there: the page makers need not hurry.
  if (!gMadeBlocks.empty()) {
    unsigned char* block = gMadeBlocks.back();
    gMadeBlocks.pop_back();
    ThePageMaker().Want();
    POISON(block, kBlock);
    return block;
  }
  unsigned char* block = FreeAddress();
  if (!block) return nullptr;
  // No advice for large pages: a system that makes them on request first
  // compacts its memory to find one, and on a busy machine that stalled
  // the drawing that touched a new block for milliseconds, far more than
  // the small pages' faults cost. The block's pages are made in one go
  // instead: tiles fill a new block within the same drawing, and a fault
  // per page cost several times the pages themselves (a system without the
  // advice leaves them to the faults as before). Making them touches no
  // byte that a buffer holds.
  if (!ThePageMaker().Post(block)) madvise(block, kBlock, MADV_POPULATE_WRITE);
  POISON(block, kBlock);
  return block;
}

// A block whose buffers are all given back, once no page maker holds it.
// It stays poisoned: a step into it is still caught.
void UnmapBlock(unsigned char* block) {
  ThePageMaker().Forget(block);
  ReleaseAddress(block);
}

// Blocks made ahead beyond what the blocks still in use warrant give their
// pages back.
void TrimBlocksAhead(const Pool& pool) {
  while (gMadeBlocks.size() > BlocksAhead(pool)) {
    ReleaseAddress(gMadeBlocks.front());
    gMadeBlocks.erase(gMadeBlocks.begin());
  }
}

}  // namespace

unsigned char* TYRNTakeTileBuffer(int64_t bytes) {
  if (bytes <= 0) return nullptr;
  if (bytes < gSmallest.load(std::memory_order_relaxed) || bytes > kLargest)
    return static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
  const size_t slot = (static_cast<size_t>(bytes) + kRedZone + kPage - 1) / kPage * kPage;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  std::map<uintptr_t, Block*>& open = pool.open[slot];
  if (open.empty()) {
    unsigned char* base = MapBlock();
    // Without a block, from the heap like the others.
    if (!base) return static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    std::unique_ptr<Block> block(new Block{base, slot, {}});
    for (size_t i = kBlock / slot; i-- > 0;) block->spares.push_back(Block::Spare{i, true});
    open.emplace(reinterpret_cast<uintptr_t>(base), block.get());
    pool.blocks.emplace(reinterpret_cast<uintptr_t>(base), std::move(block));
  }
  Block* block = open.begin()->second;
  const Block::Spare taken = block->spares.back();
  block->spares.pop_back();
  if (!taken.released) pool.idle -= static_cast<int64_t>(slot);
  pool.used += static_cast<int64_t>(slot);
  unsigned char* buffer = block->base + taken.number * slot;
  if (block->spares.empty()) open.erase(open.begin());
  // The rest of the slot stays poisoned: a step past the buffer is caught.
  UNPOISON(buffer, static_cast<size_t>(bytes));
  return buffer;
}

void TYRNGiveTileBuffer(unsigned char* buffer) {
  if (!buffer) return;
  const uintptr_t base = reinterpret_cast<uintptr_t>(buffer) & ~(uintptr_t{kBlock} - 1);
  Pool& pool = ThePool();
  std::unique_lock<std::mutex> guard(pool.lock);
  auto found = pool.blocks.find(base);
  if (found == pool.blocks.end()) {
    guard.unlock();
    std::free(buffer);
    return;
  }
  Block* block = found->second.get();
  const size_t slot = block->slot;
  POISON(buffer, slot);
  block->spares.push_back(Block::Spare{static_cast<size_t>(buffer - block->base) / slot, false});
  pool.idle += static_cast<int64_t>(slot);
  pool.used -= static_cast<int64_t>(slot);
  std::map<uintptr_t, Block*>& open = pool.open[slot];
  if (block->spares.size() == kBlock / slot) {
    // The block's last buffer: the whole block goes back.
    for (const Block::Spare& spare : block->spares)
      if (!spare.released) pool.idle -= static_cast<int64_t>(slot);
    open.erase(base);
    UnmapBlock(block->base);
    pool.blocks.erase(found);
    TrimBlocksAhead(pool);
    return;
  }
  open.emplace(base, block);
  if (pool.idle <= kIdleBytes || pool.idle <= pool.used / 4) return;
  for (auto& entry : pool.blocks) {
    Block& other = *entry.second;
    bool forgotten = false;
    for (Block::Spare& spare : other.spares) {
      if (spare.released) continue;
      // Pages made after they were given back would stay in use.
      if (!forgotten) ThePageMaker().Forget(other.base);
      forgotten = true;
      madvise(other.base + spare.number * other.slot, other.slot, MADV_DONTNEED);
      spare.released = true;
    }
  }
  pool.idle = 0;
}

int64_t TYRNSetTileBufferSmallest(int64_t bytes) { return gSmallest.exchange(bytes); }

int64_t TYRNTileBufferBlockBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return static_cast<int64_t>(pool.blocks.size() * kBlock);
}

int64_t TYRNTileBufferAheadBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return static_cast<int64_t>(gMadeBlocks.size() * kBlock);
}
