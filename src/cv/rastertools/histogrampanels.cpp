// The multi-histogram window with its miniatures, the statistics window
// around the exact histogram of one channel, its export, and the entries
// the viewer's histogram commands open them through.
#include "cv/rastertools/histogrampanels.h"

#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/analysiswindow.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/luteditor.h"
#include "cv/viewer/rastercommands.h"
#include "gearkit/pmi.h"
#include "gearkit/vtextfield.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxtgraph.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The miniature's picture is 258 by 134 pixels: 256 columns of bars with one pixel free on each
// side, and 130 rows of plot followed by 4 rows for the tick marks. Bars and Draw have the same
// geometry written in as plain numbers, so a change here must be carried over there.
constexpr int kMiniWidth = 258, kMiniHeight = 134;
constexpr int kSpacing = 4;
// These counters only ever grow and supply the number in the window names, so two windows of one
// kind that are open together do not share a name.
int gMultiCounter = 0;
int gStatCounter = 0;

// Runs in the constructor of every panel, so the check for an existing registration lets a second
// instance pass without registering the class again.
void RegisterOnce(const char* name) {
  if (!GetTYRNRegistry()->IsClassRegistered(name))
    GetTYRNRegistry()->RegisterClass(nullptr, name, "TYRNObject", nullptr);
}

// "%s: %d" of the layer's file name shortened for display and its channel.
std::string LayerLabel(TYRNRasterLayer* layer) {
  // A missing layer or file name gives an empty string here, so a null layer ends up as the label
  // ": 0". If no glob can be made or the abbreviation fails, the full name stays in use.
  std::string name = layer && layer->GetFilename() ? layer->GetFilename() : "";
  if (IMPGlob* glob = IMPFile2Glob(name.c_str(), 0)) {
    HeapText shortened(IMPAbbreviatePath(glob, 0, 14));
    if (shortened) name = shortened.get();
    IMPDestroyGlob(glob);
  }
  char text[600];
  std::snprintf(text, sizeof text, "%s: %d", name.c_str(), layer ? layer->GetIndex() : 0);
  return text;
}

// Goes from the map layer through the named port to the raster behind it. The image output
// receives the port object itself, even when what hangs on it is no raster and the result is null.
// The multi-histogram panel needs both: the raster for its data, the port to learn of a
// re-binding.
TYRNRasterLayer* PortRaster(TYRNMapRasterLayer* mapLayer, const char* port, TYRNObject** image) {
  TYRNMapLayerPort* found = mapLayer ? mapLayer->FindPort(port) : nullptr;
  if (image) *image = found;
  return found ? dynamic_cast<TYRNRasterLayer*>(found->GetObject()) : nullptr;
}

// An action that is not registered under this name is passed over without a message, so a click on
// a miniature then has no effect.
void RunAction(const char* name, TYRNObject* target) {
  if (TYRNAction* action = FindAction(name)) action->Invoke(target, 0, nullptr);
}

void SetCursorKind(int kind) {
  if (TKVApp* app = GetTKVApp()) app->SetCursor(kind, 0);
}

void Warn(const char* title, const char* message) {
  if (WUXDisplay* d = WUXDisplay::GetDefaultDisplay()) d->PopupDialog(YXTDialogWarning, title, message, "@@OK", 1);
}

}  // namespace

// ================================================================ miniature

TYRNMiniHistogram::TYRNMiniHistogram(TYRNObject* owner, const char* name, WUXParent* parentArea, TYRNRasterLayer* l,
                                     const char* label, int width, int height, double percent, int m, const char* image)
    : TYRNObject(owner, name), layer(l), imageName(image ? image : ""), mode(m), maxPercent(percent) {
  // The colour is set before the draw context is created further down, because the context takes a
  // pointer to it. The member must therefore live as long as the context, which the destructor
  // deletes itself.
  RegisterOnce("TYRNMiniHistogram");
  SetSerializable(0);
  colour.SetByName("BLACK");
  // The area takes the last character of the object name as its suffix, so "TYRNMiniHistogram2"
  // gives "MiniHistA-2". This tells the areas apart as long as the panel numbers its miniatures
  // with differing last digits.
  const char* objectName = GetNameRef() ? GetNameRef() : "1";
  const std::string areaName = std::string("MiniHistA-") + objectName[std::strlen(objectName) - 1];
  area = new WUXArea(parentArea, areaName.c_str(), wuxTitle, label, wuxEnd);
  maxLabel = new WUXLabel(area, "MaxL", wuxText, "100.00%", wuxEnd);
  pixmap = new WUXPixmap(area, "HistPix", wuxXSize, width, wuxYSize, height, wuxEnd);
  pixmap->Place(wuxTopAttach, maxLabel, wuxEnd);
  minLabel = new WUXLabel(area, "MinL", wuxText, "0.00%", wuxEnd);
  minLabel->Place(wuxTopAttach, pixmap, wuxEnd);
  context = new WUXDrawContext(pixmap, wuxDrawColor, &colour, wuxEnd);
  for (int code :
       {int{WUXExposeEvent::Code}, int{WUXButtonPressEvent::Code}, int{WUXEnterEvent::Code}, int{WUXLeaveEvent::Code}})
    pixmap->AddCallback(code, PixmapCB, EvImmediate, nullptr, this);
  AddCallback(WRepaintEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WRecomputeEvent::Code, EventCB, EvNormal, nullptr, this);
  // Fetch comes before the percentage is worked out, since the value passed in only holds until a
  // histogram is there. After that the fullest bin sets the scale: 50,000 pixels in one bin of a
  // 1000 by 1000 layer give 50000 * 100 / 1000000 = 5 percent.
  Fetch();
  if (histogram) {
    const int64_t total = static_cast<int64_t>(layer->GetXSize()) * layer->GetYSize();
    const int64_t most = histogram->GetStatisticsRef(0, 0).maxCount;
    if (most > 0 && total > 0) maxPercent = static_cast<double>(most) * 100.0 / static_cast<double>(total);
  }
}

