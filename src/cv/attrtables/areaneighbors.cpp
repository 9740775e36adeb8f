// The area neighbours dialog: its options and attribute table, the run of
// the neighbourhood analysis into a temporary layer, and the selection of
// the neighbours found.
#include "cv/attrtables/areaneighbors.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/neighborreport.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/dialogbuttons.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

// OpenFor and Open hand over a layer object, and Open passes this constant as the second argument
// of the LayerDef it builds from it.
const int kVector = 116;
// Spacing unit of the layout: the boxes under the first radio button are indented by 3 * 5 = 15,
// the picture by 2 * 5 = 10.
const int kMargin = 5;

// These codes travel as the user data pointer of a callback and are cast back in EventCB. They
// start at 1, so no code looks like a null pointer.
enum Action { kOk = 1, kCancel, kHelp, kClosed, kGone, kOperation, kTwoRecords, kTable, kExpose };

// The one open dialog. The constructor sets it, Close and the destructor clear it, and both clear
// it only while it still points to their own object.
AreaNeighborsDialog* gOpen = nullptr;

// The caller owns the image and has to allow for null: ShowRow deletes its copy after use, and the
// destructor deletes the one kept in explanation.
WUXImage* Icon(const char* name, const XOMColor& background) {
  const XOMColor cyan(0, 255, 255);
  return PrepareIconRecolored(name, &cyan, &background);
}

}  // namespace

AreaNeighborsDialog* AreaNeighborsDialog::Current() { return gOpen; }

// Gives null when the object is not a vector layer or has no data. The title takes the part of the
// path after the last slash, so "/maps/town.pix" shows as "town.pix"; a path without a slash is
// shown whole.
AreaNeighborsDialog* AreaNeighborsDialog::OpenFor(TYRNObject* mapLayer) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(mapLayer);
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data) return nullptr;
  const char* path = fp2filename(GDBLayer2fp(data));
  const char* base = path ? std::strrchr(path, '/') : nullptr;
  char title[1024];
  // Each text is replaced by "" when its pointer is null, since %s must not be given a null
  // pointer. A longer title is cut to fit the 1024 bytes.
  std::snprintf(title, sizeof title, NLSLookup("Area Neighbors: %s - %s"),
                base   ? base + 1
                : path ? path
                       : "",
                data->pszDescription ? data->pszDescription : "");
  TKVApp* app = GetTKVApp();
  WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  return Open(parent, layer, "AreaNeighbors", title, "Vezide_Rozezi|Layer|Area_Neighbors");
}

// The arguments are checked before the former dialog is closed, so a request that cannot be met
// leaves an open dialog alone. The former one has to go before the new one is made, because the
// constructor takes over gOpen.
AreaNeighborsDialog* AreaNeighborsDialog::Open(WUXParent* parent, TYRNObject* mapLayer, const char* name,
                                               const char* title, const char* helpTopic) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(mapLayer);
  GDBLayer_t* layer = vector ? vector->GetGDBLayer() : nullptr;
  if (!parent || !layer) return nullptr;
  if (gOpen) gOpen->Close();
  const LayerDef def(GDBLayer2fp(layer), kVector, GDBLayer2Segment(layer), 0);
  return new AreaNeighborsDialog(parent, layer, def, name, title, helpTopic);
}

// The order matters here: Build sizes the table from rowOrder and FillTable reads the flags, so
// all three vectors are filled first. DrawPicture comes after Popup because it does nothing until
// the picture is realized.
AreaNeighborsDialog::AreaNeighborsDialog(WUXParent* parent, GDBLayer_t* layer, const LayerDef& def, const char* name,
                                         const char* title, const char* helpTopic)
    : layer(layer), input(def), helpTopic(helpTopic ? helpTopic : "") {
  mcRegisterTYRNClass("AreaNeighborsDialog", "XOMEvObject", nullptr);
  const int fields = GDBGetNumFields(layer);
  // Both flag vectors are indexed by field number, not by table row; rowOrder translates a row
  // into its field. Sorting therefore changes only rowOrder.
  inputFlags.assign(fields, 0);
  neighborFlags.assign(fields, 0);
  for (int f = 0; f < fields; ++f) rowOrder.push_back(f);
  gOpen = this;
  window = new WUXWindow(parent, name ? name : "AreaNeighbors", wuxTitle, title ? title : "", wuxResizable, 3, wuxEnd);
  Build();
  FillTable();
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  DrawPicture();
}

