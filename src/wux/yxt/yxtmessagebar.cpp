// The message bar's parts, its row laid out afresh whenever the parent's
// width changes, the monitor and Abort button, and the progress callback
// that reports through the bar.
#include "wux/yxt/yxtmessagebar.h"

#include <algorithm>

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/region.h"
#include "wux/yxt/yxtlayout.h"
#include "wux/yxt/yxtresources.h"

namespace {
// The cast is unchecked, so a callback that uses this must be registered with the bar as its user
// data.
YXTMessageBar* Self(XOMEvent* event) { return static_cast<YXTMessageBar*>(event->GetUserData()); }
}  // namespace

YXTMessageBar::YXTMessageBar(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, wuxEnd) {
  YXTRegisterResources();
  // A fresh list and not the caller's: the monitor colours, the image and the geometry keys are
  // picked out separately further down.
  WUXResList own;
  own.AddInt(wuxResizable, resources.GetInt(wuxResizable, 3));
  own.AddInt(wuxRightStretch, 1);
  if (resources.Exist(wuxFrame)) own.AddInt(wuxFrame, resources.GetInt(wuxFrame, 0));
  own.AddInt(wuxMargin, resources.GetInt(wuxMargin, 0));
  SetResources(own);

  layout =
      new WUXPixmap(this, "MessageBarLayoutP", wuxXOff, 0, wuxYOff, 0, wuxResizable, 3, wuxBackingStore, 1, wuxEnd);
  XOMColor face = GetDisplay() ? GetDisplay()->GetCtrlColor(0) : XOMColor(192, 192, 192);
  abortButton = new WUXPixmapButton(layout, "AbortButton", wuxText, "Abort", wuxBackground, &face, wuxEnd);
  abortButton->AddCallback(WUXSelectEvent::Code, AbortCB, EvImmediate, nullptr, this);
  WUXResList monitorKeys;
  if (resources.Exist(wuxMonitorBackground))
    monitorKeys.AddPtr(wuxMonitorBackground, resources.GetPtr(wuxMonitorBackground, nullptr));
  if (resources.Exist(wuxMonitorForeground))
    monitorKeys.AddPtr(wuxMonitorForeground, resources.GetPtr(wuxMonitorForeground, nullptr));
  monitor = new WUXPixmapMonitor(layout, "Monitor", monitorKeys);
  message = new WUXMessageArea(layout, "Message");

  const auto* given = static_cast<const WUXImage*>(resources.GetPtr(wuxImage, nullptr));
  // The bar works on its own copy, which the destructor deletes; the caller's image stays with the
  // caller.
  if (given) image = new WUXImage(*given);
  const int buttonH = abortButton->GetYSize();
  // A region is made even without an image, so ChangeGeometry can use it unchecked. A tall image
  // is held to the button's height, a lower one is centred: 16 in 24 starts at 4.
  if (!image)
    icon = new WUXRegion(layout, "IconR", wuxXOff, 0, wuxYOff, 0, wuxXSize, 0, wuxYSize, 0, wuxEnd);
  else if (image->GetYSize() > buttonH)
    icon = new WUXRegion(layout, "IconR", wuxXOff, 0, wuxYOff, 0, wuxXSize, image->GetXSize(), wuxYSize, buttonH,
                         wuxImage, image, wuxEnd);
  else
    icon = new WUXRegion(layout, "IconR", wuxXOff, 0, wuxYOff, (buttonH - image->GetYSize()) / 2, wuxXSize,
                         image->GetXSize(), wuxYSize, image->GetYSize(), wuxImage, image, wuxEnd);

  const int h = std::max(buttonH, monitor->GetYSize());
  Resize(GetXSize(), h);
  layout->Resize(layout->GetXSize(), h);
  layout->AddCallback(WUXExposeEvent::Code, FirstExposeCB, EvUrgent, nullptr, this);
  if (parent) parent->AddCallback(WUXGeometryEvent::Code, ParentGeometryCB, EvImmediate, this, this);
  WUXResList geometry;
  // Applied last, so a size or position given by the caller wins over the height computed from the
  // button and monitor.
  for (int key : {wuxXOff, wuxYOff, wuxXSize, wuxYSize})
    if (resources.Exist(key)) geometry.AddInt(key, resources.GetInt(key, 0));
  for (int key = wuxLeftAlign; key <= wuxVerCenter; ++key)
    if (resources.Exist(key)) geometry.AddPtr(key, resources.GetPtr(key, nullptr));
  if (!geometry.IsEmpty()) Place(geometry);
}

YXTMessageBar::~YXTMessageBar() { delete image; }

void YXTMessageBar::NTVSetText() {
  if (message) message->SetText(GetText(), 0);
}

void YXTMessageBar::UpdateMonitor(double fraction) { monitor->UpdateMonitor(fraction); }

// Also clears the abort flag. Without this call before the next run, YXTMonitorProgress would go
// on returning 0 after an earlier abort.
void YXTMessageBar::ResetMonitor() {
  monitor->ResetMonitor();
  aborted = 0;
}

