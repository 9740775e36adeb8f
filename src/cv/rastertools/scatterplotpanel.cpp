// The scatter plot panel around the scatter-plot graph, its single
// instance, and the viewer's openers of the profile and scatter panels.
#include "cv/rastertools/scatterplotpanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/scatterplotjt.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/profilepanels.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Builds and runs one window that plots two channels against each other, with menus for the
// channels and the mask, and labels for the regression and correlation. User actions arrive in
// ControlCB, which changes the plot directly, except for the mask: that choice is stored and a
// recompute event sent to the panel itself, which ends in ApplyMask. The plot's own recompute
// event brings the statistics up to date. Close undoes the callbacks before it destroys the panel,
// and it also runs when the object the panel was opened for is destroyed.
constexpr int kSpacing = 4;
// Set at the end of the constructor and cleared by Close and the destructor, both of which first
// check that it still points to their own panel.
TYRNScatterplotPanel* gPanel = nullptr;

// "@_EXP_NUM_:%s:%d" of the file's name shortened for display and the
// layer's number.
std::string ItemText(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNLayer*>(object);
  if (!layer) return "?";
  std::string shortened = layer->GetFilename() ? layer->GetFilename() : "";
  // If no glob or no abbreviated text comes back, the full file name stays. The text is released
  // with free and the glob with its own call.
  if (IMPGlob* glob = IMPFile2Glob(shortened.c_str(), 0)) {
    if (char* text = IMPAbbreviatePath(glob, 0, 14)) {
      shortened = text;
      std::free(text);
    }
    IMPDestroyGlob(glob);
  }
  char item[512];
  std::snprintf(item, sizeof item, "@_EXP_NUM_:%s:%d", shortened.c_str(), layer->GetIndex());
  return item;
}

// Entries are joined with "|". With a first entry such as "@@None" the layers start at menu index
// 1, which is why ChooseMask and ApplyMask subtract one.
std::string Items(const std::vector<TYRNObject*>& layers, const char* first) {
  std::string items = first ? first : "";
  for (TYRNObject* layer : layers) items += (items.empty() ? "" : "|") + ItemText(layer);
  return items;
}

}  // namespace

TYRNScatterplotPanel* TYRNScatterplotPanel::Current() { return gPanel; }

std::string TYRNScatterplotPanel::Equation(int valid, double slope, double intercept) {
  if (!valid) return "N/A";
  char text[96];
  // The sign is written by hand so that a negative intercept reads as a subtraction: slope 0.5 and
  // intercept -3.25 give "0.50x - 3.25". An intercept of exactly 0 is left out.
  if (intercept > 0)
    std::snprintf(text, sizeof text, "%.2fx + %.2f", slope, intercept);
  else if (intercept == 0)
    std::snprintf(text, sizeof text, "%.2fx", slope);
  else
    std::snprintf(text, sizeof text, "%.2fx - %.2f", slope, -intercept);
  return text;
}