// Close leaves window null, so the branch below serves a dialog that is deleted without Close
// having run. The member is cleared before the window goes, so that nothing reached from
// DestroyNow finds the old pointer in it.
AreaNeighborsDialog::~AreaNeighborsDialog() {
  if (gOpen == this) gOpen = nullptr;
  delete explanation;
  if (window) {
    WUXWindow* w = window;
    window = nullptr;
    w->DestroyNow();
  }
}

void AreaNeighborsDialog::Build() {
  // Ties an event of a control to an action of EventCB, with the dialog as the target. A null
  // source is skipped.
  auto listen = [this](XOMEvObject* source, int code, Action action) {
    if (source) source->AddCallback(code, EventCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t{action}));
  };
  listen(window, WUXCloseRequestEvent::Code, kClosed);
  // The display may take the window down before the dialog goes.
  listen(window, WObjectDestroyEvent::Code, kGone);
  // The counts are taken once, while the dialog is built. With nothing selected the box is
  // insensitive, and IsSelectedOnly then answers 0, so the run is not limited to a selection.
  const int selected = GDBGetLayerSelectionCount(layer), shapes = GDBGetNumShapes(layer);
  selectedBox = new WUXCheckBox(window, "AN_InputAreaCK", wuxText,
                                "@AN_InputArea:Find neighbors to selected Input Areas only", wuxEnd);
  char count[256];
  std::snprintf(count, sizeof count, NLSLookup("@AN_LayerSelection:(%d of %d Areas Selected)"), selected, shapes);
  selectedLabel = new WUXLabel(window, "AN_SelectAreaL", wuxText, count, wuxLeftAttach, selectedBox, wuxEnd);
  selectedBox->SetSensitive(selected > 0);
  selectedLabel->SetSensitive(selected > 0);

  operationArea = new WUXArea(window, "AN_NeighborOperation", wuxTitle, "@AN_NeighborOperation:Neighbor Operation",
                              wuxTopAttach, selectedBox, wuxEnd);
  operationRadio = new WUXRadioManager(operationArea, "AN_OperationRM", wuxEnd);
  auto* adjacent =
      new WUXRadioButton(operationArea, "AN_AdjacentRB", wuxText, "@AN_Adjacent:Adjacent to the Input Areas", wuxEnd);
  // Which boxes belong to "Adjacent" follows what the layer's areas are:
  // only topological areas have an outside area, and only areas of shared
  // boundaries (topological or whole polygons) report both sides.
  const unsigned type = GDBGetLayerType(layer, 1);
  // By these two tests topological areas get both boxes, whole polygons only the two-records box
  // with its picture, and other types only the outside box.
  const int outside = type != GDB_LTYPE_WHOLE_POLYGONS;
  const int twoRecords = type == GDB_LTYPE_TOPO_AREAS || type == GDB_LTYPE_WHOLE_POLYGONS;
  // Holds the lowest element that is visible so far, to which the next one is attached. A hidden
  // box is passed over, so it does not serve as an anchor and leaves no gap.
  WUXElement* above = adjacent;
  outsideBox =
      new WUXCheckBox(operationArea, "AN_OutsideAreaCK", wuxText, "@AN_OutsideArea:Report Outside Area in Result",
                      wuxTopAttach, above, wuxXOff, 3 * kMargin, wuxEnd);
  if (outside)
    above = outsideBox;
  else
    outsideBox->SetVisible(0);
  twoRecordsBox = new WUXCheckBox(operationArea, "AN_AstwoRecordsCK", wuxText,
                                  "@AN_AstwoRecords:Report Neighbor B as two records in Result", wuxTopAttach, above,
                                  wuxXOff, 3 * kMargin, wuxEnd);
  const XOMColor background = window->GetBackground();
  explanation = Icon("areangbr.bmp", background);
  // Without the icon the pixmap is still made, at 1 by 1, so that later code can attach to it and
  // listen to it.
  const int pw = explanation ? explanation->GetXSize() : 1, ph = explanation ? explanation->GetYSize() : 1;
  picture = new WUXPixmap(operationArea, "AstwoRecPix", wuxXSize, pw, wuxYSize, ph, wuxTopAttach, twoRecordsBox,
                          wuxXOff, 2 * kMargin, wuxEnd);
  if (twoRecords) {
    above = picture;
  } else {
    // The box is hidden rather than left out, so SetOperation and DrawPicture can use it without a
    // null check. IsSeparateReported tests its visibility.
    twoRecordsBox->SetVisible(0);
    picture->SetVisible(0);
  }
  auto* surround = new WUXRadioButton(operationArea, "AN_WhollyContainRB", wuxText, "@AN_Contain:Input Areas surround",
                                      wuxTopAttach, above, wuxEnd);
  auto* inside = new WUXRadioButton(operationArea, "AN_WhollyInsideRB", wuxText,
                                    "@AN_Inside:Input Areas are surrounded by", wuxTopAttach, surround, wuxEnd);
  // The order of adding gives the operation its number: 0 adjacent, 1 surround, 2 surrounded by.
  // Run passes that number to the analysis and SelectFound uses it as an index, so a change of
  // order has to be made there too.
  operationRadio->AddRadioButton(adjacent);
  operationRadio->AddRadioButton(surround);
  operationRadio->AddRadioButton(inside);
  // The first choice is made before the listener below is attached, so it does not come back
  // through EventCB.
  operationRadio->SetSelection(0, 0, 0);
  listen(operationRadio, WUXValueChangedEvent::Code, kOperation);
  listen(twoRecordsBox, WUXSelectEvent::Code, kTwoRecords);
  listen(picture, WUXExposeEvent::Code, kExpose);

  auto* attributes =
      new WUXArea(window, "AN_AttrA", wuxTitle, "@AN_AttributeA:Attributes to include in the resultant table",
                  wuxTopAttach, operationArea, wuxEnd);
  // Room for 5 to 12 rows plus the heading. With 3 fields that is 6 rows and a height of 6 * 23 +
  // 7 = 145; with 30 fields it is 13 rows and 306.
  const int rows = std::max(5, std::min(12, static_cast<int>(rowOrder.size()))) + 1;
  table = new YXTTable(attributes, "AN_AttributesT", wuxXSize, 310, wuxYSize, rows * 23 + kMargin + 2);
  table->SetContainerMode(1);
  table->SetSize(3, 0);
  // Column headings only; the first heading has two lines.
  table->ShowHeadings(1, 0);
  table->SetHeight(-1, 36);
  table->SetCellValues(0, -1, wuxText, NLSLookup("@AN_InputAreas:Input  \nAreas"), wuxEnd);
  table->SetCellValues(1, -1, wuxText, NLSLookup("@@Neighbors"), wuxEnd);
  table->SetCellValues(2, -1, wuxText, NLSLookup("@@Attribute"), wuxEnd);
  // The widths add up to 60 + 70 + 176 = 306, just inside the table's 310.
  table->SetWidth(0, 60);
  table->SetWidth(1, 70);
  table->SetWidth(2, 176);
  // Clicks are taken from the pixmap the table draws on; EventCB turns their position into a cell.
  if (WUXPixmap* drawn = table->GetPixmap()) listen(drawn, WUXButtonPressEvent::Code, kTable);
  selectResultBox = new WUXCheckBox(window, "AN_SeleResCB", wuxText, "@AN_SeleResult:Select Found Neighbors",
                                    wuxTopAttach, attributes, wuxEnd);
  AddOkCancelHelpButtons(window, EventCB, this, kOk, kCancel, kHelp);
}

