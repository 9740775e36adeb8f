// Shape statistics by polygon: the polygon, length and value blocks that
// run the shape-over-image overlay over a polygon raster and a DEM or an
// image, and the record that selects what they write.
#include "base/raster/ovrpoly.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

// Collects statistics of vector shapes against a polygon raster and saves them as attributes, in
// up to three independent blocks. The caller creates a record, fills in files, channels and the
// names of the wanted attributes, passes it to one of the two overlay functions and destroys it.
// Both go through Trapped into Run, where a null name means that output is not wanted. The blocks
// share one overlay object, so each one clears its statistics, runs its overlay, sets its names
// and saves before the next begins.
RasterPolyOverlayParams* CreateRasterPolyOverlayParams() {
  auto* p = static_cast<RasterPolyOverlayParams*>(std::calloc(1, sizeof(RasterPolyOverlayParams)));
  p->Version = 1;
  p->Size = static_cast<int16_t>(sizeof(RasterPolyOverlayParams));
  // The zeroed memory already leaves names, sources and files null, which Run reads as not wanted
  // or as the end of the layers; segments and channels start at -1 instead.
  for (int32_t& segment : p->VecSegments) segment = -1;
  p->ImageChannel = p->PolyChannel = p->ExtraChannel = -1;
  p->CreateAttributes = 1;
  return p;
}

// Takes the pointer by reference so that the caller's own copy becomes null and a repeated call
// does nothing. The strings and files the record points to are not released.
void DestroyRasterPolyOverlayParams(RasterPolyOverlayParams*& params) {
  std::free(params);
  params = nullptr;
}