TYRNScatterplotPanel::TYRNScatterplotPanel(TYRNObject* const* c, int channelCount, TYRNObject* const* m, int maskCount,
                                           TYRNObject* const* l, int lutCount, TYRNObject* o)
    : TYRNObject(o, "ScatterPanel"), object(o) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNScatterplotPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNScatterplotPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  // The pointers are copied, so the caller's arrays may go after the constructor; the layers
  // themselves are not copied and are used on every later choice. A null array counts as empty.
  for (int i = 0; c && i < channelCount; ++i) channels.push_back(c[i]);
  // Tells a null mask array from an empty one: only null greys out the mask menu below.
  haveMasks = m != nullptr;
  for (int i = 0; m && i < maskCount; ++i) masks.push_back(m[i]);
  for (int i = 0; l && i < lutCount; ++i) luts.push_back(l[i]);

  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ScatterW", wuxTitle, "@ScatterPlot:Scatter Plot", wuxEnd);
  plot = new YXTScatterPlotJT(window, "ScatterG", WUXResList(wuxKeyFromList, wuxXSize, 350, wuxYSize, 350, wuxEnd));
  plot->EnablePopupControl(3, 0);
  controls = new WUXArea(window, "ControlA", wuxTitle, "@@Controls", wuxTopAttach, plot, wuxEnd);
  const std::string channelItems = Items(channels, nullptr);
  auto* xLabel = new WUXLabel(controls, "XAxisL", wuxText, "@@X-Axis", wuxEnd);
  xMenu = new WUXOptionMenu(controls, "XChanOM", wuxTokenString, channelItems.c_str(), wuxEnd);
  xLut = new WUXCheckBox(controls, "XLutCB", wuxText, "@ApplyLUT:Apply LUT", wuxEnd);
  auto* yLabel = new WUXLabel(controls, "YAxisL", wuxText, "@@Y-Axis", wuxEnd);
  yMenu = new WUXOptionMenu(controls, "YChanOM", wuxTokenString, channelItems.c_str(), wuxEnd);
  yLut = new WUXCheckBox(controls, "YLutCB", wuxText, "@ApplyLUT:Apply LUT", wuxEnd);
  auto* maskLabel = new WUXLabel(controls, "MaskL", wuxText, "@@Mask", wuxEnd);
  const std::string maskItems = Items(masks, "@@None");
  maskMenu = new WUXOptionMenu(controls, "MaskOM", wuxTokenString, maskItems.c_str(), wuxEnd);
  auto* colourArea = new WUXArea(controls, "ColourA", wuxTitle, "@@Color", wuxEnd);
  colours = new WUXRadioManager(colourArea, "ColorRM", wuxTokenString, "@@Gray|@@Pseudo", wuxEnd);
  // Entry 1 is the pseudo colours, in step with the colour table given to the plot further down.
  colours->SetSelection(1, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, xLabel, wuxElement, xMenu, wuxElement, xLut, wuxElement,
                 colourArea, wuxElement, yLabel, wuxElement, yMenu, wuxElement, yLut, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, maskLabel, wuxElement, maskMenu, wuxEnd);
  if (!haveMasks) maskMenu->SetSensitive(0);
  if (luts.empty()) {
    xLut->SetSensitive(0);
    yLut->SetSensitive(0);
  }
  statistics = new WUXArea(window, "StatA", wuxTitle, "@@Statistics", wuxTopAttach, controls, wuxEnd);
  auto* linear = new WUXLabel(statistics, "LinearL", wuxText, "@LinearRegression:Linear Regression:", wuxEnd);
  equation = new WUXLabel(statistics, "LinearEquL", wuxText, "N/A", wuxEnd);
  auto* corr = new WUXLabel(statistics, "CorrelationL", wuxText, "@CorrelationCoef:Correlation Coefficient:", wuxEnd);
  correlation = new WUXLabel(statistics, "CorrelationNumL", wuxText, "N/A", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, linear, wuxElement, equation, wuxElement, corr, wuxElement,
                 correlation, wuxEnd);
  static const char* const kButtons[5][3] = {
      {"CloseB", "@@Close", "@ClosePanel:Close Panel"},
      {"HideControlsB", "@HideControls:Hide Controls", "@JTScPlot-ToggleControlsHint:Toggle Scatter plot Controls"},
      {"ShowAllB", "@ShowAll:Show All", "@ZommeScattPlotFullView:Zoom Scatter Plot to Full View"},
      {"GraphControlsB", "@GraphControls:Graph Controls", "@OpenGraphControls:Open Graph Controls"},
      {"HelpB", "@@Help", "@HelpForScatterPlot:Help For Scatter Plot"}};
  for (const auto& b : kButtons) {
    WUXElement* button =
        window->AddActionButton(b[0], wuxText, b[1], wuxHintText, b[2], wuxCallbackCode, WUXSelectEvent::Code,
                                wuxCallbackFunction, ControlCB, wuxCallbackData, this, wuxEnd);
    // Kept because ToggleControls changes this button's text with each switch.
    if (!std::strcmp(b[0], "HideControlsB")) toggleButton = button;
  }
  // Here and for the window's close request the panel is passed as user data, which ControlCB
  // reads. The callbacks registered after them pass it as the target, which the other handlers
  // read. Close has to remove both kinds.
  for (WUXElement* element :
       {static_cast<WUXElement*>(xMenu), static_cast<WUXElement*>(yMenu), static_cast<WUXElement*>(maskMenu),
        static_cast<WUXElement*>(xLut), static_cast<WUXElement*>(yLut), static_cast<WUXElement*>(colours)})
    element->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  plot->AddCallback(WRecomputeEvent::Code, PlotRecomputedCB, EvImmediate, this, nullptr);

  xIndex = 0;
  // The plot starts with the first channel against the second, or against itself when there is
  // only one.
  yIndex = channels.size() > 1 ? 1 : 0;
  yMenu->SetSelection(yIndex, 0, 0);
  plot->SetColorTable(YXTScatterPlotJT::PseudoColourTable());
  plot->SetLayers(dynamic_cast<TYRNRasterLayer*>(channels.empty() ? nullptr : channels[0]),
                  dynamic_cast<TYRNRasterLayer*>(channels.empty() ? nullptr : channels[static_cast<size_t>(yIndex)]));
  // Ties the panel's life to the object: its destruction leads to Close.
  if (object) object->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, nullptr);
  AddCallback(WRecomputeEvent::Code, RecomputeCB, EvNormal, this, nullptr);
  gPanel = this;
}