// Writes every row anew, after the order or a whole column of flags has changed. The size is set
// first so that the rows exist when ShowRow fills them.
void AreaNeighborsDialog::FillTable() {
  table->SetSize(3, static_cast<int>(rowOrder.size()));
  for (int r = 0; r < static_cast<int>(rowOrder.size()); ++r) ShowRow(r);
  table->Draw(1);
}

// Puts one field's two marks and its name into the table cells without redrawing; FillTable and
// ToggleFlag call Draw afterwards. A row out of range is ignored.
void AreaNeighborsDialog::ShowRow(int row) {
  if (row < 0 || row >= static_cast<int>(rowOrder.size())) return;
  const int field = rowOrder[row];
  const XOMColor background = window->GetBackground();
  for (int column = 0; column < 2; ++column) {
    const int on = column == 0 ? inputFlags[field] : neighborFlags[field];
    WUXImage* box = Icon(on ? "as_cksquare.bmp" : "as_ucksquare.bmp", background);
    // The text beside the picture is what a reader without the pictures
    // sees.
    table->SetCellValues(column, row, wuxText, on ? "x" : "", wuxIsEditable, 0, wuxEnd);
    if (box) table->SetCellValues(column, row, wuxImage, box, wuxEnd);
    delete box;
  }
  table->SetCellValues(2, row, wuxText, GDBGetFieldName(layer, field), wuxIsEditable, 0, wuxEnd);
}

