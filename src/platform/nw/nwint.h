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

inline uint32_t ToPixel(NWCOLORREF c) { return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu); }
inline NWCOLORREF ToColorRef(uint32_t p) { return ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16); }

bool NameEquals(const std::string& a, const char* b);

// Texts are Windows-1252: a byte's code point, and a code point's byte
// (-1 when it has none).
unsigned FromCp1252(uint8_t b);
int ToCp1252(unsigned codePoint);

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
struct DibSection;
struct MetaRecorder;
struct PrintJob;

}  // namespace nw

struct NWWindow {
  nw::ClassRec* cls = nullptr;
  std::string text;
  uint32_t style = 0, exStyle = 0;
  intptr_t id = 0;
  NWWNDPROC proc = nullptr;
  intptr_t userData = 0;
  std::vector<uint8_t> extra;  // the class's window extra bytes
  // Named properties; their names match without regard to case.
  std::vector<std::pair<std::string, void*>> props;
  NWWindow* parent = nullptr;       // children only
  NWWindow* owner = nullptr;        // top-level windows only
  std::vector<NWWindow*> children;  // bottom of the z-order first
  NWRect rect{};                    // top-level: screen; child: parent's client coordinates
  NWHMENU menu = nullptr;
  bool enabled = true, iconic = false, shownOnce = false, destroying = false;
  bool invalid = false, erase = false;
  bool hitTransparent = false;  // the mouse passes through to what lies below
  // Top-level windows: the child that last had the keyboard focus, which
  // gets it back when the window is given the focus again.
  NWWindow* lastFocus = nullptr;
  NWRect inval{};
  nw::Image image;  // the whole window, frame included
  NWHFONT font = nullptr;
  NWDevCtx* ownDC = nullptr;
  std::unique_ptr<nw::ControlState> control;
  // Top-level windows: the part of the composite (image coordinates) that
  // changed since the back end last showed it.
  bool damaged = false;
  NWRect damage{};
};

// A stock cursor (its id) or an image cursor (0xAARRGGBB pixels).
struct NWCursorRec {
  int id = 0;
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
  bool stock = false;
};

namespace nw {

struct Pen {
  uint32_t style = NW_PS_SOLID;  // the NW_PS_STYLE_MASK part
  int width = 1;
  NWCOLORREF color = 0;
  // Geometric pens: their ends and joins (NW_PS_ENDCAP_..., NW_PS_JOIN_...).
  bool geometric = false;
  uint32_t endCap = 0, join = 0;
};

// A figure of a path being recorded or kept, in device coordinates.
struct Figure {
  std::vector<NWPoint> pts;
  bool closed = false;
};

enum ObjKind { OBJ_PEN = 1, OBJ_BRUSH, OBJ_BITMAP, OBJ_PALETTE, OBJ_FONT, OBJ_REGION };

// A region in device pixels: rectangles sorted by top, then left; the
// rectangles of one band share their top and bottom, do not touch each
// other, and two neighbouring bands never hold the same columns.
struct Region {
  std::vector<NWRect> rects;
  NWRect box{};
};

}  // namespace nw

