// The steps every basic widget constructor shares.
#pragma once

#include "wux/resources.h"

class WUXElement;

// Which of wuxXSize and wuxYSize replace the computed size.
enum { WUXTakeXSize = 1, WUXTakeYSize = 2 };

// The hint text, looked up in the catalogue, when the resources give one.
void WUXTakeHint(WUXElement* element, const WUXResList& resources);
// Places the element by the placement keys, keeps their settings in its
// own list, lets the size keys asked for replace the computed size and
// has the parent grow around it.
void WUXPlaceWidget(WUXElement* element, const WUXResList& resources, int sizeKeys, int* x, int* y, int* width,
                    int* height);
