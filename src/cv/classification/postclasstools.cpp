// How the viewer's post-classification commands reach their panels: on a class meta layer, or on a
// file chosen in the command's file selector.
#include <strings.h>

#include "base/render/objects/tyrnfile.h"
#include "cv/classification/classlabelpanel.h"
#include "cv/classification/jms_accuracy.h"
#include "cv/classification/jms_aggregate.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/roieditconfig.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/viewer/analysiscommands.h"

namespace {

TYRNFile* PostClassFileOfEntry(TYRNObject* object) {
  auto* entry = dynamic_cast<FMGDBFile*>(object);
  FILE* fp = entry ? entry->GetGDBFile() : nullptr;
  return fp ? fp2TYRNFile(fp) : nullptr;
}

void PostClassPanel(const char* command, TYRNObject* metaLayer, TYRNObject* file) {
  if (!command) return;
  if (!strcasecmp(command, "ClassLabelling")) {
    if (metaLayer)
      TYRNClassLabelPanel::Open(nullptr, nullptr, metaLayer);
    else if (TYRNFile* chosen = PostClassFileOfEntry(file))
      PostClassificationSetupPanel::Open(TYRNClassLabelPanel::Open, PostClassificationSetupPanel::kLabelling, chosen,
                                         nullptr);
  } else if (!strcasecmp(command, "ClassAggregation")) {
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
    TYRNMapLayer* classified = meta ? meta->FindMapLayer("Classified Image") : nullptr;
    TYRNMapLayer* result = meta ? meta->FindMapLayer("Result Channel") : nullptr;
    // An aggregation meta layer with both its layers goes straight to its
    // panel; any other gets the channel setup first.
    if (meta && meta->GetMetaLayerType() == 3 && classified && result) {
      JMSAggregatePanel::Open(classified, result, meta);
      return;
    }
    TYRNFile* chosen = meta ? PostClassMetaLayerFile(meta) : PostClassFileOfEntry(file);
    if (chosen)
      PostClassificationSetupPanel::Open(JMSAggregatePanel::Open, PostClassificationSetupPanel::kAggregation, chosen,
                                         meta);
  } else if (!strcasecmp(command, "ClassAccuracy")) {
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
    TYRNFile* chosen = meta ? PostClassMetaLayerFile(meta) : PostClassFileOfEntry(file);
    // A labelling meta layer keeps its one layer under the classified
    // name, not in the slot its kind reads.
    TYRNLayer* image = meta && !chosen ? PostClassSourceImage(meta->FindMapLayer("Classified Image")) : nullptr;
    if (image) chosen = image->GetTYRNFile();
    if (!chosen) return;
    // An accuracy meta layer brings its samples back; on any other the
    // classified channel is chosen first.
    if (meta && meta->GetMetaLayerType() == 2)
      JMSAccuracyAssessment::Open(chosen, meta);
    else
      PostClassificationSetupPanel::Open(JMSAccuracyAssessment::OpenFromSetup, PostClassificationSetupPanel::kLabelling,
                                         chosen, meta);
  }
}

// The region-of-interest meta layer's colour composite is the layer the
// configuration starts from.
void PostClassROIEditConfig(TYRNObject* metaLayer) {
  auto* meta = dynamic_cast<TYRNClassMetaLayer*>(metaLayer);
  ROIEditConfigPanel::Open(meta ? meta->FindMapLayer("RGB Slot") : nullptr);
}

}  // namespace

void TYRNInstallPostClassificationHooks() {
  static TYRNClassificationHooks hooks{};
  if (const TYRNClassificationHooks* current = TYRNGetClassificationHooks(); current != &hooks) hooks = *current;
  if (!hooks.classPanel) hooks.classPanel = PostClassPanel;
  if (!hooks.roiEditConfig) hooks.roiEditConfig = PostClassROIEditConfig;
  TYRNSetClassificationHooks(&hooks);
}
