// The attribute table's binding to its layer and join sources, cell fetching and editing, the response to
// the layer's change events, column widths and the hiding and showing of fields.
#include "cv/attrtables/yxtgdbtable.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/sorting.h"
#include "base/low/vocabulary.h"
#include "base/proj/conunits.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/shapeevents.h"
#include "gearkit/iconmanager.h"
#include "gearkit/validate.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Heading of column 0. It is a constant because FetchCells draws it while DefaultWidth and
// FittedWidth measure it.
const char kShapeIdHeading[] = "@ShapeId:ShapeID";
// The style-table change of a shape (1065) has no event class yet; the
// table listens for its code all the same.
const int kLayerEvents[] = {VLYRShapeCreatedEvent::Code,
                            VLYRShapeDeletedEvent::Code,
                            VLYRShapeModifiedEvent::Code,
                            VLYRREPCodeModifiedEvent::Code,
                            1065,
                            JVLYRShapeFieldModifiedEvent::Code};

// The shape events a vector layer's change event wraps.
const int kFirstShapeEvent = 756, kLastShapeEvent = 762;

// The keys of the rows being sorted, read from the layer once before the
// sort so that a comparison reads no layer. ZYQ_qsort's comparison takes
// no context; only one sort runs at a time on the GUI thread.
struct SortColumn {
  // A column stays Skipped when its field is neither text nor one of the three numeric types that
  // Sort reads. CompareRows passes over it and lets the next key decide.
  enum Kind { Skipped, ShapeId, Text, Number } kind = Skipped;
  // The key arrays are indexed by a row's position before the sort, not by shape id.
  std::vector<double> numbers;
  std::vector<std::string> texts;
  // Tells a null text from an empty one, since both leave an empty string in texts.
  std::vector<char> present;
};
// What CompareRows needs for one sort. ids points at the table's own row map, which Sort leaves
// unchanged until the comparisons are over.
struct SortRun {
  std::vector<SortColumn> columns;
  const int* ids = nullptr;
  int sign = 1;
};
// Set just around the ZYQ_qsort call in Sort. CompareRows dereferences it unchecked, so it must
// not be called at another time.
SortRun* gSorting = nullptr;

// The shape id is carried in the pointer value itself, so there is nothing to allocate or free.
// FromUserData reverses it, and a null pointer reads back as id 0.
void* AsUserData(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int FromUserData(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

XOMColor NamedColour(const char* name) {
  XOMColor colour;
  colour.SetByName(name);
  return colour;
}

int StartsWithNoCase(const std::string& s, const char* prefix) {
  return strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

// Names are compared without regard to case. A null or unknown name gives left.
int Justification(const char* name) {
  if (!name) return WUXJLeft;
  if (strcasecmp(name, "Right") == 0) return WUXJRight;
  if (strcasecmp(name, "Center") == 0) return WUXJCenter;
  // The cell drawing has no full justification; it reads as left.
  return WUXJLeft;
}

}  // namespace

// Null gives an empty string. White space inside the text stays, line breaks included, and
// FillFieldCell counts those. For " a b\n" the first kept index is 1 and the last is 3, so three
// characters remain: "a b".
std::string YXTGDBTable::Trimmed(const char* text) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The callbacks are static functions, so the table passes itself as user data and they cast it
// back. Removing a callback takes the same code, function, priority and user data as adding it.
void YXTGDBTable::Construct() {
  AddCallback(YXTTableDataFetchEvent::Code, DataFetchCB, EvImmediate, nullptr, this);
  AddCallback(YXTCellChangeEvent::Code, CellChangeCB, EvImmediate, nullptr, this);
  AddCallback(YXTUpdateEvent::Code, UpdateCB, EvImmediate, nullptr, this);
  // The grid's own press handling selects and edits; the menus come from
  // the right button.
  if (WUXPixmap* drawn = GetPixmap())
    drawn->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, nullptr, this);
  // The menus belong to the top-level window when there is one, otherwise to the table itself.
  WUXParent* owner = GetWindow() ? static_cast<WUXParent*>(GetWindow()) : this;
  fieldMenu = new WUXPopupItem(owner, "FieldPopupMenu", wuxEnd);
  recordMenu = new WUXPopupItem(owner, "RecordPopupMenu", wuxEnd);
  cellMenu = new WUXPopupItem(owner, "CellPopupMenu", wuxEnd);
  BuildMenus();
}

YXTGDBTable::~YXTGDBTable() {
  // The drawing area calls back with this table as user data, so the callback has to go before the
  // table does.
  if (WUXPixmap* drawn = GetPixmap())
    drawn->RemoveCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, nullptr, this);
  DetachLayer();
  // These arrays come from malloc, calloc and realloc, so they are released with free, not delete.
  free(shapeIds);
  free(sortKeys);
  free(widths);
  free(mosaicPath);
}

GDBLayer_t* YXTGDBTable::GetGDBLayerRef() const { return layer ? layer->GetGDBLayer() : nullptr; }

// True without a map layer and also for a map layer that has no GDB layer. Methods that go on to
// use GetGDBLayerRef test this first.
int YXTGDBTable::IsLayerInvalid() const { return !layer || !layer->GetGDBLayer(); }

// The grid has one column more than this: column 0 holds the shape id and field f stands in column
// f + 1. The code converts between the two with + 1 and - 1 throughout.
int YXTGDBTable::FieldCount() const { return IsLayerInvalid() ? 0 : GDBGetNumFields(GetGDBLayerRef()); }

void YXTGDBTable::SetLayer(TYRNMapVectorLayer* newLayer, int canEdit) {
  // Must run before layer is overwritten, because DetachLayer reaches the old layer through that
  // member.
  DetachLayer();
  layer = newLayer;
  editable = canEdit;
  if (!layer) return;
  AttachLayer();
  // A read-only view never hears of edits, so none can reach the layer.
  if (!editable) RemoveCallback(YXTCellChangeEvent::Code, CellChangeCB, EvImmediate, nullptr, this);
  // The grid gets its size first, since InitColumnWidths sets widths only for columns that the
  // grid already has.
  ResizeToLayer();
  InitColumnWidths();
  BuildRowMap();
}

// Changes arrive on two routes, as the map layer's own events and as JVectorChangeEvent from the
// data layer, and both end in VectorLayerChangeCB. They use EvNormal so that a burst can be
// dropped from the queue, while destruction is heard with EvImmediate.
void YXTGDBTable::AttachLayer() {
  if (!layer) return;
  for (int code : kLayerEvents) layer->AddCallback(code, VectorLayerChangeCB, EvNormal, nullptr, this);
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, nullptr, this);
  TYRNVectorLayer* data = layer->GetDataLayer();
  // Remembered so that DetachLayer can tell whether the map layer still has the data layer on
  // which the callback was placed.
  dataLayer = data;
  if (data) data->AddCallback(JVectorChangeEvent::Code, VectorLayerChangeCB, EvNormal, nullptr, this);
  AttachJoinSources(layer->GetGDBLayer(), 0);
}

