// The thread's message queue, hooks, key state, the default window
// procedure and the input that tests inject as a user would make it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/nw/nwint.h"
#include "platform/nw/nwtest.h"

// Keeps one thread's queue of messages and hands them out as a Win32-style loop expects. The Input
// functions update S().asyncKeys and the cursor, choose a target window and append to S().queue;
// Take then removes messages, moves S().threadKeys along with them and offers key and mouse
// messages to the hooks. When nothing queued matches, Take makes up quit, paint and timer
// messages, in that order. NWDispatchMessage and NWSendMessage call the window's procedure
// directly, and NWDefWindowProc answers what a window leaves alone. A loop peeks or gets,
// translates, then dispatches, because translation pushes the character to the front of the queue.
struct NWHookRec {
  int kind = 0;
  NWHOOKPROC proc = nullptr;
  bool dead = false;
};

namespace nw {
namespace {

// Most recently installed first. Removed hooks stay allocated (marked
// dead) so that a chain being walked never meets a freed record.
// The list is never destroyed: hooks still installed at exit stay
// reachable, and a hook run from an exit handler finds its chain.
std::vector<NWHookRec*>& Hooks() {
  static auto* hooks = new std::vector<NWHookRec*>;
  return *hooks;
}

// Calls just the first live hook of this kind at or after start. Older hooks run only if that one
// calls NWCallNextHookEx, which comes back here one place further on. Take reads a nonzero result
// as "swallow the message", so an empty chain must give 0.
NWLRESULT RunHooksFrom(size_t start, int kind, int code, NWWPARAM w, NWLPARAM l) {
  auto& v = Hooks();
  for (size_t i = start; i < v.size(); ++i)
    if (!v[i]->dead && v[i]->kind == kind) return v[i]->proc(code, w, l);
  return 0;
}

bool IsKeyMessage(uint32_t m) {
  return m == NW_WM_KEYDOWN || m == NW_WM_KEYUP || m == NW_WM_SYSKEYDOWN || m == NW_WM_SYSKEYUP;
}
bool IsMouseMessage(uint32_t m) { return m >= NW_WM_MOUSEMOVE && m <= NW_WM_XBUTTONDBLCLK; }
bool IsLockKey(int vk) { return vk == NW_VK_NUMLOCK || vk == NW_VK_CAPITAL || vk == NW_VK_SCROLL; }

// Bit 0x80 means held, bit 0x01 is the toggle of a lock key. The toggle flips only on the change
// from up to down, so auto-repeat leaves it alone. Caps Lock from 0x00: press 0x81, repeat 0x81,
// release 0x01, next press 0x80, release 0x00.
void PressKey(uint8_t* keys, int vk, bool down) {
  vk &= 0xff;
  if (down) {
    if (!(keys[vk] & 0x80) && IsLockKey(vk)) keys[vk] ^= 0x01;
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= (uint8_t)~0x80;
  }
}

// The thread's key state follows the messages as they are retrieved.
void FollowMessage(const NWMsg& m) {
  uint8_t* keys = S().threadKeys;
  switch (m.message) {
    case NW_WM_KEYDOWN:
    case NW_WM_SYSKEYDOWN:
      PressKey(keys, (int)m.wParam, true);
      break;
    case NW_WM_KEYUP:
    case NW_WM_SYSKEYUP:
      PressKey(keys, (int)m.wParam, false);
      break;
    case NW_WM_LBUTTONDOWN:
    case NW_WM_LBUTTONDBLCLK:
      PressKey(keys, NW_VK_LBUTTON, true);
      break;
    case NW_WM_LBUTTONUP:
      PressKey(keys, NW_VK_LBUTTON, false);
      break;
    case NW_WM_RBUTTONDOWN:
    case NW_WM_RBUTTONDBLCLK:
      PressKey(keys, NW_VK_RBUTTON, true);
      break;
    case NW_WM_RBUTTONUP:
      PressKey(keys, NW_VK_RBUTTON, false);
      break;
    case NW_WM_MBUTTONDOWN:
    case NW_WM_MBUTTONDBLCLK:
      PressKey(keys, NW_VK_MBUTTON, true);
      break;
    case NW_WM_MBUTTONUP:
      PressKey(keys, NW_VK_MBUTTON, false);
      break;
  }
}

// A window filter accepts the window and its descendants, found by climbing from the message's
// window to its top level. A message without a window never passes such a filter. first and last
// both 0 mean no range. The climb reads parent pointers, so Take discards messages of dead windows
// before asking.
bool Matches(const NWMsg& m, NWHWND hwnd, uint32_t first, uint32_t last) {
  if (hwnd) {
    bool ok = false;
    for (NWWindow* w = m.hwnd; w; w = IsTopLevel(w) ? nullptr : w->parent)
      if (w == hwnd) ok = true;
    if (!ok) return false;
  }
  if (first || last) return m.message >= first && m.message <= last;
  return true;
}

// Depth first, a parent before its children, and the children from the end of their list. A hidden
// window hides its whole subtree from painting.
NWWindow* FindPaint(NWWindow* w, NWHWND filter) {
  if (!(w->style & NW_WS_VISIBLE)) return nullptr;
  bool under = !filter;
  if (w->invalid && (under || w == filter)) return w;
  // Once the filter window is reached the filter becomes null, which lets everything beneath it
  // qualify.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (NWWindow* p = FindPaint(*it, filter == w ? nullptr : filter)) return p;
  return nullptr;
}

NWWindow* NeedsPaint(NWHWND filter) {
  auto& v = S().topLevels;
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (NWWindow* p = FindPaint(*it, filter)) return p;
  return nullptr;
}

// Fills out and returns 1, or returns 0 when nothing is due; it never blocks. The order of the
// sections is the priority: queued messages, quit, paint, timers.
int Take(NWMsg* out, NWHWND hwnd, uint32_t first, uint32_t last, bool remove) {
  CaretTick();
  if (Backend* b = TheBackend()) b->Sync();
  auto& q = S().queue;
  for (auto it = q.begin(); it != q.end();) {
    // Messages to destroyed windows are dropped here, even on a peek that removes nothing and
    // whatever the filter is.
    if (it->hwnd && !IsLive(it->hwnd)) {
      it = q.erase(it);
      continue;
    }
    if (!Matches(*it, hwnd, first, last)) {
      ++it;
      continue;
    }
    NWMsg m = *it;
    // A plain peek runs no hooks and leaves the key state alone; both wait for the real removal,
    // so they happen once per message.
    if (!remove) {
      *out = m;
      return 1;
    }
    // Erased before the hooks run, since a hook may post and so invalidate the iterator. For the
    // same reason the scan restarts from the beginning after a swallowed message. From here on
    // only the copy m is used.
    q.erase(it);
    // Precedes the hooks, so a hook asking NWGetKeyState sees this key already applied, and the
    // state stays right even if the hook swallows the message.
    FollowMessage(m);
    if (IsKeyMessage(m.message) && RunHooksFrom(0, NW_WH_KEYBOARD, NW_HC_ACTION, m.wParam, m.lParam)) {
      it = q.begin();
      continue;
    }
    if (IsMouseMessage(m.message)) {
      NWMouseHookStruct mh{m.pt, m.hwnd, NW_HTCLIENT, 0};
      if (RunHooksFrom(0, NW_WH_MOUSE, NW_HC_ACTION, m.message, (NWLPARAM)&mh)) {
        it = q.begin();
        continue;
      }
    }
    *out = m;
    return 1;
  }
  // Quit is a flag, not a queue entry, so matching messages posted before or after
  // NWPostQuitMessage still come out first. A window filter holds it back, and a peek without
  // removal leaves it set.
  if (S().quit && !hwnd && (!(first || last) || (NW_WM_QUIT >= first && NW_WM_QUIT <= last))) {
    if (remove) S().quit = false;
    *out = NWMsg{nullptr, NW_WM_QUIT, (NWWPARAM)S().quitCode, 0, Now(), S().cursorPos};
    return 1;
  }
  // Paint messages are made from the windows' invalid flags. Nothing is cleared here, even with
  // remove, so the same window is reported again until its flag is reset.
  if (!(first || last) || (NW_WM_PAINT >= first && NW_WM_PAINT <= last)) {
    if (NWWindow* p = NeedsPaint(hwnd)) {
      *out = NWMsg{p, NW_WM_PAINT, 0, 0, Now(), S().cursorPos};
      return 1;
    }
  }
  return DueTimer(out, hwnd, first, last, remove) ? 1 : 0;
}

// Stamps the current cursor position. Callers that know a more exact point overwrite pt in the
// entry just appended.
void Post(NWHWND hwnd, uint32_t message, NWWPARAM w, NWLPARAM l) {
  S().queue.push_back(NWMsg{hwnd, message, w, l, Now(), S().cursorPos});
}

// The character a key gives on a US layout, 0 for none.
int KeyChar(int vk, const uint8_t* keys) {
  bool shift = keys[NW_VK_SHIFT] & 0x80, ctrl = keys[NW_VK_CONTROL] & 0x80, alt = keys[NW_VK_MENU] & 0x80;
  bool caps = keys[NW_VK_CAPITAL] & 0x01, num = keys[NW_VK_NUMLOCK] & 0x01;
  // Ctrl alone gives control codes: Ctrl+C is 'C' - 'A' + 1 = 3. With Alt held as well, the key
  // falls through to the ordinary characters below.
  if (ctrl && !alt) {
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    if (vk == NW_VK_RETURN) return '\n';
    if (vk == NW_VK_BACK) return 0x7f;
    if (vk == NW_VK_OEM_4) return 0x1b;
    if (vk == NW_VK_OEM_5) return 0x1c;
    if (vk == NW_VK_OEM_6) return 0x1d;
    return 0;
  }
  // Shift and Caps Lock cancel each other: with both on, the letter is lower case.
  if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? vk : vk + ('a' - 'A');
  // The string is indexed by digit, so Shift+2 picks index 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= (int)NW_VK_NUMPAD0 && vk <= (int)NW_VK_NUMPAD0 + 9) return num ? '0' + (vk - (int)NW_VK_NUMPAD0) : 0;
  static const struct {
    int vk;
    char plain, shifted;
  } oem[] = {{NW_VK_SPACE, ' ', ' '},     {NW_VK_RETURN, '\r', '\r'},   {NW_VK_BACK, 8, 8},
             {NW_VK_TAB, '\t', '\t'},     {NW_VK_ESCAPE, 0x1b, 0x1b},   {NW_VK_MULTIPLY, '*', '*'},
             {NW_VK_ADD, '+', '+'},       {NW_VK_SUBTRACT, '-', '-'},   {NW_VK_DIVIDE, '/', '/'},
             {NW_VK_OEM_1, ';', ':'},     {NW_VK_OEM_PLUS, '=', '+'},   {NW_VK_OEM_COMMA, ',', '<'},
             {NW_VK_OEM_MINUS, '-', '_'}, {NW_VK_OEM_PERIOD, '.', '>'}, {NW_VK_OEM_2, '/', '?'},
             {NW_VK_OEM_3, '`', '~'},     {NW_VK_OEM_4, '[', '{'},      {NW_VK_OEM_5, '\\', '|'},
             {NW_VK_OEM_6, ']', '}'},     {NW_VK_OEM_7, '\'', '"'}};
  if (vk == NW_VK_DECIMAL) return num ? '.' : 0;
  for (auto& o : oem)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  return 0;
}

// Reads asyncKeys, the state at the moment of input, not threadKeys, which lags until the message
// is taken.
uint32_t MouseKeys() {
  const uint8_t* k = S().asyncKeys;
  uint32_t f = 0;
  if (k[NW_VK_LBUTTON] & 0x80) f |= NW_MK_LBUTTON;
  if (k[NW_VK_RBUTTON] & 0x80) f |= NW_MK_RBUTTON;
  if (k[NW_VK_MBUTTON] & 0x80) f |= NW_MK_MBUTTON;
  if (k[NW_VK_SHIFT] & 0x80) f |= NW_MK_SHIFT;
  if (k[NW_VK_CONTROL] & 0x80) f |= NW_MK_CONTROL;
  if (k[NW_VK_XBUTTON1] & 0x80) f |= 0x20;
  if (k[NW_VK_XBUTTON2] & 0x80) f |= 0x40;
  return f;
}

bool IsButtonDown(uint32_t m) {
  return m == NW_WM_LBUTTONDOWN || m == NW_WM_RBUTTONDOWN || m == NW_WM_MBUTTONDOWN || m == NW_WM_XBUTTONDOWN;
}

}  // namespace

// Routes one mouse event: finds the window, asks it for a cursor, activates its top level on a
// press, detects double clicks and queues the message. The sends and the activation run at once,
// so the target may die on the way and is checked again after them.
void PostMouse(uint32_t msg, NWPoint pt, NWWPARAM extraHigh) {
  NWWindow* target = S().capture ? S().capture : NWWindowFromPoint(pt);
  if (!target) return;
  NWPoint o = ClientOrigin(target);
  NWRect cr;
  NWGetClientRect(target, &cr);
  NWPoint c{pt.x - o.x, pt.y - o.y};
  // Right and bottom are exclusive: with cr.right at 100, x 99 is inside and 100 is not.
  bool inClient = c.x >= 0 && c.y >= 0 && c.x < cr.right && c.y < cr.bottom;
  // With capture, a point outside the client area still counts as client, so c may be negative.
  uint32_t hit = (S().capture || inClient) ? NW_HTCLIENT : NW_HTBORDER;
  // A disabled window gets only the cursor question; ancestors disabled
  // count too.
  bool enabled = true;
  for (NWWindow* w = target; w; w = IsTopLevel(w) ? nullptr : w->parent)
    if (!w->enabled) enabled = false;
  if (!enabled) {
    // The error hit code makes NWDefWindowProc beep on a button press. Nothing is queued for a
    // disabled window.
    NWSendMessage(target, NW_WM_SETCURSOR, (NWWPARAM)target, NW_MAKELONG(NW_HTERROR, msg));
    return;
  }
  if (!S().capture) NWSendMessage(target, NW_WM_SETCURSOR, (NWWPARAM)target, NW_MAKELONG(hit, msg));
  if (!IsLive(target)) return;
  if (hit != NW_HTCLIENT) {
    // A press on the menu bar opens it, as the window's default handling.
    NWRect strip = MenuStrip(target), wr = ScreenRect(target);
    if (msg == NW_WM_LBUTTONDOWN && pt.x >= wr.left + strip.left && pt.x < wr.left + strip.right &&
        pt.y >= wr.top + strip.top && pt.y < wr.top + strip.bottom) {
      // This is the one border event that is queued; other events outside the client area end
      // here.
      Post(target, NW_WM_NCLBUTTONDOWN, NW_HTMENU, NW_MAKELONG(pt.x, pt.y));
      S().queue.back().pt = pt;
    }
    return;
  }
  if (IsButtonDown(msg)) {
    NWWindow* top = target;
    while (!IsTopLevel(top)) top = top->parent;
    // A press in an inactive top-level window raises it, unless its style forbids activation. The
    // focus is moved only if raising did not already put it inside that window.
    if (S().active != top && !(top->exStyle & NW_WS_EX_NOACTIVATE)) {
      NWBringWindowToTop(top);
      NWWindow* f = S().focus;
      while (f && !IsTopLevel(f)) f = f->parent;
      if (f != top) FocusTopLevel(top);
    }
    if (!IsLive(target)) return;
    State& s = S();
    uint32_t now = Now();
    int half = NWGetSystemMetrics(NW_SM_CXDOUBLECLK) / 2;
    // A double click needs the same window, button and extra button, at most 500 ms and half the
    // metric in each direction. The unsigned subtraction survives the tick counter wrapping: now 5
    // and last 0xFFFFFFF6 give 15. lastWasDouble stops a third quick click from pairing with the
    // second, so four quick clicks give down, double, down, double.
    if ((target->cls->wc.style & NW_CS_DBLCLKS) && !s.lastWasDouble && s.lastClickWnd == target &&
        s.lastClickMsg == msg && s.lastClickExtra == extraHigh && now - s.lastClickTime <= 500 &&
        std::abs(pt.x - s.lastClickPt.x) <= half && std::abs(pt.y - s.lastClickPt.y) <= half) {
      msg += 2;  // the double-click message of the button
      s.lastWasDouble = true;
    } else {
      s.lastWasDouble = false;
    }
    s.lastClickWnd = target;
    // Stores the plain press message even after a double click, undoing the + 2 above, so later
    // presses compare with like.
    s.lastClickMsg = IsButtonDown(msg) ? msg : msg - 2;
    // The two extra buttons share their messages; a double click is of one.
    s.lastClickExtra = extraHigh;
    s.lastClickTime = now;
    s.lastClickPt = pt;
  }
  // Held buttons and keys go in the low word, the extra button in the high word. The position is
  // relative to the client area, while pt below stays in screen coordinates.
  Post(target, msg, MouseKeys() | (extraHigh << 16), NW_MAKELONG(c.x, c.y));
  S().queue.back().pt = pt;
}

// Frees live and dead records alike, the one place they are freed. It must not run while a hook is
// being called, and handles from before are no longer valid.
void ResetHooks() {
  for (NWHookRec* h : Hooks()) delete h;
  Hooks().clear();
}

}  // namespace nw

