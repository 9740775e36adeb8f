// Opening the display and its native operations, palette indexes and
// colour references for elements, the colours controls draw with (children
// of coloured parents on their parent's), and system colour changes.
#include "wux/win/windisplay.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/startup.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/win/wincontrols.h"
#include "wux/win/wingdi.h"
#include "wux/win/winkeys.h"
#include "wux/win/winpopup.h"
#include "wux/window.h"

namespace {

// The cursor last chosen through SetCursor or WINSetCurrentCursor; null until WINOpenDisplay loads
// the arrow.
NWHCURSOR gCurrentCursor = nullptr;

XOMColor FromRef(NWCOLORREF c) { return XOMColor(NW_GetRValue(c), NW_GetGValue(c), NW_GetBValue(c)); }

// Does not return, and WINOpenDisplay counts on that: it has no other way out after a failed
// check.
[[noreturn]] void DisplayError(const char* text) {
  NWMessageBox(nullptr, text, "Display Error", NW_MB_SYSTEMMODAL | NW_MB_ICONWARNING);
  WUXExit(-10);
}

// GetCtrlColor, GetMenuColor, GetBackground and GetForeground answer from these copies, so they
// must be read again whenever the system colours change.
void ReadColors(WINDisplayRecord* r) {
  r->backgroundColor = FromRef(NWGetSysColor(WINBackgroundColorIndex()));
  r->foreground = FromRef(NWGetSysColor(NW_COLOR_WINDOWTEXT));
  r->controlFace = FromRef(NWGetSysColor(NW_COLOR_BTNFACE));
  r->menu = FromRef(NWGetSysColor(NW_COLOR_MENU));
  r->highlightText = FromRef(NWGetSysColor(NW_COLOR_HIGHLIGHTTEXT));
  r->highlight = FromRef(NWGetSysColor(NW_COLOR_HIGHLIGHT));
}

// The record keeps the deleted handles, so either MakeBrushes must follow before anything paints,
// or the record itself must go. The list has to match the brushes MakeBrushes creates.
void DeleteBrushes(WINDisplayRecord* r) {
  for (NWHBRUSH brush : {r->background, r->window, r->scrollBar, r->caption, r->buttonFace}) NWDeleteObject(brush);
}

void MakeBrushes(WINDisplayRecord* r) {
  r->background = NWCreateSolidBrush(NWGetSysColor(WINBackgroundColorIndex()));
  r->scrollBar = NWCreateSolidBrush(NWGetSysColor(NW_COLOR_SCROLLBAR));
  r->window = NWCreateSolidBrush(NWGetSysColor(NW_COLOR_WINDOW));
  r->caption = NWCreateSolidBrush(NWGetSysColor(NW_COLOR_ACTIVECAPTION));
  r->buttonFace = NWCreateSolidBrush(NWGetSysColor(NW_COLOR_BTNFACE));
}

// Builds the palette for 8-bit screens: a cube of R x G x B colours followed by a ramp of K greys,
// together with the tables that turn a colour component into its part of a palette index.
void CreateColorCube(WINDisplayRecord* r) {
  static const int configs[5][4] = {{5, 8, 5, 32}, {5, 8, 5, 24}, {5, 7, 5, 32}, {5, 6, 5, 32}, {5, 5, 5, 20}};
  // The layouts are tried from largest to smallest, needing 232, 224, 207, 182 and 145 entries. A
  // palette of 256 with 20 reserved leaves 236 and takes the first; with 230 free the second is
  // chosen.
  const int free = r->paletteSize - r->reserved;
  const int* chosen = nullptr;
  for (const auto& c : configs)
    if (c[0] * c[1] * c[2] + c[3] <= free) {
      chosen = c;
      break;
    }
  // A screen with fewer free entries still gets the smallest cube; the
  // system maps the colours that do not fit to their nearest.
  if (!chosen) chosen = configs[4];
  const int R = chosen[0], G = chosen[1], B = chosen[2], K = chosen[3];
  const int entries = R * G * B + K;
  // NWLogPalette already contains one entry, so only entries - 1 are added to its size.
  auto* palette =
      static_cast<NWLogPalette*>(std::calloc(1, sizeof(NWLogPalette) + (entries - 1) * sizeof(NWPaletteEntry)));
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<uint16_t>(entries);
  auto put = [&](int at, int red, int green, int blue) {
    palette->palPalEntry[at] =
        NWPaletteEntry{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 0};
    // indexToRGB is stored in planes: 256 reds, then 256 greens, then 256 blues.
    r->indexToRGB[at] = static_cast<uint8_t>(red);
    r->indexToRGB[256 + at] = static_cast<uint8_t>(green);
    r->indexToRGB[512 + at] = static_cast<uint8_t>(blue);
    WINTrace("<%d: %d %d %d>\n", at, red, green, blue);
  };
  // Blue varies fastest, then green, then red. In the 5 x 8 x 5 cube the last colour (4, 7, 4) is
  // white at (4 * 8 + 7) * 5 + 4 = 199. Levels run from 0 to 255, so green level 3 of 8 is 109.
  for (int rr = 0; rr < R; ++rr)
    for (int g = 0; g < G; ++g)
      for (int b = 0; b < B; ++b)
        put((rr * G + g) * B + b, static_cast<int>(rr * 255.0f / (R - 1)), static_cast<int>(g * 255.0f / (G - 1)),
            static_cast<int>(b * 255.0f / (B - 1)));
  // The ramp starts right after the cube, at index 200 for 5 x 8 x 5, and runs from black to
  // white.
  for (int k = 0; k < K; ++k) {
    const int v = static_cast<int>(k * 255.0 / (K - 1));
    put(R * G * B + k, v, v, v);
  }
  r->palette = NWCreatePalette(palette);
  std::free(palette);
  // These strides must match the cube order above, so that the sum of the three entries is a
  // palette index. For 5 x 8 x 5, component 255 gives 160, 35 and 4, which add up to 199, the
  // white entry. Grey 128 of 32 greys gives 200 + 16 = 216.
  for (int i = 0; i < 256; ++i) {
    r->redCube[i] = static_cast<uint8_t>(((i * R) / 256) * G * B);
    r->greenCube[i] = static_cast<uint8_t>(((i * G) / 256) * B);
    r->blueCube[i] = static_cast<uint8_t>((i * B) / 256);
    r->greyCube[i] = static_cast<uint8_t>(R * G * B + (i * K) / 256);
  }
  WINTrace("Returning %d %d %d Color Cube\n", R, G, B);
}

// The argument may go on after the option's name, and case is ignored.
bool IsPrefix(const char* arg, const char* option) { return strncasecmp(arg, option, std::strlen(option)) == 0; }

// "-bitblt" wins over "-nobitblt" in either order, because finding it sets the value and ends the
// loop. "-noreskill" needs its own pass, since that early end could skip it.
void ReadSwitches(WINDisplayRecord* r) {
  int count = 0;
  StringList args = IMPGetArgs(&count);
  for (int i = 0; args && args[i]; ++i) {
    if (IsPrefix(args[i], "-bitblt")) {
      r->noBitBlt = 0;
      break;
    }
    if (IsPrefix(args[i], "-nobitblt")) r->noBitBlt = 1;
  }
  for (int i = 0; args && args[i]; ++i)
    if (IsPrefix(args[i], "-noreskill")) r->endOnExhaustedResources = 0;
}

// Null for a null display and for one that Destroy has finished with; callers test for it.
WINDisplayRecord* Record(const WUXDisplay* display) {
  return display ? static_cast<WINDisplayRecord*>(display->GetNTVDisplay()) : nullptr;
}

// --- the native operations --------------------------------------------------------

void Destroy(WUXDisplay* display) {
  // Runs before the record check, so it happens even for a display that has no record.
  WINDropPendingBoxes(display);
  WINDisplayRecord* r = Record(display);
  if (!r) return;
  // The handles live in the record, so they are released before it is deleted.
  for (NWHCURSOR cursor : r->imageCursors) NWDestroyCursor(cursor);
  WINFreeTransferState(r);
  DeleteBrushes(r);
  NWDeleteObject(r->palette);
  WINRemoveHook();
  RemoveMouseHook();
  delete r;
  // Clears the pointer to the deleted record, so later operations, a second Destroy included, find
  // no record.
  display->SetNTVDisplay(nullptr);
  WINSetDisplayOpen(0);
}

void SetCursor(WUXDisplay* display, WUXCursor kind) {
  WINDisplayRecord* r = Record(display);
  static const int system[16] = {NW_IDC_ARROW,    NW_IDC_WAIT,     NW_IDC_HAND,     NW_IDC_IBEAM,
                                 NW_IDC_SIZEALL,  NW_IDC_WAIT,     NW_IDC_NO,       NW_IDC_CROSS,
                                 NW_IDC_SIZENS,   NW_IDC_SIZENS,   NW_IDC_SIZEWE,   NW_IDC_SIZEWE,
                                 NW_IDC_SIZENWSE, NW_IDC_SIZENESW, NW_IDC_SIZENESW, NW_IDC_SIZENWSE};
  NWHCURSOR cursor = nullptr;
  // Kinds 0 to 15 index the system table; 16 to 18 are the display's own image cursors, so 17
  // picks slot 1. Any other kind, an empty slot or a display without a record falls through to the
  // arrow.
  if (kind >= 0 && kind < 16)
    cursor = NWLoadCursor(0, system[kind]);
  else if (kind >= 16 && kind <= 18 && r)
    cursor = r->imageCursors[kind - 16];
  if (!cursor) cursor = NWLoadCursor(0, NW_IDC_ARROW);
  gCurrentCursor = cursor;
  NWSetCursor(cursor);
}

void SetImageCursor(WUXDisplay* display, WUXCursor kind, WUXImageCursor* image) {
  WINDisplayRecord* r = Record(display);
  if (!r || kind < 16 || kind > 18) return;
  // The slot is emptied before the new image is checked. Passing no image, or one lacking its
  // picture or mask, therefore removes the cursor, and SetCursor then shows the arrow for that
  // kind.
  NWDestroyCursor(r->imageCursors[kind - 16]);
  r->imageCursors[kind - 16] = nullptr;
  if (!image || !image->GetCursorImage() || !image->GetMaskImage()) return;
  // Mask pixels that are white are transparent; the others show the
  // cursor image.
  const WUXImage* color = image->GetCursorImage();
  const WUXImage* mask = image->GetMaskImage();
  const int w = color->GetXSize(), h = color->GetYSize();
  uint32_t* pixels = new uint32_t[static_cast<size_t>(w) * h];
  // The mask is read at the same index as the picture, so both must have the same dimensions. The
  // count is 64-bit so that width times height cannot overflow an int.
  for (int64_t i = 0; i < int64_t{w} * h; ++i) {
    // Only the mask's red channel is tested. An opaque pixel gets full alpha above red, green and
    // blue: 255, 128, 0 becomes 0xFFFF8000.
    const bool transparent = mask->GetRedData()[i] == 255;
    pixels[i] = transparent ? 0u
                            : 0xFF000000u | (uint32_t{color->GetRedData()[i]} << 16) |
                                  (uint32_t{color->GetGreenData()[i]} << 8) | color->GetBlueData()[i];
  }
  r->imageCursors[kind - 16] = NWCreateImageCursor(w, h, image->GetHotX(), image->GetHotY(), pixels);
  delete[] pixels;
}

void ShowCursor(WUXDisplay* display) { NWShowCursor(display->IsCursorShown()); }
void MoveCursor(WUXDisplay*, int x, int y) { NWSetCursorPos(x, y); }

// A failed query reports 0, 0. Either output pointer may be null.
void GetCursorPos(WUXDisplay*, int* x, int* y) {
  NWPoint pt{0, 0};
  if (!NWGetCursorPos(&pt)) pt = NWPoint{0, 0};
  if (x) *x = pt.x;
  if (y) *y = pt.y;
}

// The volume works only as a switch: 0 or less is silent, and larger values all sound the same.
void Beep(WUXDisplay*, int volume) {
  if (volume > 0) NWMessageBeep(0xFFFFFFFFu);
}

char* GetClipboardText(WUXDisplay*) {
  if (!NWOpenClipboard(nullptr)) return nullptr;
  const char* text = NWGetClipboardData(NW_CF_TEXT);
  // Copied before the clipboard is closed, since the data belongs to the clipboard. The caller
  // frees the copy; null means no text or a clipboard that would not open.
  char* copy = text ? strdup(text) : nullptr;
  NWCloseClipboard();
  return copy;
}

void SetClipboardText(WUXDisplay*, const char* text) {
  if (!NWOpenClipboard(nullptr)) return;
  // The old contents go first, so a null text leaves the clipboard empty.
  NWEmptyClipboard();
  if (text) NWSetClipboardData(NW_CF_TEXT, text);
  NWCloseClipboard();
}

XOMColor GetCtrlColor(WUXDisplay* display, WUXCtrlColors which) {
  WINDisplayRecord* r = Record(display);
  if (!r) return XOMColor(0, 0, 0);
  return which == 1 ? r->highlight : which == 2 ? r->highlightText : r->controlFace;
}

XOMColor GetMenuColor(WUXDisplay* display) {
  WINDisplayRecord* r = Record(display);
  return r ? r->menu : XOMColor(0, 0, 0);
}

XOMColor GetBackground(WUXDisplay* display) {
  WINDisplayRecord* r = Record(display);
  return r ? r->backgroundColor : XOMColor(0, 0, 0);
}

XOMColor GetForeground(WUXDisplay* display) {
  WINDisplayRecord* r = Record(display);
  return r ? r->foreground : XOMColor(0, 0, 0);
}

void GetPreferPixmap(WUXDisplay* display, PMHPreferPixmap* layout) {
  WINDisplayRecord* r = Record(display);
  if (!r || !layout) return;
  // The colour-table copy belongs to the record; it is kept across calls.
  uint8_t* table = layout->colorTable;
  // At 8 bits a pixel is a palette index that the caller gets by adding the red, green and blue
  // table entries, as WINPaletteIndex does. At other depths a pixel is three bytes placed by the
  // shifts, and the tables are not used.
  if (r->depth == 8) {
    layout->bytesPerPixel = 1;
    layout->depth = 8;
    layout->redShift = layout->greenShift = layout->blueShift = 0;
    layout->useTables = 1;
    std::memcpy(layout->redTable, r->redCube, 256);
    std::memcpy(layout->greenTable, r->greenCube, 256);
    std::memcpy(layout->blueTable, r->blueCube, 256);
    std::memcpy(layout->greyTable, r->greyCube, 256);
    for (int i = 0; i < 256; ++i) layout->abyMap8Index[i] = static_cast<uint8_t>(i);
    // A copy rather than a reference to the display's tables, so that
    // nothing done to the layout can change the display.
    if (!table) table = static_cast<uint8_t*>(std::malloc(3 * 256));
    // An existing table is written over, so colorTable must be null on the first call or point to
    // at least 768 bytes.
    std::memcpy(table, r->indexToRGB, 3 * 256);
  } else {
    layout->bytesPerPixel = 3;
    layout->depth = r->depth;
    layout->redShift = 16;
    layout->greenShift = 8;
    layout->blueShift = 0;
    layout->useTables = 0;
  }
  // Stored back so the next call reuses the buffer instead of allocating another. Outside 8-bit
  // mode the pointer is returned unchanged.
  layout->colorTable = table;
  layout->rowAlignment = 4;
  layout->rowsTopDown = 0;
}

void* GetFocus(WUXDisplay*) { return NWGetFocus(); }

// Filled by position, so the order must follow the members of WUXDisplayHooks.
const WUXDisplayHooks kDisplayNative = {Destroy,      SetCursor,     SetImageCursor,   ShowCursor,       MoveCursor,
                                        GetCursorPos, Beep,          GetClipboardText, SetClipboardText, GetCtrlColor,
                                        GetMenuColor, GetBackground, GetForeground,    GetPreferPixmap,  GetFocus};

}  // namespace