// Queued events are thrown away first, because they carry a pointer to this object as user data
// and would be delivered after it is gone. The histogram belongs to the layer side and lives on,
// so it is only unhooked, not deleted.
TYRNMiniHistogram::~TYRNMiniHistogram() {
  for (XOMEventCallback handler : {EventCB, PixmapCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (histogram) histogram->RemoveCallback(-1, HistogramCB, EvAny, nullptr, this);
  if (pixmap) pixmap->RemoveCallback(-1, PixmapCB, EvAny, nullptr, this);
  delete context;
  context = nullptr;
}

// Lets go of the old histogram before looking for a new one, so the callbacks are never registered
// twice on the same object. The map layer is two steps up, since the parent is the panel. Its
// histogram with transparency is preferred, and the raster's own one is used when there is no map
// layer, no image name or no result.
void TYRNMiniHistogram::Fetch() {
  if (histogram) histogram->RemoveCallback(-1, HistogramCB, EvAny, nullptr, this);
  histogram = nullptr;
  auto* mapLayer = dynamic_cast<TYRNMapRasterLayer*>(GetParent() ? GetParent()->GetParent() : nullptr);
  if (mapLayer && !imageName.empty()) histogram = mapLayer->GetHistogramWithTransparency(imageName.c_str(), 1);
  if (!histogram && layer) histogram = layer->BuildActualHistogram();
  if (!histogram) return;
  histogram->AddCallback(JDataInvalidatedEvent::Code, HistogramCB, EvNormal, nullptr, this);
  // The destruction notice is taken immediately, while the invalidation above may wait in the
  // queue: the pointer has to be cleared before the histogram is gone, or Draw would read freed
  // memory.
  histogram->AddCallback(WObjectDestroyEvent::Code, HistogramCB, EvImmediate, nullptr, this);
}

// Changes the scale and the label at once but leaves the drawing to a queued repaint, so a slider
// that is dragged quickly does not draw the bars for each value in between.
void TYRNMiniHistogram::SetMaxPercent(double percent) {
  maxPercent = percent;
  char text[64];
  std::snprintf(text, sizeof text, "%.2lf%%", percent);
  if (maxLabel) maxLabel->SetText(text, 0);
  SendEvent(new WRepaintEvent(this));
}

// The name is kept beside the colour because PixmapCB later picks the lookup table to edit by
// comparing this text.
void TYRNMiniHistogram::SetBarColour(const char* name) {
  colourName = name ? name : "BLACK";
  colour.SetByName(colourName.c_str());
}

// Turns the bins from first to last into rectangles spread over 256 columns. It touches no member,
// and returns an empty list for null counts, an empty bin range, or a total or percentage that is
// not positive, which also keeps the divisions below from dividing by zero.
std::vector<XOMRect> TYRNMiniHistogram::Bars(const int64_t* counts, int first, int last, int64_t total,
                                             double percent) {
  std::vector<XOMRect> out;
  const int n = last + 1 - first;
  if (!counts || n <= 0 || total <= 0 || percent <= 0) return out;
  // With 64 bins each one is 4 columns wide. With 512 bins the step is half a column, so the width
  // is held at 1 and neighbouring bins fall on the same column, where the taller one remains
  // visible.
  const double step = 256.0 / n;
  const double width = step >= 1 ? step : 1;
  // The factor is 128 rows times 100 percent, divided by the pixel total and by the percentage at
  // full height. For 1,000,000 pixels and 5 percent, a bin of 25,000 becomes 25000 * 12800 /
  // 1000000 / 5 = 64 rows, half the plot.
  const double scale = 12800.0 / static_cast<double>(total) / percent;
  double x = 1.0;
  // The column advances in the loop header, so an empty bin that is skipped below still leaves its
  // gap.
  for (int bin = first; bin <= last; ++bin, x += step) {
    if (counts[bin] <= 0) continue;
    // Bins above the chosen percentage are cut off at 128 rows. The top edge is 129 minus the
    // height, so every bar ends on the same base line: a height of 64 starts at row 65 and covers
    // rows up to 128.
    const int height = static_cast<int>(std::min(128.0, std::trunc(static_cast<double>(counts[bin]) * scale)));
    out.emplace_back(static_cast<int>(x), 129 - height, static_cast<int>(width), height);
  }
  return out;
}

void TYRNMiniHistogram::Draw() {
  // Cleared before any early return, so the list never describes bars from an earlier drawing.
  bars.clear();
  if (!context || !pixmap) return;
  // Without a histogram or layer the picture and both labels are hidden rather than left with old
  // contents. They come back by the same loop as soon as a later drawing finds data.
  const bool shown = histogram && layer;
  for (WUXElement* e :
       {static_cast<WUXElement*>(maxLabel), static_cast<WUXElement*>(minLabel), static_cast<WUXElement*>(pixmap)})
    e->SetVisible(shown ? 1 : 0);
  if (!shown) return;
  const XOMColor black(0, 0, 0);
  context->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  context->Change(wuxDrawColor, &black, wuxEnd);
  context->DrawRectangle(0, 0, pixmap->GetXSize(), 130);
  // The five ticks stand at columns 1, 65, 129, 193 and 257, the quarters of the 256 columns that
  // the bars use, in the four rows below the plot.
  for (int i = 0; i <= 4; ++i) context->DrawRectangle(i * 64 + 1, 130, 1, 4);
  const TYRNHistoStats& stats = histogram->GetStatisticsRef(0, 0);
  const int64_t total = static_cast<int64_t>(layer->GetXSize()) * layer->GetYSize();
  // Only the span between the first and last filled bin is stretched over the width, so the left
  // edge stands for the first value present and not for bin 0.
  bars = Bars(histogram->GetDataRef(), stats.firstNonEmptyBin, stats.lastNonEmptyBin, total, maxPercent);
  context->Change(wuxDrawColor, &colour, wuxEnd);
  for (const XOMRect& r : bars) context->DrawRectangle(r.x, r.y, r.width, r.height);
}

void TYRNMiniHistogram::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMiniHistogram*>(event->GetUserData());
  if (event->GetCode() == WRecomputeEvent::Code) {
    // Recomputes still waiting are dropped before fetching, so a burst of invalidations costs one
    // fetch. The repaint is sent afterwards, because Draw must see the new histogram.
    DestroyMatchingEvents(EvAny, WRecomputeEvent::Code, nullptr, nullptr, EventCB, self);
    self->Fetch();
    self->SendEvent(new WRepaintEvent(self));
    return;
  }
  self->Draw();
  // The drawing just done already shows the current state, so repaints still in the queue for this
  // miniature would only repeat it.
  DestroyMatchingEvents(EvAny, WRepaintEvent::Code, nullptr, nullptr, EventCB, self);
}

void TYRNMiniHistogram::HistogramCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMiniHistogram*>(event->GetUserData());
  // Only the pointer is cleared here. The histogram is on its way out, so neither Draw nor the
  // destructor may reach for it again.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->histogram = nullptr;
    return;
  }
  self->SendEvent(new WRecomputeEvent(self));
}

