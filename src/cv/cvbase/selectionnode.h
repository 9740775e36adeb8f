// The node that follows the single selected vector shape of a map and
// draws its vertex markers on the view that is active at the moment.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/gdb/vector/mat3d.h"
#include "base/xom/events.h"
#include "cv/cvbase/boundingbox.h"

class TYRNObject;
class TYRNMapVectorLayer;

class ZYQ_API SelectionNode : public XOMEvObject {
 public:
  // Needs the application object; it follows the application's current
  // view from now on.
  SelectionNode();
  ~SelectionNode() override;
  const char* GetClassName() const override { return "SelectionNode"; }

  // Takes the view (or none) and follows its destruction.
  void SetView(TYRNObject* view);
  TYRNObject* GetView() const { return view; }

  int32_t GetHighlighting() const { return highlighting; }
  int32_t GetShowVertices() const { return showVertices; }
  int32_t GetTracking() const { return tracking; }
  TYRNMapVectorLayer* GetLayer() const { return layer; }
  int32_t GetShapeId() const { return shapeId; }
  int32_t GetRingSlotCount() const { return ringSlotCount; }
  void* GetRingSlot(int index) const { return index >= 0 && index < ringSlotCount ? nodeRings[index] : nullptr; }
  const BoundingBox& GetBounds() const { return bounds; }
  const Mat3D& GetStepTransform() const { return stepTransform; }
  const Mat3D& GetPendingTransform() const { return pendingTransform; }
  const GDBVertex& GetLowerOffset() const { return lowerOffset; }
  const GDBVertex& GetUpperOffset() const { return upperOffset; }

  static void CurrentViewChangedCB(XOMEvent* event);
  static void ViewDestroyedCB(XOMEvent* event);

 private:
  int32_t highlighting = 0;
  int32_t showVertices = 0;
  int32_t tracking = 1;
  TYRNMapVectorLayer* layer = nullptr;
  int32_t shapeId = -1;
  void** nodeRings = nullptr;
  int32_t ringSlotCount = 0;
  BoundingBox bounds;
  Mat3D stepTransform{1, 1};
  Mat3D pendingTransform{1, 1};
  GDBVertex lowerOffset{};
  GDBVertex upperOffset{};
  TYRNObject* view = nullptr;
  void* shapeLayerHandle = nullptr;
  void* shape = nullptr;
  void* shapeBuffer = nullptr;
};
