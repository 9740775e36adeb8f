// The tablet registration window: its table of tie points kept in step
// with the tie-down set row by row, the coordinate conversions of its tie
// cells, the tablet's packets and the viewer cursor as sources of points,
// and the configuration files it imports and exports.
#include "cv/shell/tiedownpanel.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/proj/angles.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tiedown.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/compat.h"
#include "gearkit/iconmanager.h"
#include "gearkit/sfselector.h"
#include "gearkit/wpref.h"
#include "gearkit/yxtgeoedit.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

// Runs the single tablet registration window, which edits private copies of a digitizer's
// georeferencing and tie-down set. Points come from typed cells, tablet packets and the viewer
// cursor; each source writes into the table and then calls UpdateRow, which carries the row over
// to the set, and RefreshErrors shows the residuals. A flag per row records whether it has a point
// in the set, and the set's points follow the order of the flagged rows. Instance creates the
// window and loads the active area's data, OK copies the result back to the area, and closing
// destroys the window with its copies.
DIGTieDownPanel* gPanel = nullptr;

enum Button { kTablet, kActiveArea, kActiveLayer, kAdd, kRemove, kClearAll, kImport, kExport, kOk, kCancel, kHelp };
// Packs the button's identity into the callback's user data; ButtonCB unpacks it through the same
// integer type.
void* Tag(Button b) { return reinterpret_cast<void*>(intptr_t(b)); }

constexpr int kEnterKey = 0x10000;
// The table does not shrink below this number of rows; rows without points stay blank instead.
constexpr int kLeastRows = 4;
constexpr const char kFilter[] = "Text Files (*.txt) *.txt";
// RefreshErrors relies on this order of values: percentage, mean error, number of the worst point,
// its error. It also searches for the exact text "%.2f%%", so a translation has to keep both.
constexpr const char kErrorFormat[] = "Error Estimate: %.2f%% (%.2f) Worst Point: %d (%.2f)";

TYRNMapArea* ActiveArea() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNMapArea*>(app->GetActiveArea()) : nullptr;
}

const char* Geosys(const TYRNGeoref* georef) { return georef ? georef->GetProjectionRef()->geosys : nullptr; }

// The georeferencing's earth model in degrees of longitude and latitude.
std::unique_ptr<TYRNGeoref, void (*)(TYRNGeoref*)> LatLong(const TYRNGeoref* georef) {
  // The result is empty when there is no georeferencing or no longitude and latitude form of it
  // can be set up, so callers test it before use. The deleter goes through DestroyNow, as for the
  // other objects here.
  std::unique_ptr<TYRNGeoref, void (*)(TYRNGeoref*)> made(nullptr, [](TYRNGeoref* g) { g->DestroyNow(); });
  if (!georef) return made;
  ProjInfo_t longLat;
  InitProjInfo(&longLat, 0);
  if (!LongLatProjInfo(Geosys(georef), georef->GetProjectionRef(), &longLat)) return made;
  made.reset(new TYRNGeoref(nullptr, "LatLongGeoref"));
  made->SetProjection(&longLat);
  return made;
}

std::string WithoutBlanks(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c)
    if (*c != ' ') out += *c;
  return out;
}

int HasText(const char* text) { return text && *text; }

void Warn(const char* format, const char* path) {
  std::string text = NLSLookup(format);
  // The path is put in by text replacement, not by a printf call, so percent signs in a file name
  // come out unchanged. A null path becomes empty text.
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path ? path : "");
  PopupWarning(text.c_str(), nullptr);
}

}  // namespace

// ---------------------------------------------------------------- the one panel

DIGTieDownPanel* DIGTieDownPanel::Instance() {
  if (gPanel) return gPanel;
  TYRNViewWindow* viewer = ViewerWindow();
  WUXWindow* owner = viewer ? viewer->GetToolkitWindow() : nullptr;
  // The window needs the viewer's toolkit window as its owner; before that exists there is no
  // panel and the answer is null.
  if (!owner) return nullptr;
  gPanel = new DIGTieDownPanel(owner);
  gPanel->LoadFromArea();
  return gPanel;
}

int DIGTieDownPanel::IsShown() { return gPanel && gPanel->IsShowing() ? 1 : 0; }

