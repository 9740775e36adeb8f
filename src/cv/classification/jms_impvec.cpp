// The vector import panel's window, its table of the vector file's area layers with the marks and value
// fields the user picks, the field menu, the value check and the burning of the marked layers into the
// training channel.
#include "cv/classification/jms_impvec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/grdpol.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionevents.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/monitor.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtdraw.h"
#include "wux/yxt/yxtfilecombo.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Burns marked layers of a chosen vector file into the training channel, using a field value or
// the shape id as class value. Choosing a file runs ReloadLayers, which fills the table and the
// parallel rows vector of segment and field pairs. Clicks then toggle marks, stored in the table
// cells themselves, or open a menu whose choice ends in ChooseField. RasterizeCB gathers the
// marked rows, drops layers with unusable values, runs the gridder and rescans the classes. The
// panel owns the open vector file and closes it on reload, on leaving and on destruction.
JMSImpVec* gImpVec = nullptr;

// Both pseudo fields are negative, so they cannot collide with real field indexes, which start at
// 0.
const int kShapeIdField = -2;
const int kFirstZField = -1;
const char kShapeId[] = "@ShapeId:ShapeID";
const char kFieldItemPrefix[] = "PopupField-";

JMSImpVec* PanelOf(XOMEvent* event) { return static_cast<JMSImpVec*>(event->GetUserData()); }

// The value a shape is burnt with, as the gridders take it.
double ShapeValue(GDBLayer_t* layer, int id, int field, const GDBShape* shape) {
  // Anything below -1 means the shape id and -1 the z of the first vertex, or 0 for a shape
  // without vertices; other numbers are attribute fields.
  if (field < kFirstZField) return id;
  if (field == kFirstZField) return shape && shape->nVertices > 0 ? shape->pasVertices[0].z : 0.0;
  return GDBGetValue(layer, id, field);
}

// Both ends are excluded, so 0 and 255 fail while 1 and 254 pass; a NaN fails as well, since its
// comparisons are false.
bool UsableClassValue(double value) { return value > 0 && value < 255; }

}  // namespace

JMSImpVec* JMSImpVec::GetOpenPanel() { return gImpVec; }

// An existing panel is reused whatever session is passed; a session is needed only to build the
// first one.
JMSImpVec* JMSImpVec::Open(TYRNSession* session) {
  if (!gImpVec) {
    if (!session) return nullptr;
    gImpVec = new JMSImpVec(session);
  }
  gImpVec->SendEvent(new WPopupEvent(gImpVec));
  return gImpVec;
}

