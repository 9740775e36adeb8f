// The monitor window with its pixmap bar and Quit button, each value
// update drawing the bar and running pending messages, the minimum time a
// short run stays shown, and the progress callback.
#include "wux/monitor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"

namespace {

// A short run keeps the window up this long, so that it does not flash.
const double kMinimumShown = 1.75;

// A null name counts as empty: "Fit" gives "FitMonitorW", null gives "MonitorW".
std::string MonitorWindowName(const char* name) { return std::string(name ? name : "") + "MonitorW"; }

}  // namespace

WUXMonitor::WUXMonitor(WUXParent* parent, const char* monitorName, const WUXResList& resources)
    : WUXWindow(parent, MonitorWindowName(monitorName).c_str(), resources) {
  resources.SetupCallbacks(this);
  options = resources.GetInt(OptionsKey, 0);
  const int margin = display ? display->GetIndent() : 3;
  // The caller's list is const, so the margin is added to a copy, which is then applied to the
  // window as a whole.
  WUXResList again(resources);
  again.AddInt(wuxMargin, margin);
  SetResources(again);
  const char* message = static_cast<const char*>(resources.GetPtr(wuxText, const_cast<char*>("")));
  _SetText(message, 0);
  const int size = resources.GetInt(wuxSize, 400);
  label = new WUXLabel(this, "TextL", wuxText, message, wuxJustify, 0, wuxXSize, size, wuxEnd);
  auto* area = new WUXArea(this, "ProgressA", wuxTopAttach, label, wuxYOff, margin, wuxMargin, 1, wuxFrame, 1, wuxEnd);
  // The bar fits inside the area's margins on both sides: a size of 400 and an area margin of 1
  // give 398 pixels.
  bar = new WUXPixmap(area, "ProgressP", wuxXSize, size - 2 * area->GetMargin(), wuxYSize, 20, wuxCallbackCode,
                      WUXExposeEvent::Code, wuxCallbackFunction, PixmapCB, wuxCallbackData, this, wuxEnd);
  const XOMColor black(0, 0, 0);
  context = new WUXDrawContext(bar, wuxDrawColor, &black, wuxEnd);
  if (options & 1)
    quit = new WUXButton(this, "QuitB", wuxText, "@@Quit", wuxHorCenter, area, wuxTopAttach, area, wuxYOff, margin,
                         wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, QuitCB, wuxCallbackData, this,
                         wuxEnd);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
}

WUXMonitor::~WUXMonitor() {
  // The bar goes with the children; its context must not outlive it.
  delete context;
  context = nullptr;
  // A delayed popdown may still be queued with this monitor as its target; it must not be
  // delivered after the monitor is gone.
  DestroyMatchingEvents(EvAny, WUXPopdownEvent::Code, this, nullptr, nullptr, nullptr);
}

// The clock of whole seconds the minimum time is measured on.
double WUXMonitor::WholeSecondsNow() { return static_cast<double>(std::atol(IMPTime(nullptr, 14))); }

void WUXMonitor::ProcessPending() {
  while (WUXProcessEvent()) {
  }
}

void WUXMonitor::SetValue(double fraction) {
  fraction = std::min(1.0, std::max(0.0, fraction));
  // The 0.01 makes up for rounding: a product of 289.9999999 would otherwise be cut to 289 instead
  // of 290.
  const int n = static_cast<int>(fraction * 1000 + 0.01);
  // A hidden monitor is popped up for unfinished work only; a value of 1000 does not bring it up.
  if (!IsShowing() && n < 1000) Popup(0, static_cast<const WUXArray*>(nullptr));
  // An unchanged thousandth neither draws nor runs pending messages, so frequent tiny steps stay
  // cheap.
  if (n == shown) return;
  if (!IsRealized()) {
    shown = n;
    return;
  }
  const int w = bar->GetXSize(), h = bar->GetYSize();
  const int before = std::min(shown, 1000) * w / 1000;
  const int after = std::min(n, 1000) * w / 1000;
  if (after < before)
    context->ClearArea(after, 0, before - after, h);
  else if (after > before)
    context->FillRectangle(before, 0, after - before, h);
  // Stored before messages run below, because an expose handled there repaints the bar from this
  // value.
  shown = n;
  if (n >= 1000) Popdown();
  ProcessPending();
}