void TYRNMiniHistogram::PixmapCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMiniHistogram*>(event->GetUserData());
  switch (event->GetCode()) {
    case WUXExposeEvent::Code:
      self->Draw();
      // An expose draws at once and thereby also answers the queued repaints, which are removed
      // from EventCB's queue.
      DestroyMatchingEvents(EvAny, WRepaintEvent::Code, nullptr, nullptr, EventCB, self);
      return;
    case WUXEnterEvent::Code:
      SetCursorKind(2);
      return;
    case WUXLeaveEvent::Code:
      SetCursorKind(0);
      return;
    default:
      break;
  }
  // What is left after the switch is the button press. Mode 1 opens the statistics of this
  // channel; the other mode goes on to the lookup table editor.
  if (!self->layer) return;
  if (self->mode == 1) {
    RunAction("HistogramStats", self->layer);
    return;
  }
  TYRNObject* mapLayer = self->GetParent() ? self->GetParent()->GetParent() : nullptr;
  const std::string& c = self->colourName;
  // Red and black bars both lead to the red table, so a grey layer is edited through that one. A
  // colour name outside these four gives an empty table name, and the target below is then the map
  // layer itself.
  const char* lut = c == "RED" || c == "BLACK" ? "RedLUT" : c == "GREEN" ? "GreenLUT" : c == "BLUE" ? "BlueLUT" : "";
  TYRNObject* target = *lut && mapLayer ? mapLayer->GetNamedChild(lut) : mapLayer;
  if (target) RunAction("LUTEditor", target);
}

// ================================================================ multi-histogram window

TYRNMultiHistPanel::TYRNMultiHistPanel(TYRNMapRasterLayer* l, int m)
    : TYRNObject(l, m == 1 ? "MultiHistogramsNorm" : "MultiHistogramsLUT"), mapLayer(l), mode(m) {
  RegisterOnce("TYRNMultiHistPanel");
  SetSerializable(0);
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(mapLayer);
  std::vector<const char*> ports;
  // Decides which channels are shown: a grey RGB layer has only its red image looked at, a
  // coloured one all three, and any other raster layer its single PCT image.
  if (rgb) {
    ports.push_back("RedImage");
    if (!rgb->IsGreyLayer()) {
      ports.push_back("GreenImage");
      ports.push_back("BlueImage");
    }
  } else {
    ports.push_back("PCTImage");
  }
  std::vector<const char*> used;
  for (const char* port : ports) {
    TYRNObject* image = nullptr;
    TYRNRasterLayer* raster = PortRaster(mapLayer, port, &image);
    // A port without a raster is left out altogether, so layers, images and used stay in step and
    // one index fits all three.
    if (!raster) continue;
    layers.push_back(raster);
    images.push_back(image);
    used.push_back(port);
  }
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Without a display the panel exists but has no window and no callbacks. Popup and Layout check
  // for this, and TYRNOpenHistograms then returns null.
  if (!display) return;
  window = new WUXWindow(
      display, MkName("MultiHist-%d", gMultiCounter++), wuxTitle,
      layers.size() > 1 ? "@MHis-MultiHistDisplay:Multi Histogram Display" : "@MHis-HistDisplay:Histogram Display",
      wuxEnd);
  AddCloseAndHelp(window, ControlCB, this);
  histArea = new WUXArea(window, "HistA", wuxEnd);
  static const char* const kColours[] = {"RED", "GREEN", "BLUE"};
  double largest = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string label = LayerLabel(layers[i]);
    auto* mini = new TYRNMiniHistogram(this, MkName("TYRNMiniHistogram%d", static_cast<int>(i) + 1), histArea,
                                       layers[i], label.c_str(), kMiniWidth, kMiniHeight, maxPercent, mode, used[i]);
    if (i > 0 || (rgb && !rgb->IsGreyLayer())) mini->SetBarColour(kColours[i]);
    if (i > 0) mini->GetArea()->Place(wuxTopAttach, miniatures.back()->GetArea(), wuxEnd);
    miniatures.push_back(mini);
    // All miniatures share one scale, that of the channel with the highest peak, so bar heights
    // can be compared between channels. With peaks of 3, 8 and 5 percent, all three are drawn for
    // 8 percent.
    largest = std::max(largest, mini->GetMaxPercent());
  }
  if (!miniatures.empty()) maxPercent = largest;
  if (maxPercent != 5.0)
    for (TYRNMiniHistogram* mini : miniatures) mini->SetMaxPercent(maxPercent);
  info = new WUXLabel(window, "InfoLabel", wuxText,
                      mode == 1 ? "@MHis-InfoMessageStats:Click on Histogram for Statistics or to Print."
                                : "@MHis-InfoMessageLUT:Click on Histogram to edit LUT",
                      wuxEnd);
  info->Place(wuxTopAttach, histArea, wuxEnd);
  percentArea = new WUXArea(window, "PercentA", wuxTitle, "@MHis-MaxPercent:Maximum Percent Shown", wuxEnd);
  percentArea->Place(wuxTopAttach, info, wuxEnd);
  percent = new REPSliderTextField(percentArea, 1, 100, 1, "PercentSTF", WUXResList(wuxEnd));
  // The slider holds whole numbers from 1 to 100, so the scale is rounded to the nearest: 7.4
  // shows as 7, and 0.2 would round to 0 and is raised to 1. The value is set before the callback
  // is attached, so the rounding does not travel back to the miniatures.
  percent->SetValue(std::max(1, static_cast<int>(maxPercent + 0.5)));
  percent->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  AddCallback(WRepaintEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WRecomputeEvent::Code, EventCB, EvNormal, nullptr, this);
  // The same event means different things by its sender. From the map layer it asks for a repaint;
  // from one of the images it says the image was re-bound, and the panel closes. EventCB tells
  // them apart by the source.
  mapLayer->AddCallback(LYRModifiedEvent::Code, EventCB, EvNormal, nullptr, this);
  mapLayer->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  for (TYRNObject* image : images)
    if (image) image->AddCallback(LYRModifiedEvent::Code, EventCB, EvImmediate, nullptr, this);
  for (TYRNRasterLayer* raster : layers)
    raster->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  Layout();
}