// Depends on the startup record's nVersion, which WINOpenDisplay therefore sets before it reads
// colours or makes brushes.
int WINBackgroundColorIndex() {
  const int version = WINGetStartup()->nVersion;
  return version == 1 || version == 101 ? NW_COLOR_BTNFACE : NW_COLOR_WINDOW;
}

NWHCURSOR WINCurrentCursor() { return gCurrentCursor; }

void WINSetCurrentCursor(NWHCURSOR cursor) { gCurrentCursor = cursor; }

WINDisplayRecord* WINGetDisplayRecord(const WUXDisplay* display) { return Record(display); }

// Greys use the ramp, which has finer steps than the cube; other colours add up their three cube
// parts. With the 5 x 8 x 5 cube, 128, 128, 128 gives 216 and pure red gives 160. CreateColorCube
// fills the tables, so the result has meaning only at depth 8.
int WINPaletteIndex(const WUXElement* element, const XOMColor& color) {
  const WUXDisplay* display = element ? element->GetDisplay() : WUXGetFirstDisplay();
  const WINDisplayRecord* r = Record(display);
  if (!r) return 0;
  const int red = color.GetRed() & 0xFF, green = color.GetGreen() & 0xFF, blue = color.GetBlue() & 0xFF;
  if (red == green && green == blue) return r->greyCube[red];
  return r->redCube[red] + r->greenCube[green] + r->blueCube[blue];
}

