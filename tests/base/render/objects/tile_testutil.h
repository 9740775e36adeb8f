// Helpers of the tile tests: a memory environment with a limit far above
// what a test uses, layers of a given size, an owner that fills tiles from
// a pattern and records write-backs, and a small background interface.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnmatrix.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/containers.h"

namespace tiletest {

// Each test runs under a limit far above what it uses and leaves the limit
// as it found it; SetHeadroom puts the limit a given number of bytes above
// what is in use now.
class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    manager = TYRNTileManager::GetDefaultManager();
    saved = TYRNMemoryManager::GetTotalMemLimit();
    savedQuota = manager->GetMemQuota();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 50, 1);
    // Only the tile manager's own rules free tiles in these tests, not the
    // limit enforcement of managers over their quota.
    manager->SetMemQuota(int64_t{1} << 50);
  }
  void TearDown() override {
    for (TYRNObject* o : owned)
      if (GetTYRNRegistry()->Verify(o, nullptr)) o->DestroyNow();
    TYRNMemoryManager::SetTotalMemLimit(saved, 1);
    manager->SetMemQuota(savedQuota);
  }
  // The total limit this many bytes above what the tiles use now (other
  // managers' memory aside).
  void SetLimitAboveTiles(int64_t bytes) { TYRNMemoryManager::SetTotalMemLimit(manager->GetMemUsed() + bytes, 1); }
  // Square tiles unless a tile height is given.
  TYRNTileLayer* MakeLayer(double width, double height, int type = 1, int tile = 127, int priority = 3,
                           int lockedIfModified = 0, const char* name = "Layer", int tileHeight = 0) {
    TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
    g->SetXYSize(width, height);
    TYRNTileLayer* layer =
        new TYRNTileLayer(nullptr, name, g, type, priority, lockedIfModified, tile, tileHeight ? tileHeight : tile);
    g->DestroyNow();
    owned.push_back(layer);
    return layer;
  }

  TYRNTileManager* manager = nullptr;
  int64_t saved = 0;
  int64_t savedQuota = 0;
  std::vector<TYRNObject*> owned;
};

// Answers a layer's data events: every invalid tile of a region gets the
// pattern's value at each of its pixels (layer coordinates), a full mask
// and becomes valid. Records the regions asked for and the tiles written
// back.
struct Owner {
  explicit Owner(TYRNTileLayer* layer) : layer(layer) {
    layer->AddCallback(JDataFetchEvent::Code, OnFetch, EvImmediate, nullptr, this);
    layer->AddCallback(JCommitTileEvent::Code, OnCommit, EvImmediate, nullptr, this);
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() {
    if (GetTYRNRegistry()->Verify(layer, nullptr)) layer->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  }

  static void OnFetch(XOMEvent* e) {
    Owner* self = static_cast<Owner*>(e->GetUserData());
    TYRNTileRegion* region = static_cast<JDataFetchEvent*>(e)->region;
    self->regions.push_back(region->GetNumCols() * region->GetNumRows());
    if (self->fill) self->Fill(region);
  }
  static void OnCommit(XOMEvent* e) {
    Owner* self = static_cast<Owner*>(e->GetUserData());
    TYRNTile* tile = static_cast<JCommitTileEvent*>(e)->tile;
    Commit c{tile->GetCol(), tile->GetRow(),
             self->layer->GetTileMatrixRef()->Get(tile->GetCol(), tile->GetRow()) == tile,
             tile->GetValue(0, 0, nullptr)};
    self->commits.push_back(c);
    if (self->onCommit) self->onCommit(tile);
    tile->SetModified(0, nullptr);
  }

  void Fill(TYRNTileRegion* region) {
    const XOMArray* tiles = region->GetTilesRef();
    XOMIter it;
    for (XOMObject* o = it.Start(tiles); o; o = it.Next()) {
      TYRNTile* tile = static_cast<TYRNTile*>(o);
      if (tile->IsValid()) continue;
      unsigned char* data = tile->GetDataRef();
      for (int y = 0; y < tile->GetYSize(); ++y)
        for (int x = 0; x < tile->GetXSize(); ++x)
          TYRNStoreSample(data, tile->GetDataType(), int64_t{y} * tile->GetXSize() + x,
                          pattern(tile->GetXOff() + x, tile->GetYOff() + y));
      tile->SetMaskByBGValue(0);
      tile->SetValid(1);
      ++filled;
    }
  }

  struct Commit {
    int col;
    int row;
    bool stillInGrid;
    double firstValue;
  };

  TYRNTileLayer* layer;
  bool fill = true;
  int filled = 0;
  std::vector<int> regions;
  std::vector<Commit> commits;
  std::function<void(TYRNTile*)> onCommit;
  std::function<double(int, int)> pattern = [](int x, int y) { return (x + 3 * y) % 251; };
};

// A background interface: a no-data value and a set of transparent values.
class Background : public TransparencyNoDataValueIF {
 public:
  Background(double noData, std::set<double> transparent) : noData(noData), transparent(std::move(transparent)) {}
  int IsValidTransparent() const override { return !transparent.empty(); }
  int IsValidTransparent(double) const override { return 1; }
  int IsTransparent(double v) const override { return transparent.count(v) ? 1 : 0; }
  int IsTransparent(float v) const override { return IsTransparent(static_cast<double>(v)); }
  int IsTransparent(short v) const override { return IsTransparent(static_cast<double>(v)); }
  int IsTransparent(unsigned short v) const override { return IsTransparent(static_cast<double>(v)); }
  int IsTransparent(unsigned char v) const override { return IsTransparent(static_cast<double>(v)); }
  int GetDataType() const override { return 1; }
  double GetMin() const override { return 0; }
  double GetMax() const override { return 255; }
  std::vector<double>* GetTransparentVector() const override {
    return new std::vector<double>(transparent.begin(), transparent.end());
  }
  int IsValidNoDataValue() const override { return 1; }
  double GetNoDataValue() const override { return noData; }
  int IsNoDataValue(double v) const override { return v == noData; }

 private:
  double noData;
  std::set<double> transparent;
};

// Codes of the events an object sends while watched, in order.
struct Codes {
  std::vector<int> codes;
  std::vector<XOMRect> rects;
  XOMEvObject* watched = nullptr;
  // Objects of the tree may be gone when the record ends; others (the
  // progress monitor) outlive it.
  bool inTree = false;
  explicit Codes(XOMEvObject* o) : watched(o), inTree(GetTYRNRegistry()->Verify(o, nullptr)) {
    o->AddCallback(-1, Record, EvImmediate, nullptr, this);
  }
  Codes(const Codes&) = delete;
  Codes& operator=(const Codes&) = delete;
  ~Codes() {
    if (!inTree || GetTYRNRegistry()->Verify(watched, nullptr))
      watched->RemoveCallback(-1, Record, EvAny, nullptr, this);
  }
  static void Record(XOMEvent* e) {
    Codes* self = static_cast<Codes*>(e->GetUserData());
    self->codes.push_back(e->GetCode());
    if (auto* r = dynamic_cast<XOMRectEvent*>(e)) self->rects.push_back(r->rect);
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
};

inline std::string RectText(const XOMRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

}  // namespace tiletest
