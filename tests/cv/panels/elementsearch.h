// Finding a panel's element by its name anywhere below a window, as a
// person finds a field by its place on the screen.
#pragma once

#include <cstring>

#include "wux/parent.h"

inline WUXElement* FindBelow(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child->GetName() && !std::strcmp(child->GetName(), name)) return child;
    if (WUXElement* found = FindBelow(dynamic_cast<const WUXParent*>(child), name)) return found;
  }
  return nullptr;
}