using namespace nw;

uint32_t NWGetTickCount() { return Now(); }

// Returns 1 when it is worth looking for a message, 0 on timeout and -1 without a backend. Pending
// paints are not considered, so peek first, as NextModalMessage does.
int NWWaitMessage(int microseconds) {
  Backend* b = TheBackend();
  if (!b) return -1;
  if (!S().queue.empty() || S().quit) return 1;
  // A timer or the caret's blink comes due without input.
  int64_t next = NextTimerIn();
  if (next == 0) return 1;
  int wait = std::max(microseconds, 0);
  // NextTimerIn counts in milliseconds and the wait in microseconds: a timer due in 20 cuts a wait
  // of 100000 to 20000. A negative value leaves the wait as it is.
  if (next > 0 && next * 1000 < wait) wait = (int)(next * 1000);
  if (b->Wait(wait)) return 1;
  // The wait may have ended because it was shortened for a timer, which counts as something to
  // fetch.
  return NextTimerIn() == 0 ? 1 : 0;
}

int NWInputDescriptor() {
  Backend* b = TheBackend();
  return b ? b->Descriptor() : -1;
}

int NWPeekMessage(NWMsg* msg, NWHWND hwnd, uint32_t first, uint32_t last, uint32_t remove) {
  if (!msg) return 0;
  return Take(msg, hwnd, first, last, (remove & NW_PM_REMOVE) != 0);
}

