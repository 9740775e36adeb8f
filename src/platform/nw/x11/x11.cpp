// The X11 back end: each top-level window is one X window showing the
// composite of its retained image and its children's. Drawing never
// happens on the server; it only receives finished pixels, so what a user
// sees equals the headless screen pixel for pixel. The server's state is
// brought in line with nw's whenever the queue is looked at: events are
// read without blocking, windows are created, mapped, moved and labelled
// as nw's records say, and the changed parts of the composites are sent.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/nw/nwint.h"

namespace nw {
namespace {

// How long a read of another program's clipboard may take.
constexpr int kClipboardWaitMs = 1000;
// Marks a key message whose scan code is the server's key code.
constexpr uint32_t kServerKey = 1u << 25;
// The system command Handle posts when the window manager asks a window to close, so that the
// program can still decide what closing means.
constexpr uint32_t kScClose = 0xF060;

// Real time, whatever clock a test gave nw: a wait must end.
int64_t RealMillis() {
  // Seconds and nanoseconds are folded into milliseconds: 3 s and 250,000,000 ns give 3250. The
  // cast widens the seconds before the multiplication, so it cannot overflow where time_t is 32
  // bits.
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

bool SameRect(const NWRect& a, const NWRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A true-colour channel: where its mask starts and its largest value.
struct Channel {
  int shift = 0;
  unsigned long max = 0;
};

// Shifts the mask down until its lowest set bit is bit 0; what is left is the channel's largest
// value. 0xFF00 gives shift 8 and max 255, 0xF800 gives shift 11 and max 31. A zero mask ends the
// loop at once and gives max 0, which a caller must not divide by.
Channel ChannelOf(unsigned long mask) {
  Channel c;
  while (mask && !(mask & 1)) mask >>= 1, ++c.shift;
  c.max = mask;
  return c;
}

// What the server knows of one top-level window.
struct Mirror {
  Window xid = 0;
  Window parent = 0;  // a window manager's frame, or the root
  bool mapped = false, viewable = false;
  // The geometry last asked of the server or reported by it. Reconcile sends a move only when the
  // window's own rectangle differs from this.
  NWRect rect{};
  // Oldest first. A ConfigureNotify that matches an entry is an answer to nw; one that matches
  // none is a change made from outside.
  std::deque<NWRect> pending;  // geometries asked for, not yet confirmed
  std::string title;
  // Tells a title never sent from an empty one that was, since both leave the string empty.
  bool titled = false;
  // The styles, owner and tracking sizes here are those last sent as properties; Reconcile
  // compares against them so that unchanged windows cost no requests.
  uint32_t style = 0, exStyle = 0;
  NWWindow* owner = nullptr;
  NWPoint minTrack{}, maxTrack{};
  bool hinted = false;
  Image comp;  // what the window shows; answers Expose
};

// Returning lets the program go on, where Xlib's default handler would end it. Errors arrive some
// time after the request that caused them, so the request and resource numbers are the only link
// back to it.
int OnXError(Display* dpy, XErrorEvent* e) {
  char text[256] = "";
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  fprintf(stderr, "nw: X error %d (%s), request %d.%d, resource 0x%lx\n", e->error_code, text, e->request_code,
          e->minor_code, e->resourceid);
  return 0;
}

// Xlib does not carry on with a connection after this handler, so the process ends here. _exit
// runs no destructors or exit handlers, which might call Xlib again on the dead connection.
int OnXIOError(Display*) {
  fprintf(stderr, "nw: the connection to the X display was lost; the program ends\n");
  fflush(stderr);
  _exit(2);
}

// Open must succeed before anything else is called. After that Sync carries the traffic both ways:
// Handle turns server events into nw input and state, then Reconcile, Restack, ApplyCursor,
// HoldPointer and Present push nw's state out. A Mirror per top-level window remembers what was
// last sent, so each step sends differences only. A window record or cursor that goes away must be
// passed to Forget or ForgetCursor first, because the maps are keyed by its address.
class X11Backend : public Backend {
 public:
  bool Open(const char* name, std::string* why);

  void Sync() override;
  void HoldPointer();
  int Wait(int microseconds) override;
  int Descriptor() override { return ConnectionNumber(dpy_); }
  void Forget(NWWindow* w) override;
  void ForgetCursor(NWCursorRec* c) override;
  void Beep() override { XBell(dpy_, 0), XFlush(dpy_); }
  bool KeyState(int vk, uint8_t* state) override;
  bool CursorPos(NWPoint* pt) override;
  void SetCursorPos(int x, int y) override;
  void SetClipboard(const std::string& text) override;
  bool GetClipboard(std::string* text) override;
  int KeyChar(const NWMsg& msg) override;
  unsigned long NativeId(NWWindow* w) override;
  void* NativeDisplay() override { return dpy_; }
  bool ReadBack(NWWindow* w, Image* out) override;

 private:
  // False makes the server create an atom that does not exist yet. Each call may wait for the
  // server's answer, so Open asks once and keeps the results.
  Atom A(const char* name) { return XInternAtom(dpy_, name, False); }
  void ReadKeyboardMap();
  int VkOfKeycode(unsigned keycode) const { return keycode < 256 ? vkOf_[keycode] : 0; }
  unsigned StateOfKeys(const uint8_t* keys) const;
  void FollowLocks(unsigned state);

  // The pointer stays good while other windows are added, since map nodes do not move; it dies
  // when Forget erases this window's entry.
  Mirror* Find(NWWindow* w) {
    auto it = mirrors_.find(w);
    return it == mirrors_.end() ? nullptr : &it->second;
  }
  NWWindow* ByXid(Window xid) {
    auto it = byXid_.find(xid);
    return it == byXid_.end() ? nullptr : it->second;
  }
  Mirror& Ensure(NWWindow* w);
  void Reconcile(NWWindow* w);
  void SetHints(NWWindow* w, Mirror& m);
  void Restack();
  void Present(NWWindow* w, Mirror& m);
  void Put(Mirror& m, NWRect r);
  void ApplyCursor();
  Cursor XCursorOf(NWHCURSOR c);
  void Handle(XEvent& ev);
  void ServeSelection(const XSelectionRequestEvent& req);
  bool ReadSelection(Atom target, std::string* text, bool* refused);

  Display* dpy_ = nullptr;
  int screen_ = 0;
  Window root_ = 0, helper_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  Colormap colormap_ = 0;
  GC gc_ = nullptr;
  bool direct_ = false;  // the visual takes 0x00RRGGBB words as they are
  unsigned long masks_[3] = {};
  // This map and byXid_ are inverses: Ensure adds to both and Forget removes from both.
  std::map<NWWindow*, Mirror> mirrors_;
  std::map<Window, NWWindow*> byXid_;
  // The mapped windows, top first, as last sent by Restack.
  std::vector<Window> stacking_;
  std::map<NWCursorRec*, Cursor> cursors_;
  Cursor hidden_ = 0;
  // The cursor the existing X windows carry; Ensure gives it to new ones, so ApplyCursor need only
  // act on a change.
  Cursor applied_ = 0;
  // The window last given the focus by Sync, or last reported to have it by an accepted FocusIn.
  // Sync asks for the focus only when the active window differs from it.
  NWWindow* focused_ = nullptr;
  Window grabbed_ = 0;  // the pop-up that holds the pointer
  // The request that last moved the focus: focus events older than it
  // answer requests it overrode, and tell of no choice of the user's.
  unsigned long focusAsked_ = 0;
  // The keyboard map both ways. A key code has at most one virtual key, while a virtual key may
  // have several key codes, as the left and right Shift do.
  int vkOf_[256] = {};
  std::vector<unsigned> keycodesOf_[256];
  unsigned numLockMask_ = 0;
  bool owner_ = false;
  std::string owned_;
  Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, incr_ = 0, protocols_ = 0, deleteWindow_ = 0, netName_ = 0,
       netType_ = 0, typeUtility_ = 0, typeNormal_ = 0, motifHints_ = 0, transfer_ = 0, netState_ = 0, stateAbove_ = 0;
};

// Returns false with the reason in *why and no display held, either when the connection fails or
// when the default visual is not true colour, since the pixel conversions work from channel masks.
bool X11Backend::Open(const char* name, std::string* why) {
  dpy_ = XOpenDisplay(name);
  if (!dpy_) {
    // A null name makes XOpenDisplay use DISPLAY, so the message shows that value instead.
    const char* shown = name ? name : getenv("DISPLAY");
    *why = std::string("cannot open the X display \"") + (shown ? shown : "") + "\"";
    return false;
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  screen_ = DefaultScreen(dpy_);
  root_ = RootWindow(dpy_, screen_);
  visual_ = DefaultVisual(dpy_, screen_);
  depth_ = DefaultDepth(dpy_, screen_);
  colormap_ = DefaultColormap(dpy_, screen_);
  if (visual_->c_class != TrueColor) {
    *why = "the X display has no true-colour default visual";
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    return false;
  }
  masks_[0] = visual_->red_mask;
  masks_[1] = visual_->green_mask;
  masks_[2] = visual_->blue_mask;
  // With this layout Put can hand the composite's words to Xlib unchanged; any other one goes
  // through the channel conversion.
  direct_ = depth_ >= 24 && masks_[0] == 0xFF0000 && masks_[1] == 0xFF00 && masks_[2] == 0xFF;
  gc_ = XCreateGC(dpy_, root_, 0, nullptr);
  XSetWindowAttributes wa{};
  wa.event_mask = PropertyChangeMask;
  // A window that is never mapped. It owns the clipboard selection, and other programs' clipboard
  // data arrives as a property on it, so neither depends on a program window being there.
  helper_ = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &wa);
  clipboard_ = A("CLIPBOARD");
  targets_ = A("TARGETS");
  utf8_ = A("UTF8_STRING");
  incr_ = A("INCR");
  protocols_ = A("WM_PROTOCOLS");
  deleteWindow_ = A("WM_DELETE_WINDOW");
  netName_ = A("_NET_WM_NAME");
  netType_ = A("_NET_WM_WINDOW_TYPE");
  typeUtility_ = A("_NET_WM_WINDOW_TYPE_UTILITY");
  typeNormal_ = A("_NET_WM_WINDOW_TYPE_NORMAL");
  motifHints_ = A("_MOTIF_WM_HINTS");
  netState_ = A("_NET_WM_STATE");
  stateAbove_ = A("_NET_WM_STATE_ABOVE");
  transfer_ = A("NW_SELECTION");
  // Held keys repeat as presses only, as the key messages expect.
  XkbSetDetectableAutoRepeat(dpy_, True, nullptr);
  ReadKeyboardMap();
  Pixmap blank = XCreatePixmap(dpy_, root_, 1, 1, 1);
  XColor black{};
  hidden_ = XCreatePixmapCursor(dpy_, blank, blank, &black, &black, 0, 0);
  XFreePixmap(dpy_, blank);
  State& s = S();
  s.screenW = DisplayWidth(dpy_, screen_);
  s.screenH = DisplayHeight(dpy_, screen_);
  // A 16-bit screen is reported as 24 bits too, because drawing is done in full colour and Put
  // reduces the pixels on the way out.
  s.depth = depth_ >= 24 ? 24 : depth_ > 8 ? 24 : 8;
  return true;
}

// ---- Keys.

int VkOfKeysym(KeySym sym, KeySym shifted) {
  // On keypad keys the digit is the shifted symbol and the plain one is a navigation key, so the
  // shifted one is tested first. The key with XK_KP_7 becomes NW_VK_NUMPAD0 + 7 whatever Num Lock
  // says.
  if (shifted >= XK_KP_0 && shifted <= XK_KP_9) return NW_VK_NUMPAD0 + (int)(shifted - XK_KP_0);
  if (shifted == XK_KP_Decimal || sym == XK_KP_Decimal) return NW_VK_DECIMAL;
  KeySym lower, upper;
  // Folding the case gives a letter key one code however the layout lists it: XK_q and XK_Q both
  // give 'A' + 16, which is 'Q'.
  XConvertCase(sym, &lower, &upper);
  if (lower >= XK_a && lower <= XK_z) return 'A' + (int)(lower - XK_a);
  if (sym >= XK_0 && sym <= XK_9) return '0' + (int)(sym - XK_0);
  if (sym >= XK_F1 && sym <= XK_F24) return NW_VK_F1 + (int)(sym - XK_F1);
  // Left and right modifiers share one code here, and so do the two Enter keys; callers cannot
  // tell them apart by virtual key.
  static const struct {
    KeySym sym;
    int vk;
  } table[] = {{XK_BackSpace, NW_VK_BACK},
               {XK_Tab, NW_VK_TAB},
               {XK_ISO_Left_Tab, NW_VK_TAB},
               {XK_Clear, 0x0C},
               {XK_Return, NW_VK_RETURN},
               {XK_KP_Enter, NW_VK_RETURN},
               {XK_Shift_L, NW_VK_SHIFT},
               {XK_Shift_R, NW_VK_SHIFT},
               {XK_Control_L, NW_VK_CONTROL},
               {XK_Control_R, NW_VK_CONTROL},
               {XK_Alt_L, NW_VK_MENU},
               {XK_Alt_R, NW_VK_MENU},
               {XK_Meta_L, NW_VK_MENU},
               {XK_Meta_R, NW_VK_MENU},
               {XK_ISO_Level3_Shift, NW_VK_MENU},
               {XK_Pause, NW_VK_PAUSE},
               {XK_Caps_Lock, NW_VK_CAPITAL},
               {XK_Escape, NW_VK_ESCAPE},
               {XK_space, NW_VK_SPACE},
               {XK_Prior, NW_VK_PRIOR},
               {XK_Next, NW_VK_NEXT},
               {XK_End, NW_VK_END},
               {XK_Home, NW_VK_HOME},
               {XK_Left, NW_VK_LEFT},
               {XK_Up, NW_VK_UP},
               {XK_Right, NW_VK_RIGHT},
               {XK_Down, NW_VK_DOWN},
               {XK_Insert, NW_VK_INSERT},
               {XK_Delete, NW_VK_DELETE},
               {XK_Menu, NW_VK_APPS},
               {XK_KP_Multiply, NW_VK_MULTIPLY},
               {XK_KP_Add, NW_VK_ADD},
               {XK_KP_Subtract, NW_VK_SUBTRACT},
               {XK_KP_Divide, NW_VK_DIVIDE},
               {XK_Num_Lock, NW_VK_NUMLOCK},
               {XK_Scroll_Lock, NW_VK_SCROLL},
               {XK_semicolon, NW_VK_OEM_1},
               {XK_equal, NW_VK_OEM_PLUS},
               {XK_comma, NW_VK_OEM_COMMA},
               {XK_minus, NW_VK_OEM_MINUS},
               {XK_period, NW_VK_OEM_PERIOD},
               {XK_slash, NW_VK_OEM_2},
               {XK_grave, NW_VK_OEM_3},
               {XK_bracketleft, NW_VK_OEM_4},
               {XK_backslash, NW_VK_OEM_5},
               {XK_bracketright, NW_VK_OEM_6},
               {XK_apostrophe, NW_VK_OEM_7}};
  for (auto& t : table)
    if (t.sym == sym) return t.vk;
  // Other keys that type a character still arrive, under a key of the
  // layout-specific range, so that their character is not lost.
  if (sym >= 0xA0 && sym <= 0xFF) return 0xDF;
  // Zero means no virtual key: ReadKeyboardMap leaves such a key out of keycodesOf_, and Handle
  // drops its events.
  return 0;
}

// Builds vkOf_, keycodesOf_ and numLockMask_ from the server's tables. It runs at Open and again
// whenever the mapping changes, so the old entries are cleared first; otherwise key codes would
// pile up in keycodesOf_.
void X11Backend::ReadKeyboardMap() {
  int lo = 0, hi = 0, per = 0;
  XDisplayKeycodes(dpy_, &lo, &hi);
  std::fill(std::begin(vkOf_), std::end(vkOf_), 0);
  for (auto& v : keycodesOf_) v.clear();
  KeySym* syms = XGetKeyboardMapping(dpy_, (KeyCode)lo, hi - lo + 1, &per);
  if (!syms) return;
  for (int kc = lo; kc <= hi && kc < 256; ++kc) {
    // Each key code has a row of per symbols, starting at the lowest code. With lo 8 and per 7,
    // key code 24 starts at symbol 112. The first two symbols of the row are the plain and the
    // shifted one.
    KeySym* k = syms + (size_t)(kc - lo) * (size_t)per;
    int vk = VkOfKeysym(k[0], per > 1 ? k[1] : NoSymbol);
    vkOf_[kc] = vk;
    if (vk) keycodesOf_[vk].push_back((unsigned)kc);
  }
  XFree(syms);
  numLockMask_ = 0;
  if (XModifierKeymap* mods = XGetModifierMapping(dpy_)) {
    KeyCode nl = XKeysymToKeycode(dpy_, XK_Num_Lock);
    // The server lists max_keypermod key codes for each of eight modifiers, and Num Lock may sit
    // on any of them. Found in row 4, it gives the mask 1 << 4, which is Mod2Mask. Unused slots
    // hold 0, so nl is tested too: a keyboard without Num Lock would otherwise match an empty
    // slot.
    for (int m = 0; m < 8; ++m)
      for (int i = 0; i < mods->max_keypermod; ++i)
        if (nl && mods->modifiermap[m * mods->max_keypermod + i] == nl) numLockMask_ = 1u << m;
    XFreeModifiermap(mods);
  }
}

// Builds an X modifier mask from a key table, where bit 0x80 means held down and bit 0x01 means
// toggled on. Shift, Control and Alt count while held, the lock keys by their toggle.
unsigned X11Backend::StateOfKeys(const uint8_t* keys) const {
  unsigned st = 0;
  if (keys[NW_VK_SHIFT] & 0x80) st |= ShiftMask;
  if (keys[NW_VK_CONTROL] & 0x80) st |= ControlMask;
  if (keys[NW_VK_MENU] & 0x80) st |= Mod1Mask;
  if (keys[NW_VK_CAPITAL] & 0x01) st |= LockMask;
  if (keys[NW_VK_NUMLOCK] & 0x01) st |= numLockMask_;
  return st;
}

// The lock keys' toggles are what the server's modifier state says.
void X11Backend::FollowLocks(unsigned state) {
  // Only the low bit is replaced; the held bit 0x80 stays as the key messages left it. With Caps
  // Lock held and on, 0x80 becomes 0x81. Both tables are set, so that StateOfKeys, which reads
  // threadKeys, agrees with the asynchronous state.
  for (uint8_t* keys : {S().asyncKeys, S().threadKeys}) {
    keys[NW_VK_CAPITAL] = (uint8_t)((keys[NW_VK_CAPITAL] & 0x80) | ((state & LockMask) ? 1 : 0));
    keys[NW_VK_NUMLOCK] = (uint8_t)((keys[NW_VK_NUMLOCK] & 0x80) | ((state & numLockMask_) ? 1 : 0));
  }
}

// Replays the key through Xlib to learn its character. The result is -1 for a message that does
// not carry a server key code, 0 for a key that types nothing, and otherwise the character's byte.
int X11Backend::KeyChar(const NWMsg& msg) {
  if (!((uint32_t)msg.lParam & kServerKey)) return -1;
  XKeyEvent ev{};
  ev.type = KeyPress;
  ev.display = dpy_;
  // Bits 16 to 23 hold the key code that Handle passed to InputKey as the scan code.
  ev.keycode = ((uint32_t)msg.lParam >> 16) & 0xFF;
  // The modifiers come from the key table, not from the server, so the character fits the state at
  // the time of the message even if the keys have been released since.
  ev.state = StateOfKeys(S().threadKeys);
  char buf[16];
  KeySym sym = NoSymbol;
  int n = XLookupString(&ev, buf, sizeof buf, &sym, nullptr);
  if (n == 1) return (uint8_t)buf[0];
  // XLookupString yields Latin-1, which has no euro sign; in code page 1252 it is byte 0x80.
  if (sym == XK_EuroSign) return 0x80;
  return 0;
}

// Refreshes *state from the server, keeping its toggle bit except for the two lock keys. Returns
// false and leaves *state alone when no key of the keyboard maps to vk.
bool X11Backend::KeyState(int vk, uint8_t* state) {
  Window r, c;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  // One query serves both uses below: its mask holds the pointer buttons and the lock modifiers.
  XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask);
  static const struct {
    int vk;
    unsigned mask;
  } buttons[] = {{NW_VK_LBUTTON, Button1Mask}, {NW_VK_MBUTTON, Button2Mask}, {NW_VK_RBUTTON, Button3Mask}};
  for (auto& b : buttons)
    if (b.vk == vk) {
      *state = (uint8_t)((*state & 0x01) | ((mask & b.mask) ? 0x80 : 0));
      return true;
    }
  if (keycodesOf_[vk & 0xFF].empty()) return false;
  char keys[32];
  // The server answers with one bit per key code, 256 in 32 bytes: key code 38 is bit 6 of byte 4.
  // The virtual key counts as down when at least one of its key codes is.
  XQueryKeymap(dpy_, keys);
  bool down = false;
  for (unsigned kc : keycodesOf_[vk & 0xFF])
    if (keys[kc / 8] & (1 << (kc % 8))) down = true;
  uint8_t toggle = *state & 0x01;
  if (vk == NW_VK_CAPITAL) toggle = (mask & LockMask) ? 1 : 0;
  if (vk == NW_VK_NUMLOCK) toggle = (mask & numLockMask_) ? 1 : 0;
  *state = (uint8_t)(toggle | (down ? 0x80 : 0));
  return true;
}

bool X11Backend::CursorPos(NWPoint* pt) {
  Window r, c;
  int rx, ry, wx, wy;
  unsigned mask;
  // Fails when the pointer is on another screen of the display; *pt is then left alone.
  if (!XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask)) return false;
  *pt = NWPoint{rx, ry};
  return true;
}

void X11Backend::SetCursorPos(int x, int y) {
  // With the root as destination the coordinates are absolute, and with no source window the move
  // is unconditional.
  XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, x, y);
  XFlush(dpy_);
}

// ---- Windows.

Mirror& X11Backend::Ensure(NWWindow* w) {
  // Finds the window's mirror or creates it together with its X window. The new X window is not
  // mapped; Reconcile does that once its properties are set.
  if (Mirror* m = Find(w)) return *m;
  Mirror& m = mirrors_[w];
  m.rect = w->rect;
  // The server rejects a window of zero width or height, so an empty rectangle becomes one pixel
  // wide or high.
  int width = std::max(1, (int)(w->rect.right - w->rect.left)),
      height = std::max(1, (int)(w->rect.bottom - w->rect.top));
  XSetWindowAttributes wa{};
  // No background: the server never clears what it is about to be sent.
  wa.background_pixmap = None;
  // On a resize the server keeps the old pixels at the top left instead of discarding them all.
  wa.bit_gravity = NorthWestGravity;
  wa.colormap = colormap_;
  wa.cursor = applied_;
  wa.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                  ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
  // A pop-up that never takes the focus (a dropped list) is the program's
  // alone: the window manager neither frames nor focuses it.
  bool unmanaged = (w->exStyle & NW_WS_EX_NOACTIVATE) != 0;
  wa.override_redirect = unmanaged ? True : False;
  m.xid = XCreateWindow(dpy_, root_, w->rect.left, w->rect.top, (unsigned)width, (unsigned)height, 0, depth_,
                        InputOutput, visual_,
                        CWBackPixmap | CWBitGravity | CWColormap | CWCursor | CWEventMask | CWOverrideRedirect, &wa);
  if (unmanaged) {
    // The override-redirect flag keeps the manager from framing the window; this hint also states
    // that it wants no keyboard input.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(dpy_, m.xid, &hints);
  }
  m.parent = root_;
  byXid_[m.xid] = w;
  // Announces that the window understands a close request. Without this a manager may cut the
  // program's connection to close the window, and Handle would see no ClientMessage.
  XSetWMProtocols(dpy_, m.xid, &deleteWindow_, 1);
  // The structure has non-const fields, but XSetClassHint only reads the strings.
  XClassHint ch{const_cast<char*>("zyq"), const_cast<char*>(w->cls->name.c_str())};
  XSetClassHint(dpy_, m.xid, &ch);
  return m;
}

void X11Backend::SetHints(NWWindow* w, Mirror& m) {
  // All bits of NW_WS_CAPTION must be set; a window with only some of them counts as having no
  // caption.
  bool captionless = (w->style & NW_WS_CAPTION) != NW_WS_CAPTION;
  XSizeHints* h = XAllocSizeHints();
  h->flags = PPosition | PSize | PMinSize | PMaxSize;
  // Splash screens, busy windows and pop-ups stand where the program put
  // them.
  if (captionless) h->flags |= USPosition | USSize;
  h->x = w->rect.left;
  h->y = w->rect.top;
  h->width = w->rect.right - w->rect.left;
  h->height = w->rect.bottom - w->rect.top;
  // Keeps the limits usable whatever the program answered: at least 1, and no maximum below its
  // minimum. A minimum of 200 with a maximum of 0 gives 200 for both.
  h->min_width = std::max(1, (int)m.minTrack.x);
  h->min_height = std::max(1, (int)m.minTrack.y);
  h->max_width = std::max(h->min_width, (int)m.maxTrack.x);
  h->max_height = std::max(h->min_height, (int)m.maxTrack.y);
  XSetWMNormalHints(dpy_, m.xid, h);
  XFree(h);
  // Xlib takes property data of format 32 as an array of long, even where a long has 64 bits, so a
  // narrower type would be read wrongly.
  long motif[5] = {2 /* decorations given */, 0, captionless ? 0 : 1, 0, 0};
  XChangeProperty(dpy_, m.xid, motifHints_, motifHints_, 32, PropModeReplace, (unsigned char*)motif, 5);
  Atom type = (w->exStyle & NW_WS_EX_TOOLWINDOW) ? typeUtility_ : typeNormal_;
  XChangeProperty(dpy_, m.xid, netType_, XA_ATOM, 32, PropModeReplace, (unsigned char*)&type, 1);
  // Under a window manager the order of its frames is its own: a topmost
  // window asks it to keep the window above the others.
  if (w->exStyle & NW_WS_EX_TOPMOST)
    XChangeProperty(dpy_, m.xid, netState_, XA_ATOM, 32, PropModeReplace, (unsigned char*)&stateAbove_, 1);
  else
    XDeleteProperty(dpy_, m.xid, netState_);
  // Remembered so that Reconcile calls this again only after a style or tracking size has changed.
  m.style = w->style;
  m.exStyle = w->exStyle;
  m.hinted = true;
}

// Brings one X window in line with its record: hints, owner, title, geometry, then visibility.
// Mapping comes last, so that the window manager finds the properties in place when it first
// handles the window.
void X11Backend::Reconcile(NWWindow* w) {
  bool visible = (w->style & NW_WS_VISIBLE) && !w->iconic;
  Mirror* known = Find(w);
  // No X window is made for a window that has not been shown yet.
  if (!visible && !known) return;
  // The tracking sizes are asked for when the window is first shown or
  // changes, before any record is held: the program may do anything.
  bool ask = !known || !known->hinted || known->style != w->style || known->exStyle != w->exStyle ||
             !SameRect(known->rect, w->rect) || (visible && !known->mapped);
  // Preset to limits that hardly restrict, so a program that ignores the message gets a freely
  // sizable window.
  NWMinMaxInfo mmi{};
  if (ask) {
    mmi.ptMaxSize = NWPoint{S().screenW, S().screenH};
    mmi.ptMinTrackSize = NWPoint{1, 1};
    mmi.ptMaxTrackSize = NWPoint{32767, 32767};
    NWSendMessage(w, NW_WM_GETMINMAXINFO, 0, (NWLPARAM)&mmi);
    // The handler may have destroyed the window, and its mirror with it. That is why known is not
    // used past this point and the mirror is looked up afresh below.
    if (!IsLive(w)) return;
  }
  NWWindow* owner = w->owner && IsLive(w->owner) ? w->owner : nullptr;
  // The owner gets its X window even if it is hidden, because the transient hint needs an id to
  // name.
  Window ownerXid = owner ? Ensure(owner).xid : 0;
  Mirror& m = Ensure(w);
  // A plain move also makes ask true; this second test keeps it from sending the same hints again.
  if (ask && (!m.hinted || m.style != w->style || m.exStyle != w->exStyle || m.minTrack.x != mmi.ptMinTrackSize.x ||
              m.minTrack.y != mmi.ptMinTrackSize.y || m.maxTrack.x != mmi.ptMaxTrackSize.x ||
              m.maxTrack.y != mmi.ptMaxTrackSize.y)) {
    m.minTrack = mmi.ptMinTrackSize;
    m.maxTrack = mmi.ptMaxTrackSize;
    SetHints(w, m);
  }
  if (m.owner != owner) {
    if (owner)
      XSetTransientForHint(dpy_, m.xid, ownerXid);
    else
      XDeleteProperty(dpy_, m.xid, XA_WM_TRANSIENT_FOR);
    m.owner = owner;
  }
  if (!m.titled || m.title != w->text) {
    // The title goes out twice: in UTF-8 for managers that read _NET_WM_NAME, and in Latin-1 as
    // the older WM_NAME.
    std::string utf8 = NWUtf8FromCp1252(w->text);
    XChangeProperty(dpy_, m.xid, netName_, utf8_, 8, PropModeReplace, (const unsigned char*)utf8.data(),
                    (int)utf8.size());
    std::string latin;
    // Bytes 0x80 to 0x9F are printable in code page 1252 but not in Latin-1, so they become
    // question marks. Byte 0xE9 is the same letter in both and passes through.
    for (unsigned char c : w->text) latin += (c >= 0x80 && c < 0xA0) ? '?' : (char)c;
    XChangeProperty(dpy_, m.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char*)latin.data(),
                    (int)latin.size());
    m.title = w->text;
    m.titled = true;
  }
  if (!SameRect(m.rect, w->rect)) {
    m.rect = w->rect;
    // Noted so that Handle can recognise the server's answer and not take it for a move by the
    // user.
    m.pending.push_back(w->rect);
    // Some requests get no matching answer, for instance when a manager alters them, so the list
    // is bounded and drops its oldest entry.
    if (m.pending.size() > 32) m.pending.pop_front();
    XMoveResizeWindow(dpy_, m.xid, w->rect.left, w->rect.top,
                      (unsigned)std::max(1, (int)(w->rect.right - w->rect.left)),
                      (unsigned)std::max(1, (int)(w->rect.bottom - w->rect.top)));
  }
  if (visible && !m.mapped) {
    // Composes the image before the window can appear. Nothing is sent yet because the window is
    // not viewable; the first Expose is answered from the composite.
    Present(w, m);
    XMapWindow(dpy_, m.xid);
    m.mapped = true;
  } else if (!visible && m.mapped) {
    XUnmapWindow(dpy_, m.xid);
    m.mapped = m.viewable = false;
    // Forgetting the focus makes Sync ask for it again if the window is shown and active later.
    if (focused_ == w) focused_ = nullptr;
  }
}

