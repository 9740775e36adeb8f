// The editing view of the selected shapes of one vector map layer. The
// selected ids live in the data layer's selection; this adds what editing
// needs on top: group-aware adding and removing, the bounds of the
// selection, the current shape, a pending move, rotation or flip that is
// previewed and then written into the shapes, a hit test and the green
// highlight drawn in a viewer.
#pragma once

#include <cstdint>

#include "base/gdb/vector/mat3d.h"
#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/boundingbox.h"
#include "platform/export/zyqapi.h"

class TYRNMapArea;
class TYRNMapVectorLayer;
class TYRNRasterView;
class XOMEvent;
class XOMEvObject;
struct GDBLayer_t;
struct VDS_t;

class ZYQ_API Selection : public TYRNObject {
 public:
  explicit Selection(TYRNMapVectorLayer* layer);
  ~Selection() override;
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  const char* GetClassName() const override { return "Selection"; }

  // ---- queries ----
  int GetCount() const;
  const int* GetShapeIds() const;
  // -1 for an index outside the selection.
  int GetShapeId(int index) const;
  int IndexOf(int id) const;
  int FindPointShape(int id) const;
  int FindTextShape(int id) const;
  int GetCurrentShape() const { return currentShape; }
  void GetBounds(double* first, double* third) const;
  const BoundingBox& GetBoundingBox() const { return bounds; }
  void GetMoveLimits(double* low, double* high) const;
  TYRNMapVectorLayer* GetLayer() const { return layer; }

  // ---- changing the selection (groups go in and out whole) ----
  void SetShapes(const int* ids, int n);
  void AddShapes(const int* ids, int n);
  int AddShapeGroup(int id);
  // Id -1 stands for the last selected shape; 0 when it is not selected.
  int RemoveShape(int id);
  void Clear();
  // A new array (the caller frees it) of the ids with every group member
  // of theirs once, in order.
  int* ExpandGroups(const int* ids, int n, int* count) const;

  // ---- pending transform, in paper units of the layer's area ----
  int Move(double paperDx, double paperDy);
  int Rotate(double paperX, double paperY, double geometryAngle, double attributeAngle);
  int RotateAbout(double x, double y, double geometryAngle, double attributeAngle);
  int FlipVertical(double paperX, double paperY);
  int FlipHorizontal(double paperX, double paperY);
  // A given matrix replaces the pending transform first. Writes every
  // selected shape; shapes the topology refuses keep their geometry, with
  // one warning for the whole apply.
  void ApplyTransformation(const Mat3D* matrix, int mirrored, double angle);
  void ResetTransform();
  int IsTransformInsideArea() const;
  const Mat3D& GetTotalTransform() const { return totalTransform; }
  double GetPendingRotation() const { return pendingRotation; }

  // ---- bounds ----
  void RecomputeBounds();
  void AddShapeToBounds(int id);
  void UpdateMoveLimits();
  void GetShapeExtents(int id, GDBVertex* min, GDBVertex* max) const;
  void ExtendBounds(const GDBVertex& min, const GDBVertex& max);

  // ---- hit test and highlight, in screen positions of the view ----
  int HitTest(TYRNRasterView* view, double x, double y);
  void Draw(TYRNRasterView* view);
  void SetHighlight(int on) { highlight = on; }
  int GetHighlight() const { return highlight; }

  void OnSelectionChanged(int id);

 private:
  GDBLayer_t* DataLayer() const;
  TYRNMapArea* Area() const;
  int PaperToLayer(double x, double y, GDBVertex* out) const;
  int LayerToPaper(const GDBVertex& point, double* x, double* y) const;
  int LayerToScreen(TYRNRasterView* view, const GDBVertex& point, double* x, double* y) const;
  int ScreenToLayer(TYRNRasterView* view, double x, double y, GDBVertex* out) const;
  void ResetBounds();
  int Flip(double sx, double sy, double paperX, double paperY);
  void UpdateCurrentShape(int id);
  // Answers 0 when the topology refused the new geometry.
  int ApplyToShape(int id);
  void HighlightShape(TYRNRasterView* view, VDS_t* device, int id);
  void HighlightFrame(TYRNRasterView* view, VDS_t* device, int id);
  void WatchData();
  void UnwatchData();
  static void DataSelectionCB(XOMEvent* event);
  static void LayerResetCB(XOMEvent* event);
  static void LayerParentCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);

  int32_t highlight = 1;
  TYRNMapVectorLayer* layer = nullptr;
  BoundingBox bounds;
  Mat3D stepTransform{1, 1};
  Mat3D totalTransform{1, 1};
  GDBVertex moveLimitLow{};
  GDBVertex moveLimitHigh{};
  double pendingRotation = 0.0;
  int32_t mirrored = 0;
  int32_t currentShape = -1;
  XOMEvObject* watchedData = nullptr;
};

// Installs what keeps the views' pictures of the selections in step: told
// of the layer whenever its selection changed. Null: nothing is told.
ZYQ_API void TYRNSetSelectionChangedHook(void (*changed)(TYRNMapVectorLayer* layer));
