// The class list table's commands that reach outside the table: the class
// under the viewer's cursor and the class merge panel.
#include "base/low/debug.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/classmerge.h"
#include "cv/classification/cursorvalue.h"
#include "cv/classification/sessionevents.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "gearkit/wuevents.h"
#include "wux/window.h"

namespace {

// These two table commands work with things outside the table: one turns the pixel under the
// cursor into a highlighted row, the other hands the selected classes to the merge panel. Without
// a class list both do nothing.
TYRNRasterLayer* ClassImage(TYRNMapLayer* mapLayer) {
  TYRNMapLayerPort* port = mapLayer ? mapLayer->FindPort("PCTImage") : nullptr;
  return port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
}

}  // namespace

void TYRNYXTClassListTable::SelectClassAtCursor(TYRNMapLayer* mapLayer) {
  TYRNRasterLayer* image = ClassImage(mapLayer);
  double value = 0;
  if (!classList || !TYRNImageValueAtCursor(image, &value)) return;
  TYRNClassInfo* found = classList->FindClass(static_cast<int>(value));
  // The value was truncated to an integer, so 7.0 looks up class 7. A class without a row here,
  // such as a hidden reserved one, is left alone.
  if (found && GetClassRow(found) >= 0) HighlightClass(found, 1, 1);
}

void TYRNYXTClassListTable::MergeSelected() {
  if (!classList || classList->GetClassCount() == 0) return;
  // Open takes this array over, so it is made on the heap and not deleted here.
  auto* selected = new XOMArray();
  GetSelectedClasses(selected);
  JMSClassMerge::Open(classList, selected);
}
