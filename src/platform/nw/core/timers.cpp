// Timers and the caret, both on the nw clock: nothing here sleeps; the
// queue looks at them whenever it is read.
#include <algorithm>

#include "platform/nw/nwint.h"

namespace nw {
namespace {

// Length of one blink phase: the caret is on for 530 ms, then off for 530 ms.
const uint32_t kBlinkMs = 530;

// The signed difference keeps this right when the 32-bit clock wraps: with now 5 and due
// 0xFFFFFFFB the difference is 10, so the time has passed. The two must lie less than 2^31 ms
// apart.
bool Passed(uint32_t now, uint32_t due) { return (int32_t)(now - due) >= 0; }

// Climbs parents up to the top-level window; owners are not followed, so a dialog is not under its
// owner.
bool Under(NWHWND w, NWHWND filter) {
  for (; w; w = IsTopLevel(w) ? nullptr : w->parent)
    if (w == filter) return true;
  return false;
}

// Inverts the caret's pixels in its window's image; drawing it twice
// takes it off again.
void InvertCaret() {
  State::Caret& c = S().caret;
  NWWindow* w = c.owner;
  if (!IsLive(w)) return;
  // The caret is clipped in client coordinates first, then shifted by the frame into image
  // coordinates.
  NWRect in = ClientInsets(w);
  NWRect cr;
  NWGetClientRect(w, &cr);
  NWRect r = Intersect(c.rect, cr);
  if (RectEmpty(r)) return;
  r = NWRect{r.left + in.left, r.top + in.top, r.right + in.left, r.bottom + in.top};
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* p = w->image.row(y);
    // XOR with the same mask undoes itself and leaves the top byte of the pixel alone.
    for (int x = r.left; x < r.right; ++x) p[x] ^= 0xffffff;
  }
  Damage(w, &r);
}

bool CaretWanted() {
  State::Caret& c = S().caret;
  if (!IsLive(c.owner) || c.hidden > 0 || S().focus != c.owner || !Visible(c.owner)) return false;
  // Even phases are on: 0 to 529 ms after `since` shows the caret, 530 to 1059 hides it.
  return ((Now() - c.since) / kBlinkMs) % 2 == 0;
}

// The one caller of InvertCaret. The `drawn` flag pairs each inversion with its undoing; flipping
// pixels elsewhere would leave a stray caret behind.
void SetDrawn(bool on) {
  State::Caret& c = S().caret;
  if (c.drawn == on) return;
  if (IsLive(c.owner)) InvertCaret();
  c.drawn = on;
}

// A move or a show starts the blink over with the caret on.
void Restart() {
  SetDrawn(false);
  // Phase zero is an "on" phase, so a caret that was 700 ms into its blink, and off, shows again
  // at once.
  S().caret.since = Now();
  CaretTick();
}

}  // namespace

void CaretTick() { SetDrawn(CaretWanted()); }

// Painting over an inverted caret would make the next inversion stamp one instead of removing it,
// so it comes off first.
void CaretOffForPaint(NWWindow* w) {
  if (S().caret.owner == w) SetDrawn(false);
}

void CaretBackAfterPaint(NWWindow* w) {
  if (S().caret.owner == w) CaretTick();
}

bool DueTimer(NWMsg* out, NWHWND filter, uint32_t first, uint32_t last, bool remove) {
  // A range of 0 to 0 means no filter.
  if ((first || last) && (NW_WM_TIMER < first || NW_WM_TIMER > last)) return false;
  uint32_t now = Now();
  auto& v = S().timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const State::Timer& t) {
    return Passed(now, t.due) && (!filter || Under(t.hwnd, filter)) && (!t.hwnd || IsLive(t.hwnd));
  });
  if (it == v.end()) return false;
  *out = NWMsg{it->hwnd, NW_WM_TIMER, (NWWPARAM)it->id, (NWLPARAM)it->proc, now, S().cursorPos};
  if (remove) {
    // Counted from now, not from the old due time, so missed periods merge: period 100, due at
    // 1000, read at 1350 gives one message and the next at 1450.
    it->due = now + it->period;
    // The next due timer of the same moment comes after the others.
    State::Timer t = *it;
    v.erase(it);
    v.push_back(t);
  }
  return true;
}

// Milliseconds until a timer or the blink needs attention: 0 when one is overdue, -1 when nothing
// is waiting.
int64_t NextTimerIn() {
  uint32_t now = Now();
  int64_t best = -1;
  for (const State::Timer& t : S().timers) {
    int64_t in = Passed(now, t.due) ? 0 : (int64_t)(uint32_t)(t.due - now);
    if (best < 0 || in < best) best = in;
  }
  State::Caret& c = S().caret;
  if (IsLive(c.owner) && c.hidden <= 0 && S().focus == c.owner) {
    // Time left in the current phase: 700 ms after `since` gives 530 - 170 = 360.
    int64_t in = kBlinkMs - (int64_t)((now - c.since) % kBlinkMs);
    if (best < 0 || in < best) best = in;
  }
  return best;
}

