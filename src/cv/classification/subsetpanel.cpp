// The subset panel: its window, the layers of the input, the typed clip
// coordinates and navigation buttons, the output checks, the initialisation
// value, and the run that writes the layers cut to the region, whole or in
// tiles.
#include "cv/classification/subsetpanel.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/formatcaps.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/pointtests.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/app/appevents.h"
#include "cv/classification/classinitpanel.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/formatselect.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/wysiwygpanel.h"
#include "gearkit/legacygeoref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The file manager's id of the regular file the field names, opened for
// display when it is not open yet, or -1. The manager is set only when the
// field names a regular file: a name being typed opens nothing.
int TypedFileId(TYRNObject* parent, WUXTextField* field, FMFileManager** manager) {
  *manager = nullptr;
  const char* text = field ? field->GetText() : nullptr;
  struct stat status {};
  if (!text || !*text || stat(text, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  auto* project = dynamic_cast<TYRNProject*>(parent);
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files) return -1;
  *manager = files;
  // The name is copied before the file is opened, so the second lookup uses the same text whatever
  // the opening does to the field.
  const std::string name = text;
  int id = files->FindFileIdByName(name.c_str());
  // The manager is asked again after the opening because the id exists only once the file is known
  // to it. When the opening fails, the id stays negative while the manager is already set.
  // ClipLayerFileChanged tells this case, where its list is emptied, from a name that is no
  // regular file, where the list stays.
  if (id < 0) {
    files->OpenForDisplay(name.c_str());
    id = files->FindFileIdByName(name.c_str());
  }
  return id;
}

const WUXDialogType kWarningDialog = 3;
const WUXDialogType kQuestionDialog = 2;
const WUXDialogType kErrorDialog = 3;

// The values are the indexes of the name and text arrays in BuildWindow. They travel as callback
// data and come back in the switch of ButtonCB, so the enum and both arrays must keep one order.
enum Button { kOk, kCancel, kApply, kHelp };

// The coordinate types in the menu's order, with their labels.
const int kTypeOrder[5] = {0, 1, 4, 2, 3};
// Entry i is the label of type kTypeOrder[i]: position 2 reads Long/Lat and stands for type 4,
// position 3 reads raster offset/size and stands for type 2. Reordering one array without the
// other would make the menu set a different type from the one it shows.
const char* const kTypeLabels[5] = {"@LYRSUBDatabaseCorners:Raster extents", "@LYRSUBGeocodedCorners:Geocoded extents",
                                    "@LYRSUBLong/LatCorners:Long/Lat extents",
                                    "@LYRSUBDatabaseOffset/Size:Raster offset/size",
                                    "@LYRSUBGeocodedOffset/Size:Geocoded offset/size"};
// The coordinate encoder's kind of longitude/latitude values.
const int kDegrees = 3;

// The inverse of kTypeOrder: type 4 gives position 2, type 2 gives position 3. An unknown type
// gives position 1, the place of type 1, which is also what SetCoordinateType falls back to.
int MenuPosition(int type) {
  for (int i = 0; i < 5; ++i)
    if (kTypeOrder[i] == type) return i;
  return 1;
}
// X fields have even indexes and Y fields odd ones, and the code that fills, parses and labels
// them relies on that parity. The first pair is the upper left corner; the second is the lower
// right corner or the width and height, as the coordinate type says.
const char* const kFieldNames[4] = {"FBDBUpperLeftXTF", "FBDBUpperLeftYTF", "FBDBLowerRightXTF", "FBDBLowerRightYTF"};
const char* const kUnitNames[4] = {"FBDBUpperLeftXL", "FBDBUpperLeftYL", "FBDBLowerRightXL", "FBDBLowerRightYL"};

// The move is passed as the callback data of the button, cast to a pointer, and MoveCB casts it
// back, so one handler serves the whole table.
struct MoveButton {
  const char* name;
  const char* text;
  SubsetMove move;
};
const MoveButton kMoves[] = {{"SquareB", "@@Square", kSubsetSquare},
                             {"BisectB", "@FBDBBnds-BisectB:Bisect", kSubsetBisect},
                             {"LeftB", "<", kSubsetLeft},
                             {"RightB", ">", kSubsetRight},
                             {"UpB", "^", kSubsetUp},
                             {"DownB", "v", kSubsetDown},
                             {"CenterB", "o", kSubsetCentre}};

// The whole text must be one number, though blanks may follow it: "12 " and "1e3" pass, "12px" and
// an empty text fail. The value is written even when the text fails ("12px" leaves 12, an empty
// text 0); a null text leaves it untouched. Callers that ignore the result depend on this.
bool ParseNumber(const char* text, double* value) {
  if (!text) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

// The format must take exactly one double. Counts and segment numbers are therefore printed with
// "%.0f" after conversion to double, not with "%d". Text beyond 63 characters is cut off.
std::string Number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The test opens the file for reading and closes it again, so nothing is created or changed by
// asking.
bool FileExists(const std::string& path) {
  FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

}  // namespace

// The order of the steps matters. The input, its name and its georeferencing come first, because
// BuildWindow shows the name and lists the layers. The type and region need the finished fields,
// the tile fields need the region, and the window pops up once everything is filled in.
TYRNSubsetPanel::TYRNSubsetPanel(TYRNObject* parent, const char* name, FILE* inputHandle) : TYRNObject(parent, name) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNSubsetPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNSubsetPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  input = inputHandle;
  auto* project = dynamic_cast<TYRNProject*>(parent);
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  // Without a project or an input there is no georeferencing to fetch; the conversions below then
  // report failure and the coordinates are shown in pixels and lines.
  if (input && files) {
    const int id = files->GetFileIdOfHandle(input);
    inputFile = files->GetTYRNFile(id);
    if (const char* path = files->GetFileName(id)) inputName = path;
    if (auto* file = dynamic_cast<TYRNFile*>(inputFile)) {
      georef = new TYRNGeoref(nullptr, "GeorefGeocoded");
      file->GetGeorefRef(georef);
    }
    // An input closed elsewhere leaves the panel without input.
    if (inputFile) inputFile->AddCallback(WObjectDestroyEvent::Code, InputGoneCB, EvImmediate, this, nullptr);
  }
  BuildWindow();
  // A raster input starts in pixels and lines, an input of vectors alone in geocoded corners.
  // Setting the region to null right after selects the whole raster and shows it in that type.
  SetCoordinateType(HasRaster() ? 0 : 1);
  SetRegion(nullptr);
  // Tiles start as one tile of the whole region; an input without raster
  // layers is tiled in its own units.
  if (!HasRaster()) {
    // TilingGeocoded asks for a menu that is both sensitive and set to Geocoded. With the menu
    // switched off here, sizes are taken as typed and no pixel size is applied to them.
    tilingUnits->SetSelection(1, 0, 0);
    tilingUnits->SetSensitive(0);
  }
  // The flag keeps TilingCB from answering the changes OnTileCountsChanged makes to the fields it
  // is itself watching.
  tilingBusy = true;
  OnTileCountsChanged();
  tilingBusy = false;
  ComputeNoDataRange();
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Both georeferencings were made without a parent, so nothing else destroys them and the panel has
// to. The window and the callbacks are given up earlier, in DestroyRespond.
TYRNSubsetPanel::~TYRNSubsetPanel() {
  if (georef) georef->DestroyNow();
  if (latLong) latLong->DestroyNow();
}

// Made on first use and kept for later calls. The result is null when the input has no
// georeferencing or its projection has no longitude/latitude counterpart. A failure is not
// remembered, so the next call tries again. Callers take null as "cannot be shown in degrees".
TYRNGeoref* TYRNSubsetPanel::LatLong() {
  if (latLong || !georef) return latLong;
  ProjInfo_t degrees;
  InitProjInfo(&degrees, 0);
  const ProjInfo_t* projection = georef->GetProjectionRef();
  if (!projection || !LongLatProjInfo(projection->geosys, projection, &degrees)) return nullptr;
  latLong = new TYRNGeoref(nullptr, "LatLongGeoref");
  if (!latLong->SetProjection(&degrees)) {
    latLong->DestroyNow();
    latLong = nullptr;
  }
  return latLong;
}

// The closing flag goes up first because the steps below can raise events: popping the window down
// would otherwise reach WindowDownCB and ask for destruction again. The window's callbacks are
// also removed before it goes down, and the base class runs last, when no member refers to a live
// object any more.
void TYRNSubsetPanel::DestroyRespond() {
  closing = true;
  DetachClipFile();
  UnwatchNamedRegions();
  // The file can outlive the panel, so the panel must take itself off the file's callback list;
  // otherwise InputGoneCB would later be called with a panel that no longer exists.
  if (inputFile) inputFile->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  inputFile = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Popdown();
    window->Destroy();
    window = nullptr;
  }
  TYRNObject::DestroyRespond();
}

// Both pointers are cleared before the panel is destroyed, so DestroyRespond skips the file that
// is just going away and nothing reads from the closed handle.
void TYRNSubsetPanel::InputGoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  panel->inputFile = nullptr;
  panel->input = nullptr;
  panel->Destroy();
}

namespace {

// The element of that name anywhere below the parent: the controls sit in
// areas inside areas.
WUXElement* FindBelow(const WUXParent* parent, const char* name) {
  // The search goes depth first: a child is compared before its own children, and the first match
  // wins. For a child that is no parent the cast gives null, which ends the recursion at the test
  // above the loop.
  if (!parent || !name) return nullptr;
  for (int i = 0; i < parent->GetNumChildren(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child && child->GetName() && std::strcmp(child->GetName(), name) == 0) return child;
    if (WUXElement* below = FindBelow(dynamic_cast<WUXParent*>(child), name)) return below;
  }
  return nullptr;
}

}  // namespace

// Some names occur more than once: "FileSel" is in the input area, in "SelectFile" and in
// "ClipLayer". The second argument names the area to search in, so "FileSel" within "ClipLayer"
// finds the field of the clip layer. An area that is not found gives null.
WUXElement* TYRNSubsetPanel::GetControl(const char* name, const char* within) const {
  if (!within) return FindBelow(window, name);
  return FindBelow(dynamic_cast<WUXParent*>(FindBelow(window, within)), name);
}

