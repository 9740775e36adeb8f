// System metrics and colours, cursors, the clipboard, beeps and the
// test seam's reset, clock and counters.
#include <algorithm>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/nw/nwint.h"
#include "platform/nw/nwtest.h"

namespace nw {
namespace {

// A classic grey look: the grey text colour differs from both the button
// face and the button text, so greyed labels stay readable.
const NWCOLORREF kDefaultSysColors[NW_COLOR_COUNT] = {
    NW_RGB(212, 208, 200),  // scroll bar
    NW_RGB(58, 110, 165),   // desktop
    NW_RGB(10, 36, 106),    // active caption
    NW_RGB(128, 128, 128),  // inactive caption
    NW_RGB(212, 208, 200),  // menu
    NW_RGB(255, 255, 255),  // window
    NW_RGB(0, 0, 0),        // window frame
    NW_RGB(0, 0, 0),        // menu text
    NW_RGB(0, 0, 0),        // window text
    NW_RGB(255, 255, 255),  // caption text
    NW_RGB(212, 208, 200),  // active border
    NW_RGB(212, 208, 200),  // inactive border
    NW_RGB(128, 128, 128),  // application workspace
    NW_RGB(10, 36, 106),    // highlight
    NW_RGB(255, 255, 255),  // highlight text
    NW_RGB(212, 208, 200),  // button face
    NW_RGB(128, 128, 128),  // button shadow
    NW_RGB(160, 160, 164),  // grey text
    NW_RGB(0, 0, 0),        // button text
    NW_RGB(212, 208, 200),  // inactive caption text
    NW_RGB(255, 255, 255),  // button highlight
    NW_RGB(64, 64, 64),     // dark 3-D shadow
    NW_RGB(212, 208, 200),  // 3-D light
    NW_RGB(0, 0, 0),        // tip text
    NW_RGB(255, 255, 225),  // tip background
};

// The current colours: a test may change them as a user would.
NWCOLORREF gSysColors[NW_COLOR_COUNT];
bool gSysColorsSet = false;

NWCOLORREF* SysColors() {
  if (!gSysColorsSet) {
    std::memcpy(gSysColors, kDefaultSysColors, sizeof gSysColors);
    gSysColorsSet = true;
  }
  return gSysColors;
}

// Image cursors alive, so that a stale handle is refused.
std::set<NWCursorRec*>& ImageCursors() {
  static std::set<NWCursorRec*> live;
  return live;
}

NWCursorRec* StockCursor(int id) {
  // Stock cursors live as long as the process; the table is never torn
  // down, so they stay reachable to the end.
  static auto& cursors = *new std::map<int, NWCursorRec*>;
  auto it = cursors.find(id);
  if (it != cursors.end()) return it->second;
  static const int known[] = {NW_IDC_ARROW,   NW_IDC_IBEAM,  NW_IDC_WAIT,     NW_IDC_CROSS,
                              NW_IDC_SIZEWE,  NW_IDC_SIZENS, NW_IDC_SIZENWSE, NW_IDC_SIZENESW,
                              NW_IDC_SIZEALL, NW_IDC_NO,     NW_IDC_HAND,     NW_IDI_WINLOGO};
  if (std::find(std::begin(known), std::end(known), id) == std::end(known)) return nullptr;
  auto* c = new NWCursorRec;
  c->id = id;
  c->width = c->height = 32;
  c->stock = true;
  cursors[id] = c;
  return c;
}

}  // namespace
}  // namespace nw

using namespace nw;

int NWGetSystemMetrics(int index) {
  switch (index) {
    case NW_SM_CXSCREEN:
      return S().screenW;
    case NW_SM_CYSCREEN:
      return S().screenH;
    case NW_SM_CXVSCROLL:
    case NW_SM_CYHSCROLL:
      return 16;
    // The window manager draws captions and sizing frames.
    case NW_SM_CYCAPTION:
    case NW_SM_CXDLGFRAME:
    case NW_SM_CYDLGFRAME:
    case NW_SM_CXFRAME:
    case NW_SM_CYFRAME:
      return 0;
    case NW_SM_CXBORDER:
    case NW_SM_CYBORDER:
      return 1;
    case NW_SM_CXEDGE:
    case NW_SM_CYEDGE:
      return 2;
    case NW_SM_CXICON:
    case NW_SM_CYICON:
    case NW_SM_CXCURSOR:
    case NW_SM_CYCURSOR:
      return 32;
    case NW_SM_CYMENU:
      return 19;
    case NW_SM_CXDOUBLECLK:
    case NW_SM_CYDOUBLECLK:
      return 4;
  }
  return 0;
}

NWCOLORREF NWGetSysColor(int index) {
  if (index < 0 || index >= NW_COLOR_COUNT) return 0;
  return SysColors()[index];
}

static NWGdiObject gSysBrushes[NW_COLOR_COUNT];

bool nw::IsSysColorBrush(const NWGdiObject* o) { return o >= gSysBrushes && o < gSysBrushes + NW_COLOR_COUNT; }

NWHBRUSH NWGetSysColorBrush(int index) {
  if (index < 0 || index >= NW_COLOR_COUNT) return nullptr;
  NWGdiObject& b = gSysBrushes[index];
  b.kind = OBJ_BRUSH;
  b.stock = true;
  b.brushColor = SysColors()[index];
  return &b;
}

void NWTestSetSysColor(int index, NWCOLORREF color) {
  if (index < 0 || index >= NW_COLOR_COUNT) return;
  SysColors()[index] = color;
  // Classes and controls keep the brush handle: it shows the new colour.
  gSysBrushes[index].brushColor = color;
}

NWHCURSOR NWLoadCursor(NWHINSTANCE instance, int id) {
  (void)instance;
  return StockCursor(id);
}

