// The thematic, bitmap, pseudo-colour and RGB layer panels: their tabs and help rows, the bitmap's colour menu
// with "More" and its undo on Cancel, the RGB panel's resampling menu and enhancement label, and their openers.
#include "cv/panels/rasterlayerpanels.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/xomstring.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/propertypages.h"
#include "cv/panels/zoomscaletab.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Builds the tabbed pages for four kinds of raster layer and writes the user's choices back to the
// layer. Each opener looks for its panel among the layer's named children and makes one only when
// none of the right class is there. A panel's BuildPages fills the tabs, registers their help
// topics and ends by watching tab selection. The shared Apply fixes the order of writing: the
// image-layer part, ApplyBeforeZoom (RGB resampling), the zoom page, ApplyAfterZoom (bitmap
// colour). Pointers to page elements are cleared in DestroyRespond, and later code tests them
// before use.
const char kZoomTitle[] = "@maplayer_Dis_Inzs:Display within Zoom Scale";
const char kZoomTopic[] = "Vezide_Rozezi|Display_within_zoom";
// Must stay equal to the "More" entry of the list below: OnColourMenuChanged and ApplyAfterZoom
// compare the menu's text with it to tell the entry from a colour name.
const char kMore[] = "More";
// Each entry but "More" is handed as it stands to TYRNSetLayerColourByName, so a new one has to be
// a name that XOMColor::SetByName accepts.
const char kColourList[] = "Red\nBlue\nCyan\nYellow\nWhite\nBlack\nMore";

// Resampling methods 1, 2 and 3, in the menu's order.
const char* const kResampleMethods[] = {"@NearestNeighbor:Nearest Neighbor",
                                        "@BilinearInterpolation:Bilinear Interpolation",
                                        "@CubicConvolution:Cubic Convolution"};

// Its openMore is null. As it stands in when nothing is installed, gColourPanel is never null and
// callers need to test openMore alone.
const TYRNLayerColourPanelHooks kNoColourPanel{};
// Points at the installer's own table, not at a copy, so that table has to live as long as it is
// installed.
const TYRNLayerColourPanelHooks* gColourPanel = &kNoColourPanel;

// The panel of the class that is the layer's child of that name, or a new
// one kept there; shown either way.
template <class Panel, class Make>
Panel* OpenUnder(TYRNMapLayer* layer, const char* childName, Make make) {
  // Without a layer there is nothing to keep the panel under, so none is made.
  if (!layer) return nullptr;
  // The cast also gives null for a child of that name but another class; a new panel is then made
  // as if there were no child.
  auto* panel = dynamic_cast<Panel*>(layer->GetNamedChild(childName));
  if (!panel) {
    // Runs only when no panel was found: an open panel keeps the parent and title it was made
    // with, whatever this call passes.
    panel = make();
    PANKeepUnder(panel, layer, childName);
  }
  panel->Popup();
  return panel;
}

}  // namespace

// ------------------------------------------------------ layer colour

const TYRNLayerColourPanelHooks* TYRNSetLayerColourPanelHooks(const TYRNLayerColourPanelHooks* hooks) {
  const TYRNLayerColourPanelHooks* former = gColourPanel == &kNoColourPanel ? nullptr : gColourPanel;
  gColourPanel = hooks ? hooks : &kNoColourPanel;
  return former;
}

int TYRNLayerColourPanelAvailable() { return gColourPanel->openMore != nullptr; }

int TYRNOpenMoreLayerColour(TYRNMapLayer* layer, WUXParent* parent) {
  // A null layer also answers 0, before the hook is reached; the parent is passed on unchecked.
  if (!layer || !gColourPanel->openMore) return 0;
  gColourPanel->openMore(layer, parent);
  return 1;
}

int TYRNSetLayerColourByName(TYRNMapLayer* layer, const char* name) {
  XOMColor named;
  // The name is parsed before the layer is touched, so a text that names no colour leaves the
  // layer's colour as it was.
  if (!layer || !name || !named.SetByName(name)) return 0;
  TYRNColor colour(nullptr, nullptr, &named);
  layer->SetColor(&colour, 1, 1);
  return 1;
}

