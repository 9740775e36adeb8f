#include "base/omxrst/omxinit.h"

#include "base/omxrst/artsymbols.h"
#include "base/omxrst/omxstrings.h"
#include "base/render/tyrnfile.h"

void OMXInitLayer() {
  TYRNSetCountAllocRelease(OMXReleaseCountAllocTable);
  ARTInstallSymbolServices();
}