void DIGTieDownPanel::Open() {
  if (DIGTieDownPanel* panel = Instance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

DIGTieDownPanel::DIGTieDownPanel(WUXParent* parent)
    : WUXWindow(parent, "DIGTieDownW",
                WUXResList(wuxKeyFromList, wuxTitle, "@RegisterTablet:Register Tablet", wuxEnd)) {
  // Set before anything else, because LoadFromArea and CaptureCursor work on this area.
  // ActiveObjectCB changes it later.
  area = ActiveArea();
  auto button = [this](WUXParent* in, const char* name, const char* text, Button tag) {
    auto* made = new WUXButton(in, name, wuxText, text, wuxEnd);
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(tag));
    return made;
  };

  auto* tabletArea = new WUXArea(this, "TabletA", wuxTitle, "@DigitizingTablet:Digitizing tablet", wuxEnd);
  tabletLabel = new WUXLabel(tabletArea, "TabletL", wuxText, "@@None", wuxWidthInChars, 24, wuxEnd);
  char setup[64];
  std::snprintf(setup, sizeof setup, "%s...", NLSLookup("@@Setup"));
  WUXButton* tabletButton = button(tabletArea, "TabletB", setup, kTablet);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, tabletLabel, wuxElement, tabletButton, wuxEnd);

  auto* registrationArea = new WUXArea(this, "RegistrationA", wuxTitle, "@@Registration", wuxEnd);
  registration = registrationArea;
  auto* projection =
      new WUXArea(registrationArea, "ProjectionA", wuxTitle, "@ProjectionForTie-Down:Projection for Tie-Down", wuxEnd);
  auto* used = new WUXArea(projection, "ProjectionUsedA", wuxEnd);
  auto* setFrom = new WUXLabel(used, "SetFromL", wuxText, "@SetFrom:Set From:", wuxEnd);
  WUXButton* fromArea = button(used, "ActiveAreaB", "@ActiveArea:Active Area", kActiveArea);
  WUXButton* fromLayer = button(used, "ActiveLayerB", "@Active_Layer:Active Layer", kActiveLayer);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, setFrom, wuxElement, fromArea, wuxElement, fromLayer, wuxEnd);
  geoEdit = new YXTGeoEdit(projection, "GeoEdit", WUXResList(wuxKeyFromList, wuxEnd));
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, used, wuxElement, geoEdit, wuxEnd);

  auto* tieArea = new WUXArea(registrationArea, "TieDownA", wuxTitle, "@Tie-Down:Tie-Down", wuxEnd);
  auto* boundsArea = new WUXArea(tieArea, "BoundsA", wuxEnd);
  auto* boundsLabel = new WUXLabel(boundsArea, "BoundsL", wuxText, "@TieCoordinateType:Tie Coordinate Type:", wuxEnd);
  bounds = new WUXOptionMenu(boundsArea, "BoundsOM", wuxTokenString, "@@Geocoded|@@Geographic", wuxEnd);
  bounds->AddCallback(WUXSelectEvent::Code, CoordinateTypeCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, boundsLabel, wuxElement, bounds, wuxEnd);
  auto* gcps = new WUXArea(tieArea, "GCPsA", wuxEnd);
  table = new YXTTable(gcps, "GCPsT", wuxYSize, 140);
  table->SetContainerMode(1);
  table->SetSize(kColumns, kLeastRows);
  table->ShowHeadings(1, 1);
  static const char* const kHeadings[kColumns] = {"@TabletX:Tablet X",
                                                  "@TabletY:Tablet Y",
                                                  "@TieCoordinateX:Tie Coordinate X",
                                                  "@TieCoordinateY:Tie Coordinate Y",
                                                  "@RMSErrorX:RMS Error X",
                                                  "@RMSErrorY:RMS Error Y"};
  // Each column as wide as its heading and a margin; the table as wide as
  // its columns, the row headings and the scroll bar.
  int tableWidth = 2;
  for (int c = 0; c < kColumns; ++c) {
    table->SetCellValues(c, -1, wuxText, NLSLookup(kHeadings[c]), wuxEnd);
    int width = 0, height = 0;
    WUXStringSize(table, NLSLookup(kHeadings[c]), &width, &height, 0);
    table->SetWidth(c, width + 7);
    tableWidth += width + 7;
  }
  int headingWidth = 0, headingHeight = 0;
  WUXStringSize(table, "9999", &headingWidth, &headingHeight, 0);
  // Example: six columns with headings 60 wide take 67 each, 402 in all, and 404 with the starting
  // 2. A row heading 28 wide then adds 28 + 7 + 16 = 51, so the table becomes 455 wide.
  tableWidth += headingWidth + 7 + 16;
  table->Size(wuxXSize, tableWidth, wuxEnd);
  table->AddCallback(YXTCellChangeEvent::Code, CellChangedCB, EvImmediate, this, nullptr);
  table->AddCallback(YXTFocusRectChangeEvent::Code, FocusCB, EvImmediate, this, nullptr);
  table->AddCallback(WUXSelectEvent::Code, RowSelectedCB, EvImmediate, this, nullptr);
  errorLabel = new WUXLabel(tieArea, "ErrorL", wuxText, "", wuxWidthInChars, 60, wuxEnd);
  auto* actions = new WUXArea(tieArea, "ActionsA", wuxEnd);
  auto picture = [this, actions](const char* name, const char* icon, const char* sign, const char* tip, Button tag) {
    WUXImage* image = PrepareIcon(icon);
    // A missing icon falls back to the plain sign as the button's text. The image is deleted once
    // the button is built; with no icon that deletes null, which is harmless.
    WUXButton* made = image ? new WUXButton(actions, name, wuxImage, image, wuxHintText, tip, wuxEnd)
                            : new WUXButton(actions, name, wuxText, sign, wuxHintText, tip, wuxEnd);
    delete image;
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, Tag(tag));
    return made;
  };
  WUXButton* add = picture("AddB", "as_plus.bmp", "+", "@@Add", kAdd);
  WUXButton* remove = picture("RemoveB", "as_minus.bmp", "-", "@@Remove", kRemove);
  WUXButton* clear = button(actions, "ClearAllB", "@ClearAll:Clear All", kClearAll);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, add, wuxElement, remove, wuxElement, clear, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, boundsArea, wuxElement, gcps, wuxElement, errorLabel, wuxElement,
                 actions, wuxEnd);

  auto* configuration = new WUXArea(registrationArea, "ConfigurationA", wuxEnd);
  char configurationText[64];
  std::snprintf(configurationText, sizeof configurationText, "%s:", NLSLookup("@@Configuration"));
  auto* configurationLabel = new WUXLabel(configuration, "ConfigurationL", wuxText, configurationText, wuxEnd);
  WUXButton* import = button(configuration, "ImportB", "@@Import", kImport);
  WUXButton* exportButton = button(configuration, "ExportB", "@@Export", kExport);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, configurationLabel, wuxElement, import, wuxElement, exportButton,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, projection, wuxElement, tieArea, wuxElement, configuration,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, tabletArea, wuxElement, registrationArea, wuxEnd);

  const struct {
    const char* name;
    const char* text;
    Button tag;
  } actionButtons[] = {{"OkB", "@@OK", kOk}, {"CancelB", "@@Cancel", kCancel}, {"HelpB", "@@Help", kHelp}};
  for (const auto& b : actionButtons)
    AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, ButtonCB,
                    wuxCallbackTarget, this, wuxCallbackData, Tag(b.tag), wuxEnd);

  // The order matters. SetTieDownGeoref writes into the old georeferencing, so that must exist,
  // and SetTieDownSet fits its points to the georeferencing set just before. Both also use the
  // editor, table and label made above.
  oldGeoref = new TYRNGeoref(nullptr, "OldGeoref");
  SetTieDownGeoref(new TYRNGeoref(nullptr, "TieDownGeoref"));
  SetTieDownSet(new TYRNTieDown(nullptr, "TieDown"));
  RefreshErrors();

  // The tools of the viewer let go of the cursor while points are picked.
  TYRNViewWindow* window = ViewerWindow();
  if (window && window->GetEditMachine()) {
    window->GetEditMachine()->InstallDefault();
  }
  // The tablet's state and the former packet listener are kept so that the destructor can put both
  // back. From here on packets go to this panel and not to the area's digitizer.
  tabletWasOpen = IsTabletDigitizerOpen();
  formerReceiver = SetTabletPacketOverride(this);

  // The window, its view and the project are remembered along with the callbacks, since the
  // destructor has to take the callbacks off the same objects even if the current viewer or
  // project is another by then.
  if (window) {
    viewer = window;
    window->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectCB, EvImmediate, this, nullptr);
    window->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
    if (XOMEvObject* view = window->GetView()) {
      keySource = view;
      view->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvImmediate, this, nullptr);
    }
  }
  if (TYRNProject* current = ViewerProject()) {
    project = current;
    current->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
  }
  AddCallback(WUXPopupEvent::Code, PopupCB, EvImmediate, this, nullptr);
  // The handler destroys the panel, so code that calls Popdown should not count on using the panel
  // afterwards.
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvNormal, this, nullptr);
}