// Each grid call takes its elements row by row, so their order in the argument list is their place
// in the window. Methods that touch several controls, such as UpdateClipLayer and
// RebuildLayerTree, may be called only after all of those controls exist.
void TYRNSubsetPanel::BuildWindow() {
  window = new WUXWindow(GetPanelParentWindow(), "ClippingToolW",
                         WUXResList(wuxKeyFromList, wuxTitle, "@ClippingToolSubset:Clipping/Subsetting", wuxEnd));
  const char* const names[] = {"ClipAndCloseB", "CancelB", "ApplyB", "HelpB"};
  const char* const texts[] = {"@@Ok", "@@Cancel", "@@Apply", "@@Help"};
  for (int i = 0; i < 4; ++i)
    window->AddActionButton(names[i], wuxText, texts[i], wuxCallbackCode, int(WUXSelectEvent::Code),
                            wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(i)), wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, WindowDownCB, EvLow, this, nullptr);

  auto* inputArea = new WUXArea(window, "AREAMainAInput", wuxTitle, "@@Input", wuxEnd);
  auto* fileLabel = new WUXLabel(inputArea, "AREAInputFileDescL", wuxText, "@FileL:File:", wuxEnd);
  // A long path is shown by its end (the whole path as the hint), so that
  // the window stays within the screen wherever the file lies.
  constexpr size_t kShownPath = 48;
  // A path of 60 characters shows "..." and its last 45, from index 15 on, which makes 48 in all.
  // A path of 48 or fewer is shown whole.
  const std::string shownName =
      inputName.size() > kShownPath ? "..." + inputName.substr(inputName.size() - (kShownPath - 3)) : inputName;
  auto* fileName =
      new WUXLabel(inputArea, "FileSel", wuxText, shownName.c_str(), wuxHintText, inputName.c_str(), wuxEnd);
  auto* available =
      new WUXLabel(inputArea, "AvailaInputFileDescL", wuxText, "@AvailableLayer:Available Layers:", wuxEnd);
  auto* tree = new WUXArea(inputArea, "LeftTree", wuxEnd);
  FillLayerTree(tree);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, fileLabel, wuxElement, fileName, wuxElement, available,
                 wuxElement, tree, wuxEnd);

  auto* outputArea = new WUXArea(window, "AREAMainAOutput", wuxTitle, "@@Output", wuxEnd);
  auto* outLabel = new WUXLabel(outputArea, "AREAOutputFileDescL", wuxText, "@FileL:File:", wuxEnd);
  output = new WUXTextField(outputArea, "OutputFileTF", wuxText, "", wuxWidthInChars, 30, wuxEnd);
  output->AddCallback(WUXValueChangedEvent::Code, OutputCB, EvImmediate, this, nullptr);
  // The chooser follows the output name's extension; a change of format
  // re-offers the layers.
  format = new YXTFormatComboSelector(outputArea, "FormatOption", output);
  format->AddCallback(WUXValueChangedEvent::Code, FormatCB, EvImmediate, this, nullptr);
  // A first value only: RebuildLayerTree, called at the end of this method, sets it again through
  // GetFormatIndex, which turns a chooser without a choice into the native format. OutputCB
  // compares against it to notice a change.
  shownFormat = format->GetFormatIndex();
  auto* noDataArea = new WUXArea(outputArea, "AREAMainANoData", wuxEnd);
  auto* noDataLabel = new WUXLabel(noDataArea, "NoDataL", wuxText,
                                   "@InitValAppliedToAllRaster:Initialization Value(Applied to all rasters):", wuxEnd);
  noData = new WUXTextField(noDataArea, "NoDataTF", wuxText, "0", wuxWidthInChars, 10, wuxEnd);
  noData->AddCallback(WUXValueChangedEvent::Code, NoDataCB, EvImmediate, this, nullptr);
  setNoData =
      new WUXCheckBox(noDataArea, "OutputClipCheckBox", wuxText, "@OutputClipVectorCB:Set as No Data Value", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, noDataLabel, wuxElement, noData, wuxElement, setNoData, wuxEnd);
  boundaryOut =
      new WUXCheckBox(outputArea, "OutputClip", wuxText, "@OutputClipVector:Output Clip Boundary Vector", wuxEnd);
  boundaryOut->SetSensitive(shownFormat == GDB_FORMAT_NATIVE ? 1 : 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, outLabel, wuxElement, output, wuxElement, format, wuxElement,
                 noDataArea, wuxElement, boundaryOut, wuxEnd);

  auto* clip = new WUXArea(window, "AREAMainAClipSection", wuxTitle, "@ClipArea:Define Clip Region", wuxEnd);
  auto* methodLabel =
      new WUXLabel(clip, "AREADefinitionMethod", wuxText, "@DefinitionMethodL:Definition Method:", wuxEnd);
  // The positions are 0 typed coordinates, 1 file, 2 clip layer and 3 named region. GetMethodIndex
  // translates them to the method numbers, so a new entry has to be added in both places.
  methodMenu = new WUXOptionMenu(clip, "DEfMethod", wuxTokenString,
                                 "@User:User-entered Co-ordinates|@SelectAFile:Select a File|"
                                 "@SelectClipLayer:Select a Clip Layer|@SelectNamedRegion:Select a Named Region",
                                 wuxEnd);
  methodMenu->AddCallback(WUXValueChangedEvent::Code, MethodCB, EvImmediate, this, nullptr);
  auto* coords = new WUXArea(clip, HasRaster() ? "GeocodedFileArea" : "GeocodedVecArea", wuxEnd);
  coordArea = coords;
  auto* typeLabel = new WUXLabel(coords, "CoorLabeL", wuxText, "@FBDBBnds-CoordinatesL:Co-ordinate Type:", wuxEnd);
  // The entries are joined with "|" in the order of kTypeLabels, so a menu position can be used as
  // an index into kTypeOrder.
  std::string entries;
  for (int i = 0; i < 5; ++i) entries += std::string(i ? "|" : "") + kTypeLabels[i];
  typeMenu = new WUXOptionMenu(coords, "FBDBSystemOM", wuxTokenString, entries.c_str(), wuxEnd);
  typeMenu->AddCallback(WUXValueChangedEvent::Code, TypeCB, EvImmediate, this, nullptr);
  auto* upperLeft = new WUXLabel(coords, "FBDBUpperLeftL", wuxText, "@UpperLeft:Upper Left", wuxEnd);
  lowerRightLabel = new WUXLabel(coords, "FBDBLowerRightL", wuxText, "@LowerRight:Lower Right", wuxEnd);
  heightLabel = new WUXLabel(coords, "FBDBSecondLowerRightL", wuxText, "", wuxEnd);
  for (int i = 0; i < 4; ++i) {
    fields[i] = new WUXTextField(coords, kFieldNames[i], wuxText, "", wuxWidthInChars, 18, wuxEnd);
    fields[i]->AddCallback(WUXValueChangedEvent::Code, FieldCB, EvImmediate, this, nullptr);
    units[i] = new WUXLabel(coords, kUnitNames[i], wuxText, i % 2 ? "@@Y" : "@@X", wuxEnd);
  }
  // The blanks fill cells of the six-column grid. The first row has just a label and a menu and
  // needs four of them; the second needs one between the units of X and the field of Y, where the
  // third row has the Height label.
  WUXElement* blank[5];
  for (int i = 0; i < 5; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "BlankL%d", i);
    blank[i] = new WUXLabel(coords, name, wuxText, "", wuxEnd);
  }
  WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, wuxElement, typeLabel, wuxElement, typeMenu, wuxElement, blank[0], wuxElement,
                 blank[1], wuxElement, blank[2], wuxElement, blank[3], wuxElement, upperLeft, wuxElement, fields[0],
                 wuxElement, units[0], wuxElement, blank[4], wuxElement, fields[1], wuxElement, units[1], wuxElement,
                 lowerRightLabel, wuxElement, fields[2], wuxElement, units[2], wuxElement, heightLabel, wuxElement,
                 fields[3], wuxElement, units[3], wuxEnd);

  // Another file's extents: the file named here, once it exists.
  auto* fileBox = new WUXArea(clip, "SelectFile", wuxEnd);
  auto* clipLabel = new WUXLabel(fileBox, "AREAInputFileDescL", wuxText, "@FileL:File:", wuxEnd);
  clipName = new WUXTextField(fileBox, "FileSel", wuxText, "", wuxWidthInChars, 30, wuxEnd);
  clipName->AddCallback(WUXValueChangedEvent::Code, ClipFileCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, clipLabel, wuxElement, clipName, wuxEnd);
  // One of the four method areas is visible at a time. The typed coordinates are shown first;
  // SetMethod swaps the areas when the menu changes.
  fileBox->SetVisible(0);
  fileArea = fileBox;

  // A layer of another file: its extents, or its shapes' outlines.
  auto* layerBox = new WUXArea(clip, "ClipLayer", wuxEnd);
  auto* layerFileLabel = new WUXLabel(layerBox, "AREAInputFileDescL", wuxText, "@FileL:File:", wuxEnd);
  clipLayerName = new WUXTextField(layerBox, "FileSel", wuxText, "", wuxWidthInChars, 30, wuxEnd);
  clipLayerName->AddCallback(WUXValueChangedEvent::Code, ClipLayerFileCB, EvImmediate, this, nullptr);
  auto* layerLabel = new WUXLabel(layerBox, "AREALayerMethod", wuxText, "@LayerL:Layer:", wuxEnd);
  clipLayerMenu = new WUXOptionMenu(layerBox, "LayersName", wuxTokenString, "@@None", wuxEnd);
  clipLayerMenu->AddCallback(WUXValueChangedEvent::Code, ClipLayerChangedCB, EvImmediate, this, nullptr);
  selectedOnly =
      new WUXCheckBox(layerBox, "OutputClipCB", wuxText, "@OutputClip:Clip Using selected shapes only", wuxEnd);
  selectedOnly->AddCallback(WUXValueChangedEvent::Code, ClipLayerChangedCB, EvImmediate, this, nullptr);
  selectionLabel = new WUXLabel(layerBox, "AREALayerShapesSelection", wuxText,
                                "@AREALAyerMethodSelectionSpaced:(0   of   0    Shapes selected)", wuxEnd);
  auto* boundsLabel = new WUXLabel(layerBox, "AREALayerBounds", wuxText, "@BoundsL:Bounds:", wuxEnd);
  bounds = new WUXOptionMenu(layerBox, "RMBounds", wuxTokenString,
                             "@LAyerExtents:Extents|@ShapeBoundary:Shape(s) Boundary", wuxEnd);
  bounds->AddCallback(WUXValueChangedEvent::Code, ClipLayerChangedCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, layerFileLabel, wuxElement, clipLayerName, wuxElement, layerLabel,
                 wuxElement, clipLayerMenu, wuxElement, selectedOnly, wuxElement, selectionLabel, wuxElement,
                 boundsLabel, wuxElement, bounds, wuxEnd);
  layerBox->SetVisible(0);
  layerArea = layerBox;
  // Run here while no clip layer is known, it switches the layer, bounds and selection controls
  // off until a file is named. It reads all of them, so it cannot come earlier.
  UpdateClipLayer();

  auto* regionBox = new WUXArea(clip, "NamedRegionArea", wuxEnd);
  auto* regionLabel = new WUXLabel(regionBox, "AREANamedRgionDescL", wuxText, "@NamedRegion:Named Region:", wuxEnd);
  regionMenu = new WUXOptionMenu(regionBox, "NamedRegionOM", wuxTokenString, "@@None", wuxEnd);
  regionMenu->AddCallback(WUXValueChangedEvent::Code, NamedRegionPickedCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, regionLabel, wuxElement, regionMenu, wuxEnd);
  regionBox->SetVisible(0);
  regionArea = regionBox;

  auto* sizes = new WUXArea(clip, "AREAMainALabelDatabase", wuxEnd);
  auto* pixelL = new WUXLabel(sizes, "PixelL", wuxText, "@PixOutPutRasterSize:Output Raster Size    Pixel:", wuxEnd);
  pixelsValue = new WUXLabel(sizes, "UseLineL", wuxText, "          ", wuxEnd);
  auto* lineL = new WUXLabel(sizes, "LineL", wuxText, "@LineL:Line:", wuxEnd);
  linesValue = new WUXLabel(sizes, "UserLineL", wuxText, "          ", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, pixelL, wuxElement, pixelsValue, wuxElement, lineL, wuxElement,
                 linesValue, wuxEnd);

  auto* control = new WUXArea(clip, "ControlA", wuxEnd);
  WUXResList moves;
  for (const MoveButton& m : kMoves) {
    auto* button = new WUXButton(control, m.name, wuxText, m.text, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, MoveCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t(m.move)));
    moves.AddPtr(wuxElement, button);
  }
  WUXArrangeGrid(WUXOHorizontal, 7, 0, 0, moves);

  // Beside the clip section, under the output: the window stays as wide
  // as its two columns.
  auto* tilingArea = new WUXArea(window, "AREATilingA", wuxTitle, "@SubsetInputTileDef:Tile Definition", wuxEnd);
  tiling = new WUXCheckBox(tilingArea, "Clip", wuxText, "@ClipTilingRight:Tile Output >>", wuxEnd);
  auto* countsLabel =
      new WUXLabel(tilingArea, "AREATilingUnitsLNumberofTiles", wuxText, "@NumberOfTiles:Number of Tiles", wuxEnd);
  tilesX = new WUXTextField(tilingArea, "DisTilesXTF", wuxText, "1", wuxWidthInChars, 6, wuxEnd);
  auto* xLabel = new WUXLabel(tilingArea, "AREATilingXLE", wuxText, "@@X", wuxEnd);
  tilesY = new WUXTextField(tilingArea, "DisTilesYTF", wuxText, "1", wuxWidthInChars, 6, wuxEnd);
  auto* yLabel = new WUXLabel(tilingArea, "AREATilingYLF", wuxText, "@@Y", wuxEnd);
  auto* modeLabel = new WUXLabel(tilingArea, "TileDefL", wuxText, "@DefinitionMethodL:Definition Method:", wuxEnd);
  tilingMode = new WUXOptionMenu(
      tilingArea, "TilingClippingMethod", wuxTokenString,
      "@UseTileSize:Use tile size and overlap|@UseNumberTile:Use number of tiles and overlap", wuxEnd);
  // Position 0 leads with the tile size and position 1 with the number of tiles; TilingCB and
  // RunTiled test for position 0. The selection is set before the tiling callbacks are added
  // below.
  tilingMode->SetSelection(1, 0, 0);
  auto* unitsLabel = new WUXLabel(tilingArea, "AREATilingUnitsL", wuxText, "@UnitsL:Units:", wuxEnd);
  tilingUnits = new WUXOptionMenu(tilingArea, "ClippingMethod", wuxTokenString, "@@Pixel|@@Geocoded", wuxEnd);
  tilingUnits->AddCallback(WUXValueChangedEvent::Code, TilingUnitsCB, EvImmediate, this, nullptr);
  // The four fields are tile width, tile height, overlap in X and overlap in Y. The parity of the
  // index picks the pixel size to convert with, as TilingValue and ShowTilingValue do. The 512
  // given to the first two is replaced when the constructor works the sizes out from the counts.
  const char* const sizeNames[4] = {"DisXTF", "DisYTF", "DisOverlapXTF", "DisOverlapYTF"};
  const char* const sizeLabelNames[4] = {"AREATilingXLA", "AREATilingYLB", "AREATilingXLC", "AREATilingYLD"};
  for (int i = 0; i < 4; ++i) {
    sizeFields[i] =
        new WUXTextField(tilingArea, sizeNames[i], wuxText, i < 2 ? "512" : "0", wuxWidthInChars, 8, wuxEnd);
    sizeUnits[i] = new WUXLabel(tilingArea, sizeLabelNames[i], wuxText, i % 2 ? "@@Y" : "@@X", wuxEnd);
  }
  auto* sizeLabel = new WUXLabel(tilingArea, "AREATilingUnitsLTileSize", wuxText, "@TileSize:Tile Size:", wuxEnd);
  auto* overlapLabel = new WUXLabel(tilingArea, "AREATilingUnitsLOverlap", wuxText, "@Overlap:Overlap:", wuxEnd);
  // The units menu is left out of this list because it has a handler of its own: a change of units
  // converts the numbers and does not recompute the grid.
  for (WUXElement* field :
       {static_cast<WUXElement*>(tilesX), static_cast<WUXElement*>(tilesY), static_cast<WUXElement*>(sizeFields[0]),
        static_cast<WUXElement*>(sizeFields[1]), static_cast<WUXElement*>(sizeFields[2]),
        static_cast<WUXElement*>(sizeFields[3]), static_cast<WUXElement*>(tilingMode)})
    field->AddCallback(WUXValueChangedEvent::Code, TilingCB, EvImmediate, this, nullptr);
  WUXElement* blankTiling[4];
  for (int i = 0; i < 4; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "TilingBlankL%d", i);
    blankTiling[i] = new WUXLabel(tilingArea, name, wuxText, "", wuxEnd);
  }
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, tiling, wuxElement, modeLabel, wuxElement, tilingMode, wuxElement,
                 unitsLabel, wuxElement, tilingUnits, wuxElement, sizeLabel, wuxElement, sizeFields[0], wuxElement,
                 sizeUnits[0], wuxElement, sizeFields[1], wuxElement, sizeUnits[1], wuxElement, overlapLabel,
                 wuxElement, sizeFields[2], wuxElement, sizeUnits[2], wuxElement, sizeFields[3], wuxElement,
                 sizeUnits[3], wuxElement, countsLabel, wuxElement, tilesX, wuxElement, xLabel, wuxElement, tilesY,
                 wuxElement, yLabel, wuxElement, blankTiling[0], wuxElement, blankTiling[1], wuxElement, blankTiling[2],
                 wuxElement, blankTiling[3], wuxEnd);

  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, methodLabel, wuxElement, methodMenu, wuxElement, coords,
                 wuxElement, fileBox, wuxElement, layerBox, wuxElement, regionBox, wuxElement, sizes, wuxElement,
                 control, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, inputArea, wuxElement, outputArea, wuxElement, clip, wuxElement,
                 tilingArea, wuxEnd);
  // These two come last since they reach across the sections: the first sets the boundary box of
  // the output section and, through the value range, the Ok and Apply buttons; the second fills
  // the region menu.
  RebuildLayerTree();
  FillNamedRegions();
}

