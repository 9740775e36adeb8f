// The hint taken from the catalogue, and the placement from the resources
// with the given size keys, after which the parent recomputes its size.
#include "wux/widget.h"

#include "base/low/nls.h"
#include "wux/parent.h"

void WUXTakeHint(WUXElement* element, const WUXResList& resources) {
  if (resources.Exist(wuxHintText))
    element->SetHintText(NLSLookup(static_cast<const char*>(resources.GetPtr(wuxHintText, nullptr))));
}

void WUXPlaceWidget(WUXElement* element, const WUXResList& resources, int sizeKeys, int* x, int* y, int* width,
                    int* height) {
  // Placement reads the element's own place while it computes the new one.
  int nx = *x, ny = *y;
  resources.SetupGeometry(element, &nx, &ny, width, height);
  *x = nx;
  *y = ny;
  element->_GetResList()->SaveGeometry(resources);
  if (sizeKeys & WUXTakeXSize) *width = resources.GetInt(wuxXSize, *width);
  if (sizeKeys & WUXTakeYSize) *height = resources.GetInt(wuxYSize, *height);
  if (WUXParent* parent = element->GetParent()) parent->RecomputeSize();
}
