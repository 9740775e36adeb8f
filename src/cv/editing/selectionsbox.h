// The box around every selected shape of a view's map, in paper units. The
// editing tools move, mirror, rotate and delete the selection through it:
// it previews the change on the selection objects, draws its outline and
// rotation centre in exclusive-or on the view's screen, hit-tests itself
// and records each applied change as one undo step.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/boundingbox.h"
#include "cv/mapmodel/deltas.h"
#include "platform/export/zyqapi.h"

class Mat3D;
class Selection;
class TYRNMap;
class TYRNMapVectorLayer;
class TYRNWUXView;

// What ApplyTransformation writes: with apply set the pending transforms
// are checked first and the box recomputed after; a given matrix replaces
// each selection's own; a set mode word makes undo restore the rotation
// centre.
struct SelectionTransform {
  int32_t apply = 1;
  const Mat3D* matrix = nullptr;
  int32_t mode = 0;
  double parameter = 0.0;
};

class ZYQ_API SelectionsBoundingBox : public DeltaStepOwner<TYRNUndo>, public BoundingBox {
 public:
  explicit SelectionsBoundingBox(TYRNWUXView* view);
  ~SelectionsBoundingBox() override;
  SelectionsBoundingBox(const SelectionsBoundingBox&) = delete;
  SelectionsBoundingBox& operator=(const SelectionsBoundingBox&) = delete;
  const char* GetClassName() const override { return "SelectionsBoundingBox"; }

  // ---- what is selected ----
  int CountSelected() const;
  int IsAnythingSelected() const;
  int CountLayersWithSelection() const;
  int AllSelectionEditable() const;

  // ---- the box ----
  void Recompute();
  int ComputeSelectionPaperBounds(GDBVertex* lower, GDBVertex* upper) const;
  // Device positions of the union's corners; 0 when nothing is selected.
  int GetDeviceBounds(GDBVertex* topLeft, GDBVertex* bottomRight) const;
  int GetShapePaperExtents(int layerId, int shapeId, GDBVertex* lower, GDBVertex* upper) const;
  void ExtendByLayerSelection(int layerId);
  void RefreshForShape(int layerId, int shapeId);
  // The selection of that layer changed.
  void UpdateLayer(int layerId);

  // ---- drawing, on the view's screen ----
  void ShowOutline();
  void HideOutline();
  void DrawCentreIfSelected();
  void SetOutlineEnabled(int on) { outlineEnabled = on; }
  int IsOutlineDrawn() const { return outlineDrawn; }

  // ---- rotation centre, in paper units ----
  void SetCentre(double x, double y);
  void SetCentreFromDevice(double x, double y);
  void ResetCentre();
  const GDBVertex& GetCentre() const { return centre; }

  // ---- hit tests, in device positions ----
  int IsNearBox(double x, double y) const;
  int HitSelection(double x, double y);

  // ---- transforms ----
  // Answers 0 when refused or clamped to nothing, 2 when the paper edge cut
  // the move, else 1.
  int MoveSelection(const GDBVertex& from, const GDBVertex& to, int reject);
  int MirrorSelection(const GDBVertex& point, int useGivenPoint, int axis);
  int RotateSelection(double angle);
  int RotateByDrag(const GDBVertex& start, const GDBVertex& current);
  int ApplyTransformation(const SelectionTransform& record);
  void ResetTransforms();
  // Deletes every selected shape of the map's writable layers as one undo
  // step under the label.
  void DeleteAllSelection(const char* label = "@DeletePressed:DeletePressed");
  void GetPendingMove(double* x, double* y) const {
    *x = pendingMove[0];
    *y = pendingMove[1];
  }
  int IsRotating() const { return rotating; }

 protected:
  void ReplayDelta(int kind, const Delta& delta) override;
  int CountsDeltas() const override { return 1; }

 private:
  TYRNMap* Map() const;
  void ForEachSelectedLayer(void (*visit)(TYRNMapVectorLayer*, Selection*, void*), void* data) const;
  int PaperToDevice(double px, double py, double* x, double* y) const;
  int DeviceToPaper(double x, double y, double* px, double* py) const;
  int ClampMove(double* dx, double* dy, int reject);
  int RefuseUnlessEditable(const char* operation);
  void DrawOutline();
  void DrawCentre();
  void MapCorners(const Mat3D& matrix);

  TYRNWUXView* view = nullptr;
  int32_t outlineEnabled = 1;
  int32_t outlineDrawn = 0;
  void* spare = nullptr;
  double pendingMove[2] = {0, 0};
  int32_t rotating = 0;
  GDBVertex centre{0, 0, 0};
};

// The box of the view; null when it has none.
ZYQ_API SelectionsBoundingBox* GetSelectionsBoundingBox(TYRNWUXView* view);
