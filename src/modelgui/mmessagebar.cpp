// The canvas status bar's construction, its one-row layout of a quarter,
// a half and a quarter of its width, and its progress callback.
#include "modelgui/mmessagebar.h"

#include <initializer_list>
#include "base/low/debug.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/region.h"
#include "wux/resources.h"

namespace {
YXTMessageBar1* Self(XOMEvent* event) { return static_cast<YXTMessageBar1*>(event->GetUserData()); }
constexpr int kBarHeight = 32;
}  // namespace

YXTMessageBar1::YXTMessageBar1(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, wuxEnd) {
  // The caller's margin becomes the gap between the three parts, while the bar's own margin is set
  // to 0 below so that the layout fills it edge to edge.
  spacing_ = resources.GetInt(wuxMargin, 4);
  WUXResList own;
  own.AddInt(wuxResizable, resources.GetInt(wuxResizable, 3));
  own.AddInt(wuxMargin, 0);
  SetResources(own);
  WUXResList monitorKeys;
  // Keys the caller left out are not passed on, so the monitor is not handed a null for them.
  for (int key : {80, 81})
    if (resources.Exist(key)) monitorKeys.AddPtr(key, resources.GetPtr(key, nullptr));
  Resize(GetXSize(), kBarHeight);
  layout_ = new WUXPixmap(this, "MessageBarLayoutP", wuxXOff, 0, wuxYOff, 0, wuxXSize, GetXSize(), wuxYSize, kBarHeight,
                          wuxResizable, 3, wuxBackingStore, 1, wuxEnd);
  left_ = new WUXMessageArea(layout_, "LeftMessage");
  right_ = new WUXMessageArea(layout_, "RightMessage");
  monitor_ = new WUXPixmapMonitor(layout_, "Monitor", monitorKeys);
  layout_->AddCallback(WUXExposeEvent::Code, FirstExposeCB, EvUrgent, nullptr, this);
  if (parent) parent->AddCallback(WUXGeometryEvent::Code, ParentGeometryCB, EvImmediate, this, this);
}

YXTMessageBar1::~YXTMessageBar1() {
  // The parent can outlive the bar, and a callback left on it would reach ParentGeometryCB with a
  // dead pointer.
  if (GetParent()) GetParent()->RemoveCallback(-1, nullptr, EvAny, this, this);
  delete context_;
}

void YXTMessageBar1::NTVSetText() {
  WUXMessageArea* own = ownRight_ ? right_ : left_;
  if (own) own->SetText(GetText(), 0);
}

void YXTMessageBar1::SetText(const char* text, int notify) {
  WUXArea::SetText(text, notify);
  NTVSetText();
}

void YXTMessageBar1::SetSecondMessage(const char* text) {
  WUXMessageArea* other = ownRight_ ? left_ : right_;
  if (other) other->SetText(text ? text : "", 0);
}

void YXTMessageBar1::ChangeGeometry() {
  DebugOver(2, "<YXTMessageBar1::ChangeGeometry>\n");
  WUXArea::ChangeGeometry();
  const int W = GetClientXSize(), S = spacing_;
  layout_->Resize(W, GetClientYSize());
  // A width of 408 with a spacing of 4 gives q = 100: parts of 100, 200 and 100 pixels at x = 0,
  // 104 and 308. Truncation may leave a few pixels free at the right.
  const int q = static_cast<int>((W - 2 * S) * 0.25);
  const int widths[3] = {q, 2 * q, q};
  WUXElement* parts[3] = {left_, right_, monitor_};
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    parts[i]->Move(x, parts[i]->GetYOff());
    // A bar narrower than its two gaps makes q negative, hence the clamp.
    parts[i]->Resize(widths[i] > 0 ? widths[i] : 0, parts[i]->GetYSize());
    x += widths[i] + S;
  }
  // Before realization only the sizes are set; FirstExposeCB comes back here to do the painting.
  if (!layout_->IsRealized()) return;
  if (!context_) context_ = new WUXDrawContext(layout_, wuxEnd);
  context_->ClearArea(0, 0, layout_->GetXSize(), layout_->GetYSize());
  // Clearing wiped the whole layout, so an expose of its full size is sent to have it painted
  // again.
  auto* expose = new WUXExposeEvent;
  expose->rect = XOMRect(0, 0, layout_->GetXSize(), layout_->GetYSize());
  layout_->SendRecordableEvent(expose);
}

void YXTMessageBar1::UpdateMonitor(double fraction) {
  // A run that ended at 1.0 followed by one starting at 0.1 resets here. The initial -1 lets a
  // first fraction of 0 pass without a reset.
  if (fraction < last_) monitor_->ResetMonitor();
  last_ = fraction;
  monitor_->UpdateMonitor(fraction);
}

void YXTMessageBar1::ResetMonitor() {
  monitor_->ResetMonitor();
  // With the flag cleared, YXTMessageBar1Progress answers 1 again.
  aborted_ = 0;
}

void YXTMessageBar1::FirstExposeCB(XOMEvent* event) {
  YXTMessageBar1* bar = Self(event);
  // Removed before the call, because ChangeGeometry itself sends the layout an expose event and
  // would come back here.
  bar->layout_->RemoveCallback(WUXExposeEvent::Code, FirstExposeCB, EvAny, nullptr, bar);
  bar->ChangeGeometry();
}

void YXTMessageBar1::ParentGeometryCB(XOMEvent* event) {
  YXTMessageBar1* bar = Self(event);
  const WUXParent* p = bar->GetParent();
  if (p) bar->Resize(p->GetClientXSize(), bar->GetYSize());
}

int YXTMessageBar1Progress(double fraction, const char* text, void* data) {
  auto* bar = static_cast<YXTMessageBar1*>(data);
  if (!bar || bar->IsAborted()) return 0;
  bar->SetText(text ? text : "", 0);
  bar->UpdateMonitor(fraction);
  return 1;
}