void YXTGDBTable::AttachJoinSources(GDBLayer_t* view, int depth) {
  // Views nest ten deep at most; a deeper chain leads back on itself.
  if (!view || depth > 10 || GDBLayer2Type(view) != GDB_FORMAT_JOIN) return;
  // The join array has no count; an entry whose nJoin is -1 ends it.
  for (GDBJoinInfo_t* join = GGJGetJoinInfoRef(view); join && join->nJoin != -1; ++join) {
    if (!join->psLayer) continue;
    TYRNObject* source = join->psLayer->poOwner;
    // The same source can be reached through several joins. It is registered once, so one change
    // does not call back several times and DetachLayer removes exactly what was added.
    if (source && std::find(joinSources.begin(), joinSources.end(), source) == joinSources.end()) {
      source->AddCallback(JVectorChangeEvent::Code, VectorLayerChangeCB, EvNormal, nullptr, this);
      source->AddCallback(WObjectDestroyEvent::Code, JoinSourceGoneCB, EvImmediate, nullptr, this);
      joinSources.push_back(source);
    }
    // Stands outside the owner test, so the sources below a layer without an owner object are
    // found as well.
    AttachJoinSources(join->psLayer, depth + 1);
  }
}

// Takes the dying source off the list, so that DetachLayer does not later call RemoveCallback on a
// destroyed object.
void YXTGDBTable::JoinSourceGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  auto& sources = self->joinSources;
  sources.erase(std::remove(sources.begin(), sources.end(), event->GetSource()), sources.end());
}

// Undoes AttachLayer with matching arguments but leaves the layer member set, so the callers clear
// or replace it afterwards. Without a layer it does nothing, which makes a second call harmless
// once layer is null.
void YXTGDBTable::DetachLayer() {
  if (!layer) return;
  for (int code : kLayerEvents) layer->RemoveCallback(code, VectorLayerChangeCB, EvNormal, nullptr, this);
  layer->RemoveCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, nullptr, this);
  // The remembered pointer is used only if the map layer still returns the same data layer.
  // Otherwise that object may be gone and is not touched.
  if (dataLayer && dataLayer == layer->GetDataLayer())
    dataLayer->RemoveCallback(JVectorChangeEvent::Code, VectorLayerChangeCB, EvNormal, nullptr, this);
  dataLayer = nullptr;
  for (TYRNObject* source : joinSources) {
    source->RemoveCallback(JVectorChangeEvent::Code, VectorLayerChangeCB, EvNormal, nullptr, this);
    source->RemoveCallback(WObjectDestroyEvent::Code, JoinSourceGoneCB, EvImmediate, nullptr, this);
  }
  joinSources.clear();
}

// Columns are the fields plus one for the shape id. SetSize is called only when a dimension really
// differs.
void YXTGDBTable::ResizeToLayer() {
  if (IsLayerInvalid()) return;
  const int columnsWanted = FieldCount() + 1, rowsWanted = GDBGetNumShapes(GetGDBLayerRef());
  if (columnsWanted != GetColumns() || rowsWanted != GetRows()) SetSize(columnsWanted, rowsWanted);
}

// Builds shapeIds, the map from displayed row to shape id. The rows need it because ids may have
// gaps and sorting reorders the rows without touching the layer.
void YXTGDBTable::BuildRowMap() {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int count = std::max(0, GDBGetNumShapes(gdb));
  // At least one element is allocated, so an empty layer still gets a valid pointer.
  int* map = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(std::max(count, 1))));
  int n = 0;
  // GDBGetNext starts from -1 and returns -1 at the end. The test on n keeps the walk inside the
  // array should it yield more ids than the layer's count.
  for (int id = GDBGetNext(gdb, -1); id != -1 && n < count; id = GDBGetNext(gdb, id)) map[n++] = id;
  free(shapeIds);
  shapeIds = map;
  // The number of ids found, which can be lower than the count the layer reported.
  rowCount = n;
  // Raised whenever the order or content of the map changes: here, in Sort and in SortNone.
  ++rowMapVersion;
  // A new map is in layer order, so a sort chosen earlier is applied again with its remembered
  // keys.
  if (sortState != 0) Sort(sortState == 1, sortKeyCount, sortKeys);
}

// Without selectedOnly the row is clamped: a negative row gives the first shape and a row past the
// end gives the last. Returns -1 without a layer or rows, or when selectedOnly is set and nothing
// is selected.
int YXTGDBTable::RowToShapeId(int row, int selectedOnly) {
  if (IsLayerInvalid() || rowCount == 0) return -1;
  if (!selectedOnly) return row >= rowCount ? shapeIds[rowCount - 1] : row < 0 ? shapeIds[0] : shapeIds[row];
  GDBLayer_t* gdb = GetGDBLayerRef();
  if (GDBGetLayerSelectionCount(gdb) <= 0) return -1;
  // With selectedOnly, row counts the selected rows from 0. If rows 2 and 5 are selected, row 1 is
  // met when seen reaches 2, at r = 5, and gives shapeIds[5].
  int seen = 0;
  for (int r = 0; r < rowCount; ++r)
    if (GDBIsShapeSelected(gdb, shapeIds[r]) && ++seen == row + 1) return shapeIds[r];
  return shapeIds[rowCount - 1];
}

// Returns a malloc'd string that the caller frees, or null without a layer or field name. A field
// "Length" whose unit has the short name "km" gives "Length (km)".
char* YXTGDBTable::GetFullFieldName(int field) {
  DebugOver(2, "<YXTGDBTable::GetFullFieldName>\n");
  if (IsLayerInvalid()) return nullptr;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const char* name = GDBGetFieldName(gdb, field);
  if (!name) return nullptr;
  // A system field converted to a unit says which.
  const char* unit = GDBIsSysField(name, gdb, field) ? GDBGetFieldConversionName(gdb, field) : nullptr;
  const char* shortName = unit ? CONGetNLSUnitShortName(unit) : nullptr;
  if (!shortName) return strdup(name);
  const std::string full = std::string(name) + " (" + NLSLookup(shortName) + ")";
  return strdup(full.c_str());
}

// ---- cells ----

void YXTGDBTable::DataFetchCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  if (!self->IsLayerInvalid()) self->FetchCells(static_cast<YXTTableDataFetchEvent*>(event));
}