DIGTieDownPanel::~DIGTieDownPanel() {
  if (AppOptionsPanel* options = AppOptionsPanel::Current()) options->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Objects that were destroyed first have been set to null by ProjectGoneCB and are skipped here.
  for (XOMEvObject* followed : {static_cast<XOMEvObject*>(viewer), static_cast<XOMEvObject*>(project), keySource})
    if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The editor follows the georeferencing until it goes: it goes first.
  if (geoEdit) geoEdit->DestroyNow();
  geoEdit = nullptr;
  if (tieDownGeoref) {
    tieDownGeoref->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    tieDownGeoref->DestroyNow();
  }
  if (oldGeoref) oldGeoref->DestroyNow();
  if (tieDown) tieDown->DestroyNow();
  // Puts the tablet back as it was before the panel opened it. The listener is restored next;
  // should the former one be this panel, null is set instead, so that no packet reaches a
  // destroyed object.
  SetTabletDigitizerOpen(tabletWasOpen);
  SetTabletPacketOverride(formerReceiver == this ? nullptr : formerReceiver);
  if (gPanel == this) gPanel = nullptr;
  if (TYRNViewWindow* window = ViewerWindow()) window->SendEvent(new UIConditionChangedEvent(window));
}

// ---------------------------------------------------------------- model

void DIGTieDownPanel::LoadFromArea() {
  // Asking for the digitizer makes one when the area has none yet, so opening the panel can add
  // that child to the area.
  TYRNTabletDigitizer* digitizer = area ? GetTabletDigitizer(area) : nullptr;
  if (!digitizer) return;
  auto* georef = new TYRNGeoref(nullptr, "TieDownGeoref");
  // The digitizer's own georeferencing comes first; the area's serves as a start when none was
  // stored. Both are copied, so edits do not reach the area before SaveToArea.
  if (const TYRNGeoref* from = digitizer->GetTieDownGeoref())
    georef->SetFrom(from);
  else if (const TYRNGeoref* fromArea = area->GetGeorefRef())
    georef->SetFrom(fromArea);
  SetTieDownGeoref(georef);
  auto* set = new TYRNTieDown(nullptr, "TieDown");
  set->CopyFrom(dynamic_cast<const TYRNTieDown*>(digitizer->GetTieDown()));
  SetTieDownSet(set);
}

// Takes ownership of the georeferencing and destroys the former one, so it must be given a new
// object and not the one already in use. The callback is attached only after the exchange, which
// keeps the handover to the editor from being taken for a change by the user.
void DIGTieDownPanel::SetTieDownGeoref(TYRNGeoref* georef) {
  if (!georef) return;
  // ProjectionChanged converts from this copy, so it has to match the new georeferencing before
  // the first change is reported.
  oldGeoref->SetFrom(georef);
  // The editor lets go of the former one before it goes.
  if (geoEdit) geoEdit->SetGeoref(georef, 0);
  if (tieDownGeoref) {
    tieDownGeoref->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    tieDownGeoref->DestroyNow();
  }
  tieDownGeoref = georef;
  georef->AddCallback(JProjectionChangedEvent::Code, ProjectionChangedCB, EvImmediate, this, nullptr);
  Fit();
}

void DIGTieDownPanel::Fit() {
  // Does nothing until both parts exist; the first call from the constructor comes before there is
  // a set. It must run again whenever either of them is replaced.
  if (tieDown && tieDownGeoref) tieDown->Fit("PIXEL", Geosys(tieDownGeoref));
}

// Takes ownership of the set and destroys the former one. Rows and points match one to one
// afterwards, so every flag starts as 1; blank rows have no flag yet, which the readers of the
// flags treat as 0.
void DIGTieDownPanel::SetTieDownSet(TYRNTieDown* set) {
  if (!set) return;
  const int count = set->GetPointCount();
  rowFlags.assign(static_cast<size_t>(count), 1);
  if (tieDown && tieDown != set) tieDown->DestroyNow();
  tieDown = set;
  Fit();
  SetRowCount(std::max(count, kLeastRows));
  // Clearing the least rows is enough. With 2 points the table has 4 rows and the last two must be
  // blank; with 6 points it has 6 rows and the loop below writes them all.
  for (int r = 0; r < kLeastRows; ++r) EmptyRow(r);
  FocusRow(0);
  for (int i = 0; i < count; ++i) {
    char text[32];
    // Shown as whole numbers, the form in which packets deliver tablet positions too.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(set->GetInputX(i)));
    SetCellText(kTabletX, i, text);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(set->GetInputY(i)));
    SetCellText(kTabletY, i, text);
    WriteTieCoordinates(i, set->GetOutputX(i), set->GetOutputY(i));
  }
  RefreshErrors();
}

