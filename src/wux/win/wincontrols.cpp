// The control identifier table whose freed slots stay empty, stock fonts
// and their cached metrics, line and text extents, mnemonic and accelerator
// texts for menus, tool tips, and list-box extents kept widest first.
#include "wux/win/wincontrols.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"
#include "wux/win/winwindow.h"
#include "wux/window.h"

namespace {

// Slots of released identifiers stay empty: a stale identifier must never
// find a newer control.
WUXElement** gControls = nullptr;
// Counts allocated slots, not controls in use. FreeControls sets it to 0 together with the table,
// so lookups reject any id once the table is gone.
int gnCOntrolSize = 0;
// Ids only grow and FreeControls leaves this counter alone, so an id is not reused even after the
// table is freed. The slot index is id - 1, which makes 0 an id no control has.
int gNextControl = 1;

void FreeControls() {
  std::free(gControls);
  gControls = nullptr;
  gnCOntrolSize = 0;
}

void TraceControl(WUXElement* element, int index) {
  if (element) {
    WINTrace("Class Elem name = %s\n", element->GetClassName());
    WINTrace("Elem name = %s\n", element->GetName());
  }
  WINTrace("iIndex = %d\n", index);
}

struct FontRecord {
  NWTextMetric metrics;
  NWHFONT font;
};
std::vector<FontRecord>* gFontCache = nullptr;

// The records hold font handles without owning them, so freeing the cache deletes no font.
void FreeFontCache() {
  delete gFontCache;
  gFontCache = nullptr;
}

constexpr uint8_t kDevicePitch = 0x08;
constexpr int kExtentEntries = 8192;

char gMenuText[512];

}  // namespace

int WINGetControlTableSize() { return gnCOntrolSize; }

// A null element still uses up an id, whose slot stays empty.
int WINAddControl(WUXElement* element) {
  const int id = gNextControl++;
  const int index = id - 1;
  TraceControl(element, index);
  // The table grows by half, with a floor of 100 slots: the first control allocates 100, the 101st
  // (index 100) grows it to 150, the next step is 225. The second max matters when the table was
  // freed while ids went on counting: index 120 then needs 121 slots, not 100.
  if (index >= gnCOntrolSize) {
    int size = std::max(100, static_cast<int>(gnCOntrolSize * 1.5));
    size = std::max(size, index + 1);
    // A null table means no cleanup is registered for it yet; later growth must not register
    // another.
    if (!gControls) IMPAtExit(FreeControls);
    auto* grown = static_cast<WUXElement**>(std::realloc(gControls, size * sizeof(WUXElement*)));
    // realloc leaves the added slots uninitialised, and WINFindControl would hand their contents
    // out as element pointers.
    std::fill(grown + gnCOntrolSize, grown + size, nullptr);
    gControls = grown;
    gnCOntrolSize = size;
  }
  gControls[index] = element;
  if (element) WINCheckResources(1);
  return id;
}

// Null comes back for an id outside the table, which is traced, and also for a slot inside it that
// is empty because its control was removed or not yet added.
WUXElement* WINFindControl(int id) {
  if (id < 1 || id > gnCOntrolSize) {
    WINTrace("WINFindControl Invalid Control Id\n");
    WINTrace("WINFindControl ID = %ld\n", static_cast<long>(id));
    WINTrace("WINFindControl gnCOntrolSize= %ld\n", static_cast<long>(gnCOntrolSize));
    return nullptr;
  }
  return gControls[id - 1];
}

// The element is only traced. The slot is cleared by id alone, so the caller must pass the id
// WINAddControl returned for this element.
void WINRemoveControl(WUXElement* element, int id) {
  TraceControl(element, id - 1);
  if (id >= 1 && id <= gnCOntrolSize) gControls[id - 1] = nullptr;
}

// Font 1 is the fixed-pitch font; any other value gives the GUI font. Both are stock objects, so
// callers must not delete them.
NWHFONT WINStockFont(WUXFont font) {
  return static_cast<NWHFONT>(NWGetStockObject(font == 1 ? NW_ANSI_FIXED_FONT : NW_DEFAULT_GUI_FONT));
}

NWHFONT WINElementFont(const WUXElement* element) { return WINStockFont(element ? element->GetFont() : 0); }

// Measures a font once and then answers from a linear search of the cache. The result points into
// the vector, so it holds only until another font is added; read the field at once, as the width
// and height helpers below do, rather than keep the pointer.
const NWTextMetric* WINFontMetrics(NWHFONT font) {
  if (!gFontCache) {
    gFontCache = new std::vector<FontRecord>;
    IMPAtExit(FreeFontCache);
  }
  for (const FontRecord& r : *gFontCache)
    if (r.font == font) return &r.metrics;
  FontRecord record{};
  record.font = font;
  WINInfoContext ic(font);
  NWGetTextMetrics(ic.get(), &record.metrics);
  gFontCache->push_back(record);
  return &gFontCache->back().metrics;
}

