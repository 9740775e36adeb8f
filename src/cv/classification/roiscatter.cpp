// The hyperspectral scatter window: its controls, the lookup tables of the
// RGB slot, the bitmap mask and its map layer, the regression read-out and
// the regions' means and ellipses.
#include "cv/classification/roiscatter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/roieditpanel.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/scatterplotjt.h"
#include "cv/classification/session.h"
#include "cv/classification/sigobject.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/scatterplotpanel.h"
#include "gearkit/wuevents.h"
#include "spekra/hyroi.h"
#include "spekra/hystats.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Both Close and the destructor clear this, so that OpenROIScatter makes a new window afterwards.
ROIScatter* gROIScatter = nullptr;
// Each point is an x and a y, so an array for the ellipse holds 400 doubles.
const int kEllipsePoints = 200;
// Any value: with a bitmap mask a pixel counts where its bit is set.
const int kMaskValue = 62;

// Null when there is no editor or its parent is of another type; callers have to test for it.
TYRNMetaLayer* MetaLayerOf(ROIEditPanel* editor) {
  return editor ? dynamic_cast<TYRNMetaLayer*>(editor->GetParent()) : nullptr;
}

}  // namespace

std::string TYRNShortFileName(const char* fileName) {
  std::string shortened = fileName ? fileName : "";
  // If the name cannot be turned into a glob or abbreviated, the full name is returned. The
  // abbreviated text is heap memory that has to be released here, after it has been copied.
  if (IMPGlob* glob = IMPFile2Glob(shortened.c_str(), 0)) {
    if (char* text = IMPAbbreviatePath(glob, 0, 14)) {
      shortened = text;
      std::free(text);
    }
    IMPDestroyGlob(glob);
  }
  return shortened;
}

// The bands are indices into the statistics, not channel numbers of the file, and `points` needs
// room for 2 * count doubles. With statistics missing, the array is left as it was.
void GenerateROIEllipse(const HYBandStats* stats, int xBand, int yBand, int count, double* points) {
  if (!stats || !stats->pMean || !stats->pCov || !points) return;
  double** cov = stats->pCov->me;
  // The limit is a squared distance: three sigma gives 3 * 3 = 9.
  GenerateEllipse(stats->pMean->ve[xBand], stats->pMean->ve[yBand], cov[xBand][xBand], cov[xBand][yBand],
                  cov[yBand][yBand], 9.0, count, points);
}

ROIScatter* ROIScatter::Current() { return gROIScatter; }

ROIScatter* OpenROIScatter(TYRNSession* session, ROIEditPanel* editor) {
  if (!session) return nullptr;
  // The session and editor are taken only when the window is made; a later call shows the existing
  // one with those it already has.
  if (!gROIScatter) gROIScatter = new ROIScatter(session, editor);
  ROIScatter* scatter = gROIScatter;
  scatter->Show();
  // BuildWindow leaves the window null when there is no display, for instance. The shared pointer
  // is cleared before the object goes, so that Current never returns a destroyed one.
  if (!scatter->GetWindow()) {
    gROIScatter = nullptr;
    scatter->DestroyNow();
    return nullptr;
  }
  // Show only builds and lays out the window; the matrix is computed here.
  if (scatter->GetPlot()) scatter->GetPlot()->RefreshPlot();
  return scatter;
}

ROIScatter::ROIScatter(TYRNSession* s, ROIEditPanel* e) : JTClassifyScatter(s), editor(e) {
  mcRegisterTYRNClass("ROIScatter", "TYRNObject", nullptr);
  dataSet = editor ? editor->GetDataSet() : nullptr;
  if (TYRNMetaLayer* meta = MetaLayerOf(editor)) rgbSlot = meta->FindMapLayer("RGB Slot");
  if (rgbSlot) {
    // A change of the RGB layer leads to fresh tables in RGBSlotCB. The destroy event is handled
    // at once, because ForgetRGBSlot still calls the layer to remove the callbacks.
    rgbSlot->AddCallback(LYRModifiedEvent::Code, RGBSlotCB, EvNormal, this, nullptr);
    rgbSlot->AddCallback(WObjectDestroyEvent::Code, RGBSlotCB, EvImmediate, this, nullptr);
  }
  CollectRGBLUTs();
}