// Answers three kinds of request: a first column of -1 asks for row headings, a first row of -1
// for column headings, and the rest for body cells. Values are read from the layer at this point,
// so a redraw shows its present state.
void YXTGDBTable::FetchCells(YXTTableDataFetchEvent* fetch) {
  GDBLayer_t* gdb = GetGDBLayerRef();
  if (fetch->firstColumn == -1) {
    for (int r = fetch->firstRow; r <= fetch->lastRow; ++r) {
      const int id = ShapeOfRow(r);
      if (id == -1) continue;
      // Row highlights follow the layer's selection as rows are fetched. A selection made
      // elsewhere therefore shows up without any bookkeeping here.
      if (GDBIsShapeSelected(gdb, id))
        HighlightRow(r);
      else
        UnhighlightRow(r);
      SetCellValues(-1, r, YXTResCellUserData, AsUserData(id), wuxEnd);
    }
    return;
  }
  if (fetch->firstRow == -1) {
    for (int c = fetch->firstColumn; c <= fetch->lastColumn; ++c) {
      // The constant is duplicated so that both kinds of heading can be freed alike. A null name
      // is shown as empty text, and free accepts null.
      char* name = c == 0 ? strdup(kShapeIdHeading) : GetFullFieldName(c - 1);
      SetCellValues(c, -1, wuxText, name ? name : "", wuxEnd);
      free(name);
    }
    return;
  }
  // FittedWidth measures the rows of this range, the last body cells asked for.
  fetchedFirst = fetch->firstRow;
  fetchedLast = fetch->lastRow;
  for (int r = fetch->firstRow; r <= fetch->lastRow; ++r) {
    const int id = ShapeOfRow(r);
    if (id == -1) {
      DebugOver(1, "Premature return\n");
      return;
    }
    for (int c = fetch->firstColumn; c <= fetch->lastColumn; ++c) {
      if (c == 0) {
        // Large enough for any 32-bit id: "-2147483648" takes 11 characters and the terminator.
        char text[16];
        snprintf(text, sizeof text, "%d", id);
        // The shape id is stored with the cell. The ShapeID column itself cannot be edited.
        SetCellValues(c, r, wuxText, text, wuxIsEditable, 0, YXTResCellUserData, AsUserData(id), wuxEnd);
      } else {
        FillFieldCell(c, r, id, c - 1);
      }
    }
  }
}

void YXTGDBTable::FillFieldCell(int column, int row, int id, int field) {
  GDBLayer_t* gdb = GetGDBLayerRef();
  // Static, so the colour names are looked up once and not again for each cell.
  static const XOMColor gray = NamedColour("Gray"), link = NamedColour("Blue");
  const std::string value = Trimmed(GDBGetValueString(gdb, id, field));
  // Editing needs an editable table and a field that is stored in this layer itself: system,
  // joined and read-only fields are refused.
  int canEdit = editable && !GDBIsSysField(GDBGetFieldName(gdb, field), gdb, field) && !GDBIsJoinedField(gdb, field) &&
                !GDBIsFieldReadOnly(gdb, field);
  if (value.find('\n') != std::string::npos) {
    // The row grows only while it still has the default height, so a refetch or a second
    // multi-line cell does not enlarge it again. Text with two line breaks gives three times the
    // default height.
    const int defaultHeight = GetDefaultHeight();
    if (GetContentHeight(row) == defaultHeight)
      SetContentHeight(row, defaultHeight * static_cast<int>(1 + std::count(value.begin(), value.end(), '\n')));
    canEdit = 0;
  }
  const XOMColor* colour = nullptr;
  if (StartsWithNoCase(value, "http://") || StartsWithNoCase(value, "www."))
    colour = &link;
  else if (strcasecmp(value.c_str(), "NoData") == 0)
    colour = &gray;
  const int justify = Justification(GDBGetFieldJustification(gdb, field));
  SetCellValues(column, row, wuxText, value.c_str(), wuxIsEditable, canEdit, wuxJustify, justify, YXTResCellUserData,
                AsUserData(id), wuxEnd);
  if (colour) SetCellValues(column, row, wuxForeground, colour, wuxEnd);
  // The word is replaced by a centred camera icon, so the text set above is cleared again.
  if (strcasecmp(value.c_str(), "GeoRaster") == 0) {
    static const XOMColor cyan(0, 255, 255), white(255, 255, 255);
    if (WUXImage* icon = PrepareIconRecolored("camera.bmp", &cyan, &white)) {
      SetCellValues(column, row, wuxText, "", wuxImage, icon, wuxJustify, WUXJCenter, wuxEnd);
      delete icon;
    }
  }
}

// Takes a finished cell edit to the layer: trim, validate, open an undo step, then write. The grid
// has already stored the entered text, which is why it is read back from the cell.
void YXTGDBTable::CellChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  const XOMRect& cell = static_cast<YXTCellChangeEvent*>(event)->rect;
  const char* entered = static_cast<const char*>(self->GetCellValue(cell.x, cell.y, wuxText));
  if (!entered || self->IsLayerInvalid()) return;
  // The shape comes from the id stored when the cell was fetched, not from the row map.
  const int id = FromUserData(self->GetCellValue(cell.x, cell.y, YXTResCellUserData));
  const int field = self->CellField(cell.x, cell.y);
  if (field < 0) return;
  GDBLayer_t* gdb = self->GetGDBLayerRef();
  std::string text = Trimmed(entered);
  const char* message = nullptr;
  // Validation comes before the undo step, so a refused value leaves no empty step behind.
  if (!GDBValidateNewValue(gdb, field, text.c_str(), &message, 0)) {
    ShowWarningWindow(self->GetWindow(), "@@Warning", message ? message : "");
    return;
  }
  TYRNUndoManager::Get()->StartNewUndoStep("Field Edit", self->layer);
  // Empty input and the word NoData both stand for the field's no-data value. Since empty input is
  // taken, a truly empty text is entered as two double quotes.
  if (text.empty() || strcasecmp(text.c_str(), "NoData") == 0) {
    const char* noData = GDBGetFieldNoDataValue(gdb, field);
    text = noData ? noData : "";
  } else if (text == "\"\"") {
    text.clear();
  }
  // Starts zeroed, is filled according to the field's type and must be freed with that same type
  // after the layer has been given it.
  GDBField value{};
  const int type = GDBGetFieldType(gdb, field);
  GDBSetFieldValueString(&value, type, text.c_str());
  self->layer->SetShapeFieldValue(id, field, &value);
  GDBFieldFree(type, &value);
}

