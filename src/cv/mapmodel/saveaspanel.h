// The layer save-as panel, which comes with the layer panels. Until it is
// installed the entries below answer that there is no panel, so a caller
// keeps its layer unsaved and says nothing was written.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;
class WUXWindow;
class XOMArray;

struct LYRSaveAsPanelHooks {
  // The single panel prepared for the object, not yet shown; null when
  // none can be made. It sends the destroy event (code 6) when it closes.
  WUXWindow* (*instance)(TYRNObject* object, int asNewFile, int attributeLayer);
  // 1 when the closed panel did not save (failure or cancel).
  int (*failed)(WUXWindow* panel);
  // The same panel over every object of the array in turn; newItems asks
  // for the wording of new items found.
  WUXWindow* (*instanceFor)(const XOMArray* objects, int newItems);
};
// Answers the table installed before.
ZYQ_API const LYRSaveAsPanelHooks* LYRSetSaveAsPanelHooks(const LYRSaveAsPanelHooks* hooks);
ZYQ_API WUXWindow* LYRSaveAsPanelInstance(TYRNObject* object, int asNewFile, int attributeLayer);
ZYQ_API WUXWindow* LYRSaveAsPanelInstanceFor(const XOMArray* objects, int newItems);
ZYQ_API int LYRSaveAsPanelFailed(WUXWindow* panel);
// Shows the panel modally and runs the events until it closed: 1 when
// everything on it was saved, 0 when it was cancelled or failed, or when
// there was no panel.
ZYQ_API int LYRSaveAsPanelWait(WUXWindow* panel);