// Cuts every connection through which an event could still reach the panel. Close and the
// destructor both call it; emptying the lists and clearing the map layer at the end leaves the
// second call with nothing to visit, so it does not touch layers that have gone in the meantime.
void TYRNMultiHistPanel::Unhook() {
  for (XOMEventCallback handler : {EventCB, ControlCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (mapLayer) mapLayer->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  for (TYRNObject* image : images)
    if (image) image->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  for (TYRNRasterLayer* raster : layers) raster->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  images.clear();
  layers.clear();
  mapLayer = nullptr;
}

TYRNMultiHistPanel::~TYRNMultiHistPanel() {
  closing = 1;
  Unhook();
  // The list holds plain pointers, so clearing it deletes nothing. The miniatures were created
  // with this panel as their owner.
  miniatures.clear();
  ReleaseWindow(&window, this);
}

TYRNMiniHistogram* TYRNMultiHistPanel::GetMiniature(int index) const {
  return index >= 0 && index < GetMiniatureCount() ? miniatures[static_cast<size_t>(index)] : nullptr;
}

void TYRNMultiHistPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The flag is set before anything is torn down, since destroying the window can send events back
// into the callbacks, which return at once when they see it. The object must not be used after
// this call, which is why the callbacks end right behind it.
void TYRNMultiHistPanel::Close() {
  if (closing) return;
  closing = 1;
  Unhook();
  DestroyNow();
}

// Each miniature gets a fixed size and the areas' heights are added up with 4 pixels between them.
// Three areas of 182 pixels make 3 * 186 = 558. With no miniatures the area still keeps 10 pixels.
void TYRNMultiHistPanel::Layout() {
  if (!window || !histArea) return;
  int height = 0;
  for (TYRNMiniHistogram* mini : miniatures) {
    WUXArea* a = mini->GetArea();
    a->Resize(kMiniWidth + 8, kMiniHeight + 48);
    height += a->GetYSize() + kSpacing;
  }
  histArea->Resize(kMiniWidth + 16, std::max(height, 10));
  percentArea->Resize(kMiniWidth + 16, std::max(percentArea->GetYSize(), 56));
  percent->Resize(kMiniWidth, std::max(percent->GetYSize(), 28));
}

void TYRNMultiHistPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMultiHistPanel*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WRepaintEvent::Code || code == WRecomputeEvent::Code) {
    // Lets through only repaints and recomputes that the panel sent or was the target of. Each is
    // then sent anew to every miniature as its own target, which does the real work.
    if (event->GetTarget() != self && event->GetSource() != self) return;
    for (TYRNMiniHistogram* mini : self->miniatures)
      mini->SendEvent(code == WRepaintEvent::Code ? static_cast<XOMEvent*>(new WRepaintEvent(mini))
                                                  : static_cast<XOMEvent*>(new WRecomputeEvent(mini)));
    return;
  }
  if (code == LYRModifiedEvent::Code && event->GetSource() == self->mapLayer) {
    self->SendEvent(new WRepaintEvent(self));
    return;
  }
  // An image re-bound, a channel or the map layer gone: the miniatures
  // would show what is no longer there.
  self->Close();
}

void TYRNMultiHistPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMultiHistPanel*>(event->GetUserData());
  if (self->closing) return;
  if (event->GetCode() == WUXCloseRequestEvent::Code) return self->Close();
  if (event->GetCode() == WUXGeometryEvent::Code) return self->Layout();
  // The percentage control is made of several elements, so a change may come from the control
  // itself or from the slider inside it, and both are accepted.
  WUXElement* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (element == self->percent || (self->percent && element == static_cast<WUXElement*>(self->percent->GetSlider()))) {
    for (TYRNMiniHistogram* mini : self->miniatures) mini->SetMaxPercent(self->percent->GetValue());
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB"))
    self->Close();
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|Multi_Histogram_Panel");
}

// ================================================================ statistics window

void TYRNStatHistPanel::ValueRangeFor(double minimum, double maximum, int dataType, double* lo, double* hi) {
  *lo = minimum;
  *hi = maximum;
  // An image of one single value would give an axis of no width, so it is widened by 128 on both
  // sides: the value 100 becomes -28 to 228.
  if (minimum != maximum) return;
  *lo -= 128;
  *hi += 128;
  // For data type 1 the lower end is not allowed below zero, so the same example becomes 0 to 228.
  if (dataType == 1 && *lo < 0) *lo = 0;
}

