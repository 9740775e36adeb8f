// The new raster, bitmap and vector layer windows: the georeferencing choice, the pixel and output sizes, the
// temporary file and its filling, the unique default names, and the new map layer made the active object.
#include "cv/panels/newlayerpanels.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/dialogbuttons.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxthelp.h"

namespace {

// These codes travel as the buttons' user data and come back in ButtonCB.
enum Button { kOk, kCancel, kHelp };

// The largest number the raster panel passes here, a negative 32-bit limit, takes 47 characters
// with its sign, 39 digits, point and six decimals, so it fits. Anything longer would be cut, not
// overrun the array.
std::string Format(double value) {
  char text[64];
  snprintf(text, sizeof text, "%f", value);
  return text;
}

// A missing element, missing text and text that does not begin with a number all count as 0.
double NumberOf(const WUXElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? std::atof(text) : 0.0;
}

// Every map layer of the area, in child order.
std::vector<TYRNMapLayer*> LayersOf(const TYRNObject* parent) {
  std::vector<TYRNMapLayer*> layers;
  // A layer comes before the layers beneath it, and the walk also goes below children that are not
  // layers themselves. A null parent gives an empty list.
  for (int i = 0; parent && i < parent->GetChildCount(); ++i) {
    TYRNObject* child = parent->GetChild(i);
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(child)) layers.push_back(layer);
    for (TYRNMapLayer* below : LayersOf(child)) layers.push_back(below);
  }
  return layers;
}

FMFileManager* FilesOf(TYRNMapArea* area) {
  // The files are those of the current project, whichever area is passed. Without a project the
  // result is null, so callers have to test it.
  TYRNProject* project = TYRNGetCurrentProject();
  (void)area;
  return project ? project->GetFileManager() : nullptr;
}

TYRNMap* MapOf(TYRNMapArea* area) { return area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr; }

const char* const kNewLayerNoSize = "@NewLayerNoSize:the output size holds no pixel";
const char* const kNewLayerNoFile = "@NewLayerNoFile:no temporary file could be made";
const char* const kNewLayerNoLayer = "@NewLayerNoLayer:no layer could be made in the new file";

// A layer that could not be made is not left unexplained: the user reads
// why in the message centre, and the temporary file made for it goes, as
// nothing will ever show or save it.
void GiveUp(FMFileManager* files, int fileId, const char* step) {
  // The library's own error text wins over the general one in step. That is why the Create methods
  // reset the error number before they make a file: an older error would otherwise be given as the
  // reason. The text is also fetched before CloseFile runs, which could set another error.
  const char* reason = IMPErrno() != 0 && IMPErrString() && *IMPErrString() ? IMPErrString() : NLSLookup(step);
  PostMessageF("@NewLayerNotMade:The new layer could not be made: %s", reason);
  if (files && fileId >= 0) files->CloseFile(fileId, 1);
}

}  // namespace

std::string MakeUniqueLayerName(const TYRNMap* map, const char* base) {
  // The base is translated first, so names are compared in the language the user sees, without
  // regard to case. With "New RGB Layer" and "New RGB Layer(4)" on the map the result is "New RGB
  // Layer(5)"; gaps in the numbering are not filled.
  const std::string name = NLSLookup(base ? base : "");
  const size_t n = name.size();
  int largest = 0, plain = 0;
  for (TYRNMapLayer* layer : LayersOf(map)) {
    const char* description = layer->GetDescription();
    if (!description) continue;
    // A description that continues with "(" is read for its number. Another one that merely begins
    // with the name, such as "New RGB Layer East", counts as the plain name being taken, and the
    // next layer gets "(2)".
    if (strlen(description) > n && strncasecmp(description, (name + "(").c_str(), n + 1) == 0)
      largest = std::max(largest, std::atoi(description + n + 1));
    else if (strncasecmp(description, name.c_str(), n) == 0)
      plain = 1;
  }
  char text[512];
  if (largest > 0) {
    snprintf(text, sizeof text, "%s(%d)", name.c_str(), largest + 1);
    return text;
  }
  if (plain) {
    snprintf(text, sizeof text, "%s(2)", name.c_str());
    return text;
  }
  return name;
}

// =================================================================== common panel

