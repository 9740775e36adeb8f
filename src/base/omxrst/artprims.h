// The built-in drawing primitives: the draw functions that turn one shape
// and one style part into drawing calls on a drawing context.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

struct ARTStyleList_t;

// What every draw function receives first.
struct ZYQ_API ARTDrawContext_t {
  VDS_t* vds;
  ARTStyleList_t* list;              // its units and symbol links are read
  const uint32_t* packedColor;       // 0x00RRGGBB, or null
  const OMXColor2_t* overrideColor;  // replaces every colour when set
  double patternOrigin[2];
  double reserved;
  // Lengths of a list in ground units are divided by it.
  double groundDivisor;
};

// Installs the draw function of every built-in primitive below the raster
// family into the primitive registry.
void ARTInstallPrimitiveFuncs();