TYRNScatterplotPanel::~TYRNScatterplotPanel() {
  if (gPanel == this) gPanel = nullptr;
  // Close has already set both pointers to null, so these removals matter for a panel destroyed by
  // another route.
  if (object) object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (maskLayer) maskLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void TYRNScatterplotPanel::Popup() {
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The first showing fixes the smallest size the window may take. The full pair keeps it for
  // ToggleControls, which lowers the minimum while the controls are hidden. Until then a zero
  // minWidth keeps SizeRule from enforcing anything.
  if (!minWidth) {
    fullWidth = minWidth = window->GetClientXSize();
    fullHeight = minHeight = window->GetClientYSize();
  }
}

void TYRNScatterplotPanel::Close() {
  // The steps below can raise events that lead back here, so a second entry has to do nothing.
  if (closing) return;
  closing = 1;
  if (object) object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  object = nullptr;
  // The mask's map layer stays in the map; only the watch ends.
  if (maskLayer) maskLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  maskLayer = nullptr;
  // Two calls, since the panel is registered on the window once as user data and once as target.
  window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (window->IsShowing()) window->Popdown();
  // Close can be running inside a callback of this window or its button, so the window is deleted
  // later and not under its own event.
  window->RequestDeferredDelete();
  if (gPanel == this) gPanel = nullptr;
  // Must stay last: the panel is destroyed here and no member may be touched afterwards.
  DestroyNow();
}

void TYRNScatterplotPanel::ChooseX(int index) {
  if (index < 0 || index >= static_cast<int>(channels.size())) return;
  // Set before ApplyLUT, which reads it to find the table of the new channel.
  xIndex = index;
  // SetLayers takes both axes, so the Y layer in use is handed back unchanged.
  plot->SetLayers(dynamic_cast<TYRNRasterLayer*>(channels[static_cast<size_t>(index)]), plot->GetYLayer());
  if (xLut->GetPressed()) ApplyLUT(0, 1);
  plot->RefreshPlot();
}

void TYRNScatterplotPanel::ChooseY(int index) {
  if (index < 0 || index >= static_cast<int>(channels.size())) return;
  yIndex = index;
  plot->SetLayers(plot->GetXLayer(), dynamic_cast<TYRNRasterLayer*>(channels[static_cast<size_t>(index)]));
  if (yLut->GetPressed()) ApplyLUT(1, 1);
  plot->RefreshPlot();
}

void TYRNScatterplotPanel::ApplyLUT(int axis, int on) {
  const int index = axis == 0 ? xIndex : yIndex;
  // The tables belong to the first three channels only.
  TYRNObject* held = on && index < static_cast<int>(luts.size()) ? luts[static_cast<size_t>(index)] : nullptr;
  auto* layer = dynamic_cast<TYRNLUTLayer*>(held);
  // An entry may be a layer that holds a table or the table itself; anything else ends as null.
  TYRNLUT* table = layer ? layer->GetLUTRef() : dynamic_cast<TYRNLUT*>(held);
  // SetLUTs also takes both axes, so the other axis keeps the table it has.
  if (axis == 0)
    plot->SetLUTs(table, plot->GetYLUT());
  else
    plot->SetLUTs(plot->GetXLUT(), table);
  plot->RefreshPlot();
}

void TYRNScatterplotPanel::ChooseMask(int index) {
  // Stored before the map layer is exchanged, because ApplyMask later works from this index alone.
  // The plot is therefore masked even when there is no current map to show the mask in.
  maskIndex = index;
  if (index > 0 && index <= static_cast<int>(masks.size()))
    SetMaskLayer(new TYRNMapBitmapLayer(masks[static_cast<size_t>(index - 1)]));
  else
    SetMaskLayer(nullptr);
  SendEvent(new WRecomputeEvent(this));
}

// Replaces the mask shown in the map and takes over the new layer; null just removes the old one.
void TYRNScatterplotPanel::SetMaskLayer(TYRNMapBitmapLayer* layer) {
  if (TYRNMapBitmapLayer* previous = maskLayer) {
    // The member is cleared and the watch ended before the old layer is destroyed. Otherwise
    // MaskLayerGoneCB would take this for a removal from outside and reset the index just chosen
    // to 0.
    maskLayer = nullptr;
    previous->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (TYRNMap* map = previous->GetMap()) map->RemoveLayersOfSource(previous->GetLayerId());
    previous->ChangeParent(nullptr);
    previous->DestroyNow();
  }
  if (!layer) return;
  TYRNMap* map = ViewerCurrentMap();
  if (!map) {
    // Without a current map the new layer has no place to go, so it is destroyed here and not
    // leaked.
    layer->DestroyNow();
    return;
  }
  maskLayer = layer;
  layer->AddCallback(WObjectDestroyEvent::Code, MaskLayerGoneCB, EvImmediate, this, nullptr);
  map->AddLayer(layer, map->GetCurrentArea(), 1, 1, 1);
}

// Runs when something other than SetMaskLayer destroys the mask's map layer. The choice falls back
// to "None", and the event makes ApplyMask turn the plot's mask off.
void TYRNScatterplotPanel::MaskLayerGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNScatterplotPanel*>(event->GetTarget());
  // An event from a layer that is no longer the current one must not reset the choice.
  if (event->GetSource() != self->maskLayer) return;
  self->maskLayer = nullptr;
  self->maskIndex = 0;
  self->SendEvent(new WRecomputeEvent(self));
}