ROIScatter::~ROIScatter() {
  // The test matters: after Close has cleared the pointer, a new window may hold it by the time
  // this one is destroyed.
  if (gROIScatter == this) gROIScatter = nullptr;
  // Events still waiting for one of these handlers would otherwise reach an object that no longer
  // exists.
  for (XOMEventCallback handler : {ControlCB, RecomputeCB, RefreshScatterplotCB, RGBSlotCB, MaskDestroyedCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, this, handler, nullptr);
  ForgetRGBSlot();
  SetMaskLayer(nullptr);
  luts.Empty();
  maskEntries.Empty();
}

// Clears the pointer after removing the callbacks, so Close and the destructor can both call it;
// the second call does nothing.
void ROIScatter::ForgetRGBSlot() {
  if (rgbSlot) rgbSlot->RemoveCallback(-1, RGBSlotCB, EvAny, this, nullptr);
  rgbSlot = nullptr;
}

void ROIScatter::CollectRGBLUTs() {
  // Taken afresh each time: the RGB layer may have swapped its tables.
  luts.Empty();
  // The order counts: ApplyLUTs picks a table by menu position, so with all three present position
  // 0 gets the red one, 1 the green and 2 the blue.
  for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT"}) {
    TYRNMapLayerPort* port = rgbSlot ? rgbSlot->FindPort(name) : nullptr;
    auto* layer = port ? dynamic_cast<TYRNLUTLayer*>(port->GetObject()) : nullptr;
    if (TYRNLUT* lut = layer ? layer->GetLUTRef() : nullptr) luts.Add(lut);
  }
}

// ---------------------------------------------------------------- window