void YXTMessageBar::HasAbortButton(int on) {
  abortButton->SetVisible(on);
  if (IsRealized()) ChangeGeometry();
}

void YXTMessageBar::HasProgressMonitor(int on) {
  monitor->SetVisible(on);
  if (IsRealized()) ChangeGeometry();
}

void YXTMessageBar::ChangeGeometry() {
  DebugOver(2, "<YXTMessageBar::ChangeGeometry>\n");
  WUXArea::ChangeGeometry();
  const int W = GetClientXSize();
  layout->Resize(W, GetClientYSize());
  // For a width of 800, A is 120 and B is 520. A 32 pixel icon takes 40 with its gap, the message
  // gets 472, and beside a 60 pixel button the monitor gets 212. Together with three gaps of 8
  // that makes 800 again.
  const int A = int(W * 0.15), B = int(W * 0.65);
  const int iconW = image ? std::max(std::min(image->GetXSize(), A - 8), 0) : 0;
  const int iconRoom = image ? iconW + 8 : 0;
  const int shown = monitor->IsVisible();
  const int withButton = abortButton->IsVisible();
  const int messageW = shown ? B - iconRoom - 8 : W - iconRoom;
  // A width of 1 stands for no monitor in the tests below. A bar too narrow for the monitor ends
  // at the same value, and then the monitor and button are both left out of the row.
  int monitorW = 1;
  if (shown) monitorW = withButton ? std::max(W - 8 - abortButton->GetXSize() - B, 1) : W - B;
  // A part without room keeps width 0, which a plain resize would not give.
  for (auto [part, w] : {std::pair<WUXElement*, int>{icon, iconW}, {message, messageW}, {monitor, monitorW}})
    YXTPutAt(part, part->GetXOff(), part->GetYOff(), w, part->GetYSize());
  WUXResList row;
  if (iconW >= 1 && monitorW >= 2) {
    for (WUXElement* e : {static_cast<WUXElement*>(icon), static_cast<WUXElement*>(message),
                          static_cast<WUXElement*>(monitor), static_cast<WUXElement*>(abortButton)})
      row.AddPtr(wuxElement, e);
  } else if (iconW < 1 && monitorW > 1) {
    for (WUXElement* e :
         {static_cast<WUXElement*>(message), static_cast<WUXElement*>(monitor), static_cast<WUXElement*>(abortButton)})
      row.AddPtr(wuxElement, e);
  } else if (iconW >= 1 && monitorW == 1) {
    row.AddPtr(wuxElement, icon);
    row.AddPtr(wuxElement, message);
  } else {
    row.AddPtr(wuxElement, message);
  }
  arranged = row.Count(wuxElement);
  WUXArrangeGrid(WUXOHorizontal, arranged, 0, 0, row);
  // Before realisation only sizes and positions are set; the first expose brings control back here
  // to draw.
  if (!layout->IsRealized()) return;
  if (!context) context = new WUXDrawContext(layout, wuxEnd);
  context->ClearArea(0, 0, layout->GetXSize(), layout->GetYSize());
  // After the clearing, an expose for the full area is sent so that the layout's contents are
  // painted again.
  auto* expose = new WUXExposeEvent;
  expose->rect = XOMRect(0, 0, layout->GetXSize(), layout->GetYSize());
  layout->SendRecordableEvent(expose);
}

// Only sets a flag. The running work learns of it when its next YXTMonitorProgress call returns 0.
void YXTMessageBar::AbortCB(XOMEvent* event) { Self(event)->aborted = 1; }

void YXTMessageBar::FirstExposeCB(XOMEvent* event) {
  YXTMessageBar* bar = Self(event);
  // Must be removed before the layout call, which sends an expose to this same pixmap and would
  // otherwise lead back here.
  bar->layout->RemoveCallback(WUXExposeEvent::Code, FirstExposeCB, EvAny, nullptr, bar);
  bar->ChangeGeometry();
}

void YXTMessageBar::ParentGeometryCB(XOMEvent* event) {
  YXTMessageBar* bar = Self(event);
  const WUXParent* p = bar->GetParent();
  if (!p) return;
  // Through a different width first, so that the bar is laid out again
  // even when the width stayed.
  bar->Resize(p->GetClientXSize() - 1, bar->GetYSize());
  bar->Resize(p->GetClientXSize(), bar->GetYSize());
}

// Returns 1 to go on and 0 once Abort was chosen or when there is no bar. The data pointer has to
// be passed as a YXTMessageBar pointer, since the cast from void cannot adjust a base class
// pointer.
int YXTMonitorProgress(double fraction, const char* text, void* data) {
  auto* bar = static_cast<YXTMessageBar*>(data);
  if (!bar || bar->IsAborted()) return 0;
  bar->SetText(text, 0);
  bar->UpdateMonitor(fraction);
  return 1;
}
