// Moving and resizing a piece at once, negative sizes taken as 0 and an
// unchanged piece left alone.
#include "wux/yxt/yxtlayout.h"

#include <algorithm>

#include "wux/element.h"

void YXTPutAt(WUXElement* element, int x, int y, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (element->GetXOff() == x && element->GetYOff() == y && element->GetXSize() == width &&
      element->GetYSize() == height)
    return;
  element->_Move(x, y);
  element->_Resize(width, height);
  if (element->IsRealized()) element->NTVChangeGeometry();
}
