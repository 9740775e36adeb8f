// The network's surface sampled at each output pixel centre, with the
// pixels outside the hull given the back value when asked, and the
// network's edges written to the arc segment at the end.
#include "base/raster/tincontour.h"

#include <cmath>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"

// Fills a raster by evaluating a triangulated surface at map coordinates. The settings stored
// here, and the angles, have to be in place before InitializeOperations, which builds the analysis
// object that Evaluate queries for each pixel and Terminate uses to save the edges.
void TinContour::SetParameters(LayerDef& def, TINFilterFunction filterFn, TINFunction fn, int lin, int inside,
                               float back) {
  const int field = def.GetAttDefs().empty() ? ATTAGGR_Z_COORD : def.GetAttDefs()[0].GetFieldIndex();
  inputDef.Set(def.GetFILEPtr(), def.GetType(), def.GetIndex(), 0);
  inputDef.SetAttDef(field, AGGR_NONE, -1, nullptr, GDBField{});
  filter = filterFn;
  function = fn;
  linear = lin;
  insideHull = inside;
  backValue = back;
}

int TinContour::InitializeOperations() {
  analysis = std::make_unique<TINAnalysis>();
  // Function 7 is the one case in which the stored zenith and azimuth are passed on.
  if (function == 7) analysis->SetAngle(zenith, azimuth);
  FILE* out = OutputDef.GetFILEPtr();
  const int lines = GDBChanYSize(out), pixels = GDBChanXSize(out);
  ProjInfo_t p{};
  GDBProjectionIO(out, 0, &p);
  originX = p.ul_x;
  originY = p.ul_y;
  TYRNFile* file = fp2TYRNFile(out);
  analysis->Initialize(lines, pixels, file ? file->GetGeorefRef() : nullptr, inputDef, filter, insideHull);
  analysis->Set(function, linear);
  return 1;
}

float TinContour::Evaluate(int, float*) {
  const double x = originX + (CurrentPixel + 0.5) * PixelWidth;
  const double y = originY - CurrentLine * PixelHeight - 0.5 * PixelHeight;
  double v = 0;
  const int r = analysis->Evaluate(x, y, v);
  // Non-finite results also become the back value, whether or not insideHull is set.
  if ((insideHull && r == 1) || !std::isfinite(v)) return backValue;
  return static_cast<float>(v);
}

int TinContour::Terminate() {
  if (arcDef.GetFILEPtr()) {
    if (GDBLayer_t* layer = arcDef.GetGDBLayer()) {
      analysis->SaveTin(layer);
      GDBSync(arcDef.GetFILEPtr());
    }
  }
  if (OutputDef.GetFILEPtr()) GDBSync(OutputDef.GetFILEPtr());
  return 1;
}
