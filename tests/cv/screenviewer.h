// The started program's viewer window as a person at the screen finds it:
// the rows of the project view's trees, and where the view's picture lies
// on the screen. Include it after screenperson.h.
#pragma once

#include <vector>

#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "screenperson.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxttree.h"

namespace screenviewer {

// The item and every row below it, each before its children.
inline std::vector<GenericItem*> Rows(YXTTreeItem* item) {
  std::vector<GenericItem*> out;
  if (auto* row = dynamic_cast<GenericItem*>(item)) out.push_back(row);
  for (int i = 0; item && i < item->GetCount(); ++i)
    for (GenericItem* row : Rows(item->GetItem(i))) out.push_back(row);
  return out;
}

// The screen rectangle of the viewer's view; false while it is not shown.
inline bool ViewOnScreen(int* left, int* top, int* width, int* height) {
  return screenperson::OnProgramOr(
      [&] {
        WUXPixmap* pixmap = ViewerWindow() ? ViewerWindow()->GetView()->GetPixmap() : nullptr;
        if (!pixmap || !pixmap->GetNTVElement()) return false;
        NWPoint p{0, 0};
        if (!NWClientToScreen(static_cast<NWHWND>(pixmap->GetNTVElement()), &p)) return false;
        *left = p.x;
        *top = p.y;
        *width = pixmap->GetXSize();
        *height = pixmap->GetYSize();
        return *width > 0 && *height > 0;
      },
      false);
}

}  // namespace screenviewer