// Copies the grid's present column widths into the stored ones, once for each time widthsResync is
// set. Stored widths include the margin on both sides: a content width of 80 with a margin of 3 is
// kept as 86.
void YXTGDBTable::UpdateCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  if (!self->widthsInitialised || !self->widthsResync) return;
  self->widthsResync = 0;
  for (int c = 0; c < self->widthCount && c < self->GetColumns(); ++c)
    self->widths[c] = self->GetContentWidth(c) + 2 * self->GetMarginWidth();
}

void YXTGDBTable::LayerDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  DebugOver(1, "Layer has been destroyed\n");
  // Must come before layer is cleared: DetachLayer returns at once on a null layer and would leave
  // the join sources calling this table.
  self->DetachLayer();
  self->layer = nullptr;
}

// Brings the table in line with a changed layer, in this order: stale join records, row map,
// stored widths, grid size, then one redraw. The stored widths still describe the old columns on
// entry, and comparing widthCount with the field count reveals added or deleted fields.
void YXTGDBTable::VectorLayerChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  DebugOver(1, "Drawing table again\n");
  if (self->IsLayerInvalid()) return;
  GDBLayer_t* gdb = self->GetGDBLayerRef();
  // The map layer's own field event tells what a wrapped one would.
  const XOMEvent* inner = event->GetCode() == JVectorChangeEvent::Code
                              ? static_cast<JVectorChangeEvent*>(event)->GetEvent()
                          : event->GetCode() == JVLYRShapeFieldModifiedEvent::Code ? event
                                                                                   : nullptr;
  // Stays -1 when the event carries no inner event. The comparisons below then fail and only the
  // counts decide what to do.
  const int innerCode = inner ? inner->GetCode() : -1;
  // A joined view keeps the records it combined: a change in one of the
  // layers it reads from makes them stale.
  const GDBLayer_t* from =
      event->GetCode() == JVectorChangeEvent::Code ? static_cast<JVectorChangeEvent*>(event)->GetGDBLayer() : nullptr;
  // True only for an event from another layer than the view itself, that is, from one of its join
  // sources.
  const int staleView = GDBLayer2Type(gdb) == GDB_FORMAT_JOIN && from && from != gdb;
  auto flushView = [gdb] {
    if (gdb->psReadCache) CCHFlushCache(gdb->psReadCache);
  };
  const int fields = GDBGetNumFields(gdb);
  // A field was deleted in a join source. The queue is left alone here, because a later event may
  // carry the number of another deleted field, which the width shift below needs.
  if (self->widthsInitialised && fields + 1 < self->widthCount && innerCode == JVLYRShapeFieldModifiedEvent::Code &&
      staleView) {
    flushView();
  } else {
    // A burst of layer events is drawn once: the queued rest adds nothing.
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, VectorLayerChangeCB, self);
    if (innerCode >= kFirstShapeEvent && innerCode <= kLastShapeEvent && staleView) flushView();
  }
  const int shapes = GDBGetNumShapes(gdb);
  // The map is rebuilt only when the number of shapes differs. Changed values leave the rows in
  // their order.
  if (shapes != self->rowCount) {
    if (shapes > self->rowCount && shapes <= 5)
      if (WUXWindow* window = self->GetWindow()) window->SendEvent(new WUXRealizeEvent(window));
    self->BuildRowMap();
  }
  int firstNew = -1, added = 0;
  int focusColumn = 0, focusRow = 0;
  self->GetFocusCell(&focusColumn, &focusRow);
  if (self->widthsInitialised && fields + 1 > self->widthCount) {
    // Fields were added at the end. With widthCount 5 and now 6 fields, firstNew is 5 and added is
    // 2, so columns 5 and 6 are new.
    firstNew = self->widthCount;
    added = fields + 1 - self->widthCount;
    self->widths = static_cast<int*>(realloc(self->widths, sizeof(int) * static_cast<size_t>(fields + 1)));
    // Zero marks a width not yet set; DefaultColumnWidths fills it in once the grid has the
    // columns.
    for (int c = firstNew; c <= fields; ++c) self->widths[c] = 0;
    self->widthCount = fields + 1;
  } else if (self->widthsInitialised && fields + 1 < self->widthCount &&
             innerCode == JVLYRShapeFieldModifiedEvent::Code) {
    // The columns right of the deleted one move one place left, taking width and visibility along.
    // If field 2 of 5 goes, deleted is 3: column 3 takes over from 4, column 4 from 5, and
    // widthCount drops from 6 to 5.
    const int deleted = static_cast<const JVLYRShapeFieldModifiedEvent*>(inner)->GetField() + 1;
    for (int c = deleted; c + 1 < self->widthCount; ++c) {
      self->widths[c] = self->widths[c + 1];
      self->SetColumnVisible(c, self->IsColumnVisible(c + 1));
    }
    --self->widthCount;
    // The current column stays in place, now on the right neighbour. If the last column was
    // deleted it steps one to the left: with 4 fields left, deleted = 5 becomes 4.
    if (self->TracksCurrentColumn()) self->currentColumn = deleted <= fields ? deleted : deleted - 1;
  }
  // Comes after the shift above, which still reads the visibility of the old last column, and
  // before the widths are set, since new columns must exist for that.
  self->ResizeToLayer();
  if (added) {
    if (self->TracksCurrentColumn()) self->currentColumn = firstNew;
    // With no column highlighted, DefaultColumnWidths(0) works on the focus column, so the focus
    // visits the new columns in turn. Going from right to left leaves it on the first new one.
    for (int c = firstNew + added - 1; c >= firstNew; --c) {
      self->SetFocusRect(c, focusRow);
      self->DefaultColumnWidths(0);
    }
    self->MakeCellVisible(firstNew, focusRow);
  } else {
    for (int c = 0; c < self->widthCount && c < self->GetColumns(); ++c)
      if (self->widths[c] > 0) self->SetWidth(c, self->widths[c]);
  }
  DebugOver(1, "<YXTGDBTable::VectorLayerChangeCB() call Draw()\n>");
  self->Draw(1);
}

void YXTGDBTable::DrawCells(const XOMRect* cells) {
  if (ShowsSelectedRecordsOnly() && !IsLayerInvalid() && GDBGetLayerSelectionCount(GetGDBLayerRef()) <= 0) {
    // Nothing is selected: only the headings are drawn.
    const XOMRect headings(-1, -1, GetColumns() + 1, 1);
    // The rectangle starts in the corner at -1, -1 and is one row high. With 4 columns it is 5
    // wide and ends at column 3.
    YXTTable::DrawCells(&headings);
    return;
  }
  YXTTable::DrawCells(cells);
}

// ---- column widths ----