int WINAveCharWidth(const WUXElement* element) { return WINFontMetrics(WINElementFont(element))->tmAveCharWidth; }
int WINMaxCharWidth(const WUXElement* element) { return WINFontMetrics(WINElementFont(element))->tmMaxCharWidth; }
int WINCharHeight(const WUXElement* element) { return WINFontMetrics(WINElementFont(element))->tmHeight; }

void WINLineExtent(NWHDC hdc, const char* text, int count, int* width, int* height) {
  NWTextMetric tm{};
  NWGetTextMetrics(hdc, &tm);
  int w;
  // Any of these flags sends the text to be measured. With none set, all characters count as
  // equally wide: 10 characters at a maximum width of 8 give 80. Despite its name, the fixed-pitch
  // bit is set for fonts of variable pitch.
  if (tm.tmPitchAndFamily & (NW_TMPF_FIXED_PITCH | NW_TMPF_VECTOR | NW_TMPF_TRUETYPE | kDevicePitch)) {
    NWSize size{};
    NWGetTextExtentPoint32(hdc, text, count, &size);
    w = size.cx;
  } else {
    w = count * tm.tmMaxCharWidth;
  }
  if (width) *width = w;
  if (height) *height = tm.tmHeight;
}

// Splits at each newline and measures the pieces one by one. Null or empty text counts as one
// line, and a trailing newline adds an empty one: "ab\n" is two lines high.
void WINTextExtent(const WUXElement* element, WUXFont font, const char* text, int* width, int* height) {
  WINInfoContext ic(WINStockFont(font));
  const std::string all = text ? text : "";
  int widest = 0, lineHeight = 0, lines = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = all.find('\n', start);
    const std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int w = 0;
    WINLineExtent(ic.get(), line.c_str(), static_cast<int>(line.size()), &w, &lineHeight);
    widest = std::max(widest, w);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The element serves only as this fallback, which uses the height of its own font when measuring
  // reported none.
  if (lineHeight == 0) lineHeight = WINCharHeight(element);
  if (width) *width = widest;
  if (height) *height = lines * lineHeight;
}

int WINMoveWindow(NWHWND hwnd, int x, int y, int width, int height, int repaint) {
  const bool shown = NWIsWindowVisible(hwnd);
  // Hiding the window takes the keyboard focus from inside it; a move or a
  // resize must not cost the user the keys they type into a view or field.
  NWHWND focus = NWGetFocus();
  bool focusInside = false;
  // The walk starts at the focus window itself, so focus on hwnd counts as inside. A hidden window
  // skips it, as it is not hidden and shown again below.
  for (NWHWND w = focus; shown && w && !focusInside; w = NWGetParent(w)) focusInside = w == hwnd;
  if (shown) NWShowWindow(hwnd, NW_SW_HIDE);
  const int result = NWMoveWindow(hwnd, x, y, width, height, repaint);
  if (shown) NWShowWindow(hwnd, NW_SW_SHOW);
  // Focus is given back only if nothing else has taken it meanwhile and the former window still
  // exists and can be seen.
  if (focusInside && !NWGetFocus() && NWIsWindow(focus) && NWIsWindowVisible(focus)) NWSetFocus(focus);
  return result;
}

// "A & B" becomes "A && B", which menus and controls show as a literal ampersand instead of
// underlining the next character.
char* WINDoubleAmpersands(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    out += *p;
    if (*p == '&') out += '&';
  }
  return strdup(out.c_str());
}

// Marks the first exact match, with case respected: 'x' turns "Exit" into "E&xit", while 'X' finds
// nothing and leaves the text as it is. A zero mnemonic also marks nothing.
char* WINMarkMnemonic(char mnemonic, const char* text) {
  std::string out = text ? text : "";
  const size_t at = mnemonic ? out.find(mnemonic) : std::string::npos;
  if (at != std::string::npos) out.insert(at, 1, '&');
  return strdup(out.c_str());
}

// The index is a sum of bits: 1 for Shift, 2 for Alt, 4 for Ctrl. So 5 is "Shift+Ctrl"; 0 and
// values above 7 give an empty text.
const char* WINModifierName(int modifier) {
  static const char* const names[] = {"",     "Shift",      "Alt",      "Shift+Alt",
                                      "Ctrl", "Shift+Ctrl", "Ctrl+Alt", "Shift+Ctrl+Alt"};
  return modifier >= 1 && modifier <= 7 ? names[modifier] : "";
}