NewLayerPanel::NewLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title,
                             const char* help)
    : WUXWindow(parent, name, WUXResList(wuxKeyFromList, wuxTitle, title, wuxEnd)), area(area), help(help ? help : "") {
  AddOkCancelHelpButtons(this, ButtonCB, this, kOk, kCancel, kHelp);
  // Closing is what ends the panel. OK and Cancel only pop it down, and the popdown event leads to
  // ClosedCB, which destroys it, so a pointer to the panel must not be kept past its closing.
  AddCallback(WUXPopdownEvent::Code, ClosedCB, EvLow, this, nullptr);
  auto* section = new WUXArea(this, "JTNewLyr_GeoRefArea", wuxTitle, "@@Georeferencing", wuxEnd);
  auto* optionArea = new WUXArea(section, "JTNewLyr_GeoOptA", wuxEnd);
  options = new WUXRadioManager(
      optionArea, "JTNewLyr_GeorefRM", wuxTokenString,
      "@UseArea:Use Area Georeferencing|@JTNewLyr_GeoRef2:Use Layer Georeferencing|@JTNewLyr_GeoRef3:User - entered",
      wuxEnd);
  // The callbacks are attached after the first selection is made. The size fields belong to a
  // derived panel and do not exist yet, so that panel's constructor fills them itself.
  options->SetSelection(kUseArea, 0, 0);
  options->AddCallback(WUXValueChangedEvent::Code, OptionCB, EvImmediate, this, nullptr);
  combo = new YXTComboBox(section, "JTNewLyr_LayerCombo", wuxEnd);
  StringList names = nullptr;
  // The combo box holds only texts, and LayerGeoref later finds the layer again by comparing
  // descriptions, so they have to be listed unchanged.
  for (TYRNMapLayer* layer : LayersOf(area))
    names = AddStringToList(names, layer->GetDescription() ? layer->GetDescription() : "");
  combo->SetList(0, wuxStringList, names, wuxEnd);
  const int any = CountStringList(names) > 0;
  DestroyStringList(names);
  if (any) combo->SetSelection(0, 0, 0);
  combo->SetSensitive(0);
  combo->AddCallback(WUXValueChangedEvent::Code, OptionCB, EvImmediate, this, nullptr);
  // Without a layer in the area there is nothing to choose, so the layer option is greyed out.
  if (!any) {
    const WUXArray& buttons = options->GetRadioButtons();
    if (buttons.GetCount() > kUseLayer) buttons[kUseLayer]->SetSensitive(0);
  }
  // shown is only borrowed, from the area, from a layer or from own. The panel owns own alone, and
  // the destructor destroys nothing else.
  shown = area ? area->GetGeorefRef() : nullptr;
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, optionArea, wuxElement, combo, wuxEnd);
}

NewLayerPanel::~NewLayerPanel() {
  if (own) own->DestroyNow();
}

// A negative selection, meaning that no button is chosen, reads as the first option.
int NewLayerPanel::GetOption() const {
  const int option = options ? options->GetSelection() : 0;
  return option < 0 ? 0 : option;
}

TYRNGeoref* NewLayerPanel::LayerGeoref() {
  // Besides returning the georeferencing, this sets chosenVector: the GDB layer when the chosen
  // layer is a vector one, null otherwise. Callers test both, as a vector layer is measured by its
  // own extents. The first layer with the chosen description is taken.
  chosenVector = nullptr;
  const char* chosen = combo ? combo->GetText() : "";
  for (TYRNMapLayer* layer : LayersOf(area)) {
    const char* description = layer->GetDescription();
    if (!description || strcasecmp(description, chosen) != 0) continue;
    if (dynamic_cast<TYRNMapVectorLayer*>(layer)) chosenVector = layer->GetGDBLayer();
    return layer->GetGeorefRef();
  }
  return nullptr;
}

void NewLayerPanel::OptionChanged() {
  // The combo box is greyed out first and enabled again only by the layer option.
  combo->SetSensitive(0);
  switch (GetOption()) {
    case kUseArea:
      chosenVector = nullptr;
      shown = area ? area->GetGeorefRef() : nullptr;
      GeorefChanged(nullptr);
      break;
    case kUseLayer: {
      TYRNGeoref* georef = LayerGeoref();
      combo->SetSensitive(1);
      // If the chosen text leads to no layer, shown and the displayed sizes stay as they were.
      if (georef || chosenVector) {
        shown = georef;
        GeorefChanged(georef);
      }
      break;
    }
    default: {
      chosenVector = nullptr;
      // Choosing this option again replaces the earlier georeferencing. Until shown is set a few
      // lines below it may still point at the destroyed object, so nothing in between may use it.
      if (own) own->DestroyNow();
      own = new TYRNGeoref(nullptr, "Georef3");
      ProjInfo_t projection;
      Geosys2ProjInfo(&projection, "METER", 0, 0, 1, 1);
      own->SetProjection(&projection);
      // 512 by 512 pixels over a square of 512 by 512 units, with the upper left corner at (0,
      // 512) and the lower right at (512, 0), so one pixel measures 1 by 1.
      own->SetXYSize(512, 512);
      own->SetULLRCorners(0, 512, 512, 0);
      shown = own;
      GeorefChanged(own);
      break;
    }
  }
}

