// The base of every overlay and modelling operation: its input layers, an
// optional mask and rectangular region, the output layer with the type
// and method a vector overlay builds it by, and a progress function. An
// operation is configured through the setters, run once with Run, which
// calls the stages the descendant supplies in a fixed order, and
// destroyed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

class ClippingToolKitMediator;
class GDBGMultiGeometry;
class GDBGRectangle;
class GDBRaster;
class TYRNGeoref;
struct GDBLayer_t;
struct GDBShape;

// The spatial overlay reads 0 as intersection, any other value as union.
typedef int32_t OverlayMethod;
enum { OVERLAY_INTERSECTION = 0, OVERLAY_UNION = 1 };

class ZYQ_API LayerOverlay {
 public:
  LayerOverlay();
  virtual ~LayerOverlay();
  // The masks, region geometries, clippers and the temporary mask file
  // belong to one overlay: nothing copies one.
  LayerOverlay(const LayerOverlay&) = delete;
  LayerOverlay& operator=(const LayerOverlay&) = delete;

  // Appends an input layer without attribute definitions.
  void SetLayer(FILE* fp, int type, int index, int selection);
  // The inputs become a copy of the list, definitions and all.
  void SetLayers(const std::vector<LayerDef>& layers);
  // File, kind and number; the output takes no selection and keeps its
  // attribute definitions.
  void SetOutput(FILE* fp, int type, int index);
  // All of it, the attribute definitions too.
  void SetOutput(const LayerDef& output);
  void SetProgress(IMPProgressFunc progress, void* data);
  // The mask: a bitmap, a raster channel or a vector segment; its
  // attribute definitions go with the second form. Each builds the mask's
  // geometry and its clipper (none for a mask that has no geometry or no
  // georeferencing); a raster channel becomes a temporary bitmap of the
  // cells it covers first.
  void SetMask(FILE* fp, int type, int index, int selection);
  void SetMask(const LayerDef& mask);
  // The region of interest: x to x + width, y to y + height in map units,
  // with its rectangle and the clipper on it.
  void SetRegion(double x, double y, double width, double height);
  void SetOverlayMethod(OverlayMethod method) { Method = method; }
  void SetOutputLayerType(GDBLayerType_e type) { OutLayerType = type; }

  // The stages in order, each only after the one before succeeded; 1 when
  // Terminate does, 0 at the first stage that fails (Terminate is not
  // called after a failed Execute). The stages report their own errors.
  int Run();

  // 1 when the two layers can be overlaid: one coordinate system, and for
  // two rasters of one kind the same pixel grid (sizes, extent and origin
  // within 2^-23 units).
  static int IsCompataible(LayerDef first, LayerDef second);

  const std::vector<LayerDef>& GetLayers() const { return Layers; }
  const LayerDef& GetOutput() const { return OutputDef; }

 protected:
  virtual int InitializeLayers() { return 1; }
  virtual int InitializeOperations() { return 1; }
  virtual int Execute() = 0;
  virtual int Terminate() { return 1; }
  virtual int OutputLayerSubType() = 0;
  // The layer kind code of the output.
  virtual int OutputLayerType() { return LAYERDEF_IMAGE; }

  // The region, widened to the extents of a vector mask when both can be
  // had (with no region set, the vertex limits whatever the mask).
  void GetMaskExtents(GDBVertex* lower, GDBVertex* upper);
  // Cuts the shape of the layer in place to the region, then to the mask;
  // a shape the region leaves empty stays empty.
  void GetUnderMaskVector(GDBLayer_t* layer, GDBShape* shape);
  // Moves the source's vertices and ring starts into the target, leaving
  // the source without them; 1, or 0 (and an empty target) when the
  // source has no vertices.
  int MoveShapeGeometry(GDBLayer_t* layer, GDBShape* target, GDBShape* source);
  // 1 when the shape of count vertices (ring starts as a counted list, or
  // null) lies under the region and the mask: it meets the region with a
  // segment (or is a point in it) and touches a mask area or cell.
  int IsUnderMask(int count, const GDBVertex* vertices, const int32_t* rings);
  // 1 when the cell at line and pixel of a raster with this georeferencing
  // lies under the mask.
  int IsUnderMask(int line, int pixel, TYRNGeoref* georef);

  LayerDef MaskDef;
  GDBGMultiGeometry* MaskGeometry = nullptr;
  GDBRaster* MaskRaster = nullptr;
  GDBGRectangle* RegionGeometry = nullptr;
  TYRNGeoref* MaskGeoref = nullptr;
  ClippingToolKitMediator* MaskClip = nullptr;
  FILE* MaskTempFile = nullptr;
  int MaskTempSegment = 0;
  LayerDef OutputDef;
  GDBLayerType_e OutLayerType = GDB_LTYPE_UNKNOWN;
  OverlayMethod Method = OVERLAY_INTERSECTION;
  ClippingToolKitMediator* RegionClip = nullptr;
  // No region is set while these are the vertex limits.
  GDBVertex RegionMin{-1e35, -1e35, -1e35};
  GDBVertex RegionMax{1e35, 1e35, 1e35};
  std::vector<LayerDef> Layers;
  IMPProgressFunc Progress = nullptr;
  void* ProgressData = nullptr;

 private:
  // Both initialising stages; 1 only when both succeed.
  int Initialize();
  void SetMaskClip();
  void ReleaseMaskClip();
  void GetMaskGeometry();
  TYRNGeoref* GetMaskGeoref();
  double GetMaskNoDataValue();
  int IsUnderVectorMask(int count, const GDBVertex* vertices, const int32_t* rings, const double box[4]);
  int IsUnderShapeMask(int count, const GDBVertex* vertices, const int32_t* rings, const double box[4],
                       GDBLayer_t* mask, const GDBShape* shape);
  int IsUnderRasterMask(int count, const GDBVertex* vertices, const double box[4]);

  std::string MaskTempName;
};