// For the first two columns this is "x" for a checked field and "" for an unchecked one, as
// ShowRow wrote them. A null cell value also reads as "".
std::string AreaNeighborsDialog::CellText(int column, int row) const {
  const char* t = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return t ? t : "";
}

void AreaNeighborsDialog::DrawPicture() {
  if (!picture || !explanation || !picture->IsRealized() || !picture->IsVisible()) return;
  // The shading is applied to a copy, because the stored image is needed unshaded again once the
  // box is pressed.
  WUXImage shown(*explanation);
  if (!twoRecordsBox->GetPressed()) {
    const XOMColor grey(127, 127, 127);
    shown.ShadeInsensitive(&grey);
  }
  WUXDrawContext context(picture, wuxEnd);
  context.DrawImage(&shown, 0, 0, 0, 0, shown.GetXSize(), shown.GetYSize());
}

// A value outside 0 to 2 counts as 0. For the other two operations both boxes are released as well
// as made insensitive, so returning to the first operation shows them unpressed.
void AreaNeighborsDialog::SetOperation(int value) {
  operation = value < 0 || value > 2 ? 0 : value;
  // The call usually comes from the radio manager's own change event; comparing first avoids
  // setting a selection that is already there.
  if (operationRadio->GetSelection(nullptr) != operation) operationRadio->SetSelection(operation, 0, 0);
  const int adjacent = operation == 0;
  if (!adjacent) {
    outsideBox->SetPressed(0, 0);
    twoRecordsBox->SetPressed(0, 0);
  }
  outsideBox->SetSensitive(adjacent);
  twoRecordsBox->SetSensitive(adjacent);
  DrawPicture();
}

void AreaNeighborsDialog::ToggleFlag(int column, int row) {
  if (row < 0 || row >= static_cast<int>(rowOrder.size()) || column < 0 || column > 1) return;
  std::vector<int>& flags = column == 0 ? inputFlags : neighborFlags;
  // The flag belongs to the field behind the row. With rowOrder {2, 0, 1} a click on row 0 flips
  // the flag of field 2. The flip relies on flags being 0 or 1.
  flags[rowOrder[row]] ^= 1;
  ShowRow(row);
  table->Draw(1);
}