namespace {

// The shape's value of the attribute; 0 with a warning when its layer has
// no such field.
double ShapeAttribute(const OVRShapeObj& shape, const char* name) {
  const int field = GDBGetFieldIndex(shape.layer, name);
  // Run asks once per shape, so a missing field repeats this warning for each shape of the layer.
  if (field < 0) {
    IMPError(3, IMP_WARNING, "Attribute '%s' does not exist, assumeing value of 0.0.\n", name);
    return 0.0;
  }
  return GDBGetValue(shape.layer, shape.shapeId, field);
}

// Marks each pixel a shape walks over in the burn raster.
int Burn(OVRShapeSegmentObj* segment, int pixel, int line, double*, double*) {
  // Run stores the burn raster in the owning shape's filterData; without one nothing is marked.
  // The result is 1 either way.
  if (auto* burn = static_cast<RATProcessingImage*>(segment->owner->filterData)) burn->SetValue(pixel, line, 254);
  return 1;
}

// Returns 1 when every requested block was saved. A failed save ends it with 0 at once, and
// attributes saved by earlier blocks remain.
int Run(const RasterPolyOverlayParams& params, bool dem) {
  OVRShapeImageOverlayObj overlay(
      nullptr, dem ? "OverlayDEMOnShapes OVRShapeImageOverlayObj" : "OverlayRasterOnShapes OVRShapeImageOverlayObj");
  overlay.SetProgress(params.Progress, params.ProgressData);
  overlay.spare = params.ProgressOption;
  RATPolygon polygons(params.PolyFile, params.PolyChannel, nullptr, "Overlay Polygon", 900);
  polygons.noWriteBack = 1;
  ProjInfo_t projection{};
  polygons.GetProjection(projection);
  std::unique_ptr<RATNeighbor> image;
  if (dem) {
    image = std::make_unique<RATNeighbor>(params.ImageFile, params.ImageChannel, 0, RAT_BUFFER_LINES, 900, nullptr,
                                          "oOverlayImage");
    image->noWriteBack = 1;
  }
  // The first null file ends the list: with slots 0 and 2 filled and slot 1 null, only slot 0 is
  // used. The shapes must be added before the loop below that hands each one its filter.
  for (int k = 0; k < kOVRMaxLayers && params.VecFiles[k]; ++k)
    overlay.AddShapeSegment(GDBGetLayer(params.VecFiles[k], params.VecSegments[k]), projection);

  std::unique_ptr<RATProcessingImage> burn;
  FILE* burnFile = nullptr;
  if (!dem) {
    burnFile = CreateRaster(polygons.ChanXSize(), polygons.ChanYSize(), polygons.PixelXSize(), polygons.PixelYSize(), 1,
                            "VectorBurn.zyq");
    burn = std::make_unique<RATProcessingImage>(burnFile, 1, 0, RAT_BUFFER_LINES, 900, nullptr, "VectorBurn");
    burn->FillTheImage(0);
    for (auto& shape : overlay.shapes) {
      // The shapes only borrow the burn raster, so it has to outlive the last overlay.
      shape->pixelFilter = Burn;
      shape->filterData = burn.get();
    }
  }
  // The burn raster reaches its file when it goes, before the file closes.
  struct CloseBurn {
    // This member refers to the burn raster, not to the overlay image of Run. Being declared after
    // burn, the object is destroyed before it on every return; in the DEM case both members are
    // null and nothing happens.
    std::unique_ptr<RATProcessingImage>& image;
    FILE* file;
    ~CloseBurn() {
      image.reset();
      if (file) GDBClose(file);
    }
  } closeBurn{burn, burnFile};

  bool polyValueDone = false, lengthValueDone = false;
  if (params.PixelCountName || params.ShapeCountName || params.PolyValueName) {
    // Statistics and names are both reset in this block, so that neither counts nor attribute
    // names from another block get into the save.
    overlay.DestroyStats();
    overlay.OverlayPolygons(polygons);
    overlay.ResetAttributeNames();
    overlay.pixelCountName = params.PixelCountName;
    overlay.countName = params.ShapeCountName;
    if (params.PolyValueName) {
      for (auto& shape : overlay.shapes) {
        const double value = params.PolyValueSource ? ShapeAttribute(*shape, params.PolyValueSource) : 0.0;
        for (auto& [key, stats] : shape->stats) stats->miscValue = value;
      }
      overlay.miscName = params.PolyValueName;
    }
    if (!overlay.SaveToPolyAttributes(polygons, params.CreateAttributes, 0, 1)) return 0;
    polyValueDone = true;
  }
  if (params.LengthValueName || params.LengthName) {
    std::unique_ptr<RATDistance> distance;
    const RATImage& grid = dem ? static_cast<const RATImage&>(*image) : polygons;
    if (dem)
      distance = std::make_unique<RATDEMDistance>(*image, nullptr, "RATDEMDistance1");
    else
      distance = std::make_unique<RATPlanimetricDistance>(polygons, nullptr, "poRATDistance");
    // With every cell worth 1, weighting by distance makes a shape's sum within a polygon its
    // length there, which is what LengthName receives. The raster of ones takes its size from the
    // DEM or, without one, from the polygon raster.
    RATNeighbor ones(grid.ChanXSize(), grid.ChanYSize(), grid.PixelXSize(), grid.PixelYSize(), 1.0, nullptr,
                     "ConstantImageOfOne");
    RATWeighting weighting(ones, *distance, nullptr, "oRATWeighting");
    overlay.DestroyStats();
    // The two zeros stand where the third block passes DiffLevel and AbsoluteValues: lengths
    // ignore both settings.
    overlay.OverlayCostObject(weighting, &polygons, 0, 0);
    overlay.ResetAttributeNames();
    overlay.sumName = params.LengthName;
    if (params.LengthValueName) {
      for (auto& shape : overlay.shapes) {
        const double value = params.LengthValueSource ? ShapeAttribute(*shape, params.LengthValueSource) : 0.0;
        // Needs the sums of the overlay just run: an attribute of 2.5 on a shape with length 40 in
        // a polygon gives 100. Without a source the result is 0.
        for (auto& [key, stats] : shape->stats) stats->miscValue = value * stats->sum;
      }
      overlay.miscName = params.LengthValueName;
      lengthValueDone = true;
    }
    if (!overlay.SaveToPolyAttributes(polygons, params.CreateAttributes, 0, 1)) return 0;
  }
  if (params.MeanName || params.MinName || params.MaxName || params.SumName || params.SquaredSumName ||
      params.StdDevName) {
    overlay.DestroyStats();
    if (dem) {
      // For a DEM the statistics describe the slope cost derived from it, not the elevations
      // themselves.
      RATSlopeCost slope(*image, nullptr, "oRATSlopeCost");
      overlay.OverlayCostObject(slope, &polygons, params.DiffLevel, params.AbsoluteValues);
    } else {
      // Opened only here, so that without a DEM the polygon and length blocks run without touching
      // the image file.
      image = std::make_unique<RATNeighbor>(params.ImageFile, params.ImageChannel, 0, RAT_BUFFER_LINES, 900, nullptr,
                                            "oOverlayImage");
      image->noWriteBack = 1;
      overlay.OverlaySurface(*image, &polygons, params.DiffLevel, params.AbsoluteValues);
    }
    overlay.ResetAttributeNames();
    overlay.meanName = params.MeanName;
    overlay.minName = params.MinName;
    overlay.maxName = params.MaxName;
    overlay.sumName = params.SumName;
    overlay.squaredSumName = params.SquaredSumName;
    overlay.stdDevName = params.StdDevName;
    if (!overlay.SaveToPolyAttributes(polygons, params.CreateAttributes, params.DiffLevel, 1)) return 0;
  }
  // A LengthValueSource without a LengthValueName ends here, after the other blocks have already
  // saved their attributes.
  if ((params.PolyValueSource && !polyValueDone) || (params.LengthValueSource && !lengthValueDone)) {
    IMPError(3, IMP_FATAL, "%s",
             NLSLookup("@DidntWriteAllStatsWeSaidWeWould:We didn't write out all the stats we said we would.\n"));
    return 0;
  }
  return 1;
}

// The operations arm a trap of their own, so that a source attribute left
// without its block ends them with 0 instead of the task.
int Trapped(const RasterPolyOverlayParams& params, bool dem) {
  // Starting at 0 means a Run that is cut short can never be reported as a success.
  int result = 0;
  if (!IMPTrap([&] { result = Run(params, dem); })) return 0;
  return result;
}

}  // namespace

// The record is copied, but its strings and files are still the caller's and must stay valid
// during the call. Lengths are measured through the DEM.
int OverlayShapesDEMOnPoly(RasterPolyOverlayParams params) { return Trapped(params, true); }

// Measures planimetric lengths on the polygon raster, takes statistics from the image values and
// also creates the burn raster.
int OverlayShapesRasterOnPoly(RasterPolyOverlayParams params) { return Trapped(params, false); }