// "Save" with mnemonic 'S', modifier 4 and key 'S' gives "&Save\tCtrl+S"; the tab moves the
// accelerator into the menu's right-hand column. With modifier 0 the key is ignored.
const char* WINMenuText(const char* label, char mnemonic, int modifier, int key) {
  char* marked = WINMarkMnemonic(mnemonic, label);
  if (modifier != 0)
    std::snprintf(gMenuText, sizeof gMenuText, "%s\t%s+%c", marked, WINModifierName(modifier), key);
  else
    std::snprintf(gMenuText, sizeof gMenuText, "%s", marked);
  std::free(marked);
  return gMenuText;
}

// --- tool tips ----------------------------------------------------------------

void WINAddToolTip(WUXElement* element, NWHWND control, const char* hint) {
  if (!element || !hint || !*hint) return;
  const WUXDisplay* display = element->GetDisplay();
  if (!display || !display->CanShowToolTip()) return;
  const WUXWindow* window = element->GetWindow();
  const auto* record = window ? static_cast<const WINWindowRecord*>(window->GetNativeRecord()) : nullptr;
  if (!record || !record->toolTip) return;

  NWToolInfo info{};
  info.cbSize = sizeof info;
  info.uId = reinterpret_cast<uintptr_t>(control);
  info.lpszText = hint;
  const char* kind = element->GetClassName();
  const bool byRect =
      std::strcmp(kind, "WUXLabel") == 0 || std::strcmp(kind, "WUXTitleBar") == 0 || std::strcmp(kind, "WUXArea") == 0;
  if (!byRect) {
    // The control itself is the tool: the tip follows it wherever it goes.
    info.uFlags = NW_TTF_IDISHWND | NW_TTF_SUBCLASS;
    const WUXParent* parent = element->GetParent();
    info.hwnd = parent ? static_cast<NWHWND>(parent->GetNTVElement()) : nullptr;
  } else {
    // Labels, title bars and areas pass the pointer through, so their tool
    // is a rectangle of the window.
    info.uFlags = NW_TTF_SUBCLASS;
    info.hwnd = record->hwnd;
    int x = element->GetXOff(), y = element->GetYOff();
    const WUXParent* parent = element->GetParent();
    // Class index 2 is an area. Its child's offsets are relative to the area, so the area's
    // offset, origin and margin are added: a child at 10 in an area at 50 with origin 0 and margin
    // 2 starts at 62.
    if (parent && parent->GetClassIndex() == 2) {
      x += parent->GetXOff() + parent->GetXOrigin() + parent->GetMargin();
      y += parent->GetYOff() + parent->GetYOrigin() + parent->GetMargin();
    }
    info.rect = NWRect{x, y, x + element->GetXSize(), y + element->GetYSize()};
  }
  NWSendMessage(record->toolTip, NW_TTM_ADDTOOL, 0, reinterpret_cast<NWLPARAM>(&info));
}

// --- list box extents -------------------------------------------------------

int InitializeListboxExtents(NWHWND, WINExtentList** place) {
  DebugOver(1, "InitializeListboxExtents\n");
  auto* list = static_cast<WINExtentList*>(std::calloc(1, sizeof(WINExtentList)));
  // Capacity counts entries and bytes the same space in bytes; the two must grow together. The
  // count starts at 0 through calloc.
  list->capacity = kExtentEntries;
  list->bytes = kExtentEntries * static_cast<int>(sizeof(int));
  list->widths = static_cast<int*>(std::calloc(kExtentEntries, sizeof(int)));
  if (place) *place = list;
  DebugOver(1, "Exit:InitializeListboxExtents\n");
  return 1;
}

// Accepts a null list. The caller's own pointer is not cleared, so it must be replaced or dropped
// afterwards, as ResetListboxExtents does.
int FreeListboxExtents(NWHWND, WINExtentList* list) {
  Debug("FreeListboxExtents\n");
  if (list) std::free(list->widths);
  std::free(list);
  Debug("Exit:FreeListboxExtents\n");
  return 1;
}

int ResetListboxExtents(NWHWND listbox, WINExtentList** place) {
  Debug("ResetListboxExtents\n");
  if (place && *place) FreeListboxExtents(listbox, *place);
  InitializeListboxExtents(listbox, place);
  NWSendMessage(listbox, NW_LB_SETHORIZONTALEXTENT, 0, 0);
  Debug("Exit:ResetListboxExtents\n");
  return 1;
}

