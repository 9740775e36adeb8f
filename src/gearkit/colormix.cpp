// The colour mixer: building its controls, keeping them, the caller's
// colour and the mixer's own colour in step, and picking from the ramp.
#include "gearkit/colormix.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/raster/rgbihs.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace {

// The ramp has one pixel column per entry, so a column's x doubles as the index into
// ColorMixRampEntry. DrawSample and PickAt both rely on the width staying at 256.
constexpr int kRampWidth = 256, kRampHeight = 32, kSwatchWidth = 32;

int Component(const XOMColor& c, int k) { return k == 0 ? c.GetRed() : k == 1 ? c.GetGreen() : c.GetBlue(); }

// Equality by the three components. It ends the update chains: SetColor, RefreshCB and TakeBackCB
// do nothing further once the colours they compare agree.
bool Same(const XOMColor& a, const XOMColor& b) {
  return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() && a.GetBlue() == b.GetBlue();
}

// Grey mode forces the colour itself to grey, whichever control is used. It implies the grey ramp,
// but kColorMixGreyRamp alone greys only the strip and what is picked from it, and the sliders
// still reach other colours.
bool GreyMode(const ColorMix_t* m) { return (m->flags & kColorMixGrey) != 0; }
bool GreyRamp(const ColorMix_t* m) { return (m->flags & (kColorMixGrey | kColorMixGreyRamp)) != 0; }

// What the three controls show: red, green and blue, or intensity, hue and
// saturation when the mixer edits those.
void ControlValues(const ColorMix_t* m, const XOMColor& c, int values[3]) {
  if (m->flags & kColorMixIHS)
    RGBtoIHS(c.GetRed(), c.GetGreen(), c.GetBlue(), &values[0], &values[1], &values[2]);
  else
    for (int k = 0; k < 3; ++k) values[k] = Component(c, k);
}

void DrawSample(ColorMix_t* m) {
  // The pixmap may be absent, either because kColorMixSample was not given or because PixmapGoneCB
  // has cleared it.
  if (!m->sample || !m->sampleContext) return;
  for (int x = 0; x < kRampWidth; ++x) {
    const XOMColor c = ColorMixRampEntry(x, GreyRamp(m));
    m->sampleContext->Change(wuxDrawColor, &c, wuxEnd);
    m->sampleContext->DrawLine(x, 0, x, kRampHeight - 1);
  }
}

void DrawSwatch(ColorMix_t* m) {
  if (!m->swatch || !m->swatchContext) return;
  m->swatchContext->Change(wuxDrawColor, &m->current, wuxEnd);
  m->swatchContext->FillRectangle(0, 0, m->swatch->GetXSize(), m->swatch->GetYSize());
}

void SampleExposeCB(XOMEvent* event) { DrawSample(static_cast<ColorMix_t*>(event->GetUserData())); }
void SwatchExposeCB(XOMEvent* event) { DrawSwatch(static_cast<ColorMix_t*>(event->GetUserData())); }

// Runs for both press and release, so dragging and letting go elsewhere ends on the colour under
// the release. A plain click picks the same column twice, and SetColor ignores the second pick.
void SamplePickCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetUserData());
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  if (!m || !button) return;
  m->SetColor(m->PickAt(button->GetXPos()));
}

// A slider and the field beside it share one index, which is also the component index that
// WithComponent takes. Any other source gives -1.
int Which(ColorMix_t* m, const XOMEvObject* source) {
  for (int k = 0; k < 3; ++k)
    if (source == m->sliders[k] || source == m->fields[k]) return k;
  return -1;
}

void SliderCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetUserData());
  const int k = Which(m, event->GetSource());
  if (k < 0) return;
  const int value = static_cast<int>(m->sliders[k]->GetValue());
  int values[3];
  ControlValues(m, m->current, values);
  // A slider that already agrees with the current colour must stop here. In IHS mode, going on
  // would convert to IHS and back in whole numbers, which may shift the colour although nothing
  // was moved.
  if (value == values[k]) return;
  m->SetColor(m->WithComponent(k, value));
}

void FieldCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetUserData());
  const int k = Which(m, event->GetSource());
  if (k < 0) return;
  const char* text = m->fields[k]->GetText();
  // Text without a leading number counts as 0, and the rest is brought into range: "abc" gives 0,
  // "-5" gives 0 and "300" gives 255.
  const int value = std::clamp(text ? std::atoi(text) : 0, 0, 255);
  m->SetColor(m->WithComponent(k, value));
}

// The mixer's colour changed: the caller's colour follows, then the
// controls.
void RefreshCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetTarget());
  if (!m) return;
  // The caller's colour is written before the target is notified, so the target reads the new
  // value. After TakeBackCB the two already agree, so the target is not notified again and the
  // exchange ends.
  if (m->callerColour && !Same(*m->callerColour, m->current)) {
    *m->callerColour = m->current;
    if (m->notifyTarget) m->notifyTarget->SendEvent(new WColorChangeEvent(m));
  }
  // What the controls show is tracked apart from the caller's colour. After a take-back the
  // caller's colour matches while the controls are still out of date, so this test has to be
  // separate.
  if (Same(m->current, m->shown)) return;
  m->shown = m->current;
  int values[3];
  ControlValues(m, m->current, values);
  for (int k = 0; k < 3; ++k) {
    if (m->sliders[k]) m->sliders[k]->SetValue(values[k], 0);
    if (m->fields[k]) m->fields[k]->SetText(GKFormat("%d", values[k]).c_str(), 0);
  }
  // Only the swatch depends on the current colour. The ramp is fixed by the flags and is redrawn
  // on expose alone.
  DrawSwatch(m);
}

// The notify target may have changed the caller's colour in its turn: the
// mixer takes it back.
void TakeBackCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetTarget());
  if (!m || !m->callerColour || Same(*m->callerColour, m->current)) return;
  // For example, the mixer passes on (10,0,0) and the target changes it to (8,0,0). That value
  // becomes current here, and the event below makes RefreshCB move the controls to it.
  m->current = *m->callerColour;
  m->SendEvent(new WColorChangeEvent(m));
}

void PopupCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetTarget());
  // Only a mixer made by CreateColorMixWindow has a window to show. One built inside another
  // parent ignores the event.
  if (m && m->window) m->window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void PopdownCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetTarget());
  if (m && m->window) m->window->Popdown();
}

void DestroyCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetTarget());
  if (!m || !m->window) return;
  // These callbacks carry the mixer as user data, and the window is deleted later, possibly after
  // the mixer is gone. They must be removed before that deletion is requested, or they would run
  // on a dead mixer.
  for (WUXPixmap* pixmap : {m->sample, m->swatch})
    if (pixmap) pixmap->RemoveCallback(WObjectDestroyEvent::Code, nullptr, EvAny, nullptr, m);
  m->window->RemoveCallback(WObjectDestroyEvent::Code, nullptr, EvAny, nullptr, m);
  m->window->RequestDeferredDelete();
  // Clearing the pointers keeps the destructor and later popup events from using a window that is
  // on its way out.
  m->window = nullptr;
  m->sample = m->swatch = nullptr;
  m->sampleContext = m->swatchContext = nullptr;
}

// A pixmap went, and its drawing context with it.
void PixmapGoneCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetUserData());
  if (!m) return;
  // Either pixmap can go on its own. The context is only forgotten here, not deleted, and the draw
  // functions then return early.
  if (event->GetSource() == m->sample) {
    m->sample = nullptr;
    m->sampleContext = nullptr;
  }
  if (event->GetSource() == m->swatch) {
    m->swatch = nullptr;
    m->swatchContext = nullptr;
  }
}