int YXTGDBTable::DefaultWidth(int column) {
  int xWidth = 0, h = 0;
  // The width of one "X" serves as the unit for a field's width in characters.
  WUXStringSize(this, "X", &xWidth, &h, -1);
  const int margin = 2 * GetMarginWidth();
  int w = 0;
  if (column == 0) {
    char count[16];
    // Measures a number one above the shape count, so 99 shapes already get room for "100".
    snprintf(count, sizeof count, "%d", GDBGetNumShapes(GetGDBLayerRef()) + 1);
    int a = 0, b = 0;
    WUXStringSize(this, kShapeIdHeading, &a, &h, -1);
    WUXStringSize(this, count, &b, &h, -1);
    return std::max(a, b) + margin;
  }
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int field = column - 1;
  const char* name = GDBGetFieldName(gdb, field);
  WUXStringSize(this, name ? name : "", &w, &h, -1);
  int decimals = 0, right = 0;
  int chars = GDBGetFieldWidth(gdb, field, &decimals, &right);
  // Such a system field is sized by its name alone.
  if (GDBIsSysField(name, gdb, field) && GDBGetFieldType(gdb, field) == 5) chars = 0;
  // The wider of the name plus one character and the field's declared width. A name of 40 pixels,
  // 8 per "X", 12 characters and margins of 6 in total give max(48, 96) + 6 = 102.
  return std::max(w + xWidth, xWidth * chars) + margin;
}

void YXTGDBTable::InitColumnWidths() {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  // Defaults are computed once. A later call applies the stored widths again and keeps what the
  // user has set.
  if (!widthsInitialised) {
    widthCount = FieldCount() + 1;
    widths = static_cast<int*>(calloc(static_cast<size_t>(widthCount), sizeof(int)));
    for (int c = 0; c < widthCount; ++c) widths[c] = DefaultWidth(c);
    widthsInitialised = 1;
  }
  for (int c = 0; c < widthCount && c < GetColumns(); ++c) {
    SetWidth(c, widths[c]);
    // Whether a field is hidden is kept in the layer, so a table opened on it starts with the same
    // columns hidden.
    if (c > 0 && GDBIsFieldHidden(gdb, c - 1)) SetColumnVisible(c, 0);
  }
  autoFitApplied = 0;
}

// Picks the columns that a width command acts on: every column, else the highlighted ones, else
// the one with the focus. Headings at -1 and hidden fields are dropped at the end.
std::vector<int> YXTGDBTable::WidthColumns(int all) {
  std::vector<int> chosen;
  int count = 0;
  int* lit = GetHighlightedColumns(&count);
  if (all) {
    for (int c = 0; c < widthCount; ++c) chosen.push_back(c);
  } else if (count > 0) {
    chosen.assign(lit, lit + count);
  } else {
    int column = 0, row = 0;
    GetFocusCell(&column, &row);
    chosen.push_back(column);
  }
  free(lit);
  GDBLayer_t* gdb = GetGDBLayerRef();
  std::vector<int> kept;
  for (int c : chosen)
    if (c >= 0 && c < widthCount && !(c > 0 && GDBIsFieldHidden(gdb, c - 1))) kept.push_back(c);
  return kept;
}

// Gives the chosen columns their default width in both the stored array and the grid. The two are
// changed together, because VectorLayerChangeCB restores the grid from the array.
void YXTGDBTable::DefaultColumnWidths(int all) {
  if (IsLayerInvalid() || !widthsInitialised) return;
  for (int c : WidthColumns(all)) {
    widths[c] = DefaultWidth(c);
    SetWidth(c, widths[c]);
  }
  clickedColumn = -1;
  autoFitApplied = 0;
}

// Measures the heading and the rows fetched last, not the whole layer. A wider value further down
// does not count, but the cost stays independent of the number of records.
int YXTGDBTable::FittedWidth(int column) {
  GDBLayer_t* gdb = GetGDBLayerRef();
  int widest = 0, w = 0, h = 0;
  auto measure = [&](const std::string& text) {
    WUXStringSize(this, text.c_str(), &w, &h, -1);
    widest = std::max(widest, w);
  };
  char* heading = column == 0 ? strdup(kShapeIdHeading) : GetFullFieldName(column - 1);
  measure(heading ? heading : "");
  free(heading);
  const int field = column - 1;
  // For counted system fields the rows are not read at all; the heading alone sets the width.
  const int counted = column > 0 && GDBIsSysField(GDBGetFieldName(gdb, field), gdb, field) &&
                      GDBGetFieldType(gdb, field) == GDB_FIELD_COUNTED_INT;
  for (int r = std::max(0, fetchedFirst); r <= fetchedLast && !counted; ++r) {
    const int id = ShapeOfRow(r);
    if (id == -1) break;
    if (column == 0) {
      measure(std::to_string(id));
    } else if (GDBGetFieldType(gdb, field) == GDB_FIELD_STRING) {
      const GDBField* value = GDBGetFieldValue(gdb, id, field);
      measure(Trimmed(value ? value->s : nullptr));
    } else {
      measure(Trimmed(GDBGetValueString(gdb, id, field)));
    }
  }
  return widest + 2 * GetMarginWidth();
}

void YXTGDBTable::AutoFitColumns(int all) {
  if (IsLayerInvalid() || !widthsInitialised) return;
  for (int c : WidthColumns(all)) {
    widths[c] = FittedWidth(c);
    SetWidth(c, widths[c]);
  }
  // Tells that the widths now come from the contents. Setting default widths clears it.
  autoFitApplied = 1;
  clickedColumn = -1;
}

// ---- hiding and showing fields ----

void YXTGDBTable::HideRowOrColumn(int index, int layout) {
  // A nonzero layout means that index is a column, zero that it is a row. The layer's hidden flag
  // is left to the caller.
  if (layout ? IsColumnVisible(index) : IsRowVisible(index)) {
    if (layout)
      SetColumnVisible(index, 0);
    else
      SetRowVisible(index, 0);
  }
  FieldsShownChanged();
}

// Does not call FieldsShownChanged, so that ShowAllFields can do so once after its loop.
void YXTGDBTable::ShowRowOrColumn(int index, int layout) {
  if (layout ? IsColumnVisible(index) : IsRowVisible(index)) return;
  if (layout)
    SetColumnVisible(index, 1);
  else
    SetRowVisible(index, 1);
  // Index 0 is the shape id, which has no field and so no flag in the layer.
  if (index > 0 && !IsLayerInvalid()) GDBSetFieldHidden(GetGDBLayerRef(), index - 1, 0);
}