int DIGTieDownPanel::GetRowCount() const { return table ? table->GetPrintRows() : 0; }

const char* DIGTieDownPanel::GetCellText(int column, int row) const {
  const auto* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  // A cell without text reads as empty, so callers can parse or compare the result without a test
  // for null.
  return text ? text : "";
}

void DIGTieDownPanel::SetCellText(int column, int row, const char* text) {
  table->SetCellValues(column, row, wuxText, text ? text : "", wuxEnd);
}

void DIGTieDownPanel::EmptyRow(int row) {
  for (int c = 0; c < kColumns; ++c) SetCellText(c, row, "");
}

void DIGTieDownPanel::SetRowCount(int rows) {
  table->SetSize(kColumns, rows);
  // Only the tie cells take typing; the tablet's come from the puck.
  for (int r = 0; r < rows; ++r) {
    char heading[16];
    std::snprintf(heading, sizeof heading, "%d", r + 1);
    // Column -1 holds the row headings, just as row -1 holds the column headings in the
    // constructor. Headings count from 1 while rows count from 0.
    table->SetCellValues(-1, r, wuxText, heading, wuxIsEditable, 0, wuxEnd);
    for (int c = 0; c < kColumns; ++c)
      table->SetCellValues(c, r, wuxIsEditable, c == kTieX || c == kTieY ? 1 : 0, wuxEnd);
  }
}

int DIGTieDownPanel::IsGeographic() const { return coordinateType == 1; }

// Counts the flagged rows above this one. With flags 1, 0, 1 row 2 holds point 1, as the
// incomplete row 1 has none. The row's own flag plays no part, so the number is the same before
// and after its point is removed.
int DIGTieDownPanel::PointNumber(int row) const {
  int number = 0;
  for (int r = 0; r < row && r < static_cast<int>(rowFlags.size()); ++r) number += rowFlags[static_cast<size_t>(r)];
  return number;
}

void DIGTieDownPanel::FocusRow(int row) {
  if (row < 0 || row >= GetRowCount()) return;
  table->SetFocusRect(0, row);
  // The focus row is the highlighted one, the target of the next point.
  table->SetHighlight(-1, row, 1, 1, 1, 1);
}

// With no highlighted row the first one is the target. The answer is -1 when the highlighted row
// lies outside the table, and callers then drop the point.
int DIGTieDownPanel::TargetRow() const {
  int count = 0;
  int* rows = table->GetHighlightedRows(&count);
  const int row = count > 0 && rows ? rows[0] : 0;
  // The table hands over a malloc'ed list of rows, which the caller has to free.
  std::free(rows);
  return row < GetRowCount() ? row : -1;
}

void DIGTieDownPanel::WriteTieCoordinates(int row, double x, double y) {
  char textX[64], textY[64];
  // The values given are always in the tie-down's system; this method alone turns them into
  // degrees when the geographic type is chosen. ReadTieCoordinates does the reverse.
  if (!IsGeographic()) {
    char kind[64] = "";
    // A system that decodes as 3 is written with seven decimals, others with three: 12.3456789
    // appears as 12.3456789 in the one case and as 12.346 in the other.
    const char* format = tieDownGeoref && DecodeGeosys(Geosys(tieDownGeoref), kind) == 3 ? "%.7f" : "%.3f";
    std::snprintf(textX, sizeof textX, format, x);
    std::snprintf(textY, sizeof textY, format, y);
    SetCellText(kTieX, row, textX);
    SetCellText(kTieY, row, textY);
    return;
  }
  auto latLong = LatLong(tieDownGeoref);
  double lon = 0, lat = 0;
  // A missing tie-down georeferencing also gives an empty result from LatLong, so the first test
  // keeps the second from using a null pointer.
  if (!latLong || !tieDownGeoref->GeorefToGeoref(x, y, latLong.get(), &lon, &lat)) {
    SetCellText(kTieX, row, NLSLookup("@NA:N/A"));
    SetCellText(kTieY, row, NLSLookup("@NA:N/A"));
    return;
  }
  DecToDMS(lon, 5, textX);
  DecToDMS(lat, 2, textY);
  // The formatted degrees are stored without blanks, and the cell text is what ReadTieCoordinates
  // parses later.
  SetCellText(kTieX, row, WithoutBlanks(textX).c_str());
  SetCellText(kTieY, row, WithoutBlanks(textY).c_str());
}

int DIGTieDownPanel::ReadTieCoordinates(int row, double* x, double* y) const {
  const char* textX = GetCellText(kTieX, row);
  const char* textY = GetCellText(kTieY, row);
  // Both cells must have text; a half-filled row is no point yet.
  if (!HasText(textX) || !HasText(textY)) return 0;
  if (!IsGeographic()) {
    char* endX = nullptr;
    char* endY = nullptr;
    *x = std::strtod(textX, &endX);
    *y = std::strtod(textY, &endY);
    // A cell counts as a number when at least its beginning can be read, so "12 m" gives 12 while
    // "N/A" fails and leaves the row incomplete.
    return endX != textX && endY != textY;
  }
  double lon = 0, lat = 0;
  // The X cell must be accepted as the kind with bit 2 and the Y cell as the kind with bit 1, so
  // the row is refused unless both fit.
  if (!(DMSToDec(textX, &lon) & 2) || !(DMSToDec(textY, &lat) & 1)) return 0;
  auto latLong = LatLong(tieDownGeoref);
  return latLong && latLong->GeorefToGeoref(lon, lat, tieDownGeoref, x, y);
}