// A panel without input counts as raster here. Code that needs real pixels, such as SetRegion and
// UpdateSizeLabels, therefore tests the input as well.
bool TYRNSubsetPanel::HasRaster() const {
  return !input || GDBChanNum(input) > 0 || GDBSegCount(input, GDB_SEG_BITMAP) > 0;
}

// Without channels the size is 1 by 1, not 0, which matches the unit region SetRegion uses and
// lets the size tests before a run pass for an input of vectors alone.
int TYRNSubsetPanel::RasterWidth() const { return input && GDBChanNum(input) > 0 ? GDBChanXSize(input) : 1; }
int TYRNSubsetPanel::RasterHeight() const { return input && GDBChanNum(input) > 0 ? GDBChanYSize(input) : 1; }

// The layer list and the check boxes are built together. Each box carries the index its entry is
// about to get in the list, taken before the entry is appended, and LayerCB uses that index later.
// Entries must therefore not be removed or reordered; a layer a format cannot hold is hidden
// instead.
void TYRNSubsetPanel::FillLayerTree(WUXParent* tree) {
  if (!input) return;
  WUXResList column;
  auto add = [&](int kind, int number, const std::string& text) {
    char name[32];
    std::snprintf(name, sizeof name, "Layer%d_%d", kind, number);
    auto* box = new WUXCheckBox(tree, name, wuxText, text.c_str(), wuxEnd);
    box->AddCallback(WUXSelectEvent::Code, LayerCB, EvImmediate, this, reinterpret_cast<void*>(layers.size()));
    layers.push_back({kind, number, box, true});
    column.AddPtr(wuxElement, box);
  };
  for (int c = 1; c <= GDBChanNum(input); ++c) {
    // The buffer is one byte longer than a description and zeroed, so the text is terminated even
    // when the description fills its whole size.
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBSegDescIO(input, 0, GDB_LAYERTYPE_IMAGE, c, description);
    add(GDB_LAYERTYPE_IMAGE, c, ClassLayerLine(c, ClassShortChanType(GDBChanType(input, c), "?"), description));
  }
  // The walk starts from segment 0, continues from the last number found and ends when no positive
  // number comes back.
  for (int s = GDBSegNext(input, GDB_SEG_VECTOR, 0); s > 0; s = GDBSegNext(input, GDB_SEG_VECTOR, s)) {
    char description[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBSegDescIO(input, 0, GDB_SEG_VECTOR, s, description);
    add(GDB_SEG_VECTOR, s, ClassLayerLine(s, GDBLayerTypeToShortName(GDB_SEG_VECTOR), description));
  }
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, column);
}

// The way to check a layer from code: it presses the box and then applies the format's limit just
// as LayerCB does for a click. A layer the current format does not offer is left alone, since its
// box is hidden and must stay unchecked.
void TYRNSubsetPanel::SetChecked(int kind, int number, bool checked) {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].kind == kind && layers[i].number == number && layers[i].offered) {
      layers[i].box->SetPressed(checked ? 1 : 0, 0);
      ApplyLayerLimit(i);
    }
  ComputeNoDataRange();
}

// A missing chooser or one without a choice means the native format, so callers always have a
// format to ask about.
int TYRNSubsetPanel::GetFormatIndex() const {
  const int chosen = format ? format->GetFormatIndex() : 0;
  return chosen > 0 ? chosen : GDB_FORMAT_NATIVE;
}

// A limit of 0 means no limit to the callers, and that is also the answer for a format without
// information.
int TYRNSubsetPanel::GetFormatLayerLimit() const {
  const GDBInfo_s* info = GDBGetFormatInfo(GetFormatIndex());
  return info ? info->Caps.MaxLayers : 0;
}

// Called when the format changes. Layers the format cannot hold are unchecked and hidden; layers
// that become available again are shown but not checked again. Boxes whose availability did not
// change keep what the user chose.
void TYRNSubsetPanel::RebuildLayerTree() {
  const int chosen = GetFormatIndex();
  shownFormat = chosen;
  bool changed = false;
  for (LayerEntry& e : layers) {
    const bool offered = GDBFormatSupports(chosen, e.kind) != 0;
    if (offered == e.offered) continue;
    changed = true;
    e.offered = offered;
    if (!offered) e.box->SetPressed(0, 0);
    e.box->SetVisible(offered ? 1 : 0);
    e.box->SetSensitive(offered ? 1 : 0);
  }
  // A format holding fewer layers keeps the first checked ones.
  const int limit = GetFormatLayerLimit();
  // The count goes up for pressed boxes only, because the tests are evaluated from left to right.
  // With a limit of 1 and layers 1, 3 and 4 checked, layer 1 stays and the other two are
  // unchecked.
  int checked = 0;
  for (LayerEntry& e : layers)
    if (e.box->GetPressed() && limit > 0 && ++checked > limit) {
      e.box->SetPressed(0, 0);
      changed = true;
    }
  // The boundary layer is a native vector layer.
  if (boundaryOut) {
    const bool boundary = chosen == GDB_FORMAT_NATIVE && GDBFormatSupports(chosen, GDB_SEG_VECTOR);
    boundaryOut->SetSensitive(boundary ? 1 : 0);
    if (!boundary) boundaryOut->SetPressed(0, 0);
  }
  // The value range depends on the checked channels, so it is worked out again only when a box was
  // changed.
  if (changed) ComputeNoDataRange();
}

// Checking a layer beyond the format's limit unchecks the earliest checked
// layers of its own kind until the limit is met.
void TYRNSubsetPanel::ApplyLayerLimit(size_t checkedIndex) {
  // Unlike RebuildLayerTree, which keeps the first checked layers, this keeps the one just
  // checked. With a limit of 1 and channel 2 checked, checking channel 5 unchecks channel 2.
  // Layers of each kind count towards the total, but only boxes of the same kind as the new one
  // are given up.
  const int limit = GetFormatLayerLimit();
  if (limit <= 0 || checkedIndex >= layers.size() || !layers[checkedIndex].box->GetPressed()) return;
  int checked = 0;
  for (const LayerEntry& e : layers) checked += e.box->GetPressed() ? 1 : 0;
  for (size_t i = 0; i < layers.size() && checked > limit; ++i)
    if (i != checkedIndex && layers[i].kind == layers[checkedIndex].kind && layers[i].box->GetPressed()) {
      layers[i].box->SetPressed(0, 0);
      --checked;
    }
}

std::string TYRNSubsetPanel::GetOutputName() const {
  const char* text = output ? output->GetText() : nullptr;
  return text ? text : "";
}

void TYRNSubsetPanel::Warn(const char* message) const {
  // Without a display the message is dropped and the caller goes on; the answer to a warning is
  // not used.
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (display) display->PopupDialog(kWarningDialog, "@@Warning", NLSLookup(message), "@@OK", 1);
}

// ---- coordinates ----

void TYRNSubsetPanel::SetCoordinateType(int next) {
  // Types 0 and 2 are in pixels and lines, 1 and 3 in georeferenced units, 4 in degrees. Types 0,
  // 1 and 4 hold two corners, 2 and 3 an upper left corner with a width and a height. A number
  // outside 0 to 4 becomes 1.
  type = next < 0 || next > 4 ? 1 : next;
  // The menu is moved only when it shows another type, since this runs both from the menu itself
  // and from the fallback in ShowRegion.
  if (typeMenu && typeMenu->GetSelection() != MenuPosition(type)) typeMenu->SetSelection(MenuPosition(type), 0, 0);
  const bool corners = type < 2 || type == 4;
  lowerRightLabel->SetText(corners ? "@LowerRight:Lower Right" : "@@Width", 0);
  heightLabel->SetText(corners ? "" : "@@Height", 0);
  // The region itself is kept in pixels whatever the type. Changing the type just writes the same
  // region into the fields in other units.
  ShowRegion();
}