TYRNStatHistPanel::TYRNStatHistPanel(TYRNRasterLayer* l) : TYRNObject(l, "HistogramStats"), layer(l) {
  RegisterOnce("TYRNStatHistPanel");
  SetSerializable(0);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, MkName("StatHist-%d", gStatCounter++), wuxTitle,
                         "@SHis-HistStat:Histogram with Statistics", wuxEnd);
  static const char* const kButtons[][2] = {{"CloseB", "@@Close"},
                                            {"PrintB", "@@Print"},
                                            {"ExportB", "@@Export"},
                                            {"ShowAllB", "@ShowAll:Show All"},
                                            {"HelpB", "@@Help"}};
  for (const auto& b : kButtons)
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, nullptr, this);
  graph = new YXTGraph(window, "HistGraph", WUXResList(wuxKeyFromList, wuxXSize, 500, wuxYSize, 350, wuxEnd));
  graph->AddCallback(YXTGraphExposeEvent::Code, DrawGraphCB, EvImmediate, nullptr, this);
  // Presses on the chart arrive at ControlCB like the buttons do, but are recognised by their
  // event code and passed on to ClickAt with the pixel position.
  graph->GetPixmap()->AddCallback(WUXButtonPressEvent::Code, ControlCB, EvImmediate, nullptr, this);

  statArea = new WUXArea(window, "StatArea", wuxTitle, "@@Statistics", wuxEnd);
  statArea->Place(wuxTopAttach, graph, wuxEnd);
  static const char* const kLabels[][2] = {{"NumberOfPixelsL", "@NumberOfPixelsL:Number of Pixels:"},
                                           {"MeanValueL", "@MeanValueL:Mean Value:"},
                                           {"MinValueL", "@MHis-MinValueL:Minimum Value:"},
                                           {"MedianValueL", "@MedianValueL:Median Value:"},
                                           {"StandardDeviationL", "@StandardDeviationL:Standard Deviation:"},
                                           {"MaxValL", "@MaxValL:Maximum Value:"}};
  // The six values form two columns of three rows, so entry 3 sits at x 254, y 26. The order of
  // the table must match the one in which Repaint fills values: pixel count, mean, minimum,
  // median, deviation, maximum.
  for (int i = 0; i < 6; ++i) {
    auto* label = new WUXLabel(statArea, kLabels[i][0], wuxText, kLabels[i][1], wuxEnd);
    values[i] = new WUXLabel(statArea, MkName("%sV", kLabels[i][0]), wuxText, "                ", wuxEnd);
    label->Move((i % 2) * 250 + 4, (i / 2) * 22 + 4);
    values[i]->Move((i % 2) * 250 + 140, (i / 2) * 22 + 4);
  }
  statArea->Resize(500, 76);
  // Builds one titled row with a minimum and a maximum field below the given element. The fields
  // are stored as 0 and 1 for the value axis, 2 and 3 for the count axis, and TypeRange and
  // ShowRangeFields rely on these numbers.
  const auto rangeArea = [&](const char* name, const char* title, WUXTextField** lo, WUXTextField** hi,
                             WUXElement* below) {
    auto* a = new WUXArea(window, name, wuxTitle, title, wuxEnd);
    a->Place(wuxTopAttach, below, wuxEnd);
    auto* minL = new WUXLabel(a, "MinL", wuxText, "@MinL:Min:", wuxEnd);
    *lo = new WUXTextField(a, "MinTF", wuxWidthInChars, 10, wuxEnd);
    auto* maxL = new WUXLabel(a, "MaxL", wuxText, "@MaxL:Max:", wuxEnd);
    *hi = new WUXTextField(a, "MaxTF", wuxWidthInChars, 10, wuxEnd);
    minL->Move(4, 6);
    (*lo)->Move(44, 4);
    maxL->Move(150, 6);
    (*hi)->Move(190, 4);
    for (WUXTextField* f : {*lo, *hi})
      f->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
    a->Resize(500, 40);
    return a;
  };
  greyArea = rangeArea("GreyArea", "@GrayLevelValues:Gray Level Values", &fields[0], &fields[1], statArea);
  countArea = rangeArea("CountLabel", "@@Count", &fields[2], &fields[3], greyArea);
  optionsArea = new WUXArea(window, "OptionsA", wuxTitle, "@@Options", wuxEnd);
  optionsArea->Place(wuxTopAttach, countArea, wuxEnd);
  aspect = new WUXCheckBox(optionsArea, "AspectCB", wuxText, "@SHis-aspect:Fix Aspect Ratio", wuxEnd);
  aspect->Move(4, 4);
  aspect->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  optionsArea->Resize(500, 36);
  AddCallback(WRepaintEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WRecomputeEvent::Code, EventCB, EvNormal, nullptr, this);
  if (TYRNTileLayer* t = layer->GetTileLayerRef()) {
    // The tile layer is remembered on its own because it can vanish before the raster layer does.
    // EventCB clears the pointer then, and the destructor unhooks only what is still there.
    tiles = t;
    tiles->AddCallback(JTileModifiedEvent::Code, EventCB, EvNormal, nullptr, this);
    tiles->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  layer->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
}

TYRNStatHistPanel::~TYRNStatHistPanel() {
  // Set first, so that events raised while the window is released find the panel closing and are
  // ignored.
  closing = 1;
  for (XOMEventCallback handler : {EventCB, ControlCB, DrawGraphCB, GeometryCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (histogram) histogram->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (tiles) tiles->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  if (layer) layer->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  ReleaseWindow(&window, this);
}

void TYRNStatHistPanel::Close() {
  if (closing) return;
  closing = 1;
  DestroyNow();
}

void TYRNStatHistPanel::Popup(int resize) {
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  if (!resize) return;
  // The client size at the first such opening is kept as the smallest size the window may take. It
  // is zero until then, and Layout enforces no limit as long as it is.
  if (!minWidth) {
    minWidth = window->GetClientXSize();
    minHeight = window->GetClientYSize();
  }
  Layout();
  // The constructor loads no histogram. This event is what first leads through EventCB and Bind to
  // Repaint, and it also refreshes a panel that was already open.
  SendEvent(new WRecomputeEvent(this));
}

void TYRNStatHistPanel::Layout() {
  if (!window || !graph) return;
  const int w = window->GetClientXSize(), h = window->GetClientYSize();
  // A window made too small is pushed back to the minimum in the direction that needs it, and
  // nothing is arranged in this pass. GeometryCB calls Layout again when the window reports its
  // new geometry.
  if (minWidth && (w < minWidth || h < minHeight)) {
    window->ResizeClientRegion(std::max(w, minWidth), std::max(h, minHeight));
    return;
  }
  // The chart takes what the window grew by; the areas keep their height.
  const int chartHeight = minHeight ? std::max(350, 350 + (h - minHeight)) : graph->GetYSize();
  // With a smallest height of 600 and a window now 700 high, the chart gets 350 + 100 = 450
  // pixels.
  graph->Resize(w, chartHeight);
  for (WUXArea* a : {statArea, greyArea, countArea, optionsArea}) a->Resize(w, a->GetYSize());
}

void TYRNStatHistPanel::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<TYRNStatHistPanel*>(event->GetUserData());
  if (!self->closing) self->Layout();
}

void TYRNStatHistPanel::Bind() {
  // Asks the layer for its current histogram each time instead of trusting the one held, as the
  // layer may hand out another object after its tiles have changed.
  TYRNHistogram* actual = layer ? layer->BuildActualHistogram() : nullptr;
  if (!actual) {
    // The previous histogram stays shown.
    SendEvent(new WRepaintEvent(this));
    return;
  }
  // Only a different object moves the destruction callback and refills the cached median, bin
  // limits and highest count. The value axis below is set in either case, which undoes limits
  // typed into the value fields.
  if (actual != histogram) {
    if (histogram) histogram->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    histogram = actual;
    binCount = histogram->GetBinCount();
    const TYRNHistoStats& stats = histogram->GetStatisticsRef(0, 0);
    median = histogram->GetMedian();
    firstBin = stats.firstNonEmptyBin;
    lastBin = stats.lastNonEmptyBin;
    largest = stats.maxCount;
    countMin = 0;
    histogram->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  ValueRangeFor(histogram->GetMinDataValue(), histogram->GetMaxDataValue(), layer->GetDataType(), &valueMin, &valueMax);
  SendEvent(new WRepaintEvent(this));
}

void TYRNStatHistPanel::Repaint() {
  if (!histogram || !graph) return;
  // Values of a layer with data type 4 are followed by an asterisk, those of other types by a
  // blank.
  const char marker = layer && layer->GetDataType() == 4 ? '*' : ' ';
  char text[80];
  std::snprintf(text, sizeof text, "%d %c", static_cast<int>(histogram->GetTotalPixelCount()), marker);
  values[0]->SetText(text, 0);
  const double shown[] = {histogram->GetMean(), histogram->GetMinDataValue(), median, histogram->GetStandardDeviation(),
                          histogram->GetMaxDataValue()};
  for (int i = 0; i < 5; ++i) {
    std::snprintf(text, sizeof text, "%g %c", shown[i], marker);
    values[i + 1]->SetText(text, 0);
  }
  const XOMRect plot = graph->GetPlotRect();
  const int plotHeight = std::max(1, plot.height);
  // Leaves about three pixels of room above the highest bar: a peak of 1000 on a plot 300 pixels
  // high gives an axis up to 1000 + 1000 / 300 * 3 = 1010. The plot height is at least 1, so the
  // division always works.
  countMax = static_cast<double>(largest) + static_cast<double>(largest) / plotHeight * 3;
  graph->SetXRange(valueMin, valueMax);
  graph->SetYRange(countMin, countMax);
  // Repaint sets only the texts and the axes. The bars are drawn in DrawGraphCB, which runs on the
  // graph's expose event.
  graph->Refresh(1);
}

void TYRNStatHistPanel::ShowRangeFields() {
  char text[64];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(countMin));
  fields[2]->SetText(text, 0);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(countMax));
  fields[3]->SetText(text, 0);
  std::snprintf(text, sizeof text, "%g", valueMin);
  fields[0]->SetText(text, 0);
  std::snprintf(text, sizeof text, "%g", valueMax);
  fields[1]->SetText(text, 0);
}

