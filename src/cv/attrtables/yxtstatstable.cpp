// The statistics rows' aggregates over the selected shapes, computed per column and formatted by field type,
// with the choice of rows kept in the preferences and the column widths copied from the grid.
#include "cv/attrtables/yxtstatstable.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/low/nls.h"
#include "base/xom/events.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/win/wincontrols.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// These index kStatistics, flags and choices in row order, which is not the order of the
// aggregates within a column: kMean is 3 here, but its result lies at slot 2. Go through
// kStatistics[s].slot to reach a result.
enum { kCount = 0, kMinimum, kMaximum, kMean, kMedian, kMode, kStdDev, kSum };

struct Statistic {
  const char* entry;
  const char* text;
  // Name of the preference that holds "ON" or "OFF" for this row.
  const char* key;
  // The kind's place among the eight definitions of a column.
  int slot;
};

// In row order; the definitions of a column run count, sum, mean,
// minimum, maximum, standard deviation, mode, median.
const Statistic kStatistics[YXTStatsTable::kStatisticCount] = {
    {"SSPCount", "@@Count", "Spreadsheet_CountStats", 0},
    {"SSPMin", "@@Min", "Spreadsheet_MinimumStats", 3},
    {"SSPMax", "@@Max", "Spreadsheet_MaximumStats", 4},
    {"SSPMean", "@@Mean", "Spreadsheet_MeanStats", 2},
    {"SSPMedian", "Median", "Spreadsheet_MedianStats", 7},
    {"SSPMode", "Mode", "Spreadsheet_ModeStats", 6},
    {"SSPStdDev", "@StdDev:Std Dev", "Spreadsheet_StandardDevStats", 5},
    {"SSPTotal", "@@Sum", "Spreadsheet_TotalStats", 1},
};
// The count is of the valid values, so a selection of no-data shows 0.
const AggrFuncType kKinds[YXTStatsTable::kStatisticCount] = {AGGR_VALID_COUNT, AGGR_SUM,    AGGR_MEAN, AGGR_MIN,
                                                             AGGR_MAX,         AGGR_STDDEV, AGGR_MODE, AGGR_MEDIAN};

// Folds a null layer and a layer without a GDB layer into one null answer, so callers need a
// single test.
GDBLayer_t* GDBOf(TYRNMapVectorLayer* layer) { return layer ? layer->GetGDBLayer() : nullptr; }

// A result in the column's format, read by the type it was stored in.
const char* FormatResult(const char* format, int columnType, const GDBFatField& result) {
  // Integers of an integer column are passed on as they are, without a detour through double.
  if (columnType == GDB_FIELD_INTEGER && result.nType == GDB_FIELD_INTEGER)
    return GDBFormatNumber(format, GDB_FIELD_INTEGER, result.uValue.i);
  // Here the result's own type decides, not the column's: an integer result in a floating-point
  // column is still announced as an integer, and everything else goes as a double.
  const int type = result.nType == GDB_FIELD_INTEGER ? GDB_FIELD_INTEGER : GDB_FIELD_DOUBLE;
  return GDBFormatNumber(format, type, GDBGetValue(result));
}

}  // namespace

void YXTStatsTable::Construct(const char* tableName) {
  name = tableName;
  // A table made without resources has no pixmap yet.
  if (WUXPixmap* pixmap = GetPixmap())
    pixmap->AddCallback(WUXButtonPressEvent::Code, MouseCB, EvImmediate, this, nullptr);
  choiceMenu = new WUXPopupItem(this, "StatsChoicePopupMenu", wuxEnd);
  for (int s = 0; s < kStatisticCount; ++s) {
    // The entry name matters beyond the menu: ChoiceCB hands the box's name to ToggleStatistic,
    // which looks it up in kStatistics.
    choices[s] = new WUXCheckBox(choiceMenu, kStatistics[s].entry, wuxText, kStatistics[s].text, wuxEnd);
    choices[s]->SetPressed(flags[s], 0);
    choices[s]->AddCallback(WUXSelectEvent::Code, ChoiceCB, EvImmediate, this, choices[s]);
  }
  cellMenu = new WUXPopupItem(this, "StatsCellPopupMenu", wuxEnd);
  auto* copy = new WUXCheckBox(cellMenu, "SCPCopy", wuxText, "@@Copy", wuxEnd);
  copy->AddCallback(WUXSelectEvent::Code, CopyCB, EvImmediate, this, copy);
}