// Does not block: with nothing due it yields a NW_WM_NULL message and returns 1, so the caller's
// loop keeps turning. Only quit, or a null msg, gives 0.
int NWGetMessage(NWMsg* msg, NWHWND hwnd, uint32_t first, uint32_t last) {
  if (!msg) return 0;
  if (Take(msg, hwnd, first, last, true)) return msg->message == NW_WM_QUIT ? 0 : 1;
  *msg = NWMsg{nullptr, NW_WM_NULL, 0, 0, Now(), S().cursorPos};
  return 1;
}

int NWTranslateMessage(const NWMsg* msg) {
  if (!msg || (msg->message != NW_WM_KEYDOWN && msg->message != NW_WM_SYSKEYDOWN)) return 0;
  int ch = TheBackend() ? TheBackend()->KeyChar(*msg) : -1;
  // A negative answer from the backend means it has no opinion; 0 means the key gives no
  // character. threadKeys matches the moment of the message just taken, whereas asyncKeys may
  // already be ahead.
  if (ch < 0) ch = KeyChar((int)msg->wParam, S().threadKeys);
  if (!ch) return 0;
  uint32_t m = msg->message == NW_WM_SYSKEYDOWN ? NW_WM_SYSCHAR : NW_WM_CHAR;
  // The character is the next message taken.
  S().queue.push_front(NWMsg{msg->hwnd, m, (NWWPARAM)(uint8_t)ch, msg->lParam, msg->time, msg->pt});
  return 1;
}

