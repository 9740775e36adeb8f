// The zoom control's menu and steps, and the tracker that restretches the
// window's lookup tables when the data or the view changes.
#include "cv/viewer/zoomcontrol.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/nls.h"
#include "cv/viewer/imagewindow.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// Changes how much of an image window is in view, and rebuilds its 256-entry lookup tables as the
// data or view changes. A zoom choice becomes a factor, which goes either to the window's
// zoomRequest hook or to Apply, which computes a new view rectangle. The view change event sent
// from there updates the zoom menu through ShowCB and makes the tracker take new histograms for
// its tables. Both controls hold a plain pointer to the window; on its destroy event they remove
// their callbacks, clear the pointer and destroy themselves.
const char kOffKey[] = "@ZCtrl_zoom_off:off";
// The leading bar lets this list follow other entries; MenuItems skips it with +1 when the list
// stands first.
const char kWholeFactors[] = "|1|2|4|8|16|32|64|128";

WUXButton* StepButton(WUXArea* area, const char* name, const char* hint, const char* icon, const char* text) {
  return MakeIconButton(area, name, icon, text, hint, area->GetBackground());
}

}  // namespace

// With fractions, the off entry is present whatever withOff says. An image size of 0 offers all
// four fractions; otherwise a fraction 1/n is offered only while the image is more than n times as
// wide as the view.
std::string ZoomControl_t::MenuItems(const ImageWindow_t* window, int imageSize, int withOff, int withFractions) {
  if (!withFractions) return withOff ? std::string(kOffKey) + kWholeFactors : std::string(kWholeFactors + 1);
  std::string items = kOffKey;
  if (imageSize == 0) return items + "|1/16|1/8|1/4|1/2" + kWholeFactors;
  // A missing window or an empty view counts as 1 wide, which avoids a division by zero.
  const int viewWidth = window && window->view.width > 0 ? window->view.width : 1;
  const double x = static_cast<double>(imageSize) / viewWidth;
  int b = static_cast<int>(x);
  // An exact multiple is lowered by one to leave out the fraction that would just fit the whole
  // image. For 4096 over 512, x is 8 and b becomes 7, so v runs 3, 1 and the menu gets 1/4 and
  // 1/2. For 4097, b stays 8, v runs 4, 2, 1, and 1/8 is added.
  if (b == x) --b;
  int n = 0;
  for (int v = b / 2; v > 0 && n < 4; v /= 2) ++n;
  for (int i = n; i >= 1; --i) items += "|1/" + std::to_string(1 << i);
  return items + kWholeFactors;
}

ZoomControl_t::ZoomControl_t(ImageWindow_t* imageWindow, WUXParent* parent, int imageSize, int withOff,
                             int withFractions)
    : window(imageWindow) {
  area = new WUXArea(parent, "ZControlA", wuxEnd);
  const std::string items = MenuItems(window, imageSize, withOff, withFractions);
  menu = new WUXOptionMenu(area, "ZoomControlMenu", wuxTokenString, items.c_str(), wuxEnd);
  down = StepButton(area, "DownB", "@ZoomControl-DownHint:Zoom Out (Ctrl-Right Click)", "magminus.bmp", "-");
  up = StepButton(area, "UpB", "@ZoomControl-UpHint:Zoom In (Ctrl-Left Click)", "magplus.bmp", "+");
  // One row: in, out, the factors.
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, up, wuxElement, down, wuxElement, menu, wuxEnd);
  menu->AddCallback(WUXValueChangedEvent::Code, ZoomCB, EvImmediate, this, this);
  for (WUXButton* b : {down, up}) b->AddCallback(WUXSelectEvent::Code, ZoomCB, EvImmediate, this, this);
  window->AddCallback(WViewChangeEvent::Code, ShowCB, EvNormal, this, this);
  window->AddCallback(WObjectDestroyEvent::Code, ShowCB, EvImmediate, this, this);
  AddCallback(WRepaintEvent::Code, ShowCB, EvNormal, this, this);
  // Sent to itself so that ShowCB fills in the menu text for the first time.
  SendEvent(new WRepaintEvent(this));
}

