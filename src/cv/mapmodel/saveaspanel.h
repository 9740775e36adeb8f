// The layer save-as panel, which comes with the layer panels. Until it is
// installed the entries below answer that there is no panel, so a caller
// keeps its layer unsaved and says nothing was written.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;
class WUXWindow;

struct LYRSaveAsPanelHooks {
  // The single panel prepared for the object, not yet shown; null when
  // none can be made. It sends the destroy event (code 6) when it closes.
  WUXWindow* (*instance)(TYRNObject* object, int asNewFile, int attributeLayer);
  // 1 when the closed panel did not save (failure or cancel).
  int (*failed)(WUXWindow* panel);
};
// Answers the table installed before.
ZYQ_API const LYRSaveAsPanelHooks* LYRSetSaveAsPanelHooks(const LYRSaveAsPanelHooks* hooks);
ZYQ_API WUXWindow* LYRSaveAsPanelInstance(TYRNObject* object, int asNewFile, int attributeLayer);
ZYQ_API int LYRSaveAsPanelFailed(WUXWindow* panel);