NWCOLORREF WINColorRef(NWHDC hdc, const WUXElement* element, const XOMColor& color) {
  const WUXDisplay* display = element ? element->GetDisplay() : WUXGetFirstDisplay();
  const WINDisplayRecord* r = Record(display);
  if (r && r->depth == 8) {
    if (hdc) {
      // A palette index refers to the palette selected in the device context, so the display's
      // palette has to be selected and realised before the colour is used. Without a context the
      // caller must see to that.
      NWSelectPalette(hdc, r->palette, 0);
      NWRealizePalette(hdc);
    }
    // A high byte of 1 marks the value as a palette index instead of an RGB colour.
    return 0x01000000u | static_cast<NWCOLORREF>(WINPaletteIndex(element, color));
  }
  return NW_RGB(color.GetRed(), color.GetGreen(), color.GetBlue());
}

// --- control colours ---------------------------------------------------------------

namespace {

// Class indices of the elements whose controls take the toolkit's colours.
enum : int {
  kArea = 2,
  kButton = 3,
  kLabel = 5,
  kPixmap = 11,
  kRadioButton = 13,
  kSlider = 15,
  kTextBlock = 16,
  kTextField = 17,
  kTitleBar = 18,
  kCheckBox = 23,
};

bool Named(const WUXElement* element, const char* name) {
  return element && std::strcmp(element->GetClassName(), name) == 0;
}

// Children of title bars, areas and tab controls show on their parent's
// colours.
bool SitsOnColoredParent(const WUXElement* element) {
  // Looks at the immediate parent only; an element without a parent does not qualify.
  const WUXElement* parent = element->GetParent();
  return Named(parent, "WUXTitleBar") || Named(parent, "WUXArea") || Named(parent, "YXTTabControl");
}

// A null colour means the element has none of its own, and the value already resolved stays.
void ApplyOwnColors(NWHDC hdc, const WUXElement* element, WINControlColors* colors) {
  if (const XOMColor* fore = element->_GetForeColor()) colors->text = WINColorRef(hdc, element, *fore);
  if (const XOMColor* back = element->_GetBackColor()) colors->background = WINColorRef(hdc, element, *back);
}

// Works in layers: system defaults first, then what the kind of element calls for, then the
// element's own colours. Later layers overwrite earlier ones, so the order matters.
void ResolveOn(NWHDC hdc, const WUXElement* element, const WINDisplayRecord* r, WINControlColors* colors) {
  colors->brush = r->background;
  colors->text = NWGetSysColor(NW_COLOR_WINDOWTEXT);
  colors->background = NWGetSysColor(WINBackgroundColorIndex());
  const int kind = element->GetClassIndex();
  // An area on a coloured parent starts from that parent's full result, brush included. The
  // recursion climbs through nested areas and ends at a title bar, a tab control or an area that
  // is not on a coloured parent.
  if (kind == kArea && SitsOnColoredParent(element)) {
    ResolveOn(hdc, element->GetParent(), r, colors);
  } else if (kind == kTextBlock || kind == kTextField) {
    // An insensitive text element keeps the general background set above instead of the window
    // colour.
    if (element->IsSensitive()) {
      colors->background = NWGetSysColor(NW_COLOR_WINDOW);
      colors->brush = r->window;
    }
  } else if (kind == kSlider) {
    colors->background = NWGetSysColor(NW_COLOR_SCROLLBAR);
    colors->brush = r->scrollBar;
  } else if (kind == kTitleBar) {
    colors->text = NWGetSysColor(NW_COLOR_CAPTIONTEXT);
    colors->background = NWGetSysColor(NW_COLOR_ACTIVECAPTION);
    colors->brush = r->caption;
  } else if (Named(element, "YXTTabControl")) {
    colors->background = NWGetSysColor(NW_COLOR_BTNFACE);
    colors->brush = r->buttonFace;
  }
  // The element's own colours change the text and its background; the
  // brush stays the system's.
  ApplyOwnColors(hdc, element, colors);
}

}  // namespace