// Highlighted columns come first. The focus cell is used only when none of them could be hidden,
// which includes the case where just the ShapeID column is highlighted.
void YXTGDBTable::HideFields(int layout) {
  if (IsLayerInvalid()) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  if (GetColumns() > 1) {
    int count = 0, hidden = 0;
    int* lit = GetHighlightedColumns(&count);
    // The ShapeID column is never hidden by a highlight.
    for (int i = 0; i < count; ++i)
      if (lit[i] >= 1) {
        HideRowOrColumn(lit[i], 1);
        GDBSetFieldHidden(gdb, lit[i] - 1, 1);
        ++hidden;
      }
    free(lit);
    if (hidden) return ClearColumnHighlights();
  }
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  const int index = layout ? column : row;
  if (index < 0) return;
  HideRowOrColumn(index, layout);
  if (index > 0) GDBSetFieldHidden(gdb, index - 1, 1);
  ClearColumnHighlights();
}

void YXTGDBTable::ShowAllFields(int layout) {
  if (IsLayerInvalid()) return;
  for (int index = 0; index <= FieldCount(); ++index) ShowRowOrColumn(index, layout);
  FieldsShownChanged();
}

// Returns -1 for a column outside the stored widths.
int YXTGDBTable::GetStoredWidth(int column) const { return column >= 0 && column < widthCount ? widths[column] : -1; }

// ---- selection ----

void YXTGDBTable::HighlightRow(int row) { SetHighlight(-1, row, 1, 1, 0, 0); }

void YXTGDBTable::UnhighlightRow(int row) { RemoveHighlight(-1, row, 1, 1, 0); }

// Replaces the whole selection by one shape; row -1 means the focus row. RowToShapeId clamps, so a
// row past the end selects the last shape.
void YXTGDBTable::SelectRow(int row, int) {
  if (IsLayerInvalid()) return;
  if (row == -1) {
    int column = 0;
    GetFocusCell(&column, &row);
  }
  const int id = RowToShapeId(row, 0);
  ClearSelection();
  if (id != -1) GDBSetLayerSelection(GetGDBLayerRef(), &id, 1);
}

// Replaces the highlighted columns by this one and deselects the layer's shapes. Column -1 means
// the focus column.
void YXTGDBTable::SelectColumn(int column, int) {
  if (column == -1) {
    int row = 0;
    GetFocusCell(&column, &row);
  }
  int count = 0;
  int* lit = GetHighlightedColumns(&count);
  for (int i = 0; i < count; ++i) RemoveHighlight(lit[i], -1, 1, 1, 0);
  free(lit);
  if (!IsLayerInvalid()) GDBSetLayerSelection(GetGDBLayerRef(), nullptr, 0);
  SetHighlight(column, -1, 1, 1, 0, 0);
}

void YXTGDBTable::SelectRowRange(int first, int last) {
  if (IsLayerInvalid()) return;
  if (first < 0) first = 0;
  // The ends may come in either order: rows 7 and 3 select rows 3 to 7, five shapes.
  if (last < first) std::swap(first, last);
  last = std::min(last, rowCount - 1);
  ClearSelection();
  if (last < first) return;
  // Neighbouring rows are neighbours in shapeIds, so a part of the map is passed directly. The
  // range therefore follows the displayed order, sorted or not.
  GDBSetLayerSelection(GetGDBLayerRef(), shapeIds + first, last - first + 1);
}

// The end is one past the last row; SelectRowRange cuts it back to rowCount - 1.
void YXTGDBTable::SelectAll() { SelectRowRange(0, rowCount); }

void YXTGDBTable::ClearSelection() {
  if (IsLayerInvalid()) return;
  int count = 0;
  int* lit = GetHighlightedRows(&count);
  for (int i = 0; i < count; ++i) UnhighlightRow(lit[i]);
  free(lit);
  // The layer selection is the truth: rows not fetched yet carry no
  // highlight, yet their shapes are deselected all the same.
  GDBLayer_t* gdb = GetGDBLayerRef();
  // Returns without touching the layer or redrawing when there was nothing to clear.
  if (count == 0 && GDBGetLayerSelectionCount(gdb) <= 0) return;
  GDBSetLayerSelection(gdb, nullptr, 0);
  Draw(1);
}

void YXTGDBTable::InvertSelection() {
  if (IsLayerInvalid() || rowCount == 0) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  // The ids are collected before ClearSelection, because the test reads the very selection that it
  // empties.
  std::vector<int> ids;
  for (int r = 0; r < rowCount; ++r)
    if (!GDBIsShapeSelected(gdb, shapeIds[r])) ids.push_back(shapeIds[r]);
  ClearSelection();
  GDBSetLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
}

void YXTGDBTable::ToggleRowSelection(int row) {
  const int id = RowToShapeId(row, 0);
  if (id == -1) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const int* current = GDBGetLayerSelectionRef(gdb);
  // Works on a copy, as the reference is to the layer's own selection, which is about to be
  // replaced.
  std::vector<int> ids(current, current + std::max(0, GDBGetLayerSelectionCount(gdb)));
  auto found = std::find(ids.begin(), ids.end(), id);
  if (found != ids.end())
    ids.erase(found);
  else
    ids.push_back(id);
  GDBSetLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
}

void YXTGDBTable::ToggleSelectAll() {
  if (IsLayerInvalid()) return;
  int count = 0;
  free(GetHighlightedColumns(&count));
  int visible = 0;
  for (int c = 0; c < GetColumns(); ++c) visible += IsColumnVisible(c) ? 1 : 0;
  // Clears only when all shapes are selected and as many columns are highlighted as are visible. A
  // partial selection is completed first, and the next call can then clear it.
  if (rowCount > 0 && GDBGetLayerSelectionCount(GetGDBLayerRef()) == rowCount && count > 0 && count == visible) {
    ClearSelection();
    ClearColumnHighlights();
  } else {
    SelectAll();
    HighlightAllColumns();
  }
}

void YXTGDBTable::HighlightAllColumns() {
  // One block from column 0, with the shape id column counted in.
  SetHighlight(0, -1, FieldCount() + 1, 1, 0, 0);
  Draw(1);
}

void YXTGDBTable::ClearColumnHighlights() {
  int count = 0;
  int* lit = GetHighlightedColumns(&count);
  for (int i = 0; i < count; ++i) RemoveHighlight(lit[i], -1, 1, 1, 0);
  free(lit);
  Draw(1);
  clickedColumn = -1;
}

void YXTGDBTable::ToggleColumnHighlight(int column) {
  if (IsHighlighted(column, -1))
    RemoveHighlight(column, -1, 1, 1, 0);
  else
    SetHighlight(column, -1, 1, 1, 0, 0);
}

