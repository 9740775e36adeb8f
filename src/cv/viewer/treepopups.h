// The entries the project view's trees and items put in their pop-ups.
#pragma once

class GenericItem;
class TYRNObject;
class WUXElement;
class WUXParent;
class WUXPopupItem;
class XOMEvObject;
class YXTTree;
struct VORNNode;

// A new pop-up menu of the tree's window, kept in the owner's slot; the
// menu the slot held before goes. A menu pops up from its window only,
// whatever holds the tree; the slot is cleared when the window takes the
// menu down with itself.
WUXPopupItem* NewTreePopup(XOMEvObject* owner, WUXPopupItem*& slot, YXTTree* tree, const char* name);
// An entry of a pop-up (its owner binds what choosing it does), or the
// cascade of a sub-menu when entries are made under it.
WUXPopupItem* AddPopupEntry(WUXParent* popup, const char* name, const char* text);
// The pop-up item of the named action for the target (the arguments are
// copied), when that action exists; null otherwise.
WUXElement* AddActionItem(WUXParent* popup, const char* name, TYRNObject* target, int argc = 0,
                          VORNNode** argv = nullptr);
void AddSeparator(WUXParent* popup);
// Whether a sensitivity rule holds in the item's viewer window: the
// entries that run no action follow the rules the actions carry.
int PopupRuleHolds(const GenericItem* item, const char* rule);