void ROIScatter::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display || built) return;
  // Set before the frame is made, so a failed attempt is not repeated by the next Show.
  built = 1;
  BuildFrame("ROIScatterW", "@ROIScPlot-ScatterPlot:Hyperspectral Scatter Plot");
  if (!window) return;
  controlArea = new WUXArea(window, "ControlA", wuxTitle, "Control Area", wuxXSize, 380, wuxYSize, 160, wuxEnd);
  FILE* fp = session ? session->GetFile() : nullptr;
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  std::string items;
  std::vector<int> channels;
  // Builds the menu text and the channel numbers side by side, so that a menu position is also an
  // index into `channels`. Channels 1, 2 and 5 give the text "1|2|5", and position 2 means channel
  // 5.
  for (TYRNLayer* image = file ? file->GetLayerRef(2, -1) : nullptr; image; image = file->GetNextLayerRef(image)) {
    channels.push_back(image->GetIndex());
    items += std::string(items.empty() ? "" : "|") + MkName("%d", image->GetIndex());
  }
  if (channels.empty()) items = "No input channels";
  auto* channelArea = new WUXArea(controlArea, "ChannelControlArea", wuxEnd);
  new WUXLabel(channelArea, "XChanL", wuxText, "@@X-Axis", wuxEnd);
  xMenu = new WUXOptionMenu(channelArea, "XChanOM", wuxTokenString, items.c_str(), wuxEnd);
  xLut = new WUXCheckBox(channelArea, "XLutCB", wuxText, "@ApplyLUT:Apply LUT", wuxEnd);
  new WUXLabel(channelArea, "YChanL", wuxText, "@@Y-Axis", wuxEnd);
  yMenu = new WUXOptionMenu(channelArea, "YChanOM", wuxTokenString, items.c_str(), wuxEnd);
  yLut = new WUXCheckBox(channelArea, "YLutCB", wuxText, "@ApplyLUT:Apply LUT", wuxEnd);
  // The plot starts with the first two channels. With a single channel both axes show it, and with
  // none both are 0.
  xChannel = channels.empty() ? 0 : channels[0];
  yChannel = channels.size() > 1 ? channels[1] : xChannel;
  // The menu starts at its first entry, so it is moved to agree with yChannel.
  if (channels.size() > 1) yMenu->SetSelection(1, 0, 0);
  // The check boxes use ControlCB, which finds its object through the event's target; the channel
  // menus pass the object as the last argument to EventCB instead.
  for (WUXOptionMenu* menu : {xMenu, yMenu}) menu->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, nullptr, this);
  for (WUXCheckBox* box : {xLut, yLut}) box->AddCallback(WUXSelectEvent::Code, ControlCB, EvNormal, this, nullptr);

  std::string masks = "@@None";
  const std::string shortName = TYRNShortFileName(fp ? fp2filename(fp) : nullptr);
  for (TYRNLayer* bitmap = file ? file->GetLayerRef(101, -1) : nullptr; bitmap;
       bitmap = file->GetNextLayerRef(bitmap)) {
    // Entry i of this array is menu position i + 1, because "None" takes position 0. ChooseMask
    // and its followers therefore subtract 1 from the index.
    maskEntries.Add(bitmap);
    char item[512];
    std::snprintf(item, sizeof item, "|@_EXP_NUM_:%s:%d", shortName.c_str(), bitmap->GetIndex());
    masks += item;
  }
  auto* maskArea = new WUXArea(controlArea, "MaskArea", wuxEnd);
  new WUXLabel(maskArea, "MaskL", wuxText, "@@Mask", wuxEnd);
  maskMenu = new WUXOptionMenu(maskArea, "MaskOM", wuxTokenString, masks.c_str(), wuxEnd);
  maskMenu->AddCallback(WUXSelectEvent::Code, ControlCB, EvNormal, this, nullptr);

  auto* colourArea = new WUXArea(controlArea, "ColorA", wuxTitle, "@@Color", wuxEnd);
  BuildColourAndSample(colourArea);
  auto* statistics = new WUXArea(controlArea, "StatA", wuxTitle, "@@Statistics", wuxEnd);
  new WUXLabel(statistics, "LinearL", wuxText, "@LinearRegression:Linear Regression:", wuxEnd);
  equation = new WUXLabel(statistics, "LinearEquL", wuxText, " ", wuxEnd);
  new WUXLabel(statistics, "CorrelationL", wuxText, "@CorrelationCoef:Correlation Coefficient:", wuxEnd);
  correlation = new WUXLabel(statistics, "CorrelationNumL", wuxText, " ", wuxEnd);
  BuildClassTable();

  Subscribe();
  plot->SetStatisticsOn(1);
  // Two listeners for the same event code, told apart by their sender. The plot sends it at the
  // end of ComputeMatrix, and RecomputeCB then updates the read-out; this object sends it when the
  // mask changes, and RefreshScatterplotCB then recomputes the plot.
  plot->AddCallback(WRecomputeEvent::Code, RecomputeCB, EvUrgent, this, nullptr);
  AddCallback(WRecomputeEvent::Code, RefreshScatterplotCB, EvNormal, this, nullptr);
  SetChannels(xChannel, yChannel);
  plot->SetLUTs(nullptr, nullptr);
  plot->SetMaskOn(0);
  plot->SetRegionMode(0);
}

void ROIScatter::Show() {
  BuildWindow();
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  Layout();
  // Measured after Layout, so the laid-out size becomes both the current and the smallest size.
  shownWidth = minimumWidth = window->GetClientXSize();
  shownHeight = minimumHeight = window->GetClientYSize();
  hiddenWidth = hiddenHeight = 350;
}

void ROIScatter::UpdateTitles() {
  if (!plot) return;
  const char* name = session && session->GetFile() ? fp2filename(session->GetFile()) : nullptr;
  title = MkName("%s: Channel %d versus Channel %d", TYRNShortFileName(name).c_str(), xChannel, yChannel);
  plot->SetText(title.c_str(), 0);
  plot->SetXAxisTitle(MkName("Channel %d", xChannel));
  plot->SetYAxisTitle(MkName("Channel %d", yChannel));
  plot->SetLegendTitle("Scale");
}

// ---------------------------------------------------------------- sample

