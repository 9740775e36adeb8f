// Services the native halves of the toolkit's controls share: control
// identifiers, stock fonts and their metrics, text measurement, menu
// texts and the horizontal extent of list boxes.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"

class WUXElement;

// Identifiers start at 1 and are never handed out twice.
WUX_API int WINAddControl(WUXElement* element);
WUX_API WUXElement* WINFindControl(int id);
WUX_API void WINRemoveControl(WUXElement* element, int id);

// A "DISPLAY" information context with a font selected for its lifetime.
class WINInfoContext {
 public:
  explicit WINInfoContext(NWHFONT font) : hdc_(NWCreateIC("DISPLAY")) {
    if (hdc_ && font) former_ = NWSelectObject(hdc_, font);
  }
  ~WINInfoContext() {
    if (hdc_ && former_) NWSelectObject(hdc_, former_);
    if (hdc_) NWDeleteDC(hdc_);
  }
  WINInfoContext(const WINInfoContext&) = delete;
  WINInfoContext& operator=(const WINInfoContext&) = delete;
  NWHDC get() const { return hdc_; }

 private:
  NWHDC hdc_;
  NWHGDIOBJ former_ = nullptr;
};

WUX_API NWHFONT WINStockFont(WUXFont font);
WUX_API NWHFONT WINElementFont(const WUXElement* element);
WUX_API const NWTextMetric* WINFontMetrics(NWHFONT font);
WUX_API int WINAveCharWidth(const WUXElement* element);
WUX_API int WINMaxCharWidth(const WUXElement* element);
WUX_API int WINCharHeight(const WUXElement* element);

WUX_API void WINLineExtent(NWHDC hdc, const char* text, int count, int* width, int* height);
// The widest line and the line height times the number of lines.
WUX_API void WINTextExtent(const WUXElement* element, WUXFont font, const char* text, int* width, int* height);
WUX_API int WINMoveWindow(NWHWND hwnd, int x, int y, int width, int height, int repaint);

// New heap texts the caller frees.
WUX_API char* WINDoubleAmpersands(const char* text);
WUX_API char* WINMarkMnemonic(char mnemonic, const char* text);
WUX_API const char* WINModifierName(int modifier);
// Valid until the next call; a label too long for the buffer is cut.
WUX_API const char* WINMenuText(const char* label, char mnemonic, int modifier, int key);

// Registers the element's hint with its window's tool-tip control, when
// the display shows tool tips and the hint is not empty.
WUX_API void WINAddToolTip(WUXElement* element, NWHWND control, const char* hint);

// The estimated text widths of a list box, widest first.
struct WINExtentList {
  int* widths;
  int count;
  int capacity;  // entries
  int bytes;
};
WUX_API int InitializeListboxExtents(NWHWND listbox, WINExtentList** list);
WUX_API int FreeListboxExtents(NWHWND listbox, WINExtentList* list);
WUX_API int ResetListboxExtents(NWHWND listbox, WINExtentList** list);
// The new horizontal extent when the string became the widest, 0 when
// not, -1 without a list.
WUX_API int AdddExtentEntry(NWHWND listbox, const char* text, WINExtentList* list);
WUX_API int ReallocExtentList(WINExtentList* list, int grow);
WUX_API int WINEstimateTextWidth(NWHWND listbox, const char* text);