// All three must match, so a timer killed or set again with another procedure no longer counts.
bool IsTimerProc(NWHWND hwnd, uintptr_t id, NWLPARAM proc) {
  if (hwnd && !IsLive(hwnd)) return false;
  for (const State::Timer& t : S().timers)
    if (t.hwnd == hwnd && t.id == id && (NWLPARAM)t.proc == proc) return true;
  return false;
}

void ForgetTimers(NWWindow* w) {
  auto& v = S().timers;
  v.erase(std::remove_if(v.begin(), v.end(), [w](const State::Timer& t) { return t.hwnd == w; }), v.end());
  if (S().caret.owner == w) S().caret = State::Caret{};
}

void ResetTimersAndCaret() {
  S().timers.clear();
  S().nextTimerId = 1;
  S().caret = State::Caret{};
}

}  // namespace nw

using namespace nw;

uintptr_t NWSetTimer(NWHWND hwnd, uintptr_t id, uint32_t elapse, NWTIMERPROC proc) {
  if (hwnd && !IsLive(hwnd)) return 0;
  // A period of 0 would come due at every look at the queue.
  elapse = std::max<uint32_t>(elapse, 10);
  auto& v = S().timers;
  // Without a window the caller's id is ignored and a fresh one is handed out.
  if (!hwnd) id = S().nextTimerId++;
  State::Timer t{hwnd, id, elapse, Now() + elapse, proc};
  // The same window and id replace the earlier timer instead of adding a second.
  auto it = std::find_if(v.begin(), v.end(), [&](const State::Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it != v.end())
    *it = t;
  else
    v.push_back(t);
  // 0 means failure, so a window timer with id 0 reports 1, though it is stored under 0.
  return hwnd ? (id ? id : 1) : id;
}

int NWKillTimer(NWHWND hwnd, uintptr_t id) {
  auto& v = S().timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const State::Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == v.end()) return 0;
  v.erase(it);
  // A message already taken for it is not delivered either.
  auto& q = S().queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const NWMsg& m) { return m.message == NW_WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
          q.end());
  return 1;
}

int NWCreateCaret(NWHWND hwnd, NWHBITMAP bitmap, int width, int height) {
  (void)bitmap;
  if (!IsLive(hwnd)) return 0;
  // The old caret's pixels must come off while its owner and rectangle are still known.
  NWDestroyCaret();
  State::Caret& c = S().caret;
  c.owner = hwnd;
  c.rect = NWRect{0, 0, width > 0 ? width : NWGetSystemMetrics(NW_SM_CXBORDER),
                  height > 0 ? height : NWGetSystemMetrics(NW_SM_CYBORDER)};
  // A new caret starts hidden and needs one NWShowCaret.
  c.hidden = 1;
  c.drawn = false;
  c.since = Now();
  return 1;
}

int NWDestroyCaret() {
  State::Caret& c = S().caret;
  if (!c.owner) return 0;
  SetDrawn(false);
  c = State::Caret{};
  return 1;
}

int NWSetCaretPos(int x, int y) {
  State::Caret& c = S().caret;
  if (!IsLive(c.owner)) return 0;
  // Taken off at the old place before the rectangle changes; afterwards the inversion would hit
  // the wrong pixels.
  SetDrawn(false);
  c.rect = NWRect{x, y, x + (c.rect.right - c.rect.left), y + (c.rect.bottom - c.rect.top)};
  Restart();
  return 1;
}

int NWGetCaretPos(NWPoint* pt) {
  State::Caret& c = S().caret;
  if (!pt || !IsLive(c.owner)) return 0;
  *pt = NWPoint{c.rect.left, c.rect.top};
  return 1;
}

int NWShowCaret(NWHWND hwnd) {
  State::Caret& c = S().caret;
  if (!IsLive(c.owner) || (hwnd && hwnd != c.owner) || c.hidden <= 0) return 0;
  // Hides are counted: after creation (1) and one NWHideCaret (2), two shows are needed.
  if (--c.hidden == 0) Restart();
  return 1;
}

int NWHideCaret(NWHWND hwnd) {
  State::Caret& c = S().caret;
  if (!IsLive(c.owner) || (hwnd && hwnd != c.owner)) return 0;
  ++c.hidden;
  SetDrawn(false);
  return 1;
}

uint32_t NWGetCaretBlinkTime() { return kBlinkMs; }
