// The rows of the viewer's maps tree as a person uses them: the row that
// shows an object, a right click on its text and an entry of its pop-up
// menu; and an element found by name below a window. Include it after
// screenmenus.h.
#pragma once

#include <string>
#include <vector>

#include "cv/viewer/maplayerkinditems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "screenmenus.h"
#include "screenperson.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxttree.h"

namespace maprows {

inline GenericItem* RowFor(YXTTreeItem* item, const TYRNObject* object) {
  auto* row = dynamic_cast<GenericItem*>(item);
  if (row && row->GetObject() == object) return row;
  for (int i = 0; item && i < item->GetCount(); ++i)
    if (GenericItem* found = RowFor(item->GetItem(i), object)) return found;
  return nullptr;
}

inline GenericItem* MapsTreeRow(const TYRNObject* object) {
  TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
  YXTTree* tree = view ? view->GetTree(0) : nullptr;
  return tree ? RowFor(tree->GetRoot(), object) : nullptr;
}

// A right click on the row's text, then the entry of its menu.
inline bool ChooseFromRowMenu(const screenperson::Person& person, const TYRNObject* object,
                              const std::vector<std::string>& path) {
  NWPoint at{};
  const bool placed = screenperson::OnProgramOr(
      [&] {
        GenericItem* row = MapsTreeRow(object);
        YXTTree* tree = row ? row->GetTree() : nullptr;
        if (!tree) return false;
        if (!row->IsDrawn()) tree->VScrollUntilDrawn(row);
        if (!row->IsDrawn()) return false;
        const XOMRect& text = row->GetTextRect();
        at = {(text.x >= 0 ? text.x : row->GetXPos()) + 8, row->GetYPos() + row->GetYSize() / 2};
        return NWClientToScreen(static_cast<NWHWND>(tree->GetPixmap()->GetNTVElement()), &at) != 0;
      },
      false);
  if (!placed) return false;
  person.Click(at.x, at.y, 3);
  if (!screenmenus::WaitForMenuDepth(1)) return false;
  return screenmenus::Choose(
      person,
      [&]() -> const WUXParent* {
        GenericItem* row = MapsTreeRow(object);
        return row ? row->GetPopupMenu() : nullptr;
      },
      path);
}

inline WUXElement* Find(WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetNumChildren(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child && child->GetName() && std::string(child->GetName()) == name) return child;
    if (WUXElement* below = Find(dynamic_cast<WUXParent*>(child), name)) return below;
  }
  return nullptr;
}

}  // namespace maprows