// Returns 0 and leaves the colours untouched when the element, its display record or the output is
// missing.
int WINResolveColors(NWHDC hdc, const WUXElement* element, WINControlColors* colors) {
  const WINDisplayRecord* r = element ? Record(element->GetDisplay()) : nullptr;
  if (!r || !colors) return 0;
  ResolveOn(hdc, element, r, colors);
  return 1;
}

NWLRESULT WINCtlColor(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  const auto control = reinterpret_cast<NWHWND>(lParam);
  const auto hdc = reinterpret_cast<NWHDC>(wParam);
  // The control's identifier leads back to its element through the table in wincontrols. A window
  // that is not in the table gives null and gets the default handling below.
  const WUXElement* element = WINFindControl(NWGetDlgCtrlID(control));
  const int kind = element ? element->GetClassIndex() : -1;
  const bool ours = kind == kArea || kind == kLabel || kind == kRadioButton || kind == kSlider || kind == kTextBlock ||
                    kind == kTextField || kind == kTitleBar || kind == kCheckBox;
  WINControlColors colors{};
  // Sliders, text elements and title bars are left out because they have backgrounds of their own.
  const bool onParent = ours && (kind == kArea || kind == kLabel || kind == kRadioButton || kind == kCheckBox) &&
                        SitsOnColoredParent(element);
  // On a coloured parent the parent is resolved in the element's place, so a label in a title bar
  // gets the caption brush and text colour.
  if (!ours || !WINResolveColors(hdc, onParent ? element->GetParent() : element, &colors))
    return NWDefWindowProc(hwnd, message, wParam, lParam);
  // Resolving the parent has skipped the element's own colours, so they are laid on top here.
  if (onParent) ApplyOwnColors(hdc, element, &colors);
  NWSetTextColor(hdc, colors.text);
  NWSetBkColor(hdc, colors.background);
  // nw's brushes keep no realised origin, so only the origin is set.
  NWPoint origin{0, 0};
  NWClientToScreen(control, &origin);
  NWSetBrushOrgEx(hdc, origin.x, origin.y, nullptr);
  // The brush stays the display record's property; whoever receives it must not delete it.
  return reinterpret_cast<NWLRESULT>(colors.brush);
}

