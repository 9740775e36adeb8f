// Label placement: the anchor point and angle of each label of a point,
// line or area shape, from the user's offsets on paper and, for lines, the
// position above or below the line and the alignment along it.
#pragma once

#include "platform/export/zyqapi.h"

class LabelPlacerSet;
class LabelStyleDesc;
class TYRNLabelManager;
class TYRNMapVectorLayer;
struct GDBLayer_t;
struct GDBVertex;

// What the three placement objects share: the settings of their kind (0
// points, 1 lines, 2 areas) from the label manager, the ground extents of
// the source layer's area and the offsets in map units.
class ZYQ_API TYRNLabelPlacement {
 public:
  TYRNLabelPlacement(TYRNLabelManager* owner, int kind) : owner(owner), kind(kind) {}
  virtual ~TYRNLabelPlacement() = default;
  TYRNLabelPlacement(const TYRNLabelPlacement&) = delete;
  TYRNLabelPlacement& operator=(const TYRNLabelPlacement&) = delete;

  virtual LabelStyleDesc* GetSettings();
  // Each answers 1 when it wrote the anchor; the angle is written only for
  // an anchor inside the area's extents.
  virtual int PlaceArea(const GDBVertex*, GDBVertex*, int, double*, int) { return 0; }
  virtual int Place(const GDBVertex*, GDBVertex*, int, double*) { return 0; }
  virtual void Refresh();
  // Paper millimetres to map units at the area's scale, in place.
  virtual void ConvertOffsets(LabelStyleDesc* settings, double* x, double* y);
  virtual double LabelAngle(const GDBVertex*, int) { return 0.0; }
  int IsInsideArea(const GDBVertex& point) const;
  virtual void ReadAreaExtents(LabelStyleDesc* settings);
  TYRNMapVectorLayer* GetSourceLayer() const;

  // The state Refresh reads, set directly.
  void SetExtents(double x0, double y0, double x1, double y1);
  void SetOffsets(double x, double y) {
    offsetX = x;
    offsetY = y;
  }

 protected:
  TYRNLabelManager* owner;
  int kind;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0, centreX = 0.0;
  double offsetX = 0.0, offsetY = 0.0;
};

class ZYQ_API TYRNPointLabelPlacement : public TYRNLabelPlacement {
 public:
  explicit TYRNPointLabelPlacement(TYRNLabelManager* owner) : TYRNLabelPlacement(owner, 0) { Refresh(); }
  int Place(const GDBVertex* vertices, GDBVertex* at, int count, double* angle) override;
};

class ZYQ_API TYRNLineLabelPlacement : public TYRNLabelPlacement {
 public:
  explicit TYRNLineLabelPlacement(TYRNLabelManager* owner) : TYRNLabelPlacement(owner, 1) { Refresh(); }
  int Place(const GDBVertex* vertices, GDBVertex* at, int count, double* angle) override;
  void Refresh() override;
  double LabelAngle(const GDBVertex* vertices, int count) override;
  // 0 above, 1 below; 0 left end, 1 middle, 2 right end; the text height
  // in map units.
  void SetLine(int where, int along, double height) {
    position = where;
    alignment = along;
    textHeight = height;
  }

 private:
  // The segment the label follows and its direction code; -1 for none.
  int ChooseSegment(const GDBVertex* vertices, int count);
  void Reset();

  int position = 0;
  int alignment = 0;
  double textHeight = 0.0;
  int direction = 9;
  double segmentAngle = 0.0;
  int angleValid = 0;
  int middleSegment = -1;
};

class ZYQ_API TYRNAreaLabelPlacement : public TYRNLabelPlacement {
 public:
  explicit TYRNAreaLabelPlacement(TYRNLabelManager* owner) : TYRNLabelPlacement(owner, 2) { Refresh(); }
  int PlaceArea(const GDBVertex* vertices, GDBVertex* at, int count, double* angle, int shapeId) override;
  void Refresh() override;
  void SetVectorLayer(GDBLayer_t* layer) { vectorLayer = layer; }

 private:
  GDBLayer_t* vectorLayer = nullptr;
};

// The placers of a label manager's source for the geometry classes (1
// points, 2 lines, 4 areas), which the manager deletes.
ZYQ_API LabelPlacerSet* TYRNCreateLabelPlacers(TYRNLabelManager* manager, GDBLayer_t* source, int classes);
// Fills the label manager's placer hook, keeping its other entries.
ZYQ_API void TYRNInstallLabelPlacement();