void DIGTieDownPanel::UpdateRow(int row) {
  if (row < 0 || !tieDown) return;
  // The flags grow only when a row is first touched. Rows added by AddRow have none until then.
  if (row >= static_cast<int>(rowFlags.size())) rowFlags.resize(static_cast<size_t>(row) + 1, 0);
  double tieX = 0, tieY = 0;
  const char* tabletX = GetCellText(kTabletX, row);
  const char* tabletY = GetCellText(kTabletY, row);
  // Decided before the set is changed, because it reads the cells alone and the result chooses
  // between replacing the point and only removing it.
  const int complete = HasText(tabletX) && HasText(tabletY) && ReadTieCoordinates(row, &tieX, &tieY);
  const int number = PointNumber(row);
  // A change is made by removing the old point and inserting the new one under the same number,
  // which keeps the points in row order. If row 0 is incomplete and row 1 is filled in, the new
  // point gets number 0; completing row 0 later inserts there and moves row 1's point to number 1.
  if (rowFlags[static_cast<size_t>(row)]) tieDown->RemovePoint(number);
  rowFlags[static_cast<size_t>(row)] = complete;
  if (complete) tieDown->InsertPoint(number, std::strtod(tabletX, nullptr), std::strtod(tabletY, nullptr), tieX, tieY);
  RefreshErrors();
}

// The point goes before its flag, since PointNumber counts the flags. Erasing moves the later
// flags up one row and the 0 at the end keeps their number, so RemoveRow must move the cell texts
// up as well.
void DIGTieDownPanel::RemoveRowPoint(int row) {
  if (row < 0 || row >= static_cast<int>(rowFlags.size())) return;
  if (rowFlags[static_cast<size_t>(row)]) tieDown->RemovePoint(PointNumber(row));
  rowFlags.erase(rowFlags.begin() + row);
  rowFlags.push_back(0);
}

void DIGTieDownPanel::RefreshErrors() {
  if (!tieDown || !table) return;
  // Residuals exist only for a set with a computed transform. Until then the rows show N/A and the
  // line below reports zeros.
  const int valid = tieDown->IsValid();
  int point = 0;
  for (int j = 0; j < GetRowCount(); ++j) {
    const bool flagged = j < static_cast<int>(rowFlags.size()) && rowFlags[static_cast<size_t>(j)];
    if (valid && flagged) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", tieDown->GetResidualX(point));
      SetCellText(kErrorX, j, text);
      std::snprintf(text, sizeof text, "%.2f", tieDown->GetResidualY(point));
      SetCellText(kErrorY, j, text);
    } else {
      SetCellText(kErrorX, j, NLSLookup("@NA:N/A"));
      SetCellText(kErrorY, j, NLSLookup("@NA:N/A"));
    }
    // Counts flagged rows only, so it stays the point's number in the set when blank rows lie in
    // between.
    if (flagged) ++point;
  }
  table->Draw(1);
  double percent = 0, mean = 0, worst = 0;
  int worstPoint = 0;
  bool flat = false;
  if (valid) {
    const double spanX = tieDown->GetMaxOutputX() - tieDown->GetMinOutputX();
    const double spanY = tieDown->GetMaxOutputY() - tieDown->GetMinOutputY();
    // The smaller side of the tie points' extent is the measure. A mean error of 5 with spans of
    // 1000 and 500 gives 5 / 500 * 100 = 1 percent.
    const double span = std::min(spanX, spanY);
    mean = tieDown->GetMeanError();
    // Tie points on one line have no extent to measure the error against.
    flat = !(span > 0);
    percent = flat ? 0 : mean / span * 100;
    // The set counts points from 0 and the text from 1. The figure numbers points, so it can
    // differ from the row heading when there are blank rows above.
    worstPoint = tieDown->GetWorstPoint() + 1;
    worst = tieDown->GetWorstError();
  }
  std::string format = NLSLookup(kErrorFormat);
  // The percentage and its sign, six characters in the format, give way to N/A. That leaves one
  // value fewer to print, which is why the call below has two forms.
  if (flat)
    if (size_t at = format.find("%.2f%%"); at != std::string::npos) format.replace(at, 6, NLSLookup("@NA:N/A"));
  char text[256];
  if (flat)
    std::snprintf(text, sizeof text, format.c_str(), mean, worstPoint, worst);
  else
    std::snprintf(text, sizeof text, format.c_str(), percent, mean, worstPoint, worst);
  errorLabel->SetText(text, 0);
}

// Called when the tie-down's georeferencing has changed in place. The set is fitted to the new
// system first, then the tie cells are converted and their points entered again.
void DIGTieDownPanel::ProjectionChanged() {
  if (!tieDownGeoref) return;
  Fit();
  for (int r = 0; r < GetRowCount(); ++r) {
    const int emptyX = !HasText(GetCellText(kTieX, r)), emptyY = !HasText(GetCellText(kTieY, r));
    // Rows without any tie coordinate have nothing to convert and keep their tablet cells.
    if (emptyX && emptyY) continue;
    double x = 0, y = 0;
    // Typed numbers were in the former system; degrees stay what they are.
    if (!IsGeographic() && ReadTieCoordinates(r, &x, &y)) {
      double nx = 0, ny = 0;
      // Within one system the numbers stay the same but are written again, which gives them the
      // number of decimals of the new one.
      if (oldGeoref->IsGeosysCompatible(tieDownGeoref)) {
        nx = x;
        ny = y;
        WriteTieCoordinates(r, nx, ny);
      } else if (oldGeoref->GeorefToGeoref(x, y, tieDownGeoref, &nx, &ny)) {
        WriteTieCoordinates(r, nx, ny);
      }
    }
    if (emptyX) SetCellText(kTieX, r, "");
    if (emptyY) SetCellText(kTieY, r, "");
    // Needed for degrees as well: their text is unchanged, but the same degrees now give other
    // coordinates in the set.
    UpdateRow(r);
  }
  // Comes after the loop because the rows above are converted from the old copy; updating it
  // earlier would make every conversion an identity.
  oldGeoref->SetFrom(tieDownGeoref);
  RefreshErrors();
}