namespace {

// Repaints at once, without waiting for the queue, the direct children of
// the window whose class the test picks.
void RepaintChildren(WUXWindow* window, bool (*picked)(int kind), int erase) {
  // A child without a native window is skipped. Grandchildren are not visited.
  const WUXArray& children = window->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    if (!picked(children[i]->GetClassIndex())) continue;
    if (auto hwnd = static_cast<NWHWND>(children[i]->GetNTVElement())) {
      NWInvalidateRect(hwnd, nullptr, erase);
      NWUpdateWindow(hwnd);
    }
  }
}

bool PaintsWithSystemColors(int kind) {
  return kind == kButton || kind == kLabel || kind == kPixmap || kind == kRadioButton || kind == kSlider ||
         kind == kTextBlock || kind == kTextField || kind == kTitleBar;
}

bool IsPixmap(int kind) { return kind == kPixmap; }

}  // namespace

void WINSysColorChange(WUXWindow* window) {
  WINDisplayRecord* r = window ? Record(window->GetDisplay()) : nullptr;
  if (!r) return;
  // The record is brought up to date before the repaint, because painting children ask WINCtlColor
  // for colours and brushes from that same record, and RepaintChildren paints at once.
  DeleteBrushes(r);
  MakeBrushes(r);
  ReadColors(r);
  RepaintChildren(window, PaintsWithSystemColors, 1);
}