void TYRNScatterplotPanel::RecomputeCB(XOMEvent* event) {
  static_cast<TYRNScatterplotPanel*>(event->GetTarget())->ApplyMask();
}

void TYRNScatterplotPanel::ApplyMask() {
  // The menu is set from the index because the index can change without the menu, as when the map
  // layer goes.
  maskMenu->SetSelection(maskIndex, 0, 0);
  if (maskIndex > 0 && maskIndex <= static_cast<int>(masks.size())) {
    plot->SetMask(dynamic_cast<TYRNRasterLayer*>(masks[static_cast<size_t>(maskIndex - 1)]), maskValues, 1);
    plot->SetMaskOn(1);
  } else {
    plot->SetMaskOn(0);
  }
  plot->RefreshPlot();
}

void TYRNScatterplotPanel::PlotRecomputedCB(XOMEvent* event) {
  static_cast<TYRNScatterplotPanel*>(event->GetTarget())->UpdateStatistics();
}

void TYRNScatterplotPanel::UpdateStatistics() {
  equation->SetText(Equation(plot->IsRegressionValid(), plot->GetSlope(), plot->GetIntercept()).c_str(), 0);
  // The text stays "N/A" unless the plot reports a valid correlation.
  char text[32] = "N/A";
  if (plot->IsCorrelationValid()) std::snprintf(text, sizeof text, "%.2f", plot->GetCorrelation());
  correlation->SetText(text, 0);
}

void TYRNScatterplotPanel::ToggleControls() {
  WUXElement* button = toggleButton;
  if (!controlsHidden) {
    // The flag and the minimum change before the window is resized, since SizeRule reads both.
    // With the old minimum it would push the window back to its full size.
    controlsHidden = 1;
    minWidth = minHeight = 350;
    controls->SetVisible(0);
    statistics->SetVisible(0);
    // The window shrinks to the plot, so the plot keeps its size when the controls go.
    window->ResizeClientRegion(plot->GetXSize(), plot->GetYSize());
    if (button) button->SetText("@ShowControls:Show Controls", 0);
  } else {
    controlsHidden = 0;
    minWidth = fullWidth;
    minHeight = fullHeight;
    // The reverse of the sum in SizeRule: a plot 350 high with controls of 120 and statistics of
    // 50 needs 350 + 120 + 50 + 2 * 4 = 528, and SizeRule gets 350 back from it.
    window->ResizeClientRegion(plot->GetXSize(),
                               plot->GetYSize() + controls->GetYSize() + statistics->GetYSize() + 2 * kSpacing);
    if (button) button->SetText("@HideControls:Hide Controls", 0);
    controls->SetVisible(1);
    statistics->SetVisible(1);
  }
}

