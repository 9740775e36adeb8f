// The capability words and degree georeferencing of the one-layer feature drivers.
#include "base/gdbfrmts/common/featurelayer.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"

// Fills in the fixed capability words and the degree georeferencing of a one-layer driver;
// capability words not assigned here keep the caller's values.
void FeatureLayerCaps(GDBCaps_t& c) {
  c.HasGeometry = c.HasAttributes = c.MaxLayers = 1;
  c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
  c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = 0;
  c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord21 = c.ShapesHandedOver = c.CapWord26 = c.CapWord27 = 0;
}

int LongLatLayerProjection(ProjInfo_t* projection) {
  const char* geosys = "LONG E00";
  Geosys2ProjInfo(projection, geosys, 0, 0, 1, 1);
  // Decoding the same string keeps the returned kind in step with the projection filled above.
  return DecodeGeosys(geosys, nullptr);
}