YXTStatsTable::~YXTStatsTable() {
  // The layer may outlive the table, so its destroy callback, which points at this object, has to
  // go first.
  Unbind();
  FreeAggregates();
  delete[] definitions;
}

void YXTStatsTable::FreeAggregates() {
  // Frees what the records own, then the array itself, so aggregateCount must match the array that
  // is held. Both members are reset, which lets Recompute and the destructor call this again
  // without freeing twice.
  GDBFatRecordFree(aggregateCount, aggregates);
  free(aggregates);
  aggregates = nullptr;
  aggregateCount = 0;
}

// The pointer is compared with boundLayer before GDBOf looks into it. Unbind clears boundLayer
// when the layer is destroyed, so a stale pointer carried by a late callback is rejected without
// being dereferenced.
int YXTStatsTable::IsGone(TYRNMapVectorLayer* layer) const { return !layer || layer != boundLayer || !GDBOf(layer); }

// A table bound to one layer after another fills its cells from the last
// one only, and forgets a layer as it is destroyed.
void YXTStatsTable::Unbind() {
  RemoveCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, this, nullptr);
  if (boundLayer) boundLayer->RemoveCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  boundLayer = nullptr;
}

void YXTStatsTable::LayerDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<YXTStatsTable*>(event->GetTarget());
  if (event->GetSource() == self->boundLayer) self->Unbind();
}

// The order counts: boundLayer is set first because SizeForRows and IsGone consult it, and
// ReadPreferences comes before UpdateSize because it settles rowCount. A null layer just leaves
// the table unbound.
void YXTStatsTable::BindLayer(TYRNMapVectorLayer* layer) {
  Unbind();
  boundLayer = layer;
  if (!layer) return;
  AddCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, this, layer);
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  ReadPreferences(layer);
  UpdateSize(layer);
  GDBLayer_t* gdb = GDBOf(layer);
  if (!gdb) return;
  WUXPixmap* pixmap = GetPixmap();
  // Measures 0 without a pixmap or for empty text, so such a column shrinks to its margins.
  auto width = [pixmap](const char* text) {
    int w = 0, h = 0;
    if (pixmap && text && *text) WINTextExtent(pixmap, pixmap->GetFont(), text, &w, &h);
    return w;
  };
  const int margins = 2 * GetMarginWidth();
  const int x = width("X");
  const int fields = GDBGetNumFields(gdb);
  if (GetColumns() >= 1) SetContentWidth(0, width(NLSLookup("@ShapeId:ShapeID")) + margins);
  // Field f sits in column f + 1, since column 0 holds the shape ID. The wider of name and format
  // wins: with an "X" of 7 pixels, a 40-pixel name and a field width of 10, byName is 47 and
  // byFormat 70, so the column gets 70 plus margins.
  for (int f = 0; f < fields && f + 1 < GetColumns(); ++f) {
    const int byName = width(GDBGetFieldName(gdb, f)) + x;
    const int byFormat = GDBGetFieldWidth(gdb, f, nullptr, nullptr) * x;
    SetContentWidth(f + 1, std::max(byName, byFormat) + margins);
  }
  Recompute(layer);
}

// Old results are dropped first, so a layer without a GDB layer leaves no aggregates and
// FillColumns writes nothing.
void YXTStatsTable::Recompute(TYRNMapVectorLayer* layer) {
  FreeAggregates();
  GDBLayer_t* gdb = GDBOf(layer);
  if (!gdb) return;
  const int columns = GDBGetNumFields(gdb) + 1;
  // The definitions depend only on the number of columns, so they are kept for as long as that
  // stays the same, whatever the selection does.
  if (definitionColumns != columns || !definitions) {
    delete[] definitions;
    definitionColumns = columns;
    definitionCount = columns * kStatisticCount;
    definitions = new AttAggrDef[definitionCount]();
    for (int c = 0; c < columns; ++c)
      for (int k = 0; k < kStatisticCount; ++k) {
        // Column 0 gets field -1, the shape ID. With 3 fields there are 4 columns and 32
        // definitions; the mean of field 1 is at c = 2, k = 2, index 18, and its result has the
        // same index.
        definitions[c * kStatisticCount + k].Set(c - 1, kKinds[k]);
      }
  }
  const int count = std::max(0, GDBGetLayerSelectionCount(gdb));
  aggregates =
      GDBGetAggrField(gdb, count > 0 ? GDBGetLayerSelectionRef(gdb) : nullptr, count, definitions, definitionCount);
  // Stays 0 when no array came back, so that FreeAggregates has no records to walk.
  aggregateCount = aggregates ? definitionCount : 0;
}