void X11Backend::Restack() {
  std::vector<Window> order;  // top first
  auto& v = S().topLevels;
  // The last entry of topLevels is the topmost window, so walking backwards gives the order
  // XRestackWindows takes.
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (Mirror* m = Find(*it))
      if (m->mapped) order.push_back(m->xid);
  // Without this test each Sync would raise the program's windows over those of other programs.
  if (order == stacking_) return;
  stacking_ = order;
  if (!order.empty()) {
    // XRestackWindows leaves the first window where it is and places the others beneath it, so
    // that one has to be raised separately.
    XRaiseWindow(dpy_, order.front());
    if (order.size() > 1) XRestackWindows(dpy_, order.data(), (int)order.size());
  }
}

// Sends a rectangle of the composite, cut to its bounds. Until the window is viewable nothing is
// sent; that loses nothing, since the composite keeps the pixels and an Expose sends them later.
void X11Backend::Put(Mirror& m, NWRect r) {
  r = Intersect(r, NWRect{0, 0, m.comp.w, m.comp.h});
  if (RectEmpty(r) || !m.viewable) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t> converted;
  const uint32_t* base = m.comp.px.data();
  int stride = m.comp.w, sx = r.left, sy = r.top;
  if (!direct_) {
    // Another true-colour layout: each channel scaled into its mask.
    converted.resize((size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p = m.comp.row(r.top + y)[r.left + x], out = 0;
        for (int c = 0; c < 3; ++c) {
          Channel ch = ChannelOf(masks_[c]);
          // Scales 0..255 to 0..max with rounding. For a 5-bit channel, 200 gives (200 * 31 + 127)
          // / 255 = 24. The shift by 16 - 8 * c picks red, green and blue in turn.
          out |= (uint32_t)((((p >> (16 - 8 * c)) & 0xFF) * ch.max + 127) / 255) << ch.shift;
        }
        converted[(size_t)y * w + x] = out;
      }
    base = converted.data();
    stride = w;
    // The converted buffer holds just the rectangle, so it is read from its own corner, while the
    // target position in the window stays r.left, r.top.
    sx = sy = 0;
  }
  // A header on the stack over pixels that exist already, so nothing is copied. The buffer still
  // belongs to the composite or the vector; XDestroyImage must not be called on this image, as it
  // would free both.
  XImage img{};
  img.width = stride;
  img.height = direct_ ? m.comp.h : h;
  img.format = ZPixmap;
  img.data = (char*)base;
  // The pixels are words in the machine's own byte order; Xlib swaps them if the server's order
  // differs.
  img.byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
  img.bitmap_unit = 32;
  img.bitmap_bit_order = img.byte_order;
  img.bitmap_pad = 32;
  img.depth = depth_;
  img.bytes_per_line = stride * 4;
  img.bits_per_pixel = 32;
  img.red_mask = masks_[0];
  img.green_mask = masks_[1];
  img.blue_mask = masks_[2];
  // Checks the header and fills in its function pointers, which XPutImage needs.
  if (!XInitImage(&img)) return;
  XPutImage(dpy_, m.xid, gc_, &img, sx, sy, r.left, r.top, (unsigned)w, (unsigned)h);
}

// Brings the composite up to date over the damaged area and sends that part. Sync calls it for
// unmapped windows as well: their damage is used up here, but the result stays in the composite
// until an Expose.
void X11Backend::Present(NWWindow* w, Mirror& m) {
  if (m.comp.w != w->image.w || m.comp.h != w->image.h) {
    // A composite of a new size has no content, so damage is raised for the window before the test
    // below; otherwise an undamaged window would return with an empty image.
    m.comp = Image{};
    m.comp.resize(w->image.w, w->image.h);
    Damage(w, nullptr);
  }
  if (!w->damaged) return;
  NWRect r = w->damage;
  w->damaged = false;
  ComposeWindowClip(m.comp, w, r);
  Put(m, r);
}

Cursor X11Backend::XCursorOf(NWHCURSOR c) {
  // For None the server shows the parent window's cursor.
  if (!c) return None;
  auto it = cursors_.find(c);
  if (it != cursors_.end()) return it->second;
  Cursor x = None;
  if (c->stock) {
    static const struct {
      int id;
      unsigned shape;
    } shapes[] = {{NW_IDC_ARROW, XC_left_ptr},
                  {NW_IDC_IBEAM, XC_xterm},
                  {NW_IDC_WAIT, XC_watch},
                  {NW_IDC_CROSS, XC_crosshair},
                  {NW_IDC_SIZEWE, XC_sb_h_double_arrow},
                  {NW_IDC_SIZENS, XC_sb_v_double_arrow},
                  {NW_IDC_SIZENWSE, XC_bottom_right_corner},
                  {NW_IDC_SIZENESW, XC_bottom_left_corner},
                  {NW_IDC_SIZEALL, XC_fleur},
                  {NW_IDC_NO, XC_X_cursor},
                  {NW_IDC_HAND, XC_hand2}};
    // A stock cursor that is not in the table gets the arrow.
    unsigned shape = XC_left_ptr;
    for (auto& s : shapes)
      if (s.id == c->id) shape = s.shape;
    x = XCreateFontCursor(dpy_, shape);
  } else if (XcursorImage* img = XcursorImageCreate(c->width, c->height)) {
    img->xhot = (XcursorDim)c->hotX;
    img->yhot = (XcursorDim)c->hotY;
    // Xcursor takes premultiplied alpha.
    for (size_t i = 0; i < c->pixels.size(); ++i) {
      // Each colour is multiplied by its pixel's alpha: 200 at alpha 128 becomes 200 * 128 / 255 =
      // 100.
      uint32_t p = c->pixels[i], a = p >> 24;
      uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      img->pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    x = XcursorImageLoadCursor(dpy_, img);
    XcursorImageDestroy(img);
  }
  // A failed creation is kept as None too, so it is not tried again at each Sync. The entry lasts
  // until ForgetCursor.
  cursors_[c] = x;
  return x;
}

void X11Backend::ApplyCursor() {
  // A negative show count hides the pointer, whatever cursor is set.
  Cursor want = S().cursorShow < 0 ? hidden_ : XCursorOf(S().cursor);
  if (want == applied_) return;
  applied_ = want;
  for (auto& [w, m] : mirrors_) XDefineCursor(dpy_, m.xid, want);
}

void X11Backend::Forget(NWWindow* w) {
  Mirror* m = Find(w);
  if (!m) return;
  // With the id gone from the map, events still queued for this window are dropped by Handle.
  byXid_.erase(m->xid);
  if (grabbed_ == m->xid) grabbed_ = 0;  // the server lets go with the window
  XDestroyWindow(dpy_, m->xid);
  mirrors_.erase(w);
  // Makes the next Restack send the order again, even if it looks the same.
  stacking_.clear();
  if (focused_ == w) focused_ = nullptr;
  // A later window could be created at the same address. If the old pointer stayed, Reconcile
  // would find the owner unchanged and send no transient hint for the new one.
  for (auto& [o, om] : mirrors_)
    if (om.owner == w) om.owner = nullptr;
  XFlush(dpy_);
}

void X11Backend::ForgetCursor(NWCursorRec* c) {
  auto it = cursors_.find(c);
  if (it == cursors_.end()) return;
  Cursor x = it->second;
  // Removed by address, so that a later cursor record at the same place is not served this one.
  cursors_.erase(it);
  if (x == applied_) {
    // With applied_ reset, the next ApplyCursor defines a cursor on the windows again.
    applied_ = None;
    for (auto& [w, m] : mirrors_) XUndefineCursor(dpy_, m.xid);
  }
  if (x) XFreeCursor(dpy_, x);
}

unsigned long X11Backend::NativeId(NWWindow* w) {
  Mirror* m = Find(w);
  return m ? m->xid : 0;
}

// Sends the whole composite, then reads the window's pixels back from the server as 0x00RRGGBB
// words. Returns false when the window is not shown within two seconds or the server refuses the
// read.
bool X11Backend::ReadBack(NWWindow* w, Image* out) {
  Sync();
  Mirror* m = Find(w);
  if (!m || !m->mapped) return false;
  // A window just mapped may not be on the screen yet.
  int64_t end = RealMillis() + 2000;
  XWindowAttributes wa{};
  while (XGetWindowAttributes(dpy_, m->xid, &wa) && wa.map_state != IsViewable && RealMillis() < end) Wait(10000);
  if (wa.map_state != IsViewable) return false;
  Sync();
  // Sync runs program code through the messages it sends, so the window and its mirror may be gone
  // by now.
  m = Find(w);
  if (!m) return false;
  // The server has just said so, even if the MapNotify has not been handled; without it Put would
  // send nothing.
  m->viewable = true;
  Put(*m, NWRect{0, 0, m->comp.w, m->comp.h});
  XSync(dpy_, False);
  XImage* img = XGetImage(dpy_, m->xid, 0, 0, (unsigned)m->comp.w, (unsigned)m->comp.h, AllPlanes, ZPixmap);
  if (!img) return false;
  *out = Image{};
  out->resize(img->width, img->height);
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        Channel ch = ChannelOf(masks_[c]);
        // The reverse of the scaling in Put, but rounded down: 24 of 31 gives 24 * 255 / 31 = 197.
        // A value of 200 thus comes back as 197 from a 5-bit channel, and only 8-bit channels
        // return exactly what was sent.
        uint32_t v = ch.max ? (uint32_t)(((p >> ch.shift) & ch.max) * 255 / ch.max) : 0;
        rgb |= v << (16 - 8 * c);
      }
      out->row(y)[x] = rgb;
    }
  XDestroyImage(img);
  return true;
}