NWLRESULT NWDispatchMessage(const NWMsg* msg) {
  // Only a timer's own procedure is called: a WM_TIMER posted by anyone
  // else goes to the window like any message, its long parameter unused.
  if (msg && msg->message == NW_WM_TIMER && msg->lParam && IsTimerProc(msg->hwnd, msg->wParam, msg->lParam)) {
    ((NWTIMERPROC)msg->lParam)(msg->hwnd, NW_WM_TIMER, (uintptr_t)msg->wParam, Now());
    return 0;
  }
  // The window may have been destroyed between taking the message and dispatching it.
  if (!msg || !IsLive(msg->hwnd)) return 0;
  return msg->hwnd->proc ? msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// A null window is allowed and queues a message that only an unfiltered fetch returns.
int NWPostMessage(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (hwnd && !IsLive(hwnd)) return 0;
  Post(hwnd, message, wParam, lParam);
  return 1;
}

// Calls the procedure directly, past queue, hooks and key state, so it may re-enter a procedure
// already running. The test is membership in S().windows, not IsLive as in posting and
// dispatching.
NWLRESULT NWSendMessage(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  if (!hwnd || !S().windows.count(hwnd) || !hwnd->proc) return 0;
  return hwnd->proc(hwnd, message, wParam, lParam);
}

// A second call before the quit is fetched replaces the exit code.
void NWPostQuitMessage(int code) {
  S().quit = true;
  S().quitCode = code;
}

// The number is 0xC000 plus the name's index, so the third distinct name gets 0xC002 and a
// repeated name gets its old number. Entries must therefore never be removed or reordered.
uint32_t NWRegisterWindowMessage(const char* name) {
  if (!name || !*name) return 0;
  auto& v = S().registeredMessages;
  for (size_t i = 0; i < v.size(); ++i)
    if (NameEquals(v[i], name)) return 0xC000 + (uint32_t)i;
  v.push_back(name);
  return 0xC000 + (uint32_t)(v.size() - 1);
}

NWHHOOK NWSetWindowsHookEx(int kind, NWHOOKPROC proc, NWHINSTANCE instance, uint32_t threadId) {
  (void)instance;
  (void)threadId;
  if (!proc || (kind != NW_WH_KEYBOARD && kind != NW_WH_MOUSE)) return nullptr;
  auto* h = new NWHookRec;
  h->kind = kind;
  h->proc = proc;
  Hooks().insert(Hooks().begin(), h);
  return h;
}

int NWUnhookWindowsHookEx(NWHHOOK hook) {
  for (NWHookRec* h : Hooks())
    if (h == hook && !h->dead) {
      h->dead = true;
      return 1;
    }
  return 0;
}

// Looks the hook up again by address because an installation shifts the indices. Dead records are
// found too, so a hook that removed itself during its own call can still pass the message on.
NWLRESULT NWCallNextHookEx(NWHHOOK hook, int code, NWWPARAM wParam, NWLPARAM lParam) {
  auto& v = Hooks();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == hook) return RunHooksFrom(i + 1, hook->kind, code, wParam, lParam);
  return 0;
}

