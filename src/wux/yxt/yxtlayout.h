// What the composite widgets share to lay out their own pieces.
#pragma once

class WUXElement;

// Puts the element at the rectangle (negative sizes taken as 0) whatever
// its own resizing setting, and tells the native side once realised.
void YXTPutAt(WUXElement* element, int x, int y, int width, int height);