void YXTGDBTable::ToggleAllColumnHighlights() {
  // Inverts each column by itself, so a mixed state stays mixed; the redraw waits until the loop
  // is done.
  for (int c = 0; c <= FieldCount(); ++c) ToggleColumnHighlight(c);
  Draw(1);
}

// ---- focus among selected records ----

void YXTGDBTable::MoveFocusToRow(int row) {
  int column = 0, focusRow = 0;
  GetFocusCell(&column, &focusRow);
  SetFocusRect(column, row);
  MakeCellVisible(column, row);
}

// Walks the rows in displayed order. With nothing selected the focus goes to the first row, as
// GoToLastSelected goes to the last.
void YXTGDBTable::GoToFirstSelected() {
  if (IsLayerInvalid() || rowCount == 0) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  for (int r = 0; r < rowCount; ++r)
    if (GDBIsShapeSelected(gdb, shapeIds[r])) return MoveFocusToRow(r);
  MoveFocusToRow(0);
}

void YXTGDBTable::GoToLastSelected() {
  if (IsLayerInvalid() || rowCount == 0) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  for (int r = rowCount - 1; r >= 0; --r)
    if (GDBIsShapeSelected(gdb, shapeIds[r])) return MoveFocusToRow(r);
  MoveFocusToRow(rowCount - 1);
}

// Steps to the next selected row, or simply to the next row when nothing is selected. If no
// selected row follows, the focus stays where it is.
void YXTGDBTable::GoToNextSelected() {
  if (IsLayerInvalid() || rowCount == 0) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  if (row >= rowCount - 1) return;
  if (GDBGetLayerSelectionCount(gdb) <= 0) return MoveFocusToRow(row + 1);
  for (int r = row + 1; r < rowCount; ++r)
    if (GDBIsShapeSelected(gdb, shapeIds[r])) return MoveFocusToRow(r);
}

// The mirror of GoToNextSelected: one row back without a selection, and no move when no selected
// row comes before.
void YXTGDBTable::GoToPreviousSelected() {
  if (IsLayerInvalid() || rowCount == 0) return;
  GDBLayer_t* gdb = GetGDBLayerRef();
  int column = 0, row = 0;
  GetFocusCell(&column, &row);
  if (row <= 0) return;
  if (GDBGetLayerSelectionCount(gdb) <= 0) return MoveFocusToRow(row - 1);
  for (int r = row - 1; r >= 0; --r)
    if (GDBIsShapeSelected(gdb, shapeIds[r])) return MoveFocusToRow(r);
}

// ---- sorting ----

void YXTGDBTable::ResetRowHeights() {
  // Heights belong to row positions, not to shapes. Without the reset a tall row would stay behind
  // for another record; FillFieldCell enlarges the rows again as their cells are fetched.
  const int height = GetDefaultHeight();
  for (int r = 0; r < GetRows(); ++r)
    if (GetContentHeight(r) != height) SetContentHeight(r, height);
}

void YXTGDBTable::SortNone() {
  // Orders the map by shape id. With sortState at 0, BuildRowMap no longer sorts a rebuilt map.
  if (rowCount > 0) ZYQ_qsort(shapeIds, static_cast<size_t>(rowCount), sizeof(int), IntCompare);
  ++rowMapVersion;
  sortState = 0;
  ResetRowHeights();
  Draw(1);
}

// Sorts the row map by one or more columns, the first key counting most. The keys are column
// numbers, so 0 is the shape id. Without keys the highlighted columns are used, else the focus
// column.
void YXTGDBTable::Sort(int ascending, int keyCount, const int* keys) {
  if (IsLayerInvalid() || FieldCount() <= 0) return;
  std::vector<int> chosen;
  if (keyCount > 0 && keys) {
    chosen.assign(keys, keys + keyCount);
  } else {
    int count = 0;
    int* lit = GetHighlightedColumns(&count);
    chosen.assign(lit, lit + count);
    free(lit);
    if (chosen.empty()) {
      int column = 0, row = 0;
      GetFocusCell(&column, &row);
      chosen.push_back(column);
    }
  }
  // keys may be sortKeys itself, as when BuildRowMap calls. The values are therefore copied into
  // chosen and kept before the old array is freed.
  int* kept = static_cast<int*>(malloc(sizeof(int) * chosen.size()));
  std::copy(chosen.begin(), chosen.end(), kept);
  free(sortKeys);
  sortKeys = kept;
  sortKeyCount = static_cast<int>(chosen.size());
  // 1 is ascending, 2 descending and 0 unsorted. BuildRowMap turns this back into the ascending
  // argument.
  sortState = ascending ? 1 : 2;
  SortRun run;
  run.ids = shapeIds;
  run.sign = ascending ? 1 : -1;
  GDBLayer_t* gdb = GetGDBLayerRef();
  const size_t rows = static_cast<size_t>(std::max(rowCount, 0));
  for (int column : chosen) {
    SortColumn key;
    const int field = column - 1;
    const int type = column == 0 ? -1 : GDBGetFieldType(gdb, field);
    if (column == 0) {
      key.kind = SortColumn::ShapeId;
    } else if (type == GDB_FIELD_STRING) {
      key.kind = SortColumn::Text;
      key.texts.resize(rows);
      key.present.resize(rows);
      for (size_t r = 0; r < rows; ++r) {
        const GDBField* value = GDBGetFieldValue(gdb, shapeIds[r], field);
        // A null text is recorded as missing, so that CompareRows never handles a null pointer.
        key.present[r] = value && value->s;
        if (key.present[r]) key.texts[r] = value->s;
      }
    } else if (type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER) {
      key.kind = SortColumn::Number;
      key.numbers.resize(rows);
      for (size_t r = 0; r < rows; ++r) key.numbers[r] = GDBGetValue(gdb, shapeIds[r], field);
    }
    // Pushed even when its kind is Skipped; such a key simply decides nothing.
    run.columns.push_back(std::move(key));
  }
  // The positions are sorted by their keys, then the map follows them.
  std::vector<int> order(rows);
  for (size_t r = 0; r < rows; ++r) order[r] = static_cast<int>(r);
  gSorting = &run;
  if (rows > 0) ZYQ_qsort(order.data(), rows, sizeof(int), CompareRows);
  gSorting = nullptr;
  std::vector<int> sorted(rows);
  // With shapeIds {4, 7, 9}, keys {30, 10, 20} and ascending order, the positions become {1, 2, 0}
  // and the map {7, 9, 4}. A second array is needed because the old map is still being read.
  for (size_t r = 0; r < rows; ++r) sorted[r] = shapeIds[order[r]];
  std::copy(sorted.begin(), sorted.end(), shapeIds);
  ++rowMapVersion;
  ResetRowHeights();
  Draw(1);
  clickedColumn = -1;
}