JMSImpVec::JMSImpVec(TYRNSession* s) : JMSImportPanel("JMSImpVec", s, "Vezide_Rozezi|Import_Vectors_Panel") {
  mcRegisterTYRNClass("JMSImpVec", "TYRNObject", nullptr);
  if (MakeWindow("ImpVecW", "@MSIV-Imp:Import Vectors")) {
    fileSelector = new YXTFileComboSelector(window, "IVFileSel", nullptr, wuxWidthInChars, 50, wuxEnd);
    // Offers the panel's own file as the starting choice. It is set before Listen, so this first
    // name is not handled as a user change while the table does not exist yet.
    if (fp && fp2filename(fp)) fileSelector->SetFileName(fp2filename(fp));
    Listen(fileSelector, WUXValueChangedEvent::Code);
    TYRNClassInfoList* classes = session ? session->GetClassList() : nullptr;
    TYRNClassInfo* current = classes ? classes->GetCurrentClass() : nullptr;
    char text[256];
    if (current)
      std::snprintf(text, sizeof text, NLSLookup("@DestClass_EXP_:Destination Class: %s"),
                    current->GetName() ? current->GetName() : "");
    else
      std::snprintf(text, sizeof text, "%s", NLSLookup("@MSIV-Labelone:Destination Class: none"));
    label = new WUXLabel(window, "IVLabel", wuxText, text, wuxEnd);
    table = new YXTTable(window, "Table", YXTResRows, 1, YXTResColumns, 4, wuxEnd);
    table->ShowHeadings(1, 1);
    table->SetContainerMode(1);
    // Index -1 addresses the headings: row -1 the column titles, column -1 the segment number
    // beside each row. Data columns are 0 interior, 1 boundary, 2 field and 3 description, and
    // ClickCell and IsMarked rely on these numbers.
    table->SetCellValues(-1, -1, wuxText, NLSLookup("@@Segment"), wuxEnd);
    table->SetCellValues(0, -1, wuxText, NLSLookup("@MSIV-IP:Interior\nPoints"), wuxEnd);
    table->SetCellValues(1, -1, wuxText, NLSLookup("@MSIV-PB:Polygon\nBoundary"), wuxEnd);
    table->SetCellValues(2, -1, wuxText, NLSLookup("@@Field"), wuxEnd);
    table->SetCellValues(3, -1, wuxText, NLSLookup("@@Description"), wuxEnd);
    table->ResizeInNumberOfCells(4, 4);
    if (WUXPixmap* drawing = table->GetPixmap()) {
      // Clicks are taken from the table's drawing area, which is remembered in cellArea so that
      // the destructor can remove the callback again.
      drawing->AddCallback(WUXButtonPressEvent::Code, CellClickCB, EvImmediate, nullptr, this);
      cellArea = drawing;
    }
    WUXResList actions;
    const std::vector<WUXElement*> buttons = MakeActionButtons("@MSIV-Rasterize:Rasterize");
    for (WUXElement* button : buttons) actions.AddPtr(wuxElement, button);
    // The first button made is taken as the Rasterize button, so its place in the returned vector
    // matters. It stays disabled until ReloadLayers has found a layer to offer.
    rasterize = static_cast<WUXButton*>(buttons[0]);
    rasterize->SetSensitive(0);
    WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, fileSelector, wuxElement, label, wuxElement, table, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, actions);
  }
  ListenToEvents();
}

// Leave may already have run; calling it again is harmless because the global is compared first
// and CloseVectorFile nulls its handle. The click callback must go before the object does, as it
// carries this pointer.
JMSImpVec::~JMSImpVec() {
  Leave();
  if (cellArea) cellArea->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (fieldMenu) fieldMenu->DestroyNow();
  fieldMenu = nullptr;
}

void JMSImpVec::Leave() {
  if (gImpVec == this) gImpVec = nullptr;
  CloseVectorFile();
}

void JMSImpVec::OnControl(WUXElement* element) {
  if (element == fileSelector) ReloadLayers();
}

// Nulling the handle makes repeated calls harmless and lets the other methods test vectorFp to see
// whether a file is open.
void JMSImpVec::CloseVectorFile() {
  if (vectorFp) GDBClose(vectorFp);
  vectorFp = nullptr;
}

// Returns -1 for a row outside the vector, which CheckRowProjection treats as no segment.
int JMSImpVec::GetRowSegment(int row) const {
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].first : -1;
}

int JMSImpVec::GetRowField(int row) const {
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].second : -1;
}

// The mark has no separate flag: a cell counts as marked when it has a draw function, which
// ClickCell sets to CheckMark or null.
int JMSImpVec::IsMarked(int column, int row) {
  return table && table->GetCellValue(column, row, YXTResCellDrawFunction) != nullptr ? 1 : 0;
}