ZoomControl_t::~ZoomControl_t() {
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// The buttons step from the window's current factor, while the menu names a factor outright. Going
// up gives 0, 1, 2, 4 and so on; going down, integer division takes 1 to 0, which is off.
void ZoomControl_t::ZoomCB(XOMEvent* event) {
  auto* self = static_cast<ZoomControl_t*>(event->GetUserData());
  if (!self->window) return;
  int b = ImageWindowSubsampleFactor(self->window);
  XOMEvObject* from = event->GetSource();
  if (from == self->up) {
    // A window with this hook does its own zooming, and Apply is not used. The steps go out as -10
    // for in and -20 for out, which cannot be confused with menu factors, as those go no lower
    // than -4.
    if (self->window->zoomRequest) {
      self->window->zoomRequest(self->window, -10);
      return;
    }
    b = b == 0 ? 1 : b * 2;
  } else if (from == self->down) {
    if (self->window->zoomRequest) {
      self->window->zoomRequest(self->window, -20);
      return;
    }
    b /= 2;
  } else {
    const char* text = self->menu->GetText();
    text = text ? text : "";
    static const struct {
      const char* text;
      int factor;
    } fractions[] = {{"1/2", -1}, {"1/4", -2}, {"1/8", -3}, {"1/16", -4}};
    if (strcasecmp(text, NLSLookup(kOffKey)) == 0 || strcasecmp(text, "off") == 0) {
      b = 0;
    } else {
      b = std::atoi(text);
      // The table is searched after atoi because atoi reads "1/4" as 1; a match replaces that with
      // -2. Empty text gives 0, the same as off.
      for (const auto& f : fractions)
        if (std::strcmp(text, f.text) == 0) b = f.factor;
    }
    if (self->window->zoomRequest) {
      self->window->zoomRequest(self->window, b);
      return;
    }
  }
  self->Apply(b);
}

// Sets the view for a factor, keeping its centre where it was until the clamp moves it. A factor
// of 0 or less uses the window's full width and height.
void ZoomControl_t::Apply(int b) {
  // Stepping up from 128 asks for 256 and ends at 128 again, the largest factor in the menu.
  b = std::min(b, 128);
  XOMRect view = window->view;
  XOMRect wanted(0, 0, window->width, window->height);
  if (b > 0) {
    // Rounded up, so a small window never gets an empty view: a width of 500 at factor 8 gives
    // (500 + 7) / 8 = 63.
    wanted.width = (window->width + b - 1) / b;
    wanted.height = (window->height + b - 1) / b;
  }
  const int centreX = view.x + view.width / 2, centreY = view.y + view.height / 2;
  wanted.x = centreX - wanted.width / 2;
  wanted.y = centreY - wanted.height / 2;
  ClampRectToImage(window, &wanted);
  // An unchanged view sends no events, which spares a repaint and a new round of histograms.
  if (wanted.x == view.x && wanted.y == view.y && wanted.width == view.width && wanted.height == view.height) return;
  // Stored before the events go out, since their handlers read the view from the window.
  window->view = wanted;
  window->SendEvent(new WRepaintEvent(window));
  window->SendEvent(new WViewChangeEvent(window));
}

void ZoomControl_t::ShowFactor() {
  const int factor = ImageWindowSubsampleFactor(window);
  if (factor == 0) {
    menu->SetText(NLSLookup(kOffKey), 0);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", factor);
  menu->SetText(text, 0);
}

// Serves the window's view changes, its destruction and the control's own repaint event.
void ZoomControl_t::ShowCB(XOMEvent* event) {
  auto* self = static_cast<ZoomControl_t*>(event->GetUserData());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // Its window is gone: so is the control.
    self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->window = nullptr;
    self->Destroy();
    return;
  }
  if (self->window) self->ShowFactor();
}

// Compares with the translated texts, ignoring case. Hold has no entry because it is the answer
// for null and for text that matches nothing.
int Tracker_t::KindOfText(const char* text) {
  static const struct {
    const char* key;
    int kind;
  } kinds[] = {{"@@None", TRACK_NONE},
               {"@@Linear", TRACK_LINEAR},
               {"@@Root", TRACK_ROOT},
               {"@@Equal", TRACK_EQUAL},
               {"@@Slave", TRACK_SLAVE}};
  for (const auto& k : kinds)
    if (text && strcasecmp(text, NLSLookup(k.key)) == 0) return k.kind;
  return TRACK_HOLD;
}

Tracker_t::Tracker_t(ImageWindow_t* imageWindow, WUXParent* parent, int optionBits, int slave)
    : window(imageWindow), tracked(imageWindow->view), options(optionBits), slaveAllowed(slave) {
  menu = new WUXOptionMenu(
      parent, "TrackerOM", wuxTokenString,
      slave ? "@@None|@@Linear|@@Equal|@@Root|@@Hold|@@Slave" : "@@None|@@Linear|@@Equal|@@Root|@@Hold", wuxEnd);
  menu->AddCallback(WUXValueChangedEvent::Code, EventCB, EvImmediate, this, this);
  ReadPlanes();
  for (XOMEvObject* plane : planes) WatchPlane(plane, 1);
  for (int code : {int{WModeChangeEvent::Code}, int{WRecomputeEvent::Code}})
    AddCallback(code, EventCB, EvNormal, this, this);
  for (int code : {int{WViewChangeEvent::Code}, int{WModeChangeEvent::Code}, int{WDataMappingEvent::Code}})
    window->AddCallback(code, EventCB, EvNormal, this, this);
  // At once: a queued notice of the window's end would be dropped with it.
  window->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, this);
  enabled = window->mode == 1 || window->mode == 3;
  // Leads to OnModeChange, which sets the menu's text and asks for the first recompute; the dirty
  // marks all start at 1.
  SendEvent(new WModeChangeEvent(this));
}

