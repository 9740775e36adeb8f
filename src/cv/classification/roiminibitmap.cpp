// Training areas and their masks: adding and merging overlapping rectangles, filling the bits from the
// training channel, the consolidated region of interest, and applying a bitmap segment as a mask.
#include "cv/classification/roiminibitmap.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/classification/classinfo.h"

namespace {

// Releases a region list whose bitmaps belong to the areas, also when a
// failure unwinds through: the pointers are cleared first.
struct BorrowedList {
  HYROI* list = nullptr;
  // Raised only after HYAddROI has succeeded, so the destructor walks just the entries that the
  // list really has.
  int count = 0;
  ~BorrowedList() {
    for (int i = 0; i < count; ++i) list[i].pbyBitmap = nullptr;
    HYFreeROIList(list, count);
  }
};

XOMRect Cover(const XOMRect& a, const XOMRect& b) {
  XOMRect r(a);
  r.Grow(b);
  return r;
}

}  // namespace

// ---- ROIArea ----

ROIArea::ROIArea(MiniBitmap* owner, const XOMRect* rect) : TYRNObject(owner, "ROIArea"), owner(owner) {
  mcRegisterTYRNClass("ROIArea", "TYRNObject", nullptr);
  region = HYCreateROI();
  region->eROIType = HY_ROI_BITMAP;
  // The area owns the region for its whole life; the destructor frees it together with its bitmap.
  if (rect) {
    region->nXOff = rect->x;
    region->nYOff = rect->y;
    region->nXSize = rect->width;
    region->nYSize = rect->height;
  }
}

ROIArea::~ROIArea() { HYFreeROI(region); }

void ROIArea::GetBounds(int* x, int* y, int* width, int* height) const {
  if (x) *x = region->nXOff;
  if (y) *y = region->nYOff;
  if (width) *width = region->nXSize;
  if (height) *height = region->nYSize;
}

XOMRect ROIArea::GetRect() const { return XOMRect(region->nXOff, region->nYOff, region->nXSize, region->nYSize); }

uint8_t* ROIArea::GetBits() {
  if (!region->pbyBitmap) AllocateBits();
  return region->pbyBitmap;
}

void ROIArea::AllocateBits() { HYAllocROIBitmap(region); }

int ROIArea::MergeIfOverlapping(const XOMRect& rect) {
  XOMRect own = GetRect();
  // An area without extent, such as one made from a null rectangle, merges with nothing.
  if (own.width <= 0 || own.height <= 0 || !own.Overlaps(rect)) return 0;
  XOMRect both = Cover(own, rect);
  // Only the geometry changes here. A bitmap allocated earlier still has the old size until
  // AllocateBits runs again, which Fill does once `filled` is cleared.
  region->nXOff = both.x;
  region->nYOff = both.y;
  region->nXSize = both.width;
  region->nYSize = both.height;
  return 1;
}

int ROIArea::Contains(int x, int y) const { return GetRect().Contains(x, y); }

// ---- MiniBitmap ----

MiniBitmap::MiniBitmap(TYRNClassInfo* owner) : TYRNObject(owner, "MiniBitmap"), owner(owner) {
  mcRegisterTYRNClass("MiniBitmap", "TYRNObject", nullptr);
}

MiniBitmap::~MiniBitmap() = default;

// The search is not read-only: MergeIfOverlapping has already grown the area that is returned. The
// first match ends it, so one call grows at most one area.
ROIArea* MiniBitmap::FindOverlappingArea(const XOMRect& rect) {
  areas.Pack();
  for (int i = 0; i < areas.GetCount(); ++i) {
    auto* area = static_cast<ROIArea*>(areas[i]);
    if (area->MergeIfOverlapping(rect)) return area;
  }
  return nullptr;
}