void DIGTieDownPanel::SetCoordinateType(int geographic) {
  // Brought to 0 or 1 because it is compared with the stored type and the menu's selection, and
  // its negation below has to be the other type.
  geographic = geographic ? 1 : 0;
  if (geographic == coordinateType) return;
  for (int r = 0; r < GetRowCount(); ++r) {
    const int emptyX = !HasText(GetCellText(kTieX, r)), emptyY = !HasText(GetCellText(kTieY, r));
    if (emptyX && emptyY) continue;
    double x = 0, y = 0;
    // Read in the former type, written in the new one.
    const int read = ReadTieCoordinates(r, &x, &y);
    // Going back from degrees, text that cannot be read stays as it is. Going to degrees, whatever
    // number each cell holds is used, with 0 for a blank one.
    if (!read && !geographic) continue;
    if (!read) {
      x = std::strtod(GetCellText(kTieX, r), nullptr);
      y = std::strtod(GetCellText(kTieY, r), nullptr);
    }
    // WriteTieCoordinates goes by the current type, so the type is switched for this one write and
    // then back, because the next row must still be read in the former type.
    coordinateType = geographic;
    WriteTieCoordinates(r, x, y);
    coordinateType = !geographic;
    // A cell that was blank received a converted value only as the partner of the other one, so it
    // is made blank again.
    if (emptyX) SetCellText(kTieX, r, "");
    if (emptyY) SetCellText(kTieY, r, "");
  }
  coordinateType = geographic;
  // When the change came from the menu its selection already agrees, and it is not set again.
  if (bounds && bounds->GetSelection() != geographic) bounds->SetSelection(geographic, 0, 0);
  table->Draw(1);
}

// ---------------------------------------------------------------- sources of points

void DIGTieDownPanel::ProcessPacket(const DIGPacket& packet) {
  // Takes one point per click: moves and presses are ignored, and the position counts when the
  // button is released or a point packet arrives.
  if (packet.event != DIG_EVENT_RELEASE && packet.event != DIG_EVENT_POINT) return;
  const int row = TargetRow();
  if (row < 0) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d", packet.x);
  SetCellText(kTabletX, row, text);
  std::snprintf(text, sizeof text, "%d", packet.y);
  SetCellText(kTabletY, row, text);
  // The focus stays on this row, so that the matching map position can be taken next;
  // CaptureCursor is what moves on.
  UpdateRow(row);
}

// Fills the tie cells of the target row from the viewer cursor: from paper to the area's system,
// then to the tie-down's system. Together with ProcessPacket it completes a row, in either order.
void DIGTieDownPanel::CaptureCursor() {
  TYRNViewWindow* window = ViewerWindow();
  TKVCursor* cursor = window ? window->GetCursor() : nullptr;
  const int row = TargetRow();
  if (!cursor || row < 0) return;
  const TKVMapPoint paper = cursor->GetPositionCopy();
  double ax = 0, ay = 0, x = 0, y = 0;
  TYRNGeoref* areaGeoref = area ? area->GetGeorefRef() : nullptr;
  int done = area && areaGeoref && tieDownGeoref && area->PaperToGeoref(paper.x, paper.y, &ax, &ay);
  // Compatible systems skip the transform and the numbers are taken over as they are.
  if (done && areaGeoref->IsGeosysCompatible(tieDownGeoref)) {
    x = ax;
    y = ay;
  } else if (done) {
    done = areaGeoref->GeorefToGeoref(ax, ay, tieDownGeoref, &x, &y);
  }
  if (done) {
    WriteTieCoordinates(row, x, y);
  } else {
    // The text marks the failed capture, and as a number it cannot be read, so UpdateRow takes a
    // point the row had out of the set.
    SetCellText(kTieX, row, "N/A");
    SetCellText(kTieY, row, "N/A");
  }
  UpdateRow(row);
  // Ready for the next point. On the last row the focus stays, and AddRow is needed to go on.
  if (row + 1 < GetRowCount()) FocusRow(row + 1);
}

// ---------------------------------------------------------------- buttons

void DIGTieDownPanel::AddRow() {
  SetRowCount(GetRowCount() + 1);
  // Gives the new row its N/A in the error columns; it has no point, so the set is unchanged.
  RefreshErrors();
}

void DIGTieDownPanel::RemoveRow() {
  const int row = TargetRow();
  if (row < 0) return;
  // Must come before the texts move, while row numbers and flags still belong together.
  RemoveRowPoint(row);
  const int rows = GetRowCount();
  // Each later row is copied up by one, which leaves the last row as a duplicate to be blanked or
  // deleted.
  for (int r = row; r + 1 < rows; ++r)
    for (int c = 0; c < kColumns; ++c) SetCellText(c, r, GetCellText(c, r + 1));
  // With 4 rows the last is only blanked and the table stays at 4. With 5 the last is deleted, and
  // if it was the target itself the focus moves to the row above.
  if (rows < kLeastRows + 1) {
    EmptyRow(rows - 1);
  } else {
    table->DeleteRow(rows - 1);
    if (row == rows - 1) FocusRow(row - 1);
  }
  // RemoveRowPoint keeps the number of flags, so after a row was deleted the spare one at the end
  // is cut off.
  if (static_cast<int>(rowFlags.size()) > GetRowCount()) rowFlags.resize(static_cast<size_t>(GetRowCount()));
  RefreshErrors();
}

void DIGTieDownPanel::ClearAll() {
  tieDown->ClearPoints();
  std::fill(rowFlags.begin(), rowFlags.end(), 0);
  // The focus goes to the first row before the table shrinks, so it does not stay on a row that is
  // about to go.
  FocusRow(0);
  if (GetRowCount() > kLeastRows) table->SetSize(kColumns, kLeastRows);
  for (int r = 0; r < kLeastRows; ++r) EmptyRow(r);
  RefreshErrors();
}