void WUXMonitor::PixmapCB(XOMEvent* event) {
  auto* monitor = static_cast<WUXMonitor*>(event->GetUserData());
  if (!monitor || !monitor->context) return;
  const int w = monitor->bar->GetXSize(), h = monitor->bar->GetYSize();
  // Before the first value shown is -1; taking at least 0 paints an empty bar.
  const int filled = w * std::max(monitor->shown, 0) / 1000;
  monitor->context->FillRectangle(0, 0, filled, h);
  if (filled < w) monitor->context->ClearArea(filled, 0, w - filled, h);
  ProcessPending();
}

void WUXMonitor::QuitCB(XOMEvent* event) {
  auto* monitor = static_cast<WUXMonitor*>(event->GetUserData());
  Debug("<WUXMonitor::User Hit Quit Button>\n");
  // The press only sets a flag. The computation stops when its progress callback reads the flag
  // through WasQuitRequested and returns 0.
  if (monitor) monitor->quitRequested = 1;
}

int WUXMonitor::WasQuitRequested() {
  if (!quitRequested) return 0;
  quitRequested = 0;
  return 1;
}

void WUXMonitor::NTVSetText() {
  if (label) label->SetText(text, 0);
}

void WUXMonitor::SetOverrideText(const char* overrideText) {
  // The window's own text is left alone, which is how null can bring the message back.
  if (label) label->SetText(overrideText ? overrideText : text, 0);
}

void WUXMonitor::NTVPopup() {
  SetOverrideText(nullptr);
  quitRequested = 0;
  // The native title is the catalogue's, whatever the message says.
  char* message = text;
  std::string title = NLSLookup("@ProgressMonitor:Progress Monitor");
  // The text points into the local string just for the base class call and must be put back before
  // the string dies. The call names WUXWindow because this class's NTVSetText writes to the label
  // instead.
  text = &title[0];
  WUXWindow::NTVSetText();
  text = message;
  poppedUpAt = WholeSecondsNow();
  WUXWindow::NTVPopup();
  DestroyMatchingEvents(EvAny, WUXPopdownEvent::Code, this, nullptr, nullptr, nullptr);
}

// Closing too early is put off by a delayed event whose callback calls this again. Popped up at
// 100 and closed at 101, elapsed is 1 and the event waits 0.75 s. As the clock counts whole
// seconds, the window really closes once elapsed reads 2 or more, and may be put off more than
// once.
void WUXMonitor::NTVPopdown() {
  quitRequested = 0;
  const double elapsed = WholeSecondsNow() - poppedUpAt;
  if (elapsed >= kMinimumShown) {
    WUXWindow::NTVPopdown();
    return;
  }
  ZOrderRemove();
  SendDelayedEvent(new WUXPopdownEvent, std::max(0.0, kMinimumShown - elapsed));
}

void WUXMonitor::PopdownCB(XOMEvent* event) {
  auto* monitor = dynamic_cast<WUXMonitor*>(event->GetTarget());
  // If the monitor was shown again in the meantime, the late event must not close it.
  if (monitor && !monitor->IsShowing()) monitor->NTVPopdown();
}

XOMColor WUXMonitor::NTVGetBackground() { return parent ? parent->GetBackground() : WUXWindow::NTVGetBackground(); }

XOMColor WUXMonitor::NTVGetForeground() { return parent ? parent->GetForeground() : WUXWindow::NTVGetForeground(); }

int WUXMonitorProgress(double fraction, const char* text, void* data) {
  auto* monitor = static_cast<WUXMonitor*>(data);
  if (!monitor) return 1;
  const bool hasText = text && *text;
  bool applied = false;
  if (hasText && monitor->IsShowing()) {
    monitor->SetOverrideText(text);
    applied = true;
  }
  // Run here as well as in SetValue, which returns early on an unchanged value; a Quit press is
  // thus noticed on each call.
  while (WUXProcessEvent()) {
  }
  monitor->SetValue(fraction);
  // SetValue may have just popped the monitor up, and NTVPopup resets the line to the message, so
  // the text can only be set afterwards.
  if (!applied && hasText && monitor->IsShowing()) monitor->SetOverrideText(text);
  if (monitor->WasQuitRequested()) {
    monitor->Popdown();
    return 0;
  }
  return 1;
}