// The window went: the mixer no longer has controls to keep.
void WindowGoneCB(XOMEvent* event) {
  auto* m = static_cast<ColorMix_t*>(event->GetUserData());
  if (!m) return;
  // The mixer itself lives on. SetColor still works, and RefreshCB still updates the caller's
  // colour and the target while its null checks skip the controls.
  m->window = nullptr;
  m->area = nullptr;
  m->sample = m->swatch = nullptr;
  m->sampleContext = m->swatchContext = nullptr;
  for (int k = 0; k < 3; ++k) {
    m->labels[k] = nullptr;
    m->sliders[k] = nullptr;
    m->fields[k] = nullptr;
  }
}

}  // namespace

// Maps 0 to 255 onto black, blue, cyan, green, yellow, red, magenta, pink and white, or onto plain
// greys. Each test relies on those before it for its lower bound, so their order matters.
XOMColor ColorMixRampEntry(int n, int grey) {
  n = std::clamp(n, 0, 255);
  if (grey) return XOMColor(n, n, n);
  if (n == 0) return XOMColor(0, 0, 0);
  if (n == 1) return XOMColor(0, 0, 255);
  // Entries 2 to 4 have green at 8, 16 and 24, leading up to the 30 that the next segment starts
  // with at 5.
  if (n <= 4) return XOMColor(0, 8 * (n - 1), 255);
  // From here to 248 one component moves by 5 per entry. Green reaches 5 * 51 = 255 at entry 50,
  // blue falls to 0 at 101, red is full at 152 and green is back to 0 at 203.
  if (n <= 50) return XOMColor(0, 5 * (n + 1), 255);
  if (n <= 101) return XOMColor(0, 255, 255 - 5 * (n - 50));
  if (n <= 152) return XOMColor(5 * (n - 101), 255, 0);
  if (n <= 203) return XOMColor(255, 255 - 5 * (n - 152), 0);
  if (n <= 248) return XOMColor(255, 0, 5 * (n - 203));
  // Blue stands at 225 at entry 248, then goes by 6 from 231 at 249 to exactly 255 at 253.
  if (n <= 253) return XOMColor(255, 0, 231 + 6 * (n - 249));
  if (n == 254) return XOMColor(255, 160, 255);
  return XOMColor(255, 255, 255);
}

// The pixmaps own their drawing contexts; the elements that outlive the
// mixer no longer tell it of their going.
ColorMix_t::~ColorMix_t() {
  // After DestroyCB has handled a window these pointers are null and nothing is left to do. A
  // mixer without a window still has its pixmaps hooked at this point.
  for (WUXPixmap* pixmap : {sample, swatch})
    if (pixmap) pixmap->RemoveCallback(WObjectDestroyEvent::Code, nullptr, EvAny, nullptr, this);
  if (window) window->RemoveCallback(WObjectDestroyEvent::Code, nullptr, EvAny, nullptr, this);
}

XOMColor ColorMix_t::PickAt(int x) const {
  // Column 0 is the black of the ramp's edge, and a pointer dragged past
  // the ramp's end would index beyond its 256 entries.
  x = std::clamp(x, 1, kRampWidth - 1);
  // With the clamp, x = 0 gives entry 1, pure blue, or grey 1 on a grey ramp, and x = 300 gives
  // white.
  return GreyRamp(this) ? XOMColor(x, x, x) : ColorMixRampEntry(x, 0);
}

XOMColor ColorMix_t::WithComponent(int k, int value) const {
  // In grey mode k is ignored: moving one control sets all three components.
  if (GreyMode(this)) return XOMColor(value, value, value);
  // The other two values come from the current colour, not from the controls. Changing one of
  // intensity, hue or saturation can alter all of red, green and blue.
  if (flags & kColorMixIHS) {
    int values[3];
    ControlValues(this, current, values);
    values[k] = value;
    int r = 0, g = 0, b = 0;
    IHStoRGB(values[0], values[1], values[2], &r, &g, &b);
    return XOMColor(r, g, b);
  }
  int c[3] = {current.GetRed(), current.GetGreen(), current.GetBlue()};
  c[k] = value;
  return XOMColor(c[0], c[1], c[2]);
}