// ------------------------------------------------------ shared

TYRNZoomedImageLayerPropertiesPanel::TYRNZoomedImageLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                         const char* title, const char* helpTopic)
    : TYRNMapImageLayerPropertiesPanel(layer, parent, title, 0, helpTopic) {
  mcRegisterTYRNClass("TYRNZoomedImageLayerPropertiesPanel", "TYRNMapImageLayerPropertiesPanel", nullptr);
}

void TYRNZoomedImageLayerPropertiesPanel::DestroyRespond() {
  // Cleared before the base class tears down, so that an Apply arriving later skips the zoom page.
  zoomTab = nullptr;
  TYRNMapImageLayerPropertiesPanel::DestroyRespond();
}

void TYRNZoomedImageLayerPropertiesPanel::BuildZoomTab() {
  if (!GetLayer() || !GetTabs()) return;
  // The same title constant labels the tab and keys its help row on the next line; the two have to
  // agree for the row to belong to this tab.
  zoomTab = new TYRNDisinzsTab(this, GetLayer(), "Display within Zoom Scale", kZoomTitle, "AccessTabFromLayer");
  AddTopic(kZoomTitle, kZoomTopic);
}

void TYRNZoomedImageLayerPropertiesPanel::AddTopic(const char* tabLabel, const char* topic) {
  // GetClassName is virtual, so the row is filed under the concrete panel's name. This holds when
  // called from BuildPages; from this class's constructor the call would still give this class's
  // name.
  AddHelpTopic(GetClassName(), tabLabel, topic);
}

void TYRNZoomedImageLayerPropertiesPanel::WatchTabsForHelp() {
  // The class name travels as the callback's client data. It is a string literal and so outlives
  // the panel; the cast only suits the parameter's type, and nothing may write through it.
  if (GetTabs())
    GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabHelpCB, EvImmediate, this, const_cast<char*>(GetClassName()));
}

void TYRNZoomedImageLayerPropertiesPanel::Apply() {
  TYRNMapImageLayerPropertiesPanel::Apply();
  ApplyBeforeZoom();
  // Only an answer of 0 counts as a refusal. It keeps the panel open but does not stop the
  // sequence: ApplyAfterZoom still runs, so a bitmap layer gets its colour even when the zoom
  // scales were refused.
  if (zoomTab && zoomTab->Apply() == 0) SetCloseOnOk(0);
  ApplyAfterZoom();
}

// ------------------------------------------------------ thematic

TYRNMapThematicLayerPropertiesPanel::TYRNMapThematicLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                         const char* title, TYRNObject*)
    : TYRNZoomedImageLayerPropertiesPanel(layer, parent, title, "Vezide_Rozezi|ThematicLayer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNMapThematicLayerPropertiesPanel", "TYRNMapLayerPropertiesPanel", nullptr);
}

void TYRNMapThematicLayerPropertiesPanel::BuildPages() {
  BuildGeneralTab();
  AddTopic("@@General", "Vezide_Rozezi|ThematicLayer_Properties_Panel");
  new TYRNDisplayOptionTab(this, "DisplayTabA", "@@Display");
  BuildZoomTab();
  WatchTabsForHelp();
}

// ------------------------------------------------------ pseudo-colour

TYRNMapPCTLayerPropertiesPanel::TYRNMapPCTLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                               const char* title, TYRNObject*)
    : TYRNZoomedImageLayerPropertiesPanel(layer, parent, title, "Vezide_Rozezi|PCTLayer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNMapPCTLayerPropertiesPanel", "TYRNMapImageLayerPropertiesPanel", nullptr);
}

void TYRNMapPCTLayerPropertiesPanel::BuildPages() {
  BuildGeneralTab();
  AddTopic("@@General", "Vezide_Rozezi|PCTLayer_Properties_Panel");
  // The bar-separated names given to the source tab also end its help topic on the next line, so a
  // change to one needs the same change in the other.
  new TYRNMLPSourceTab(this, "Imagery", "@maplayer_source_image:Source Image", "PCTImage|PCT");
  AddTopic("@maplayer_source_image:Source Image", "Vezide_Rozezi|PCTLayer_Properties_Panel|PCTImage|PCT");
  new TYRNDisplayOptionTab(this, "DisplayTabA", "@@Display");
  AddTopic("@@Display", "Vezide_Rozezi|PCTLayer_Properties_Panel|Display");
  BuildZoomTab();
  WatchTabsForHelp();
}