// Carries out a heading menu entry. In the name column 0 restores field order, 1 sorts upwards and
// 2 downwards; in the two check columns 0 checks all, 1 clears all and 2 copies the other column.
void AreaNeighborsDialog::ColumnCommand(int column, int command) {
  if (column == 2) {
    // Each sort starts again from field order. As the sort is stable, names that differ only in
    // case keep their field order in both directions.
    rowOrder.clear();
    for (int f = 0; f < static_cast<int>(inputFlags.size()); ++f) rowOrder.push_back(f);
    if (command == 1 || command == 2)
      std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](int a, int b) {
        const int c = strcasecmp(GDBGetFieldName(layer, a), GDBGetFieldName(layer, b));
        return command == 1 ? c < 0 : c > 0;
      });
    FillTable();
    return;
  }
  if (column < 0 || column > 1) return;
  std::vector<int>& flags = column == 0 ? inputFlags : neighborFlags;
  const std::vector<int>& other = column == 0 ? neighborFlags : inputFlags;
  for (size_t f = 0; f < flags.size(); ++f) flags[f] = command == 0 ? 1 : command == 1 ? 0 : other[f];
  FillTable();
}

// The fields come in the order of the rows, so sorting the table also sets the order in which Run
// passes them on. With rowOrder {2, 0, 1} and flags {1, 0, 1} the result is {2, 0}.
std::vector<int> AreaNeighborsDialog::CheckedFields(int column) const {
  const std::vector<int>& flags = column == 0 ? inputFlags : neighborFlags;
  std::vector<int> fields;
  for (int field : rowOrder)
    if (flags[field]) fields.push_back(field);
  return fields;
}

// A box that is pressed but insensitive counts as off.
int AreaNeighborsDialog::IsSelectedOnly() const {
  return selectedBox && selectedBox->IsSensitive() && selectedBox->GetPressed() ? 1 : 0;
}

// A box hidden for the layer's type, or made insensitive by another operation, counts as off
// whatever its pressed state.
int AreaNeighborsDialog::IsOutsideReported() const {
  return outsideBox && outsideBox->IsVisible() && outsideBox->IsSensitive() && outsideBox->GetPressed() ? 1 : 0;
}

int AreaNeighborsDialog::IsSeparateReported() const {
  return twoRecordsBox && twoRecordsBox->IsVisible() && twoRecordsBox->IsSensitive() && twoRecordsBox->GetPressed() ? 1
                                                                                                                    : 0;
}

// Returns what the analysis returned, or 0 when there is no file manager or no temporary layer.
// Without a file manager the dialog stays open; past that check it closes whatever the outcome.
int AreaNeighborsDialog::Run() {
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files) return 0;
  const std::vector<int> inputs = CheckedFields(0), neighbors = CheckedFields(1);
  PMInitialize(1);
  PMStartProcess();
  GetTYRNProgressMonitor()->SetQuitFlag(0);
  TYRNMonitorProgress(0, NLSLookup("Area Neighbors..."), nullptr);
  int fileId = -1;
  result =
      files->CreateTempVectorLayer(NLSLookup("@@AreaNeighbors"), NLSLookup("@@AreaNeighbors"), "", &fileId, 512, 512);
  int done = 0;
  if (result)
    done = GDBGetNeighbors(input, IsSelectedOnly(), operation, IsOutsideReported(), IsSeparateReported(), inputs.data(),
                           static_cast<int>(inputs.size()), neighbors.data(), static_cast<int>(neighbors.size()),
                           TYRNMonitorProgress, nullptr, result);
  PMEndProcess();
  // The message line does not keep the last step once the work is done.
  TYRNMonitorProgress(1.0, "", nullptr);
  // This has to come before Close, since ShowResult still reads the check box in the window. After
  // Close only the local variable done is used.
  if (result) ShowResult();
  Close();
  return done;
}