NWHICON NWLoadIcon(NWHINSTANCE instance, int id) {
  (void)instance;
  // No program resources exist: every icon is the system's.
  NWHICON i = StockCursor(id);
  return i ? i : StockCursor(NW_IDI_WINLOGO);
}

NWHCURSOR NWCreateImageCursor(int width, int height, int hotX, int hotY, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !pixels) return nullptr;
  auto* c = new NWCursorRec;
  c->width = width;
  c->height = height;
  c->hotX = std::clamp(hotX, 0, width - 1);
  c->hotY = std::clamp(hotY, 0, height - 1);
  c->pixels.assign(pixels, pixels + (size_t)width * (size_t)height);
  ImageCursors().insert(c);
  return c;
}

int NWDestroyCursor(NWHCURSOR cursor) {
  if (!ImageCursors().erase(cursor)) return 0;
  if (Backend* b = TheBackend()) b->ForgetCursor(cursor);
  if (S().cursor == cursor) S().cursor = nullptr;
  delete cursor;
  return 1;
}

NWHCURSOR NWSetCursor(NWHCURSOR cursor) {
  NWHCURSOR old = S().cursor;
  S().cursor = cursor;
  return old;
}

NWHCURSOR NWGetCursor() { return S().cursor; }

int NWShowCursor(int show) { return S().cursorShow += show ? 1 : -1; }

int NWGetCursorPos(NWPoint* pt) {
  if (!pt) return 0;
  if (Backend* b = TheBackend())
    if (b->CursorPos(pt)) return 1;
  *pt = S().cursorPos;
  return 1;
}

int NWSetCursorPos(int x, int y) {
  S().cursorPos = NWPoint{std::clamp(x, 0, S().screenW - 1), std::clamp(y, 0, S().screenH - 1)};
  if (Backend* b = TheBackend()) b->SetCursorPos(S().cursorPos.x, S().cursorPos.y);
  return 1;
}

int NWOpenClipboard(NWHWND owner) {
  (void)owner;
  if (S().clipboardOpen) return 0;
  S().clipboardOpen = true;
  return 1;
}

int NWCloseClipboard() {
  if (!S().clipboardOpen) return 0;
  S().clipboardOpen = false;
  return 1;
}

int NWEmptyClipboard() {
  if (!S().clipboardOpen) return 0;
  S().clipboard.clear();
  S().clipboardHasText = false;
  return 1;
}

int NWSetClipboardData(uint32_t format, const char* text) {
  if (!S().clipboardOpen || format != NW_CF_TEXT || !text) return 0;
  S().clipboard = text;
  S().clipboardHasText = true;
  if (Backend* b = TheBackend()) b->SetClipboard(S().clipboard);
  return 1;
}

const char* NWGetClipboardData(uint32_t format) {
  if (!S().clipboardOpen || format != NW_CF_TEXT) return nullptr;
  if (Backend* b = TheBackend()) {
    // The server's clipboard may hold another program's text.
    if (!b->GetClipboard(&S().clipboard)) return nullptr;
    S().clipboardHasText = true;
  }
  if (!S().clipboardHasText) return nullptr;
  return S().clipboard.c_str();
}

int NWBeep(uint32_t frequency, uint32_t duration) {
  (void)frequency;
  (void)duration;
  ++S().counters[NW_COUNT_BEEPS];
  if (Backend* b = TheBackend()) b->Beep();
  return 1;
}

int NWMessageBeep(uint32_t type) {
  (void)type;
  ++S().counters[NW_COUNT_BEEPS];
  if (Backend* b = TheBackend()) b->Beep();
  return 1;
}

int NWGetMenuLogFont(NWLogFont* font) {
  if (!font) return 0;
  *font = NWLogFont{};
  font->lfHeight = -11;
  font->lfWeight = 400;
  std::strcpy(font->lfFaceName, "sans-serif");
  return 1;
}

void NWTestSetClock(NWTestMicrosSource source) { PLTInstallMonotonicSource(source); }

int64_t NWTestCounter(int counter) {
  if (counter < 0 || counter >= (int)(sizeof S().counters / sizeof S().counters[0])) return 0;
  return S().counters[counter];
}

void NWTestReset(int width, int height, int depth) {
  State& s = S();
  while (!s.topLevels.empty()) {
    NWWindow* w = s.topLevels.back();
    // A window whose procedure refuses to go is taken out all the same.
    if (!NWDestroyWindow(w) && !s.topLevels.empty() && s.topLevels.back() == w) s.topLevels.pop_back();
  }
  s.queue.clear();
  s.quit = false;
  ResetHooks();
  ResetTimersAndCaret();
  ResetMenus();
  ResetDialogs();
  std::memset(s.asyncKeys, 0, sizeof s.asyncKeys);
  std::memset(s.threadKeys, 0, sizeof s.threadKeys);
  s.scriptedKeys.clear();
  s.focus = s.capture = s.active = nullptr;
  s.cursor = nullptr;
  s.cursorShow = 0;
  s.cursorPos = NWPoint{0, 0};
  s.lastClickWnd = nullptr;
  s.lastWasDouble = false;
  s.clipboard.clear();
  s.clipboardHasText = s.clipboardOpen = false;
  int64_t pens = s.counters[NW_COUNT_PENS];
  std::memset(s.counters, 0, sizeof s.counters);
  s.counters[NW_COUNT_PENS] = pens;
  s.classes.remove_if([](const ClassRec& c) { return !c.system; });
  s.screenW = width > 0 ? width : 1280;
  s.screenH = height > 0 ? height : 1024;
  s.depth = depth == 8 ? 8 : depth == 32 ? 32 : 24;
  for (int i = 0; i < NW_COLOR_COUNT; ++i) NWTestSetSysColor(i, kDefaultSysColors[i]);
}