void TYRNStatHistPanel::DrawGraphCB(XOMEvent* event) {
  auto* self = static_cast<TYRNStatHistPanel*>(event->GetUserData());
  YXTGraph* graph = self->graph;
  // Reset before the early return, so the count is 0 whenever nothing was drawn.
  self->drawnBars = 0;
  if (self->closing || !graph || !self->histogram) return;
  const std::string label = LayerLabel(self->layer);
  graph->SetText(label.c_str(), 0);
  const XOMColor& back = graph->GetGraphBackground();
  // Bars are white on a pure black background and black on any other, so they stay visible if the
  // graph's background is set to black.
  const XOMColor bar =
      back.GetRed() == 0 && back.GetGreen() == 0 && back.GetBlue() == 0 ? XOMColor(255, 255, 255) : XOMColor(0, 0, 0);
  const XOMRect plot = graph->GetPlotRect();
  // Half the value width of one plot pixel, so each bar is one pixel wide and centred on its
  // value. A range of 0 to 255 over 510 pixels gives 0.25, and the bar for 100 runs from 99.75 to
  // 100.25.
  const double half = (self->valueMax - self->valueMin) / std::max(1, plot.width) / 2;
  const int64_t* counts = self->histogram->GetDataRef();
  // The loop stops at the last filled bin and also at the bin count, and does not start at all
  // without data, so the array is not read past its end.
  for (int bin = self->firstBin; counts && bin <= self->lastBin && bin < self->binCount; ++bin) {
    if (!counts[bin]) continue;
    const double value = self->histogram->BinToValue(bin);
    graph->DrawFillRect(value - half, self->countMin, value + half, static_cast<double>(counts[bin]), &bar);
    ++self->drawnBars;
  }
  // The fields are filled after drawing, so they show the limits the chart was really drawn with,
  // whether these came from the histogram or were typed.
  self->ShowRangeFields();
}

// Takes one typed limit and returns 1 if it was accepted. Text that is no number counts as 0, as
// atof gives it. A minimum must stay below its maximum: with a range of 10 to 200, typing 250 as
// the minimum is refused and the field goes back to 10.00000.
int TYRNStatHistPanel::TypeRange(int field, const char* text) {
  const double v = text ? std::atof(text) : 0;
  char shown[64];
  bool taken = false;
  switch (field) {
    case 0:
      taken = v < valueMax;
      if (taken) valueMin = v;
      std::snprintf(shown, sizeof shown, "%.5f", valueMin);
      break;
    case 1:
      taken = v > valueMin;
      if (taken) valueMax = v;
      std::snprintf(shown, sizeof shown, "%.5f", valueMax);
      break;
    case 2:
      taken = v >= 0 && v < countMax;
      if (taken) countMin = v;
      std::snprintf(shown, sizeof shown, "%d", static_cast<int>(countMin));
      break;
    default:
      taken = true;
      countMax = v;
      break;
  }
  if (!taken) {
    fields[field]->SetText(shown, 0);
    return 0;
  }
  // An accepted limit is applied straight to the graph without going through Repaint, which would
  // work out the upper count limit anew and overwrite a typed one.
  if (graph) {
    graph->SetXRange(valueMin, valueMax);
    graph->SetYRange(countMin, countMax);
    graph->Refresh(1);
  }
  return 1;
}

