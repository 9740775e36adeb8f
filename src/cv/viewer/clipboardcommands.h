// The viewer's clipboard and grouping commands: cut, copy and paste of
// objects through the application clipboard (the plain, tree and shape
// flavours share their handlers and differ only in when their items are
// sensitive), the clipboard items of pop-up menus, and the commands that
// group, ungroup, attach and detach the selected shapes of the active
// view's map.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;
class WUXParent;

// The object the clipboard commands act on when they get no target: the
// map's shape selection ("CLPBDSelection", made when missing) when the view
// holds the input or has shapes selected, else the project's active
// object; the project when the active view shows no map.
ZYQ_API TYRNObject* ResolveClipboardTarget();

// Adds the pop-up items of "Cut", "Copy" and "Paste" for the object (those
// asked for), between separators when asked; nothing without a parent, an
// object or any of the three. Cut and Copy are sensitive when the object
// is cutable or copyable; Paste, while the clipboard holds something,
// when the object accepts it.
ZYQ_API void BuildActionPopupMenu(WUXParent* parent, TYRNObject* object, int withCut, int withCopy, int withPaste,
                                  int separatorBefore, int separatorAfter);
