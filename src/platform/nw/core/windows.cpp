// Window classes, the window tree, painting state and window geometry.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/nw/nwint.h"

namespace nw {

// Builds a new buffer, copies the shared top-left part and leaves the rest at `fill`. Going from
// 100x50 to 120x40 copies 100 columns of 40 rows and fills 20 columns at the right. Negative sizes
// count as 0. `w` and `h` change last because the copy still needs the old size.
void Image::resize(int nw, int nh, uint32_t fill) {
  nw = std::max(nw, 0);
  nh = std::max(nh, 0);
  std::vector<uint32_t> next((size_t)nw * (size_t)nh, fill);
  int cw = std::min(w, nw), ch = std::min(h, nh);
  // An image of no width has no rows to copy from.
  if (cw <= 0) ch = 0;
  for (int y = 0; y < ch; ++y) std::memcpy(&next[(size_t)y * nw], row(y), (size_t)cw * 4);
  px.swap(next);
  w = nw;
  h = nh;
}

// Compares without regard to case; a null `b` matches nothing.
bool NameEquals(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

State& S() {
  static State* state = [] {
    auto* s = new State;
    return s;
  }();
  static bool started = false;
  // The flag is set before the two start-up calls, so a call to S() from inside them gets the
  // state back instead of starting up again.
  if (!started) {
    started = true;
    RegisterControls();
    BackendInit();
  }
  return *state;
}

// Cut to 32 bits, so it wraps after about 49.7 days. Compare times by subtraction, as the timers
// do, not with a plain less-than.
uint32_t Now() { return (uint32_t)PLTMonotonicMillis(); }

// The set is searched before the pointer is followed, so a handle to a freed window is refused
// without being read. A window marked `destroying` is no longer live, although its memory still
// exists.
bool IsLive(NWHWND hwnd) { return hwnd && S().windows.count(hwnd) && !hwnd->destroying; }
// A window with the child style but no parent counts as top-level. Loops that climb `parent` until
// this is true therefore do not run into null.
bool IsTopLevel(const NWWindow* w) { return !(w->style & NW_WS_CHILD) || !w->parent; }

NWRect Intersect(const NWRect& a, const NWRect& b) {
  NWRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Any empty result becomes all zeros, so that no inverted rectangle gets out.
  if (RectEmpty(r)) r = NWRect{0, 0, 0, 0};
  return r;
}

NWRect Union(const NWRect& a, const NWRect& b) {
  // An empty operand is skipped; otherwise a zero rectangle would stretch the result to the
  // origin.
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return NWRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The caption and the sizing or dialog frame are the window manager's and
// take no room here; a plain border (without the caption that includes
// its bit) takes 1, the client edge 2, a menu bar the menu height.
NWRect FrameInsets(uint32_t style, uint32_t exStyle, bool menu) {
  int b = 0;
  if ((style & NW_WS_CAPTION) != NW_WS_CAPTION && (style & NW_WS_BORDER)) b += 1;
  if (exStyle & NW_WS_EX_CLIENTEDGE) b += 2;
  // A bordered window with a client edge and a menu gets 1 + 2 = 3 on each side, and 3 + 19 = 22
  // at the top.
  NWRect r{b, b, b, b};
  if (menu) r.top += NWGetSystemMetrics(NW_SM_CYMENU);
  return r;
}

// A menu takes room in top-level windows only; a child uses the same argument at creation as its
// id.
NWRect ClientInsets(const NWWindow* w) {
  return FrameInsets(w->style, w->exStyle, IsTopLevel(w) && w->menu != nullptr);
}

NWPoint ClientOrigin(const NWWindow* w) {
  NWRect sr = ScreenRect(w);
  NWRect in = ClientInsets(w);
  return NWPoint{sr.left + in.left, sr.top + in.top};
}

// A child's rectangle is relative to its parent's client area, so this and ClientOrigin call each
// other up to the top-level window. With a top-level window at (100, 100) that has only a menu,
// the client origin is (100, 119), and a child at (10, 10) lands at (110, 129).
NWRect ScreenRect(const NWWindow* w) {
  if (IsTopLevel(w)) return w->rect;
  NWPoint o = ClientOrigin(w->parent);
  return NWRect{w->rect.left + o.x, w->rect.top + o.y, w->rect.right + o.x, w->rect.bottom + o.y};
}

// `rect` is in the coordinates of the window's own image, frame included; null means the whole
// image. Damage is recorded on the top-level window only, so the rectangle is carried up through
// each parent.
void Damage(NWWindow* w, const NWRect* rect) {
  NWRect r = rect ? *rect : NWRect{0, 0, w->image.w, w->image.h};
  while (!IsTopLevel(w)) {
    NWRect in = ClientInsets(w->parent);
    // Each step adds the child's place and the parent's frame, then clips to the parent's image.
    // What is scrolled or placed outside a parent thus causes no damage.
    r = Intersect(NWRect{r.left + w->rect.left + in.left, r.top + w->rect.top + in.top,
                         r.right + w->rect.left + in.left, r.bottom + w->rect.top + in.top},
                  NWRect{0, 0, w->parent->image.w, w->parent->image.h});
    w = w->parent;
  }
  if (RectEmpty(r)) return;
  // Damage is kept as one bounding rectangle, which grows until it is taken.
  w->damage = w->damaged ? Union(w->damage, r) : r;
  w->damaged = true;
}

// The window and each parent up to the top-level one must have the visible bit; the owner is not
// asked.
bool Visible(const NWWindow* w) {
  for (; w; w = IsTopLevel(w) ? nullptr : w->parent)
    if (!(w->style & NW_WS_VISIBLE)) return false;
  return true;
}

// Focuses the window itself, then hands the focus to the child that last had it. The child must be
// live and visible, and enabled along with its parents below the top-level window.
void FocusTopLevel(NWWindow* top) {
  NWSetFocus(top);
  // NWSetFocus may refuse, or a message handler may move the focus on, so the child is considered
  // only if `top` really holds it.
  NWWindow* child = top && S().focus == top ? top->lastFocus : nullptr;
  if (!child || !IsLive(child) || !Visible(child)) return;
  NWWindow* w = child;
  for (; !IsTopLevel(w); w = w->parent)
    if (!w->enabled) return;
  // Confirms that the remembered child still belongs to this top-level window.
  if (w == top) NWSetFocus(child);
}

static void FillRectPx(Image& img, int l, int t, int r, int b, uint32_t px) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, img.w);
  b = std::min(b, img.h);
  // When clipping leaves r below l, max() makes the range empty instead of running backwards.
  for (int y = t; y < b; ++y) std::fill(img.row(y) + l, img.row(y) + std::max(l, r), px);
}

// The strip is in image coordinates, just inside the border and above the client edge. Its border
// test must agree with FrameInsets and DrawFrame, or the bar is drawn and measured in different
// places.
NWRect MenuStrip(const NWWindow* w) {
  if (!IsTopLevel(w) || !w->menu) return NWRect{0, 0, 0, 0};
  int b = ((w->style & NW_WS_CAPTION) != NW_WS_CAPTION && (w->style & NW_WS_BORDER)) ? 1 : 0;
  return NWRect{b, b, w->image.w - b, b + NWGetSystemMetrics(NW_SM_CYMENU)};
}

// The border, the client edge (dark outside, light inside, sunken) and
// the menu bar: drawn by the window layer into the window's own image.
void DrawFrame(NWWindow* w) {
  Image& img = w->image;
  // These bounds shrink as each layer is drawn, so the next one lands inside it. The layers must
  // add up to what FrameInsets reports, or the frame would overlap the client area.
  int x0 = 0, y0 = 0, x1 = img.w, y1 = img.h;
  if ((w->style & NW_WS_CAPTION) != NW_WS_CAPTION && (w->style & NW_WS_BORDER)) {
    uint32_t c = ToPixel(NWGetSysColor(NW_COLOR_WINDOWFRAME));
    FillRectPx(img, x0, y0, x1, y0 + 1, c);
    FillRectPx(img, x0, y1 - 1, x1, y1, c);
    FillRectPx(img, x0, y0, x0 + 1, y1, c);
    FillRectPx(img, x1 - 1, y0, x1, y1, c);
    ++x0, ++y0, --x1, --y1;
  }
  if (IsTopLevel(w) && w->menu) {
    // The client edge starts below the menu bar.
    y0 += NWGetSystemMetrics(NW_SM_CYMENU);
    PaintMenuBar(w);
  }
  if (w->exStyle & NW_WS_EX_CLIENTEDGE) {
    uint32_t sh = ToPixel(NWGetSysColor(NW_COLOR_BTNSHADOW)), hi = ToPixel(NWGetSysColor(NW_COLOR_BTNHIGHLIGHT));
    uint32_t dk = 0x404040, lt = ToPixel(NWGetSysColor(NW_COLOR_BTNFACE));
    // Outer ring first, with shadow at the top and left and highlight at the bottom and right,
    // then the inner ring one pixel further in. The later lines win at the corners they share.
    FillRectPx(img, x0, y0, x1, y0 + 1, sh);
    FillRectPx(img, x0, y0, x0 + 1, y1, sh);
    FillRectPx(img, x0, y1 - 1, x1, y1, hi);
    FillRectPx(img, x1 - 1, y0, x1, y1, hi);
    FillRectPx(img, x0 + 1, y0 + 1, x1 - 1, y0 + 2, dk);
    FillRectPx(img, x0 + 1, y0 + 1, x0 + 2, y1 - 1, dk);
    FillRectPx(img, x0 + 1, y1 - 2, x1 - 1, y1 - 1, lt);
    FillRectPx(img, x1 - 2, y0 + 1, x1 - 1, y1 - 1, lt);
  }
}

// A class registered for this very instance wins at once. Failing that, a system class of the name
// is preferred, and then the first other one found.
static ClassRec* FindClass(const char* name, NWHINSTANCE instance) {
  if (!name) return nullptr;
  ClassRec* fallback = nullptr;
  for (auto& c : S().classes) {
    if (!NameEquals(c.name, name)) continue;
    if (c.wc.hInstance == instance) return &c;
    if (c.system || !fallback) fallback = &c;
  }
  return fallback;
}

static void SendSizeMove(NWWindow* w) {
  NWRect cr;
  NWGetClientRect(w, &cr);
  NWSendMessage(w, NW_WM_SIZE, NW_SIZE_RESTORED, NW_MAKELONG(cr.right, cr.bottom));
  // The move message carries the client area's screen position for a top-level window, but the
  // place within the parent for a child.
  NWPoint o = IsTopLevel(w) ? ClientOrigin(w) : NWPoint{w->rect.left, w->rect.top};
  NWSendMessage(w, NW_WM_MOVE, 0, NW_MAKELONG(o.x, o.y));
}

// Resizes the retained image, keeping what it held, and redraws the frame.
static void ResizeImage(NWWindow* w) {
  // The size comes from `w->rect`, so the rectangle must be set before this is called.
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  w->image.resize(width, height, ToPixel(NWGetSysColor(NW_COLOR_WINDOW)));
  DrawFrame(w);
  Damage(w, nullptr);
}

// Lets the window's own procedure narrow the size limits of a top-level window; children are left
// as they are. The starting limits are 1 and 32767. If the procedure sets a maximum below the
// minimum, the minimum wins: 200 and 100 give 200.
void ClampToTracking(NWWindow* w, int* width, int* height) {
  if (!IsTopLevel(w)) return;
  NWMinMaxInfo mmi{};
  mmi.ptMaxSize = NWPoint{S().screenW, S().screenH};
  mmi.ptMinTrackSize = NWPoint{1, 1};
  mmi.ptMaxTrackSize = NWPoint{32767, 32767};
  NWSendMessage(w, NW_WM_GETMINMAXINFO, 0, (NWLPARAM)&mmi);
  *width = std::clamp(*width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
  *height = std::clamp(*height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Moves and sizes; the messages follow only what actually changed.
void SetWindowRect(NWWindow* w, NWRect r, bool repaint) {
  NWRect old = w->rect;
  bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
  bool moved = r.left != old.left || r.top != old.top;
  // A child that moves or changes size uncovers part of its parent, so the whole parent is
  // damaged.
  if ((sized || moved) && !IsTopLevel(w)) Damage(w->parent, nullptr);
  w->rect = r;
  // The image has its new size before the size message goes out, so a handler that draws finds
  // room for it.
  if (sized) ResizeImage(w);
  // A top-level window reports its size first when it is first shown.
  bool report = !IsTopLevel(w) || w->shownOnce;
  if (sized && report) {
    NWRect cr;
    NWGetClientRect(w, &cr);
    NWSendMessage(w, NW_WM_SIZE, NW_SIZE_RESTORED, NW_MAKELONG(cr.right, cr.bottom));
  }
  if (moved && report) {
    NWPoint o = IsTopLevel(w) ? ClientOrigin(w) : NWPoint{r.left, r.top};
    NWSendMessage(w, NW_WM_MOVE, 0, NW_MAKELONG(o.x, o.y));
  }
  // Either redraw flag repaints everything, whichever of the two dimensions changed.
  if (sized && (repaint || (w->cls->wc.style & (NW_CS_HREDRAW | NW_CS_VREDRAW))))
    NWInvalidateRect(w, nullptr, 1);
  else if (sized) {
    // Only the newly uncovered strips need painting.
    NWRect cr;
    NWGetClientRect(w, &cr);
    int ow = old.right - old.left, oh = old.bottom - old.top;
    NWRect in = ClientInsets(w);
    // The old client size, worked out from the old window size and the present frame. Growing from
    // 100x80 to 130x80 invalidates only {100, 0, 130, 80}; shrinking invalidates nothing.
    int ocw = ow - in.left - in.right, och = oh - in.top - in.bottom;
    if (cr.right > ocw) {
      NWRect s{ocw, 0, cr.right, cr.bottom};
      NWInvalidateRect(w, &s, 1);
    }
    if (cr.bottom > och) {
      NWRect s{0, och, cr.right, cr.bottom};
      NWInvalidateRect(w, &s, 1);
    }
  }
}

}  // namespace nw

using namespace nw;

NWHINSTANCE NWGetModuleHandle() { return 1; }

int NWGetModuleFileName(NWHINSTANCE instance, char* buf, int size) {
  (void)instance;
  if (!buf || size <= 1) return 0;
  // readlink adds no terminating zero, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, (size_t)size - 1);
  // A result that fills the buffer may have been cut short, so it is treated as a failure rather
  // than returned as a wrong path.
  if (n <= 0 || n >= size - 1) {
    buf[0] = 0;
    return 0;
  }
  buf[n] = 0;
  return (int)n;
}

int NWRegisterClass(const NWWndClass* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // A name may be used once per instance. System classes are not counted, so a program can
  // register its own class under a system name, and FindClass will prefer it for that instance.
  for (auto& c : S().classes)
    if (!c.system && NameEquals(c.name, wc->lpszClassName) && c.wc.hInstance == wc->hInstance) return 0;
  ClassRec rec;
  rec.name = wc->lpszClassName;
  rec.wc = *wc;
  // The caller's strings may not outlive the call, so their pointers are dropped.
  rec.wc.lpszClassName = nullptr;
  rec.wc.lpszMenuName = nullptr;
  S().classes.push_back(rec);
  // Set after the push: the name must point into the string held by the stored record, not into
  // the local copy.
  S().classes.back().wc.lpszClassName = S().classes.back().name.c_str();
  return 1;
}

int NWUnregisterClass(const char* name, NWHINSTANCE instance) {
  ClassRec* c = FindClass(name, instance);
  if (!c || c->system) return 0;
  // Windows point straight at their class record, so it cannot go while one of them is in the set.
  for (NWWindow* w : S().windows)
    if (w->cls == c) return 0;
  // Matched by address, because another instance may have a class of the same name.
  S().classes.remove_if([c](const ClassRec& r) { return &r == c; });
  return 1;
}

int NWGetClassInfo(NWHINSTANCE instance, const char* name, NWWndClass* wc) {
  ClassRec* c = FindClass(name, instance);
  if (!c || !wc) return 0;
  *wc = c->wc;
  return 1;
}

int NWGetClassName(NWHWND hwnd, char* buf, int size) {
  if (!IsLive(hwnd) || !buf || size <= 0) return 0;
  // A long name is cut to fit with its terminating zero; the count returned leaves out the zero.
  int n = std::min((int)hwnd->cls->name.size(), size - 1);
  std::memcpy(buf, hwnd->cls->name.data(), (size_t)n);
  buf[n] = 0;
  return n;
}

static bool Topmost(const NWWindow* w) { return (w->exStyle & NW_WS_EX_TOPMOST) != 0; }

// Topmost windows (message boxes) form a band above all other top-level
// windows: a window raised, or made, after a box still comes up below it,
// so that a message is never hidden by the window it is about.
static void PlaceOnTop(NWWindow* w) {
  // The end of the list is the top of the screen. With A, B and a topmost box in the list, raising
  // A gives B, A, box. A window not yet in the list is simply added.
  auto& v = S().topLevels;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  v.insert(Topmost(w) ? v.end() : std::find_if(v.begin(), v.end(), Topmost), w);
}

// A box the user has yet to read keeps the focus when another window
// appears.
static bool BoxHoldsFocus(const NWWindow* shown) {
  // True only while a visible topmost window is active and the window being shown is an ordinary
  // one.
  NWWindow* active = S().active;
  return !Topmost(shown) && active && active != shown && IsLive(active) && Topmost(active) && Visible(active);
}

NWHWND NWCreateWindowEx(uint32_t exStyle, const char* className, const char* text, uint32_t style, int x, int y,
                        int width, int height, NWHWND parent, NWHMENU menuOrId, NWHINSTANCE instance, void* param) {
  ClassRec* cls = FindClass(className, instance);
  // Nothing has been allocated yet, so these early refusals have nothing to undo.
  if (!cls) return nullptr;
  if (parent && !IsLive(parent)) return nullptr;
  if ((style & NW_WS_CHILD) && !parent) return nullptr;
  auto* w = new NWWindow;
  w->cls = cls;
  w->text = text ? text : "";
  // The visible bit is held back until the end, so that NWShowWindow sees a hidden window and goes
  // through the full first showing.
  w->style = style & ~NW_WS_VISIBLE;
  w->exStyle = exStyle;
  // Each window has its own copy of the procedure, so NWSetWindowLong can replace it for one
  // window without touching the class.
  w->proc = cls->wc.lpfnWndProc;
  w->extra.assign((size_t)std::max(cls->wc.cbWndExtra, 0), 0);
  w->enabled = !(style & NW_WS_DISABLED);
  if (style & NW_WS_CHILD) {
    w->parent = parent;
    // The same argument is the control id for a child and the menu for any other window.
    w->id = (intptr_t)menuOrId;
  } else {
    // The owner is the top-level window of the one given.
    while (parent && !IsTopLevel(parent)) parent = parent->parent;
    w->owner = parent;
    w->menu = menuOrId;
  }
  if (x == NW_CW_USEDEFAULT) {
    // Placed by the system: cascaded from the screen's top left.
    int n = (int)S().topLevels.size() % 8;
    // Steps of 24 pixels that start over after eight: with three top-level windows present, the
    // new one goes to 32 + 72 = 104 in both directions.
    x = 32 + 24 * n;
    y = 32 + 24 * n;
  }
  if (width == NW_CW_USEDEFAULT) {
    // A default width sets the height too; whatever height was passed is ignored.
    width = S().screenW / 2;
    height = S().screenH / 2;
  }
  // The window must be in the set before any message is sent, since IsLive looks there and the
  // calls a handler makes depend on it.
  S().windows.insert(w);
  if (IsTopLevel(w))
    PlaceOnTop(w);
  else
    parent->children.push_back(w);
  w->rect = NWRect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (IsTopLevel(w)) {
    int cw = width, ch = height;
    // Clamped only now because it sends a message, for which the window has to be registered.
    ClampToTracking(w, &cw, &ch);
    w->rect.right = x + cw;
    w->rect.bottom = y + ch;
  }
  // The image exists before the creation messages, so handlers may already draw or measure.
  ResizeImage(w);
  NWCreateStruct cs{param, instance, menuOrId, parent, height, width, y, x, style, text, className, exStyle};
  // A zero from the first message skips the second one; that, or -1 from the second, abandons the
  // window. The structure carries the width and height asked for, before clamping.
  if (!NWSendMessage(w, NW_WM_NCCREATE, 0, (NWLPARAM)&cs) || NWSendMessage(w, NW_WM_CREATE, 0, (NWLPARAM)&cs) == -1) {
    NWDestroyWindow(w);
    return nullptr;
  }
  // A handler may have destroyed the window while it was being created.
  if (!IsLive(w)) return nullptr;
  // A child reports its size and place now; a top-level window does so when it is first shown.
  if (!IsTopLevel(w)) SendSizeMove(w);
  NWInvalidateRect(w, nullptr, 1);
  if (style & NW_WS_VISIBLE) NWShowWindow(w, NW_SW_SHOW);
  return w;
}

static void DestroyTree(NWWindow* w) {
  // Owned windows go first, then the window and its children.
  // A window destroyed with an earlier one of the list is freed already:
  // it is asked about only while it is still there.
  for (NWWindow* o : std::vector<NWWindow*>(S().topLevels))
    if (IsLive(o) && o->owner == w) NWDestroyWindow(o);
  // The shared state lets go of the window before its handler runs.
  if (S().focus == w) {
    S().focus = nullptr;
  }
  if (S().capture == w) S().capture = nullptr;
  if (S().active == w) S().active = nullptr;
  // Sent while the window is still live, so the handler can use its handle and reach its children.
  // Parents hear this before their children do.
  NWSendMessage(w, NW_WM_DESTROY, 0, 0);
  // From here IsLive is false, and another NWDestroyWindow for this window returns 0.
  w->destroying = true;
  // Works on a copy, since handlers may change the list; a child already freed by one is skipped
  // by looking it up in the set.
  for (NWWindow* c : std::vector<NWWindow*>(w->children)) {
    if (S().windows.count(c) && !c->destroying) DestroyTree(c);
  }
  // Sent straight to the procedure: the window is already on its way out.
  if (w->proc) w->proc(w, NW_WM_NCDESTROY, 0, 0);
}

// Second half of destruction, after DestroyTree has sent the messages: it removes each trace of
// the window and frees it. Children go first, and each takes itself out of the parent's list,
// hence the copy.
static void FreeTree(NWWindow* w) {
  for (NWWindow* c : std::vector<NWWindow*>(w->children)) FreeTree(c);
  // Out of the set before the memory goes, so that old handles fail IsLive.
  S().windows.erase(w);
  if (IsTopLevel(w)) {
    auto& v = S().topLevels;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
  } else if (w->parent) {
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
  }
  // Other top-level windows may still name this one as owner or as the last focused child; those
  // pointers would dangle.
  for (NWWindow* o : S().topLevels) {
    if (o->owner == w) o->owner = nullptr;
    if (o->lastFocus == w) o->lastFocus = nullptr;
  }
  // Device context, timers and menu state are released while the window can still be read.
  FreeWindowDC(w);
  ForgetTimers(w);
  ForgetMenuOwner(w);
  if (S().lastClickWnd == w) S().lastClickWnd = nullptr;
  if (IsTopLevel(w) && TheBackend()) TheBackend()->Forget(w);
  delete w;
}

// Takes the focus away when it is on the window or inside it.
static void DropFocusWithin(NWWindow* w) {
  for (NWWindow* f = S().focus; f; f = IsTopLevel(f) ? nullptr : f->parent)
    if (f == w) {
      NWHWND old = S().focus;
      // Cleared before the message, so the handler already finds no focus.
      S().focus = nullptr;
      NWSendMessage(old, NW_WM_KILLFOCUS, 0, 0);
      return;
    }
}

int NWDestroyWindow(NWHWND hwnd) {
  // Also stops a handler from starting the destruction again once the window is marked.
  if (!IsLive(hwnd)) return 0;
  // Focus inside the tree is lost before the tree goes.
  DropFocusWithin(hwnd);
  // Hiding first sends the usual hide message while the tree is still whole.
  if (hwnd->style & NW_WS_VISIBLE) NWShowWindow(hwnd, NW_SW_HIDE);
  if (!IsTopLevel(hwnd)) Damage(hwnd->parent, nullptr);
  DestroyTree(hwnd);
  // Messages still queued for the tree are dropped when they are taken.
  if (S().windows.count(hwnd)) FreeTree(hwnd);
  return 1;
}

int NWIsWindow(NWHWND hwnd) { return IsLive(hwnd) ? 1 : 0; }

NWLRESULT NWCallWindowProc(NWWNDPROC proc, NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, message, wParam, lParam);
}

// Activation belongs to top-level windows, so a child activates the one it sits in. It only
// records the fact; no message is sent.
static void Activate(NWWindow* w) {
  while (w && !IsTopLevel(w)) w = w->parent;
  if (!w) return;
  S().active = w;
}

// Returns whether the window's own visible bit was set before the call, not whether the command
// succeeded.
int NWShowWindow(NWHWND hwnd, int cmd) {
  if (!IsLive(hwnd)) return 0;
  bool was = (hwnd->style & NW_WS_VISIBLE) != 0;
  if (cmd == NW_SW_HIDE) {
    if (!was) return 0;
    // The handler runs while the window is still marked visible.
    NWSendMessage(hwnd, NW_WM_SHOWWINDOW, 0, 0);
    hwnd->style &= ~NW_WS_VISIBLE;
    if (!IsTopLevel(hwnd)) Damage(hwnd->parent, nullptr);
    DropFocusWithin(hwnd);
    if (S().active == hwnd) S().active = nullptr;
    return 1;
  }
  if (cmd == NW_SW_MINIMIZE) {
    // Minimizing sets only the flag and reports it; the visible bit, the focus and the stacking
    // order stay as they were.
    hwnd->iconic = true;
    NWSendMessage(hwnd, NW_WM_SIZE, NW_SIZE_MINIMIZED, 0);
    return was;
  }
  if (cmd == NW_SW_RESTORE) hwnd->iconic = false;
  if (!was) {
    NWSendMessage(hwnd, NW_WM_SHOWWINDOW, 1, 0);
    hwnd->style |= NW_WS_VISIBLE;
    Damage(hwnd, nullptr);
    // The size and place held back at creation and by SetWindowRect are reported here, once.
    if (IsTopLevel(hwnd) && !hwnd->shownOnce) {
      hwnd->shownOnce = true;
      SendSizeMove(hwnd);
    }
    NWInvalidateRect(hwnd, nullptr, 1);
  }
  if (IsTopLevel(hwnd) && cmd != NW_SW_SHOWNA && !(hwnd->exStyle & NW_WS_EX_NOACTIVATE)) {
    // The window is raised even when a box keeps the focus; only activation and focus are skipped
    // then.
    NWBringWindowToTop(hwnd);
    if (BoxHoldsFocus(hwnd)) return was;
    Activate(hwnd);
    NWWindow* f = S().focus;
    while (f && !IsTopLevel(f)) f = f->parent;
    // Skipped when the focus is already inside this window, so that showing it again does not
    // disturb the control in use.
    if (f != hwnd) FocusTopLevel(hwnd);
  }
  return was;
}

int NWIsWindowVisible(NWHWND hwnd) { return IsLive(hwnd) && Visible(hwnd) ? 1 : 0; }
int NWIsIconic(NWHWND hwnd) { return IsLive(hwnd) && hwnd->iconic ? 1 : 0; }
int NWOpenIcon(NWHWND hwnd) {
  if (!IsLive(hwnd)) return 0;
  NWShowWindow(hwnd, NW_SW_RESTORE);
  return 1;
}

int NWMoveWindow(NWHWND hwnd, int x, int y, int width, int height, int repaint) {
  if (!IsLive(hwnd)) return 0;
  // Negative sizes become 0. The tracking limits applied at creation are not applied here.
  SetWindowRect(hwnd, NWRect{x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint != 0);
  return 1;
}

int NWBringWindowToTop(NWHWND hwnd) {
  if (!IsLive(hwnd)) return 0;
  if (!IsTopLevel(hwnd)) {
    // Children are kept like top-level windows, with the last one on top.
    auto& v = hwnd->parent->children;
    v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
    v.push_back(hwnd);
    Damage(hwnd, nullptr);
    return 1;
  }
  // Owned windows are raised afterwards, from a copy of the list in its old order, so they keep
  // their order among themselves. The call repeats for windows that they own in turn.
  PlaceOnTop(hwnd);
  // Owned windows stay above their owner.
  for (NWWindow* o : std::vector<NWWindow*>(S().topLevels))
    if (o->owner == hwnd) NWBringWindowToTop(o);
  return 1;
}

int NWGetWindowRect(NWHWND hwnd, NWRect* rect) {
  if (!IsLive(hwnd) || !rect) return 0;
  *rect = ScreenRect(hwnd);
  return 1;
}

int NWGetClientRect(NWHWND hwnd, NWRect* rect) {
  if (!IsLive(hwnd) || !rect) return 0;
  NWRect in = ClientInsets(hwnd);
  // Can go negative when the frame is wider than the window: a width of 4 with 3 on each side
  // gives -2, which becomes 0.
  int w = hwnd->rect.right - hwnd->rect.left - in.left - in.right;
  int h = hwnd->rect.bottom - hwnd->rect.top - in.top - in.bottom;
  *rect = NWRect{0, 0, std::max(w, 0), std::max(h, 0)};
  return 1;
}

int NWClientToScreen(NWHWND hwnd, NWPoint* pt) {
  if (!IsLive(hwnd) || !pt) return 0;
  NWPoint o = ClientOrigin(hwnd);
  pt->x += o.x;
  pt->y += o.y;
  return 1;
}

int NWScreenToClient(NWHWND hwnd, NWPoint* pt) {
  if (!IsLive(hwnd) || !pt) return 0;
  NWPoint o = ClientOrigin(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
  return 1;
}

// Left and top belong to the rectangle, right and bottom do not: 0 to 10 holds 9 but not 10, so
// touching windows never share a point.
static bool Inside(const NWRect& r, NWPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Searches from the topmost child down and goes as deep as it can; the window itself is the answer
// when no child is hit. Disabled children are found too.
static NWWindow* ChildFromPoint(NWWindow* w, NWPoint pt) {
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    NWWindow* c = *it;
    if (!(c->style & NW_WS_VISIBLE) || c->hitTransparent || !Inside(ScreenRect(c), pt)) continue;
    return ChildFromPoint(c, pt);
  }
  return w;
}

NWHWND NWWindowFromPoint(NWPoint pt) {
  auto& v = S().topLevels;
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    NWWindow* w = *it;
    // A tip shown over its tool (a tree row's full label) lets the click
    // through to the row, as it does to a child below it.
    if (!(w->style & NW_WS_VISIBLE) || w->iconic || w->hitTransparent || !Inside(w->rect, pt)) continue;
    return ChildFromPoint(w, pt);
  }
  return nullptr;
}

int NWSetWindowText(NWHWND hwnd, const char* text) {
  if (!IsLive(hwnd)) return 0;
  // Goes through the window's procedure, so a control can react to its new text; null is sent as
  // an empty string.
  return (int)NWSendMessage(hwnd, NW_WM_SETTEXT, 0, (NWLPARAM)(text ? text : ""));
}

int NWGetWindowText(NWHWND hwnd, char* buf, int size) {
  if (!IsLive(hwnd) || !buf || size <= 0) return 0;
  return (int)NWSendMessage(hwnd, NW_WM_GETTEXT, (NWWPARAM)size, (NWLPARAM)buf);
}

int NWGetWindowTextLength(NWHWND hwnd) {
  if (!IsLive(hwnd)) return 0;
  return (int)NWSendMessage(hwnd, NW_WM_GETTEXTLENGTH, 0, 0);
}

NWHWND NWGetParent(NWHWND hwnd) {
  if (!IsLive(hwnd)) return nullptr;
  // For a top-level window the answer is its owner, which may be null.
  return IsTopLevel(hwnd) ? hwnd->owner : hwnd->parent;
}

NWHWND NWGetWindow(NWHWND hwnd, uint32_t relation) {
  if (!IsLive(hwnd)) return nullptr;
  if (relation == NW_GW_OWNER) return IsTopLevel(hwnd) ? hwnd->owner : nullptr;
  // The topmost child is the last in the list.
  if (relation == NW_GW_CHILD) return hwnd->children.empty() ? nullptr : hwnd->children.back();
  // Siblings in z-order, top first as the system lists them.
  auto& v = IsTopLevel(hwnd) ? S().topLevels : hwnd->parent->children;
  if (v.empty()) return nullptr;
  // The list runs from bottom to top, so "next", meaning lower, is one step back. With A, B, C
  // stored, C is first, the next after C is B, and nothing precedes C.
  auto it = std::find(v.begin(), v.end(), hwnd);
  switch (relation) {
    case NW_GW_HWNDFIRST:
      return v.back();
    case NW_GW_HWNDLAST:
      return v.front();
    case NW_GW_HWNDNEXT:
      return it == v.begin() ? nullptr : *(it - 1);
    case NW_GW_HWNDPREV:
      return it + 1 == v.end() ? nullptr : *(it + 1);
  }
  return nullptr;
}

int NWGetDlgCtrlID(NWHWND hwnd) { return IsLive(hwnd) && !IsTopLevel(hwnd) ? (int)hwnd->id : 0; }

// Looks at direct children only; if two share an id, the lower one in the stacking order is found.
NWHWND NWGetDlgItem(NWHWND parent, int id) {
  if (!IsLive(parent)) return nullptr;
  for (NWWindow* c : parent->children)
    if (c->id == id) return c;
  return nullptr;
}

intptr_t NWGetWindowLong(NWHWND hwnd, int index) {
  if (!IsLive(hwnd)) return 0;
  switch ((uint32_t)index) {
    case NW_GWL_WNDPROC:
      return (intptr_t)hwnd->proc;
    case NW_GWL_ID:
      return hwnd->id;
    case NW_GWL_STYLE:
      return (intptr_t)hwnd->style;
    case NW_GWL_EXSTYLE:
      return (intptr_t)hwnd->exStyle;
    case NW_GWL_USERDATA:
      return hwnd->userData;
  }
  // The whole value must fit: with 16 extra bytes and 8-byte values, offsets 0 to 8 work and 9
  // gives 0.
  if (index >= 0 && (size_t)index + sizeof(intptr_t) <= hwnd->extra.size()) {
    intptr_t v;
    // Copied bytewise because the offset need not be aligned.
    std::memcpy(&v, &hwnd->extra[(size_t)index], sizeof v);
    return v;
  }
  return 0;
}

intptr_t NWSetWindowLong(NWHWND hwnd, int index, intptr_t value) {
  if (!IsLive(hwnd)) return 0;
  // Read before anything changes, since the previous value is the result on each path below.
  intptr_t old = NWGetWindowLong(hwnd, index);
  switch ((uint32_t)index) {
    case NW_GWL_WNDPROC:
      hwnd->proc = (NWWNDPROC)value;
      return old;
    case NW_GWL_ID:
      hwnd->id = value;
      return old;
    case NW_GWL_STYLE:
      // Only the bits are stored: no message goes out, nothing is repainted and the separate
      // `enabled` flag stays as it was.
      hwnd->style = (uint32_t)value;
      return old;
    case NW_GWL_EXSTYLE:
      hwnd->exStyle = (uint32_t)value;
      return old;
    case NW_GWL_USERDATA:
      hwnd->userData = value;
      return old;
  }
  if (index >= 0 && (size_t)index + sizeof(intptr_t) <= hwnd->extra.size())
    std::memcpy(&hwnd->extra[(size_t)index], &value, sizeof value);
  return old;
}

int NWEnableWindow(NWHWND hwnd, int enable) {
  if (!IsLive(hwnd)) return 0;
  // The result tells whether the window was disabled before, so 0 is the normal answer for an
  // enabled one.
  int wasDisabled = hwnd->enabled ? 0 : 1;
  // No change means no message and no repaint.
  if ((enable != 0) == hwnd->enabled) return wasDisabled;
  hwnd->enabled = enable != 0;
  if (enable)
    hwnd->style &= ~NW_WS_DISABLED;
  else
    hwnd->style |= NW_WS_DISABLED;
  if (!enable) {
    // A disabled window must not go on receiving mouse or keyboard input, so capture and focus
    // leave it before it is told.
    if (S().capture == hwnd) NWReleaseCapture();
    DropFocusWithin(hwnd);
  }
  NWSendMessage(hwnd, NW_WM_ENABLE, enable ? 1 : 0, 0);
  NWInvalidateRect(hwnd, nullptr, 1);
  return wasDisabled;
}

// Looks at the window's own flag only, not at its parents.
int NWIsWindowEnabled(NWHWND hwnd) { return IsLive(hwnd) && hwnd->enabled ? 1 : 0; }

// Null takes the focus away altogether. A disabled window is refused and the focus stays where it
// was.
NWHWND NWSetFocus(NWHWND hwnd) {
  if (hwnd && !IsLive(hwnd)) return nullptr;
  NWHWND old = S().focus;
  if (old == hwnd) return old;
  if (hwnd && !hwnd->enabled) return nullptr;
  // Changed before the old holder is told, so its handler already sees the new one.
  S().focus = hwnd;
  if (IsLive(old)) NWSendMessage(old, NW_WM_KILLFOCUS, (NWWPARAM)hwnd, 0);
  // That handler may have moved the focus elsewhere; then the new window is not told that it has
  // it.
  if (hwnd && S().focus == hwnd) {
    if (!IsTopLevel(hwnd)) {
      NWWindow* top = hwnd;
      while (!IsTopLevel(top)) top = top->parent;
      // Remembered for FocusTopLevel, which returns here when the window is activated again.
      top->lastFocus = hwnd;
    }
    Activate(hwnd);
    // The old window may have been destroyed by its own handler, so it is checked before being
    // named.
    NWSendMessage(hwnd, NW_WM_SETFOCUS, (NWWPARAM)(IsLive(old) ? old : nullptr), 0);
  }
  return IsLive(old) ? old : nullptr;
}

NWHWND NWGetFocus() { return S().focus; }
NWHWND NWGetActiveWindow() { return S().active; }

NWHWND NWSetActiveWindow(NWHWND hwnd) {
  NWHWND old = S().active;
  if (!IsLive(hwnd)) return nullptr;
  // A child stands for its top-level window, which is activated and raised; the focus does not
  // move.
  Activate(hwnd);
  NWBringWindowToTop(S().active);
  return old;
}

NWHWND NWSetCapture(NWHWND hwnd) {
  NWHWND old = S().capture;
  if (!IsLive(hwnd)) return old;
  S().capture = hwnd;
  // The loser is told who took the capture; taking it again for the same window sends nothing.
  if (IsLive(old) && old != hwnd) NWSendMessage(old, NW_WM_CAPTURECHANGED, 0, (NWLPARAM)hwnd);
  return old;
}

int NWReleaseCapture() {
  NWHWND old = S().capture;
  // Cleared before the message, so the handler finds the capture free and may take it again.
  S().capture = nullptr;
  if (IsLive(old)) NWSendMessage(old, NW_WM_CAPTURECHANGED, 0, 0);
  return 1;
}

NWHWND NWGetCapture() { return S().capture; }

int NWAdjustWindowRectEx(NWRect* rect, uint32_t style, int menu, uint32_t exStyle) {
  if (!rect) return 0;
  // Uses the same insets as real windows, so a client rectangle grows into the window that holds
  // it. With a border and a client edge, {0, 0, 100, 50} becomes {-3, -3, 103, 53}. A menu is
  // ignored for a child.
  NWRect in = FrameInsets(style, exStyle, menu != 0 && !(style & NW_WS_CHILD));
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return 1;
}

// Only notes what needs painting. The area is one bounding rectangle: {0, 0, 10, 10} and then {90,
// 90, 100, 100} leave {0, 0, 100, 100} to paint.
int NWInvalidateRect(NWHWND hwnd, const NWRect* rect, int erase) {
  if (!IsLive(hwnd)) return 0;
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  NWRect r = rect ? Intersect(*rect, cr) : cr;
  if (RectEmpty(r)) return 1;
  hwnd->inval = hwnd->invalid ? Union(hwnd->inval, r) : r;
  hwnd->invalid = true;
  // Once asked for, erasing stays on; a later call without it does not cancel it.
  if (erase) hwnd->erase = true;
  return 1;
}

int NWValidateRect(NWHWND hwnd, const NWRect* rect) {
  if (!IsLive(hwnd)) return 0;
  if (!hwnd->invalid) return 1;
  if (!rect) {
    hwnd->invalid = hwnd->erase = false;
    return 1;
  }
  // The update area is kept as one rectangle: only a rectangle covering it
  // whole, or a full band across it, can shrink it.
  NWRect u = hwnd->inval, v = *rect;
  // With {0, 0, 100, 100} pending, validating {0, 0, 100, 30} leaves {0, 30, 100, 100}. A
  // rectangle in the middle changes nothing, as the rest could not be kept as one rectangle.
  if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom > u.top)
      u.top = std::min(v.bottom, u.bottom);
    else if (v.bottom >= u.bottom && v.top < u.bottom)
      u.bottom = std::max(v.top, u.top);
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left)
      u.left = std::min(v.right, u.right);
    else if (v.right >= u.right && v.left < u.right)
      u.right = std::max(v.left, u.left);
  }
  hwnd->inval = u;
  if (RectEmpty(u)) hwnd->invalid = hwnd->erase = false;
  return 1;
}

