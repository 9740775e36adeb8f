// The vertex window: its controls, its binding to the viewer window, map
// and selection, and the vertex table's texts, edits, inserts, deletes and
// row highlights kept in step with the map's selected vertices.
#include "cv/attrtables/vtxpanel.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/topo/topoeditcheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/proj/angles.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/lscstring.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/entityeditor.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/mapselectors.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/pedvectortools.h"
#include "cv/editing/pedvectortoolsgui.h"
#include "cv/editing/selectioniterator.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/rastereditpanel.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// The one live panel, or null. GetInstance sets it; the popdown handler and the destructor clear
// it, so a closed window is never handed out again.
VTXPanel* gPanel = nullptr;
// Shared by every panel for the program's run.
int gDecimals = 3;

// Bounds on the rows the table shows at once. Layout clamps the vertex count into them: 3 vertices
// still give 5 rows, 40 give 12.
constexpr int kMinRows = 5;
constexpr int kMaxRows = 12;

// Deleter that carries the layer, because GDBShapeFree needs it besides the shape. unique_ptr
// skips the deleter for a null shape, so an empty ShapePtr may be built with any layer.
struct ShapeFree {
  GDBLayer_t* layer;
  void operator()(GDBShape* shape) const { GDBShapeFree(layer, shape); }
};
using ShapePtr = std::unique_ptr<GDBShape, ShapeFree>;
using StartsPtr = std::unique_ptr<int32_t, decltype(&std::free)>;