void WINQueryNewPalette(WUXWindow* window) {
  // Only pixmaps repaint, and without erasing, so their background is not cleared first.
  if (window) RepaintChildren(window, IsPixmap, 0);
}

// Fills the display's native record in a fixed order: startup data, depth, colours and brushes,
// font metrics, screen size, palette, switches, hooks. The name argument is ignored.
void WINOpenDisplay(WUXDisplay* display, const char*, int depth) {
  WINTrace("<WUXDisplay::NTVOpenDisplay>\n");
  auto* r = new WINDisplayRecord{};
  r->endOnExhaustedResources = 1;
  display->SetNTVDisplay(r);
  WINStartup* startup = WINGetStartup();
  // A handle already in the startup record wins; the display's own instance only fills a gap. If
  // both are missing, the check below ends the program.
  if (!startup->hInstance)
    startup->hInstance = static_cast<NWHINSTANCE>(reinterpret_cast<intptr_t>(display->GetInstance()));
  // Has to come before the copy into the record and before ReadColors and MakeBrushes, which pick
  // the background colour by version.
  startup->nVersion = ZYQGetOSVersion(nullptr, nullptr);
  if (!startup->hInstance) DisplayError("You must initialize display with wuxWINInstance.\n");
  r->startup = *startup;
  InstallDebugHandler(WinDebugHook);

  NWHDC ic = NWCreateIC("DISPLAY");
  r->depth = NWGetDeviceCaps(ic, NW_BITSPIXEL);
  // The request can only lower the depth, and only to 4, 8 or 16: asking for 8 on a 24-bit screen
  // gives 8, while asking for 32 is ignored. A request for 4 is accepted here and then fails the
  // minimum check below.
  if (depth > 0 && depth < r->depth && (depth == 4 || depth == 8 || depth == 16)) {
    r->depth = depth;
    WINTrace("Reducing Display Depth\n");
  }
  if (r->depth < 8) {
    // Released first, because DisplayError does not return.
    NWDeleteDC(ic);
    DisplayError("You must be in 256 color mode or greater!");
  }
  r->paletteSize = NWGetDeviceCaps(ic, NW_SIZEPALETTE);
  r->reserved = NWGetDeviceCaps(ic, NW_NUMRESERVED);
  // Grey text is no use as a sign of disabled controls when it vanishes into the button face or
  // looks the same as ordinary button text.
  r->greyTextUnusable = NWGetSysColor(NW_COLOR_GRAYTEXT) == NWGetSysColor(NW_COLOR_BTNFACE) ||
                        NWGetSysColor(NW_COLOR_BTNTEXT) == NWGetSysColor(NW_COLOR_GRAYTEXT);
  ReadColors(r);
  MakeBrushes(r);
  NWHGDIOBJ former = NWSelectObject(ic, NWGetStockObject(NW_DEFAULT_GUI_FONT));
  NWGetTextMetrics(ic, &r->metrics);
  NWSelectObject(ic, former);
  // The display element takes the size of the whole screen, with its origin at 0, 0.
  display->_Move(0, 0);
  display->_Resize(NWGetDeviceCaps(ic, NW_HORZRES), NWGetDeviceCaps(ic, NW_VERTRES));
  NWDeleteDC(ic);
  if (r->depth == 8) {
    CreateColorCube(r);
  } else {
    // Without a palette the index table is set to white throughout.
    std::memset(r->indexToRGB, 255, sizeof r->indexToRGB);
  }
  // Comes after the defaults are set, so that the command line can override them.
  ReadSwitches(r);
  gCurrentCursor = NWLoadCursor(0, NW_IDC_ARROW);
  // The hooks go in once the record is complete; Destroy takes them out again before deleting it.
  WINInstallHook();
  InstallMouseHook();
  WINSetDisplayOpen(1);
}

// Has to run before a display is opened through the toolkit, which reaches this native code
// through the two registrations. The hook table is passed by address and lives as long as the
// program.
void WINInstallDisplayHooks() {
  WUXSetDisplayOpener(WINOpenDisplay);
  WUXSetDisplayHooks(&kDisplayNative);
}
