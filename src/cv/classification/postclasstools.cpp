// How the viewer's post-classification commands reach their panels: on a class meta layer, or on a
// file chosen in the command's file selector.
#include <strings.h>

#include "base/render/objects/tyrnfile.h"
#include "cv/classification/classlabelpanel.h"
#include "cv/classification/postclasssetup.h"
#include "cv/mapmodel/fmentries.h"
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
    if (TYRNFile* chosen = PostClassFileOfEntry(file))
      PostClassificationSetupPanel::Open(nullptr, PostClassificationSetupPanel::kAggregation, chosen, nullptr);
  }
}

}  // namespace

void TYRNInstallPostClassificationHooks() {
  static TYRNClassificationHooks hooks{};
  if (const TYRNClassificationHooks* current = TYRNGetClassificationHooks(); current != &hooks) hooks = *current;
  if (!hooks.classPanel) hooks.classPanel = PostClassPanel;
  TYRNSetClassificationHooks(&hooks);
}
