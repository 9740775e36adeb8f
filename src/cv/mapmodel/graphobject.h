// Graph objects: drawable paper decorations attached to a map or to one of
// its areas rather than to a layer (the layout guide, the layout grid,
// selection markers). The map's graph-object renderer draws them over the
// layers in priority order, handing each a converter from map coordinates
// to the pixels of the tile being drawn.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnvisitor.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNGeoref;
class TYRNViewLayer;
class XOMContainer;
class XOMEvent;
struct VDS_t;

// Turns coordinates of a view layer into device pixels of a tile whose
// corner is (x0, y0) in view pixels and whose height is h: device y grows
// upwards from the tile's bottom row. Every operation answers 1 on success.
class ZYQ_API ViewConverter {
 public:
  ViewConverter(double x0, double y0, double h, TYRNViewLayer* view) : x0(x0), y0(y0), h(h), view(view) {}
  virtual ~ViewConverter();
  // A null output is skipped.
  virtual int RasterToDevice(double x, double y, double* outX, double* outY);
  virtual int MapToRaster(double x, double y, double* outX, double* outY);
  virtual int RasterToMap(double x, double y, double* outX, double* outY);
  virtual int MapToDevice(double x, double y, double* outX, double* outY);
  // Georeferenced coordinates need a georeferencing: 0 here.
  virtual int GeorefToRaster(double x, double y, double* outX, double* outY);
  virtual int RasterToGeoref(double x, double y, double* outX, double* outY);
  virtual int GeorefToDevice(double x, double y, double* outX, double* outY);

 protected:
  double x0, y0, h;
  TYRNViewLayer* view;
};

// As above, with the georeferencing of an object placed in ground units.
class ZYQ_API GeorefViewConverter : public ViewConverter {
 public:
  GeorefViewConverter(double x0, double y0, double h, TYRNViewLayer* view, TYRNGeoref* georef)
      : ViewConverter(x0, y0, h, view), georef(georef) {}
  int GeorefToRaster(double x, double y, double* outX, double* outY) override;
  int RasterToGeoref(double x, double y, double* outX, double* outY) override;
  int GeorefToDevice(double x, double y, double* outX, double* outY) override;

 private:
  TYRNGeoref* georef;
};

class ZYQ_API TYRNGraphObject : public TYRNObject {
 public:
  TYRNGraphObject(TYRNObject* parent, const char* name);
  ~TYRNGraphObject() override;
  const char* GetClassName() const override { return "TYRNGraphObject"; }
  // "GOPriority" and "GODisplayable"; subclasses add their own keys.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  // Readies the object for drawing on a view layer (nothing in the base).
  virtual void Prepare(TYRNViewLayer* view);
  // Draws on the device: visible is the map rectangle being drawn (x, y,
  // width, height), transform places map coordinates on the device.
  virtual void Draw(VDS_t* device, const double* visible, ViewConverter* transform);
  // Tells JGOVisibilityChangedEvent when notify is set and the value
  // changes.
  virtual void SetDisplayable(int value, int notify);
  // The object's extents in map coordinates (x, y, width, height); all 0
  // when unknown, and such an object is drawn wherever anything is.
  virtual void GetBoundingBox(double* box) const;

  int GetDisplayable() const { return displayable; }
  int GetPriority() const { return priority; }
  void SetPriority(int value) { priority = value; }

  // 1 when some object of the container has a lower priority than the one
  // before it. The container is the caller's gift: it is destroyed.
  static int NeedsSorting(XOMContainer* container);
  // 1 when a sorts after b, else -1: graph objects by ascending priority
  // and before any other object. Never 0, so it is not an ordering: sorts
  // use PriorityLess.
  static int ComparePriority(TYRNObject* a, TYRNObject* b);
  // A strict weak ordering for stable sorts: by priority, graph objects
  // before other objects, ties keep their order.
  static bool PriorityLess(TYRNObject* a, TYRNObject* b);

 private:
  int priority = 0;
  int displayable = 1;
};

ZYQ_API TYRNObject* CreateGraphObject(TYRNObject* parent, const char* name, PTNSubTree* tree);

// The create function of a graph-object class: an object whose stored keys
// cannot be read is destroyed at once.
template <class Object>
TYRNObject* RestoreGraphObject(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* object = new Object(parent, name);
  if (object->Deserialize(tree)) return object;
  object->DestroyNow();
  return nullptr;
}

// Opens again, hidden, the hidden source file of each selectable map layer
// it visits, so that the layer's file entry stays open while the layer
// needs it: read-only when the entry serves one layer, else for writing.
class ZYQ_API ReopenHiddenFilesVisitor : public TYRNVisitor {
 public:
  int Test(const TYRNObject& object) override;
  int Visit(const TYRNObject& object) override;
};

// The classification tools register this on the destroy event of the
// object they tie the classification report to, with the report as the
// target: the object going takes the report's current-project callback on
// it along.
ZYQ_API void ClassificationReportTieDestroyedCB(XOMEvent* event);