struct NWGdiObject {
  int kind = 0;
  bool stock = false, deletePending = false;
  int selected = 0;
  nw::Pen pen;
  NWCOLORREF brushColor = 0;
  bool nullBrush = false;
  nw::Image bitmap;
  int bitmapDepth = 32;  // 1: monochrome; DIB sections: their depth
  std::shared_ptr<nw::DibSection> dib;
  std::vector<NWPaletteEntry> palette;
  NWLogFont logFont{};
  nw::Font* font = nullptr;  // resolved on first use
  nw::Region region;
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
  int bkMode = NW_OPAQUE, polyFill = NW_ALTERNATE, stretchMode = NW_BLACKONWHITE;
  uint32_t textAlign = 0;
  NWPoint pos{}, viewport{};
  bool hasClip = false;
  nw::Region clip;  // device coordinates
  bool hasPaintClip = false;
  NWRect paintClip{};  // device coordinates, during BeginPaint
  // The path: recorded between BeginPath and EndPath, then kept for
  // filling, stroking or a region.
  bool pathOpen = false, pathReady = false;
  std::vector<nw::Figure> path;
  struct Saved;
  std::vector<std::shared_ptr<Saved>> saved;
  nw::MetaRecorder* meta = nullptr;  // metafile DCs
  nw::PrintJob* print = nullptr;     // printer DCs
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
  NWWPARAM lastClickExtra = 0;
  NWPoint lastClickPt{};
  bool lastWasDouble = false;
  std::string clipboard;
  bool clipboardHasText = false, clipboardOpen = false;
  int64_t counters[16] = {};
  std::vector<std::string> registeredMessages;
  struct Timer {
    NWHWND hwnd;
    uintptr_t id;
    uint32_t period, due;
    NWTIMERPROC proc;
  };
  std::vector<Timer> timers;
  uintptr_t nextTimerId = 1;
  struct Caret {
    NWHWND owner = nullptr;
    NWRect rect{};       // client coordinates
    int hidden = 1;      // ShowCaret counts down to 0
    bool drawn = false;  // its pixels are inverted now
    uint32_t since = 0;  // the clock when the blink phase started
  } caret;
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
// Gives the top-level window the focus, which then goes on to the child
// that had it last, while that child can still take it: the window hears
// of its focus as ever, and the person's keys reach the control they left.
void FocusTopLevel(NWWindow* top);
void DrawFrame(NWWindow* w);
void SetWindowRect(NWWindow* w, NWRect r, bool repaint);
// Applies the window's minimum and maximum tracking sizes.
void ClampToTracking(NWWindow* w, int* width, int* height);
void ResetHooks();
// Sent when a window with a class cursor is under the pointer.
void PostMouse(uint32_t msg, NWPoint screen, NWWPARAM extraHigh);
void FreeWindowDC(NWWindow* w);
uint32_t Now();

// Timers and the caret. The due timer (within the filter) as a message;
// false when none is due.
bool DueTimer(NWMsg* out, NWHWND filter, uint32_t first, uint32_t last, bool remove);
// Milliseconds until the next timer or caret blink, -1 when none.
int64_t NextTimerIn();
void ForgetTimers(NWWindow* w);
// Whether a timer of the window and identifier runs with the procedure.
bool IsTimerProc(NWHWND hwnd, uintptr_t id, NWLPARAM proc);
// Follows the blink and the focus; run whenever the queue is looked at.
void CaretTick();
// Painting covers the caret's pixels: it is taken off before and put back
// after.
void CaretOffForPaint(NWWindow* w);
void CaretBackAfterPaint(NWWindow* w);
void ResetTimersAndCaret();

// Menus. The strip of a top-level window's menu bar (image coordinates),
// empty when it has none.
NWRect MenuStrip(const NWWindow* w);
// Paints the bar into the window's image.
void PaintMenuBar(NWWindow* w);
// A window is going: an open menu it owns closes, its bar is destroyed.
void ForgetMenuOwner(NWWindow* w);
// The default handling of the keys and bar clicks that open the bar;
// false when the message is not one of them.
bool MenuDefault(NWHWND hwnd, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam);
void RegisterMenuClass();
void ResetMenus();
// One turn of a modal loop of nw's own (menus, file dialogs): a message
// to handle in *m, another look (the idle step ran while the queue was dry
// and something may have come or ended the loop), or the end (nothing can
// come on the headless screen, or WM_QUIT, which is posted again for the
// loop outside).
enum ModalTurn { kModalMessage, kModalAgain, kModalEnd };
ModalTurn NextModalMessage(NWMsg* m, void (*idle)(void*), bool (*done)(void*), void* data);
// Ends the open file dialogs and forgets the test's idle callback.
void ResetDialogs();

// Tool tips watch the pointer as it moves and presses (screen point).
void TipsNotice(uint32_t msg, NWPoint screen);

// Control classes, registered at start.
void RegisterControls();
bool IsSysColorBrush(const NWGdiObject* o);
// Fonts.
Font* ResolveFont(NWGdiObject* font);
NWHFONT DefaultGuiFont();
void ComposeWindow(Image& out, const NWWindow* w, int ox, int oy);
// The composite of a top-level window limited to clip (image coordinates);
// out has the window's size.
void ComposeWindowClip(Image& out, const NWWindow* w, NWRect clip);
void ComposeScreen(Image& out);
// Writes what was drawn into every DIB section's bits.
void FlushDibSections();
void BackendInit();

// Marks part of a window (its image coordinates; null: all of it) as
// changed, for the back end to show.
void Damage(NWWindow* w, const NWRect* rect);

// Input as it arrives, from a back end or from the test seam. flags are
// ORed into bits 24 to 28 of the key message's long parameter.
void InputKey(int vk, bool down, int scan, uint32_t flags);
void InputMouseMove(int x, int y);
void InputMouseButton(int button, bool down, int x, int y);
void InputWheel(int delta);

// What a back end does beyond the retained images. The headless screen
// has none; the X11 one mirrors the top-level windows on a server. Every
// call comes from the GUI thread, from nw's own frames.
struct Backend {
  virtual ~Backend() = default;
  // Reads what the server sent without blocking, turning it into
  // messages, and shows what changed. Runs whenever the queue is looked at.
  virtual void Sync() = 0;
  // Waits at most the given microseconds for input; answers 1 when some
  // is waiting.
  virtual int Wait(int microseconds) = 0;
  // The descriptor the server's input arrives on, for a wait that watches
  // it together with other descriptors.
  virtual int Descriptor() = 0;
  // A top-level window or an image cursor is about to be freed.
  virtual void Forget(NWWindow* w) = 0;
  virtual void ForgetCursor(NWCursorRec* c) = 0;
  virtual void Beep() = 0;
  // The live state of a virtual key as GetAsyncKeyState reads it; false
  // when the back end cannot tell.
  virtual bool KeyState(int vk, uint8_t* state) = 0;
  virtual bool CursorPos(NWPoint* pt) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual void SetClipboard(const std::string& text) = 0;
  // False when no text could be had.
  virtual bool GetClipboard(std::string* text) = 0;
  // The character of a key-down message that the back end posted, or -1
  // when the message is not one of its own.
  virtual int KeyChar(const NWMsg& msg) = 0;
  // The server's id of a top-level window (0: none yet), and the window
  // as the server shows it; false when it cannot be read.
  virtual unsigned long NativeId(NWWindow* w) = 0;
  virtual void* NativeDisplay() = 0;
  virtual bool ReadBack(NWWindow* w, Image* out) = 0;
};

// Null while the headless screen is in use.
Backend* TheBackend();
// Opens the X11 back end on the named display (null: DISPLAY); null with
// the reason in why when it cannot.
Backend* OpenX11Backend(const char* display, std::string* why);

// Rectangle helpers.
inline bool RectEmpty(const NWRect& r) { return r.right <= r.left || r.bottom <= r.top; }
NWRect Intersect(const NWRect& a, const NWRect& b);
NWRect Union(const NWRect& a, const NWRect& b);

}  // namespace nw
