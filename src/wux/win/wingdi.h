// The GDI half of drawing contexts: the device contexts of a pixmap's
// window and store with a context's pen, brush, drawing function and clip
// selected, a cache of which context is selected where, pens and brushes
// of toolkit colours, and the transfer of images to the screen.
#pragma once

#include <cstdint>

#include "base/xom/color.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "wux/wuxapi.h"

class WUXDisplay;
class WUXDrawContext;
class WUXElement;
class WUXImage;
class WUXPixmap;
struct WINDisplayRecord;

// The window DC of the context's pixmap with its attributes selected; null
// before realisation or when the window has no DC. The kind (0 points,
// text and images, 2 outlines, 7 fills) is not used.
WUX_API NWHDC WINGetDC(WUXDrawContext* context, int kind);
WUX_API void WINReleaseDC(WUXDrawContext* context, NWHDC hdc);
// The store's DC with the context's attributes selected; null without one.
WUX_API NWHDC WINGetBackingDC(WUXDrawContext* context);
WUX_API void WINReleaseBackingDC(WUXDrawContext* context, NWHDC hdc);
// Forgets which contexts are selected into the window and store DCs.
WUX_API void WINResetDCCache();
// New pens and brushes of a toolkit colour; at depth 8 the colour is an
// index of the display's colour cube and its palette is selected into
// the DC first.
WUX_API NWHPEN WINCreatePen(NWHDC hdc, const WUXPixmap* pixmap, int width, const XOMColor& color, int lineStyle);
WUX_API NWHBRUSH WINCreateBrush(NWHDC hdc, const WUXPixmap* pixmap, const XOMColor& color);
// A bitmap of the image filled pixel by pixel; null when it cannot be made.
WUX_API NWHBITMAP WUXImageToBitmap(WUXDisplay* display, const WUXImage* image);

// Transfers the part (srcX, srcY, w, h) of the image to (dstX, dstY) of
// each DC, packed in the layout of the element's display; nothing happens
// before that display's transfer state is made.
void WINTransferImage(const WUXElement* element, const NWHDC* targets, int count, WUXImage* image, int srcX, int srcY,
                      int dstX, int dstY, int w, int h);
// The display's image-transfer state: made at the first request, its
// bitmap only ever enlarged.
void WINRefreshTransferState(const WUXElement* element, NWHDC windowDC, int width, int height);
void WINFreeTransferState(WINDisplayRecord* record);
// Installs the drawing contexts' native half.
void WINInstallDrawContextHooks();
