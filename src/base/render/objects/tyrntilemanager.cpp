// The tile manager's members: the priority queues and their second-chance sweep, the reuse of discarded tiles, the
// default manager, and freeing tiles for memory, around a region, or outside a rectangle of an owner.

#include "base/render/objects/tyrntilemanager.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"

TYRNTileManager* TYRNTileManager::poDefaultManager = nullptr;

// Out of line, so that the pointer stays inside the library.
TYRNTileManager* TYRNTileManager::GetDefaultManager() { return poDefaultManager; }

namespace {

bool IsCandidate(const TYRNTile* tile) {
  return tile->GetLockCount() == 0 && !(tile->IsModified() && tile->IsLockedIfModified());
}

TYRNTile* TileOf(const XOMListNode* node) { return static_cast<TYRNTile*>(node->element); }

// Asks the processor for the cache lines of an object that is about to be
// used; a hint only.
void WarmUp(const void* object, size_t bytes) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(object);
  for (uintptr_t line = start & ~uintptr_t{63}; line < start + bytes; line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// The walks over queues in progress, innermost last. A tile freed inside a
// walk (a write-back callback may free others) moves every walk that was
// about to visit it on to the following node. Nodes are unique across the
// queues, so one list serves them all.
std::vector<XOMListNode**> gWalks;

class Walk {
 public:
  Walk() { gWalks.push_back(&next); }
  ~Walk() { gWalks.pop_back(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  XOMListNode* next = nullptr;
};

}  // namespace

// ---- the priority queue ----

TYRNTileQueue::TYRNTileQueue(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  // Registered with the manager's name as its base, but a queue is no
  // memory manager: class tests by base must not take it for one.
  mcRegisterTYRNClass("TYRNTileQueue", "TYRNObject", nullptr);
  cursor = list.EndNode();
}

TYRNTileQueue::~TYRNTileQueue() {
  while (list.GetCount() > 0) FreeNode(list.StartNode());
}

void TYRNTileQueue::Append(TYRNTile* tile) { list.Append(tile); }

int64_t TYRNTileQueue::FreeNode(XOMListNode* node) {
  for (XOMListNode** walk : gWalks)
    if (*walk == node) *walk = node->next;
  const bool wasCursor = node == cursor;
  TYRNTile* tile = TileOf(node);
  list.Remove(node);
  if (wasCursor) cursor = list.StartNode();
  const int64_t size = tile->GetMemSize();
  if (TYRNObject* manager = GetParent())
    static_cast<TYRNTileManager*>(manager)->DiscardTile(tile);
  else
    tile->DestroyNow();
  return size;
}

int64_t TYRNTileQueue::Sweep(int64_t target) {
  int64_t freed = 0;
  XOMListNode* const end = list.EndNode();
  Walk walk;
  // First part: after the cursor to the end. A tile used since the last
  // look and holding data gets a second chance.
  for (XOMListNode* node = cursor->next; node != end && freed < target; node = walk.next) {
    walk.next = node->next;
    // The queue's nodes and tiles lie all over the heap, and a sweep looks
    // at hundreds of them: the next tile and the node after it are on
    // their way while this one is looked at.
    if (walk.next != end) {
      WarmUp(walk.next->element, sizeof(TYRNTile));
      WarmUp(walk.next->next, sizeof(XOMListNode));
    }
    TYRNTile* tile = TileOf(node);
    if (!IsCandidate(tile)) continue;
    if (tile->IsReferenced() && tile->IsValid())
      tile->SetReferenced(0);
    else
      freed += FreeNode(node);
  }
  // Second part: from the first tile up to the cursor; now any use since
  // the last look earns the second chance.
  if (freed < target && cursor != list.StartNode()) {
    for (XOMListNode* node = list.StartNode(); node != cursor && node != end && freed < target; node = walk.next) {
      walk.next = node->next;
      TYRNTile* tile = TileOf(node);
      if (!IsCandidate(tile)) continue;
      if (tile->IsReferenced())
        tile->SetReferenced(0);
      else
        freed += FreeNode(node);
    }
  }
  cursor = list.StartNode();
  return freed;
}

template <class F>
int64_t TYRNTileQueue::FreeMatching(F&& selects) {
  int64_t freed = 0;
  Walk walk;
  for (XOMListNode* node = list.StartNode(); node != list.EndNode(); node = walk.next) {
    walk.next = node->next;
    if (selects(TileOf(node))) freed += FreeNode(node);
  }
  return freed;
}

void TYRNTileQueue::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  list.Dump(file);
}

// ---- making and freeing tiles ----

TYRNDiscardedTilesQueue::TYRNDiscardedTilesQueue(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNDiscardedTilesQueue", "TYRNObject", nullptr);
}

TYRNDiscardedTilesQueue::~TYRNDiscardedTilesQueue() {
  // Oldest first, as they were given up; taken out first, so that what a
  // tile's going does cannot find them here.
  std::vector<TYRNTile*> going;
  going.swap(kept);
  for (TYRNTile* tile : going) tile->DestroyNow();
}

TYRNTile* TYRNDiscardedTilesQueue::GetNewTile(TYRNTileLayer* layer, int column, int row) {
  char name[48];
  TYRNFormatTileName(name, column, row);
  TYRNTile* tile;
  if (!kept.empty()) {
    // The tile given up last takes the new place with its buffer and mask
    // (the buffer most likely still in the processor's cache).
    tile = kept.back();
    kept.pop_back();
    // Kept tiles wait while hundreds of others are filled and go cold. While
    // this one is set up, the tile after the next is on its way, and so are
    // the mask and name of the next one (whose object was asked for one
    // tile ago).
    if (kept.size() >= 2) WarmUp(kept[kept.size() - 2], sizeof(TYRNTile));
    if (!kept.empty()) {
      WarmUp(kept.back()->mask, sizeof(TYRNMask));
      WarmUp(kept.back()->GetNameRef(), 1);
    }
    keptBytes -= tile->GetMemSize();
    tile->Reinitialize(layer, name, column, row);
  } else {
    tile = new TYRNTile(layer, name, column, row);
  }
  if (tile->GetMemSize() > 0 && !tile->data) {
    tile->DestroyNow();
    return nullptr;
  }
  // A new tile counts as unused until someone asks for it.
  tile->SetReferenced(0);
  return tile;
}

void TYRNDiscardedTilesQueue::DiscardTile(TYRNTile* tile) {
  if (!tile) return;
  // Tiles are given up a tenth of the limit at a time and asked for again
  // one by one: that many are kept. They are no longer counted as used,
  // and together with the used ones stay within what was counted before.
  const int64_t limit = TYRNMemoryManager::GetTotalMemLimit();
  const int64_t keep = limit > 0 ? limit / 10 : 0;
  if (tile->GetLockCount() != 0 || keptBytes + tile->GetMemSize() > keep) {
    tile->DestroyNow();
    return;
  }
  tile->Retire();
  tile->CleanupUndoStack();
  keptBytes += tile->GetMemSize();
  kept.push_back(tile);
}

// ---- the manager ----

TYRNTileManager::TYRNTileManager(TYRNObject* parent, const char* name, int64_t quota)
    : TYRNMemoryManager(parent, name, quota), layers(new XOMArray) {
  mcRegisterTYRNClass("TYRNTileManager", "TYRNMemoryManager", nullptr);
  if (!IMPRegisteredForExit(DestroyDefaultManagerAtExit)) IMPAtExit(DestroyDefaultManagerAtExit);
  queues = new TYRNTileQueue*[kPriorityLevels];
  for (int level = 0; level < kPriorityLevels; ++level) {
    char queueName[32];
    std::snprintf(queueName, sizeof queueName, "PriorityLevel=%d", level);
    queues[level] = new TYRNTileQueue(this, queueName);
  }
  discarded = new TYRNDiscardedTilesQueue(this, "DiscardedTilesQueue");
}

TYRNTileManager::~TYRNTileManager() {
  Debug("<~TYRNTileManager()>\n");
  if (poDefaultManager == this) poDefaultManager = nullptr;
  delete[] queues;
  delete layers;
  // The queues went with the tree and freed their tiles; their bytes leave
  // the process-wide count with them.
  SubMemFreed(GetMemUsed());
}

void TYRNTileManager::DestroyRespond() {
  // Tiles freed with the queues write themselves back; a callback that
  // asks for tiles then finds no manager rather than one half gone.
  if (poDefaultManager == this) poDefaultManager = nullptr;
  TYRNMemoryManager::DestroyRespond();
  for (int level = 0; level < kPriorityLevels; ++level) queues[level] = nullptr;
  discarded = nullptr;
}

void TYRNTileManager::DestroyDefaultManagerAtExit() {
  if (poDefaultManager) poDefaultManager->DestroyNow();
}

void TYRNTileManager::InitializeTileManager() {
  if (poDefaultManager)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@InitializeTileManagerCalledMoreThanOnce:InitializeTileManager() called more than "
                       "once.\n"));
  poDefaultManager = new TYRNTileManager(nullptr, "DefaultTileManager", 0);
}