void ROIScatter::SampleModeChanged() {
  // Without the radio control the mode stays as BuildWindow set it, which is the whole image.
  if (!plot || !sampleRadio) return;
  if (sampleRadio->GetSelection() == 0) {
    plot->SetRegionMode(0);
    plot->RefreshPlot();
  } else {
    // UpdateClasses hands over the areas of the selected classes before it refreshes, so the plot
    // is computed once with the mode and the areas both in place.
    plot->SetRegionMode(1);
    UpdateClasses(1);
  }
}

// With `refresh` 0 the plot gets the new areas but its picture stays until somebody refreshes it.
void ROIScatter::UpdateClasses(int refresh) {
  if (!plot || !classTable) return;
  XOMArray highlighted, areas;
  classTable->GetSelectedClasses(&highlighted);
  std::vector<int> values;
  FILE* fp = session ? session->GetFile() : nullptr;
  for (int i = 0; i < highlighted.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(highlighted[i]);
    MiniBitmap* bitmap = c ? c->GetTrainingAreas() : nullptr;
    if (!bitmap) continue;
    // The plot reads only the areas' bits, not the training channel, so they have to be filled
    // before they are handed over. Areas filled earlier are skipped by Fill.
    if (fp) bitmap->Fill(fp, session->GetTrainingChannel());
    areas.Add(bitmap);
    values.push_back(c->GetValue());
  }
  highlighted.Empty();
  plot->SetAreas(&areas, values.data(), static_cast<int>(values.size()));
  areas.Empty();
  if (refresh) plot->RefreshPlot();
}

void ROIScatter::ClassSelectionChanged() {
  // When the selection becomes empty, the plot keeps the areas it had.
  if (classTable && classTable->GetFirstSelectedClass()) UpdateClasses(1);
}

// ---------------------------------------------------------------- tables and mask

void ROIScatter::ApplyLUTs() {
  if (!plot) return;
  CollectRGBLUTs();
  auto tableFor = [this](WUXCheckBox* box, WUXOptionMenu* menu) -> TYRNLUT* {
    // Null tells the plot to use the scaled value as it is, without a table.
    if (!box || !box->GetPressed() || !menu) return nullptr;
    const int position = menu->GetSelection();
    // The table follows the menu position, not the channel number. With three tables, the fourth
    // entry (position 3) and those after it get none.
    return position >= 0 && position < luts.GetCount() ? static_cast<TYRNLUT*>(luts[position]) : nullptr;
  };
  plot->SetLUTs(tableFor(xLut, xMenu), tableFor(yLut, yMenu));
}

void ROIScatter::ChooseMask(int index) {
  // An index out of range counts as "None". It is stored before SetMaskLayer runs, which relies on
  // MaskDestroyedCB not being called for the old layer.
  maskIndex = index > 0 && index <= maskEntries.GetCount() ? index : 0;
  TYRNMapBitmapLayer* layer = nullptr;
  if (maskIndex > 0) layer = new TYRNMapBitmapLayer(static_cast<TYRNObject*>(maskEntries[maskIndex - 1]));
  SetMaskLayer(layer);
  // The plot is not touched here; RefreshScatterplotCB answers the event, sets the mask from
  // maskIndex and refreshes.
  SendEvent(new WRecomputeEvent);
}

