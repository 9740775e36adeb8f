// The spectrum graph: the bands drawn for the visible range, the lines of
// hyperspectral and plain spectra, and the expose that draws the current
// spectrum and the stacked visible ones; the right-press menu of zooms and
// the background colour.
#include "cv/classification/jthsgraph.h"

#include <strings.h>

#include <string>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/tyrnspectrum.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxtevents.h"

// Draws spectra as line segments in graph units and offers a right-press menu that zooms about the
// press or changes the background colour. SetSpectra and SetCurrentSpectrum only store what is to
// be drawn; an expose then runs Draw, which has the segment builders turn bands into lines.
// GetDrawRange thins those bands to suit the visible x range. The press position is kept from
// ShowPopup until MenuCB uses it. Spectra and the colour panel can outlive or predecease the
// graph, so destroy events clear its pointers and the destructor removes its callbacks.
JTHSGraph::JTHSGraph(WUXParent* parent, const char* name, const WUXResList& resources)
    : YXTGraph(parent, name, resources) {
  ::DebugOver(3, "JTHSGraph::JTHSGraph()\n");
  SetAspectRatio(1);
  // At once: the graph shows its back buffer right after announcing the
  // expose and drops the announcements still queued.
  AddCallback(YXTGraphExposeEvent::Code, ExposeCB, EvImmediate, this, nullptr);
  // The presses reach the graph's picture, not the area around it.
  WUXElement* drawing = GetPixmap() ? static_cast<WUXElement*>(GetPixmap()) : this;
  drawing->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, nullptr, this);
}

JTHSGraph::~JTHSGraph() {
  RemoveCallback(-1, ExposeCB, EvAny, this, nullptr);
  if (GetPixmap()) GetPixmap()->RemoveCallback(-1, PressCB, EvAny, nullptr, this);
  RemoveCallback(-1, PressCB, EvAny, nullptr, this);
  // The current spectrum is not owned and may live on, so its destroy event must no longer lead
  // back to this graph.
  if (current) current->RemoveCallback(-1, CurrentGoneCB, EvAny, this, nullptr);
  if (backgroundPanel) {
    // The callback goes before the popdown and the deferred delete, because the panel is destroyed
    // later, when the user data would point to a graph that is gone.
    backgroundPanel->RemoveCallback(-1, BackgroundCB, EvAny, nullptr, this);
    backgroundPanel->Popdown();
    backgroundPanel->RequestDeferredDelete();
  }
}

void JTHSGraph::PressCB(XOMEvent* event) {
  auto* self = static_cast<JTHSGraph*>(event->GetUserData());
  const auto* press = dynamic_cast<const WUXButtonEvent*>(event);
  if (self && press && press->GetButton() == 3) self->ShowPopup(press->GetXPos(), press->GetYPos());
}

void JTHSGraph::ShowPopup(int x, int y) {
  // Kept in the drawing's own coordinates, because MenuCB needs the place of the press and not
  // that of the menu choice.
  pressX = x;
  pressY = y;
  WUXParent* owner = GetParentWindow(this);
  // Built on the first press and reused. MenuCB tells the entries apart by the names given here,
  // so a renamed entry must be changed there too.
  if (!menu && owner) {
    menu = new WUXPopupItem(owner, "JTHSGraphPopupMenu", wuxEnd);
    const char* const items[][2] = {{"ZoomIn", "@ZoomIn:Zoom In"},
                                    {"ZoomOut", "@ZoomOut:Zoom Out"},
                                    {"ShowAll", "@ShowAll:Show All"},
                                    {"GraphControls", "@BGColor:Background Color"}};
    for (const auto& item : items) {
      auto* entry = new WUXPopupItem(menu, item[0], wuxText, item[1], wuxEnd);
      entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, nullptr, this);
    }
  }
  if (!menu) return;
  // One pixel right of and below the pointer, in the window's client area.
  const WUXElement* drawing = GetPixmap() ? static_cast<WUXElement*>(GetPixmap()) : this;
  menu->Popup(drawing->GetWinXOff() + x + 1, drawing->GetWinYOff() + y + 1, 3);
}

void JTHSGraph::MenuCB(XOMEvent* event) {
  auto* self = static_cast<JTHSGraph*>(event->GetUserData());
  const auto* entry = dynamic_cast<const WUXElement*>(event->GetSource());
  if (!self || !entry || !entry->GetName()) return;
  const std::string name = entry->GetName();
  if (name == "GraphControls") return self->OpenBackgroundPanel();
  if (name == "ShowAll") return self->ViewAll();
  double x = self->pressX, y = self->pressY;
  // Converts in place from screen to graph units, with the axis ranges in force when the entry is
  // chosen.
  self->Screen2Graph(&x, &y);
  // Every name not handled above counts as zooming out. Both axes get the same factor, so one zoom
  // in (2) and one zoom out (0.5) cancel in scale.
  const double factor = name == "ZoomIn" ? 2 : 0.5;
  self->Zoom(x, y, factor, factor);
}