// Reads the file first and touches the panel only afterwards, so an unreadable file leaves the
// current registration as it was. A file holding just one of the two objects replaces just that
// one.
int DIGTieDownPanel::Import(const char* path) {
  TYRNGeoref* georef = nullptr;
  TYRNTieDown* set = nullptr;
  int found = 0;
  IMPTrapCallBody([&] {
    if (!path || !*path || !DKCheck(path)) return;
    FILE* fp = IMPWithoutFatal([&] { return DKOpen(path, 4, "r"); });
    if (!fp) return;
    // Closes the file on every way out of the body from here on.
    DKCloser closer(fp);
    PTNSubTree root("Root");
    IMPWithoutFatal([&] {
      root.BuildFromFile(fp);
      return 0;
    });
    const auto* configuration = dynamic_cast<const PTNSubTree*>(root.GetChild("Configuration", "PTNSubTree"));
    if (!configuration) return;
    // The "Configuration" node is what tells a registration file from other text; without it the
    // import ends with the warning.
    found = 1;
    TYRNObject* made = nullptr;
    if (const auto* node = dynamic_cast<const PTNSubTree*>(configuration->GetChild("TYRNGeoref", "PTNSubTree"))) {
      made = GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr);
      georef = dynamic_cast<TYRNGeoref*>(made);
      // An object restored as some other class is of no use here and has no owner, so it is
      // destroyed at once. The tie-down set is handled the same way below.
      if (made && !georef) made->DestroyNow();
    }
    if (const auto* node = dynamic_cast<const PTNSubTree*>(configuration->GetChild("TYRNTieDown", "PTNSubTree"))) {
      made = GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr);
      set = dynamic_cast<TYRNTieDown*>(made);
      if (made && !set) made->DestroyNow();
    }
  });
  if (!found) {
    Warn("@TieDownImportFailed:The tablet registration could not be read from\n\t%s\n", path);
    return 0;
  }
  // The georeferencing goes in before the set, because SetTieDownSet fits the points to it and
  // writes the tie cells in its system. The panel owns both objects from then on.
  if (georef) {
    georef->SetName("TieDownGeoref");
    SetTieDownGeoref(georef);
  }
  if (set) {
    set->SetName("TieDown");
    SetTieDownSet(set);
  }
  return 1;
}

int DIGTieDownPanel::Export(const char* path) const {
  if (!path || !*path || !tieDownGeoref || !tieDown) return 0;
  PTNSubTree configuration("Configuration");
  for (const TYRNObject* object :
       {static_cast<const TYRNObject*>(tieDownGeoref), static_cast<const TYRNObject*>(tieDown)})
    if (PTNSubTree* tree = object->SerializeTree()) configuration.AddChild(tree);
  // Written beside the old file and put in its place only when complete:
  // a failed write keeps what was there.
  const std::string beside = std::string(path) + ".new";
  int written = 0;
  IMPTrapCallBody([&] {
    FILE* fp = IMPWithoutFatal([&] { return DKOpen(beside.c_str(), 4, "w"); });
    if (!fp) return;
    {
      // The inner braces end before the replacement, so the file is closed by the time it is moved
      // over the old one.
      DKCloser closer(fp);
      configuration.WriteToFile(fp);
      // A failed sync leaves the success value at 0, so the old file is not replaced by one that
      // may be incomplete.
      if (DKSync(fp) != 0) return;
    }
    written = DKReplace(beside.c_str(), path);
  });
  if (!written) {
    // Removes what a failed attempt left beside the old file. It runs in a trap of its own, so the
    // warning is still shown if the removal fails.
    IMPTrapCallBody([&] {
      if (DKCheck(beside.c_str())) DKDelete(beside.c_str());
    });
    Warn("@TieDownExportFailed:The tablet registration could not be written to\n\t%s\n", path);
  }
  return written;
}

void DIGTieDownPanel::SaveToArea() {
  TYRNTabletDigitizer* digitizer = area ? GetTabletDigitizer(area) : nullptr;
  if (!digitizer) return;
  // The digitizer copies both into its own children, so the panel still owns and later destroys
  // its objects.
  digitizer->SetGeoref(tieDownGeoref);
  digitizer->SetTieDown(tieDown);
}

void DIGTieDownPanel::UpdateTablet() {
  // Starts from the state without a tablet, so each early return below leaves the registration
  // part switched off.
  tabletLabel->SetText(NLSLookup("@@None"), 0);
  registration->SetSensitive(0);
  // Without a device or a port set up there is no tablet to open: the
  // tablet definitions are not read (and missed) for nothing.
  const char* port = WPrefFetch("DIG-Device");
  if (!GetTabletDevice() && !(port && *port)) return;
  SetTabletDigitizerOpen(1);
  // Opening can fail, so the state is asked again before the registration part is made available.
  if (!IsTabletDigitizerOpen()) return;
  DIGTablet* device = GetTabletDevice();
  tabletLabel->SetText(device && device->GetName() ? device->GetName() : "", 0);
  registration->SetSensitive(1);
  if (geoEdit) {
    // The editor is given the other object and then the real one, and must end on the tie-down's
    // georeferencing, whose changes the panel follows.
    geoEdit->SetGeoref(oldGeoref, 0);
    geoEdit->SetGeoref(tieDownGeoref, 0);
  }
}

// ---------------------------------------------------------------- callbacks

void DIGTieDownPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kTablet:
      // The tablet's settings are a page of the options window; the
      // tablet is opened again as it closes.
      if (AppOptionsPanel* options = AppOptionsPanel::Instance()) {
        // Taken off before it is added, so that pressing the button repeatedly does not leave
        // several callbacks on the options window.
        options->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
        options->AddCallback(WUXPopdownEvent::Code, OptionsClosedCB, EvImmediate, panel, nullptr);
        options->SelectPage("@DigitizingTablet:Digitizing tablet");
        options->Popup(0, static_cast<const WUXArray*>(nullptr));
      }
      break;
    case kActiveArea:
      // Only the georeferencing is changed here. Converting the rows is left to
      // ProjectionChangedCB, which runs when the change is reported.
      if (TYRNMapArea* active = ActiveArea(); active && active->GetGeorefRef() && panel->tieDownGeoref)
        panel->tieDownGeoref->SetFrom(active->GetGeorefRef());
      break;
    case kActiveLayer: {
      TYRNProject* current = ViewerProject();
      auto* layer = current ? dynamic_cast<TYRNMapLayer*>(current->GetActiveObject("MapActiveLayer")) : nullptr;
      TYRNGeoref* georef = layer ? layer->GetGeorefRef() : nullptr;
      if (georef && panel->tieDownGeoref) panel->tieDownGeoref->SetFrom(georef);
      break;
    }
    case kAdd:
      panel->AddRow();
      break;
    case kRemove:
      panel->RemoveRow();
      break;
    case kClearAll:
      panel->ClearAll();
      break;
    case kImport:
      SFSelector::Open(SFS_MUST_EXIST, kFilter, ImportChosenCB, panel, nullptr, 0, 0, nullptr);
      break;
    case kExport:
      SFSelector::Open(SFS_SAVE | SFS_CONFIRM_OVERWRITE, kFilter, ExportChosenCB, panel, nullptr, 0, 0, nullptr);
      break;
    case kOk:
      // Must come before closing, since closing destroys the panel and the copies being saved.
      // Cancel differs only in leaving this out.
      panel->SaveToArea();
      panel->Popdown();
      break;
    case kCancel:
      panel->Popdown();
      break;
    case kHelp:
      YXTShowHelp("Vezide_Rozezi|Register_Tablet");
      break;
  }
}

void DIGTieDownPanel::ImportChosenCB(const char* path, XOMEvObject* panel) {
  // The file window can answer after the panel was closed, so the pointer is compared with the
  // current panel before it is used. A null path means there is no file to read.
  if (path && gPanel && panel == gPanel) gPanel->Import(path);
}

void DIGTieDownPanel::ExportChosenCB(const char* path, XOMEvObject* panel) {
  if (path && gPanel && panel == gPanel) gPanel->Export(path);
}

void DIGTieDownPanel::CellChangedCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  auto* change = dynamic_cast<XOMRectEvent*>(event);
  // The row of the changed cell is the rectangle's y. The tie cells are the editable ones, so this
  // is how typed coordinates reach the set.
  if (change) panel->UpdateRow(change->rect.y);
}

void DIGTieDownPanel::FocusCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  int column = 0, row = 0;
  panel->table->GetFocusCell(&column, &row);
  // Moves the highlight with the focus, because TargetRow goes by the highlight. RowSelectedCB
  // does the same the other way round.
  if (row >= 0 && row < panel->GetRowCount()) panel->table->SetHighlight(-1, row, 1, 1, 1, 1);
}

void DIGTieDownPanel::OptionsClosedCB(XOMEvent* event) {
  static_cast<DIGTieDownPanel*>(event->GetTarget())->UpdateTablet();
}

void DIGTieDownPanel::RowSelectedCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  // The focus follows the row the person selected.
  int count = 0;
  int* rows = panel->table->GetHighlightedRows(&count);
  const int row = count > 0 && rows ? rows[0] : -1;
  std::free(rows);
  int column = 0, focus = 0;
  panel->table->GetFocusCell(&column, &focus);
  // The focus is moved only when it is on another row, so the two handlers do not keep answering
  // each other.
  if (row >= 0 && row != focus) panel->table->SetFocusRect(0, row);
}

void DIGTieDownPanel::ProjectionChangedCB(XOMEvent* event) {
  static_cast<DIGTieDownPanel*>(event->GetTarget())->ProjectionChanged();
}

void DIGTieDownPanel::CoordinateTypeCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  // The second entry of the menu, index 1, is the geographic type.
  panel->SetCoordinateType(panel->bounds->GetSelection() == 1);
}

void DIGTieDownPanel::KeyCB(XOMEvent* event) {
  auto* key = dynamic_cast<WUXKeyEvent*>(event);
  // Enter in the viewer's view takes the cursor position as the map side of the target row; other
  // keys are ignored.
  if (key && key->GetKey() == kEnterKey) static_cast<DIGTieDownPanel*>(event->GetTarget())->CaptureCursor();
}

void DIGTieDownPanel::ActiveObjectCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  TYRNMapArea* active = ActiveArea();
  if (!active) {
    // Without an active map area there is nothing to register, so the window closes.
    panel->Popdown();
    return;
  }
  if (active != panel->area) {
    // The area is set before loading, because LoadFromArea reads from it. What was entered for the
    // former area is replaced, not stored there.
    panel->area = active;
    panel->LoadFromArea();
  }
}

void DIGTieDownPanel::PopupCB(XOMEvent*) {}

void DIGTieDownPanel::PopdownCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  // Cleared before the destruction, so that Instance makes a new panel from now on and a late file
  // choice finds no match.
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}

void DIGTieDownPanel::RealizeCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  // Opens the tablet only once the window is realized, not while it is being built.
  panel->UpdateTablet();
  if (TYRNViewWindow* window = ViewerWindow()) window->SendEvent(new UIConditionChangedEvent(window));
}

void DIGTieDownPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<DIGTieDownPanel*>(event->GetTarget());
  // Serves both the project and the viewer window. The object being destroyed is forgotten first,
  // because the destructor would otherwise take callbacks off it; the viewer's view goes with its
  // window, so that pointer is cleared too.
  if (event->GetSource() == panel->project) panel->project = nullptr;
  if (event->GetSource() == panel->viewer) {
    panel->viewer = nullptr;
    panel->keySource = nullptr;
  }
  if (gPanel == panel) gPanel = nullptr;
  panel->DestroyNow();
}