// Finds the view window of project 0. A missing application, project or window, or one of another
// class, yields null.
TYRNViewWindow* ProjectWindow() {
  TKVApp* app = GetTKVApp();
  auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

int IsTopoAreas(GDBLayer_t* gdb) { return GDBGetLayerType(gdb, 0) == GDB_LTYPE_TOPO_AREAS; }

// The shape as the table lists it: a topological area as its assembled
// rings with their start list, any other shape as a copy.
ShapePtr ReadShape(GDBLayer_t* gdb, int id, StartsPtr* starts, int* error) {
  *error = 0;
  // Two buffers come back for an area: the shape, freed through its layer, and the start list,
  // freed with free(). The list is handed to the caller's holder before the error is looked at, so
  // it is released on failure too.
  if (IsTopoAreas(gdb)) {
    int32_t* list = nullptr;
    GDBShape* whole = GDBGetWholePolygon(gdb, id, &list, 0, error);
    starts->reset(list);
    return ShapePtr(whole, ShapeFree{gdb});
  }
  // A shape that cannot be read leaves error at 0 and gives an empty pointer, which is why callers
  // test both.
  return ShapePtr(GDBGetShape(gdb, id), ShapeFree{gdb});
}

// The rings of a topological area with their start list; 0 for any other
// shape, or when it cannot be assembled.
int ReadRings(GDBLayer_t* gdb, int id, StartsPtr* starts, ShapePtr* whole) {
  if (!IsTopoAreas(gdb)) return 0;
  int error = 0;
  *whole = ReadShape(gdb, id, starts, &error);
  // Ring lookups need the vertices and the start list together, so having just one of them counts
  // as no rings.
  if (error || !*whole || !*starts) return 0;
  return GDBGetRingCount(gdb, whole->get(), starts->get());
}

// Caption for a label, with the key translated first. A null value gives "Layer Name:", while an
// empty string gives the same with a trailing space. Text beyond 1023 characters is cut.
std::string Colon(const char* key, const char* value) {
  char text[1024];
  if (value)
    snprintf(text, sizeof text, "%s: %s", NLSLookup(key), value);
  else
    snprintf(text, sizeof text, "%s:", NLSLookup(key));
  return text;
}

// Collapses runs of white space to one space, so a system description spread over several lines
// fits one label. Null input gives an empty string.
std::string OneSpaced(const char* text) {
  LSCString s(text ? text : "");
  s.WhiteSpaceToOneSpace();
  const char* text2 = s;
  return text2 ? text2 : "";
}

// What the table shows a coordinate in and how it converts.
struct Shown {
  // The system the vertices are stored in.
  TYRNGeoref* layer = nullptr;
  TYRNGeoref* area = nullptr;  // null when the layer's own system is shown
  // Nonzero when the shown system takes angles. It selects the text format in CellText and the
  // parser in ChangeCell, so both must work from the same Shown.
  int geographic = 0;
};

// The area's system (radio index 0) or the layer's own.
Shown ShownSystem(TYRNMapVectorLayer* layer, int areaChosen) {
  Shown shown;
  shown.layer = layer->GetGeorefRef();
  TYRNMapArea* area = layer->GetArea();
  // An area without a georeference leaves this null, and the layer's own system is then shown
  // although the area was chosen.
  if (areaChosen) shown.area = area ? area->GetGeorefRef() : nullptr;
  const TYRNGeoref* system = shown.area ? shown.area : shown.layer;
  const ProjInfo_t* info = system ? system->GetProjectionRef() : nullptr;
  shown.geographic = info && DecodeGeosys(info->geosys, nullptr) == 3;
  return shown;
}

// Builds the format from the shared decimal count and then applies it: with gDecimals at 3 the
// format is "%.3f" and 1.5 reads "1.500".
std::string FormatNumber(double value) {
  char format[16];
  snprintf(format, sizeof format, "%%.%df", gDecimals);
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

// Writes degrees, minutes, seconds and hemisphere. The fraction of a second arrives as a whole
// number, so it is padded with zeros to gDecimals digits: at 3 decimals a fraction of 50 must
// print as ".050", not ".50".
std::string FormatAngle(double value, const char* kind) {
  int degrees = 0, minutes = 0, seconds = 0, fraction = 0;
  char hemisphere = ' ';
  DecimalToDegrees(value, kind, &degrees, &minutes, &seconds, &fraction, gDecimals, &hemisphere);
  char format[48];
  if (gDecimals > 0)
    snprintf(format, sizeof format, "%%dd%%02d'%%02d.%%0%dd\"%%c", gDecimals);
  else
    snprintf(format, sizeof format, "%%dd%%02d'%%02d\"%%c");
  char text[64];
  // Without decimals the format has no place for the fraction, so the argument list has to drop it
  // as well; otherwise the fraction would be read as the hemisphere.
  if (gDecimals > 0)
    snprintf(text, sizeof text, format, degrees, minutes, seconds, fraction, hemisphere);
  else
    snprintf(text, sizeof text, format, degrees, minutes, seconds, hemisphere);
  return text;
}

// The cell text of one component of a stored vertex.
std::string CellText(const Shown& shown, const GDBVertex& v, int column) {
  // Z is shown as stored; only x and y pass through a change of system.
  if (column == 2) return FormatNumber(v.z);
  double x = v.x, y = v.y;
  // Both components are converted even though one is wanted, since each result may depend on the
  // pair. ChangeCell applies the opposite conversion to typed text.
  if (shown.area && shown.layer) shown.layer->GeorefToGeoref(v.x, v.y, shown.area, &x, &y);
  if (shown.geographic) return column == 0 ? FormatAngle(x, "Long") : FormatAngle(y, "Lat");
  return FormatNumber(column == 0 ? x : y);
}

// 1 when the whole text is one number (or one angle when geographic).
int ParseCoordinate(const char* text, int geographic, double* value) {
  if (!text || !*text) return 0;
  if (geographic) return DMSToDec(text, value) != 0;
  // strtod stops at the first character it cannot use, so the end pointer must have moved and must
  // stand on the terminator: "12.5" passes, "12.5m" and "abc" fail.
  char* end = nullptr;
  *value = strtod(text, &end);
  return end && end != text && *end == '\0';
}

// Text of a cell, with an empty string for a missing cell or text. ParseCoordinate rejects that
// empty string, so a blank cell counts as an invalid entry.
const char* CellString(YXTTable* table, int column, int row) {
  YXTCell_t* cell = table->GetYXTCell(column, row);
  return cell && cell->text ? cell->text : "";
}

// Fills a highlighted cell: yellow in the row label column, which the table numbers -1, and light
// grey elsewhere.
void PaintHighlight(YXTTable*, WUXDrawContext* context, int column, int, const XOMRect* rect, YXTCell_t*, int) {
  XOMColor color;
  color.SetByName(column == -1 ? "Yellow" : "LightGrey");
  context->Change(wuxDrawColor, &color, wuxEnd);
  context->FillRectangle(rect->x, rect->y, rect->width, rect->height);
}

void HelpCB(XOMEvent*) { YXTShowHelp("Vezide_Rozezi|Vertex_Panel"); }

}  // namespace

// Returns the open panel without creating one, so the result can be null. GetInstance is the call
// that opens it.
VTXPanel* VTXPanel::Current() { return gPanel; }

VTXPanel* VTXPanel::GetInstance() {
  if (gPanel) return gPanel;
  TYRNViewWindow* viewer = ProjectWindow();
  // The active window becomes the parent, and closing that parent also closes the panel through
  // the callback set in Hook. Without a parent or a view window nothing is created.
  WUXWindow* parent = WUXWindow::GetActiveWindow();
  if (!viewer || !parent) return nullptr;
  gPanel = new VTXPanel(parent, viewer);
  return gPanel;
}

// Builds the controls from the top down, then the iterator, and only then hooks events and fills
// in data. Hook registers on the controls and Refresh uses the iterator, so neither can move
// further up.
VTXPanel::VTXPanel(WUXParent* parent, TYRNViewWindow* bound)
    : WUXWindow(parent, "VertexW", WUXResList(wuxKeyFromList, wuxTitle, "@@Vertices", wuxResizable, WUXOBoth, wuxEnd)),
      viewer(bound) {
  topArea = new WUXArea(this, "TopA", wuxResizable, WUXOHorizontal, wuxEnd);
  informationArea = new WUXArea(topArea, "InformationA", wuxResizable, WUXOHorizontal, wuxEnd);
  const std::string name = Colon("@LayerName:Layer Name", nullptr);
  const std::string description = Colon("@LayerDescription:Layer Description", nullptr);
  const std::string type = Colon("@LayerType:Layer Type", nullptr);
  const std::string shape = Colon("@ShapeId:ShapeID", nullptr);
  layerName = new WUXLabel(informationArea, "LayerNameL", wuxText, name.c_str(), wuxEnd);
  layerDescription = new WUXLabel(informationArea, "LayerDescL", wuxText, description.c_str(), wuxEnd);
  layerType = new WUXLabel(informationArea, "LayerTypeL", wuxText, type.c_str(), wuxEnd);
  shapeIdLabel = new WUXLabel(informationArea, "ShapeIdL", wuxText, shape.c_str(), wuxEnd);
  WUXArrangeGrid(2, 4, 0, 0, wuxElement, layerName, wuxElement, layerDescription, wuxElement, layerType, wuxElement,
                 shapeIdLabel, wuxEnd);
  projectionArea = new WUXArea(topArea, "ProjectionA", wuxTitle, "@CoordinateSystem:Coordinate System", wuxEnd);
  const std::string areaText = Colon("@@Area", nullptr) + " ";
  const std::string layerText = Colon("@@Layer", nullptr) + " ";
  areaProjection = new WUXRadioButton(projectionArea, "AreaProjRB", wuxText, areaText.c_str(), wuxEnd);
  layerProjection = new WUXRadioButton(projectionArea, "LayerProjRB", wuxText, layerText.c_str(), wuxEnd);
  projectionManager = new WUXRadioManager(projectionArea, "ProjectionRM", wuxEnd);
  // The order of adding fixes the indexes: the area is 0 and the layer 1. FetchCells and
  // ChangeCell compare the selection with 0 to mean the area, so swapping these two lines would
  // swap the systems.
  projectionManager->AddRadioButton(areaProjection);
  projectionManager->AddRadioButton(layerProjection);
  projectionManager->SetSelection(0, 0, 0);
  WUXArrangeGrid(2, 2, 0, 0, wuxElement, areaProjection, wuxElement, layerProjection, wuxEnd);
  WUXArrangeGrid(1, 2, 0, 0, wuxElement, informationArea, wuxElement, projectionArea, wuxEnd);

  tableArea = new WUXArea(this, "TableA", wuxResizable, WUXOBoth, wuxEnd);
  table =
      new YXTTable(tableArea, "TableT", YXTResColumns, 3, YXTResRows, kMinRows, wuxXSize, 512, YXTResGridStyle, 6,
                   YXTResHighlightPainter, reinterpret_cast<void*>(&PaintHighlight), wuxResizable, WUXOBoth, wuxEnd);
  table->SetContainerMode(0);
  table->ShowHeadings(1, 1);
  // The table starts without rows; FillFromShape sets the real count once a shape is found.
  table->SetSize(3, 0);

  actionsArea = new WUXArea(this, "ActionsA", wuxResizable, WUXOHorizontal, wuxEnd);
  auto* buttons = new WUXArea(actionsArea, "ButtonsA", wuxEnd);
  // Falls back to the default display when the window has none yet, and to a default colour when
  // there is no display at all.
  WUXDisplay* display = GetDisplay() ? GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const XOMColor background = display ? display->GetCtrlColor(WUXCtrlColors(0)) : XOMColor();
  addButton = MakeIconButton(buttons, "AddB", "as_plus.bmp", "+", "@@Add", background);
  removeButton = MakeIconButton(buttons, "RemoveB", "as_minus.bmp", "-", "@@Remove", background);
  WUXArrangeGrid(1, 2, 0, 0, wuxElement, addButton, wuxElement, removeButton, wuxEnd);
  auto* decimalArea = new WUXArea(actionsArea, "DecimalA", wuxEnd);
  auto* decimalLabel = new WUXLabel(decimalArea, "DecimalL", wuxText, "@DecimalPlaces:Decimal Places:", wuxEnd);
  char places[16];
  // The field starts from the shared count, so a panel opened again in the same run keeps the last
  // choice.
  snprintf(places, sizeof places, "%d", gDecimals);
  decimalField = new WUXTextField(decimalArea, "DecimalTF", wuxFieldType, 1, wuxText, places, wuxWidthInChars, 2,
                                  wuxMin, 0.0, wuxMax, 10.0, wuxEnd);
  WUXArrangeGrid(1, 2, 0, 0, wuxElement, decimalLabel, wuxElement, decimalField, wuxEnd);
  WUXArrangeGrid(1, 2, 0, 0, wuxElement, buttons, wuxElement, decimalArea, wuxEnd);
  AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                  PopdownTargetCB, wuxCallbackTarget, this, wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, HelpCB,
                  wuxEnd);
  WUXArrangeGrid(2, 3, 0, 0, wuxElement, topArea, wuxElement, tableArea, wuxElement, actionsArea, wuxEnd);

  iterator = new SelectionIterator(nullptr);
  // The size as first built becomes the lower limit for resizing. It is taken before Hook, so the
  // geometry handler never compares against unset values.
  minWidth = GetXSize();
  minHeight = GetYSize();
  Hook();
  Refresh();
  Layout();
}