// ------------------------------------------------------ bitmap

TYRNMapBitmapLayerPropertiesPanel::TYRNMapBitmapLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                     const char* title, TYRNObject*)
    : TYRNZoomedImageLayerPropertiesPanel(layer, parent, title, "Vezide_Rozezi|Bitmap_Layer_Properties_Panel") {
  mcRegisterTYRNClass("TYRNMapBitmapLayerPropertiesPanel", "TYRNMapLayerPropertiesPanel", nullptr);
}

// The saved colour is the panel's own copy. DestroyRespond leaves it alone, so it is freed here;
// it is null when "More" was never chosen.
TYRNMapBitmapLayerPropertiesPanel::~TYRNMapBitmapLayerPropertiesPanel() { delete savedColour; }

void TYRNMapBitmapLayerPropertiesPanel::DestroyRespond() {
  colourMenu = nullptr;
  TYRNZoomedImageLayerPropertiesPanel::DestroyRespond();
}

std::string TYRNMapBitmapLayerPropertiesPanel::CurrentColourName(const TYRNMapLayer* layer) {
  TYRNColor* colour = layer ? layer->GetColor() : nullptr;
  // A null layer and a layer without a colour give the same looked-up text.
  if (!colour) return NLSLookup("@@None");
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  // The name is looked up from the red, green and blue values alone, through a fresh XOMColor.
  XOMColor plain;
  plain.SetRGB(r, g, b);
  const XOMString name = plain.GetName();
  // The characters are copied into the returned string before the local name object goes.
  return static_cast<const char*>(name);
}

void TYRNMapBitmapLayerPropertiesPanel::BuildPages() {
  BuildGeneralTab();
  AddTopic("@@General", "Vezide_Rozezi|Bitmap_Layer_Properties_Panel");
  BuildImageryTab();
  AddTopic("@maplayer_source_images:Source Images", "Vezide_Rozezi|Bitmap_Layer_Properties_Panel_Imagery");
  new TYRNDisplayOptionTab(this, "DisplayTabA", "@@Display");
  AddTopic("@@Display", "Vezide_Rozezi|Bitmap_Layer_Properties_Panel|Display");
  BuildZoomTab();
  WatchTabsForHelp();
  // The text is sure to be in the list, because BuildImageryTab added the current colour when it
  // was missing. The menu is still null if that tab could not be built.
  if (colourMenu) colourMenu->SetText(CurrentColourName(GetLayer()).c_str(), 0);
}

void TYRNMapBitmapLayerPropertiesPanel::BuildImageryTab() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer || !GetTabs()) return;
  const std::string current = CurrentColourName(layer);
  StringList colours = BufferToStringList(kColourList);
  // A current colour outside the fixed seven entries is added behind "More": a layer without a
  // colour, for instance, gets the text for "None" as an eighth entry. The result must be
  // assigned, as it is the list to go on with.
  if (FindEntryInStringList(colours, current.c_str()) < 0) colours = AddStringToList(colours, current.c_str());

  TYRNMapLayerPort* image = layer->FindPort("BitmapImage");
  // A missing port or file name gives one empty entry, so the menu still has a row.
  StringList files = AddStringToList(nullptr, image && image->GetFileName() ? image->GetFileName() : "");
  char segment[64];
  // The index is padded to three places: 4 becomes two blanks, "4" and the bracketed type text. A
  // long translation is cut to fit the buffer.
  std::snprintf(segment, sizeof segment, "%3d [%s]", image ? image->GetLayerIndex() : 0, NLSLookup("@@BIT"));
  StringList segments = AddStringToList(nullptr, segment);

  auto* page = new WUXArea(GetTabs(), "Imagery", wuxText, "@maplayer_source_images:Source Images", wuxEnd);
  auto* frame = new WUXArea(page, "BitmapImage", wuxTitle, "@BitmapImage:Bitmap Image", wuxFrame, 1, wuxEnd);
  auto* fileLabel = new WUXLabel(frame, "FileL", wuxText, "@FileL:File:", wuxEnd);
  // This menu and the segment menu hold a single entry and get no callback; they show the source
  // and change nothing.
  auto* fileMenu = new WUXOptionMenu(frame, "FileOM", wuxStringList, files, wuxEnd);
  auto* layerLabel = new WUXLabel(frame, "LayerL", wuxText, "@maplayer_source_segment:Segment Number:", wuxEnd);
  auto* layerMenu = new WUXOptionMenu(frame, "LayerOM", wuxStringList, segments, wuxEnd);
  auto* colourLabel = new WUXLabel(frame, "ColorL", wuxText, "@ColorL:Color:", wuxEnd);
  colourMenu = new WUXOptionMenu(frame, "ColorOM", wuxStringList, colours, wuxEnd);
  colourMenu->AddCallback(WUXValueChangedEvent::Code, ColourMenuCB, EvImmediate, this, layer);
  PANArrangeColumns(2, {fileLabel, fileMenu, layerLabel, layerMenu, colourLabel, colourMenu});
  // The lists are this method's to free. The early return above comes before any of them is made.
  DestroyStringList(colours);
  DestroyStringList(files);
  DestroyStringList(segments);
}