// Wraps the result in a map layer and opens its attribute window. Without a project or factory
// there is no window, but the selection below still works, as it reads the result data directly.
void AreaNeighborsDialog::ShowResult() {
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNMapLayerFactory* factory = project ? TYRNMapLayerFactory::Instance(project) : nullptr;
  resultLayer =
      factory
          ? dynamic_cast<TYRNMapVectorLayer*>(factory->CreateVectorLayer(GDBLayer2fp(result), GDBLayer2Segment(result)))
          : nullptr;
  if (resultLayer) {
    resultLayer->SetSelectable(1);
    resultLayer->SetDisplayable(0);
    TKVApp* app = GetTKVApp();
    WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    if (parent) OpenSSWindow(parent, resultLayer, resultLayer->IsWritable(), -1, nullptr);
  }
  if (selectResultBox->GetPressed()) SelectFound();
}

void AreaNeighborsDialog::SelectFound() {
  // Indexed by operation, so the order has to match that of the radio buttons. When the result has
  // no such field the selection is left as it was.
  const char* names[] = {"Adj.Id", "Sur.Id", "SurBy.Id"};
  const int field = GDBGetFieldIndex(result, names[operation]);
  if (field < 0) return;
  std::vector<int> ids;
  std::set<int> seen;
  for (int id = GDBGetFirst(result); id >= 0; id = GDBGetNext(result, id)) {
    const char* text = GDBGetValueString(result, id, field);
    const int found = text ? std::atoi(text) : -1;
    // A missing value and -1 are skipped, and an id is taken once, in order of first appearance:
    // the values 12, -1, 12, 7 give 12 and 7.
    if (found == -1 || !seen.insert(found).second) continue;
    ids.push_back(found);
  }
  // The ids are set as the selection of the input layer, not of the result.
  GDBSetLayerSelection(layer, ids.data(), static_cast<int>(ids.size()));
  if (TYRNMap* map = ViewerCurrentMap()) map->SendEvent(new MAPSelectionChangedEvent(map));
}

// The closing flag makes a second call harmless, for example when the end of the window leads here
// again through EventCB.
void AreaNeighborsDialog::Close() {
  if (closing) return;
  closing = 1;
  // The window goes with its menus in a later round: Close may be called
  // from one of its buttons.
  if (window) {
    window->Popdown();
    // The window's callbacks are taken off before Destroy, so that its destroy event does not
    // reach a dialog that is itself going away.
    window->RemoveCallback(-1, EventCB, EvAny, this, nullptr);
    window->Destroy();
    window = nullptr;
  }
  // The menus were made as children of the window and go with it, so only the pointers are
  // dropped.
  for (WUXPopupItem*& menu : menus) menu = nullptr;
  if (gOpen == this) gOpen = nullptr;
  Destroy();
}

// Each menu is built at its first use and kept for later ones. The position of an entry is its
// command number in ColumnCommand, so entries cannot be reordered here alone.
void AreaNeighborsDialog::PopupColumnMenu(int column, int x, int y) {
  if (column < 0 || column > 2) return;
  if (!menus[column]) {
    static const char* const kNames[3] = {"AN_IAPopupMenu", "AN_NBPopupMenu", "AttributePopupMenu"};
    menus[column] = new WUXPopupItem(window, kNames[column], wuxEnd);
    const char* entries[3][2] = {{"CheckAll", "@CheckAll:Check All"},
                                 {"UncheckAll", "@UnCheckAll:Uncheck All"},
                                 {"SameAs", column == 0 ? "@AN_SameasNB:Same as 'Neighbor' column"
                                                        : "@AN_SameasIA:Same as 'Input Area' column"}};
    const char* sorts[3][2] = {{"SortNone", "@SortNone:Sort None"},
                               {"SortAscending", "@SortAscending:Sort Ascending"},
                               {"SortDescending", "@SortDescending:Sort Descending"}};
    for (int i = 0; i < 3; ++i) {
      const char* const* entry = column == 2 ? sorts[i] : entries[i];
      auto* item = new WUXPopupItem(menus[column], entry[0], wuxText, entry[1], wuxEnd);
      // Column and entry share one number. The third entry of column 1 is 1 * 3 + 2 = 5, which
      // MenuCB splits into 5 / 3 = 1 and 5 % 3 = 2, the copy of the input column.
      item->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, this,
                        reinterpret_cast<void*>(intptr_t{column * 3 + i}));
    }
  }
  WUXPixmap* drawn = table->GetPixmap();
  // The click is relative to the table's pixmap, so the pixmap's offset in the window is added.
  menus[column]->Popup(drawn ? drawn->GetWinXOff() + x + 1 : x, drawn ? drawn->GetWinYOff() + y + 1 : y, 3);
}