ROIArea* MiniBitmap::AddArea(const XOMRect& rect) {
  if (ROIArea* grown = FindOverlappingArea(rect)) {
    grown->filled = 0;
    return grown;
  }
  auto* area = new ROIArea(this, &rect);
  areas.Add(area);
  // Counts rectangles that became areas of their own; one merged into an existing area leaves the
  // count alone.
  ++areaCount;
  return area;
}

ROIArea* MiniBitmap::FindAreaAt(int x, int y) {
  areas.Pack();
  for (int i = 0; i < areas.GetCount(); ++i) {
    auto* area = static_cast<ROIArea*>(areas[i]);
    if (area->Contains(x, y)) return area;
  }
  return nullptr;
}

void MiniBitmap::Fill(FILE* fp, int channel) {
  areas.Pack();
  // Without an owning class, pixels of value 0 are the ones marked.
  int value = owner ? owner->GetValue() : 0;
  for (int i = 0; i < areas.GetCount(); ++i) {
    auto* area = static_cast<ROIArea*>(areas[i]);
    if (area->filled) continue;
    // Allocated anew even if a bitmap exists, because the rectangle may have grown since the last
    // fill.
    area->AllocateBits();
    HYROI* region = area->GetRegion();
    int width = region->nXSize, height = region->nYSize;
    if (width > 0 && height > 0) {
      std::vector<int32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
      GDBIntChanIO(fp, 0, region->nXOff, region->nYOff, width, height, pixels.data(), width, height, 1, &channel);
      for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
          // The pixels lie row after row: in an area 10 wide, column 3 of row 2 is element 23. Bit
          // positions count from the area's corner, not the raster's.
          if (pixels[static_cast<size_t>(r) * width + c] == value)
            HYSetROIBit(region, c, r);
          else
            HYClrROIBit(region, c, r);
        }
    }
    // Set for areas without extent too. The flag does not record the channel, so a filled area is
    // not read again until someone clears it.
    area->filled = 1;
  }
}

HYROI* MiniBitmap::GetConsolidatedROI() {
  areas.Pack();
  int count = areas.GetCount();
  if (count == 0) return nullptr;
  BorrowedList list;
  for (int i = 0; i < count; ++i) {
    auto* area = static_cast<ROIArea*>(areas[i]);
    // The result goes into a separate variable first: on failure the guard still holds the old
    // list and releases it.
    HYROI* grown = HYAddROI(list.list, i);
    if (!grown) return nullptr;
    list.list = grown;
    list.count = i + 1;
    const HYROI* own = area->GetRegion();
    HYROI& entry = list.list[i];
    entry.eROIType = HY_ROI_BITMAP;
    entry.nXOff = own->nXOff;
    entry.nYOff = own->nYOff;
    entry.nXSize = own->nXSize;
    entry.nYSize = own->nYSize;
    // Borrowed from the area, and allocated empty if it was never filled.
    entry.pbyBitmap = area->GetBits();
    entry.nBitmapSeg = own->nBitmapSeg;
  }
  // The merged region is built before the guard's destructor runs, so the borrowed bitmaps are
  // still in place while they are read.
  return HYConsolidateROIs(list.list, list.count, nullptr);
}

void ApplyMaskSegment(FILE* fp, HYROI* region, int bitmapSegment) {
  if (!region || !region->pbyBitmap || region->nXSize <= 0 || region->nYSize <= 0) return;
  int width = region->nXSize, height = region->nYSize;
  std::vector<uint8_t> mask(static_cast<size_t>(HYROIBitmapBytes(width, height)));
  GDBBitmapIO(fp, 0, bitmapSegment, region->nXOff, region->nYOff, width, height, mask.data(), width, height);
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      // Bits run on from row to row without padding, highest bit first: with width 10, column 3 of
      // row 1 is bit 13, which is byte 1 tested with 0x04.
      int64_t bit = static_cast<int64_t>(r) * width + c;
      if (mask[bit / 8] & (0x80u >> (bit % 8))) HYClrROIBit(region, c, r);
    }
}