void YXTStatsTable::SizeForRows() {
  if (rowCount > 0) {
    int columns = GetColumns();
    // The table's own column count can't be relied on here: an earlier pass with no rows set it to
    // 0, so a bound layer's field count takes precedence.
    if (GDBLayer_t* gdb = GDBOf(boundLayer)) columns = GDBGetNumFields(gdb) + 1;
    SetSize(columns, rowCount);
    SendEvent(new WUXGeometryEvent);
    return;
  }
  SetSize(0, 0);
  SendEvent(new WUXGeometryEvent);
  SetVisible(0);
}

// A missing preference is written from the current flag, which makes the default explicit; any
// stored value other than "ON", in either case, turns the row off.
void YXTStatsTable::ReadPreferences(TYRNMapVectorLayer*) {
  for (int s = 0; s < kStatisticCount; ++s) {
    const char* value = WPrefFetch(kStatistics[s].key);
    if (!value)
      WPrefSet(kStatistics[s].key, flags[s] ? "ON" : "OFF");
    else
      flags[s] = strcasecmp(value, "ON") == 0;
    if (choices[s]) choices[s]->SetPressed(flags[s], 0);
  }
  // Counts flags equal to 1, so a flag must be exactly 0 or 1, not just nonzero.
  rowCount = static_cast<int>(std::count(flags, flags + kStatisticCount, 1));
  SizeForRows();
}

// Flips the flag, adjusts rowCount by one and stores the choice, keeping rowCount equal to the
// number of flags set. A null or unknown entry changes no flag but still sizes the table.
void YXTStatsTable::ToggleStatistic(const char* entry) {
  for (int s = 0; entry && s < kStatisticCount; ++s) {
    if (strcasecmp(entry, kStatistics[s].entry) != 0) continue;
    flags[s] = !flags[s];
    rowCount += flags[s] ? 1 : -1;
    if (choices[s]) choices[s]->SetPressed(flags[s], 0);
    WPrefSet(kStatistics[s].key, flags[s] ? "ON" : "OFF");
    break;
  }
  SizeForRows();
}

// Runs on each fetch as well, so the table follows fields added or deleted since it was bound;
// SetSize is called only on a real difference.
void YXTStatsTable::UpdateSize(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = GDBOf(layer);
  if (IsGone(layer) || !gdb) return;
  const int columns = GDBGetNumFields(gdb) + 1;
  if (columns != GetColumns() || rowCount != GetRows()) SetSize(columns, rowCount);
}

// Returns the raw message text, not yet passed through NLSLookup; an index out of range gives an
// empty string.
const char* YXTStatsTable::HeadingText(int statistic) {
  return statistic >= 0 && statistic < kStatisticCount ? kStatistics[statistic].text : "";
}

void YXTStatsTable::FetchCB(XOMEvent* event) {
  auto* self = static_cast<YXTStatsTable*>(event->GetTarget());
  auto* layer = static_cast<TYRNMapVectorLayer*>(event->GetUserData());
  auto* fetch = static_cast<YXTDataFetchEvent*>(event);
  if (self->IsGone(layer)) return;
  self->UpdateSize(layer);
  // Row -1 is the column heading, which gets no text.
  if (fetch->firstRow == -1) return;
  // Column -1 holds the row headings. Hidden statistics take no row: with only count and mean on,
  // they land in rows 0 and 1.
  if (fetch->firstColumn == -1) {
    int row = 0;
    for (int s = 0; s < kStatisticCount; ++s)
      if (self->flags[s]) self->SetCellValues(-1, row++, wuxText, NLSLookup(kStatistics[s].text), wuxEnd);
    return;
  }
  self->SetDefaultCellValues(wuxJustify, WUXJCenter, wuxEnd);
  self->FillColumns(layer, fetch->firstColumn, fetch->lastColumn);
}