int TYRNTileManager::AddTileLayer(TYRNTileLayer* layer) {
  layers->Add(layer);
  return layers->GetIndex(layer);
}

TYRNTileLayer* TYRNTileManager::GetTileLayer(int index) const { return static_cast<TYRNTileLayer*>((*layers)[index]); }

void TYRNTileManager::RemoveTileLayer(TYRNTileLayer* layer, int) {
  if (!layer || layers->GetIndex(layer) < 0) {
    Debug("<TYRNTileManager::RemoveTileLayer() - Not found!>\n");
    return;
  }
  layers->Remove(layer);
  layers->Pack();
  int64_t freed = 0;
  for (int level = 0; level < kPriorityLevels && queues[level]; ++level)
    freed += queues[level]->FreeMatching([layer](TYRNTile* t) { return t->GetTileLayerRef() == layer; });
  SubMemFreed(freed);
}

int TYRNTileManager::GetNumTiles() const {
  int n = 0;
  for (int level = 0; level < kPriorityLevels && queues[level]; ++level) n += queues[level]->GetCount();
  return n;
}

void TYRNTileManager::AddTile(TYRNTile* tile, int level) {
  if (!tile || !queues[0]) return;
  if (level < 0) level = 0;
  if (level >= kPriorityLevels) level = kPriorityLevels - 1;
  // Counted before it is queued: the discarding the count may start cannot
  // take the new tile.
  AddMemUsed(tile->GetMemSize());
  queues[level]->Append(tile);
}

