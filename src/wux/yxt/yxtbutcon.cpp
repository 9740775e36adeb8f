// The tool button's image and text kept in step with its definition's
// other buttons, the bar's tool tip, and the one handler through which its
// presses, combo presses and selections reach the definition as events.
#include "wux/yxt/yxtbutcon.h"

#include <strings.h>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/titlebar.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

namespace {

// Turns presses, combo presses and selections on a button into events on its definition, and
// copies the image or text of another button when the definition announces an update. The
// constructor registers ManagerCB for the button's own events and for the definition's updates,
// and nearly all control passes through it. Images and texts taken over from an update are set
// without propagating, so one change does not circulate. This pointer is shared by all buttons:
// entering sets it, leaving and destruction reset it, and the tip events compare against it before
// they act.
YXTButcon* gPrevious = nullptr;

}  // namespace

YXTButcon::YXTButcon(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXPixmapButton(parent, name, WUXResList()) {
  YXTRegisterResources();
  // The definition may be null; the button then still draws, but ManagerCB drops its events.
  definition = static_cast<YXTButconDefn*>(resources.GetPtr(wuxElement, nullptr));
  if (definition) definition->AddCallback(YXTButconDefnUpdateEvent::Code, ManagerCB, EvLow, this, nullptr);
  // Buttons are children of the bar's pixmap, so the bar is the grandparent. Under another kind of
  // parent the cast gives null, which the tip and event code checks for.
  bar = parent ? dynamic_cast<YXTButconBar*>(parent->GetParent()) : nullptr;
  SetComboMode(resources.GetInt(wuxComboMode, 0));
  SetFlatButtonStyle(resources.GetInt(wuxButtonStyle, 1) == 5);
  if (definition) {
    SetText(NLSLookup(definition->GetText()), 0);
    if (definition->GetImage()) SetImage(definition->GetImage(), 0, 0);
  }
  const WUXImage* shown = definition ? definition->GetImage() : nullptr;
  if (IsFlat()) {
    NTVInitSize();
  } else if (shown) {
    // Two units are left on either side of the image: one of 16 by 16 gives a button of 20 by 20.
    Resize(shown->GetXSize() + 4, shown->GetYSize() + 4);
  } else {
    int w = 0, h = 0;
    WUXStringSize(this, GetText(), &w, &h, 0);
    const int s = GetDisplay() ? GetDisplay()->GetIndent() : 0;
    Resize(w + s + 4, h + s + 4);
  }
  if (definition) SetHintText(definition->GetHintText());
  AddCallback(WUXButtonPressEvent::Code, ManagerCB, EvImmediate, this, nullptr);
  AddCallback(WUXButtonReleaseEvent::Code, ManagerCB, EvImmediate, this, nullptr);
  AddCallback(WUXLeaveEvent::Code, ManagerCB, EvUrgent, this, nullptr);
  AddCallback(WUXEnterEvent::Code, ManagerCB, EvLow, this, nullptr);
  AddCallback(WUXComboPressEvent::Code, ManagerCB, EvImmediate, this, nullptr);
  AddCallback(WUXComboReleaseEvent::Code, ManagerCB, EvImmediate, this, nullptr);
  AddCallback(WUXSelectEvent::Code, ManagerCB, EvImmediate, this, nullptr);
  // Flat or plain buttons are not registered for motion, so the motion case in ManagerCB runs for
  // non-flat combo buttons alone.
  if (GetComboMode() && !IsFlat()) AddCallback(WUXButtonMotionEvent::Code, ManagerCB, EvNormal, this, nullptr);
  if (GetDisplay() && GetDisplay()->CanShowToolTip()) {
    AddCallback(WUXPopupEvent::Code, ManagerCB, EvLow, this, nullptr);
    AddCallback(WUXPopdownEvent::Code, ManagerCB, EvLow, this, nullptr);
  }
}

YXTButcon::~YXTButcon() {
  DebugOver(2, "<YXTButcon::~YXTButcon> %s\n", GetName());
  // Without this the shared pointer would go on naming a deleted button.
  if (gPrevious == this) gPrevious = nullptr;
}

YXTButcon* YXTButcon::GetPreviousButcon() { return gPrevious; }

void YXTButcon::ChangeGeometry() { DebugOver(2, "<YXTButcon::ChangeGeometry> %s\n", GetName()); }

void YXTButcon::SetImage(WUXImage* newImage, int propagate, int) {
  // An image needs a definition to be accepted, while SetText works without one and merely skips
  // the update.
  if (!newImage || !definition) return;
  WUXPixmapButton::SetImage(newImage, 0, 0);
  if (!propagate) return;
  auto* update = new YXTButconDefnUpdateEvent;
  // The update names its sender: the other buttons copy from it, and the sender recognises itself
  // and does nothing.
  update->butcon = this;
  update->bar = bar;
  definition->SendEvent(update);
}

void YXTButcon::SetText(const char* newText, int propagate) {
  if (!newText) return;
  WUXPixmapButton::SetText(newText, 0);
  if (!propagate || !definition) return;
  auto* update = new YXTButconDefnUpdateEvent;
  update->butcon = this;
  update->bar = bar;
  definition->SendEvent(update);
}

void YXTButcon::ConvertXYPos(int px, int py, int* outX, int* outY) const {
  WUXPixmapButton::ConvertXYPos(px, py, outX, outY);
  if (!bar || !bar->IsExpandedBCB()) return;
  WUXWindow* expand = GetWindow();
  WUXWindow* owner = YXTButconBar::GetExpandOwnerWindow();
  if (!expand || !owner) return;
  // The base result is shifted by the distance between the two windows: with the expand window at
  // 300 and the owner's at 100, x grows by 200.
  if (outX) *outX += expand->GetXOff() - owner->GetXOff();
  if (outY) *outY += expand->GetYOff() - owner->GetYOff();
}

void YXTButcon::PopdownToolTip() {
  WUXToolTip* tip = bar ? bar->GetToolTip() : nullptr;
  if (!tip) return;
  DestroyMatchingEvents(EvAny, WUXPopupEvent::Code, nullptr, nullptr, ManagerCB, nullptr);
  DestroyMatchingEvents(EvAny, WUXPopdownEvent::Code, nullptr, nullptr, ManagerCB, nullptr);
  tip->SetText("", 0);
  tip->SetVisible(0);
}

// The definition must not be null here; ManagerCB has returned before this point when it is.
void YXTButcon::SendSelect(const WUXBaseButtonEvent& from) {
  auto* select = new YXTButconSelectEvent;
  select->CopyBaseButtonAttributes(from);
  select->bar = bar;
  select->butcon = this;
  definition->SendEvent(select);
}

void YXTButcon::ManagerCB(XOMEvent* event) {
  const int code = event->GetCode();
  // Updates are sent by the definition, so the button is the target there; for the other codes the
  // button itself is the source.
  auto* self =
      static_cast<YXTButcon*>(code == YXTButconDefnUpdateEvent::Code ? event->GetTarget() : event->GetSource());
  if (!self || !self->definition) return;
  const bool quiet = self->bar && self->bar->IsQuiet();
  WUXToolTip* tip = self->bar ? self->bar->GetToolTip() : nullptr;
  WUXDisplay* display = self->GetDisplay();
  switch (code) {
    case WUXButtonMotionEvent::Code:
      DestroyMatchingEvents(EvAny, code, self, nullptr, ManagerCB, nullptr);
      break;
    case WUXButtonPressEvent::Code: {
      const auto* press = static_cast<WUXButtonEvent*>(event);
      // A press on the combo part leaves the button unarmed, so the release that follows does not
      // count as a click.
      if (!self->ComboPressDetected(press->x, press->y)) self->armed = 1;
      self->PopdownToolTip();
      break;
    }
    case WUXButtonReleaseEvent::Code: {
      const auto* release = static_cast<WUXButtonEvent*>(event);
      // A click needs a press on this button that no leave has cancelled. In combo mode the
      // selection is reported from WUXSelectEvent instead, so a release must not send a second
      // one.
      if (self->armed && release->modifier == 0) {
        self->armed = 0;
        if (!quiet && !self->GetComboMode()) self->SendSelect(*release);
      }
      self->PopdownToolTip();
      break;
    }
    case WUXEnterEvent::Code:
      self->definition->SendEvent(new WUXEnterEvent);
      if (tip && display && display->CanShowToolTip()) {
        // The text is set anew on each entry because PopdownToolTip empties it.
        tip->SetText(NLSLookup(self->definition->GetHintText()), 0);
        gPrevious = self;
        self->SendDelayedEvent(new WUXPopupEvent, 1.0);
      }
      break;
    case WUXLeaveEvent::Code:
      // A non-flat combo button stays armed when the pointer leaves; the others give up the click.
      if (self->armed && (!self->GetComboMode() || self->IsFlat())) {
        self->armed = 0;
        if (self->GetParent()) self->GetParent()->SendEvent(new WUXEnterEvent);
        self->definition->SendEvent(new WUXLeaveEvent);
      }
      gPrevious = nullptr;
      self->PopdownToolTip();
      break;
    case WUXPopdownEvent::Code:
      if (tip && gPrevious == self) tip->SetVisible(0);
      break;
    case WUXPopupEvent::Code:
      // A pop-down left over from an earlier showing would hide the new tip too soon.
      DestroyMatchingEvents(EvAny, WUXPopdownEvent::Code, self, nullptr, ManagerCB, nullptr);
      if (gPrevious == self && tip && display) {
        int px = 0, py = 0;
        display->GetCursorPos(&px, &py);
        WUXWindow* window = self->GetWindow();
        if (window) {
          // The cursor position is made relative to the window, as bx and by are, so that the two
          // can be compared.
          px -= window->GetXOff();
          py -= window->GetYOff();
        }
        const int bx = WUXConvertXOff(self->GetParent(), window, self->GetXOff());
        const int by = WUXConvertYOff(self->GetParent(), window, self->GetYOff());
        // A press empties the tip; the pop-up asked for on entering may
        // still come after it and must not show an empty box.
        const char* text = tip->GetText();
        // The far edges are outside: a button at 40 with width 20 covers 40 to 59.
        const bool inside = px >= bx && px < bx + self->GetXSize() && py >= by && py < by + self->GetYSize();
        if (inside && text && *text) tip->SetVisible(1);
        self->SendDelayedEvent(new WUXPopdownEvent, 5.0);
      }
      break;
    case WUXSelectEvent::Code:
      if (self->GetComboMode() && !quiet) self->SendSelect(*static_cast<WUXSelectEvent*>(event));
      break;
    case WUXComboPressEvent::Code:
    case WUXComboReleaseEvent::Code: {
      if (!self->GetComboMode() || quiet) break;
      const auto* from = static_cast<WUXButtonEvent*>(event);
      WUXButtonEvent* copy = code == WUXComboPressEvent::Code ? static_cast<WUXButtonEvent*>(new WUXComboPressEvent)
                                                              : new WUXComboReleaseEvent;
      copy->CopyBaseButtonAttributes(*from);
      copy->x = from->x;
      copy->y = from->y;
      self->definition->SendEvent(copy);
      break;
    }
    case YXTButconDefnUpdateEvent::Code: {
      const auto* update = static_cast<YXTButconDefnUpdateEvent*>(event);
      YXTButcon* other = update->butcon;
      // The definition's update also comes back to the button that caused it, which already has
      // the new state.
      if (!other || other == self) break;
      // A differing image is taken first, and the text is looked at only when there is no new
      // image to take. The comparison also avoids redrawing a button that is already in step.
      if (other->GetImage() && other->GetImage() != self->GetImage()) {
        self->SetImage(other->GetImage(), 0, 0);
      } else if (other->GetText() && (!self->GetText() || strcasecmp(self->GetText(), other->GetText()) != 0)) {
        self->SetText(other->GetText(), 0);
      }
      break;
    }
    default:
      break;
  }
}