void TYRNMapBitmapLayerPropertiesPanel::ColourMenuCB(XOMEvent* event) {
  static_cast<TYRNMapBitmapLayerPropertiesPanel*>(event->GetTarget())->OnColourMenuChanged();
}

void TYRNMapBitmapLayerPropertiesPanel::OnColourMenuChanged() {
  TYRNMapLayer* layer = GetLayer();
  const char* text = colourMenu ? colourMenu->GetText() : nullptr;
  // A plain colour changes nothing yet; it waits in the menu until ApplyAfterZoom. Only "More"
  // acts at once.
  if (!layer || !text || strcasecmp(text, kMore) != 0) return;
  // The colour from before the first "More" is what Cancel gives back,
  // however often the user picks again.
  if (!savedColour && layer->GetColor()) savedColour = new TYRNColor(nullptr, nullptr, layer->GetColor());
  TYRNOpenMoreLayerColour(layer, GetWindow());
}

void TYRNMapBitmapLayerPropertiesPanel::ApplyAfterZoom() {
  const char* text = colourMenu ? colourMenu->GetText() : nullptr;
  // With "More" showing, the picker has already set the layer's colour, so nothing is written over
  // it. A text that names no colour, such as an empty one, is ignored by the callee.
  if (text && strcasecmp(text, kMore) != 0) TYRNSetLayerColourByName(GetLayer(), text);
}

void TYRNMapBitmapLayerPropertiesPanel::Cancel() {
  // Comes before Popdown, because a panel kept by PANKeepUnder is destroyed when its window pops
  // down; nothing here may use members after that call.
  if (savedColour && GetLayer()) GetLayer()->SetColor(savedColour, 1, 1);
  Popdown();
}

// ------------------------------------------------------ RGB and grey

TYRNMapRGBLayerPropertiesPanel::TYRNMapRGBLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                               const char* title, TYRNObject*, const char* helpTopic)
    : TYRNZoomedImageLayerPropertiesPanel(layer, parent, title, helpTopic),
      rgbLayer(dynamic_cast<TYRNMapRGBLayer*>(layer)) {
  // The cast above leaves rgbLayer null for a layer of another class. The pages are still built,
  // with no resampling method preselected and the enhancement shown as "None".
  mcRegisterTYRNClass("TYRNMapRGBLayerPropertiesPanel", "TYRNMapLayerPropertiesPanel", nullptr);
}

// Repeats the call made in DestroyRespond for a panel deleted without it; the second call finds
// watchedMap null and does nothing.
TYRNMapRGBLayerPropertiesPanel::~TYRNMapRGBLayerPropertiesPanel() { StopWatchingMap(); }

void TYRNMapRGBLayerPropertiesPanel::DestroyRespond() {
  StopWatchingMap();
  rgbLayer = nullptr;
  resampleMenu = nullptr;
  enhancementLabel = nullptr;
  TYRNZoomedImageLayerPropertiesPanel::DestroyRespond();
}