// Drops the old file and rows first, so a failed open leaves an empty table instead of rows that
// refer to a closed file. Layers start unmarked with the shape id as value.
void JMSImpVec::ReloadLayers() {
  CloseVectorFile();
  rows.clear();
  if (!table) return;
  const char* name = fileSelector ? fileSelector->GetFileName() : nullptr;
  if (name && *name) {
    IMPFatalScope quiet(0);
    vectorFp = GDBOpen(name, "r");
  }
  table->ClearCell(0, 0, table->GetColumns(), table->GetRows());
  if (!vectorFp) {
    table->SetSize(4, 0);
    table->Draw(1);
    return;
  }
  // Sized for the count of vector segments, though skipped kinds leave trailing rows empty. Those
  // have no entry in rows, so ClickCell ignores them.
  table->SetSize(4, GDBSegCount(vectorFp, GDB_SEG_VECTOR));
  const int native = fp2type(vectorFp) == GDB_FORMAT_NATIVE;
  int row = 0;
  for (int seg = GDBSegNext(vectorFp, GDB_SEG_VECTOR, 0); seg > 0; seg = GDBSegNext(vectorFp, GDB_SEG_VECTOR, seg)) {
    GDBLayer_t* layer = GDBGetLayer(vectorFp, seg);
    const int kind = layer ? GDBIsTopoLayer(layer) : -1;
    // Keeps plain, area and whole-polygon layers; a layer that cannot be fetched has kind -1 and
    // is skipped too.
    if (kind != GDB_TOPO_NONE && kind != GDB_TOPO_AREAS && kind != GDB_TOPO_WHOLE) continue;
    char segName[16] = "";
    if (native) {
      IDBSegInfo(vectorFp, seg, nullptr, nullptr, segName, nullptr, nullptr);
      segName[8] = '\0';
    }
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBSegDescIO(vectorFp, 0, GDB_SEG_VECTOR, seg, description);
    char number[16], line[160];
    std::snprintf(number, sizeof number, "%d", seg);
    std::snprintf(line, sizeof line, "%3d[%-8s]: %-45.45s", seg, segName, description);
    table->SetCellValues(-1, row, wuxText, number, wuxEnd);
    table->SetCellValues(0, row, YXTResCellDrawFunction, nullptr, wuxEnd);
    table->SetCellValues(1, row, YXTResCellDrawFunction, nullptr, wuxEnd);
    table->SetCellValues(2, row, wuxText, NLSLookup(kShapeId), wuxEnd);
    table->SetCellValues(3, row, wuxText, line, wuxEnd);
    // Must stay in step with the table: entry n describes table row n, so both advance only for
    // layers that are kept.
    rows.emplace_back(seg, kShapeIdField);
    ++row;
  }
  if (row > 0 && rasterize) rasterize->SetSensitive(1);
  table->Draw(1);
}

// Enables the button when the layer can be placed on the image: its system starts with PIX, the
// two projections are compatible, or a trial transform works. With no layer, image file or button,
// nothing changes.
void JMSImpVec::CheckRowProjection(int row) {
  const int segment = GetRowSegment(row);
  GDBLayer_t* layer = vectorFp && segment > 0 ? GDBGetLayer(vectorFp, segment) : nullptr;
  if (!layer || !fp || !rasterize) return;
  ProjInfo_t vector{}, image{};
  GDBGetProjectionInfo(layer, &vector);
  GDBProjectionIO(fp, 0, &image);
  int ok = !std::strncmp(vector.geosys, "PIX", 3) || ProjCompatible(&vector, &image);
  if (!ok) {
    double x = 0, y = 0;
    // Tries the image's upper left corner as a sample point; the resulting coordinates are dropped
    // and only success counts.
    ok = GCTPTransform(&image, image.ul_x, image.ul_y, &vector, &x, &y) == 1;
  }
  rasterize->SetSensitive(ok);
}

// A click in any listed row rechecks its projection first, even in the description column, which
// has no other action.
void JMSImpVec::ClickCell(int column, int row, int x, int y) {
  if (!table || row < 0 || row >= static_cast<int>(rows.size())) return;
  CheckRowProjection(row);
  if (column == 0 || column == 1) {
    const bool marked = IsMarked(column, row);
    table->SetCellValues(column, row, YXTResCellDrawFunction, marked ? nullptr : reinterpret_cast<void*>(CheckMark),
                         wuxEnd);
    table->Draw(1);
  } else if (column == 2) {
    // The menu opens two pixels right of and below the click point.
    BuildFieldMenu(GetRowSegment(row), row, x + 2, y + 2);
  }
}