void AreaNeighborsDialog::MenuCB(XOMEvent* event) {
  auto* self = static_cast<AreaNeighborsDialog*>(event->GetTarget());
  const int entry = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  self->ColumnCommand(entry / 3, entry % 3);
}

void AreaNeighborsDialog::EventCB(XOMEvent* event) {
  auto* self = static_cast<AreaNeighborsDialog*>(event->GetTarget());
  switch (static_cast<Action>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      self->Run();
      break;
    case kCancel:
    case kClosed:
      self->Close();
      break;
    case kGone:
      // The window is already on its way out, so the pointer is cleared first and Close neither
      // pops it down nor destroys it again.
      self->window = nullptr;
      self->Close();
      break;
    case kHelp:
      if (!self->helpTopic.empty()) YXTShowHelp(self->helpTopic.c_str());
      break;
    case kOperation:
      self->SetOperation(self->operationRadio->GetSelection(nullptr));
      break;
    case kTwoRecords:
      self->DrawPicture();
      break;
    case kExpose:
      self->DrawPicture();
      break;
    case kTable: {
      auto* press = static_cast<WUXButtonEvent*>(event);
      int column = 0, row = 0;
      if (!self->table->ScreenToCell(event, &column, &row)) break;
      // The left button works on the check columns of data rows, the right button on the headings,
      // whose row is -1. Other clicks do nothing.
      if (press->GetButton() == 1 && row >= 0 && column <= 1) self->ToggleFlag(column, row);
      if (press->GetButton() == 3 && row < 0) self->PopupColumnMenu(column, press->GetXPos(), press->GetYPos());
      break;
    }
  }
}

// ---------------------------------------------------------------- the hook

void InstallAreaNeighborsDialog() {
  // Static because its address is handed over below and has to stay valid after this function
  // returns.
  static TYRNAnalysisHooks hooks{};
  // Setting null hands back the hooks in force. They are copied so that the other slots survive
  // when this set is installed in their place.
  if (const TYRNAnalysisHooks* former = TYRNSetAnalysisHooks(nullptr)) hooks = *former;
  if (!hooks.analysisPanel)
    hooks.analysisPanel = [](const char* command, TYRNObject* object, TYRNViewWindow*) {
      // The command is compared without regard to case, and any other command is left alone.
      if (!command || strcasecmp(command, "AreaNeighbors") != 0) return;
      // A layer whose shapes are of no one kind has no areas to relate.
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(object);
      GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
      // Only a layer with data can bring up the warning. An object without data goes on to
      // OpenFor, which returns null and opens nothing.
      if (data && GDBGetLayerType(data, 1) == GDB_LTYPE_UNKNOWN) {
        if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
          display->PopupDialog(
              YXTDialogWarning, "@UnKnowLayerType:UnKnown layer type",
              "@UnKnowLayerType_areangbr:Unable to run this operator because the layer type is unknown.", "@@OK", 0);
        return;
      }
      AreaNeighborsDialog::OpenFor(object);
    };
  TYRNSetAnalysisHooks(&hooks);
}
