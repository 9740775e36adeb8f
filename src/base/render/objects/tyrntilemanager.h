// The tile manager: owns the memory of every tile of every tile layer.
//
// It makes the tiles, keeps each in one of five priority queues (level 4
// freed first, level 0 last), counts their memory against the memory
// limits of the memory managers, and frees tiles when memory is needed (a
// second-chance sweep), around a region of interest, or when a layer goes
// away. A tile can be freed when it is not locked and not both modified
// and attached to a layer that is locked if modified; a modified valid
// tile writes itself back as it is freed.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnmemory.h"
#include "base/xom/linkedlist.h"

class TYRNTile;
class TYRNTileLayer;
class XOMArray;
class XOMRect;

// The tiles of one priority level, oldest first, with the position where
// the last sweep ended. The queue owns its tiles.
class ZYQ_API TYRNTileQueue : public TYRNObject {
 public:
  TYRNTileQueue(TYRNObject* parent, const char* name);
  ~TYRNTileQueue() override;

  const char* GetClassName() const override { return "TYRNTileQueue"; }
  void Dump(FILE* file) const override;

  void Append(TYRNTile* tile);
  int GetCount() const { return list.GetCount(); }
  // Frees candidates until target bytes are freed; answers the bytes.
  int64_t Sweep(int64_t target);

 private:
  friend class TYRNTileManager;
  // Frees every tile that the test selects; answers the bytes. The cursor
  // stays unless its tile is freed (it then goes to the first tile).
  template <class F>
  int64_t FreeMatching(F&& selects);

  // Unlinks and frees one tile; a sweep in progress keeps its place.
  int64_t FreeNode(XOMListNode* node);

  XOMLinkedList list;
  XOMListNode* cursor;
  // The node a running sweep visits next, kept valid across removals that
  // a write-back callback may cause.
  XOMListNode* sweepNext = nullptr;
};

// Makes and frees tiles for the manager, keeping some of those given up
// for the next tiles it makes.
class ZYQ_API TYRNDiscardedTilesQueue : public TYRNObject {
 public:
  TYRNDiscardedTilesQueue(TYRNObject* parent, const char* name);
  ~TYRNDiscardedTilesQueue() override;
  const char* GetClassName() const override { return "TYRNDiscardedTilesQueue"; }

  // Null when the tile's buffer cannot be had.
  TYRNTile* GetNewTile(TYRNTileLayer* layer, int column, int row);
  void DiscardTile(TYRNTile* tile);

 private:
  // Tiles given up, kept for reuse, the last one given up last; a plain
  // stack, so that keeping and taking a tile allocates nothing.
  std::vector<TYRNTile*> kept;
  int64_t keptBytes = 0;  // their buffers
};

class ZYQ_API TYRNTileManager : public TYRNMemoryManager {
 public:
  TYRNTileManager(TYRNObject* parent, const char* name, int64_t quota);
  ~TYRNTileManager() override;

  const char* GetClassName() const override { return "TYRNTileManager"; }
  void Dump(FILE* file) const override;
  // Stops being the default manager before the queues free their tiles.
  void DestroyRespond() override;
  // Frees old tiles so that bytes more fit under the total limit; a
  // negative request asks for everything this manager uses. Answers the
  // bytes freed, or the headroom when nothing needed freeing.
  int64_t DiscardOldMem(int64_t bytes) override;

  static const int kPriorityLevels = 5;

  // Makes the default manager; a second call is an error.
  static void InitializeTileManager();
  // Null before initialization and after the manager is gone.
  static TYRNTileManager* GetDefaultManager();

  int AddTileLayer(TYRNTileLayer* layer);
  TYRNTileLayer* GetTileLayer(int index) const;
  // Unregisters the layer and frees all its tiles; flag is not used.
  void RemoveTileLayer(TYRNTileLayer* layer, int flag);
  int GetNumTiles() const;
  // Counts the tile's memory, then queues it at the level (0 to 4).
  void AddTile(TYRNTile* tile, int level);
  TYRNTile* GetNewTile(TYRNTileLayer* layer, int column, int row);
  void DiscardTile(TYRNTile* tile);
  // Without a rectangle: frees all the layer's tiles. With one (layer
  // pixels): while the total is over the limit, frees level by level the
  // layer's candidate tiles that do not overlap it.
  void DiscardAroundRegion(TYRNTileLayer* layer, const XOMRect* region);
  // Frees, however much memory is free, the candidate tiles of the layers
  // below `owner` that do not overlap `pixels` (those layers' pixels): a
  // view that never comes back to a picture gives its tiles to the next
  // one instead of the system making fresh pages for it. Answers the bytes.
  int64_t DiscardOutside(const TYRNObject* owner, const XOMRect& pixels);

 private:
  static void DestroyDefaultManagerAtExit();

  XOMArray* layers;
  TYRNTileQueue** queues;
  TYRNDiscardedTilesQueue* discarded;
  // A write-back inside a sweep must not start another sweep.
  int sweeping = 0;

  ZYQ_LOCAL static TYRNTileManager* poDefaultManager;
};