// A missing text value sorts before a present one in either direction
// while the other keys still decide, so the order stays total and the
// sort well defined.
int YXTGDBTable::CompareRows(const void* a, const void* b) {
  const SortRun& run = *gSorting;
  const int rowA = *static_cast<const int*>(a), rowB = *static_cast<const int*>(b);
  const int idA = run.ids[rowA], idB = run.ids[rowB];
  const int sign = run.sign;
  for (const SortColumn& key : run.columns) {
    // Ids differ between rows, so this key always decides and later keys are not reached.
    if (key.kind == SortColumn::ShapeId) return sign * (idA < idB ? -1 : idA > idB ? 1 : 0);
    if (key.kind == SortColumn::Text) {
      const bool hasA = key.present[rowA], hasB = key.present[rowB];
      if (!hasA || !hasB) {
        // The sign is left out here, which keeps missing values in front when descending too. With
        // both missing, the next key decides.
        if (hasA != hasB) return hasA ? 1 : -1;
        continue;
      }
      const int order = strcmp(key.texts[rowA].c_str(), key.texts[rowB].c_str());
      if (order != 0) return sign * order;
    } else if (key.kind == SortColumn::Number) {
      const double da = key.numbers[rowA], db = key.numbers[rowB];
      // Equal numbers fall through to the next key.
      if (da < db) return -sign;
      if (da > db) return sign;
    }
  }
  // Rows equal in all keys are ordered by shape id, so the result does not depend on how the sort
  // treats equal elements.
  return sign * (idA < idB ? -1 : idA > idB ? 1 : 0);
}

// ---- pop-up menus and the mouse ----

// The menus pop up just beside the pointer, in the top-level window's
// coordinates: the release of the button that opened one must not choose
// the entry under it.
void YXTGDBTable::PopupFieldMenu(int x, int y, int column) {
  // Records what the menu was opened on; -1 means that no single row, or in PopupRecordMenu no
  // single column, is meant.
  clickedColumn = column;
  clickedRow = -1;
  if (fieldMenu) fieldMenu->Popup(GetPixmap()->GetWinXOff() + x + 1, GetPixmap()->GetWinYOff() + y + 1, 3);
}

void YXTGDBTable::PopupRecordMenu(int x, int y, int row) {
  clickedColumn = -1;
  clickedRow = row;
  if (recordMenu) recordMenu->Popup(GetPixmap()->GetWinXOff() + x + 1, GetPixmap()->GetWinYOff() + y + 1, 3);
}

void YXTGDBTable::PopupCellMenu(int x, int y, int column, int row) {
  clickedColumn = column;
  clickedRow = row;
  if (cellMenu) cellMenu->Popup(GetPixmap()->GetWinXOff() + x + 1, GetPixmap()->GetWinYOff() + y + 1, 3);
}

void YXTGDBTable::PressCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBTable*>(event->GetUserData());
  // Only the right button is passed on, so the grid's own handling of the other buttons is not
  // doubled.
  if (static_cast<WUXBaseButtonEvent*>(event)->GetButton() == 3) self->MenuButtonPress(event);
}

void YXTGDBTable::PressPoint(XOMEvent* event, int* x, int* y) {
  *x = *y = 0;
  // An event of another class leaves the point at 0, 0.
  if (auto* pointer = dynamic_cast<WUXButtonPressEvent*>(event)) {
    *x = pointer->x;
    *y = pointer->y;
  }
}

// Sorts a press by where it lands: -1 in both directions is the corner, column -1 a row heading,
// row -1 a column heading, the rest a body cell. Selection and focus are settled first, and a
// right press then opens the matching menu.
void YXTGDBTable::ButtonPress(XOMEvent* event) {
  auto* press = static_cast<WUXBaseButtonEvent*>(event);
  int column = 0, row = 0;
  if (!ScreenToCell(event, &column, &row)) return;
  const int button = press->GetButton(), modifier = press->GetModifier();
  int x = 0, y = 0;
  PressPoint(event, &x, &y);
  if (column == -1 && row == -1) {
    // An empty table has no row heading to press, so the corner offers the record menu instead.
    if (button == 3 && GetRows() == 0) PopupRecordMenu(x, y, -1);
    if (button == 1) ToggleSelectAll();
    return;
  }
  if (button != 1 && button != 3) return;
  int focusColumn = 0, focusRow = 0;
  GetFocusCell(&focusColumn, &focusRow);
  if (column == -1) {
    if (row >= GetRows()) return;
    // Read before ClearSelection takes the highlight away. A plain press on a highlighted row thus
    // ends with it deselected.
    const int lit = IsHighlighted(-1, row);
    if (button == 3) {
      // A right press on a highlighted row keeps the selection, so the menu opens with several
      // records still selected.
      if (!lit) SelectRow(row, 0);
    } else {
      const int toSelect = modifier == 0 && !lit;
      if (modifier == 0 || modifier == 1) ClearSelection();
      if ((modifier == 0 && toSelect) || modifier == 4) SelectRow(row, 1);
      // The range starts at the focus row, which is why the focus is moved only further down.
      if (modifier == 1) SelectRowRange(focusRow, row);
    }
    int first = 0;
    while (first < GetColumns() && !IsColumnVisible(first)) ++first;
    // The focus goes to the first visible column, since the heading itself is not a cell that can
    // hold it.
    SetFocusRect(first, row);
    MakeCellVisible(first, row);
  } else if (row == -1) {
    const int lit = IsHighlighted(column, -1);
    if (!(button == 3 && lit)) {
      const int toSelect = modifier == 0 && !lit;
      if (modifier == 0 || modifier == 1) ClearColumnHighlights();
      if ((modifier == 0 && toSelect) || modifier == 4) SelectColumn(column, 1);
      if (modifier == 1)
        for (int c = std::min(focusColumn, column); c <= std::max(focusColumn, column); ++c) SelectColumn(c, 1);
    }
    SetFocusRect(column, focusRow);
  } else {
    SetFocusRect(column, row);
    MakeCellVisible(column, row);
    // If a cell was being edited, editing carries on in the cell just pressed.
    if (IsEditing()) {
      Draw(1);
      EditCell(column, row);
    }
  }
  if (button != 3) return;
  // Ends an open edit before a menu entry can act on the table.
  FinishEditText();
  if (column == -1) {
    UpdateRecordMenu(row);
    PopupRecordMenu(x, y, row);
  } else if (row == -1) {
    UpdateFieldMenu(column);
    PopupFieldMenu(x, y, column);
  } else {
    UpdateCellMenu(row, column);
    PopupCellMenu(x, y, column, row);
  }
}