int NWGetUpdateRect(NWHWND hwnd, NWRect* rect, int erase) {
  (void)erase;
  if (!IsLive(hwnd)) return 0;
  if (rect) *rect = hwnd->invalid ? hwnd->inval : NWRect{0, 0, 0, 0};
  // Only asks; the update area stays pending.
  return hwnd->invalid ? 1 : 0;
}

int NWUpdateWindow(NWHWND hwnd) {
  if (!IsLive(hwnd)) return 0;
  // Sends the paint message directly instead of waiting for the queue, and only when something is
  // pending and the window can be seen.
  if (hwnd->invalid && Visible(hwnd)) NWSendMessage(hwnd, NW_WM_PAINT, 0, 0);
  return 1;
}

int NWScrollWindow(NWHWND hwnd, int dx, int dy, const NWRect* scroll, const NWRect* clip) {
  return NWScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, NW_SW_INVALIDATE | NW_SW_ERASE) ? 1 : 0;
}

int NWScrollWindowEx(NWHWND hwnd, int dx, int dy, const NWRect* scroll, const NWRect* clip, NWHRGN update,
                     NWRect* updateRect, uint32_t flags) {
  (void)update;
  if (!IsLive(hwnd)) return NW_ERROR;
  NWRect cr;
  NWGetClientRect(hwnd, &cr);
  // Both rectangles are cut to the client area: `area` is what moves, `lim` is where pixels may
  // change.
  NWRect area = scroll ? Intersect(*scroll, cr) : cr;
  NWRect lim = clip ? Intersect(*clip, cr) : cr;
  NWRect in = ClientInsets(hwnd);
  Image& img = hwnd->image;
  // Every pixel of the area moves by (dx, dy); a copy keeps the overlap
  // right in either direction.
  NWRect dst =
      Intersect(NWRect{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy}, Intersect(area, lim));
  // The target is kept inside the area and the clip, and the source is the target shifted back by
  // (dx, dy). For an area 100 rows high and dy of -20, rows 20 to 99 move to 0 to 79, and rows 80
  // to 99 become the strip.
  if (!RectEmpty(dst)) {
    int w = dst.right - dst.left, h = dst.bottom - dst.top;
    std::vector<uint32_t> tmp((size_t)w * (size_t)h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&tmp[(size_t)y * w], img.row(dst.top - dy + y + in.top) + dst.left - dx + in.left, (size_t)w * 4);
    for (int y = 0; y < h; ++y)
      std::memcpy(img.row(dst.top + y + in.top) + dst.left + in.left, &tmp[(size_t)y * w], (size_t)w * 4);
  }
  // The strip that was uncovered.
  NWRect strip{0, 0, 0, 0};
  NWRect lim2 = Intersect(area, lim);
  // A diagonal scroll uncovers an L shape, but the strip is one rectangle around it, so the whole
  // area is then repainted.
  if (dx > 0) strip = Union(strip, NWRect{lim2.left, lim2.top, std::min(lim2.left + dx, lim2.right), lim2.bottom});
  if (dx < 0) strip = Union(strip, NWRect{std::max(lim2.right + dx, lim2.left), lim2.top, lim2.right, lim2.bottom});
  if (dy > 0) strip = Union(strip, NWRect{lim2.left, lim2.top, lim2.right, std::min(lim2.top + dy, lim2.bottom)});
  if (dy < 0) strip = Union(strip, NWRect{lim2.left, std::max(lim2.bottom + dy, lim2.top), lim2.right, lim2.bottom});
  if (hwnd->invalid) {
    // A pending update moves with the pixels.
    NWRect moved{hwnd->inval.left + dx, hwnd->inval.top + dy, hwnd->inval.right + dx, hwnd->inval.bottom + dy};
    // The strip joins a pending update even when the flags do not ask for invalidation.
    hwnd->inval = Union(Intersect(moved, cr), strip);
  }
  Damage(hwnd, nullptr);
  if (updateRect) *updateRect = strip;
  if ((flags & NW_SW_INVALIDATE) && !RectEmpty(strip)) NWInvalidateRect(hwnd, &strip, (flags & NW_SW_ERASE) != 0);
  return RectEmpty(strip) ? NW_NULLREGION : NW_SIMPLEREGION;
}