void ROIScatter::SetMaskLayer(TYRNMapBitmapLayer* layer) {
  if (maskLayer && maskLayer != layer) {
    // The order is needed: with the pointer cleared and the callback removed first, destroying the
    // old layer does not run MaskDestroyedCB, which would reset the maskIndex that ChooseMask has
    // just set.
    TYRNMapBitmapLayer* going = maskLayer;
    maskLayer = nullptr;
    going->RemoveCallback(-1, MaskDestroyedCB, EvAny, this, nullptr);
    going->ChangeParent(nullptr);
    going->DestroyNow();
  }
  maskLayer = layer;
  if (!layer) return;
  // Covers a layer destroyed by someone else, for instance through the map: the mask is then
  // dropped as well.
  layer->AddCallback(WObjectDestroyEvent::Code, MaskDestroyedCB, EvImmediate, this, nullptr);
  TKVApp* app = GetTKVApp();
  auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
  TYRNMetaLayer* meta = MetaLayerOf(editor);
  // Shown with the editor's layers, under their meta layer.
  TYRNMap* map =
      meta && meta->GetMap() ? meta->GetMap() : dynamic_cast<TYRNMap*>(project ? project->GetCurrentMap() : nullptr);
  // The meta layer's own area comes first, then the current area of the map. If either the map or
  // the area is missing, the layer exists but is not shown.
  TYRNMapArea* area = meta && meta->GetArea() ? meta->GetArea() : (map ? map->GetCurrentArea() : nullptr);
  if (map && area) map->AddLayer(layer, area, 0, 1, 0);
  layer->SetName("Bitmap Mask");
  // Without a named meta layer there is no group to enter the mask into, and the layer stays on
  // its own.
  if (!meta || !meta->GetNameRef()) return;
  layer->SetMetaLayerName(meta->GetNameRef(), "Bitmap Mask");
  StringList old = meta->GetChannelNames();
  if (!old) return;
  // The names are put together afresh: the mask, plus the training channel and the RGB slot if the
  // old list had them. Other names of the old list are not carried over.
  HeapList names(AddStringToList(nullptr, "Bitmap Mask"));
  for (const char* slot : {"Training Channel", "RGB Slot"})
    if (IsInStringList(old, slot)) names.reset(AddStringToList(names.release(), slot));
  meta->SetChannelNames(names.get());
}

// ---------------------------------------------------------------- drawing

void ROIScatter::ShowReadout() {
  // The controls are missing until BuildWindow has run. The validity flags have to be consulted,
  // because ComputeMatrix leaves the old slope and correlation in place when it cannot compute new
  // ones.
  if (!plot || !equation || !correlation) return;
  equation->SetText(
      TYRNScatterplotPanel::Equation(plot->IsRegressionValid(), plot->GetSlope(), plot->GetIntercept()).c_str(), 0);
  correlation->SetText(plot->IsCorrelationValid() ? MkName("%.2f", plot->GetCorrelation()) : "N/A", 0);
}

void ROIScatter::DrawGraph() {
  if (!plot || !classList || !window) return;
  // Both counters describe the latest drawing only.
  meansDrawn = regionEllipsesDrawn = 0;
  FILE* fp = session ? session->GetFile() : nullptr;
  const int channels[2] = {xChannel, yChannel};
  // Without a file or a data set the loop ends at once, and only the counters change.
  for (int i = 0; fp && dataSet && i < classList->GetClassCount(); ++i) {
    TYRNClassInfo* c = classList->GetClass(i);
    MiniBitmap* bitmap = c ? c->GetTrainingAreas() : nullptr;
    TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
    if (!bitmap || bitmap->GetAreaCount() == 0 || !sig) continue;
    // Tested before the fill and the statistics, which read from the file, so classes with nothing
    // to show cost little.
    if (!sig->IsROIMeanShown() && !sig->IsROIEllipseShown()) continue;
    bitmap->Fill(fp, session->GetTrainingChannel());
    HYROI* roi = bitmap->GetConsolidatedROI();
    if (!roi) continue;
    // Works on the consolidated region, which belongs to this function, so the bits of the
    // training areas themselves stay as they are.
    if (maskIndex > 0) ApplyMaskSegment(fp, roi, static_cast<TYRNLayer*>(maskEntries[maskIndex - 1])->GetIndex());
    // Zeroed, because the release below runs even when the condition stops before any statistics
    // are computed; the pointers must then be null.
    HYBandStats stats{};
    // The statistics of the two plotted channels: bands 0 and 1.
    if (dataSet->ChanToBand(xChannel) >= 0 && dataSet->ChanToBand(yChannel) >= 0 &&
        dataSet->ComputeBandStats(roi, channels, xChannel == yChannel ? 1 : 2, &stats) == 0 && stats.pMean) {
      // The statistics hold just the requested channels. Channels 4 and 7 become bands 0 and 1;
      // channel 4 on both axes is requested once and is band 0 for both.
      const int xBand = 0, yBand = xChannel == yChannel ? 0 : 1;
      const XOMColor colour = c->GetColor();
      if (sig->IsROIMeanShown()) {
        plot->DrawCross(stats.pMean->ve[xBand], stats.pMean->ve[yBand], &colour, 7);
        ++meansDrawn;
      }
      if (sig->IsROIEllipseShown() && stats.pCov) {
        std::vector<double> points(2 * kEllipsePoints);
        GenerateROIEllipse(&stats, xBand, yBand, kEllipsePoints, points.data());
        plot->DrawLineArray(points.data(), kEllipsePoints, &colour);
        // Closes the curve by joining the first point, elements 0 and 1, to the last, elements 398
        // and 399.
        plot->DrawLine(points[0], points[1], points[2 * kEllipsePoints - 2], points[2 * kEllipsePoints - 1], &colour,
                       0);
        ++regionEllipsesDrawn;
      }
    }
    // Reached whether or not anything was drawn, so each region obtained in the loop is released
    // in the same pass.
    HYFreeMembsBandStats(&stats);
    HYFreeROI(roi);
  }
}