void NewLayerPanel::ComputeOutputSize(int* columns, int* lines) {
  *columns = *lines = 0;
  // Both results are already 0, and each early return leaves them so: without georeferencing,
  // without extents, or with a pixel size too near zero to divide by. Otherwise the quotient is
  // cut to whole pixels: an extent of 1000 with pixels of 30 gives 33.
  if (!shown) return;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!shown->GetExtents(&x1, &y1, &x2, &y2)) return;
  double px = 0, py = 0;
  shown->GetXYRawPixelSize(&px, &py);
  if (std::fabs(px) < 1e-9 || std::fabs(py) < 1e-9) return;
  *columns = static_cast<int>(std::fabs((x1 - x2) / px));
  *lines = static_cast<int>(std::fabs((y1 - y2) / py));
}

// Gives the new file its projection, size in pixels and corners according to the chosen option.
// The two corner arrays may be null; otherwise each needs room for three numbers, the last of
// which is set to 0. If the file is not found they are left untouched.
void NewLayerPanel::SetLayerGeoref(int fileId, double* upperLeft, double* lowerRight) {
  FMFileManager* files = FilesOf(area);
  TYRNFile* file = files ? files->GetTYRNFile(fileId) : nullptr;
  if (!file) return;
  // The file copies it.
  TYRNOwned<TYRNGeoref> made(new TYRNGeoref(nullptr, "TYRNGeoref"));
  TYRNGeoref& georef = *made;
  // These values stand when the option supplies no georeferencing: a square of 512 units with its
  // origin at the lower left.
  int columns = 512, lines = 512;
  double ulx = 0, uly = 512, lrx = 512, lry = 0;
  if (GetOption() == kUseLayer && chosenVector) {
    ProjInfo_t projection;
    GDBGetProjectionInfo(chosenVector, &projection);
    georef.SetProjection(&projection);
    GDBVertex low{}, high{};
    GDBGetExtents(chosenVector, &low, &high);
    // The upper left corner combines the smallest x with the largest y, as y grows upwards. A box
    // from (10, 20) to (110, 220) gives (10, 220) and (110, 20). The 512 by 512 pixels set above
    // are kept.
    ulx = low.x, uly = high.y, lrx = high.x, lry = low.y;
  } else {
    TYRNGeoref* from = GetOption() == kUseArea ? (area ? area->GetGeorefRef() : nullptr) : shown;
    if (from) {
      georef.SetProjection(from->GetProjectionRef());
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (GetOption() == kUseArea && area) {
        // The corners of the ground rectangle may come in either order, so each axis is sorted
        // before the upper left and lower right are taken from it.
        const ANCRect r = area->GetGroundRect();
        x1 = std::min(r.x0, r.x1), x2 = std::max(r.x0, r.x1), y1 = std::min(r.y0, r.y1), y2 = std::max(r.y0, r.y1);
      } else {
        from->GetExtents(&x1, &y1, &x2, &y2);
      }
      ulx = x1, uly = y2, lrx = x2, lry = y1;
    }
    // A layer taken as the model passes on its own size in pixels; the other options use the
    // output size of the panel.
    if (GetOption() == kUseLayer && shown) {
      columns = static_cast<int>(shown->GetXSize());
      lines = static_cast<int>(shown->GetYSize());
    } else {
      GetOutputSize(&columns, &lines);
    }
  }
  // At least one pixel each way, so that a size of 0 never reaches the georeferencing.
  georef.SetXYSize(std::max(columns, 1), std::max(lines, 1));
  georef.SetULLRCorners(ulx, uly, lrx, lry);
  file->SetGeoref(&georef);
  if (upperLeft) upperLeft[0] = ulx, upperLeft[1] = uly, upperLeft[2] = 0;
  if (lowerRight) lowerRight[0] = lrx, lowerRight[1] = lry, lowerRight[2] = 0;
}

void NewLayerPanel::AddToMap(TYRNMapLayer* layer, const char* name) {
  TYRNMap* map = MapOf(area);
  if (!layer || !map) return;
  // The name is set before the layer joins the map. It becomes the active object last, when it is
  // already in place and can be written and displayed.
  layer->SetSelectable(1);
  layer->SetDescription(name);
  map->AddLayer(layer, area, 1, 1, 1);
  layer->SetWritable(1);
  layer->SetDisplayable(1);
  if (TYRNProject* project = TYRNGetCurrentProject()) project->SetActiveObject(layer);
}

// Create ends here on success and on failure alike, so whoever listens to the panel gets one event
// either way, with a null pointer when no layer was made.
void NewLayerPanel::Finish(TYRNMapLayer* layer) {
  auto* event = new JGenPtrEvent(this);
  event->pointer = layer;
  SendEvent(event);
}

void NewLayerPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<NewLayerPanel*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      // Create runs while the panel is still up, because it reads its controls. The popdown
      // follows even when no layer was made, as GiveUp has then told the user why.
      panel->Create();
      panel->Popdown();
      break;
    case kCancel:
      panel->Popdown();
      break;
    case kHelp:
      YXTShowHelp(panel->help.c_str());
      break;
  }
}