// ---- Events.

void X11Backend::Handle(XEvent& ev) {
  // These three kinds concern the whole connection or the helper window, so they are dealt with
  // before a program window is looked up.
  switch (ev.type) {
    case MappingNotify:
      // Xlib's own copy of the mapping is refreshed first, because ReadKeyboardMap and KeyChar
      // look keys up through it.
      XRefreshKeyboardMapping(&ev.xmapping);
      ReadKeyboardMap();
      return;
    case SelectionRequest:
      ServeSelection(ev.xselectionrequest);
      return;
    case SelectionClear:
      if (ev.xselectionclear.selection == clipboard_) owner_ = false;
      return;
  }
  NWWindow* w = ByXid(ev.xany.window);
  // The helper window has no record here, so its events end at this test as well.
  if (!w || !IsLive(w)) return;
  Mirror* m = Find(w);
  switch (ev.type) {
    case Expose:
      // The window's image has changed size since it was last composed, so the composite is
      // rebuilt before part of it is sent.
      if (m->comp.w != w->image.w || m->comp.h != w->image.h) Present(w, *m);
      m->viewable = true;
      Put(*m, NWRect{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height});
      break;
    case MapNotify:
      m->viewable = true;
      break;
    case ReparentNotify:
      m->parent = ev.xreparent.parent;
      break;
    case UnmapNotify:
      m->viewable = false;
      break;
    case ConfigureNotify: {
      int x = ev.xconfigure.x, y = ev.xconfigure.y;
      if (!ev.xconfigure.send_event && m->parent != root_) {
        // Inside a manager's frame the position is the frame's; the
        // window's place on the screen is what the program is told. On
        // the root the event's own position is used: asking the server
        // would give the latest one, not the one of this event.
        Window child;
        XTranslateCoordinates(dpy_, m->xid, root_, 0, 0, &x, &y, &child);
      }
      // An event sent by the window manager already carries screen coordinates, which is why only
      // the server's own events are translated above.
      NWRect r{x, y, x + ev.xconfigure.width, y + ev.xconfigure.height};
      auto it = std::find_if(m->pending.begin(), m->pending.end(), [&](const NWRect& p) { return SameRect(p, r); });
      if (it != m->pending.end()) {
        // The answer to a move nw asked for.
        m->pending.erase(m->pending.begin(), it + 1);
        break;
      }
      // The geometry came from the user or the manager and overrides what nw had asked for. The
      // mirror takes it before the record does, so Reconcile finds the two equal and does not send
      // it back as a request.
      m->pending.clear();
      m->rect = r;
      if (!SameRect(r, w->rect)) SetWindowRect(w, r, false);
      break;
    }
    case FocusIn:
      // Grabs move the focus only for their duration, and NotifyPointer means it merely follows
      // the pointer; neither is a change of the active window.
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer) break;
      if (ev.xfocus.serial < focusAsked_) break;
      // The answer to our own request for this window, come after the
      // program moved on to another (a box shown before the window it
      // asked for was mapped): no choice of the user's either.
      if (w == focused_ && S().active != w) break;
      // Set before the program is told, so that Sync does not ask the server for a focus it has
      // already given.
      focused_ = w;
      if (S().active != w) NWSetActiveWindow(w);
      // Activation may run program code that destroys the window, hence the second test.
      if (IsLive(w)) {
        // Climbs from the focused child to its top-level window; the focus is moved only if it
        // lies outside the window just activated.
        NWWindow* f = S().focus;
        while (f && !IsTopLevel(f)) f = f->parent;
        if (f != w) FocusTopLevel(w);
      }
      break;
    case ClientMessage:
      if (ev.xclient.message_type == protocols_ && (Atom)ev.xclient.data.l[0] == deleteWindow_)
        NWPostMessage(w, NW_WM_SYSCOMMAND, kScClose, 0);
      break;
    case KeyPress:
    case KeyRelease: {
      // The toggles must be right before InputKey, since the program may read them while it
      // handles the key.
      FollowLocks(ev.xkey.state);
      int vk = VkOfKeycode(ev.xkey.keycode);
      // The server's key code travels as the scan code, and kServerKey marks it so that KeyChar
      // can tell it from other key messages.
      if (vk) InputKey(vk, ev.type == KeyPress, (int)ev.xkey.keycode, kServerKey);
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      bool down = ev.type == ButtonPress;
      unsigned b = ev.xbutton.button;
      // The server reports each wheel notch as a press and release of button 4 (up) or 5 (down).
      // Only the press counts, or a notch would scroll twice.
      if (b == 4 || b == 5) {
        if (down) {
          // InputWheel takes no position, so the pointer's place is stored first.
          S().cursorPos = NWPoint{ev.xbutton.x_root, ev.xbutton.y_root};
          InputWheel(b == 4 ? (int)NW_WHEEL_DELTA : -(int)NW_WHEEL_DELTA);
        }
        break;
      }
      // Indexed by the server's button number: 1 gives 0, 2 gives 2, 3 gives 1, and the side
      // buttons 8 and 9 give 3 and 4. Entries of -1, and numbers past the end, are ignored.
      static const int kButtons[] = {-1, 0, 2, 1, -1, -1, -1, -1, 3, 4};
      if (b < sizeof kButtons / sizeof kButtons[0] && kButtons[b] >= 0)
        InputMouseButton(kButtons[b], down, ev.xbutton.x_root, ev.xbutton.y_root);
      break;
    }
    case MotionNotify: {
      // Only the latest position of a run of moves matters.
      while (XCheckTypedWindowEvent(dpy_, ev.xany.window, MotionNotify, &ev)) {
      }
      InputMouseMove(ev.xmotion.x_root, ev.xmotion.y_root);
      break;
    }
  }
}