void TYRNScatterplotPanel::GeometryCB(XOMEvent* event) {
  static_cast<TYRNScatterplotPanel*>(event->GetTarget())->SizeRule();
}

void TYRNScatterplotPanel::SizeRule() {
  const int w = window->GetClientXSize(), h = window->GetClientYSize();
  if (minWidth && (w < minWidth || h < minHeight)) {
    // Only the side that is too small grows; the other keeps its size. The plot is not resized in
    // this pass, as the measured size no longer holds.
    window->ResizeClientRegion(std::max(w, minWidth), std::max(h, minHeight));
    return;
  }
  // The plot takes the height left by the two areas below it and the two gaps between the three.
  // If nothing is left, it keeps its former size.
  const int plotHeight = controlsHidden ? h : h - controls->GetYSize() - statistics->GetYSize() - 2 * kSpacing;
  if (plotHeight > 0) plot->Resize(w, plotHeight);
}

void TYRNScatterplotPanel::ObjectGoneCB(XOMEvent* event) {
  static_cast<TYRNScatterplotPanel*>(event->GetTarget())->Close();
}

void TYRNScatterplotPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNScatterplotPanel*>(event->GetUserData());
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  // The window itself is the source only for its close request. Close destroys the panel, so self
  // must not be used after it.
  if (element == self->window) {
    self->Close();
    return;
  }
  if (element == self->xMenu) return self->ChooseX(self->xMenu->GetSelection());
  if (element == self->yMenu) return self->ChooseY(self->yMenu->GetSelection());
  if (element == self->maskMenu) return self->ChooseMask(self->maskMenu->GetSelection());
  if (element == self->xLut) return self->ApplyLUT(0, self->xLut->GetPressed());
  if (element == self->yLut) return self->ApplyLUT(1, self->yLut->GetPressed());
  if (element == self->colours) {
    self->plot->SetColorTable(self->colours->GetSelection() == 0 ? YXTScatterPlotJT::GreyTable()
                                                                 : YXTScatterPlotJT::PseudoColourTable());
    // New colours change neither layers nor mask, so a plain Refresh follows and not RefreshPlot.
    self->plot->Refresh(0);
    return;
  }
  // The action buttons are told apart by name, since the panel keeps a pointer to only one of
  // them. A missing name becomes an empty string and matches none.
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB"))
    self->Close();
  else if (!std::strcmp(name, "HideControlsB"))
    self->ToggleControls();
  else if (!std::strcmp(name, "ShowAllB"))
    self->plot->ViewAll();
  else if (!std::strcmp(name, "GraphControlsB"))
    self->plot->OpenGraphControls(0);
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|Scatter_Plot_Panel");
}

void OpenScatterplotPanel(TYRNObject* const* channels, int channelCount, TYRNObject* const* masks, int maskCount,
                          TYRNObject* const* luts, int lutCount, TYRNObject* object) {
  TYRNScatterplotPanel* panel = gPanel;
  // The arguments count only when no panel is open. An open one is brought up again with the
  // channels, masks and tables it was built with.
  if (!panel) panel = new TYRNScatterplotPanel(channels, channelCount, masks, maskCount, luts, lutCount, object);
  panel->Popup();
  panel->GetPlot()->RefreshPlot();
}

void TYRNInstallProfileAndScatterPanels() {
  // Static because its address is handed over as the installed hooks and has to stay valid after
  // this function returns.
  static TYRNRasterToolHooks hooks{};
  // Passing null hands back the hooks set so far, which are copied before the completed set goes
  // in at the end.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  // Only empty entries are filled, so hooks installed earlier keep their place and a second call
  // changes nothing.
  if (!hooks.profile) hooks.profile = TYRNOpenProfile;
  if (!hooks.scatterPlot)
    hooks.scatterPlot = [](TYRNObject* const* channels, int channelCount, TYRNObject* const* luts, int lutCount,
                           TYRNObject* const* bitmaps, int bitmapCount, TYRNObject* layer) {
      // The hook receives the tables before the bitmaps, while the opener wants the masks first,
      // so the two pairs change places here.
      OpenScatterplotPanel(channels, channelCount, bitmaps, bitmapCount, luts, lutCount, layer);
    };
  TYRNSetRasterToolHooks(&hooks);
}