// Three sources in rising priority: the injected state, the backend's answer, then a test script,
// which replaces the held bit but keeps the toggle bit.
int16_t NWGetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  uint8_t k = S().asyncKeys[vk];
  if (Backend* b = TheBackend()) b->KeyState(vk, &k);
  auto it = S().scriptedKeys.find(vk);
  if (it != S().scriptedKeys.end()) {
    uint32_t now = Now();
    const std::pair<uint32_t, bool>* last = nullptr;
    // The list is sorted by time, so the last entry not in the future wins. With down at 100 and
    // up at 200, the key is held at 150 and released at 250; at 50 the script has no say. The
    // signed difference tolerates tick wraparound.
    for (auto& e : it->second)
      if ((int32_t)(now - e.first) >= 0) last = &e;
    if (last) k = (uint8_t)((k & 0x01) | (last->second ? 0x80 : 0));
  }
  return (int16_t)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Answers as of the last message taken, unlike NWGetAsyncKeyState, which also sees input still in
// the queue.
int16_t NWGetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  uint8_t k = S().threadKeys[vk];
  return (int16_t)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

NWLRESULT NWDefWindowProc(NWHWND hwnd, uint32_t message, NWWPARAM wParam, NWLPARAM lParam) {
  // NW_WM_NCDESTROY is let through for a window that no longer counts as live.
  if (!IsLive(hwnd) && message != NW_WM_NCDESTROY) return 0;
  if (MenuDefault(hwnd, message, wParam, lParam)) return 0;
  switch (message) {
    case NW_WM_NCCREATE:
      return 1;
    case NW_WM_SETTEXT:
      hwnd->text = lParam ? (const char*)lParam : "";
      return 1;
    case NW_WM_GETTEXT: {
      if (!wParam || !lParam) return 0;
      // wParam counts the terminator: "Hello" with a size of 4 copies "Hel" and returns 3.
      size_t n = std::min(hwnd->text.size(), (size_t)wParam - 1);
      std::memcpy((char*)lParam, hwnd->text.data(), n);
      ((char*)lParam)[n] = 0;
      return (NWLRESULT)n;
    }
    case NW_WM_GETTEXTLENGTH:
      return (NWLRESULT)hwnd->text.size();
    case NW_WM_PAINT: {
      NWPaintStruct ps;
      NWBeginPaint(hwnd, &ps);
      NWEndPaint(hwnd, &ps);
      return 0;
    }
    case NW_WM_ERASEBKGND: {
      NWHBRUSH b = hwnd->cls->wc.hbrBackground;
      if (!b) return 0;
      NWRect cr;
      NWGetClientRect(hwnd, &cr);
      NWFillRect((NWHDC)wParam, &cr, b);
      return 1;
    }
    case NW_WM_SETCURSOR: {
      // The parent is asked first and may settle the cursor by returning nonzero. Its own default
      // does the same, so the question climbs to the top level before this window's class cursor
      // is used.
      if (!IsTopLevel(hwnd) && NWSendMessage(hwnd->parent, NW_WM_SETCURSOR, wParam, lParam)) return 1;
      uint32_t hit = NW_LOWORD(lParam), mouse = NW_HIWORD(lParam);
      // The hit code was packed into a 16-bit word, so the constant is masked to match.
      if (hit == (NW_HTERROR & 0xffff)) {
        if (IsButtonDown(mouse)) NWMessageBeep(0);
        return 0;
      }
      if (hit == NW_HTCLIENT && hwnd->cls->wc.hCursor) {
        NWSetCursor(hwnd->cls->wc.hCursor);
        return 1;
      }
      return 0;
    }
    case NW_WM_CLOSE:
      NWDestroyWindow(hwnd);
      return 0;
    case NW_WM_SETFONT:
      hwnd->font = (NWHFONT)wParam;
      if (lParam) NWInvalidateRect(hwnd, nullptr, 1);
      return 0;
    case NW_WM_GETFONT:
      return (NWLRESULT)hwnd->font;
    case NW_WM_CTLCOLORSTATIC:
    case NW_WM_CTLCOLORBTN:
    case NW_WM_CTLCOLORSCROLLBAR:
      NWSetTextColor((NWHDC)wParam, NWGetSysColor(NW_COLOR_WINDOWTEXT));
      NWSetBkColor((NWHDC)wParam, NWGetSysColor(NW_COLOR_BTNFACE));
      return (NWLRESULT)NWGetSysColorBrush(NW_COLOR_BTNFACE);
    case NW_WM_CTLCOLOREDIT:
    case NW_WM_CTLCOLORLISTBOX:
      NWSetTextColor((NWHDC)wParam, NWGetSysColor(NW_COLOR_WINDOWTEXT));
      NWSetBkColor((NWHDC)wParam, NWGetSysColor(NW_COLOR_WINDOW));
      return (NWLRESULT)NWGetSysColorBrush(NW_COLOR_WINDOW);
    case NW_WM_SYSKEYDOWN:
      // Alt+F4 asks the top-level window to close.
      if (wParam == NW_VK_F4) {
        NWWindow* top = hwnd;
        while (!IsTopLevel(top)) top = top->parent;
        NWSendMessage(top, NW_WM_SYSCOMMAND, 0xF060, 0);
      }
      return 0;
    case NW_WM_SYSCOMMAND:
      // The low four bits are ignored, so 0xF063 matches as well. Alt+F4 passes through
      // NW_WM_SYSCOMMAND and NW_WM_CLOSE as separate sends, and a window can stop it at either
      // step.
      if ((wParam & 0xFFF0) == 0xF060) NWSendMessage(hwnd, NW_WM_CLOSE, 0, 0);
      return 0;
    case NW_WM_MOUSEWHEEL:
      // An unhandled wheel turn climbs from parent to parent until a procedure deals with it.
      if (!IsTopLevel(hwnd)) return NWSendMessage(hwnd->parent, message, wParam, lParam);
      return 0;
  }
  return 0;
}