// Offers the shape id and the layer's numeric fields, leaving out other field types. The previous
// menu is destroyed first, and a negative x builds the menu without popping it up.
WUXPopupItem* JMSImpVec::BuildFieldMenu(int segment, int row, int x, int y) {
  GDBLayer_t* layer = vectorFp ? GDBGetLayer(vectorFp, segment) : nullptr;
  if (!window || !layer) return nullptr;
  if (fieldMenu) fieldMenu->DestroyNow();
  // Remembered here because a menu item's name carries only the field, and FieldChosenCB also
  // needs the row.
  fieldMenuRow = row;
  fieldMenu = new WUXPopupItem(window, "PopupM", wuxEnd);
  auto add = [&](int field, const char* text) {
    char name[32];
    // The name encodes the field for FieldChosenCB: field 3 gives PopupField-3 and the shape id
    // gives PopupField--2, from which atoi reads -2 after the prefix.
    std::snprintf(name, sizeof name, "%s%d", kFieldItemPrefix, field);
    auto* entry = new WUXPopupItem(fieldMenu, name, wuxText, text, wuxEnd);
    entry->AddCallback(WUXSelectEvent::Code, FieldChosenCB, EvImmediate, nullptr, this);
  };
  add(kShapeIdField, kShapeId);
  for (int f = 0; f < GDBGetNumFields(layer); ++f) {
    const int type = GDBGetFieldType(layer, f);
    if (type == GDB_FIELD_INTEGER || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_FLOAT)
      add(f, GDBGetFieldName(layer, f));
  }
  if (x >= 0) fieldMenu->Popup(x, y, 1);
  return fieldMenu;
}

// Falls back to the shape id when the field is negative or has no name, so that the text in the
// table and the stored number agree.
void JMSImpVec::ChooseField(int row, int field) {
  if (!table || row < 0 || row >= static_cast<int>(rows.size())) return;
  GDBLayer_t* layer = vectorFp ? GDBGetLayer(vectorFp, rows[static_cast<size_t>(row)].first) : nullptr;
  const char* fieldName = field >= 0 && layer ? GDBGetFieldName(layer, field) : nullptr;
  table->SetCellValues(2, row, wuxText, fieldName ? fieldName : NLSLookup(kShapeId), wuxEnd);
  rows[static_cast<size_t>(row)].second = fieldName ? field : kShapeIdField;
  table->Draw(1);
}

// Returns 0 as soon as one shape with vertices has an unusable value. A layer using shape ids
// fails if one of those shapes has id 300; empty shapes and layers that cannot be fetched are
// passed over.
int JMSImpVec::CheckFieldValues(const std::vector<std::pair<int, int>>& pairs) {
  int usable = 1;
  for (const auto& [segment, field] : pairs) {
    GDBLayer_t* layer = vectorFp ? GDBGetLayer(vectorFp, segment) : nullptr;
    if (!layer) continue;
    const bool areas = GDBIsTopoLayer(layer) == GDB_TOPO_AREAS;
    for (int id = GDBGetFirst(layer); id != -1 && usable; id = GDBGetNext(layer, id)) {
      int error = 0;
      GDBShape* shape = areas ? GDBGetWholePolygon(layer, id, nullptr, 0, &error) : GDBGetShape(layer, id);
      if (shape && shape->nVertices > 0 && !UsableClassValue(ShapeValue(layer, id, field, shape))) usable = 0;
      // Released inside the loop, also for the shape that ends it, since the caller owns what the
      // two fetches return.
      if (shape) GDBShapeFree(layer, shape);
    }
  }
  return usable;
}

