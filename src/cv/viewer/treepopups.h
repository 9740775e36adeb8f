// The entries the project view's trees and items put in their pop-ups.
#pragma once

class TYRNObject;
class WUXElement;
class WUXParent;
struct VORNNode;

// The pop-up item of the named action for the target (the arguments are
// copied), when that action exists; null otherwise.
WUXElement* AddActionItem(WUXParent* popup, const char* name, TYRNObject* target, int argc = 0,
                          VORNNode** argv = nullptr);
void AddSeparator(WUXParent* popup);