void NewLayerPanel::OptionCB(XOMEvent* event) {
  auto* panel = static_cast<NewLayerPanel*>(event->GetTarget());
  // A change in the combo box counts only while the layer option is chosen; otherwise it would
  // recalculate sizes that do not depend on it.
  if (event->GetSource() == panel->combo && panel->GetOption() != kUseLayer) return;
  panel->OptionChanged();
}

void NewLayerPanel::ClosedCB(XOMEvent* event) { static_cast<NewLayerPanel*>(event->GetTarget())->Destroy(); }

// =================================================================== sized panels

NewSizedLayerPanel::NewSizedLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title,
                                       const char* help)
    : NewLayerPanel(area, parent, name, title, help) {
  auto* pixels = new WUXArea(this, "JTNewLyr_PixelSizeA", wuxEnd);
  auto* pixelLabel =
      new WUXLabel(pixels, "JTNewLyr_PixelSizeL", wuxText, "@JTNewLyr_PixelSize:Pixel Size:    ", wuxEnd);
  pixelX = new WUXTextField(pixels, "JTNewLyr_PSX", wuxWidthInChars, 12, wuxEnd);
  auto* xLabel = new WUXLabel(pixels, "JTNewLyr_XL", wuxText, "X", wuxEnd);
  pixelY = new WUXTextField(pixels, "JTNewLyr_PSY", wuxWidthInChars, 12, wuxEnd);
  auto* yLabel = new WUXLabel(pixels, "JTNewLyr_YL", wuxText, "Y", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, pixelLabel, wuxElement, pixelX, wuxElement, xLabel, wuxElement,
                 pixelY, wuxElement, yLabel, wuxEnd);
  auto* sizes = new WUXArea(this, "JTNewLyr_DataBaseSizeA", wuxEnd);
  auto* outLabel = new WUXLabel(sizes, "JTNewLyr_OutDatabaseL", wuxText,
                                "@JTNewLyr_OutDatabaseP:Output Database Size Pixel:", wuxEnd);
  outputX = new WUXLabel(sizes, "JTNewLyr_OutDatabaseXL", wuxWidthInChars, 10, wuxEnd);
  auto* lineLabel = new WUXLabel(sizes, "JTNewLyr_OutDatabaseL", wuxText, "@LineL:Line:", wuxEnd);
  outputY = new WUXLabel(sizes, "JTNewLyr_OutDatabaseYL", wuxWidthInChars, 10, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, outLabel, wuxElement, outputX, wuxElement, lineLabel, wuxElement,
                 outputY, wuxEnd);
  // The finest pixel of the area's images, else of its vector layers' files,
  // else 1.
  double smallestX = 0, smallestY = 0;
  // Images and vector layers share one minimum, taken separately for x and y: an image with pixels
  // of 30 by 10 beside a vector layer with 10 by 20 gives 10 by 10. Layers that report no pixel
  // size, or one close to zero, have no say.
  for (TYRNMapLayer* layer : LayersOf(area)) {
    double w = 0, h = 0;
    if (auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer)) {
      if (!raster->GetPixelSizeInArea(&w, &h)) continue;
    } else if (GDBLayer_t* gdb = dynamic_cast<TYRNMapVectorLayer*>(layer) ? layer->GetGDBLayer() : nullptr) {
      ProjInfo_t projection;
      if (!GDBGetProjectionInfo(gdb, &projection)) continue;
      w = projection.pixel_x, h = projection.pixel_y;
    }
    w = std::fabs(w), h = std::fabs(h);
    if (w > 1e-9 && (smallestX <= 0 || w < smallestX)) smallestX = w;
    if (h > 1e-9 && (smallestY <= 0 || h < smallestY)) smallestY = h;
  }
  // The kept values describe the area itself. GeorefChanged shows them again when the user returns
  // to the area option, so they are not recalculated there.
  keptPixelX = smallestX > 0 ? smallestX : 1.0;
  keptPixelY = smallestY > 0 ? smallestY : 1.0;
  if (area) {
    const ANCRect r = area->GetGroundRect();
    // The quotient keeps its fraction here and is cut only when GetOutputSize reads it back: 1000
    // units with pixels of 30 show as 33.333333 and make 33 columns.
    keptColumns = std::fabs((r.x1 - r.x0) / keptPixelX);
    keptLines = std::fabs((r.y1 - r.y0) / keptPixelY);
  }
  ShowSizes(keptPixelX, keptPixelY, keptColumns, keptLines);
}

