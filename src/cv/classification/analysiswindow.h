// What the analysis windows share about their toolkit windows: the minimum
// client size they keep, and dropping their handlers from every element of
// a window that outlives them until its deferred destruction.
#pragma once

#include <algorithm>

#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"

// 1 when the window was grown (its geometry event lays it out again).
inline int GrowToMinimum(WUXWindow* window, int minimumWidth, int minimumHeight) {
  const int width = window->GetClientXSize(), height = window->GetClientYSize();
  if (width >= minimumWidth && height >= minimumHeight) return 0;
  window->Resize(std::max(width, minimumWidth) + window->GetXSize() - width,
                 std::max(height, minimumHeight) + window->GetYSize() - height);
  return 1;
}

// The Close and Help action buttons, and the window's close request and
// geometry changes, all handed to the one handler with the data.
inline void AddCloseAndHelp(WUXWindow* window, XOMEventCallback handler, void* data) {
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          handler, wuxCallbackData, data, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          handler, wuxCallbackData, data, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, handler, EvImmediate, nullptr, data);
  window->AddCallback(WUXGeometryEvent::Code, handler, EvImmediate, nullptr, data);
}

// Removes every callback registered with that user data from the element
// and everything inside it.
inline void ForgetCallbacks(WUXElement* element, void* userData) {
  if (!element) return;
  element->RemoveCallback(-1, nullptr, EvAny, nullptr, userData);
  if (auto* parent = dynamic_cast<WUXParent*>(element))
    for (int i = 0; i < parent->GetChildren().GetCount(); ++i) ForgetCallbacks(parent->GetChildren()[i], userData);
}

// The panel's window let go: its handlers for the panel dropped, popped
// down and handed to the deferred destruction; the pointer is cleared
// first, so that nothing the teardown sends reaches the window again.
inline void ReleaseWindow(WUXWindow** window, void* userData) {
  WUXWindow* former = *window;
  if (!former) return;
  *window = nullptr;
  ForgetCallbacks(former, userData);
  former->Popdown();
  former->Destroy();
}