void TYRNMapRGBLayerPropertiesPanel::StopWatchingMap() {
  // Names the same event, function and target as the AddCallback in BuildResampleRows; without the
  // removal the map would go on calling a panel that is gone.
  if (watchedMap)
    watchedMap->RemoveCallback(JEnhancementMapChangeEvent::Code, EnhancementChangedCB, EvAny, this, nullptr);
  watchedMap = nullptr;
}

void TYRNMapRGBLayerPropertiesPanel::BuildPages() {
  const int grey = rgbLayer && rgbLayer->IsGreyLayer();
  const std::string panel =
      grey ? "Vezide_Rozezi|GreyscaleLayer_Properties_Panel" : "Vezide_Rozezi|RGBLayer_Properties_Panel";
  // A grey layer shows only the red image and red table; an RGB layer shows all three.
  const char* images = grey ? "RedImage" : "RedImage|GreenImage|BlueImage";
  const char* luts = grey ? "RedLUT" : "RedLUT|GreenLUT|BlueLUT";
  BuildGeneralTab();
  // Has to follow BuildGeneralTab, whose page it looks up to add its rows.
  BuildResampleRows();
  AddTopic("@@General", panel.c_str());
  new TYRNMLPSourceTab(this, "Imagery", "@maplayer_source_images:Source Images", images);
  // For an RGB layer this gives
  // "Vezide_Rozezi|RGBLayer_Properties_Panel|RedImage|GreenImage|BlueImage".
  AddTopic("@maplayer_source_images:Source Images", (panel + "|" + images).c_str());
  new TYRNMLPSourceTab(this, "LUTs", "@maplayer_source_luts:Source LUTs", luts);
  AddTopic("@maplayer_source_luts:Source LUTs", (panel + "|" + luts).c_str());
  new TYRNDisplayOptionTab(this, "DisplayTabA", "@@Display");
  // The grey layer's topic is spelt so in the help files.
  AddTopic("@@Display", grey ? "Vezide_Rozezi|GreyScaleLayer_Properties_Panel|Display" : (panel + "|Display").c_str());
  BuildZoomTab();
  WatchTabsForHelp();
}

void TYRNMapRGBLayerPropertiesPanel::BuildResampleRows() {
  auto* general = dynamic_cast<WUXParent*>(FindPage("GeneralA"));
  if (!general) return;
  const int count = general->GetNumChildren();
  // Read before the new areas are added; afterwards the last child would be the resampling area
  // itself, placed below itself.
  WUXElement* last = count > 0 ? general->GetChildren()[count - 1] : nullptr;

  StringList methods = nullptr;
  for (const char* method : kResampleMethods) methods = AddStringToList(methods, NLSLookup(method));
  auto* resample = new WUXArea(general, "ResampleA", wuxEnd);
  if (last) resample->Place(wuxTopAttach, last);
  auto* resampleLabel =
      new WUXLabel(resample, "ResampleL", wuxText, "@maplayer_resample_method:Resample Method:", wuxEnd);
  resampleMenu = new WUXOptionMenu(resample, "ResampleOM", wuxStringList, methods, wuxEnd);
  DestroyStringList(methods);
  PANArrangeColumns(2, {resampleLabel, resampleMenu});
  const int method = rgbLayer ? rgbLayer->GetResampleMethod() : 0;
  // Methods count from 1 and menu entries from 0, so method 2 selects entry 1. A value outside 1
  // to 3, such as the 0 used without an RGB layer, leaves the menu's selection untouched.
  if (method >= 1 && method <= 3) resampleMenu->SetSelection(method - 1, 0, 0);

  auto* enhancement = new WUXArea(general, "EnhanA", wuxEnd);
  enhancement->Place(wuxTopAttach, resample);
  auto* enhancementTitle =
      new WUXLabel(enhancement, "EnhanL", wuxText, "@Enhancement_method:Layer Enhancement: ", wuxEnd);
  enhancementLabel = new WUXLabel(enhancement, "EnhancementL", wuxText, std::string(30, ' ').c_str(), wuxEnd);
  PANArrangeColumns(2, {enhancementTitle, enhancementLabel});
  UpdateEnhancementLabel();
  // Any earlier watch is dropped before the pointer is overwritten, or its callback could no
  // longer be removed.
  StopWatchingMap();
  if ((watchedMap = rgbLayer ? rgbLayer->GetMap() : nullptr))
    watchedMap->AddCallback(JEnhancementMapChangeEvent::Code, EnhancementChangedCB, EvLow, this, nullptr);
}