// The two output labels are more than display: GetOutputSize reads the size of the new file out of
// their text. Whatever is shown here is therefore what Create uses.
void NewSizedLayerPanel::ShowSizes(double px, double py, double columns, double lines) {
  pixelX->SetText(Format(px).c_str(), 0);
  pixelY->SetText(Format(py).c_str(), 0);
  outputX->SetText(Format(columns).c_str(), 0);
  outputY->SetText(Format(lines).c_str(), 0);
}

double NewSizedLayerPanel::GetPixelSizeX() const { return NumberOf(pixelX); }
double NewSizedLayerPanel::GetPixelSizeY() const { return NumberOf(pixelY); }

void NewSizedLayerPanel::GetOutputSize(int* columns, int* lines) {
  *columns = static_cast<int>(NumberOf(outputX));
  *lines = static_cast<int>(NumberOf(outputY));
}

void NewSizedLayerPanel::GeorefChanged(TYRNGeoref* georef) {
  switch (GetOption()) {
    case kUseArea:
      ShowSizes(std::fabs(keptPixelX), std::fabs(keptPixelY), keptColumns, keptLines);
      break;
    case kUseLayer:
      // A vector layer has no pixels of its own, so its extents are divided into 512 by 512: a
      // width of 1024 units gives a pixel size of 2. Another layer shows its own pixel size and
      // dimensions.
      if (chosenVector) {
        GDBVertex low{}, high{};
        GDBGetExtents(chosenVector, &low, &high);
        ShowSizes((high.x - low.x) / 512.0, (high.y - low.y) / 512.0, 512, 512);
      } else if (georef) {
        double px = 0, py = 0;
        georef->GetXYRawPixelSize(&px, &py);
        ShowSizes(px, py, georef->GetXSize(), georef->GetYSize());
      }
      break;
    default:
      if (georef) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        georef->GetExtents(&x1, &y1, &x2, &y2);
        // A size below 1 is raised to 1 so that the division below cannot be by zero.
        const double cx = std::max(georef->GetXSize(), 1.0), cy = std::max(georef->GetYSize(), 1.0);
        ShowSizes(std::fabs(x2 - x1) / cx, std::fabs(y2 - y1) / cy, cx, cy);
      } else {
        ShowSizes(1.0, 1.0, 512, 512);
      }
  }
}

// =================================================================== raster

NewRasterLayerPanel::NewRasterLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title,
                                         const char* help)
    : NewSizedLayerPanel(area, parent, name, title, help) {
  auto* typeArea = new WUXArea(this, "JTNewLyr_RstTypeArea", wuxTitle, "@LayerType:Layer Type", wuxEnd);
  // The position in this list is the layer type Create works with: 0 grayscale, 1 RGB, 2
  // pseudocolor. The table of default names there follows the same order.
  layerType =
      new WUXRadioManager(typeArea, "JTNewLyr_RstTypeRM", wuxTokenString, "@@Grayscale|@@RGB|@@Pseudocolor", wuxEnd);
  layerType->SetSelection(0, 0, 0);
  auto* dataArea = new WUXArea(this, "JTNewLyr_RstDataTypeA", wuxTitle, "@DataType:Data Type", wuxEnd);
  auto* typesArea = new WUXArea(dataArea, "JTNewLyr_TypeArea", wuxEnd);
  dataType = new WUXRadioManager(
      typesArea, "JTNewLyr_RstDataTypeRM", wuxTokenString,
      "@@8-bit|@JTNewLyr_RstDatType2:16-bit signed|@JTNewLyr_RstDataType3:16-bit unsigned|@@32-bit", wuxEnd);
  dataType->SetSelection(0, 0, 0);
  dataType->AddCallback(WUXValueChangedEvent::Code, DataTypeCB, EvImmediate, this, nullptr);
  auto* initialLabel =
      new WUXLabel(dataArea, "InitialValueL", wuxText, "@JTNewLyr_InitialValueL:Initialization Value", wuxEnd);
  initial = new WUXTextField(dataArea, "InitialValueTF", wuxWidthInChars, 10, wuxEnd);
  initial->SetText("0", 0);
  noData =
      new WUXCheckBox(dataArea, "NoDataValueCK", wuxText, "@JTNewLyr_NoDataValueCK:Set as \"No Data Value\" ", wuxEnd);
  noData->SetPressed(1, 0);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, typesArea, wuxElement, initialLabel, wuxElement, initial,
                 wuxElement, noData, wuxEnd);
}

void NewRasterLayerPanel::GetInitialRange(double* from, double* to) const {
  *from = low;
  *to = high;
}

void NewRasterLayerPanel::DataTypeCB(XOMEvent* event) {
  auto* panel = static_cast<NewRasterLayerPanel*>(event->GetTarget());
  switch (panel->dataType->GetSelection()) {
    case 0:
      panel->low = 0, panel->high = 255;
      break;
    case 1:
      // -32768 stays free: readers take it for missing data.
      panel->low = -32767, panel->high = 32767;
      break;
    case 2:
      panel->low = 0, panel->high = 65535;
      break;
    default:
      // A real channel takes negative values too.
      panel->low = -3.402823466e38, panel->high = 3.402823466e38;
  }
}

