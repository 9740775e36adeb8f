#include "base/omxrst/omxinit.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/lscvector.h"
#include "base/omxrst/omxstrings.h"
#include "base/render/objects/tyrnfile.h"

namespace {

// Layers of a file opened for update lose their child lists to rings as
// the file is opened, and are written at once.
void ConvertChildList(FILE* fp, int segment) {
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  if (!layer) return;
  LSCConvertChildListToRings(layer);
  GDBSyncLayer(layer);
}

}  // namespace

void OMXInitLayer() {
  TYRNSetCountAllocRelease(OMXReleaseCountAllocTable);
  GDBVectorUpgradeHooks hooks = GDBGetVectorUpgradeHooks();
  hooks.HasChildList = GDBLayerHasChildList;
  hooks.ConvertChildList = ConvertChildList;
  GDBSetVectorUpgradeHooks(&hooks);
  // Memory files and vector copies carry style lists through the data
  // access layer.
  GDBStyleHooks styles = GDBGetStyleHooks();
  styles.CopyStyleList = [](const ARTStyleList_t* list) { return ARTCopyStyleList(list); };
  styles.DestroyStyleList = ARTDestroyStyleList;
  GDBSetStyleHooks(&styles);
}