// Turns one pair in raster coordinates into the text of the current type. The size flag marks a
// width and height, which are scaled by the pixel size and have no origin added. False means the
// georeferencing could not convert the pair; the texts are then not to be used.
bool TYRNSubsetPanel::FormatPair(double x, double y, bool size, std::string* tx, std::string* ty) {
  const bool raster = type == 0 || type == 2;
  if (type == 4) {
    double gx = 0, gy = 0, lon = 0, lat = 0;
    TYRNGeoref* degrees = LatLong();
    // Degrees take two steps: from pixels to the units of the input, and from those to longitude
    // and latitude.
    if (!degrees || !georef->RasterToGeoref(x, y, &gx, &gy) || !georef->GeorefToGeoref(gx, gy, degrees, &lon, &lat))
      return false;
    char xText[64] = {}, yText[64] = {}, xLabel[16] = {}, yLabel[16] = {};
    EncodeCoordinate(kDegrees, lon, lat, 0, xText, xLabel, yText, yLabel);
    *tx = xText;
    *ty = yText;
    return true;
  }
  // Fractions are rounded up, as ParseRegion does for these types, so 10.2 is shown as 11 and
  // reads back as 11.
  if (raster) {
    *tx = Number("%.0f", std::ceil(x));
    *ty = Number("%.0f", std::ceil(y));
    return true;
  }
  if (!georef) return false;
  // The sign is dropped because a pixel size can be negative where Y falls as lines increase. A
  // width of 100 pixels of size 30 is shown as 3000.000000.
  if (size) {
    double px = 0, py = 0;
    if (!georef->GetXYRawPixelSize(&px, &py)) return false;
    *tx = Number("%.6f", std::fabs(x * px));
    *ty = Number("%.6f", std::fabs(y * py));
    return true;
  }
  double gx = 0, gy = 0;
  if (!georef->RasterToGeoref(x, y, &gx, &gy)) return false;
  *tx = Number("%.6f", gx);
  *ty = Number("%.6f", gy);
  return true;
}

void TYRNSubsetPanel::ShowRegion() {
  // The fields do not exist until the window is built, and there is nothing to write to before
  // that.
  if (!fields[0]) return;
  const bool corners = type < 2 || type == 4;
  std::string text[4];
  // All four texts are made before a field is touched. If one conversion fails the rest are
  // skipped, and the fields are not left half in one unit and half in another.
  bool shown = FormatPair(region.x, region.y, false, &text[0], &text[1]);
  if (corners)
    shown = shown && FormatPair(region.x + region.width, region.y + region.height, false, &text[2], &text[3]);
  else
    shown = shown && FormatPair(region.width, region.height, true, &text[2], &text[3]);
  // A georeferencing that cannot show the corners falls back to pixels and
  // lines once; pixels can always be shown, so this cannot come back here.
  if (!shown && type != 0) {
    SetCoordinateType(0);
    return;
  }
  const bool raster = type == 0 || type == 2;
  for (int i = 0; i < 4; ++i) {
    fields[i]->SetText(text[i].c_str(), 0);
    units[i]->SetText(raster      ? (i % 2 ? "L" : "P")
                      : type == 4 ? (i % 2 ? "@@Lat" : "@@Long")
                                  : (i % 2 ? "@@Y" : "@@X"),
                      0);
  }
  UpdateSizeLabels();
}

// Reads the four fields back into a rectangle in pixels. The result is not cut to the raster,
// which FieldCB does afterwards. When a field cannot be read or converted the result is false and
// the output stays as it was.
bool TYRNSubsetPanel::ParseRegion(SelectionRect* out) {
  double v[4];
  if (type == 4) {
    // Degrees, minutes and seconds (or decimal degrees) of both corners.
    TYRNGeoref* degrees = LatLong();
    // The loop handles a corner at a time: index 0 is the upper left, index 2 the lower right.
    // Each step feeds the next: text to degrees, degrees to the units of the input, those to
    // pixels.
    for (int i = 0; i < 4; i += 2) {
      if (!degrees || !DecodeCoordinate(kDegrees, fields[i]->GetText(), fields[i + 1]->GetText(), &v[i], &v[i + 1]) ||
          !degrees->GeorefToGeoref(v[i], v[i + 1], georef, &v[i], &v[i + 1]) ||
          !georef->GeorefToRaster(v[i], v[i + 1], &v[i], &v[i + 1]))
        return false;
      v[i] = std::floor(v[i] + 0.5);
      v[i + 1] = std::floor(v[i + 1] + 0.5);
    }
    *out = SelectionRect{v[0], v[1], v[2] - v[0], v[3] - v[1]};
    return true;
  }
  // A field that is still empty or half typed fails here, which is normal while the user is
  // typing.
  for (int i = 0; i < 4; ++i)
    if (!ParseNumber(fields[i]->GetText(), &v[i])) return false;
  const bool raster = type == 0 || type == 2, corners = type < 2;
  if (!raster) {
    if (!georef) return false;
    if (corners) {
      if (!georef->GeorefToRaster(v[0], v[1], &v[0], &v[1]) || !georef->GeorefToRaster(v[2], v[3], &v[2], &v[3]))
        return false;
    } else {
      // In the offset and size type the corner is converted as a position, but the width and
      // height are only divided by the pixel size: 3000 with pixels of 30 gives 100. A pixel size
      // of zero is refused before the division.
      double px = 0, py = 0;
      if (!georef->GeorefToRaster(v[0], v[1], &v[0], &v[1]) || !georef->GetXYRawPixelSize(&px, &py) || px == 0 ||
          py == 0)
        return false;
      v[2] = std::fabs(v[2] / px);
      v[3] = std::fabs(v[3] / py);
    }
  }
  // Typed pixel numbers are rounded up to match FormatPair. Converted ones go to the nearest whole
  // pixel, because the conversion can leave a small remainder: 99.9998 has to become 100.
  for (double& value : v) value = raster ? std::ceil(value) : std::floor(value + 0.5);
  out->x = v[0];
  out->y = v[1];
  // The lower right corner lies just past the last pixel: corners 10 and 110 give a width of 100.
  out->width = corners ? v[2] - v[0] : v[2];
  out->height = corners ? v[3] - v[1] : v[3];
  return true;
}

// Null stands for the whole raster. An input without raster layers gets a unit rectangle, whose
// width and height above zero satisfy UpdateOkApply. Both the fields and the buttons depend on the
// region, so this is the method to use when the fields should be rewritten; FieldCB sets the
// region directly for that reason.
void TYRNSubsetPanel::SetRegion(const SelectionRect* next) {
  if (HasRaster() && input) {
    region = next ? ClampRasterRegion(*next, RasterWidth(), RasterHeight())
                  : SelectionRect{0, 0, double(RasterWidth()), double(RasterHeight())};
  } else {
    region = SelectionRect{0, 0, 1, 1};
  }
  ShowRegion();
  UpdateOkApply();
}

void TYRNSubsetPanel::Move(SubsetMove move) {
  // The limits are the whole raster, not the present region, so a region that was made smaller can
  // be moved anywhere in the raster. The result goes through SetRegion, which cuts it and shows
  // it.
  const SubsetLimits limits{0, 0, double(RasterWidth()), double(RasterHeight())};
  const SelectionRect moved = MoveSubsetRegion(move, region, limits, true);
  SetRegion(&moved);
}

void TYRNSubsetPanel::UpdateSizeLabels() {
  if (!pixelsValue) return;
  // An input without a raster, or no input, has no output size in pixels, and the labels are left
  // empty.
  const bool raster = input && HasRaster();
  pixelsValue->SetText(raster ? Number("%.0f", std::trunc(region.width)).c_str() : "", 0);
  linesValue->SetText(raster ? Number("%.0f", std::trunc(region.height)).c_str() : "", 0);
}

// ---- clip region sources ----

int TYRNSubsetPanel::GetMethodIndex() const {
  if (!methodMenu) return -1;
  // The menu offers the typed coordinates, a file, a clip layer and a
  // named region.
  const int position = methodMenu->GetSelection();
  // Position 0, or no selection, gives method 0 for a raster input and 1 for one without; position
  // 1 gives 2, position 2 gives 3 and position 3 gives 4.
  return position <= 0 ? (HasRaster() ? 0 : 1) : position == 1 ? 2 : position == 2 ? 3 : 4;
}

// Shows the area of the chosen method, hides the others and takes the region again from the new
// source, which may have changed while another method was shown. The method number is set first
// because the calls below and UpdateOkApply read it.
void TYRNSubsetPanel::SetMethod(int menuPosition) {
  if (methodMenu && methodMenu->GetSelection() != menuPosition) methodMenu->SetSelection(menuPosition, 0, 0);
  method = GetMethodIndex();
  coordArea->SetVisible(method < 2 ? 1 : 0);
  fileArea->SetVisible(method == 2 ? 1 : 0);
  layerArea->SetVisible(method == 3 ? 1 : 0);
  if (method == 3) UpdateClipLayer();
  regionArea->SetVisible(method == 4 ? 1 : 0);
  if (method == 4) UseNamedRegion();
  if (method == 2 && clipFile) {
    auto* file = dynamic_cast<TYRNFile*>(clipEntry);
    TYRNGeoref* clip = new TYRNGeoref(nullptr, "GeorefCopy");
    if (file) file->GetGeorefRef(clip);
    // No place for an answer is passed, so a clip file that no longer fits is refused without a
    // dialog and the name of the input is put in its place. A file without an entry of the right
    // type passes null, which counts as usable and selects the whole raster.
    if (CheckClipExtents(file ? clip : nullptr, nullptr))
      RegionFromClipGeoref(file ? clip : nullptr);
    else
      clipName->SetText(inputName.c_str(), 1);
    clip->DestroyNow();
  }
  UpdateOkApply();
}

// Intersects two extents in the units of the input and gives the result in the units of the
// region's georeferencing, so the caller may have to convert it back. The bounds are written only
// on success. Success does not mean an overlap: with X from 0 to 100 and from 150 to 200 the
// result is 150 to 100, and the caller must test for that.
int TYRNSubsetPanel::IntersectExtents(TYRNGeoref* inputGeoref, TYRNGeoref* regionGeoref, double min[2], double max[2]) {
  if (!inputGeoref || !regionGeoref) return 0;
  const bool compatible = inputGeoref->IsGeosysCompatible(regionGeoref) != 0;
  if (!compatible && !inputGeoref->Projectable(regionGeoref)) return 0;
  double a[2], b[2], in[4];
  if (!regionGeoref->GetExtents(&a[0], &a[1], &b[0], &b[1]) || !inputGeoref->GetExtents(&in[0], &in[1], &in[2], &in[3]))
    return 0;
  // Opposite corners are converted only when the two systems differ; compatible ones are compared
  // as they are.
  if (!compatible && (!regionGeoref->GeorefToGeoref(a[0], a[1], inputGeoref, &a[0], &a[1]) ||
                      !regionGeoref->GeorefToGeoref(b[0], b[1], inputGeoref, &b[0], &b[1])))
    return 0;
  a[0] = std::max(a[0], in[0]);
  a[1] = std::max(a[1], in[1]);
  b[0] = std::min(b[0], in[2]);
  b[1] = std::min(b[1], in[3]);
  if (!compatible && (!inputGeoref->GeorefToGeoref(a[0], a[1], regionGeoref, &a[0], &a[1]) ||
                      !inputGeoref->GeorefToGeoref(b[0], b[1], regionGeoref, &b[0], &b[1])))
    return 0;
  min[0] = a[0];
  min[1] = a[1];
  max[0] = b[0];
  max[1] = b[1];
  return 1;
}