TYRNMapLayer* NewRasterLayerPanel::Create() {
  int columns = 0, lines = 0;
  GetOutputSize(&columns, &lines);
  // No selection counts as the first entry. Only RGB needs three channels. The file's data type is
  // the position plus one, from 1 for 8-bit to 4 for 32-bit, so the radio texts cannot be
  // reordered on their own.
  const int d = std::max(dataType->GetSelection(), 0), t = std::max(layerType->GetSelection(), 0);
  const int channels = t == 1 ? 3 : 1;
  FMFileManager* files = FilesOf(area);
  // Clears an error left by earlier work, so that GiveUp reports only what goes wrong from here
  // on.
  IMPSetErrno(0);
  if (!files || columns < 1 || lines < 1) {
    GiveUp(nullptr, -1, kNewLayerNoSize);
    Finish(nullptr);
    return nullptr;
  }
  const int fileId = files->CreateTempFile(GDB_FORMAT_NATIVE, columns, lines, channels, d + 1, "");
  FILE* fp = fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
  if (!fp) {
    GiveUp(files, fileId, kNewLayerNoFile);
    Finish(nullptr);
    return nullptr;
  }
  SetLayerGeoref(fileId, nullptr, nullptr);
  // The typed value is brought into the range of the data type: for 8-bit, 300 becomes 255 and -5
  // becomes 0. Text that is no number gives 0. The 32-bit limits are those of a float, so the
  // conversion does not overflow.
  const float value = static_cast<float>(std::min(std::max(NumberOf(initial), low), high));
  // One line filled with the value serves every line of every channel; channels are numbered from
  // 1.
  std::vector<float> line(static_cast<size_t>(columns), value);
  for (int c = 1; c <= channels; ++c)
    for (int y = 0; y < lines; ++y) GDBRealChanIO(fp, 1, 0, y, columns, 1, line.data(), columns, 1, 1, &c);
  // The limited value is recorded, not the typed one, so that it agrees with what the pixels were
  // filled with.
  if (noData->GetPressed())
    for (int c = 1; c <= channels; ++c) GDBSetMetaDataEntry(fp, 2, c, "NO_DATA_VALUE", Format(value).c_str());
  static const char* const kNames[] = {"@NewGSLayer:New Grayscale Layer", "@NewRGBLayer:New RGB Layer",
                                       "@NewPSLayer:New Pseudocolor Layer"};
  const std::string name = MakeUniqueLayerName(MapOf(area), kNames[t % 3]);
  // The channels of an RGB image are described by their colours, a single channel by the layer's
  // name. Each text goes through a local array and is cut to 127 bytes if longer.
  if (channels == 3) {
    const char* colours[] = {"@@Red", "@@Green", "@@Blue"};
    for (int c = 1; c <= 3; ++c) {
      char text[128];
      snprintf(text, sizeof text, "%s", NLSLookup(colours[c - 1]));
      GDBChanDescIO(fp, 1, c, text);
    }
  } else {
    char text[128];
    snprintf(text, sizeof text, "%s", name.c_str());
    GDBChanDescIO(fp, 1, 1, text);
  }
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(TYRNGetCurrentProject());
  TYRNMapLayer* layer = nullptr;
  if (factory) {
    if (t == 0) layer = factory->CreateGreyLayer(fp, 1);
    if (t == 1) layer = factory->CreateRGBLayer(fp, 1, 2, 3);
    if (t == 2) layer = factory->CreatePCTLayer(fp, 1, 0);
  }
  // If the factory is missing or makes no layer, GiveUp closes the temporary file, which nothing
  // would use any more.
  if (layer)
    AddToMap(layer, name.c_str());
  else
    GiveUp(files, fileId, kNewLayerNoLayer);
  Finish(layer);
  return layer;
}

// =================================================================== bitmap

NewBitmapLayerPanel::NewBitmapLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title,
                                         const char* help)
    : NewSizedLayerPanel(area, parent, name, title, help) {}

