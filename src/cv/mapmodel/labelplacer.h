// Places labels: one point shape per labelled source shape in the label
// layer, at a position and angle that the label manager's placers compute
// from the source geometry, each with its own style in the label table
// keyed by the label shape's id.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

class RSTAbstract;
struct ARTStyle_t;
struct GDBLayer_t;
struct GDBVertex;

// The label manager's point, line and area placers: each writes one
// vertex and an angle for a shape's vertices, answering 1 when it did.
class ZYQ_API LabelPlacerSet {
 public:
  virtual ~LabelPlacerSet() = default;
  virtual int PlacePoint(const GDBVertex* vertices, int count, GDBVertex* at, double* angle) = 0;
  virtual int PlaceLine(const GDBVertex* vertices, int count, GDBVertex* at, double* angle) = 0;
  virtual int PlaceArea(const GDBVertex* vertices, int count, int shapeId, GDBVertex* at, double* angle) = 0;
  // The parameters of a kind (0 points, 1 lines, 2 areas) changed: what
  // the placer worked out for them is out of date.
  virtual void Replace(int /*kind*/) {}
};

// The primary layer (the label layer) of a table-join file; installed by
// the table-join files when they start.
typedef GDBLayer_t* (*LabelPrimaryLayerFunc)(FILE* joinedFile);
ZYQ_API void LabelSetPrimaryLayerFunc(LabelPrimaryLayerFunc func);

class ZYQ_API LabelPlacer {
 public:
  LabelPlacer(LabelPlacerSet* placers, GDBLayer_t* sourceLayer) : placers(placers), sourceLayer(sourceLayer) {}
  LabelPlacer(const LabelPlacer&) = delete;
  LabelPlacer& operator=(const LabelPlacer&) = delete;
  virtual ~LabelPlacer() = default;

  // The integer of a field of a shape, -1 without layer, field or value.
  static int GetIntField(GDBLayer_t* layer, int shapeId, int field);
  // The label shape whose "SrcShapeId" is the source id, or -1.
  int FindLabelShape(int sourceId, FILE* joinedFile);
  int ComputePosition(int sourceId, GDBVertex* at, double* angle);
  void UpdatePosition(int labelId, FILE* joinedFile, int mode);
  void UpdateStyle(int labelId, RSTAbstract* rst, const ARTStyle_t* style);
  void UpdateOne(int labelId, FILE* joinedFile, RSTAbstract* rst, const ARTStyle_t* style, int mode);
  void UpdateAll(FILE* joinedFile, RSTAbstract* rst, const ARTStyle_t* style);
  // The new label shape id, or -1.
  int CreateLabel(int sourceId, GDBLayer_t* labelLayer, RSTAbstract* rst, ARTStyle_t* style);
  int LabelShapes(FILE* joinedFile, RSTAbstract* rst, ARTStyle_t* style, const int* sourceIds, int count, int mode,
                  int onlyCreate);
  int Refresh(FILE* joinedFile, RSTAbstract* rst, ARTStyle_t* style, const int* sourceIds, int count);

 private:
  LabelPlacerSet* placers;
  GDBLayer_t* sourceLayer;
};