void JTHSGraph::OpenBackgroundPanel() {
  // The start colour counts only when the panel is created; an existing panel is just shown again.
  const XOMColorEx start(&GetGraphBackground());
  if (!backgroundPanel) {
    backgroundPanel = new YXTColorPanel(WUXDisplay::GetDefaultDisplay(), "GraphBackgroundColorSel", &start, wuxTitle,
                                        "@JTHSGraph->BGColorSel:Select Background Color", wuxEnd);
    backgroundPanel->AddCallback(WUXValueChangedEvent::Code, BackgroundCB, EvNormal, nullptr, this);
    // Handled at once, so that the pointer is null before the next OpenBackgroundPanel tests it.
    backgroundPanel->AddCallback(WObjectDestroyEvent::Code, BackgroundCB, EvImmediate, nullptr, this);
  }
  backgroundPanel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void JTHSGraph::BackgroundCB(XOMEvent* event) {
  auto* self = static_cast<JTHSGraph*>(event->GetUserData());
  // An event from a panel other than the one held now must not clear the pointer or set a colour.
  if (!self || event->GetSource() != self->backgroundPanel) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->backgroundPanel = nullptr;
    return;
  }
  const ColorIF* chosen = self->backgroundPanel->GetColorRef();
  if (!chosen) return;
  const XOMColor colour = XOMColorEx(chosen).GetXOMColor();
  self->SetGraphBackground(&colour);
  self->Refresh(1);
}

void JTHSGraph::SetSpectra(XOMContainer* container) {
  ::DebugOver(3, "JTHSGraph::SetSpectra()\n");
  // The array takes the container's entries, so the container itself is not kept. Null leaves no
  // spectra and a count of 0. Nothing is redrawn here.
  spectra.Empty();
  if (container) spectra.AddContainer(*container);
  count = spectra.GetCount();
}

void JTHSGraph::SetCurrentSpectrum(TYRNBaseSpectrum* spectrum) {
  ::DebugOver(3, "JTHSGraph::SetCurrentSpectrum() \n");
  // Without this, the end of a spectrum replaced earlier would clear the pointer to the new one.
  // Setting the same spectrum again still leaves a single callback.
  if (current) current->RemoveCallback(-1, CurrentGoneCB, EvAny, this, nullptr);
  current = spectrum;
  if (current) current->AddCallback(WObjectDestroyEvent::Code, CurrentGoneCB, EvImmediate, this, nullptr);
}

void JTHSGraph::CurrentGoneCB(XOMEvent* event) {
  auto* self = static_cast<JTHSGraph*>(event->GetTarget());
  self->current = nullptr;
}

int JTHSGraph::GetBandQuality(const int32_t* quality, int index) {
  // Without a quality array every band counts as 2, and HYSpectrumSegments then finds no good band
  // to draw to.
  const int q = quality ? quality[index] : 2;
  ::DebugOver(3, "JTHSGraph::GetBandQuality() - nIndex %d, %d, %d\n", index, q, q == 1 || q == 4 ? 1 : q);
  return q == 1 || q == 4 ? 1 : q;
}

int JTHSGraph::GetDrawRange(const TYRNBaseSpectrum* spectrum, int* first, int* last) const {
  *first = *last = -1;
  const int n = spectrum ? spectrum->GetCount() : 0;
  // Callers take the step 0 as nothing to draw; it also covers a null spectrum.
  if (n < 2) return 0;
  double left = 0, right = 0;
  GetCurXRange(&left, &right);
  *first = spectrum->FindBand(static_cast<float>(left));
  if (*first < 0) *first = 0;
  *last = spectrum->FindBand(static_cast<float>(right));
  if (*last < 0 || *last > n - 1) *last = n - 1;
  // The division rounds down: a span of up to 511 bands keeps step 1, and bands 0 to 999 give 999
  // / 256 = 3, so 333 segments.
  const int step = (*last - *first) / 256;
  return step < 1 ? 1 : step;
}