static std::vector<std::pair<std::string, void*>>::iterator FindProp(NWHWND hwnd, const char* name) {
  // Property names are compared without regard to case.
  auto& props = hwnd->props;
  return std::find_if(props.begin(), props.end(), [name](const auto& p) { return NameEquals(p.first, name); });
}

int NWSetProp(NWHWND hwnd, const char* name, void* data) {
  // A null or empty name is refused. Setting a name again replaces its pointer; the old data is
  // not freed.
  if (!IsLive(hwnd) || !name || !*name) return 0;
  auto it = FindProp(hwnd, name);
  if (it != hwnd->props.end())
    it->second = data;
  else
    hwnd->props.emplace_back(name, data);
  return 1;
}

void* NWGetProp(NWHWND hwnd, const char* name) {
  if (!IsLive(hwnd) || !name) return nullptr;
  auto it = FindProp(hwnd, name);
  return it == hwnd->props.end() ? nullptr : it->second;
}

void* NWRemoveProp(NWHWND hwnd, const char* name) {
  if (!IsLive(hwnd) || !name) return nullptr;
  auto it = FindProp(hwnd, name);
  if (it == hwnd->props.end()) return nullptr;
  // Handed back to the caller, because removing the entry does not free what it points to.
  void* data = it->second;
  hwnd->props.erase(it);
  return data;
}