// Shows the count under the pointer in the title of the statistics area. A click outside the plot
// sets the title without a count and so removes the earlier one.
void TYRNStatHistPanel::ClickAt(int px, int py) {
  std::string title = "@MHis-StatsW-StatisticsTSpaced:Statistics ";
  const XOMRect plot = graph ? graph->GetPlotRect() : XOMRect();
  if (histogram && binCount > 0 && px >= plot.x && px <= plot.x + plot.width && py >= plot.y &&
      py <= plot.y + plot.height) {
    double x = px, y = py;
    graph->Pixmap2Graph(&x, &y);
    // A click on the border of the plot may map to a value beyond the histogram, so the bin is
    // held between 0 and the last one: with 256 bins, 300 becomes 255.
    const int bin = std::max(0, std::min(binCount - 1, histogram->ValueToBin(x)));
    char text[128];
    // The value shown is that of the bin and not the exact position clicked, so it belongs to the
    // count printed with it.
    std::snprintf(text, sizeof text, "- %d pixels at value %.2f", static_cast<int>(histogram->GetDataRef()[bin]),
                  histogram->BinToValue(bin));
    title += text;
  }
  statArea->SetText(title.c_str(), 0);
}

void TYRNStatHistPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNStatHistPanel*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WObjectDestroyEvent::Code) {
    // Losing the histogram is no reason to close: a recompute is queued and Bind fetches another.
    // Losing the tiles only drops the pointer. Losing the layer closes the panel, and its pointer
    // is cleared first so that the destructor does not call into it.
    if (event->GetSource() == self->histogram) {
      self->histogram = nullptr;
      self->SendEvent(new WRecomputeEvent(self));
    } else if (event->GetSource() == self->tiles) {
      self->tiles = nullptr;
    } else {
      self->layer = nullptr;
      self->Close();
    }
    return;
  }
  if (code == WRecomputeEvent::Code || code == JTileModifiedEvent::Code) {
    // Many tiles can change in a row, so recomputes still waiting are dropped; the Bind that
    // follows covers them.
    DestroyMatchingEvents(EvAny, WRecomputeEvent::Code, nullptr, nullptr, EventCB, self);
    self->Bind();
    return;
  }
  if (code == WRepaintEvent::Code) {
    self->Repaint();
    DestroyMatchingEvents(EvAny, WRepaintEvent::Code, nullptr, nullptr, EventCB, self);
  }
}

void TYRNStatHistPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNStatHistPanel*>(event->GetUserData());
  if (self->closing) return;
  if (event->GetCode() == WUXCloseRequestEvent::Code) return self->Close();
  WUXElement* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (event->GetCode() == WUXButtonPressEvent::Code) {
    auto* press = dynamic_cast<WUXButtonPressEvent*>(event);
    if (press) self->ClickAt(press->GetXPos(), press->GetYPos());
    return;
  }
  // The index of the field that sent the event is at the same time the number TypeRange uses to
  // choose the limit.
  for (int i = 0; i < 4; ++i)
    if (element == self->fields[i]) {
      self->TypeRange(i, self->fields[i]->GetText());
      return;
    }
  if (element == self->aspect) {
    self->graph->SetAspectRatio(self->aspect->GetPressed());
    self->graph->Refresh(1);
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB")) {
    self->Close();
  } else if (!std::strcmp(name, "ShowAllB")) {
    // Showing everything again needs no code of its own: the recompute leads to Bind, which sets
    // the value axis back to the full data range.
    self->SendEvent(new WRecomputeEvent(self));
  } else if (!std::strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Histogram_Statistics_Panel");
  } else if (!std::strcmp(name, "PrintB")) {
    WUXPixmap* pixmap = self->graph->GetPixmap();
    // GetImage hands over an image that the caller must delete, which is done once the print call
    // returns.
    if (WUXImage* image = self->graph->GetImage(WUXImageRGB, 0, 0, pixmap->GetXSize(), pixmap->GetYSize())) {
      PMIPrintWUXImage(image, pixmap->GetXSize(), pixmap->GetYSize());
      delete image;
    }
  } else if (!std::strcmp(name, "ExportB")) {
    // The export window's object is a child of this panel and is looked up by name, so pressing
    // the button again raises the one already open instead of creating another.
    auto* panel = dynamic_cast<TYRNExportPanel*>(self->GetNamedChild("ExportHistogram"));
    if (!panel) panel = new TYRNExportPanel(self, self->graph);
    panel->Popup();
  }
}

// ================================================================ export

namespace {
struct ExportFormatEntry {
  const char* extension;
  const char* mask;
};
// The order must be that of the entries in the format menu, as the menu's selection is used
// directly as the index. ExportName and Export also test for 0 and 3 by number.
const ExportFormatEntry kExportFormats[] = {{"zyq", "*.zyq"}, {"tif", "*.tif"}, {"bmp", "*.bmp"}, {"ps", "*.ps"}};
}  // namespace

TYRNExportPanel::TYRNExportPanel(TYRNStatHistPanel* owner, YXTGraph* g)
    : TYRNObject(owner, "ExportHistogram"), graph(g) {
  RegisterOnce("TYRNExportPanel");
  SetSerializable(0);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "ExportW", wuxTitle, "@SExp-title:Export Histogram", wuxEnd);
  window->AddActionButton("ExportB", wuxText, "@@Export", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          ControlCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          ControlCB, wuxCallbackData, this, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  // The suggested name and mask belong to the first format, which matches a menu standing on entry
  // 0.
  fileSel = new YXTFileSel(window, "ExportFS", wuxFileSelectorType, 1, YXTResFileName, "histogram.zyq", wuxFileMask,
                           "*.zyq", wuxEnd);
  auto* label = new WUXLabel(window, "FileFormatL", wuxText, "@FileFormatL:File Format:", wuxEnd);
  label->Place(wuxTopAttach, fileSel, wuxEnd);
  formatMenu =
      new WUXOptionMenu(window, "FileFormatOM", wuxTokenString, "@@ZYQDSK|@@TIFF|@@BMP|@@PostScript", wuxCallbackCode,
                        WUXValueChangedEvent::Code, wuxCallbackFunction, ControlCB, wuxCallbackData, this, wuxEnd);
  formatMenu->Place(wuxTopAttach, fileSel, wuxLeftAttach, label, wuxEnd);
}

TYRNExportPanel::~TYRNExportPanel() {
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, ControlCB, this);
  ReleaseWindow(&window, this);
}

void TYRNExportPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Adds an extension only for the first format and only if the last path part has no dot. Looking
// at that part alone matters for a path like "plots.v2/hist", which becomes "plots.v2/hist.zyq"
// although its directory has a dot. A name like "hist.tif" is kept as typed.
std::string TYRNExportPanel::ExportName(const std::string& typed, int entry) {
  if (entry != 0) return typed;
  const size_t slash = typed.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? typed : typed.substr(slash + 1);
  return base.find('.') == std::string::npos ? typed + ".zyq" : typed;
}