// Returns 1 if the colour changed and 0 if not. The caller's colour is not touched here: RefreshCB
// copies it when it handles the event.
int ColorMix_t::SetColor(const XOMColor& colour) {
  XOMColor next = colour;
  if (GreyMode(this)) {
    // The factor is slightly above a third so that truncation keeps a grey unchanged: 300 * 0.3334
    // = 100.02 gives 100, where 0.3333 would give 99. White stays at 255, as 765 * 0.3334 =
    // 255.051.
    const int grey = static_cast<int>((colour.GetRed() + colour.GetGreen() + colour.GetBlue()) * 0.3334);
    next = XOMColor(grey, grey, grey);
  }
  if (Same(next, current)) return 0;
  current = next;
  SendEvent(new WColorChangeEvent(this));
  return 1;
}

// The mixer keeps both pointers and uses them at later colour changes, so what they point to must
// last as long as the mixer handles them. Either may be null; without a caller's colour it starts
// white.
ColorMix_t* CreateColorMix(WUXParent* parent, int flags, XOMColor* callerColour, XOMEvObject* notifyTarget) {
  auto* m = new ColorMix_t;
  m->flags = flags;
  m->callerColour = callerColour;
  m->notifyTarget = notifyTarget;
  m->current = callerColour ? *callerColour : XOMColor(255, 255, 255);
  // The shown colour must differ from the current one, or the first RefreshCB would leave the
  // controls unfilled. Testing red suffices: (255,10,10) gets black, and (0,0,0) gets white.
  m->shown = m->current.GetRed() == 255 ? XOMColor(0, 0, 0) : XOMColor(255, 255, 255);

  const int spacing = WUGetSpacing();
  m->area = new WUXArea(parent, "ColourEditA", wuxEnd);
  WUXElement* above = nullptr;
  if (flags & kColorMixSample) {
    m->sample = new WUXPixmap(m->area, "SamplePM", wuxXSize, kRampWidth, wuxYSize, kRampHeight, wuxEnd);
    m->sampleContext = new WUXDrawContext(m->sample, wuxEnd);
    m->sample->AddCallback(WUXExposeEvent::Code, SampleExposeCB, EvImmediate, nullptr, m);
    m->sample->AddCallback(WUXButtonPressEvent::Code, SamplePickCB, EvImmediate, nullptr, m);
    m->sample->AddCallback(WUXButtonReleaseEvent::Code, SamplePickCB, EvImmediate, nullptr, m);
    m->sample->AddCallback(WObjectDestroyEvent::Code, PixmapGoneCB, EvImmediate, nullptr, m);
    above = m->sample;
  }
  static const char* const kNames[3][4] = {{"RedL", "@RedL:Red:", "RedS", "RedTF"},
                                           {"GreenL", "@GreenL:Green:", "GreenS", "GreenTF"},
                                           {"BlueL", "@Blue_Colon:Blue:", "BlueS", "BlueTF"}};
  int sliderLength = flags & kColorMixLongSliders ? 200 : 128;
  for (int k = 0; k < 3; ++k) {
    m->labels[k] = above ? new WUXLabel(m->area, kNames[k][0], wuxText, kNames[k][1], wuxTopAttach, above, wuxEnd)
                         : new WUXLabel(m->area, kNames[k][0], wuxText, kNames[k][1], wuxEnd);
    above = m->labels[k];
  }
  int labelWidth = 0;
  for (WUXLabel* label : m->labels) labelWidth = std::max(labelWidth, label->GetXSize());
  const int fieldHeight = std::max(m->labels[0]->GetYSize(), 1);
  const int fieldWidth = 4 * 8;
  // With the ramp, the swatch ends under its right edge and the sliders
  // take up what is left between.
  if (m->sample) {
    // With labels 40 wide and spacing 4, the row is 40 + 128 + 32 + 32 + 12 = 244, so the sliders
    // grow by 12 to 140. Long sliders already make it 316 and stay at 200.
    const int right = labelWidth + sliderLength + fieldWidth + kSwatchWidth + 3 * spacing;
    if (right < kRampWidth) sliderLength += kRampWidth - right;
  }
  for (int k = 0; k < 3; ++k) {
    m->sliders[k] = new WUXSlider(m->area, kNames[k][2], wuxMin, 0.0, wuxMax, 255.0, wuxXSize, sliderLength,
                                  wuxLeftAttach, m->labels[k], wuxTopAlign, m->labels[k], wuxEnd);
    // A starting value only, set before SliderCB is attached. The RefreshCB call at the end
    // replaces it with the real one.
    m->sliders[k]->SetValue(255, 0);
    m->fields[k] = new WUXTextField(m->area, kNames[k][3], wuxMaxChars, 4, wuxLeftAttach, m->sliders[k], wuxTopAlign,
                                    m->labels[k], wuxEnd);
    m->sliders[k]->AddCallback(WUXValueChangedEvent::Code, SliderCB, EvImmediate, nullptr, m);
    m->fields[k]->AddCallback(WUXValueChangedEvent::Code, FieldCB, EvImmediate, nullptr, m);
  }
  // The swatch spans the three rows and the two gaps between them: labels 20 high with spacing 4
  // give 68.
  m->swatch = new WUXPixmap(m->area, "CurrentColorPM", wuxXSize, kSwatchWidth, wuxYSize, 3 * fieldHeight + 2 * spacing,
                            wuxLeftAttach, m->fields[1], wuxTopAlign, m->labels[0], wuxEnd);
  m->swatchContext = new WUXDrawContext(m->swatch, wuxEnd);
  m->swatch->AddCallback(WUXExposeEvent::Code, SwatchExposeCB, EvImmediate, nullptr, m);
  m->swatch->AddCallback(WObjectDestroyEvent::Code, PixmapGoneCB, EvImmediate, nullptr, m);

  m->AddCallback(WColorChangeEvent::Code, RefreshCB, EvNormal, m, nullptr);
  // Only a notify target is given the chance to answer a change, so without one there is nothing
  // to take back.
  if (notifyTarget) m->AddCallback(WColorChangeEvent::Code, TakeBackCB, EvNormal, m, nullptr);
  m->AddCallback(WPopupEvent::Code, PopupCB, EvImmediate, m, nullptr);
  m->AddCallback(WPopdownEvent::Code, PopdownCB, EvImmediate, m, nullptr);
  m->AddCallback(WObjectDestroyEvent::Code, DestroyCB, EvImmediate, m, nullptr);
  // The controls show the colour at once.
  WColorChangeEvent first(m);
  // RefreshCB finds the mixer through the event's target, which a direct call has to set itself.
  // The caller's colour equals the current one here, so creation fills the controls without
  // notifying anyone.
  first.SetTarget(m);
  RefreshCB(&first);
  return m;
}

ColorMix_t* CreateColorMixWindow(const char* name, const char* title, int flags, XOMColor* callerColour,
                                 XOMEvObject* notifyTarget, const char* helpTopic, WUXWindow* parentWindow) {
  WUXParent* owner = parentWindow;
  if (!owner) owner = WUGetPrimaryDisplay();
  auto* window = new WUXWindow(owner, name, wuxTitle, title, wuxEnd);
  // Static, because the help button receives its address as callback data and is clicked after
  // this function has returned.
  static const char kDefaultTopic[] = "gear|Modify Colo";
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXPopdownWindowCB, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUHelpTopicCB, wuxCallbackData, const_cast<char*>(helpTopic ? helpTopic : kDefaultTopic),
                          wuxEnd);
  ColorMix_t* m = CreateColorMix(window, flags, callerColour, notifyTarget);
  // Setting the window is what makes the popup, popdown and destroy callbacks act on it. The
  // callback below clears it again if the window goes first.
  m->window = window;
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, nullptr, m);
  return m;
}