// Gathers the marks, filters the layers, grids them and then refreshes the classes and the view.
// Popdown hides the window early, while the popdown event goes out last, after the reload event.
void JMSImpVec::RasterizeCB() {
  if (!session || !fp || closing) return;
  const int channel = session->GetTrainingChannel();
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* training = file ? file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel) : nullptr;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Pending edits are committed before the gridder works on the file directly. Any answer but 1,
  // or having no display to ask on, ends the import with nothing changed.
  if (training && training->GetModified()) {
    if (!display || display->PopupDialog(2, nullptr, "@savechanges: Operation will commit changes to disk Continue?",
                                         "@@Yes|@@No", 1) != 1)
      return;
    training->Commit();
  }
  GrdpolParams params;
  GrdpolParamInit(&params);
  params.input = vectorFp;
  params.output = fp;
  int outputChannel = channel;
  params.channel = &outputChannel;
  params.keep = 1;
  if (WUXMonitor* monitor = TYRNSession::GetMonitor(1)) {
    params.progress = WUXMonitorProgress;
    params.progressData = monitor;
  }
  std::vector<std::pair<int, int>> pairs;
  bool interior = false;
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const bool points = IsMarked(0, row), boundary = IsMarked(1, row);
    if (!points && !boundary) continue;
    pairs.push_back(rows[static_cast<size_t>(row)]);
    // One interior mark selects GridEdgeAndFill for the whole run; with boundary marks alone
    // GridPolygons is used.
    if (points) interior = true;
  }
  if (window && window->IsShowing()) window->Popdown();
  // A value outside 1 ... 254 cannot be a class of the 8-bit training
  // channel (0 is no class, 255 the tied class): the layers that hold one
  // are left out in both gridding modes, so that no such value is burnt.
  std::vector<std::pair<int, int>> usable;
  bool warned = false;
  for (const auto& pair : pairs) {
    // Layers are checked one by one, so a bad value drops its own layer and not the others; the
    // warning appears once however many are dropped.
    if (CheckFieldValues({pair})) {
      usable.push_back(pair);
    } else if (!warned) {
      warned = true;
      if (display)
        display->PopupDialog(1, nullptr,
                             "@JMSImpVec-BadFieldValue:Classes with values outside 1 and 254 will not be created.",
                             "@@OK", 1);
    }
  }
  if (!usable.empty() && vectorFp) {
    std::vector<int32_t> segments, fields;
    for (const auto& [segment, field] : usable) {
      segments.push_back(segment);
      fields.push_back(field);
      DebugOver(2, "Layer = %d Field = %d)\n", segment, field);
    }
    params.layerCount = static_cast<int32_t>(usable.size());
    // The parameters point into these vectors, which must therefore stay alive and unchanged until
    // the gridder returns.
    params.segments = segments.data();
    params.valueSources = fields.data();
    if (interior)
      GridEdgeAndFill(&params);
    else
      GridPolygons(&params);
    // The layer's cached pixels predate the burning and are dropped; the channel is then flushed
    // before ScanChannel below reads it through the same file handle.
    if (training) training->FlushReadCache();
    GDBChanFlush(fp, channel);
  }
  if (TYRNClassInfoList* classes = session->GetClassList()) classes->ScanChannel(fp, channel, 0);
  SendEvent(new WMSLoadAreaEvent(this));
  SendEvent(new WPopdownEvent(this));
}

void JMSImpVec::CellClickCB(XOMEvent* event) {
  JMSImpVec* self = PanelOf(event);
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  if (!self->table || !press || !self->table->ScreenToCell(event, &column, &row) || row < 0) return;
  int x = press->GetXPos(), y = press->GetYPos();
  // Adds the offsets of the drawing area and the table, so the menu opens at the click in window
  // coordinates. A press at 30, 15 with offsets 0, 20 and 10, 80 becomes 40, 115.
  if (auto* source = dynamic_cast<WUXElement*>(event->GetSource())) {
    x += source->GetXOff() + self->table->GetXOff();
    y += source->GetYOff() + self->table->GetYOff();
  }
  self->ClickCell(column, row, x, y);
}

void JMSImpVec::FieldChosenCB(XOMEvent* event) {
  JMSImpVec* self = PanelOf(event);
  auto* item = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = item ? item->GetName() : nullptr;
  // Checks the prefix before parsing, since atoi would turn an unrelated name into field 0.
  if (!name || std::strncmp(name, kFieldItemPrefix, std::strlen(kFieldItemPrefix)) != 0) return;
  const int field = std::atoi(name + std::strlen(kFieldItemPrefix));
  self->ChooseField(self->fieldMenuRow, field);
}
