// What the two spectral table drivers share: one table layer of spectra numbered from 1, its segment texts, and
// the capability words of such a table.
#pragma once

#include <cstdio>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

// The text of the one vector segment, or "Spectral Library" for channel 0; other segments are an error.
inline int SpectraSegDesc(int mode, int layerType, int segment, char* text, const char* description) {
  if (!text || mode != 0) return 0;
  if (layerType != GDB_SEG_VECTOR && segment == 0) {
    std::snprintf(text, 81, "%s", "Spectral Library");
    return 1;
  }
  if (segment != 1) {
    IMPTrapHere([&] { IMPError(2, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment); });
    return 0;
  }
  std::snprintf(text, 81, "%s", description);
  return 1;
}

// Spectra 1 to count: 1 after -1, then each next one.
inline int SpectraNextShapeId(int previous, int count) {
  if (previous == -1) return count > 0 ? 1 : -1;
  return previous >= 1 && previous < count ? previous + 1 : -1;
}

// Words counted from 1: 3, 4, 12, 18, 19 and 23 set; 1, 5 to 10, 14 to 17, 20, 22, 30 and 31 cleared.
inline void SpectraCaps(GDBCaps_t& c) {
  c.HasAttributes = c.CapWord3 = c.MaxLayers = c.CapWord17 = c.CapWord18 = c.ShapesHandedOver = 1;
  c.HasGeometry = c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = 0;
  c.CanModifyAttributes = c.CanModifyOverlayOutput = c.CapWord14 = c.CapWord15 = c.CapWord16 = 0;
  c.CapWord19 = c.CapWord21 = c.NoCreateList = c.NoFileMask = 0;
}