// Returns 1 when the clip extents can be used with the input. Nothing to compare, or an equal
// georeferencing, counts as usable. The second argument decides whether a refusal is shown: with
// null it is silent, otherwise a dialog appears and 1 is stored for Cancel and 0 for Ok.
int TYRNSubsetPanel::CheckClipExtents(TYRNGeoref* clip, int* choice) {
  if (choice) *choice = 0;
  if (!clip || !input || !georef || georef->IsEqual(clip)) return 1;
  const auto refuse = [&](const char* message) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    if (choice && display)
      *choice = display->PopupDialog(kErrorDialog, "@@Error", NLSLookup(message), "@@Ok|@@Cancel", 1) == 2;
    return 0;
  };
  const char* const unprojectable =
      "@ErrorProjectionNotValid:Selected clip file extents are not reprojectable\nto the input file.  Select a "
      "different clip file.";
  const bool compatible = georef->IsGeosysCompatible(clip) != 0;
  if (!compatible && !georef->Projectable(clip)) return refuse(unprojectable);
  double c[4], in[4];
  if (!clip->GetExtents(&c[0], &c[1], &c[2], &c[3]) || !georef->GetExtents(&in[0], &in[1], &in[2], &in[3]))
    return refuse(unprojectable);
  if (!compatible) {
    // Reprojection can turn or bend a rectangle, so all four corners are converted and the box
    // around them is compared. Two opposite corners alone could give a box that is too small.
    double xs[4] = {c[0], c[2], c[0], c[2]}, ys[4] = {c[1], c[1], c[3], c[3]};
    for (int i = 0; i < 4; ++i)
      if (!clip->GeorefToGeoref(xs[i], ys[i], georef, &xs[i], &ys[i])) return refuse(unprojectable);
    c[0] = *std::min_element(xs, xs + 4);
    c[2] = *std::max_element(xs, xs + 4);
    c[1] = *std::min_element(ys, ys + 4);
    c[3] = *std::max_element(ys, ys + 4);
  }
  // The comparisons are strict, so extents that merely share an edge do not count as overlapping:
  // an input ending at X 100 and a clip file starting at 100 are refused.
  if (c[0] < in[2] && c[2] > in[0] && c[1] < in[3] && c[3] > in[1]) return 1;
  return refuse(
      "@ErrorExtentNotValid:The extents of the selected clip file do not intersect with the chosen input "
      "file.\nPlease select a different clip file.");
}

// Sets the region to the part of the input the clip georeferencing covers. Null selects the whole
// raster. When a conversion fails the method returns early and the region stays as it was.
void TYRNSubsetPanel::RegionFromClipGeoref(TYRNGeoref* clip) {
  double a[2], b[2];
  if (!clip || !georef || !input) {
    SetRegion(nullptr);
    return;
  }
  if (!IntersectExtents(georef, clip, a, b)) return;
  // IntersectExtents answered in the units of the clip file, so the corners are brought to the
  // units of the input before they can become pixels.
  if (!georef->IsGeosysCompatible(clip) && (!clip->GeorefToGeoref(a[0], a[1], georef, &a[0], &a[1]) ||
                                            !clip->GeorefToGeoref(b[0], b[1], georef, &b[0], &b[1])))
    return;
  if (!HasRaster()) return;
  // The lower-left corner gives the first pixel, the upper-right the first
  // line.
  if (!georef->GeorefToRaster(a[0], a[1], &a[0], &a[1]) || !georef->GeorefToRaster(b[0], b[1], &b[0], &b[1])) return;
  // The two edges are rounded separately and the size is their difference. Edges at 10.4 and 20.6
  // become 10 and 21, a width of 11. Taking the smaller and the larger value makes the result
  // independent of the direction in which lines run.
  const double x0 = std::floor(std::min(a[0], b[0]) + 0.5), x1 = std::floor(std::max(a[0], b[0]) + 0.5);
  const double y0 = std::floor(std::min(a[1], b[1]) + 0.5), y1 = std::floor(std::max(a[1], b[1]) + 0.5);
  const SelectionRect next{x0, y0, x1 - x0, y1 - y0};
  SetRegion(&next);
}

void TYRNSubsetPanel::DetachClipFile() {
  // Just the handler of the clip file is removed. The clip file can be the input itself, after
  // Cancel in ClipFileChanged, and the handler that watches the input for the same panel has to
  // stay in place.
  if (clipEntry) clipEntry->RemoveCallback(-1, ClipGoneCB, EvAny, this, nullptr);
  clipEntry = nullptr;
  clipFile = nullptr;
}

void TYRNSubsetPanel::ClipFileChanged() {
  FMFileManager* files = nullptr;
  const int id = TypedFileId(GetParent(), clipName, &files);
  // While the name does not lead to an open file, the clip file chosen before stays in force.
  if (id < 0) return;
  auto* file = dynamic_cast<TYRNFile*>(files->GetTYRNFile(id));
  TYRNGeoref* clip = new TYRNGeoref(nullptr, "GeorefCopy");
  if (file) file->GetGeorefRef(clip);
  int choice = 0;
  // The new file is checked before the old one is let go, and the old one is dropped in either
  // case. After a refusal no clip file is left, so the Ok and Apply buttons stay off for this
  // method until a usable name is given.
  const int usable = CheckClipExtents(file ? clip : nullptr, &choice);
  DetachClipFile();
  if (usable) {
    clipFile = files->GetFileHandle(id);
    clipEntry = files->GetTYRNFile(id);
    if (clipEntry) clipEntry->AddCallback(WObjectDestroyEvent::Code, ClipGoneCB, EvImmediate, this, nullptr);
    RegionFromClipGeoref(file ? clip : nullptr);
  } else if (choice == 1) {
    // Cancel: the input itself becomes the clip file.
    clip->DestroyNow();
    clipName->SetText(inputName.c_str(), 1);
    UpdateOkApply();
    return;
  } else {
    clipName->SetText("", 0);
  }
  clip->DestroyNow();
  UpdateOkApply();
}

void TYRNSubsetPanel::UnwatchNamedRegions() {
  // An object that is destroyed is taken out of the list by NamedRegionGoneCB, so the ones left
  // here can still be called.
  for (TYRNObject* object : watched) object->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watched.clear();
}

// Builds the list afresh from the maps of the project, their areas and the areas' regions. The old
// callbacks are removed first, otherwise an object found again would call the panel twice. An
// index in the list is the region's position in the menu.
void TYRNSubsetPanel::FillNamedRegions() {
  UnwatchNamedRegions();
  namedRegions.clear();
  auto* project = dynamic_cast<TYRNProject*>(GetParent());
  for (int m = 0; project && m < project->GetChildCount(); ++m) {
    auto* map = dynamic_cast<TYRNMap*>(project->GetChild(m));
    for (int a = 0; map && a < map->GetChildCount(); ++a) {
      auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(a));
      if (!area) continue;
      // The notice of a new region comes once the region is whole.
      area->AddCallback(JNamedRegionAddedEvent::Code, NamedRegionAddedCB, EvLow, this, nullptr);
      area->AddCallback(WObjectDestroyEvent::Code, NamedRegionGoneCB, EvImmediate, this, nullptr);
      watched.push_back(area);
      for (int r = 0; r < area->GetChildCount(); ++r)
        if (auto* region = dynamic_cast<TYRNAreaNR*>(area->GetChild(r))) {
          region->AddCallback(WObjectDestroyEvent::Code, NamedRegionGoneCB, EvImmediate, this, nullptr);
          watched.push_back(region);
          namedRegions.push_back(region);
        }
    }
  }
  ShowNamedRegionMenu();
}

void TYRNSubsetPanel::ShowNamedRegionMenu() {
  std::string entries;
  for (TYRNAreaNR* region : namedRegions) {
    std::string name = region->GetNameRef() ? region->GetNameRef() : "";
    // The bar separates menu entries, so one inside a name would split it and shift the positions
    // after it. An empty name becomes a blank for the same reason: its entry must still take up a
    // position.
    std::replace(name.begin(), name.end(), '|', ' ');
    entries += (entries.empty() ? "" : "|") + (name.empty() ? std::string(" ") : name);
  }
  regionMenu->SetList(0, wuxTokenString, entries.empty() ? "@@None" : entries.c_str(), wuxEnd);
  regionMenu->SetSensitive(namedRegions.empty() ? 0 : 1);
  // A new list can put another region at the selected position, so the region is taken again when
  // this method is in use.
  if (method == 4) UseNamedRegion();
}

void TYRNSubsetPanel::UseNamedRegion() {
  // Cleared first, so each way out before the end leaves the Ok and Apply buttons off while the
  // named region method is chosen.
  regionUsable = false;
  const int chosen = regionMenu ? regionMenu->GetSelection() : -1;
  TYRNAreaNR* region = chosen >= 0 && chosen < static_cast<int>(namedRegions.size()) ? namedRegions[chosen] : nullptr;
  TYRNMapArea* area = region ? region->GetParentMapArea() : nullptr;
  if (!area || !area->GetGeorefRef() || !georef) {
    UpdateOkApply();
    return;
  }
  const GDBVertex& a = region->GetUpperLeft();
  const GDBVertex& b = region->GetLowerRight();
  // The region is dressed up as a georeferencing of a single pixel that spans its rectangle, so it
  // can go through the same intersection and conversion as the extents of a clip file. The corners
  // are sorted, since they may have been stored in either order.
  TYRNGeoref* clip = new TYRNGeoref(nullptr, "NamedRegionGeoref");
  clip->SetFrom(area->GetGeorefRef());
  clip->SetXYSize(1, 1);
  clip->SetULLRCorners(std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y));
  double low[2], high[2];
  // A region the input's coordinates cannot reach is refused, not taken as
  // an empty rectangle.
  if (!IntersectExtents(georef, clip, low, high) || low[0] >= high[0] || low[1] >= high[1]) {
    Warn("@NamedRegionNotReachable:The named region does not reach the input file.");
  } else {
    // This call already updates the buttons, at a time when the region is not yet marked usable.
    // The update at the end of the method is therefore needed to switch them on.
    RegionFromClipGeoref(clip);
    regionUsable = true;
  }
  clip->DestroyNow();
  UpdateOkApply();
}

void TYRNSubsetPanel::NamedRegionAddedCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  if (!panel->closing) panel->FillNamedRegions();
}

void TYRNSubsetPanel::NamedRegionGoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  auto* gone = dynamic_cast<TYRNObject*>(event->GetSource());
  // The object is dropped from the list without removing a callback, as it is going away itself.
  // Keeping it would make UnwatchNamedRegions call a dead object.
  panel->watched.erase(std::remove(panel->watched.begin(), panel->watched.end(), gone), panel->watched.end());
  auto& regions = panel->namedRegions;
  const auto before = regions.size();
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [gone](TYRNAreaNR* region) { return static_cast<TYRNObject*>(region) == gone; }),
                regions.end());
  // Areas report here too, but only the loss of a listed region changes the menu.
  if (regions.size() != before && !panel->closing) panel->ShowNamedRegionMenu();
}

void TYRNSubsetPanel::NamedRegionPickedCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  if (panel->method == 4) panel->UseNamedRegion();
}

void TYRNSubsetPanel::MethodCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  panel->SetMethod(panel->methodMenu->GetSelection());
}

void TYRNSubsetPanel::ClipFileCB(XOMEvent* event) {
  static_cast<TYRNSubsetPanel*>(event->GetTarget())->ClipFileChanged();
}

void TYRNSubsetPanel::ClipGoneCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  // Cleared without removing the callback, because the file is being destroyed. The update then
  // switches the buttons off if the file method is in use.
  panel->clipEntry = nullptr;
  panel->clipFile = nullptr;
  panel->UpdateOkApply();
}

// ---- checks ----

bool TYRNSubsetPanel::CheckOutputFile() {
  const std::string name = GetOutputName();
  // The comparison ignores case, since names that differ in case alone are one file on some
  // systems. A matching name is erased from the field. An empty name passes here and is dealt with
  // by Apply.
  if (!name.empty() && !inputName.empty() && strcasecmp(name.c_str(), inputName.c_str()) == 0) {
    Warn("@OutputFileNameNeedsToBeDiff:The output file name must differ from the input file name");
    output->SetText("", 0);
    return false;
  }
  return true;
}

// Ok and Apply need a checked layer, an output name, an input and a region with an area, plus what
// the method asks for: an open clip file for 2, a listed clip layer for 3, a reachable region for
// 4. Whatever changes one of these must call this method afterwards.
void TYRNSubsetPanel::UpdateOkApply() {
  if (!window || closing) return;
  bool checked = false;
  for (const LayerEntry& e : layers) checked = checked || e.box->GetPressed();
  const bool ready = checked && !GetOutputName().empty() && input && region.width > 0 && region.height > 0 &&
                     (method != 2 || clipFile) && (method != 3 || !clipLayers.empty()) && (method != 4 || regionUsable);
  for (const char* name : {"ClipAndCloseB", "ApplyB"})
    if (WUXElement* button = GetControl(name)) button->SetSensitive(ready ? 1 : 0);
}