std::vector<JTHSGraph::Segment> JTHSGraph::HYSpectrumSegments(const TYRNHYSpectrum* s, double offset) const {
  std::vector<Segment> out;
  const int n = s ? s->GetCount() : 0;
  if (n < 1) return out;
  const float* w = s->GetWavelengthsRef();
  std::vector<double> v(static_cast<size_t>(n));
  s->GetValues(v.data());
  const int32_t* q = s->GetBandQuality();
  int first = 0, last = 0;
  const int step = GetDrawRange(s, &first, &last);
  // The walk covers the valid wavelengths; the visible range only sets the step.
  const int e = s->FindBand(s->GetValidWavelengthMin()), f = s->FindBand(s->GetValidWavelengthMax());
  if (step < 1 || e < 0 || f < 0 || f - step < e) return out;
  // Each good band joins the last drawn point, unless a masked band came
  // between them (a new line starts there); an interpolated band between
  // them is bridged. The line reaches every good band itself, so a gap
  // costs only the segments that touch the bad bands.
  double px = 0, py = 0;
  bool have = false;
  int mode = 1;
  for (int i = e; i <= f; i += step) {
    const int qi = GetBandQuality(q, i);
    if (qi == 1) {
      if (have && mode != 3) out.push_back({px, py + offset, w[i], v[i] + offset});
      px = w[i];
      py = v[i];
      have = true;
      mode = 1;
    } else if (qi == 2) {
      mode = 2;
    } else if (qi == 3 && mode != 2) {
      // Reached only if no 2 was met since the last good band. With step 1, the qualities 1, 3, 1
      // break the line, while 1, 2, 3, 1 and 1, 3, 2, 1 are joined across the gap.
      mode = 3;
    }
  }
  return out;
}

std::vector<JTHSGraph::Segment> JTHSGraph::PlainSpectrumSegments(const AtcorSpectrum* s, double offset) const {
  std::vector<Segment> out;
  int first = 0, last = 0;
  const int step = GetDrawRange(s, &first, &last);
  if (step == 0) return out;
  const int n = s->GetCount();
  std::vector<float> w(static_cast<size_t>(n));
  std::vector<double> v(static_cast<size_t>(n));
  s->GetWavelengths(w.data());
  s->GetValues(v.data());
  // Stops where a whole step no longer fits: for bands 0 to 1000 with step 3 the last segment ends
  // at band 999.
  for (int i = first; i + step <= last; i += step)
    out.push_back({w[i], v[i] + offset, w[i + step], v[i + step] + offset});
  return out;
}

std::vector<double> JTHSGraph::Offsets() const {
  std::vector<double> out;
  int k = 0;
  for (int i = 0; i < spectra.GetCount(); ++i) {
    auto* s = static_cast<TYRNBaseSpectrum*>(spectra[i]);
    // Counting starts at 1, which leaves offset 0 to the current spectrum. Hidden spectra take no
    // place: with a step of 10, visible, hidden, visible gives 10 and 20.
    if (s && s->IsVisible()) out.push_back(static_cast<double>(++k) * offsetStep);
  }
  return out;
}

void JTHSGraph::DrawSpectrum(TYRNBaseSpectrum* s, const XOMColor& colour, double offset) {
  // Set before any line is drawn, since the range decides where values land; Draw switches it back
  // at the end.
  UseRightAxisRange(s->IsFromImage() || rightAxis);
  std::vector<Segment> lines;
  if (strcasecmp(s->GetClassName(), "TYRNHYSpectrum") == 0) {
    auto* hy = static_cast<TYRNHYSpectrum*>(s);
    // One band makes no segment, so a good one is marked with a cross. The single double below is
    // a large enough buffer only because the count is 1.
    if (hy->GetCount() == 1) {
      if (GetBandQuality(hy->GetBandQuality(), 0) == 1) {
        double v = 0;
        hy->GetValues(&v);
        DrawCross(hy->GetWavelengthsRef()[0], v, &s->GetColor(), 3);
      }
      return;
    }
    lines = HYSpectrumSegments(hy, offset);
  } else if (strcasecmp(s->GetClassName(), "AtcorSpectrum") == 0) {
    lines = PlainSpectrumSegments(static_cast<AtcorSpectrum*>(s), offset);
  }
  for (const Segment& l : lines) DrawLine(l.x1, l.y1, l.x2, l.y2, &colour, 0);
}

void JTHSGraph::Draw() {
  ::DebugOver(3, "JTHSGraph::ExposeCB(\n");
  DrawGraphBackground(&GetGraphBackground());
  if (current) DrawSpectrum(current, XOMColor(0, 0, 0), 0.0);
  const std::vector<double> offsets = Offsets();
  for (int i = 0, k = 0; i < spectra.GetCount(); ++i) {
    auto* s = static_cast<TYRNBaseSpectrum*>(spectra[i]);
    // The test must stay the same as in Offsets, or k would run out of step with the offsets.
    if (s && s->IsVisible()) DrawSpectrum(s, s->GetColor(), offsets[static_cast<size_t>(k++)]);
  }
  UseRightAxisRange(0);
}

void JTHSGraph::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<JTHSGraph*>(event->GetTarget());
  self->Draw();
  // One drawing shows the present state in full, so exposes still waiting for this graph would
  // only repeat it.
  DestroyMatchingEvents(EvAny, YXTGraphExposeEvent::Code, self, self, ExposeCB, nullptr);
}