// The order matters. Events come first, so that moves by the user are in nw's records before
// Reconcile compares them; stacking and focus need the mapped and viewable flags that Reconcile
// and the events set; painting comes last and takes in what the program drew meanwhile.
void X11Backend::Sync() {
  while (XPending(dpy_)) {
    XEvent ev;
    XNextEvent(dpy_, &ev);
    Handle(ev);
  }
  // Walks a copy, because Reconcile sends messages and the program may create or destroy windows
  // in reply. The test for a live window covers those destroyed on the way.
  for (NWWindow* w : std::vector<NWWindow*>(S().topLevels))
    if (IsLive(w)) Reconcile(w);
  Restack();
  ApplyCursor();
  HoldPointer();
  NWWindow* active = S().active;
  if (active && active != focused_ && IsLive(active))
    if (Mirror* m = Find(active))
      if (m->viewable) {
        // Must stand directly before the focus request: it is the number that request will get,
        // and Handle compares the serials of focus events with it.
        focusAsked_ = NextRequest(dpy_);
        XSetInputFocus(dpy_, m->xid, RevertToParent, CurrentTime);
        focused_ = active;
      }
  // Reads the window record itself, so a record has to be passed to Forget before it is freed.
  for (auto& [w, m] : mirrors_)
    if (w->damaged) Present(w, m);
  XFlush(dpy_);
}