// ---- Input.

void nw::InputKey(int vk, bool down, int scan, uint32_t flags) {
  vk &= 0xff;
  uint8_t* k = S().asyncKeys;
  // Both are read before PressKey changes the array: one reports a repeat, the other lets the
  // release of Alt itself still count as an Alt key.
  bool wasDown = k[vk] & 0x80;
  bool altBefore = k[NW_VK_MENU] & 0x80;
  PressKey(k, vk, down != 0);
  bool alt = (k[NW_VK_MENU] & 0x80) || (!down && vk == NW_VK_MENU && altBefore);
  bool ctrl = k[NW_VK_CONTROL] & 0x80;
  bool sys = (alt && !ctrl) || vk == NW_VK_F10;
  uint32_t msg = down ? (sys ? NW_WM_SYSKEYDOWN : NW_WM_KEYDOWN) : (sys ? NW_WM_SYSKEYUP : NW_WM_KEYUP);
  // Repeat count 1 in the low word, scan code above it, state in the top bits. Scan code 0x1E
  // without Alt or flags gives 0x001E0001 on the first press, 0x401E0001 on a repeat and
  // 0xC01E0001 on release.
  uint32_t lp = 1u | ((uint32_t)(scan & 0xff) << 16);
  lp |= flags & 0x1F000000u;
  if (alt && !ctrl) lp |= 1u << 29;
  if (wasDown) lp |= 1u << 30;
  if (!down) lp |= (1u << 31) | (1u << 30);
  NWHWND target = S().focus ? S().focus : S().active;
  // The key array has already changed by now, so a disabled target loses the message but not the
  // state.
  if (target && !target->enabled) return;
  Post(target, msg, (NWWPARAM)vk, (NWLPARAM)(int32_t)lp);
}