TYRNMapLayer* NewBitmapLayerPanel::Create() {
  int columns = 0, lines = 0;
  GetOutputSize(&columns, &lines);
  FMFileManager* files = FilesOf(area);
  IMPSetErrno(0);
  // The file is made without image channels, as the bitmap goes into a segment of its own. A size
  // without pixels gives -1, the same as a file that could not be made.
  const int fileId =
      files && columns > 0 && lines > 0 ? files->CreateTempFile(GDB_FORMAT_NATIVE, columns, lines, 0, 1, "") : -1;
  FILE* fp = fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
  TYRNMapLayer* layer = nullptr;
  // Both failures arrive here as a missing handle, so the size is looked at again to tell the user
  // which of them it was.
  if (!fp) GiveUp(files, fileId, columns > 0 && lines > 0 ? kNewLayerNoFile : kNewLayerNoSize);
  if (fp) {
    SetLayerGeoref(fileId, nullptr, nullptr);
    const std::string name = MakeUniqueLayerName(MapOf(area), "@NewBmpLayer:New Bitmap Layer");
    const int segment = GDBSegCreate(fp, "NEWSEG", name.c_str(), 101);
    TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(TYRNGetCurrentProject());
    // Only a positive segment number leads to a layer; otherwise layer stays null and the file is
    // closed again below.
    if (segment > 0 && factory) layer = factory->CreateBitmapLayer(fp, segment);
    if (layer)
      AddToMap(layer, name.c_str());
    else
      GiveUp(files, fileId, kNewLayerNoLayer);
  }
  Finish(layer);
  return layer;
}

// =================================================================== vector

NewVectorLayerPanel::NewVectorLayerPanel(TYRNMapArea* area, WUXParent* parent, const char* name, const char* title,
                                         const char* help)
    : NewLayerPanel(area, parent, name, title, help) {
  auto* typeArea = new WUXArea(this, "JTNewLyr_RstTypeArea", wuxTitle, "@LayerType:Layer Type", wuxEnd);
  kind = new WUXRadioManager(typeArea, "JTNewLyr_RstTypeRM", wuxEnd);
  const char* const kTexts[] = {"@@Unstructured",
                                "@TopologicalLine:Topological Line",
                                "@TopologicalPolygon:Topological Polygon",
                                "@TopologicalNode:Topological Node",
                                "@WholePolygon:Whole Polygon",
                                "@@Point",
                                "@@Line"};
  // The position of a button is its selection number and also the index into kKinds in Create, so
  // the two tables have to keep the same order. The grid below arranges the buttons differently,
  // which does not change their numbers.
  WUXRadioButton* buttons[7];
  for (int i = 0; i < 7; ++i) {
    char buttonName[32];
    snprintf(buttonName, sizeof buttonName, "JTNewLyr_VECTypeRB%d", i);
    buttons[i] = new WUXRadioButton(typeArea, buttonName, wuxText, kTexts[i], wuxEnd);
    kind->AddRadioButton(buttons[i]);
  }
  // The fourth button is hidden and left out of the grid, but it stays in the manager. Without it
  // the kinds after it would move down by one and pick the wrong row of kKinds.
  buttons[3]->SetVisible(0);
  kind->SetSelection(0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, buttons[0], wuxElement, buttons[5], wuxElement, buttons[6],
                 wuxElement, buttons[4], wuxElement, buttons[1], wuxElement, buttons[2], wuxEnd);
}

