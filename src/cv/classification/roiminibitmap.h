// The training areas of a class: rectangles of the session file, each with
// a one-bit mask of the class's pixels inside it, filled lazily from the
// training channel and merged on demand into one region of interest of the
// hyperspectral library.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"
#include "spekra/hyroi.h"

class TYRNClassInfo;
class MiniBitmap;

// One training area: a bitmap region over its rectangle. Whoever grows the
// rectangle clears `filled`, so that the next fill rebuilds the bitmap at
// the new size.
class ZYQ_API ROIArea : public TYRNObject {
 public:
  // A null rectangle leaves the geometry at -1.
  ROIArea(MiniBitmap* owner, const XOMRect* rect);
  ~ROIArea() override;
  const char* GetClassName() const override { return "ROIArea"; }

  void GetBounds(int* x, int* y, int* width, int* height) const;
  XOMRect GetRect() const;
  // The bitmap, allocated empty when there is none.
  uint8_t* GetBits();
  // A fresh zeroed bitmap for the current rectangle.
  void AllocateBits();
  // 1, and the rectangle grown to cover both, when they share a pixel.
  int MergeIfOverlapping(const XOMRect& rect);
  int Contains(int x, int y) const;
  HYROI* GetRegion() { return region; }
  MiniBitmap* GetOwner() const { return owner; }

  int filled = 0;

 private:
  MiniBitmap* owner;
  HYROI* region;
};

class ZYQ_API MiniBitmap : public TYRNObject {
 public:
  explicit MiniBitmap(TYRNClassInfo* owner);
  ~MiniBitmap() override;
  const char* GetClassName() const override { return "MiniBitmap"; }

  // The area that overlaps the rectangle, grown to cover it and marked not
  // filled, or a new area with the rectangle.
  ROIArea* AddArea(const XOMRect& rect);
  // The first area that shares a pixel with the rectangle, its rectangle
  // grown to cover both (its filled flag untouched), or null.
  ROIArea* FindOverlappingArea(const XOMRect& rect);
  ROIArea* FindAreaAt(int x, int y);
  XOMArray& GetAreas() { return areas; }
  int GetAreaCount() const { return areaCount; }
  TYRNClassInfo* GetOwner() const { return owner; }
  // Reads the class's pixels of every area not yet filled from the channel.
  void Fill(FILE* fp, int channel);
  // A new bitmap region over all areas (the caller frees it with
  // HYFreeROI), or null when there is none.
  HYROI* GetConsolidatedROI();

 private:
  TYRNClassInfo* owner;
  XOMArray areas;
  int areaCount = 0;
};

// Clears from the region every pixel that is set in the bitmap segment.
ZYQ_API void ApplyMaskSegment(FILE* fp, HYROI* region, int bitmapSegment);
