// The base of the main program's map: towards the rendering library, the
// owner of view layers. Raster views ask it for a view layer of a raster
// size; it reuses a matching one or has the derived map create one, and
// keeps each in one of two lists: locked (in use by a view) or unlocked
// (kept for a return to that resolution). When memory runs short it frees
// the unlocked view layers first, then has the tile manager discard the
// locked ones' tiles outside their views' viewports.
#pragma once

#include "platform/export/zyqapi.h"

#include <vector>

#include "base/render/objects/tyrnundo.h"

class TYRNViewLayer;

class ZYQ_API TYRNAbstractMap : public TYRNUndo {
 public:
  TYRNAbstractMap();
  ~TYRNAbstractMap() override;
  TYRNAbstractMap(const TYRNAbstractMap&) = delete;
  TYRNAbstractMap& operator=(const TYRNAbstractMap&) = delete;
  const char* GetClassName() const override { return "TYRNAbstractMap"; }
  void DestroyRespond() override;

  virtual TYRNViewLayer* CreateViewLayer(TYRNObject* view, XOMEvObject* area, double xSize, double ySize,
                                         int printMode) = 0;
  // The map's extent in map units.
  virtual double GetXSize() = 0;
  virtual double GetYSize() = 0;
  // A view layer of this view, area and raster size (a y size of 0 matches
  // any), made when there is none; locked once more either way.
  virtual TYRNViewLayer* FindViewLayer(TYRNObject* view, void* area, double xSize, double ySize);
  virtual void DestroyViewLayers();

  int Lock(TYRNViewLayer* layer);
  int Unlock(TYRNViewLayer* layer);
  int IsLocked(TYRNViewLayer* layer);
  int IsTileCachingOn() const { return tileCaching; }
  void SetTileCaching(int on) { tileCaching = on; }
  int Contains(double x, double y);

  const std::vector<TYRNViewLayer*>& GetLockedViewLayers() const { return locked; }
  const std::vector<TYRNViewLayer*>& GetUnlockedViewLayers() const { return unlocked; }

 protected:
  void AddToPriorityQueue(TYRNViewLayer* layer);
  void FreeUpOldResoultionView();

 public:
  static void FreeUpOldResoultionViewCB(XOMEvent* event);
  static void QueueLayerDestroyedCB(XOMEvent* event);

 private:
  void RemoveManagerCallback();

  int tileCaching = 0;
  std::vector<TYRNViewLayer*> locked;
  std::vector<TYRNViewLayer*> unlocked;
};