// Unhook comes first because it still needs the viewer and the controls. The global is cleared
// only if it names this panel, so a newer panel stays registered.
VTXPanel::~VTXPanel() {
  Unhook();
  if (gPanel == this) gPanel = nullptr;
  viewer = nullptr;
  delete iterator;
  iterator = nullptr;
}

// ---- binding ----

TYRNMap* VTXPanel::BoundMap() const { return viewer ? viewer->GetMap() : nullptr; }

// The shape the iterator stands on. A non-null result guarantees an open GDB layer and an id of 0
// or more, and callers use both unchecked. The id may be set even when the result is null, so test
// the layer and not the id.
TYRNMapVectorLayer* VTXPanel::CurrentShape(int* shapeId) const {
  *shapeId = -1;
  if (!iterator) return nullptr;
  TYRNMapVectorLayer* layer = iterator->GetCurrent(nullptr);
  *shapeId = iterator->GetCurrentShape(nullptr);
  if (!layer || !layer->GetGDBLayer() || *shapeId < 0) return nullptr;
  return layer;
}

// Registers EventCB on each object the panel follows, with the panel as target. EventCB recovers
// the panel from that target, and Unhook uses it to remove the registrations in one sweep for each
// object. An object hooked here must therefore be unhooked there as well.
void VTXPanel::Hook() {
  AddCallback(WUXPopdownEvent::Code, EventCB, EvImmediate, this, nullptr);
  AddCallback(WUXGeometryEvent::Code, EventCB, EvNormal, this, nullptr);
  if (auto* parent = dynamic_cast<XOMEvObject*>(GetParent()))
    parent->AddCallback(WUXPopdownEvent::Code, EventCB, EvImmediate, this, nullptr);
  projectionManager->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  table->AddCallback(YXTTableDataFetchEvent::Code, EventCB, EvImmediate, this, nullptr);
  table->AddCallback(YXTCellChangeEvent::Code, EventCB, EvImmediate, this, nullptr);
  table->AddCallback(YXTFocusRectChangeEvent::Code, EventCB, EvNormal, this, nullptr);
  // Clicks on row labels are picked up as button releases on the table's pixmap; see
  // RowHeaderClick.
  if (table->GetPixmap())
    table->GetPixmap()->AddCallback(WUXButtonReleaseEvent::Code, EventCB, EvNormal, this, nullptr);
  addButton->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  removeButton->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  decimalField->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  TKVApp* app = GetTKVApp();
  if (auto* p = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr) {
    // Kept so that Unhook detaches from this same project, even if the application has another one
    // by then.
    project = p;
    p->AddCallback(JCurrentViewChangedEvent::Code, EventCB, EvLow, this, nullptr);
  }
  if (viewer) {
    viewer->AddCallback(JCurrentMapChangedEvent::Code, EventCB, EvImmediate, this, nullptr);
    // Vertices are listed only while the vector tools mode is active, so a change of mode has to
    // refill or empty the table.
    if (FSMPED* machine = viewer->GetEditMachine())
      machine->AddCallback(JPedModeChangedEvent::Code, EventCB, EvLow, this, nullptr);
  }
  HookMap(BoundMap());
}

