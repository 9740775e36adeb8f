// The spatial overlay: two or more input layers cut against each other into one output layer of the points where
// their lines cross, the lines cut at those points, or the areas their outlines form, each output feature carrying
// the selected fields of the input features it comes from.
#pragma once

#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "platform/export/zyqapi.h"

class IntersectionList;
struct ShapePart;

// One carried-over field: where its value comes from and where it goes.
struct FieldTransferSpec {
  GDBLayer_t* layer = nullptr;  // the input layer that supplies the value
  int sourceField = -1;         // -1 for the shape id
  int type = GDB_FIELD_INTEGER;
  int outputField = -1;
  GDBField defaultValue{};  // owned
};

// One input as the overlay walks it.
struct OverlayInput {
  FILE* fp = nullptr;
  int channel = 0;
  GDBLayer_t* layer = nullptr;
  int kind = 0;  // GDBLayerType_e
  int selected = 0;
};

class ZYQ_API OverlaySpatial : public LayerOverlay {
 public:
  OverlaySpatial();
  ~OverlaySpatial() override;
  int OutputLayerSubType() override { return 0; }

 protected:
  int InitializeLayers() override;
  int Execute() override;

 private:
  struct PointCache;

  int SetLayerStuffs();
  int SetAttributeStuffs();
  // The next shape after the id with vertices left under the region and
  // mask, a copy the caller frees; null at the end.
  GDBShape* GetNextSelectShape(GDBLayer_t* layer, int selected, int after, int* id);
  void DisplayProgress(int* done, int total, double start, double span);
  int WalkTotal(const std::vector<int>& inputs);
  GDBShape* CreateNewOutputShape();
  void TransferFieldsValue(GDBShape* output, GDBLayer_t* layer, int id, const GDBShape* feature);
  void TransferFieldsValue(GDBShape* output, GDBLayer_t* layerA, int idA, const GDBShape* featureA, GDBLayer_t* layerB,
                           int idB, const GDBShape* featureB);
  // The layer whose lines an input offers: a topological area input's arcs.
  GDBLayer_t* LinesOf(const OverlayInput& input, GDBLayer_t** areas);

  int OverlayVecPoint(double start, double span);
  void FindNodesByLineOnLine(PointCache& cache, GDBLayer_t* layer, int id, const GDBShape* line, int k);
  void FindNodesCrossLines(PointCache& cache, GDBLayer_t* layerA, int idA, const GDBShape* shapeA, const ShapePart& a,
                           GDBLayer_t* layerB, int idB, const GDBShape* shapeB, const ShapePart& b, GDBLayer_t* areas);
  GDBShape* GetAreaUseArc(GDBLayer_t* areas, const GDBShape* arc, int* id);

  int OverlayVecLine(double start, double span);
  // Cuts every line part of the inputs at its crossings with the other
  // inputs into the target: output lines with their fields, or bare arcs.
  void CutInputs(const std::vector<int>& inputs, GDBLayer_t* target, bool arcs, double start, double span);
  void FindCrossByLineOnLine(IntersectionList& list, const ShapePart& part, int i, bool jBeforeI);
  void FindCrossByLineSegment(IntersectionList& list, const ShapePart& a, const ShapePart& b, bool aFirst);
  void MakeLineLayer(IntersectionList& list, GDBLayer_t* layer, const ShapePart& part, int id, const GDBShape* shape,
                     GDBLayer_t* target, bool arcs);

  int OverlayTopoArc(double start, double span);
  int OverlayTopoArea(GDBLayer_t* areaLayer, double start, double span);
  int OverlayVecPolygon1(double start, double span);
  void CopyAttFromOriginalLayer(GDBLayer_t* areas, double start, double span);
  int FindPointInsideArea(GDBLayer_t* areas, int id, double* x, double* y);
  GDBShape* FindAreaShapePointIn(const OverlayInput& input, double x, double y, int* id);

  std::vector<FieldTransferSpec> Transfers;
  std::vector<OverlayInput> Inputs;
  int InputCount = 0;
  double Tolerance = 1e-07;
  ProjInfo_t Projection{};
  GDBLayer_t* Output = nullptr;
};

// Removes from every shape of the layer each vertex equal in x and y to the
// one before it, writing back the shapes that changed.
ZYQ_API void DeleteDuplicateVertices(GDBLayer_t* layer);