// The answers are literals, still in lookup-key form, so the caller frees nothing. The kinds have
// gaps: 6 to 9 and 12 fall to the empty text.
const char* TYRNMapRGBLayerPropertiesPanel::EnhancementText(int kind) {
  switch (kind) {
    case 1:
      return "@@None";
    case 2:
      return "@@Linear";
    case 3:
      return "@@Equalization";
    case 4:
      return "@@Root";
    case 5:
      return "@@Infrequency";
    case 10:
      return "@CustomMetadata:Custom - Metadata";
    case 11:
      return "@@Adaptive";
    case 13:
      return "@@Custom";
    default:
      return "";
  }
}

void TYRNMapRGBLayerPropertiesPanel::UpdateEnhancementLabel() {
  if (!enhancementLabel) return;
  // Without an RGB layer kind 1 is used, which reads "None".
  const int kind = rgbLayer ? rgbLayer->GetEnhancementKind() : 1;
  enhancementLabel->SetText(EnhancementText(kind), 0);
}

void TYRNMapRGBLayerPropertiesPanel::EnhancementChangedCB(XOMEvent* event) {
  static_cast<TYRNMapRGBLayerPropertiesPanel*>(event->GetTarget())->UpdateEnhancementLabel();
}

void TYRNMapRGBLayerPropertiesPanel::ApplyBeforeZoom() {
  if (!rgbLayer || !resampleMenu) return;
  const int chosen = resampleMenu->GetSelection();
  // Entry 2 stands for method 3, and the layer is written only when that differs from its present
  // method. A negative index, meaning no entry, fails the range test and keeps the method.
  if (chosen >= 0 && chosen <= 2 && chosen + 1 != rgbLayer->GetResampleMethod())
    rgbLayer->SetResampleMethod(chosen + 1);
}

// ------------------------------------------------------ openers

TYRNMapThematicLayerPropertiesPanel* OpenThematicLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                      const char* title, TYRNObject* editor) {
  // Each kind has its own child name, so one layer can hold a panel of each kind at once. The
  // lambda runs, if at all, before OpenUnder returns, while the parameters it captures by
  // reference still exist.
  return OpenUnder<TYRNMapThematicLayerPropertiesPanel>(layer, "MapThematicLayerPropertiesPanel", [&] {
    return new TYRNMapThematicLayerPropertiesPanel(layer, parent, title, editor);
  });
}

TYRNMapBitmapLayerPropertiesPanel* OpenBitmapLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                  const char* title, TYRNObject* editor) {
  return OpenUnder<TYRNMapBitmapLayerPropertiesPanel>(layer, "MapBitmapLayerPropertiesPanel", [&] {
    return new TYRNMapBitmapLayerPropertiesPanel(layer, parent, title, editor);
  });
}

TYRNMapPCTLayerPropertiesPanel* OpenPCTLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title,
                                                            TYRNObject* editor) {
  return OpenUnder<TYRNMapPCTLayerPropertiesPanel>(layer, "MapPCTLayerPropertiesPanel", [&] {
    return new TYRNMapPCTLayerPropertiesPanel(layer, parent, title, editor);
  });
}

TYRNMapRGBLayerPropertiesPanel* OpenRGBLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title,
                                                            TYRNObject* editor, const char* helpTopic) {
  // The help topic matters only when a panel is made; one already open keeps the topic it was
  // built with.
  return OpenUnder<TYRNMapRGBLayerPropertiesPanel>(layer, "MapRGBLayerPropertiesPanel", [&] {
    return new TYRNMapRGBLayerPropertiesPanel(layer, parent, title, editor, helpTopic);
  });
}
