// Named regions: rectangles kept under a description on a map (in paper
// coordinates) or on a map area (in the area's georeferenced coordinates),
// saved with the project, that bring a viewer window back to them.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNMap;
class TYRNMapArea;
class TYRNViewWindow;

class ZYQ_API TYRNNamedRegion : public TYRNObject {
 public:
  ~TYRNNamedRegion() override;
  const char* GetClassName() const override { return "TYRNNamedRegion"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  int Deserialize(const PTNSubTree* instanceInfo) override;

  // Clamps the corners into the map or area and orders them, then stores
  // them.
  virtual void SetExtents(const GDBVertex* upperLeft, const GDBVertex* lowerRight) = 0;
  // Brings the window (none: the current project's) to the region; 0 when
  // nothing was shown, else what moving the cursor answered.
  virtual int ShowInView(TYRNViewWindow* window) = 0;

  // A null text changes nothing; any other is copied and announced, even
  // when it is the same.
  void SetDescription(const char* text);
  const char* GetDescription() const { return description; }
  // Stores the corners as given and announces the change.
  void StoreExtents(const GDBVertex* upperLeft, const GDBVertex* lowerRight);
  const GDBVertex& GetUpperLeft() const { return upperLeft; }
  const GDBVertex& GetLowerRight() const { return lowerRight; }

  TYRNMap* GetParentMap() const;
  TYRNMapArea* GetParentMapArea() const;
  // The object that holds the region's map (the project), or none.
  TYRNObject* GetMapParent() const;

 protected:
  TYRNNamedRegion(TYRNObject* parent, const char* className);

 private:
  char* description = nullptr;
  GDBVertex upperLeft{0, 0, 0};
  GDBVertex lowerRight{0, 0, 0};
};

class ZYQ_API TYRNMapNR : public TYRNNamedRegion {
 public:
  explicit TYRNMapNR(TYRNObject* parent);
  const char* GetClassName() const override { return "TYRNMapNR"; }
  void SetExtents(const GDBVertex* upperLeft, const GDBVertex* lowerRight) override;
  int ShowInView(TYRNViewWindow* window) override;
};

class ZYQ_API TYRNAreaNR : public TYRNNamedRegion {
 public:
  explicit TYRNAreaNR(TYRNObject* parent);
  const char* GetClassName() const override { return "TYRNAreaNR"; }
  void SetExtents(const GDBVertex* upperLeft, const GDBVertex* lowerRight) override;
  int ShowInView(TYRNViewWindow* window) override;
};

// Copies both corners out when both outputs are given.
ZYQ_API void GetExtentsPair(const TYRNNamedRegion* region, GDBVertex* upperLeft, GDBVertex* lowerRight);
// Zooms the window's view (none: the current project's window) to the
// paper rectangle of the upper-left (x1, y1) and lower-right (x2, y2)
// corners and centres the cursor in it; 0 when nothing was shown.
ZYQ_API int ShowPaperRectInView(double x1, double y1, double x2, double y2, TYRNViewWindow* window);

// The registry's restore functions: none unless the parent is a map (an
// area) and a subtree is given, or when the subtree cannot be read.
ZYQ_API TYRNObject* RestoreMapNR(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);
ZYQ_API TYRNObject* RestoreAreaNR(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);
// Registers both region classes with their restore functions.
ZYQ_API void RegisterNamedRegionClasses();