// The allowed initialisation values follow from the types of the checked channels, because one
// value goes into all of them. Without a checked channel the area is switched off.
void TYRNSubsetPanel::ComputeNoDataRange() {
  std::vector<int> types;
  for (const LayerEntry& e : layers)
    if (e.kind == GDB_LAYERTYPE_IMAGE && e.box->GetPressed()) types.push_back(GDBChanType(input, e.number));
  range = SubsetNoDataRange(types);
  if (WUXElement* area = GetControl("AREAMainANoData")) area->SetSensitive(range.seen ? 1 : 0);
  double value = 0;
  // The text is rewritten only when the value had to be moved into the range, so a number that
  // fits keeps the form in which it was typed.
  if (noData && ParseNumber(noData->GetText(), &value) && ClampToRange(value, range) != value)
    noData->SetText(Number("%g", ClampToRange(value, range)).c_str(), 0);
  UpdateOkApply();
}

// ---- the run ----

void TYRNSubsetPanel::Apply() {
  // The conditions behind the buttons are tested again here, this time with a message for the
  // missing name or layer.
  if (GetOutputName().empty()) {
    Warn("@YouMustSpecifyAnOutputFileName:You must specify an output file name!");
    return;
  }
  bool checked = false;
  for (const LayerEntry& e : layers) checked = checked || e.box->GetPressed();
  if (!checked) {
    Warn("@YouMustSpecifyOutputSegment:You must specify segment for output ");
    return;
  }
  if (!input || !CheckOutputFile() || (method == 2 && !clipFile) || (method == 4 && !regionUsable)) return;
  // Works on a copy, so a run with a clip layer does not alter the region shown in the fields.
  SelectionRect window = ClampRasterRegion(region, RasterWidth(), RasterHeight());
  GDBGMultiGeometry* shapes = nullptr;
  // The region of a clip layer is worked out now and not when the layer is picked, so it reflects
  // the shapes selected at the moment of the run. The geometry returned belongs to this method,
  // which deletes it on both ways out below.
  if (method == 3 && !ClipLayerRegion(&window, &shapes)) return;
  if (window.width < 1 || window.height < 1) {
    delete shapes;
    return;
  }
  if (tiling && tiling->GetPressed())
    RunTiled(window, GetOutputName());
  else
    RunSubset(window, GetOutputName(), true, shapes);
  delete shapes;
  UpdateOkApply();
}

int TYRNSubsetPanel::RunTiled(const SelectionRect& area, const std::string& outputName) {
  double cx = 1, cy = 1;
  ParseNumber(tilesX->GetText(), &cx);
  ParseNumber(tilesY->GetText(), &cy);
  int nx = static_cast<int>(cx), ny = static_cast<int>(cy);
  double tileWidth = 0, tileHeight = 0;
  // The counts are passed by address and may come back changed, so the loops below use them and
  // not the typed numbers.
  TileSizeFromCounts(area.width, area.height, &nx, &ny, &tileWidth, &tileHeight);
  if (tilingMode && tilingMode->GetSelection() == 0) {
    // Whole tiles of the size given, as many as the counts show.
    tileWidth = TilingValue(0);
    tileHeight = TilingValue(1);
    ClampTileSize(&tileWidth, &tileHeight, area.width, area.height);
    TileCountsFromSize(area.width, area.height, tileWidth, tileHeight, &nx, &ny);
  }
  // A negative overlap is taken by its size. TilingValue returns pixels whatever the units menu
  // shows.
  const double overlapX = std::fabs(TilingValue(2)), overlapY = std::fabs(TilingValue(3));
  if (!TileGridAllowed(nx, ny)) {
    Warn("@ToManyTiles:Too many tile files: choose fewer tiles.");
    return 0;
  }
  // The overlap may not reach outside the region: the outer edges of the grid are held to these
  // limits.
  const SubsetLimits extents{area.x, area.y, area.x + area.width, area.y + area.height};
  bool first = true;
  for (int row = 1; row <= ny; ++row) {
    for (int column = 1; column <= nx; ++column) {
      const SelectionRect tile{area.x + (column - 1) * tileWidth, area.y + (row - 1) * tileHeight, tileWidth,
                               tileHeight};
      const SubsetLimits cut = TileRect(tile, overlapX, overlapY, extents);
      // Whole pixels: the tiles of a grid meet without a gap or an overlap.
      const double x0 = std::floor(cut.minX + 0.5), y0 = std::floor(cut.minY + 0.5);
      // Edges are rounded, not widths. With no overlap, a width of 100 in three tiles has inner
      // edges at 33.33 and 66.67, which become 33 and 67; the tiles are 33, 34 and 33 wide and add
      // up to 100.
      const SelectionRect pixels{x0, y0, std::floor(cut.maxX + 0.5) - x0, std::floor(cut.maxY + 0.5) - y0};
      // Just the first tile may ask about overwriting, so the user is not asked for each one. A
      // refusal or a failure ends the run and leaves the tiles already written.
      if (!RunSubset(pixels, TileFileName(outputName.c_str(), column, row), first)) return 0;
      first = false;
    }
  }
  return 1;
}

// Writes one output file in stages: clear the way, transfer the checked layers, blank the pixels
// outside the clip geometry and add the boundary layer, store the no-data entry, and open the
// result for display. Each stage reopens the file the previous one closed. Returns 1 on success, 0
// when refused or failed.
int TYRNSubsetPanel::RunSubset(const SelectionRect& area, const std::string& outputName, bool confirm,
                               const GDBGeometryIF* clip) {
  auto* project = dynamic_cast<TYRNProject*>(GetParent());
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!input || area.width < 1 || area.height < 1) return 0;
  if (FileExists(outputName)) {
    if (confirm) {
      char question[1024];
      std::snprintf(question, sizeof question, NLSLookup("@WarningOverWrite:OverWrite %s ?"), outputName.c_str());
      WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
      // The first button answers 1; anything else, and the absence of a display, counts as No.
      if (!display || display->PopupDialog(kQuestionDialog, "@FBS-ExistWarning:Warning File Exists!.\n", question,
                                           "@@Yes|@@No", 1) != 1)
        return 0;
    }
    // If the file manager holds the old output open, it has to close it before the file is removed
    // and written anew under the same name.
    if (files) {
      const int id = files->FindFileIdByName(outputName.c_str());
      if (id >= 0) files->CloseFile(id, 1);
    }
    std::remove(outputName.c_str());
  }

  const int window[4] = {static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
                         static_cast<int>(area.height)};
  // Vector shapes are cut to the same window in georeferenced units.
  double x1 = window[0], y1 = window[1], x2 = window[0] + window[2], y2 = window[1] + window[3];
  // Both corners must convert for the vector layers to be clipped; otherwise they are transferred
  // without a clip window.
  const bool geocoded = georef && georef->RasterToGeoref(x1, y1, &x1, &y1) && georef->RasterToGeoref(x2, y2, &x2, &y2);

  GDBTransferInfo* request = GDBCreateTransfer();
  request->nDstFormat = GetFormatIndex();
  request->pszOptions = format ? format->GetOptions() : "";
  request->pszDstName = outputName.c_str();
  request->nFlags |= GDB_TRANSFER_GEOREF;
  std::vector<int> channels;
  for (const LayerEntry& e : layers) {
    if (!e.box->GetPressed() || !e.offered) continue;
    if (e.kind == GDB_LAYERTYPE_IMAGE) {
      // The list counts the channels written. The later stages address them by position in the
      // output: channels 2 and 5 of the input are handled there as 1 and 2.
      GDBAddTransferLayer(request, input, GDB_LAYERTYPE_IMAGE, e.number, window, 0);
      channels.push_back(e.number);
    } else if (e.kind == GDB_SEG_VECTOR) {
      GDBTransferLayerInfo* entry = GDBAddTransferLayer(request, input, GDB_SEG_VECTOR, e.number, nullptr, 0);
      if (entry && geocoded) {
        entry->bClipGeo = 1;
        entry->dfClipX = x1;
        entry->dfClipY = y1;
        // Width and height are plain differences, so the height is negative where Y falls as lines
        // increase.
        entry->dfClipWidth = x2 - x1;
        entry->dfClipHeight = y2 - y1;
      }
    }
  }
  int done = GDBTransferLayers(request);
  // The output is finished only once closed: formats that write beside
  // and rename on close would otherwise leave no file of that name.
  if (request->fpDst) {
    // A failure to finish the output is the run's failure.
    if (!IMPTrapCallHere([&] { GDBClose(request->fpDst); })) done = 0;
  }
  // The handle is closed by now and must not be found in the request when that is destroyed.
  request->fpDst = nullptr;
  GDBDestroyTransfer(request);
  if (!done) {
    Warn("@Clipping-Problem:Clipping job was cancelled!.\n");
    return 0;
  }
  // Text that holds no number leaves 0, and the value is then moved into the range of the channel
  // types before it is written.
  double initial = 0;
  ParseNumber(noData->GetText(), &initial);
  initial = ClampToRange(initial, range);
  const bool boundary = clip && boundaryOut && boundaryOut->GetPressed() && boundaryOut->IsSensitive() &&
                        GDBFormatSupports(GetFormatIndex(), GDB_SEG_VECTOR);
  if ((clip && !channels.empty() && georef) || boundary) {
    if (FILE* written = GDBOpen(outputName.c_str(), "r+")) {
      if (clip && georef) {
        // Pixels whose centres lie outside the clip geometry take the
        // initialisation value.
        std::vector<uint8_t> inside(static_cast<size_t>(window[2]) * static_cast<size_t>(window[3]));
        // The mask is worked out once and used for all channels. The half pixel moves the test to
        // the centre: column 0 of a window starting at 200 is tested at 200.5.
        for (int line = 0; line < window[3]; ++line)
          for (int pixel = 0; pixel < window[2]; ++pixel) {
            double gx = 0, gy = 0;
            georef->RasterToGeoref(window[0] + pixel + 0.5, window[1] + line + 0.5, &gx, &gy);
            inside[static_cast<size_t>(line) * window[2] + pixel] = GeometryContains(clip, gx, gy) ? 1 : 0;
          }
        // A channel is read whole, changed in memory and written back, so each run with a clip
        // geometry needs room for four bytes per pixel of the window, besides the mask.
        std::vector<float> values(inside.size());
        for (int c = 1; c <= static_cast<int>(channels.size()); ++c) {
          GDBRealChanIO(written, 0, 0, 0, window[2], window[3], values.data(), window[2], window[3], 1, &c);
          for (size_t i = 0; i < values.size(); ++i)
            if (!inside[i]) values[i] = static_cast<float>(initial);
          GDBRealChanIO(written, 1, 0, 0, window[2], window[3], values.data(), window[2], window[3], 1, &c);
        }
      }
      if (boundary) BuildClipBoundaryLayer(written, clip, georef);
      if (!IMPTrapCallHere([&] { GDBClose(written); })) done = 0;
    } else {
      done = 0;
    }
    if (!done) {
      Warn("@Clipping-Problem:Clipping job was cancelled!.\n");
      return 0;
    }
  }
  if (setNoData && setNoData->GetPressed() && !channels.empty()) {
    // Metadata is text, so the value is written with 15 decimals in exponent form, which keeps it
    // from being shortened as it would be in the field.
    const std::string text = Number("%24.15lE", initial);
    if (FILE* written = GDBOpen(outputName.c_str(), "r+")) {
      for (size_t c = 1; c <= channels.size(); ++c)
        GDBSetMetaDataEntry(written, GDB_LAYERTYPE_IMAGE, static_cast<int>(c), "NO_DATA_VALUE", text.c_str());
      GDBClose(written);
    }
  }
  // Opened last, when the file is complete and the panel no longer has it open for writing.
  if (files) files->OpenForDisplay(outputName.c_str());
  return 1;
}

// ---- clip geometry ----