void nw::InputMouseMove(int x, int y) {
  // Set before PostMouse, because Post stamps messages with this position.
  S().cursorPos = NWPoint{x, y};
  PostMouse(NW_WM_MOUSEMOVE, S().cursorPos, 0);
  TipsNotice(NW_WM_MOUSEMOVE, S().cursorPos);
}

void nw::InputMouseButton(int button, bool down, int x, int y) {
  static const struct {
    int vk;
    uint32_t downMsg;
    NWWPARAM extra;
  } buttons[] = {{NW_VK_LBUTTON, NW_WM_LBUTTONDOWN, 0},
                 {NW_VK_RBUTTON, NW_WM_RBUTTONDOWN, 0},
                 {NW_VK_MBUTTON, NW_WM_MBUTTONDOWN, 0},
                 {NW_VK_XBUTTON1, NW_WM_XBUTTONDOWN, NW_XBUTTON1},
                 {NW_VK_XBUTTON2, NW_WM_XBUTTONDOWN, NW_XBUTTON2}};
  if (button < 0 || button > 4) return;
  // A press elsewhere first produces the move that a real pointer would make.
  if (S().cursorPos.x != x || S().cursorPos.y != y) InputMouseMove(x, y);
  // Must precede PostMouse, whose MouseKeys then includes the button on a press and leaves it out
  // on a release.
  PressKey(S().asyncKeys, buttons[button].vk, down);
  PostMouse(buttons[button].downMsg + (down ? 0 : 1), NWPoint{x, y}, buttons[button].extra);
  if (down) TipsNotice(buttons[button].downMsg, NWPoint{x, y});
}

