// The layer selection panel of an owner object, found by its name among
// the owner's children or made once and destroyed when it pops down. The
// panel itself belongs to the layer panels; they fill these hooks.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;
class WUXParent;

struct TYRNLayerSelectPanelHooks {
  // A new panel, a child of owner under name; null when none can be made.
  TYRNObject* (*create)(WUXParent* parent, TYRNObject* owner, const char* name, const char* title,
                        const char* const* texts, int flags, int popupMode);
  // Shows the panel: its window pops up with the mode and it sends itself
  // a popup event.
  void (*popup)(TYRNObject* panel, int popupMode);
};
ZYQ_API void TYRNSetLayerSelectPanelHooks(const TYRNLayerSelectPanelHooks* hooks);

// The owner's panel of that name popped up again, else a new one popped
// up; null without the panel hooks.
ZYQ_API TYRNObject* FindOrCreateLayerSelectPanel(WUXParent* parent, TYRNObject* owner, const char* name,
                                                 const char* title, const char* const* texts, int flags, int popupMode);