// Adds one block of zeroed entries and updates bytes, but not capacity: the caller raises that
// after success, as AdddExtentEntry does. On failure it returns 0 and the old widths stay valid,
// since realloc leaves them in place.
int ReallocExtentList(WINExtentList* list, int grow) {
  Debug("ReallocExtentList\n");
  if (list && grow) {
    auto* widths = static_cast<int*>(std::realloc(list->widths, list->bytes + kExtentEntries * sizeof(int)));
    if (!widths) return 0;
    // Relies on capacity still holding the old entry count, which is where the new block begins.
    std::memset(widths + list->capacity, 0, kExtentEntries * sizeof(int));
    list->widths = widths;
    list->bytes += kExtentEntries * static_cast<int>(sizeof(int));
  }
  Debug("Exit:ReallocExtentList\n");
  return 1;
}

// Adds up per-character widths from the list box's own font instead of measuring the string.
// Characters other than ASCII letters and digits count as average width.
int WINEstimateTextWidth(NWHWND listbox, const char* text) {
  NWHDC hdc = NWGetDC(listbox);
  NWHGDIOBJ former = nullptr;
  if (auto font = reinterpret_cast<NWHFONT>(NWSendMessage(listbox, NW_WM_GETFONT, 0, 0)))
    former = NWSelectObject(hdc, font);
  NWTextMetric tm{};
  NWGetTextMetrics(hdc, &tm);
  int upper[26] = {}, lower[26] = {}, digits[10] = {};
  NWGetCharWidth(hdc, 'A', 'Z', upper);
  NWGetCharWidth(hdc, 'a', 'z', lower);
  NWGetCharWidth(hdc, '0', '9', digits);
  // The former font goes back in before the device context is released.
  if (former) NWSelectObject(hdc, former);
  NWReleaseDC(listbox, hdc);

  const char* s = text ? text : "";
  const int length = static_cast<int>(std::strlen(s));
  // No pitch flag set means equal widths: 4 characters at a width of 8 give 40, one character
  // being spare.
  if ((tm.tmPitchAndFamily & 0x0F) == 0) return (length + 1) * tm.tmMaxCharWidth;
  if (length == 0) return tm.tmMaxCharWidth;
  // The first character is not looked up, hence the loop from 1; a maximum width stands in for it
  // and the average is added as room to spare.
  int width = tm.tmMaxCharWidth + tm.tmAveCharWidth;
  for (int i = 1; i < length; ++i) {
    const char c = s[i];
    if (c >= 'A' && c <= 'Z')
      width += upper[c - 'A'];
    else if (c >= 'a' && c <= 'z')
      width += lower[c - 'a'];
    else if (c >= '0' && c <= '9')
      width += digits[c - '0'];
    else
      width += tm.tmAveCharWidth;
  }
  return width;
}

int AdddExtentEntry(NWHWND listbox, const char* text, WINExtentList* list) {
  DebugOver(1, "AdddExtentEntry\n");
  DebugOver(1, "psz=%s\n", text ? text : "");
  if (!list) {
    Debug("Exit1:AdddExtentEntry\n");
    return -1;
  }
  if (!list->widths) {
    Debug("Exit2:AdddExtentEntry\n");
    return -1;
  }
  if (list->count >= list->capacity) {
    if (!ReallocExtentList(list, 1)) {
      Debug("Exit3:AdddExtentEntry\n");
      return -1;
    }
    if (!list->widths) {
      Debug("Exit4:AdddExtentEntry\n");
      return -1;
    }
    list->capacity += kExtentEntries;
  }
  const int width = WINEstimateTextWidth(listbox, text);
  // First place whose width is below the new one: widest first, and an
  // equal width after its equals, so that the many names of one width a
  // long list holds move nothing.
  int lo = 0, hi = list->count;
  // With widths 90, 70, 70, 50 and a new 70, mid 2 moves lo to 3 and mid 3 moves hi to 3, so the
  // entry lands after both 70s and only the 50 shifts.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (list->widths[mid] >= width)
      lo = mid + 1;
    else
      hi = mid;
  }
  std::memmove(list->widths + lo + 1, list->widths + lo, (list->count - lo) * sizeof(int));
  list->widths[lo] = width;
  ++list->count;
  // Position 0 means the list was empty or the text is strictly wider than all before it. A text
  // equal to the widest lands later and leaves the extent alone.
  if (lo == 0) {
    NWSendMessage(listbox, NW_LB_SETHORIZONTALEXTENT, static_cast<NWWPARAM>(width), 0);
    Debug("Exit5:AdddExtentEntry\n");
    return width;
  }
  Debug("Exit6:AdddExtentEntry\n");
  return 0;
}