// The wheel turns what lies under the pointer, as a person expects of a
// view or list they have not clicked yet. Over the focus window's own
// surroundings (a form's background), or over no window of the program, it
// turns the focus window.
void nw::InputWheel(int delta) {
  NWHWND focus = S().focus ? S().focus : S().active;
  NWHWND target = S().capture ? S().capture : NWWindowFromPoint(S().cursorPos);
  // If the pointer is over the focus window or one of its ancestors, the focus window takes the
  // turn.
  for (NWWindow* w = focus; target && w; w = IsTopLevel(w) ? nullptr : w->parent)
    if (w == target) target = focus;
  if (!target) target = focus;
  if (!target) return;
  for (NWWindow* w = target; w; w = IsTopLevel(w) ? nullptr : w->parent)
    if (!w->enabled) return;
  // Carries the screen position, unlike the client coordinates of PostMouse.
  Post(target, NW_WM_MOUSEWHEEL, (NWWPARAM)(uint32_t)NW_MAKELONG(MouseKeys(), delta),
       NW_MAKELONG(S().cursorPos.x, S().cursorPos.y));
}

void NWTestKey(int vk, int down) { InputKey(vk, down != 0, vk & 0x7f, 0); }
void NWTestMouseMove(int x, int y) { InputMouseMove(x, y); }
void NWTestMouseButton(int button, int down, int x, int y) { InputMouseButton(button, down != 0, x, y); }
void NWTestWheel(int delta) { InputWheel(delta); }

void NWTestClick(int x, int y) {
  InputMouseButton(0, true, x, y);
  InputMouseButton(0, false, x, y);
}

void NWTestSizeMove(NWHWND hwnd, int x, int y, int width, int height) {
  if (!IsLive(hwnd) || !IsTopLevel(hwnd)) return;
  NWSendMessage(hwnd, NW_WM_ENTERSIZEMOVE, 0, 0);
  if (!IsLive(hwnd)) return;
  ClampToTracking(hwnd, &width, &height);
  NWRect r{x, y, x + width, y + height};
  // The handler may change r through the pointer, and the changed rectangle is the one applied.
  NWSendMessage(hwnd, NW_WM_SIZING, 8 /* bottom right */, (NWLPARAM)&r);
  if (!IsLive(hwnd)) return;
  SetWindowRect(hwnd, r, false);
  NWSendMessage(hwnd, NW_WM_EXITSIZEMOVE, 0, 0);
}

// Replaces the key's earlier script; a count of 0 leaves it without effect. The stable sort keeps
// entries of equal time in the given order, so the later one wins in NWGetAsyncKeyState.
void NWTestScriptKey(int vk, const uint32_t* times, const uint8_t* down, int count) {
  auto& v = S().scriptedKeys[vk & 0xff];
  v.clear();
  for (int i = 0; i < count; ++i) v.emplace_back(times[i], down[i] != 0);
  std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return (int32_t)(a.first - b.first) < 0; });
}

// The limit matters because a window that stays invalid yields paint messages without end. A quit
// message is removed and counted like the others and does not stop the loop.
int NWTestPumpUntilIdle(int maxMessages) {
  int n = 0;
  NWMsg m;
  while (n < maxMessages && NWPeekMessage(&m, nullptr, 0, 0, NW_PM_REMOVE)) {
    NWTranslateMessage(&m);
    NWDispatchMessage(&m);
    ++n;
  }
  return n;
}

namespace nw {

// One turn of a modal loop; m is for dispatching only when kModalMessage comes back. idle and done
// are called only when no message was waiting.
ModalTurn NextModalMessage(NWMsg* m, void (*idle)(void*), bool (*done)(void*), void* data) {
  if (!NWPeekMessage(m, nullptr, 0, 0, NW_PM_REMOVE)) {
    if (idle) idle(data);
    if (done && done(data)) return kModalEnd;
    NWMsg probe;
    // idle may have posted or invalidated something, so look again before sleeping.
    if (NWPeekMessage(&probe, nullptr, 0, 0, NW_PM_NOREMOVE)) return kModalAgain;
    // The headless screen has no user to wait for.
    return NWWaitMessage(100000) < 0 ? kModalEnd : kModalAgain;
  }
  if (m->message == NW_WM_QUIT) {
    // Fetching the quit cleared its flag; it is set again so that the enclosing loop ends too.
    NWPostQuitMessage((int)m->wParam);
    return kModalEnd;
  }
  return kModalMessage;
}

}  // namespace nw