void YXTStatsTable::FillColumns(TYRNMapVectorLayer* layer, int first, int last) {
  GDBLayer_t* gdb = GDBOf(layer);
  if (!gdb || !aggregates) return;
  // The field count may have changed since Recompute. Taking the smaller number keeps the loop
  // inside the results: computed for 6 columns, with 8 now, it stops after column 5.
  const int columns = std::min(definitionColumns, GDBGetNumFields(gdb) + 1);
  const int selected = GDBGetLayerSelectionCount(gdb);
  for (int c = std::max(first, 0); c <= last && c < columns; ++c) {
    const GDBFatField* results = aggregates + c * kStatisticCount;
    // Slot 0 is the valid count, which decides below whether the other statistics mean anything.
    const int n = results[0].uValue.i;
    const char* format = c == 0 ? "%6g" : GDBGetFieldFormat(gdb, c - 1);
    const int type = c == 0 ? 0 : GDBGetFieldType(gdb, c - 1);
    // Columns without valid values are treated like text, so their numeric rows show noData
    // instead of a formatted number.
    const bool textual = type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT || n == 0;
    // "NoData" appears only when shapes are selected but none has a valid value; with an empty
    // selection the cells stay blank.
    const char* noData = n == 0 && selected > 0 && type != GDB_FIELD_COUNTED_INT ? "NoData" : "";
    int row = 0;
    for (int s = 0; s < kStatisticCount; ++s) {
      if (!flags[s]) continue;
      const GDBFatField& result = results[kStatistics[s].slot];
      char text[64];
      const char* shown = noData;
      // The count is shown for every field type, and also when it is 0.
      if (s == kCount) {
        std::snprintf(text, sizeof text, "%6d", n);
        shown = text;
      } else if (s == kMode) {
        if (type == GDB_FIELD_COUNTED_INT || n == 0)
          shown = noData;
        else if (type == GDB_FIELD_STRING)
          shown = result.nType == GDB_FIELD_STRING && result.uValue.s ? result.uValue.s : "";
        else
          shown = FormatResult(format, type, result);
      } else if (!textual) {
        // These can be fractional even for integers, so an integer column gets two decimals
        // instead of its own format: the mean of 1 and 2 reads 1.50.
        if (s == kMean || s == kMedian || s == kStdDev)
          shown = type == GDB_FIELD_INTEGER ? GDBFormatNumber("%.2f", GDB_FIELD_DOUBLE, GDBGetValue(result))
                                            : GDBFormatNumber(format, GDB_FIELD_DOUBLE, GDBGetValue(result));
        else
          shown = FormatResult(format, type, result);
      }
      SetCellValues(c, row++, wuxText, shown, wuxJustify, WUXJRight, wuxEnd);
    }
  }
}

void YXTStatsTable::CopyColumnWidths(YXTTable* grid) {
  // Widths are matched by column number, so tables with different column counts are left alone.
  if (!grid || grid->GetColumns() < 0 || grid->GetColumns() != GetColumns()) return;
  // Starts at -1 to include the row heading column, which keeps the cells aligned with the grid's.
  for (int c = -1; c < GetColumns(); ++c) {
    const int width = grid->GetContentWidth(c);
    if (width != GetContentWidth(c)) SetContentWidth(c, width);
  }
}

void YXTStatsTable::MouseCB(XOMEvent* event) {
  auto* self = static_cast<YXTStatsTable*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  if (!press || press->GetButton() != 3) return;
  int column = -1, row = -1;
  self->ScreenToCell(event, &column, &row);
  const int x = press->GetXPos() + self->GetWinXOff() + 3, y = press->GetYPos() + self->GetWinYOff();
  // The row heading column opens the choice of statistics, a cell opens the copy menu, and the
  // column heading row opens neither.
  if (column == -1) {
    self->choiceMenu->Popup(x, y, 3);
    if (WUXParent* parent = self->GetParent()) parent->SendEvent(new WUXGeometryEvent);
  } else if (row != -1) {
    self->cellMenu->Popup(x, y, 3);
  }
}

void YXTStatsTable::ChoiceCB(XOMEvent* event) {
  auto* self = static_cast<YXTStatsTable*>(event->GetTarget());
  auto* box = static_cast<WUXCheckBox*>(event->GetUserData());
  self->ToggleStatistic(box->GetName());
}

void YXTStatsTable::CopyCB(XOMEvent* event) {
  auto* self = static_cast<YXTStatsTable*>(event->GetTarget());
  auto* box = static_cast<WUXCheckBox*>(event->GetUserData());
  if (strcasecmp(box->GetName(), "SCPCopy") == 0) self->Copy();
}