TYRNMapLayer* NewVectorLayerPanel::Create() {
  // The type is used only for layers made by CreateTempVectorLayer. The two topological rows hold
  // 0, which is not read, because GDBCreateTopoLayers makes their layers.
  static const struct {
    const char* name;
    unsigned type;
  } kKinds[] = {{"@VectorNewUnstructured:New Unstructured Layer", 0},
                {"@VectorNewTopoArc:New Topo Line Layer", 0},
                {"@VectorNewTopoArea:New Topo Polygon Layer", 0},
                {"@VectorNewUnstructured:New Unstructured Layer", 3},
                {"@VectorNewWholePolygon:New Whole Polygon Layer", 4},
                {"@VectorNewPoint:New Point Layer", 5},
                {"@VectorNewLine:New Line Layer", 6}};
  const int k = std::min(std::max(kind->GetSelection(), 0), 6);
  TYRNMap* map = MapOf(area);
  FMFileManager* files = FilesOf(area);
  if (!map || !files) {
    GiveUp(nullptr, -1, kNewLayerNoFile);
    Finish(nullptr);
    return nullptr;
  }
  IMPSetErrno(0);
  char* unique = map->MakeUniqueLayerName(NLSLookup(kKinds[k].name));
  const std::string name = unique ? unique : "";
  // The map's method hands over a string that the caller has to free, so it is copied before being
  // released.
  free(unique);
  int fileId = -1;
  GDBLayer_t* work = nullptr;
  std::vector<GDBLayer_t*> topology;
  // Kinds 1 and 2 are topological and need several layers in one file; the others get a single
  // layer in a file made along with it.
  if (k != 1 && k != 2) {
    work = files->CreateTempVectorLayer(NLSLookup("@@Vector"), name.c_str(), "", &fileId, 512, 512);
    if (work) {
      if (k == 0) AddSpecialFields(work);
      GDBSetLayerType(work, kKinds[k].type);
    }
  } else {
    fileId = files->CreateTempFile(GDB_FORMAT_NATIVE, 512, 512, 0, 1, "");
    FILE* fp = fileId >= 0 ? files->GetFileHandle(fileId) : nullptr;
    GDBLayer_t* arcs = fp ? GDBCreateTopoLayers(fp, "", 1, "", k == 2, "") : nullptr;
    GDBLayer_t *a = nullptr, *n = nullptr, *p = nullptr;
    if (arcs) GDBGetTopoLayers(arcs, &a, &n, &p);
    // The layer shown to the user is the polygon layer for kind 2 and the arc layer for kind 1. If
    // the topology could not be made, both are null and the method gives up below.
    work = k == 2 ? p : arcs;
    // The companion layers are collected without the shown one, which joins them later. They need
    // the same projection and extents, though only the shown layer is put on the map.
    for (GDBLayer_t* other : {a, n, p})
      if (other && other != work) topology.push_back(other);
  }
  if (!work) {
    GiveUp(files, fileId, kNewLayerNoFile);
    Finish(nullptr);
    return nullptr;
  }
  double upperLeft[3] = {0, 0, 0}, lowerRight[3] = {0, 0, 0};
  SetLayerGeoref(fileId, upperLeft, lowerRight);
  if (TYRNFile* file = files->GetTYRNFile(fileId)) {
    ProjInfo_t projection;
    if (file->GetGeorefRef(&projection)) {
      // The extents want the smallest and the largest corner, while upper left and lower right mix
      // the two: (0, 512) and (512, 0) become (0, 0) and (512, 512).
      const GDBVertex low{std::min(upperLeft[0], lowerRight[0]), std::min(upperLeft[1], lowerRight[1]), 0};
      const GDBVertex high{std::max(upperLeft[0], lowerRight[0]), std::max(upperLeft[1], lowerRight[1]), 0};
      topology.push_back(work);
      for (GDBLayer_t* layer : topology) {
        GDBSetProjectionInfo(layer, &projection);
        _GDBSetExtents(layer, &low, &high);
      }
    }
  }
  // The attribute fields depend on the kind. Unstructured layers got theirs from AddSpecialFields
  // above and add nothing here.
  switch (k) {
    case 1:
      GDBAddField(work, "Length", GDB_FIELD_DOUBLE, nullptr);
      GDBSetLengthField(work, "Length");
      break;
    case 2:
    case 4:
      GDBAddField(work, "Area", GDB_FIELD_DOUBLE, nullptr);
      GDBAddField(work, "Perimeter", GDB_FIELD_DOUBLE, nullptr);
      // Both polygon kinds carry area and perimeter; only the whole polygon adds the ring and
      // group fields.
      if (k == 4) {
        GDBAddField(work, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
        GDBAddField(work, "GroupId", GDB_FIELD_INTEGER, nullptr);
      }
      // A field has to be added before it is named as the one for area, perimeter or length, so
      // these calls come last.
      GDBSetAreaField(work, "Area");
      GDBSetPerimeterField(work, "Perimeter");
      break;
    case 5:
      GDBAddField(work, "Angle", GDB_FIELD_DOUBLE, nullptr);
      GDBAddField(work, "TextString", GDB_FIELD_STRING, nullptr);
      GDBAddField(work, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      GDBAddField(work, "GroupId", GDB_FIELD_INTEGER, nullptr);
      break;
    case 6:
      GDBAddField(work, "Length", GDB_FIELD_DOUBLE, nullptr);
      GDBAddField(work, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      GDBAddField(work, "GroupId", GDB_FIELD_INTEGER, nullptr);
      GDBSetLengthField(work, "Length");
      break;
    default:
      break;
  }
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(TYRNGetCurrentProject());
  // The factory is given the file and the segment number, not the work pointer, so the fields,
  // projection and extents have to be set on the layer before this call.
  TYRNMapLayer* layer = factory ? factory->CreateVectorLayer(files->GetFileHandle(fileId), work->nSegment) : nullptr;
  if (layer)
    AddToMap(layer, name.c_str());
  else
    GiveUp(files, fileId, kNewLayerNoLayer);
  Finish(layer);
  return layer;
}

// =================================================================== entry

void OpenNewLayerPanel(const char* name, const char* title, const char* help, TYRNMapArea* area, WUXParent* parent) {
  // All three are required, and a name that matches none of the kinds below opens nothing. Upper
  // and lower case do not matter in the name.
  if (!area || !name || !parent) return;
  NewLayerPanel* panel = nullptr;
  if (!strcasecmp(name, "NewImageLayer"))
    panel = new NewRasterLayerPanel(area, parent, name, title, help);
  else if (!strcasecmp(name, "NewBitmapLayer"))
    panel = new NewBitmapLayerPanel(area, parent, name, title, help);
  else if (!strcasecmp(name, "NewVectorLayer"))
    panel = new NewVectorLayerPanel(area, parent, name, title, help);
  // The panel is not kept or deleted here; it destroys itself when it closes.
  if (panel) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}