namespace {

// The shapes of the layer as polygons; only the selected (and, in a layer
// of unknown type, closed) ones when asked.
GDBGMultiGeometry* ShapesGeometry(GDBLayer_t* layer, bool selectedOnly) {
  // The caller owns the result. It is null only without a layer; a layer with nothing usable gives
  // an empty collection.
  if (!layer) return nullptr;
  const bool unknown = GDBGetLayerType(layer, 0) == GDB_LTYPE_UNKNOWN;
  const bool areas = GDBIsTopoLayer(layer) == 2;
  auto* result = new GDBGMultiGeometry();
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    if (selectedOnly && !GDBIsShapeSelected(layer, id)) continue;
    int32_t* starts = nullptr;
    GDBShape* whole = nullptr;
    const GDBShape* shape = nullptr;
    // In this case the polygon is assembled for the call, with a list of ring starts, and both are
    // freed at the end of the loop. A shape taken by reference belongs to the layer and is not
    // freed.
    if (areas) {
      int error = 0;
      whole = GDBGetWholePolygon(layer, id, &starts, 0, &error);
      shape = whole;
    } else {
      shape = GDBGetShapeRef(layer, id);
    }
    if (shape && shape->nVertices > 0 && (!selectedOnly || !unknown || GDBIsShapeClosed(layer, shape))) {
      // A shape of one ring goes straight into the result. Several rings are first gathered in a
      // collection of their own, so that GeometryContains tests them together and a hole is not
      // mistaken for another polygon.
      const int rings = GDBGetRingCount(layer, shape, starts);
      GDBGMultiGeometry part;
      for (int ring = 0; ring < rings; ++ring) {
        int first = 0, last = -1;
        if (!GDBGetRingInfo(layer, shape, ring, &first, &last, starts) || last < first) continue;
        // The ring bounds are inclusive: first 5 and last 9 make five vertices.
        const GDBGShape outline(shape->pasVertices + first, last - first + 1);
        if (rings == 1)
          result->AddGeometry(&outline);
        else
          part.AddGeometry(&outline);
      }
      if (rings > 1) result->AddGeometry(&part);
    }
    if (whole) GDBShapeFree(layer, whole);
    std::free(starts);
  }
  return result;
}

template <class Visit>
void ForEachPart(const GDBGeometryIF* geometry, Visit visit) {
  std::unique_ptr<GDBGeometryIterator> it(geometry->GetIterator());
  for (it->First(); !it->IsDone(); it->Next()) visit(it->Current());
}

// The part's rings one after another, with the ring start list the point
// test and the RingStart field use.
void CollectRings(const GDBGeometryIF* part, std::vector<GDBVertex>* vertices, std::vector<int32_t>* starts) {
  // Collections can be nested, so they are flattened by recursion, with the rings appended in
  // order to the same vertex list.
  if (part->GetGeometryType() == GDBGT_MultiGeometry) {
    ForEachPart(part, [&](const GDBGeometryIF* ring) { CollectRings(ring, vertices, starts); });
    return;
  }
  if (part->GetCount() <= 0) return;
  // The start of the first ring is left out because it is always 0. Rings of 5, 4 and 6 vertices
  // give the starts 5 and 9.
  if (!vertices->empty()) starts->push_back(static_cast<int32_t>(vertices->size()));
  // A rectangle stores two opposite corners. They are spelled out as a closed ring of five
  // vertices, the last equal to the first.
  if (part->GetGeometryType() == GDBGT_Rectangle) {
    const GDBVertex* c = part->GetVertices();
    const GDBVertex ring[5] = {c[0], {c[1].x, c[0].y, 0}, c[1], {c[0].x, c[1].y, 0}, c[0]};
    vertices->insert(vertices->end(), ring, ring + 5);
    return;
  }
  vertices->insert(vertices->end(), part->GetVertices(), part->GetVertices() + part->GetCount());
}

// Puts the number of starts in front: 5 and 9 become 2, 5, 9, and a single ring gives just 0.
std::vector<int32_t> StartList(const std::vector<int32_t>& starts) {
  std::vector<int32_t> list{static_cast<int32_t>(starts.size())};
  list.insert(list.end(), starts.begin(), starts.end());
  return list;
}

}  // namespace

// The result is allocated for the caller, who has to delete it; Apply does so after the run.
GDBGMultiGeometry* TYRNSubsetPanel::LayerShapesGeometry(GDBLayer_t* layer) { return ShapesGeometry(layer, false); }

GDBGMultiGeometry* TYRNSubsetPanel::SelectedShapesGeometry(GDBLayer_t* layer) { return ShapesGeometry(layer, true); }

int TYRNSubsetPanel::GeometryContains(const GDBGeometryIF* geometry, double x, double y) {
  if (!geometry) return 0;
  // The corners may be in either order, and points on the edges count as inside.
  if (geometry->GetGeometryType() == GDBGT_Rectangle) {
    const GDBVertex* c = geometry->GetVertices();
    return x >= std::min(c[0].x, c[1].x) && x <= std::max(c[0].x, c[1].x) && y >= std::min(c[0].y, c[1].y) &&
           y <= std::max(c[0].y, c[1].y);
  }
  if (geometry->GetGeometryType() != GDBGT_MultiGeometry) {
    std::vector<GDBVertex> ring;
    std::vector<int32_t> starts;
    CollectRings(geometry, &ring, &starts);
    return ring.empty() ? 0 : PointInPolygonRings(x, y, ring.data(), static_cast<int>(ring.size()), nullptr);
  }
  // Each part is tested with its own rings, so a point in the hole of one part can still be inside
  // another. After the first hit the remaining parts are passed over.
  int inside = 0;
  // A part of several rings has its holes; parts side by side add up.
  ForEachPart(geometry, [&](const GDBGeometryIF* part) {
    if (inside) return;
    std::vector<GDBVertex> vertices;
    std::vector<int32_t> starts;
    CollectRings(part, &vertices, &starts);
    const std::vector<int32_t> list = StartList(starts);
    if (!vertices.empty())
      inside = PointInPolygonRings(x, y, vertices.data(), static_cast<int>(vertices.size()), list.data());
  });
  return inside;
}

// Returns the segment number of the new layer, or 0 when there is nothing to write or the layer
// could not be made. Without a georeferencing the layer gets no projection.
int TYRNSubsetPanel::BuildClipBoundaryLayer(FILE* fp, const GDBGeometryIF* geometry, TYRNGeoref* region) {
  if (!fp || !geometry) return 0;
  GDBLayer_t* layer = GDBCreateLayer(fp, "Clip vector layer", "Clipping area", "");
  if (!layer) return 0;
  const int segment = layer->nSegment;
  if (region) {
    ProjInfo_t projection{};
    if (region->GetProjectionRef(&projection)) GDBSetProjectionInfo(layer, &projection);
  }
  GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
  GDBAddField(layer, "Area", 2, nullptr);
  GDBAddField(layer, "Perimeter", 2, nullptr);
  GDBAddField(layer, "RingStart", 5, nullptr);
  // One shape per part: a part of several rings keeps its holes.
  const auto write = [&](const GDBGeometryIF* part) {
    std::vector<GDBVertex> vertices;
    std::vector<int32_t> starts;
    CollectRings(part, &vertices, &starts);
    if (vertices.empty()) return;
    const int id = GDBCreateShape(layer, -1);
    GDBShape* shape = id >= 0 ? GDBGetShape(layer, id) : nullptr;
    if (!shape) return;
    // With the total added at the end, each entry is the end of a ring. Nine vertices with the
    // start 5 give the ends 5 and 9, so the rings are vertices 0 to 4 and 5 to 8.
    starts.push_back(static_cast<int32_t>(vertices.size()));
    int32_t from = 0;
    for (int32_t to : starts) {
      GDBAddRingToShape(layer, shape, vertices.data() + from, to - from);
      from = to;
    }
    // The rings were added to the shape in memory; they reach the layer with this call, after
    // which the shape can be freed.
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  };
  if (geometry->GetGeometryType() == GDBGT_MultiGeometry)
    ForEachPart(geometry, write);
  else
    write(geometry);
  GDBVertex low{}, high{};
  if (GDBCalcExtents(layer, &low, &high)) _GDBSetExtents(layer, &low, &high);
  return segment;
}

// ---- the clip layer source ----

void TYRNSubsetPanel::ClipLayerFileChanged() {
  FMFileManager* files = nullptr;
  const int id = TypedFileId(GetParent(), clipLayerName, &files);
  // No regular file of that name: the list stays as it is while the user types. A file that exists
  // but could not be opened goes on with a null handle, which empties the list.
  if (!files) return;
  clipLayerFile = id >= 0 ? files->GetFileHandle(id) : nullptr;
  clipLayers.clear();
  std::string entries;
  if (clipLayerFile) {
    // Raster channels first, then vector layers.
    for (int c = 1; c <= GDBChanNum(clipLayerFile); ++c) {
      // An entry of the list and an entry of the menu text are added together, so a menu position
      // can be used as an index into the list.
      clipLayers.push_back({GDB_LAYERTYPE_IMAGE, c});
      entries += (entries.empty() ? "" : "|") + Number("%.0f", c) + " [Channel]";
    }
    for (int seg = GDBSegNext(clipLayerFile, GDB_SEG_VECTOR, 0); seg > 0;
         seg = GDBSegNext(clipLayerFile, GDB_SEG_VECTOR, seg)) {
      clipLayers.push_back({GDB_SEG_VECTOR, seg});
      entries += (entries.empty() ? "" : "|") + Number("%.0f", seg) + " [Vector]";
    }
  }
  clipLayerMenu->SetList(0, wuxTokenString, entries.empty() ? "@@None" : entries.c_str(), wuxEnd);
  // A vector layer is the likelier clip: offer the first one.
  for (size_t i = 0; i < clipLayers.size(); ++i)
    if (clipLayers[i].kind == GDB_SEG_VECTOR) {
      clipLayerMenu->SetSelection(static_cast<int>(i), 0, 0);
      break;
    }
  UpdateClipLayer();
  UpdateOkApply();
}

// Brings the controls into line with the chosen layer and its selected shapes. Only a vector layer
// has shapes to count; for a channel, or with no choice, the counts are 0 and the bounds menu is
// off.
void TYRNSubsetPanel::UpdateClipLayer() {
  const int chosen = clipLayerMenu->GetSelection();
  const bool any = chosen >= 0 && chosen < static_cast<int>(clipLayers.size());
  GDBLayer_t* layer = any && clipLayers[chosen].kind == GDB_SEG_VECTOR
                          ? GDBGetLayer(clipLayerFile, clipLayers[chosen].number)
                          : nullptr;
  const int count = layer ? GDBGetNumShapes(layer) : 0;
  const int picked = layer ? GDBGetLayerSelectionCount(layer) : 0;
  char text[128];
  std::snprintf(text, sizeof text, NLSLookup("(%d  of  %d Shapes selected)"), picked, count);
  selectionLabel->SetText(text, 0);
  clipLayerMenu->SetSensitive(any ? 1 : 0);
  bounds->SetSensitive(layer ? 1 : 0);
  selectedOnly->SetSensitive(picked > 0 ? 1 : 0);
  selectionLabel->SetSensitive(picked > 0 ? 1 : 0);
  // Without selected shapes the box cannot stay checked. When it is checked the bounds are set to
  // position 1, the shape boundary, because clipping to selected shapes means clipping to their
  // outlines.
  if (picked == 0 && selectedOnly->GetPressed()) selectedOnly->SetPressed(0, 0);
  if (selectedOnly->GetPressed() && bounds->GetSelection() != 1) bounds->SetSelection(1, 0, 0);
}