Tracker_t::~Tracker_t() {
  for (XOMEvObject* plane : planes) WatchPlane(plane, 0);
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// Mode 1 has a plane for each of three guns and mode 3 only the first. Clearing all the entries
// beforehand keeps planes of an earlier mode from staying behind.
void Tracker_t::ReadPlanes() {
  for (XOMEvObject*& plane : planes) plane = nullptr;
  if (window->mode == 1 || window->mode == 3) planes[0] = GunPlane(window, 1);
  if (window->mode == 1) {
    planes[1] = GunPlane(window, 2);
    planes[2] = GunPlane(window, 3);
  }
}

void Tracker_t::WatchPlane(XOMEvObject* plane, int on) {
  if (!plane) return;
  // A plane on two guns is watched once.
  plane->RemoveCallback(-1, EventCB, EvAny, this, this);
  if (!on) return;
  plane->AddCallback(WDataChangeEvent::Code, EventCB, EvNormal, this, this);
  // Table changes on a plane matter only to SlaveCopy, so they are watched only where the slave
  // kind is allowed.
  if (slaveAllowed) plane->AddCallback(WLUTChangeEvent::Code, EventCB, EvNormal, this, this);
}

void Tracker_t::SetKind(int newKind) {
  kind = newKind;
  SendEvent(new WModeChangeEvent(this));
}

void Tracker_t::SetEnabled(int on) {
  if ((on != 0) == (enabled != 0)) return;
  enabled = on != 0;
  SendEvent(new WModeChangeEvent(this));
}

// Brings the menu in line with the kind and the enabled state. When disabled, the menu keeps its
// last text and cannot be used. Recompute and SlaveCopy check the kind themselves, so both can be
// asked for here without a test.
void Tracker_t::OnModeChange() {
  if (enabled) SendEvent(new WRecomputeEvent(this));
  menu->SetSensitive(enabled ? 1 : 0);
  if (enabled) {
    const char* text = "@@Hold";
    switch (kind) {
      case TRACK_NONE:
        text = "@@None";
        break;
      case TRACK_LINEAR:
        text = "@@Linear";
        break;
      case TRACK_EQUAL:
        text = "@@Equal";
        break;
      case TRACK_ROOT:
        text = "@@Root";
        break;
      case TRACK_SLAVE:
        text = "@@Slave";
        break;
      default:
        break;
    }
    menu->SetText(NLSLookup(text), 0);
  }
  SlaveCopy();
}

// Copies each plane's table into the window's table for the same gun; guns count from 1, planes
// from 0. Equal tables are skipped, so a call that changes nothing sends no event.
void Tracker_t::SlaveCopy() {
  if (kind != TRACK_SLAVE) return;
  bool changed = false;
  for (int gun = 0; gun < 3; ++gun) {
    uint8_t* from = PlaneLUT(planes[gun]);
    uint8_t* to = GunLUT(window, gun + 1);
    if (!from || !to || std::memcmp(from, to, 256) == 0) continue;
    std::memcpy(to, from, 256);
    changed = true;
  }
  if (!changed) return;
  // Notices still waiting are dropped first, so that one event stands for all the copies so far.
  DropQueuedEvents(WLUTChangeEvent::Code, window, nullptr);
  window->SendEvent(new WLUTChangeEvent(window));
}

// Works in two passes: new histograms for the dirty planes, then a table for each plane. A change
// of kind alone reuses the histograms. While the kind is None, Hold or Slave the dirty marks stay
// set, so the data is measured once a stretching kind is chosen.
void Tracker_t::Recompute() {
  if (!enabled || kind == TRACK_NONE || kind == TRACK_HOLD || kind == TRACK_SLAVE) return;
  for (int i = 0; i < 3; ++i) {
    if (!dirty[i] || !planes[i]) continue;
    double min = 0, max = 0;
    PlaneHistogram(planes[i], &tracked, histograms[i], &min, &max);
    if ((options & TRACK_SET_RANGE) && SetPlaneRange(planes[i], min, max))
      planes[i]->SendEvent(new WLUTChangeEvent(planes[i]));
    dirty[i] = 0;
    // The same plane may feed several guns. Its histogram is copied to the later ones and their
    // marks cleared, so with one plane on all three guns it is measured once.
    for (int j = i + 1; j < 3; ++j)
      if (planes[j] == planes[i]) {
        std::memcpy(histograms[j], histograms[i], sizeof histograms[i]);
        dirty[j] = 0;
      }
  }
  for (int i = 0; i < 3; ++i) {
    if (!planes[i]) continue;
    uint8_t* windowTable = GunLUT(window, i + 1);
    // The window's own table is preferred; without one the plane's table is changed instead, and
    // the event then goes to the plane.
    uint8_t* table = windowTable ? windowTable : PlaneLUT(planes[i]);
    if (!table) continue;
    uint8_t built[256];
    // Built in a copy that starts from the current table, so the result can be compared with it,
    // and an unchanged table sends no event.
    std::memcpy(built, table, sizeof built);
    BuildStretch(kind, histograms[i], built);
    if (std::memcmp(built, table, sizeof built) == 0) continue;
    std::memcpy(table, built, sizeof built);
    if (windowTable)
      window->SendEvent(new WLUTChangeEvent(window));
    else
      planes[i]->SendEvent(new WLUTChangeEvent(planes[i]));
  }
}

// Sorts events by source: the menu, the tracker itself, the window, and otherwise a watched plane.
// Events arriving after the window has gone are ignored.
void Tracker_t::EventCB(XOMEvent* event) {
  auto* self = static_cast<Tracker_t*>(event->GetUserData());
  XOMEvObject* from = event->GetSource();
  const int code = event->GetCode();
  if (!self->window) return;
  if (from == self->menu) {
    const int chosen = KindOfText(self->menu->GetText());
    if (chosen != self->kind) self->SetKind(chosen);
    return;
  }
  if (from == self) {
    if (code == WModeChangeEvent::Code) {
      self->OnModeChange();
    } else if (code == WRecomputeEvent::Code) {
      // One pass handles all dirty planes, so other recomputes still waiting are dropped: five
      // data changes in a row can end in a single pass.
      DropQueuedEvents(WRecomputeEvent::Code, self, self);
      self->Recompute();
    }
    return;
  }
  if (from == self->window) {
    if (code == WObjectDestroyEvent::Code) {
      // The planes are released and cleared along with the window, so the destructor finds nothing
      // left to unhook.
      for (XOMEvObject* plane : self->planes) self->WatchPlane(plane, 0);
      for (XOMEvObject*& plane : self->planes) plane = nullptr;
      self->window->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
      self->window = nullptr;
      self->Destroy();
    } else if (code == WViewChangeEvent::Code) {
      const XOMRect& view = self->window->view;
      const XOMRect& t = self->tracked;
      if (view.x == t.x && view.y == t.y && view.width == t.width && view.height == t.height) return;
      self->tracked = view;
      // The histograms cover only the tracked rectangle, so moving it makes all three out of date.
      for (int& d : self->dirty) d = 1;
      self->SendEvent(new WRecomputeEvent(self));
    } else if (code == WModeChangeEvent::Code || code == WDataMappingEvent::Code) {
      DropQueuedEvents(WModeChangeEvent::Code, self->window, self);
      DropQueuedEvents(WDataMappingEvent::Code, self->window, self);
      self->enabled = self->window->mode == 1 || self->window->mode == 3;
      // The old planes are kept for comparison and unhooked before ReadPlanes overwrites them.
      // Only entries that differ are marked dirty, so a plane that stays keeps its histogram.
      XOMEvObject* old[3] = {self->planes[0], self->planes[1], self->planes[2]};
      for (XOMEvObject* plane : old) self->WatchPlane(plane, 0);
      self->ReadPlanes();
      const bool changed = !std::equal(old, old + 3, self->planes);
      if (changed) self->SendEvent(new WDataMappingEvent(self));
      if (self->planes[0] && self->planes[0] != old[0]) self->SendEvent(new WRecomputeEvent(self));
      for (int i = 0; i < 3; ++i) {
        if (self->planes[i] != old[i]) self->dirty[i] = 1;
        self->WatchPlane(self->planes[i], 1);
      }
      self->SlaveCopy();
    }
    return;
  }
  // One of the watched planes.
  if (code == WDataChangeEvent::Code) {
    const XOMRect& r = static_cast<WDataChangeEvent*>(event)->rect;
    // A rectangle of four -1 values means that the whole plane changed. Other changes count only
    // if they overlap the tracked rectangle.
    const bool everything = r.x == -1 && r.y == -1 && r.width == -1 && r.height == -1;
    if (!everything && !self->tracked.Overlaps(r)) return;
    // No early exit, because one plane may stand in several entries.
    for (int i = 0; i < 3; ++i)
      if (self->planes[i] == from) self->dirty[i] = 1;
    self->SendEvent(new WRecomputeEvent(self));
  } else if (code == WLUTChangeEvent::Code) {
    self->SlaveCopy();
  }
}
