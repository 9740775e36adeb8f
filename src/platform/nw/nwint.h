// Internal records of the window layer, shared by its modules.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"

namespace nw {

// A 32-bit image, pixels 0x00RRGGBB, rows top first.
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  void resize(int nw, int nh, uint32_t fill = 0);
  uint32_t* row(int y) { return px.data() + (size_t)y * (size_t)w; }
  const uint32_t* row(int y) const { return px.data() + (size_t)y * (size_t)w; }
};

inline uint32_t ToPixel(NWCOLORREF c) {
  return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}
inline NWCOLORREF ToColorRef(uint32_t p) {
  return ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
}

bool NameEquals(const std::string& a, const char* b);

// The state a control keeps; owned by its window.
struct ControlState {
  virtual ~ControlState() = default;
};

struct ClassRec {
  std::string name;
  NWWndClass wc{};
  bool system = false;  // shared by every instance
};

struct Font;

}  // namespace nw

struct NWWindow {
  nw::ClassRec* cls = nullptr;
  std::string text;
  uint32_t style = 0, exStyle = 0;
  intptr_t id = 0;
  NWWNDPROC proc = nullptr;
  intptr_t userData = 0;
  std::vector<uint8_t> extra;  // the class's window extra bytes
  NWWindow* parent = nullptr;  // children only
  NWWindow* owner = nullptr;   // top-level windows only
  std::vector<NWWindow*> children;  // bottom of the z-order first
  NWRect rect{};  // top-level: screen; child: parent's client coordinates
  NWHMENU menu = nullptr;
  bool enabled = true, iconic = false, shownOnce = false, destroying = false;
  bool invalid = false, erase = false;
  bool hitTransparent = false;  // the mouse passes through to what lies below
  NWRect inval{};
  nw::Image image;  // the whole window, frame included
  NWHFONT font = nullptr;
  NWDevCtx* ownDC = nullptr;
  std::unique_ptr<nw::ControlState> control;
};

namespace nw {

struct Pen {
  uint32_t style = NW_PS_SOLID;
  int width = 1;
  NWCOLORREF color = 0;
};

enum ObjKind { OBJ_PEN = 1, OBJ_BRUSH, OBJ_BITMAP, OBJ_PALETTE, OBJ_FONT, OBJ_REGION };

}  // namespace nw

struct NWGdiObject {
  int kind = 0;
  bool stock = false, deletePending = false;
  int selected = 0;
  nw::Pen pen;
  NWCOLORREF brushColor = 0;
  bool nullBrush = false;
  nw::Image bitmap;
  int bitmapDepth = 32;
  std::vector<NWPaletteEntry> palette;
  NWLogFont logFont{};
  nw::Font* font = nullptr;  // resolved on first use
  NWRect region{};
};

struct NWDevCtx {
  NWWindow* wnd = nullptr;  // window DCs
  bool own = false;         // the window's own DC, kept between GetDC calls
  NWHPEN pen = nullptr;
  NWHBRUSH brush = nullptr;
  NWHFONT font = nullptr;
  NWHBITMAP bitmap = nullptr;  // memory DCs
  NWHPALETTE palette = nullptr;
  int rop2 = NW_R2_COPYPEN;
  NWCOLORREF textColor = 0, bkColor = 0xffffff;
  int bkMode = NW_OPAQUE, polyFill = NW_ALTERNATE;
  uint32_t textAlign = 0;
  NWPoint pos{}, viewport{};
  bool hasClip = false;
  NWRect clip{};  // device coordinates
  bool hasPaintClip = false;
  NWRect paintClip{};  // device coordinates, during BeginPaint
  struct Saved;
  std::vector<std::shared_ptr<Saved>> saved;
};

namespace nw {

// The process's window state.
struct State {
  int screenW = 1280, screenH = 1024, depth = 24;
  std::list<ClassRec> classes;
  std::set<NWWindow*> windows;
  std::vector<NWWindow*> topLevels;  // bottom of the z-order first
  std::deque<NWMsg> queue;
  bool quit = false;
  int quitCode = 0;
  NWHWND focus = nullptr, capture = nullptr, active = nullptr;
  uint8_t asyncKeys[256] = {};
  uint8_t threadKeys[256] = {};
  std::map<int, std::vector<std::pair<uint32_t, bool>>> scriptedKeys;
  NWPoint cursorPos{};
  NWHCURSOR cursor = nullptr;
  int cursorShow = 0;
  // Double-click tracking.
  NWHWND lastClickWnd = nullptr;
  uint32_t lastClickMsg = 0, lastClickTime = 0;
  NWPoint lastClickPt{};
  bool lastWasDouble = false;
  std::string clipboard;
  bool clipboardHasText = false, clipboardOpen = false;
  int64_t counters[8] = {};
  std::vector<std::string> registeredMessages;
};

State& S();

bool IsLive(NWHWND hwnd);
bool IsTopLevel(const NWWindow* w);
// Offsets of the client area inside the window's image.
NWRect FrameInsets(uint32_t style, uint32_t exStyle, bool menu);
NWRect ClientInsets(const NWWindow* w);
// The window's rectangle in screen coordinates.
NWRect ScreenRect(const NWWindow* w);
// Origin of the client area in screen coordinates.
NWPoint ClientOrigin(const NWWindow* w);
bool Visible(const NWWindow* w);  // itself and every ancestor
void DrawFrame(NWWindow* w);
void SetWindowRect(NWWindow* w, NWRect r, bool repaint);
// Applies the window's minimum and maximum tracking sizes.
void ClampToTracking(NWWindow* w, int* width, int* height);
void ResetHooks();
// Sent when a window with a class cursor is under the pointer.
void PostMouse(uint32_t msg, NWPoint screen, NWWPARAM extraHigh);
void FreeWindowDC(NWWindow* w);
uint32_t Now();

// Control classes, registered at start.
void RegisterControls();
bool IsSysColorBrush(const NWGdiObject* o);
// Fonts.
Font* ResolveFont(NWGdiObject* font);
NWHFONT DefaultGuiFont();
void ComposeWindow(Image& out, const NWWindow* w, int ox, int oy);
void ComposeScreen(Image& out);
void BackendInit();

// Rectangle helpers.
inline bool RectEmpty(const NWRect& r) { return r.right <= r.left || r.bottom <= r.top; }
NWRect Intersect(const NWRect& a, const NWRect& b);
NWRect Union(const NWRect& a, const NWRect& b);

}  // namespace nw