int TYRNExportPanel::Export() {
  if (!fileSel || !graph) return 0;
  const int entry = formatMenu ? formatMenu->GetSelection() : 0;
  const std::string name = ExportName(fileSel->GetFileName(), entry);
  const size_t slash = name.find_last_of("/\\");
  struct stat st;
  // The directory must exist before anything is written. A name without a slash means the current
  // directory and is not checked, nor is one whose only slash is the first character, since the
  // part before it would be empty.
  if (slash != std::string::npos && slash > 0 && !DKStat(name.substr(0, slash).c_str(), &st)) {
    Warn("@PrintPan-Msg01:Error | File", "@InvalidPathName:Invalid Path Name");
    return 0;
  }
  // A path that ends in its slash names no file. Without a slash, npos + 1 wraps round to 0, which
  // no longer equals the size once the name is known not to be empty.
  if (name.empty() || slash + 1 == name.size()) return 0;
  int exists = 0;
  {
    IMPFatalScope quiet(0);
    exists = DKCheck(name.c_str());
  }
  if (exists) {
    WUXDisplay* d = WUXDisplay::GetDefaultDisplay();
    // Only the first button counts as consent. Without a display nobody can be asked, and an
    // existing file is then left alone.
    const int yes = d && d->PopupDialog(YXTDialogQuestion, "@OverWriteConfirm:OverWrite Confirm",
                                        "@Export-FileExists:The specified file already exists.\nDo you wish to "
                                        "overwrite the file?.",
                                        "@@Yes|@@No", 2) == 1;
    if (!yes) return 0;
  }
  // Written beside the old file and put in its place afterwards, so that a
  // failed export leaves the file the person had.
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // The temporary name lies in the same directory, so putting it in place stays within one file
  // system. For process 42, "out/h.tif" is first written as "out/.export-42-h.tif". A file that
  // does not exist yet is written under its final name directly.
  const std::string temporary = exists ? dir + MkName(".export-%d-", static_cast<int>(getpid())) + base : name;
  // PostScript has its own writer. The other three formats share one, which is told the format by
  // a number chosen from the menu entry.
  const int written = entry == 3 ? graph->CreatePSFile(temporary.c_str())
                                 : graph->CreateZyqFile(temporary.c_str(), entry == 0   ? 3
                                                                           : entry == 1 ? 7
                                                                                        : 59);
  if (!written) {
    // Only a temporary file is removed after a failure, and only if the writer got as far as
    // creating it. The file the user already had was not touched.
    if (exists) {
      IMPFatalScope quiet(0);
      if (DKCheck(temporary.c_str())) DKDelete(temporary.c_str());
    }
    Warn("@@Warning", "@Export-Failed:The graph could not be written");
    return 0;
  }
  if (exists && !DKReplace(temporary.c_str(), name.c_str())) {
    IMPFatalScope quiet(0);
    DKDelete(temporary.c_str());
    return 0;
  }
  return 1;
}

void TYRNExportPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNExportPanel*>(event->GetUserData());
  if (event->GetCode() == WUXCloseRequestEvent::Code) return self->DestroyNow();
  WUXElement* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (element == self->formatMenu) {
    // The selection is held within the four entries of the table, so an unset or unexpected value
    // cannot read outside it.
    const int entry = std::max(0, std::min(3, self->formatMenu->GetSelection()));
    // Choosing a format also changes the name, so "histogram.zyq" becomes "histogram.tif" when the
    // second entry is picked. The new text is allocated by the call and freed by its holder at the
    // end of this block; a failed call leaves an empty name.
    HeapText renamed(IMPSetExtension(self->fileSel->GetFileName(), kExportFormats[entry].extension));
    self->fileSel->SetFileName(renamed ? renamed.get() : "", 0);
    self->fileSel->SetFileMask(kExportFormats[entry].mask);
    return;
  }
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "ExportB"))
    self->Export();
  else if (!std::strcmp(name, "CloseB"))
    self->DestroyNow();
}

// ================================================================ entries

char* TYRNOpenHistograms(TYRNObject* object, int lutMode) {
  auto* mapLayer = dynamic_cast<TYRNMapRasterLayer*>(object);
  if (!mapLayer) return nullptr;
  // The name has to be the one the panel's constructor gives for the same mode; otherwise each
  // call would open a further window. Note that the argument is turned round: a set lutMode
  // becomes panel mode 0, an unset one mode 1.
  const char* name = lutMode ? "MultiHistogramsLUT" : "MultiHistogramsNorm";
  auto* panel = dynamic_cast<TYRNMultiHistPanel*>(mapLayer->GetNamedChild(name));
  if (!panel) panel = new TYRNMultiHistPanel(mapLayer, lutMode ? 0 : 1);
  panel->Popup();
  WUXWindow* window = panel->GetWindow();
  // Returns the window's name, or null if the object is no map raster layer or the panel has no
  // window.
  return window && window->GetName() ? _HString(window->GetName()) : nullptr;
}

void TYRNOpenHistogramStats(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNRasterLayer*>(object);
  if (!layer) return;
  auto* panel = dynamic_cast<TYRNStatHistPanel*>(layer->GetNamedChild("HistogramStats"));
  if (!panel) panel = new TYRNStatHistPanel(layer);
  // The argument asks for the full opening: the layout is done and a recompute queued, so calling
  // this on a panel that is already open brings its figures up to date.
  panel->Popup(1);
}

void TYRNInstallHistogramPanels() {
  // Static because the hook registry is given a pointer to it, which must stay valid after this
  // function returns.
  static TYRNRasterToolHooks hooks{};
  // The hooks in force are fetched by setting none, copied, and completed only where an entry is
  // still empty, so handlers installed earlier by other code are kept. Calling this twice does no
  // harm: the second time the former hooks are this same object and are already filled.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.histograms) hooks.histograms = TYRNOpenHistograms;
  if (!hooks.histogramStats) hooks.histogramStats = TYRNOpenHistogramStats;
  if (!hooks.lutEditor) hooks.lutEditor = TYRNOpenLUTEditor;
  TYRNSetRasterToolHooks(&hooks);
}