TYRNTile* TYRNTileManager::GetNewTile(TYRNTileLayer* layer, int column, int row) {
  return discarded ? discarded->GetNewTile(layer, column, row) : nullptr;
}

void TYRNTileManager::DiscardTile(TYRNTile* tile) {
  if (discarded)
    discarded->DiscardTile(tile);
  else if (tile)
    tile->DestroyNow();
}

int64_t TYRNTileManager::DiscardOldMem(int64_t bytes) {
  Debug("Received DiscardOldMem() request for %lld bytes.\n", static_cast<long long>(bytes));
  if (sweeping || !queues[0]) return 0;
  if (bytes < 0) bytes = GetMemUsed();
  if (bytes <= 0) return 0;
  SendEvent(new JDiscardMeroryNeededEvent(nullptr));
  const int64_t used = GetMemUsed();
  const int64_t limit = GetTotalMemLimit();
  if (bytes + used < limit) return limit - used;
  const int64_t need = bytes + used - limit;
  int64_t freed = 0;
  {
    struct Guard {
      int& flag;
      explicit Guard(int& f) : flag(f) { flag = 1; }
      ~Guard() { flag = 0; }
    } guard(sweeping);
    for (int level = kPriorityLevels - 1; level >= 0 && freed < need; --level) {
      const int64_t got = queues[level]->Sweep(need - freed);
      freed += got;
      DebugOver(2, "+-+TYRNTileMemoryManager freed %lld bytes at priority %d.+-+\n", static_cast<long long>(got),
                level);
    }
  }
  SubMemFreed(freed);
  Debug("+-+TYRNTileMemoryManager freed %lld bytes.+-+\n", static_cast<long long>(freed));
  return freed;
}

void TYRNTileManager::DiscardAroundRegion(TYRNTileLayer* layer, const XOMRect* region) {
  if (!layer) return;
  if (!region) {
    RemoveTileLayer(layer, 0);
    AddTileLayer(layer);
    return;
  }
  for (int level = 0; level < kPriorityLevels && queues[level] && IsOverLimit(0); ++level) {
    const int64_t freed = queues[level]->FreeMatching([&](TYRNTile* t) {
      return t->GetTileLayerRef() == layer && IsCandidate(t) &&
             !XOMRect(t->GetXOff(), t->GetYOff(), t->GetXSize(), t->GetYSize()).Overlaps(*region);
    });
    SubMemFreed(freed);
    queues[level]->cursor = queues[level]->list.StartNode();
  }
}

int64_t TYRNTileManager::DiscardOutside(const TYRNObject* owner, const XOMRect& pixels) {
  if (!owner) return 0;
  std::vector<const TYRNTileLayer*> below;
  // A layer's tiles wait in the queue of its priority: only those queues
  // are walked, not the files' tiles that fill the cache.
  bool levels[kPriorityLevels] = {};
  for (int i = 0; i < layers->GetCount(); ++i) {
    const TYRNTileLayer* layer = static_cast<const TYRNTileLayer*>((*layers)[i]);
    if (!layer || !layer->IsDescendant(owner)) continue;
    below.push_back(layer);
    levels[std::min(std::max(layer->GetPriority(), 0), kPriorityLevels - 1)] = true;
  }
  if (below.empty()) return 0;
  std::sort(below.begin(), below.end());
  int64_t freed = 0;
  for (int level = 0; level < kPriorityLevels && queues[level]; ++level)
    if (levels[level])
      freed += queues[level]->FreeMatching([&](TYRNTile* t) {
        return IsCandidate(t) && !XOMRect(t->GetXOff(), t->GetYOff(), t->GetXSize(), t->GetYSize()).Overlaps(pixels) &&
               std::binary_search(below.begin(), below.end(), t->GetTileLayerRef());
      });
  SubMemFreed(freed);
  return freed;
}

void TYRNTileManager::Dump(FILE* file) const {
  TYRNMemoryManager::Dump(file);
  for (int level = 0; level < kPriorityLevels && queues[level]; ++level) queues[level]->Dump(file);
}