// A pop-up that never takes the focus (a menu, a dropped list) and holds
// the capture holds the pointer on the server too: a press anywhere, on
// another program's window as well, reaches it and closes it.
void X11Backend::HoldPointer() {
  NWWindow* want = S().capture;
  // Zero stands for no holder; it is also what remains when the capturing window is an ordinary
  // one or not yet viewable.
  Window xid = 0;
  if (want && IsLive(want) && IsTopLevel(want) && (want->exStyle & NW_WS_EX_NOACTIVATE))
    if (Mirror* m = Find(want))
      if (m->viewable) xid = m->xid;
  if (xid == grabbed_) return;
  if (grabbed_) XUngrabPointer(dpy_, CurrentTime);
  grabbed_ = 0;
  // Fails while another program holds the pointer: tried again next time.
  if (xid && XGrabPointer(dpy_, xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                          GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
    grabbed_ = xid;
}

// Waits for something to read from the server and returns 1, or 0 when the time is up. A signal
// that interrupts the wait also gives 0.
int X11Backend::Wait(int microseconds) {
  XFlush(dpy_);
  // Events Xlib has read into its queue no longer show on the socket, so polling alone could sleep
  // while work is waiting.
  if (XEventsQueued(dpy_, QueuedAlready)) return 1;
  pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
  // The time is split into whole seconds and nanoseconds: 1,500,000 microseconds give 1 s and
  // 500,000,000 ns.
  timespec t{microseconds / 1000000, (long)(microseconds % 1000000) * 1000};
  return ppoll(&p, 1, &t, nullptr) > 0 ? 1 : 0;
}

// ---- The clipboard.

void X11Backend::SetClipboard(const std::string& text) {
  owned_ = text;
  XSetSelectionOwner(dpy_, clipboard_, helper_, CurrentTime);
  // The server may turn the request down without an error, so it is asked who the owner is now.
  owner_ = XGetSelectionOwner(dpy_, clipboard_) == helper_;
  XFlush(dpy_);
}

// Answers another program's request for the clipboard. A reply goes out in every case, since the
// requester waits for it; a property of None in it means refusal.
void X11Backend::ServeSelection(const XSelectionRequestEvent& req) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = dpy_;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  // Older clients may name no property; the convention is then to use the target's atom.
  Atom prop = req.property ? req.property : req.target;
  reply.property = None;
  // One request carries the whole text; longer ones would need the
  // incremental protocol, and are refused.
  size_t limit = (size_t)XMaxRequestSize(dpy_) * 4 - 64;
  if (owner_ && req.selection == clipboard_) {
    if (req.target == targets_) {
      Atom list[3] = {targets_, utf8_, XA_STRING};
      XChangeProperty(dpy_, req.requestor, prop, XA_ATOM, 32, PropModeReplace, (unsigned char*)list, 3);
      reply.property = prop;
    } else if (req.target == utf8_ || req.target == XA_STRING) {
      std::string data;
      if (req.target == utf8_)
        data = NWUtf8FromCp1252(owned_);
      else
        for (unsigned char c : owned_) data += (c >= 0x80 && c < 0xA0) ? '?' : (char)c;
      if (data.size() <= limit) {
        XChangeProperty(dpy_, req.requestor, prop, req.target, 8, PropModeReplace, (const unsigned char*)data.data(),
                        (int)data.size());
        reply.property = prop;
      }
    }
  }
  // Sent after the property is written, because the requester reads it as soon as this arrives.
  XSendEvent(dpy_, req.requestor, False, 0, (XEvent*)&reply);
  XFlush(dpy_);
}

bool X11Backend::ReadSelection(Atom target, std::string* text, bool* refused) {
  *refused = false;
  // Removes what an earlier, timed-out transfer may have left, so that it is not taken for this
  // answer.
  XDeleteProperty(dpy_, helper_, transfer_);
  XConvertSelection(dpy_, clipboard_, target, transfer_, helper_, CurrentTime);
  XFlush(dpy_);
  int64_t end = RealMillis() + kClipboardWaitMs;
  XEvent ev;
  for (;;) {
    // Takes only this event out of the queue; the others stay in order for the next Sync, so no
    // program code runs during the wait.
    if (XCheckTypedWindowEvent(dpy_, helper_, SelectionNotify, &ev)) break;
    int64_t left = end - RealMillis();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    poll(&p, 1, (int)std::min<int64_t>(left, 20));
  }
  // The owner has no text in this form. It is told apart from a timeout so that GetClipboard knows
  // whether asking for another form is worthwhile.
  if (ev.xselection.property == None) {
    *refused = true;
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in units of four bytes and large enough for the whole property in one read; True
  // deletes it once it has been read.
  if (XGetWindowProperty(dpy_, helper_, transfer_, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success)
    return false;
  bool ok = false;
  if (type == incr_) {
    // Incremental transfers are not taken.
  } else if (format == 8 && (type == utf8_ || type == XA_STRING)) {
    *text = type == utf8_ ? NWCp1252FromUtf8(data, count) : std::string((const char*)data, count);
    ok = true;
  }
  if (data) XFree(data);
  return ok;
}

bool X11Backend::GetClipboard(std::string* text) {
  // Asked of the server: another program may have taken it since.
  Window owner = XGetSelectionOwner(dpy_, clipboard_);
  owner_ = owner == helper_;
  if (owner == None) return false;
  // The helper's own text is returned directly. Asking for it through the server would time out,
  // since ReadSelection does not serve requests while it waits.
  if (owner == helper_) {
    *text = owned_;
    return true;
  }
  bool refused = false;
  if (ReadSelection(utf8_, text, &refused)) return true;
  // Plain Latin-1 is tried only after a refusal. An owner that did not answer at all would just
  // cost a second full wait.
  return refused && ReadSelection(XA_STRING, text, &refused);
}

}  // namespace

// Returns a connected back end that the caller owns, or null with the reason in *why.
Backend* OpenX11Backend(const char* display, std::string* why) {
  auto* b = new X11Backend;
  if (!b->Open(display, why)) {
    delete b;
    return nullptr;
  }
  return b;
}

}  // namespace nw