// Undoes Hook. It works on the stored viewer, project and map, so it must run before any of them
// is replaced. The pointers are tested and the project and map are cleared, so a second call does
// no harm.
void VTXPanel::Unhook() {
  UnhookMap();
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (auto* parent = dynamic_cast<XOMEvObject*>(GetParent())) parent->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The controls have different classes, hence the explicit list type; a control that does not
  // exist is skipped.
  for (XOMEvObject* element :
       std::initializer_list<XOMEvObject*>{projectionManager, table, addButton, removeButton, decimalField})
    if (element) element->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (table && table->GetPixmap()) table->GetPixmap()->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  project = nullptr;
  if (viewer) {
    viewer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (FSMPED* machine = viewer->GetEditMachine()) machine->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
}

// Follows a map, its selector, its selection node and its vector layers. The old map is released
// first, so hooking the same map twice does not double the callbacks. A null map just leaves the
// panel unhooked.
void VTXPanel::HookMap(TYRNMap* map) {
  UnhookMap();
  if (!map) return;
  // Remembered because, when the current map changes, BoundMap already gives the new one and the
  // old could no longer be found.
  hookedMap = map;
  map->AddCallback(MAPSelectionChangedEvent::Code, EventCB, EvLow, this, nullptr);
  if (SelectorAbstract* selector = TYRNGetMapSelector(map))
    selector->AddCallback(JSelectionChangeEvent::Code, EventCB, EvLow, this, nullptr);
  map->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
  if (SelectionNode* node = map->GetSelectionNode())
    node->AddCallback(JSelectedVertexChangedEvent::Code, EventCB, EvLow, this, nullptr);
  XOMArray* layers = map->GetVectorLayers();
  XOMIter iter;
  for (XOMObject* o = layers ? layers->Start(iter) : nullptr; o; o = layers->Next(iter))
    if (auto* layer = dynamic_cast<XOMEvObject*>(o)) {
      layer->AddCallback(JVectorChangeEvent::Code, EventCB, EvLow, this, nullptr);
      layer->AddCallback(JDescriptionChangedEvent::Code, EventCB, EvLow, this, nullptr);
    }
  // The array is the caller's to delete; the layers in it stay with the map.
  delete layers;
}

void VTXPanel::UnhookMap() {
  TYRNMap* map = hookedMap;
  // Cleared before the callbacks come off, so a nested call finds nothing left to do.
  hookedMap = nullptr;
  if (!map) return;
  map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (SelectorAbstract* selector = TYRNGetMapSelector(map)) selector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (SelectionNode* node = map->GetSelectionNode()) node->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  XOMArray* layers = map->GetVectorLayers();
  XOMIter iter;
  for (XOMObject* o = layers ? layers->Start(iter) : nullptr; o; o = layers->Next(iter))
    if (auto* layer = dynamic_cast<XOMEvObject*>(o)) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete layers;
}

// ---- refresh ----

void VTXPanel::Refresh() {
  // The captions go back to their bare form first, so that no text of an earlier shape remains
  // when there is no map, no selection or no vertex editing.
  layerName->SetText(Colon("@LayerName:Layer Name", nullptr).c_str(), 0);
  layerDescription->SetText(Colon("@LayerDescription:Layer Description", nullptr).c_str(), 0);
  layerType->SetText(Colon("@LayerType:Layer Type", nullptr).c_str(), 0);
  shapeIdLabel->SetText(Colon("@ShapeId:ShapeID", nullptr).c_str(), 0);
  areaProjection->SetText((Colon("@@Area", nullptr) + " ").c_str(), 0);
  layerProjection->SetText((Colon("@@Layer", nullptr) + " ").c_str(), 0);
  projectionArea->SetSensitive(0);
  table->SetSize(3, 0);
  TYRNMap* map = BoundMap();
  // Without a map there is nothing to iterate, so both buttons go off and the empty table is
  // drawn.
  if (!map) {
    addButton->SetSensitive(0);
    removeButton->SetSensitive(0);
    table->Draw(0);
    return;
  }
  // Starts over at the first selected shape. The panel lists just that one, however many are
  // selected.
  iterator->SetMap(map);
  iterator->First(nullptr);
  UpdateVertexList();
}

// Reloads the listed shape without moving the iterator, unlike Refresh. The buttons are switched
// off first and come back only if FillFromShape gets as far as finding vertices.
void VTXPanel::UpdateVertexList() {
  addButton->SetSensitive(0);
  removeButton->SetSensitive(0);
  if (IsEditModeActive()) FillFromShape();
  table->Draw(0);
}

// True while the viewer's edit machine is in a vector tools mode. A dynamic_cast of null gives
// null, so a missing viewer, machine or mode counts as inactive.
int VTXPanel::IsEditModeActive() {
  FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr;
  PEDMode* mode = machine ? machine->GetCurrentMode() : nullptr;
  return dynamic_cast<PEDVectorTools*>(mode) != nullptr;
}

// Decides whether the listed shape may be changed: the layer must be writable and visible, its
// file must be open with the tested flag set, and its type must allow it. It is asked again at
// each edit, since these conditions can change while the panel is open.
int VTXPanel::IsEditable() {
  int id = -1;
  TYRNMapVectorLayer* layer = CurrentShape(&id);
  if (!layer || !layer->IsWritable() || !layer->IsUserVisible()) return 0;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  FILE* fp = GDBLayer2fp(gdb);
  if (!fp || !fpTestFlag(fp, 2)) return 0;
  switch (GDBGetLayerType(gdb, 0)) {
    // Arcs with an area layer attached to their topology are refused, as moving their vertices
    // would also move the area boundaries. Nodes are refused outright, and the other types are
    // allowed.
    case GDB_LTYPE_TOPO_ARCS:
      return !(gdb->psTopo && gdb->psTopo->psAreaLayer);
    case GDB_LTYPE_TOPO_NODES:
      return 0;
    default:
      return 1;
  }
}

// Fills labels, projection choice and table size for the current shape; the cell texts follow
// later through FetchCells. If the shape has no vertices or cannot be assembled, the labels are
// set but the buttons stay off.
void VTXPanel::FillFromShape() {
  int id = -1;
  TYRNMapVectorLayer* layer = CurrentShape(&id);
  if (!layer) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  layerName->SetText(Colon("@LayerName:Layer Name", gdb->pszName ? gdb->pszName : "").c_str(), 0);
  layerDescription->SetText(
      Colon("@LayerDescription:Layer Description", layer->GetDescription() ? layer->GetDescription() : "").c_str(), 0);
  const char* typeName = GDBGetLayerTypeName(gdb);
  layerType->SetText(Colon("@LayerType:Layer Type", typeName ? typeName : "").c_str(), 0);
  char number[32];
  snprintf(number, sizeof number, "%d", id);
  shapeIdLabel->SetText(Colon("@ShapeId:ShapeID", number).c_str(), 0);

  TYRNMapArea* area = layer->GetArea();
  const char* areaSystem = area ? area->GetProjectionString() : nullptr;
  const ProjInfo_t* layerInfo = layer->GetProjection();
  areaProjection->SetText(Colon("@@Area", OneSpaced(areaSystem).c_str()).c_str(), 0);
  layerProjection->SetText(Colon("@@Layer", OneSpaced(layerInfo ? layerInfo->geosys : "").c_str()).c_str(), 0);
  Layout();
  TYRNGeoref* areaGeoref = area ? area->GetGeorefRef() : nullptr;
  const ProjInfo_t* areaInfo = areaGeoref ? areaGeoref->GetProjectionRef() : nullptr;
  // The choice is greyed out only when both systems are known and compatible. If either is
  // unknown, it stays open.
  projectionArea->SetSensitive(!(areaInfo && layerInfo && ProjCompatible(areaInfo, layerInfo)));
  projectionManager->SetSelection(projectionManager->GetSelection(), 0, 0);

  int count = 0;
  // An area is counted from its assembled rings, because the table rows are indexes into that
  // vertex list. Other shapes are counted without making a copy.
  if (IsTopoAreas(gdb)) {
    StartsPtr starts(nullptr, &std::free);
    int error = 0;
    ShapePtr shape = ReadShape(gdb, id, &starts, &error);
    if (error || !shape) return;
    count = shape->nVertices;
  } else {
    GDBGetVerticesRef(gdb, id, &count);
  }
  if (count <= 0) return;
  int column = 0, row = 0;
  table->GetFocusCell(&column, &row);
  // Moves the focus off rows that are about to vanish: a focus on row 9 of a shape now holding 6
  // vertices goes to row 5. A focus in the label column moves to column 0.
  if (row >= count) table->SetFocusRect(std::max(column, 0), count - 1);
  table->SetSize(3, count);
  // These calls read the row count or mark rows, so they have to follow SetSize.
  SetAddSensitivity();
  HighlightSelectedVertices();
  Layout();
}

// Add puts a vertex between the focus row and the next, so it is off on the last row: with 5 rows
// it works on rows 0 to 3. It is also off for an empty table or a shape that cannot be edited.
void VTXPanel::SetAddSensitivity() {
  int column = 0, row = 0;
  table->GetFocusCell(&column, &row);
  const int rows = table->GetPrintRows();
  addButton->SetSensitive(rows > 0 && row < rows - 1 && IsEditable());
}

void VTXPanel::Layout() {
  int id = -1;
  int count = 0;
  if (TYRNMapVectorLayer* layer = CurrentShape(&id)) {
    // Outside the vertex editing mode the count stays 0, which gives the minimum height.
    if (IsEditModeActive()) count = table->GetPrintRows();
    (void)layer;
  }
  visibleRows = std::min(kMaxRows, std::max(kMinRows, count));
  const int header = table->GetCellHeight(-1);
  // With no rows there may be no row height, so the heading's height stands in.
  const int cell = table->GetCellHeight(0) > 0 ? table->GetCellHeight(0) : table->GetCellHeight(-1);
  const int width = std::max(table->GetXSize(), 512);
  // The three columns share the inner width.
  const int inner = width - table->GetCellWidth(-1) - 4;
  // With a width of 512 and a label column of 52, the inner width is 456 and each column gets 152.
  // The integer division can leave up to two pixels over.
  for (int c = 0; c < 3; ++c) table->SetWidth(c, inner / 3);
  table->Resize(width, header + visibleRows * cell + 2);
}

// ---- the table ----

void VTXPanel::FetchCells(YXTTableDataFetchEvent* fetch) {
  // Row -1 is the heading row and column -1 holds the row labels. A request touching either is
  // answered for that part alone, and the corner where they meet stays blank.
  if (fetch->firstRow == -1) {
    if (fetch->firstColumn == -1) return;
    static const char* const kHeads[] = {"@@X", "@@Y", "@@Z"};
    for (int c = std::max(fetch->firstColumn, 0); c <= fetch->lastColumn && c < 3; ++c)
      table->SetCellValues(c, -1, wuxText, NLSLookup(kHeads[c]), wuxEnd);
    return;
  }
  if (fetch->firstColumn == -1) {
    for (int r = fetch->firstRow; r <= fetch->lastRow; ++r) {
      char text[16];
      // Labels count from 1 while rows and vertices count from 0, so row 0 is labelled "1".
      snprintf(text, sizeof text, "%d", r + 1);
      table->SetCellValues(-1, r, wuxText, text, wuxEnd);
    }
    return;
  }
  int id = -1;
  TYRNMapVectorLayer* layer = CurrentShape(&id);
  if (!layer) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  StartsPtr starts(nullptr, &std::free);
  // Owns the assembled vertices that the pointer below refers to, so it has to live until the
  // cells are written. For other shapes the pointer refers to vertices held by the layer and
  // nothing is freed here.
  ShapePtr whole(nullptr, ShapeFree{gdb});
  const GDBVertex* vertices = nullptr;
  int count = 0;
  if (IsTopoAreas(gdb)) {
    int error = 0;
    whole = ReadShape(gdb, id, &starts, &error);
    if (error || !whole) return;
    vertices = whole->pasVertices;
    count = whole->nVertices;
  } else {
    vertices = GDBGetVerticesRef(gdb, id, &count);
  }
  const Shown shown = ShownSystem(layer, projectionManager->GetSelection() == 0);
  const int editable = IsEditable();
  // The request may reach past the shape's end, for instance while the table still has its old
  // size, so rows are also limited by the current vertex count.
  for (int r = fetch->firstRow; r <= fetch->lastRow && r < count; ++r)
    for (int c = fetch->firstColumn; c <= fetch->lastColumn && c < 3; ++c)
      table->SetCellValues(c, r, wuxText, CellText(shown, vertices[r], c).c_str(), wuxIsEditable, editable, wuxEnd);
}

void VTXPanel::ChangeCell(int column, int row) {
  if (!IsEditable()) {
    // Nothing was stored, so a redraw is all that is done for a refused edit.
    table->Draw(0);
    return;
  }
  int id = -1;
  TYRNMapVectorLayer* layer = CurrentShape(&id);
  if (!layer || column < 0 || column > 2) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  StartsPtr starts(nullptr, &std::free);
  int error = 0;
  // The edit is made on a separate shape. The layer is first touched by UpdateShape, so any
  // earlier return leaves it as it was.
  ShapePtr shape = ReadShape(gdb, id, &starts, &error);
  if (error || !shape || row < 0 || row >= shape->nVertices) return;
  const Shown shown = ShownSystem(layer, projectionManager->GetSelection() == 0);

  // A copy, so that the shape still holds the stored vertex if the entry is refused and the old
  // text must be restored.
  GDBVertex vertex = shape->pasVertices[row];
  int valid = 0;
  if (column == 2) {
    valid = ParseCoordinate(CellString(table, 2, row), 0, &vertex.z);
  } else {
    double x = 0, y = 0;
    // Both texts are read whichever one was edited, because converting between systems takes a
    // pair.
    const int xValid = ParseCoordinate(CellString(table, 0, row), shown.geographic, &x);
    const int yValid = ParseCoordinate(CellString(table, 1, row), shown.geographic, &y);
    valid = column == 0 ? xValid : yValid;
    // The other component of the pair keeps its stored value unless its
    // own text reads.
    if (valid && xValid && yValid) {
      // Turns the typed pair from the area's system back into the layer's, the reverse of
      // CellText.
      if (shown.area && shown.layer) shown.area->GeorefToGeoref(x, y, shown.layer, &x, &y);
      // Only the edited component is stored. The other cell shows a rounded text, and writing it
      // back would shift the vertex: a stored y of 12.34567 shown as 12.346 stays 12.34567 when x
      // is edited.
      if (column == 0)
        vertex.x = x;
      else
        vertex.y = y;
    } else if (valid) {
      // The edited text reads but its partner does not, so there is no pair to convert and the
      // entry is refused.
      valid = 0;
    }
  }
  if (!valid) {
    PopupWarning("Invalid entry!", nullptr);
    table->SetCellValues(column, row, wuxText, CellText(shown, shape->pasVertices[row], column).c_str(), wuxEnd);
    table->Draw(0);
    return;
  }
  shape->pasVertices[row] = vertex;
  // The check sees the changed shape before the layer does. On refusal no undo step is opened and
  // the changed copy is simply dropped.
  if (!GDBIsTopoShapeValid(gdb, id, shape.get(), starts.get())) {
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
      display->PopupDialog(static_cast<WUXDialogType>(3), "@@Warning",
                           "@UnableToCompleteOperationSinceItWouldBreakTopology:Unable to complete operation "
                           "since\nit would break the topology.",
                           "@@OK", 1);
    return;
  }
  // The undo step is opened before the update, so that the change falls inside it. Nothing is
  // redrawn here; the handler for the layer's change event reloads the table.
  EntityEditor::StartUndoStep("@VertexChanged:Vertex Changed", layer);
  layer->UpdateShape(id, shape.get());
}

// Guard shared by adding and removing. The buttons may have been enabled before the layer became
// read-only or hidden, so they are corrected here.
int VTXPanel::EditableOrButtonsOff() {
  if (IsEditable()) return 1;
  addButton->SetSensitive(0);
  removeButton->SetSensitive(0);
  return 0;
}

// Adds a vertex halfway between the focus row and the row below it, in a new array that replaces
// the shape's own.
void VTXPanel::InsertVertex() {
  if (!EditableOrButtonsOff()) return;
  int id = -1;
  TYRNMapVectorLayer* layer = CurrentShape(&id);
  if (!layer) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  StartsPtr starts(nullptr, &std::free);
  int error = 0;
  ShapePtr shape = ReadShape(gdb, id, &starts, &error);
  if (error || !shape || shape->nVertices <= 0) return;
  int column = 0, f = 0;
  table->GetFocusCell(&column, &f);
  const int count = shape->nVertices;
  // The Add button is off on the last row, so f + 1 exists.
  if (f < 0 || f + 1 >= count) return;
  EntityEditor::StartUndoStep("@VertexAdded:Vertex Added", layer);
  // Allocated with malloc because the shape's arrays are released with free(), as the old one is
  // below.
  auto* list = static_cast<GDBVertex*>(malloc(sizeof(GDBVertex) * (count + 1)));
  if (!list) return;
  const GDBVertex* old = shape->pasVertices;
  // With 4 vertices and the focus on row 1, vertices 0 and 1 are copied, the new one goes to index
  // 2, and the old 2 and 3 move to 3 and 4.
  memcpy(list, old, sizeof(GDBVertex) * (f + 1));
  // The middle is taken from stored values, so it lies halfway in the layer's system whichever
  // system is shown. Between x 10 and x 20 it is 15.
  list[f + 1] = GDBVertex{(old[f].x + old[f + 1].x) / 2, (old[f].y + old[f + 1].y) / 2, (old[f].z + old[f + 1].z) / 2};
  memcpy(list + f + 2, old + f + 1, sizeof(GDBVertex) * (count - f - 1));
  // Released only now, since both copies and the midpoint read from it.
  free(shape->pasVertices);
  shape->pasVertices = list;
  shape->nVertices = count + 1;
  layer->UpdateShape(id, shape.get());
}

void VTXPanel::RemoveSelectedVertices() {
  if (!EditableOrButtonsOff()) return;
  PEDVectorToolsGUI* tools = viewer ? viewer->GetVectorToolsPanel() : nullptr;
  PEDVectorToolsMgr* manager = tools ? tools->GetManager() : nullptr;
  // Removal is left to the node editor, which works from the map's selection and not from the
  // table. The two agree because SelectHighlightedRows passes row clicks on to the map. Without an
  // editor nothing happens.
  if (NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr) editor->RemoveVertices();
}

// Gives the selection node only when there is also a current shape, so a non-null result means
// layer and id are both usable.
SelectionNode* VTXPanel::NodeAndShape(TYRNMapVectorLayer** layer, int* shapeId) const {
  TYRNMap* map = BoundMap();
  SelectionNode* node = map ? map->GetSelectionNode() : nullptr;
  *layer = CurrentShape(shapeId);
  return *layer ? node : nullptr;
}

// Carries the map's vertex selection over to the table. The map numbers vertices within each ring,
// while the table counts through all rings, so each ring's first row is added: if ring 1 covers
// rows 5 to 8, its vertex 2 is row 7.
void VTXPanel::HighlightSelectedVertices() {
  int id = -1;
  TYRNMapVectorLayer* layer = nullptr;
  SelectionNode* node = NodeAndShape(&layer, &id);
  if (!node) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  StartsPtr starts(nullptr, &std::free);
  ShapePtr whole(nullptr, ShapeFree{gdb});
  const int listed = ReadRings(gdb, id, &starts, &whole);
  // A shape without a ring list is treated as a single ring 0 starting at row 0.
  const int rings = listed > 0 ? listed : 1;
  // Earlier highlights go first, so a row whose vertex is no longer selected does not stay marked.
  table->RemoveHighlight(-32768, -32768, 0, 0, 0);
  if (rings <= 0) {
    removeButton->SetSensitive(0);
    return;
  }
  int selected = 0;
  for (int ring = 0; ring < rings; ++ring) {
    const int n = node->CountRingSelectedNodes(ring);
    int first = 0, last = 0;
    if (starts && whole) GDBGetRingInfo(gdb, whole.get(), ring, &first, &last, starts.get());
    for (int k = 0; k < n; ++k) {
      const int vertex = node->GetSelectedNode(k, ring);
      if (vertex < 0) continue;
      table->SetHighlight(-1, vertex + (starts ? first : 0), 1, 1, 0, 0);
      ++selected;
    }
  }
  removeButton->SetSensitive(selected > 0 && IsEditable());
}

// The opposite of HighlightSelectedVertices: the rows marked in the table become the map's vertex
// selection.
void VTXPanel::SelectHighlightedRows() {
  int id = -1;
  TYRNMapVectorLayer* layer = nullptr;
  SelectionNode* node = NodeAndShape(&layer, &id);
  if (!node) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  int count = 0;
  // The rows are fetched before the map's selection is cleared, because the handler for vertex
  // selection changes rebuilds the highlights from that selection. The array is released with
  // free().
  std::unique_ptr<int, decltype(&std::free)> rows(table->GetHighlightedRows(&count), &std::free);
  node->RemoveSelectedNodes();
  StartsPtr starts(nullptr, &std::free);
  ShapePtr whole(nullptr, ShapeFree{gdb});
  const int rings = ReadRings(gdb, id, &starts, &whole);
  for (int i = 0; i < count; ++i) {
    const int row = rows.get()[i];
    // Used as they are for shapes without a ring list, where the row is the vertex number in ring
    // 0.
    int vertex = row, ring = 0;
    for (int r = 0; r < rings; ++r) {
      int first = 0, last = 0;
      // Ring ends are inclusive. Row 7 in a ring covering rows 5 to 8 becomes vertex 2 of that
      // ring.
      if (GDBGetRingInfo(gdb, whole.get(), r, &first, &last, starts.get()) && row >= first && row <= last) {
        vertex = row - first;
        ring = r;
        break;
      }
    }
    // A vertex the map does not accept loses its highlight, so the table does not show a selection
    // the map lacks.
    if (!node->AddNode(vertex, ring)) table->RemoveHighlight(-1, row, 1, 1, 0);
  }
  removeButton->SetSensitive(node->CountSelectedNodes() > 0 && IsEditable());
}

// Takes releases of button 1 over the label of an existing row; clicks on cells, headings or empty
// space are left alone.
void VTXPanel::RowHeaderClick(XOMEvent* event) {
  auto* release = dynamic_cast<WUXButtonEvent*>(event);
  if (!release || release->GetButton() != 1) return;
  int column = 0, row = 0;
  if (!table->ScreenToCell(event, &column, &row) || column != -1 || row < 0 || row >= table->GetPrintRows()) return;
  // The event is pointed at the table before it goes to the table's own row selection handler.
  // From here on its target is no longer the panel, so EventCB must not read it again. The map's
  // selection is updated afterwards, from the highlights that handler leaves.
  event->SetTarget(table);
  event->SetUserData(reinterpret_cast<void*>(1));
  YXTTable::RowSelectCB(event);
  SelectHighlightedRows();
}

// ---- events ----

void VTXPanel::EventCB(XOMEvent* event) {
  // The target is the panel given at registration. Several objects share an event code, so the
  // source decides where the code alone does not.
  auto* self = static_cast<VTXPanel*>(event->GetTarget());
  if (!self) return;
  XOMEvObject* source = event->GetSource();
  const int code = event->GetCode();
  switch (code) {
    case WUXPopdownEvent::Code:
      if (source == self || source == dynamic_cast<XOMEvObject*>(self->GetParent())) {
        // The callbacks come off before the window is destroyed, so no later event reaches a dead
        // panel. After DestroyNow the panel must not be used, hence the immediate return.
        self->Unhook();
        if (gPanel == self) gPanel = nullptr;
        self->DestroyNow();
      }
      return;
    case WUXGeometryEvent::Code:
      // Each dimension is raised to its minimum separately, so a window too narrow but tall enough
      // keeps its height.
      if (self->GetXSize() < self->minWidth || self->GetYSize() < self->minHeight)
        self->Resize(std::max(self->GetXSize(), int(self->minWidth)), std::max(self->GetYSize(), int(self->minHeight)));
      self->Layout();
      return;
    case YXTTableDataFetchEvent::Code:
      self->FetchCells(static_cast<YXTTableDataFetchEvent*>(event));
      return;
    case YXTCellChangeEvent::Code: {
      // The rectangle is in cells: x is the column and y the row.
      const XOMRect& rect = static_cast<YXTCellChangeEvent*>(event)->rect;
      self->ChangeCell(rect.x, rect.y);
      return;
    }
    case YXTFocusRectChangeEvent::Code:
      self->SetAddSensitivity();
      return;
    case WUXButtonReleaseEvent::Code:
      self->RowHeaderClick(event);
      return;
    case WUXSelectEvent::Code:
      if (source == self->addButton)
        self->InsertVertex();
      else if (source == self->removeButton)
        self->RemoveSelectedVertices();
      else if (source == self->projectionManager)
        self->table->Draw(0);
      return;
    case WUXValueChangedEvent::Code: {
      const char* text = self->decimalField->GetText();
      // Text that is missing or not a number counts as 0, and 12 becomes 10. The change applies to
      // display and leaves the stored vertices alone.
      gDecimals = std::clamp(text ? atoi(text) : 0, 0, 10);
      self->table->Draw(0);
      return;
    }
    case JCurrentViewChangedEvent::Code:
      // Unhook must see the old viewer, so the pointer is replaced only after it, and Hook then
      // registers on the new one.
      self->Unhook();
      self->viewer = ProjectWindow();
      self->Hook();
      self->Refresh();
      return;
    case JPedModeChangedEvent::Code:
    case MAPSelectionChangedEvent::Code:
    case JSelectionChangeEvent::Code:
      self->Refresh();
      return;
    case JSelectedVertexChangedEvent::Code: {
      const int vertex = static_cast<JSelectedVertexChangedEvent*>(event)->vertexIndex;
      // An index outside the table leaves the focus where it is, but highlights are rebuilt in any
      // case, so a cleared selection is shown too.
      if (vertex >= 0 && vertex < self->table->GetPrintRows()) {
        self->table->MakeCellVisible(0, vertex);
        self->table->SetFocusRect(0, vertex);
      }
      self->HighlightSelectedVertices();
      self->table->Draw(0);
      return;
    }
    case JVectorChangeEvent::Code:
      // The shape may have gained or lost vertices, but it is still the listed one, so the
      // iterator keeps its place.
      self->UpdateVertexList();
      return;
    case JDescriptionChangedEvent::Code: {
      int id = -1;
      if (TYRNMapVectorLayer* layer = self->CurrentShape(&id))
        self->layerDescription->SetText(
            Colon("@LayerDescription:Layer Description", layer->GetDescription() ? layer->GetDescription() : "")
                .c_str(),
            0);
      return;
    }
    case WObjectDestroyEvent::Code:
      if (source == self->hookedMap) {
        // Hooks and iterator both let go of the dying map before Refresh looks for one again.
        self->UnhookMap();
        self->iterator->SetMap(nullptr);
        self->Refresh();
      }
      return;
    case JCurrentMapChangedEvent::Code:
      // HookMap releases the former map through hookedMap, since BoundMap already returns the new
      // one.
      self->HookMap(self->BoundMap());
      self->Refresh();
      return;
    default:
      return;
  }
}