// Gives the pixel window for the chosen clip layer and, when its outlines are to be used, a
// geometry the caller must delete. A null geometry with a true result means the window alone does
// the clipping. On false no geometry is left behind.
bool TYRNSubsetPanel::ClipLayerRegion(SelectionRect* window, GDBGMultiGeometry** geometry) {
  *geometry = nullptr;
  const int chosen = clipLayerMenu->GetSelection();
  if (!clipLayerFile || !georef || chosen < 0 || chosen >= static_cast<int>(clipLayers.size())) return false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (clipLayers[chosen].kind == GDB_LAYERTYPE_IMAGE) {
    // A channel clips to its file's extents.
    TYRNGeoref* clip = new TYRNGeoref(nullptr, "GeorefCopy");
    auto* project = dynamic_cast<TYRNProject*>(GetParent());
    FMFileManager* files = project ? project->GetFileManager() : nullptr;
    auto* file = files ? dynamic_cast<TYRNFile*>(fp2TYRNFile(clipLayerFile)) : nullptr;
    double low[2] = {}, high[2] = {};
    const int ok = file && file->GetGeorefRef(clip) && IntersectExtents(georef, clip, low, high);
    clip->DestroyNow();
    if (!ok) return false;
    minX = low[0], minY = low[1], maxX = high[0], maxY = high[1];
  } else {
    GDBLayer_t* layer = GDBGetLayer(clipLayerFile, clipLayers[chosen].number);
    if (!layer) return false;
    const bool selection = selectedOnly->GetPressed() && GDBGetLayerSelectionCount(layer) > 0;
    GDBVertex low{}, high{};
    if (selection) {
      // The selected shapes' box; in a layer of unknown type only closed ones.
      const bool unknown = GDBGetLayerType(layer, 0) == GDB_LTYPE_UNKNOWN;
      // The first usable shape sets the box and later ones widen it. If the flag is still up after
      // the loop, no shape was usable.
      bool first = true;
      for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
        if (!GDBIsShapeSelected(layer, id)) continue;
        if (unknown && !GDBIsShapeClosed(layer, GDBGetShapeRef(layer, id))) continue;
        GDBVertex a{}, b{};
        if (!GDBFindShapeExtents(layer, id, &a, &b, 0)) continue;
        if (first) low = a, high = b;
        low.x = std::min(low.x, a.x), low.y = std::min(low.y, a.y);
        high.x = std::max(high.x, b.x), high.y = std::max(high.y, b.y);
        first = false;
      }
      // A box without width or height, such as that of a single point, cannot be clipped to. The
      // box is unchecked along with the warning, so the next run takes the whole layer.
      if (first || high.x - low.x < 1e-9 || high.y - low.y < 1e-9) {
        Warn("@SelectionBBOxError:The selection bounding box must be valid");
        selectedOnly->SetPressed(0, 0);
        return false;
      }
    } else if (!GDBGetExtents(layer, &low, &high)) {
      return false;
    }
    minX = low.x, minY = low.y, maxX = high.x, maxY = high.y;
    const unsigned kind = GDBGetLayerType(layer, 0);
    // Points and lines enclose nothing: they clip to their extents.
    if (bounds->GetSelection() == 1 && kind != GDB_LTYPE_POINTS && kind != GDB_LTYPE_ARCS)
      *geometry = selection ? SelectedShapesGeometry(layer) : LayerShapesGeometry(layer);
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Smallest X with largest Y is the upper left corner, largest X with smallest Y the lower right
  // one. The geometry is deleted on failure because Apply returns at once without looking at it.
  if (!georef->GeorefToRaster(minX, maxY, &x1, &y1) || !georef->GeorefToRaster(maxX, minY, &x2, &y2)) {
    delete *geometry;
    *geometry = nullptr;
    return false;
  }
  // The window is widened to whole pixels, unlike the nearest rounding of RegionFromClipGeoref, so
  // that no pixel the shapes touch is lost: edges at 10.3 and 20.1 become 10 and 21. The cut to
  // the raster follows.
  const double left = std::floor(std::min(x1, x2)), top = std::floor(std::min(y1, y2));
  const SelectionRect cover{left, top, std::ceil(std::max(x1, x2)) - left, std::ceil(std::max(y1, y2)) - top};
  *window = ClampRasterRegion(cover, RasterWidth(), RasterHeight());
  return true;
}

void TYRNSubsetPanel::ClipLayerFileCB(XOMEvent* event) {
  static_cast<TYRNSubsetPanel*>(event->GetTarget())->ClipLayerFileChanged();
}

void TYRNSubsetPanel::ClipLayerChangedCB(XOMEvent* event) {
  static_cast<TYRNSubsetPanel*>(event->GetTarget())->UpdateClipLayer();
}

// ---- callbacks ----

void TYRNSubsetPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  // The user data is the button's index in BuildWindow, not a pointer to anything.
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      panel->Apply();
      panel->Destroy();
      break;
    case kCancel:
      panel->Destroy();
      break;
    case kApply:
      panel->Apply();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Subsetting");
      break;
  }
}

void TYRNSubsetPanel::FieldCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  SelectionRect typed;
  // Text that cannot be read leaves the last region in force until the field makes sense again.
  if (!panel->ParseRegion(&typed)) return;
  // The fields are left as typed while the user types in them; the region
  // is kept cut to the raster.
  panel->region = panel->HasRaster() && panel->input
                      ? ClampRasterRegion(typed, panel->RasterWidth(), panel->RasterHeight())
                      : typed;
  panel->UpdateSizeLabels();
  panel->UpdateOkApply();
}

void TYRNSubsetPanel::TypeCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  const int position = panel->typeMenu->GetSelection();
  // The menu position is translated to a type here; the two differ from position 2 on.
  panel->SetCoordinateType(position >= 0 && position < 5 ? kTypeOrder[position] : 1);
}

void TYRNSubsetPanel::LayerCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  // The user data is the index stored by FillLayerTree. The range is worked out after the limit,
  // which may have unchecked other channels, and it updates the buttons as well.
  panel->ApplyLayerLimit(reinterpret_cast<size_t>(event->GetUserData()));
  panel->ComputeNoDataRange();
}

void TYRNSubsetPanel::FormatCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  if (!panel->closing) panel->RebuildLayerTree();
}

void TYRNSubsetPanel::OutputCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  // A name equal to that of the input is erased first, so the format and the buttons are judged by
  // the text that remains.
  panel->CheckOutputFile();
  // The chooser follows the name's extension and may not tell.
  if (panel->GetFormatIndex() != panel->shownFormat) panel->RebuildLayerTree();
  panel->UpdateOkApply();
}

void TYRNSubsetPanel::NoDataCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  double value = 0;
  if (ParseNumber(panel->noData->GetText(), &value) && ClampToRange(value, panel->range) != value)
    panel->noData->SetText(Number("%g", ClampToRange(value, panel->range)).c_str(), 0);
}

void TYRNSubsetPanel::TilingCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  if (panel->closing || panel->tilingBusy) return;
  // The fields this handler writes call it again.
  panel->tilingBusy = true;
  // The leading fields are read and the others worked out from them, as the definition method
  // says.
  if (panel->tilingMode->GetSelection() == 0)
    panel->OnTileSizeChanged();
  else
    panel->OnTileCountsChanged();
  panel->tilingBusy = false;
}

// The menu must also be sensitive. It is switched off for an input without raster layers, where
// the numbers are used as they stand.
bool TYRNSubsetPanel::TilingGeocoded() const {
  return tilingUnits && tilingUnits->IsSensitive() && tilingUnits->GetSelection() == 1;
}

// Returns a size or overlap in pixels whatever units are shown: 3000 with pixels of 30 gives 100.
// Text that is no number, or a missing pixel size, gives 0.
double TYRNSubsetPanel::TilingValue(int index) const {
  double value = 0;
  if (!ParseNumber(sizeFields[index]->GetText(), &value)) return 0;
  if (!TilingGeocoded()) return value;
  double px = 0, py = 0;
  if (!georef || !georef->GetXYRawPixelSize(&px, &py) || px == 0 || py == 0) return 0;
  return value / std::fabs(index % 2 ? py : px);
}

// The counterpart of TilingValue: 100 pixels of 30 are shown as 3000.00. If the pixel size is not
// known, the number of pixels is shown.
void TYRNSubsetPanel::ShowTilingValue(int index, double pixels) {
  double value = pixels, px = 1, py = 1;
  if (TilingGeocoded() && georef && georef->GetXYRawPixelSize(&px, &py))
    value = pixels * std::fabs(index % 2 ? py : px);
  sizeFields[index]->SetText(Number("%.2f", std::fabs(value)).c_str(), 0);
}

void TYRNSubsetPanel::OnTileSizeChanged() {
  // The sizes lead in this mode: their fields are open and the counts are locked, as they are
  // worked out here.
  for (int i = 0; i < 2; ++i) sizeFields[i]->SetSensitive(1);
  for (WUXTextField* count : {tilesX, tilesY}) count->SetSensitive(0);
  double width = TilingValue(0), height = TilingValue(1);
  const double typedWidth = width, typedHeight = height;
  ClampTileSize(&width, &height, region.width, region.height);
  // A size is written back only when it had to be changed, so that text the user is typing is not
  // replaced without need.
  if (width != typedWidth) ShowTilingValue(0, width);
  if (height != typedHeight) ShowTilingValue(1, height);
  int nx = 1, ny = 1;
  TileCountsFromSize(region.width, region.height, width, height, &nx, &ny);
  tilesX->SetText(Number("%.0f", nx).c_str(), 0);
  tilesY->SetText(Number("%.0f", ny).c_str(), 0);
}

void TYRNSubsetPanel::OnTileCountsChanged() {
  for (int i = 0; i < 2; ++i) sizeFields[i]->SetSensitive(0);
  for (WUXTextField* count : {tilesX, tilesY}) count->SetSensitive(1);
  // A count has to lie between 1 and the number of pixels on its side, so that no tile is narrower
  // than a pixel. For a region 100 wide, 101 or an unreadable text becomes 1.
  for (WUXTextField* count : {tilesX, tilesY}) {
    double value = 0;
    const double limit = count == tilesX ? region.width : region.height;
    if (!ParseNumber(count->GetText(), &value) || value < 1 || value > limit) count->SetText("1", 0);
  }
  double cx = 1, cy = 1, width = 0, height = 0;
  ParseNumber(tilesX->GetText(), &cx);
  ParseNumber(tilesY->GetText(), &cy);
  int nx = static_cast<int>(cx), ny = static_cast<int>(cy);
  // The overlap fields are not touched, as the overlap does not depend on the counts.
  TileSizeFromCounts(region.width, region.height, &nx, &ny, &width, &height);
  ShowTilingValue(0, width);
  ShowTilingValue(1, height);
}

// Sizes and overlaps keep their ground when the units change.
void TYRNSubsetPanel::TilingUnitsCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  // The menu already shows the new units while the numbers are still in the old ones. Changing to
  // geocoded therefore multiplies and changing back divides: 512 with pixels of 30 becomes
  // 15360.00, then 512.00 again. Without a usable pixel size the step is 1 and the numbers keep
  // their value.
  const bool geocoded = panel->TilingGeocoded();
  double px = 1, py = 1;
  if (!panel->georef || !panel->georef->GetXYRawPixelSize(&px, &py) || px == 0 || py == 0) px = py = 1;
  for (int i = 0; i < 4; ++i) {
    double value = 0;
    if (ParseNumber(panel->sizeFields[i]->GetText(), &value)) {
      const double step = std::fabs(i % 2 ? py : px);
      panel->sizeFields[i]->SetText(Number("%.2f", geocoded ? value * step : value / step).c_str(), 0);
    }
    panel->sizeUnits[i]->SetText(geocoded ? "@@m" : (i % 2 ? "@@Y" : "@@X"), 0);
  }
}

void TYRNSubsetPanel::MoveCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  panel->Move(static_cast<SubsetMove>(reinterpret_cast<intptr_t>(event->GetUserData())));
}

void TYRNSubsetPanel::WindowDownCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNSubsetPanel*>(event->GetTarget());
  // Closing the window ends the panel. The flag keeps out the popdown that DestroyRespond causes
  // itself.
  if (!panel->closing) panel->Destroy();
}

// Answers whether this utility handles a command; case is ignored and null is not handled.
int TYRNSubsetFileUtilityOffers(const char* command) { return command && strcasecmp(command, "Subset") == 0; }

void TYRNSubsetFileUtility(const char* command, TYRNProject* project, FILE* file) {
  if (!command || strcasecmp(command, "Subset") != 0 || !project) return;
  // The pointer is not kept. The constructor makes the panel a child of the project and pops it
  // up, and it goes away by its own callbacks: Ok, Cancel, the closing of its window or the loss
  // of its input.
  new TYRNSubsetPanel(project, "Subset", file);
}