void ROIScatter::Close() {
  if (closing) return;
  // The callbacks go first, so that taking down the mask and the window does not set off another
  // recomputation. Clearing the shared pointer lets a new window open before this object is
  // destroyed.
  RemoveCallback(-1, RefreshScatterplotCB, EvAny, this, nullptr);
  if (plot) plot->RemoveCallback(-1, RecomputeCB, EvAny, this, nullptr);
  ForgetRGBSlot();
  if (gROIScatter == this) gROIScatter = nullptr;
  SetMaskLayer(nullptr);
  JTClassifyScatter::Close();
}

// ---------------------------------------------------------------- handlers

void ROIScatter::ControlCB(XOMEvent* event) {
  auto* self = static_cast<ROIScatter*>(event->GetTarget());
  XOMEvObject* source = event->GetSource();
  if (source == self->maskMenu) {
    // ChooseMask leads to a refresh through its event, so the direct one below is left to the
    // check boxes.
    self->ChooseMask(self->maskMenu->GetSelection());
    return;
  }
  self->ApplyLUTs();
  if (self->plot) self->plot->RefreshPlot();
}

void ROIScatter::RecomputeCB(XOMEvent* event) { static_cast<ROIScatter*>(event->GetTarget())->ShowReadout(); }

void ROIScatter::RefreshScatterplotCB(XOMEvent* event) {
  auto* self = static_cast<ROIScatter*>(event->GetTarget());
  if (!self->plot) return;
  // Needed when the mask was dropped by MaskDestroyedCB and not by the user: maskIndex is then 0
  // and the menu has to go back to "None".
  if (self->maskMenu) self->maskMenu->SetSelection(self->maskIndex, 0, 0);
  if (self->maskIndex > 0) {
    auto* segment = dynamic_cast<TYRNRasterLayer*>(static_cast<TYRNObject*>(self->maskEntries[self->maskIndex - 1]));
    // The plot keeps the address of the value, not a copy, so it has to be a constant that
    // outlives the plot.
    self->plot->SetMask(segment, &kMaskValue, 1);
    self->plot->SetMaskOn(1);
  } else {
    self->plot->SetMaskOn(0);
  }
  self->plot->RefreshPlot();
}

void ROIScatter::RGBSlotCB(XOMEvent* event) {
  auto* self = static_cast<ROIScatter*>(event->GetTarget());
  // The tables came from this layer, so the list is emptied along with the pointer, and no new
  // tables are looked up.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->ForgetRGBSlot();
    self->luts.Empty();
    return;
  }
  // A table swapped in the RGB layer is the one the plot uses from now.
  self->ApplyLUTs();
  if (self->plot) self->plot->RefreshPlot();
}

void ROIScatter::MaskDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<ROIScatter*>(event->GetTarget());
  // The layer is already on its way out, so the pointer is only dropped; SetMaskLayer would try to
  // destroy it again. The menu and the plot follow when the event is handled.
  self->maskLayer = nullptr;
  self->maskIndex = 0;
  self->SendEvent(new WRecomputeEvent);
}
