// Small helpers the task setup reader, the task panel and the parameter
// editors share: owned text copies, a field's text and an action button.
#pragma once

#include <cstdlib>
#include <cstring>

#include "wux/button.h"
#include "wux/events.h"
#include "wux/window.h"

namespace taskhelpers {

// A heap copy (null stays null).
inline char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

inline void ReplaceText(char*& slot, const char* text) {
  char* copy = CopyText(text);
  free(slot);
  slot = copy;
}

inline const char* TextOf(const WUXElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

// A button of the window's action row (a plain button without the widget
// library's row) calling the handler with the target on select.
inline WUXElement* ActionButton(WUXWindow* window, const char* name, const char* text, XOMEventCallback handler,
                                XOMEvObject* target) {
  WUXElement* button = window->AddActionButton(name, wuxText, text, wuxEnd);
  if (!button) button = new WUXButton(window, name, wuxText, text, wuxEnd);
  button->AddCallback(WUXSelectEvent::Code, handler, EvNormal, target, nullptr);
  return button;
}

}  // namespace taskhelpers
