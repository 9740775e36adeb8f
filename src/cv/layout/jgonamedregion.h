// The outline of a named region on the map: a red rectangle with a white
// one just inside it, drawn with the map's other graph objects. It follows
// its region: redrawn when the extent changes, gone with the region.
#pragma once

#include "cv/mapmodel/graphobject.h"
#include "platform/export/zyqapi.h"

class TYRNNamedRegion;
class XOMEvent;
struct GDBVertex;

class ZYQ_API JGONamedRegion : public TYRNGraphObject {
 public:
  // A child of the region's map or area; a region without parent gets an
  // outline that is attached to nothing and follows nothing.
  explicit JGONamedRegion(TYRNNamedRegion* region);
  ~JGONamedRegion() override;
  const char* GetClassName() const override { return "JGONamedRegion"; }
  void DestroyRespond() override;

  // The visible rectangle is not used: the outline is small and whole.
  void Draw(VDS_t* device, const double* visible, ViewConverter* transform) override;
  // The region's rectangle on the paper (x, y, width, height); all 0
  // without a region.
  void GetBoundingBox(double* box) const override;

  TYRNNamedRegion* GetRegion() const { return region; }

  static void RegionDestroyedCB(XOMEvent* event);
  static void RegionChangedCB(XOMEvent* event);

 private:
  void Unfollow();
  // The two corners in the paper's or the area's ground; false without a
  // region.
  bool Corners(GDBVertex* a, GDBVertex* b) const;

  TYRNNamedRegion* region = nullptr;
};
