// The layer manager's items: the tree of project, maps, areas and layers with their copies of the display
// settings, the three-state combination of children, the rows they write into the table, and Apply.
#include "cv/panels/lmitems.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/layermanager.h"
#include "gearkit/compat.h"
#include "gearkit/iconmanager.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// FillCheckCell stores the address of kGreen or kMarkGrey as a cell's user data and CheckMarkDraw
// reads it at draw time, so these two must outlive the table's cells.
const XOMColor kWhite(255, 255, 255), kLightGrey(205, 205, 205), kDarkGrey(155, 155, 155), kGreen(0, 255, 0),
    kMarkGrey(127, 127, 127), kRed(255, 0, 0);

// These eight columns are the ones whose state is kept in states. The name, the priority and the
// value columns have none: GetState answers LM_ON for them and SetState ignores them.
bool IsCheckColumn(int column) {
  switch (column) {
    case LM_VISIBLE:
    case LM_LEGEND:
    case LM_READONLY:
    case LM_ZOOM:
    case LM_SELECTABLE:
    case LM_TRANSPARENCY:
    case LM_OPACITY:
    case LM_NODATA:
      return true;
    default:
      return false;
  }
}

// -1 marks a scale or opacity that has not been given, while 0 is a real value. The tolerance
// absorbs rounding.
bool Unset(double value) { return std::fabs(value + 1.0) < 1e-9; }

// The check mark, in the cell's user colour.
void CheckMarkDraw(WUXDrawContext* context, int, int, const XOMRect* r, YXTCell_t* cell, int) {
  if (!context || !r || !cell || !cell->userData) return;
  // The mark fills a square of the shorter side, centred across the cell and starting at its top.
  // For a 30 by 16 cell a is 16 and x0 lies 7 to the right; the points are then (2,6), (6,13),
  // (13,2), (6,10) and again (2,6) relative to x0 and y, the last one closing the outline.
  const int a = std::min(r->width, r->height);
  const int x0 = r->x + (r->width - a) / 2, y = r->y;
  WUXPoint points[] = {{x0 + 2, y + int(0.43 * a)},
                       {x0 + int(0.4 * a), y + a - 3},
                       {x0 + a - 3, y + 2},
                       {x0 + int(0.4 * a), y + int(0.67 * a)},
                       {x0 + 2, y + int(0.43 * a)}};
  context->Change(wuxDrawColor, static_cast<const XOMColor*>(cell->userData), wuxEnd);
  context->FillPolygon(points, 5);
}

// An empty mandatory cell: framed in red.
void MissingValueDraw(WUXDrawContext* context, int, int, const XOMRect* r, YXTCell_t* cell, int) {
  if (!context || !r) return;
  // The cell may be null here, in which case the ground is plain white.
  context->Change(wuxDrawColor, cell && cell->background ? cell->background : &kWhite, wuxEnd);
  context->FillRectangle(r->x, r->y, r->width, r->height);
  context->Change(wuxDrawColor, &kRed, wuxEnd);
  context->DrawRectangle(r->x, r->y, r->width - 1, r->height - 1);
}

// The no-data colour's swatch.
void SwatchDraw(WUXDrawContext* context, int, int, const XOMRect* r, YXTCell_t* cell, int) {
  if (!context || !r || !cell || !cell->userData) return;
  // The user data is the item's own noDataColour object, not a copy. The one-pixel inset leaves
  // the cell's background showing as a border: a 20 by 16 cell gets an 18 by 14 swatch.
  context->Change(wuxDrawColor, static_cast<const XOMColor*>(cell->userData), wuxEnd);
  context->FillRectangle(r->x + 1, r->y + 1, r->width - 2, r->height - 2);
}

// The name with its indent and icon; blue for the active object.
void NameDraw(WUXDrawContext* context, int, int, const XOMRect* r, YXTCell_t* cell, int) {
  // FillNameCell stores the item as this cell's user data, so indent, icon and active state are
  // asked for at each draw and need no refill when they change.
  auto* item = cell ? static_cast<LMGenItem*>(cell->userData) : nullptr;
  if (!context || !r || !item) return;
  int indent = 0, height = 0;
  if (LayerManager* panel = item->GetPanel()) indent = panel->TextWidth(item->GetIndent(), &height);
  int x = r->x + indent;
  if (WUXImage* icon = item->GetIcon()) {
    // The icon's height is cut to the row's, so a tall icon does not run into the row below.
    context->DrawImage(icon, 0, 0, x, r->y, icon->GetXSize(), std::min(icon->GetYSize(), r->height));
    x += icon->GetXSize();
  }
  const XOMColor ink = item->IsActive() ? XOMColor(0, 0, 255) : XOMColor(0, 0, 0);
  context->Change(wuxDrawColor, &ink, wuxEnd);
  context->DrawText(x + 5, r->y + r->height - 3, item->GetItemName());
}

// The order is fixed by two users: PreferenceOfColumn picks entries by index, and Build and Save
// pair check box i with entry i - 1. A new key has to be fitted into both.
const char* const kPreferences[] = {
    "LyrMgr-VisibleLayerDisplayable", "LyrMgr-VisibleLegendItems", "LyrMgr-VisibleReadOnly",
    "LyrMgr-VisibleLayerPriority",    "LyrMgr-VisibleZoomScale",   "LyrMgr-VisibleSelectable",
    "LyrMgr-VisibleTransparency",     "LyrMgr-VisibleOpacity",     "LyrMgr-VisibleNoDataValue"};

// Only a stored "False", in any letter case, hides a column. A preference never set counts as
// shown, and so does a null key, which is what the name column has.
int PreferenceShown(const char* key) {
  const char* value = key ? WPrefFetch(key) : nullptr;
  return !value || strcasecmp(value, "False") != 0;
}

// The callbacks here are registered with the item as target and no user data, which is why the
// item comes from the event's target.
LMGenItem* ItemOf(XOMEvent* event) { return static_cast<LMGenItem*>(event->GetTarget()); }

// Maps and areas: their legend cell follows their visibility, and the
// value cells (and, for a map, the priority) belong to their layers.
int GroupCellDisabled(LMGenItem& item, int column, int priorityFixed) {
  switch (column) {
    case LM_LEGEND:
      return item.GetState(LM_VISIBLE) == LM_OFF;
    case LM_PRIORITY:
      // A map passes 1 and an area 0, so of the two only an area's priority can be edited.
      return priorityFixed;
    case LM_MINSCALE:
    case LM_MAXSCALE:
    case LM_TRANSPARENT_VALUES:
    case LM_OPACITY_VALUE:
    case LM_NODATA_COLOUR:
      return 1;
    default:
      return 0;
  }
}

// The item's children in the reverse order of their objects among the
// model object's children: topmost first.
void ReorderAsModel(LMGenItem* item, TYRNObject* model) {
  if (!model) return;
  // With model children A, B, C and items for A and C only, the walk from the back collects C, A.
  // Model children without an item are simply passed over.
  XOMArray order;
  for (int i = model->GetChildCount() - 1; i >= 0; --i)
    for (int j = 0; j < item->GetChildCount(); ++j)
      if (LMGenItem* child = item->GetItemChild(j))
        if (child->GetBound() == model->GetChild(i)) order.Add(child);
  // Reordering needs every child in the list. If one matched no model child, for instance because
  // its object is gone, the present order stays.
  if (order.GetCount() == item->GetChildCount()) item->ReorderChildren(&order);
}

}  // namespace

// =================================================================== generic item

LMGenItem::LMGenItem(LayerManager* panel, TYRNObject* parent, const char* name)
    : TYRNObject(parent, name), panel(panel) {
  mcRegisterTYRNClass("LMGenItem", "TYRNObject", nullptr);
  // These are only starting values; a layer item overwrites them in Initialize, and groups get
  // theirs from their children through Recompute.
  for (int& s : states) s = LM_OFF;
  states[LM_VISIBLE] = states[LM_LEGEND] = LM_ON;
}

LMGenItem::~LMGenItem() { delete icon; }

YXTTable* LMGenItem::GetTable() const { return panel ? panel->GetTable() : nullptr; }

// Gives null for a child that is not an item, which is why each loop over the children tests the
// result.
LMGenItem* LMGenItem::GetItemChild(int index) const { return dynamic_cast<LMGenItem*>(GetChild(index)); }

// Searches depth first, starting with the item itself. A null object finds nothing, even though an
// item that lost its object also has a null GetBound. AddArea, AddLayer and MapOpenedCB use it to
// avoid a second item for one object.
LMGenItem* LMGenItem::FindItemFor(const TYRNObject* object) {
  if (object && GetBound() == object) return this;
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i))
      if (LMGenItem* found = child->FindItemFor(object)) return found;
  return nullptr;
}

int LMGenItem::GetState(int column) const { return IsCheckColumn(column) ? states[column] : LM_ON; }

// A group's cell is disabled only when it is disabled in all its child items; one enabled child is
// enough to keep it usable. An item without children is enabled here, and the layer kinds override
// this.
int LMGenItem::IsCellDisabled(int column) {
  const int count = GetChildCount();
  if (count == 0) return 0;
  for (int i = 0; i < count; ++i)
    if (LMGenItem* child = GetItemChild(i))
      if (!child->IsCellDisabled(column)) return 0;
  return 1;
}

// The state travels down to the children and is then combined upwards. Each child's SetState makes
// this item Recompute, so a group ends with what its children really took: with one of three
// layers disabled, setting LM_ON gives LM_ON from the other two.
void LMGenItem::SetState(int column, int state) {
  if (!IsCheckColumn(column)) return;
  if (!IsCellDisabled(column)) states[column] = state;
  // LM_MIXED describes a group and is not a value to hand to its children, so it stops here.
  if (state != LM_MIXED)
    for (int i = 0; i < GetChildCount(); ++i)
      if (LMGenItem* child = GetItemChild(i)) child->SetState(column, state);
  if (auto* parent = dynamic_cast<LMGenItem*>(GetParent())) parent->Recompute(column);
}

// ORs the states of the enabled children. This relies on LM_ON and LM_OFF combining to a value
// equal to neither, which is then read as LM_MIXED. With no enabled child the result is LM_OFF.
// The call climbs to the root, so one change deep down updates each group above it.
void LMGenItem::Recompute(int column) {
  int combined = 0;
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i))
      if (!child->IsCellDisabled(column)) combined |= child->GetState(column);
  states[column] = (combined == 0 || combined == LM_OFF) ? LM_OFF : combined == LM_ON ? LM_ON : LM_MIXED;
  if (auto* parent = dynamic_cast<LMGenItem*>(GetParent())) parent->Recompute(column);
}

// A scale of -1 means keep the stored one. New scales are taken only if zoom is on already or is
// being switched on, so switching off does not touch them.
void LMGenItem::SetZoomScale(int s, double min, double max) {
  if (GetState(LM_ZOOM) == LM_ON || s == LM_ON) {
    if (!Unset(min)) minScale = min;
    if (!Unset(max)) maxScale = max;
  }
  SetState(LM_ZOOM, s);
}

// Null keeps the stored values. If there are none yet, each channel gets "0", which means three
// entries for a colour item and one otherwise, so that the value cell has something to show when
// the check goes on.
void LMGenItem::SetTransparency(int s, const std::vector<std::string>* values) {
  if (values)
    transparentValues = *values;
  else if (transparentValues.empty())
    transparentValues.assign(IsColour() ? 3 : 1, "0");
  SetState(LM_TRANSPARENCY, s);
}

// A value outside 0 to 100, such as the -1 ToggleCell passes, changes only the state and keeps the
// stored opacity.
void LMGenItem::SetOpacity(int s, double value) {
  if (value >= 0.0 && value <= 100.0)
    opacity = value;
  else if (Unset(opacity))
    opacity = -1.0;
  SetState(LM_OPACITY, s);
}

void LMGenItem::StoreNoDataColour(const XOMColor* colour) {
  // The new copy is made before reset deletes the old colour, so SetNoData may pass in the stored
  // colour itself. The swatch cell holds the old object's address, so the rows must be filled
  // again after this.
  noDataColour.reset(colour ? new XOMColor(*colour) : nullptr);
}

void LMGenItem::SetNoData(int s, const XOMColor* colour) {
  const XOMColor black(0, 0, 0);
  // Without a colour the stored one is used again, and black if there has never been one.
  if (!colour) colour = noDataColour ? noDataColour.get() : &black;
  StoreNoDataColour(colour);
  SetState(LM_NODATA, s);
}

WUXImage* LMGenItem::GetIcon() {
  // An icon found nowhere is not looked for again at every draw of the
  // row: each search walks the installation's folders.
  if (!icon && iconName && !iconSought) {
    // Set before the search, so a failed search counts as done too.
    iconSought = 1;
    const XOMColor cyan(0, 255, 255);
    icon = PrepareIconRecolored(iconName, &cyan, &kWhite);
  }
  return icon;
}

// Looks only below this item; its own flag has to be asked for with IsIncomplete.
int LMGenItem::ChildIncomplete() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i))
      if (child->IsIncomplete() || child->ChildIncomplete()) return 1;
  return 0;
}

// The preference is fetched at each call, so a change saved by the options takes effect at the
// next fill. Without a panel no column is shown.
int LMGenItem::IsColumnShown(int column) const {
  if (!panel) return 0;
  return PreferenceShown(LayerManagerOptions::PreferenceOfColumn(column));
}

// The ground of cells that cannot be edited: light grey where there is a stored value to show,
// dark grey where there is none. An opacity of 60 gives light grey, the unset -1 dark grey. The
// layer kinds override single columns and pass the rest on to this.
XOMColor LMGenItem::GetCellBackground(int column) {
  switch (column) {
    case LM_LEGEND:
      return GetState(LM_VISIBLE) == LM_OFF && GetState(LM_LEGEND) != LM_OFF ? kLightGrey : kDarkGrey;
    case LM_MINSCALE:
    case LM_MAXSCALE:
      return kLightGrey;
    case LM_TRANSPARENT_VALUES:
      return transparentValues.empty() ? kDarkGrey : kLightGrey;
    case LM_OPACITY_VALUE:
      return opacity >= 0.0 && opacity <= 100.0 ? kLightGrey : kDarkGrey;
    case LM_NODATA_COLOUR:
      return noDataColour ? kLightGrey : kDarkGrey;
    default:
      return kDarkGrey;
  }
}

// Several values get a channel letter each, so "0", "10:20" and "5" become "R0G10:20B5". A single
// value is written without a letter.
std::string LMGenItem::JoinTransparentValues() const {
  std::string joined;
  const bool lettered = transparentValues.size() > 1;
  for (size_t i = 0; i < transparentValues.size(); ++i) {
    if (lettered) joined += i == 0 ? 'R' : i == 1 ? 'G' : 'B';
    joined += transparentValues[i];
  }
  return joined;
}

// Reads back what JoinTransparentValues writes: "R0G10:20B5" gives "0", "10:20" and "5". The
// letters are optional, so "0 10:20 5" gives the same. A channel that is missing or not valid
// returns 0 and leaves the caller's values as they were.
int LMGenItem::ParseTransparentValues(const char* text, std::vector<std::string>* values) {
  const int wanted = IsColour() ? 3 : 1;
  std::vector<std::string> parsed;
  const char* p = text ? text : "";
  for (int channel = 1; channel <= wanted; ++channel) {
    while (*p == ' ') ++p;
    if (*p == 'R' || *p == 'G' || *p == 'B' || *p == 'r' || *p == 'g' || *p == 'b') ++p;
    std::string value;
    while (std::isdigit(static_cast<unsigned char>(*p)) || *p == ',' || *p == ':') value += *p++;
    if (value.empty() || !IsValidTransparentValue(channel, value.c_str())) return 0;
    parsed.push_back(value);
  }
  if (values) *values = parsed;
  return 1;
}

// Text for a cell from the stored values. Unset scales and values out of range give an empty text,
// and scales and opacity lose their fraction, so 2500.7 is shown as "2500".
std::string LMGenItem::GetCellText(int column) {
  char text[64] = "";
  switch (column) {
    case LM_NAME:
      return name;
    case LM_PRIORITY:
      if (priority >= 0 && priority <= 32000) snprintf(text, sizeof text, "%d", priority);
      break;
    case LM_MINSCALE:
      if (!Unset(minScale)) snprintf(text, sizeof text, "%d", static_cast<int>(minScale));
      break;
    case LM_MAXSCALE:
      if (!Unset(maxScale)) snprintf(text, sizeof text, "%d", static_cast<int>(maxScale));
      break;
    case LM_TRANSPARENT_VALUES:
      return JoinTransparentValues();
    case LM_OPACITY_VALUE:
      if (opacity >= 0.0 && opacity <= 100.0) snprintf(text, sizeof text, "%d", static_cast<int>(opacity));
      break;
    default:
      break;
  }
  return text;
}

// --------------------------------------------------------------- rows

int LMGenItem::CountRows() {
  // Counts the item itself and everything below it: a map with one area of two layers takes 1 + 1
  // + 2 = 4 rows.
  int rows = 1;
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i)) rows += child->CountRows();
  return rows;
}

// The user data of this column is what LMRootItem::ItemOfRow uses to get from a row to its item,
// so it must stay an LMGenItem pointer.
void LMGenItem::FillNameCell(int row) {
  if (YXTTable* table = GetTable())
    table->SetCellValues(LM_NAME, row, wuxText, name.c_str(), YXTResCellDrawFunction, NameDraw, wuxIsEditable, 1,
                         wuxBackground, &kWhite, YXTResCellUserData, static_cast<void*>(this), wuxEnd);
}

// Writes a cell that only shows its value. The draw function is set to null explicitly, because
// the cell may still have the check mark or the red frame from an earlier fill.
void LMGenItem::FillValueCell(int column, int row) {
  YXTTable* table = GetTable();
  if (!table) return;
  const XOMColor background = GetCellBackground(column);
  const std::string text = GetCellText(column);
  table->SetCellValues(column, row, wuxText, text.c_str(), YXTResCellDrawFunction, nullptr, wuxIsEditable, 0,
                       wuxBackground, &background, YXTResCellUserData, static_cast<void*>(this), wuxEnd);
}

void LMGenItem::FillCheckCell(int column, int row, const XOMColor* background) {
  YXTTable* table = GetTable();
  if (!table) return;
  const XOMColor* back = background ? background : &kWhite;
  const int s = GetState(column);
  // On and mixed show their mark even in a disabled cell; only an unchecked cell can look
  // disabled. The user data here is the mark's colour and not the item, so the item of a row must
  // be looked up through the name column.
  if (s == LM_ON || s == LM_MIXED) {
    table->SetCellValues(column, row, wuxText, "", YXTResCellDrawFunction, CheckMarkDraw, wuxIsEditable, 0,
                         wuxBackground, back, YXTResCellUserData,
                         static_cast<void*>(const_cast<XOMColor*>(s == LM_ON ? &kGreen : &kMarkGrey)), wuxEnd);
  } else if (IsCellDisabled(column)) {
    // Off and disabled: greyed with the item's own background instead of an empty white box.
    FillValueCell(column, row);
  } else {
    table->SetCellValues(column, row, wuxText, "", YXTResCellDrawFunction, nullptr, wuxIsEditable, 0, wuxBackground,
                         back, YXTResCellUserData, static_cast<void*>(this), wuxEnd);
  }
}

// Writes the item's row, then those of its children, and returns the next free row. Cells of
// hidden columns are not written.
int LMGenItem::FillRows(int row) {
  YXTTable* table = GetTable();
  if (table) {
    FillNameCell(row);
    if (IsColumnShown(LM_VISIBLE)) FillCheckCell(LM_VISIBLE, row, nullptr);
    if (IsColumnShown(LM_LEGEND)) {
      // With the item invisible the legend cell turns light grey but keeps its check mark if it
      // has one, so the state is still seen.
      if (GetState(LM_VISIBLE) == LM_OFF)
        FillCheckCell(LM_LEGEND, row, &kLightGrey);
      else if (GetChildCount() > 0 && IsCellDisabled(LM_LEGEND))
        FillValueCell(LM_LEGEND, row);
      else
        FillCheckCell(LM_LEGEND, row, nullptr);
    }
    if (IsColumnShown(LM_READONLY)) FillCheckCell(LM_READONLY, row, nullptr);
    if (IsColumnShown(LM_PRIORITY)) {
      if (IsCellDisabled(LM_PRIORITY)) {
        FillValueCell(LM_PRIORITY, row);
      } else {
        char text[32];
        snprintf(text, sizeof text, "%d", priority);
        table->SetCellValues(LM_PRIORITY, row, wuxText, text, YXTResCellDrawFunction, nullptr, wuxIsEditable, 1,
                             wuxBackground, &kWhite, YXTResCellUserData, static_cast<void*>(this), wuxEnd);
      }
    }
    if (IsColumnShown(LM_SELECTABLE)) FillCheckCell(LM_SELECTABLE, row, nullptr);
    if (IsColumnShown(LM_ZOOM)) {
      FillCheckCell(LM_ZOOM, row, nullptr);
      // The flag is built anew at each fill, so entering the missing scale clears it. CheckRows
      // reads it later.
      incomplete = 0;
      // With zoom off the scales are still shown, but greyed and not editable. Groups always land
      // here, because GroupCellDisabled disables both scale columns.
      if (GetState(LM_ZOOM) == LM_OFF || IsCellDisabled(LM_MINSCALE) || IsCellDisabled(LM_MAXSCALE)) {
        FillValueCell(LM_MINSCALE, row);
        FillValueCell(LM_MAXSCALE, row);
      } else {
        for (int column : {LM_MINSCALE, LM_MAXSCALE}) {
          const double value = column == LM_MINSCALE ? minScale : maxScale;
          const bool missing = Unset(value);
          // A single missing scale makes the item incomplete; its cell stays editable and gets the
          // red frame.
          if (missing) incomplete = 1;
          const std::string text = GetCellText(column);
          table->SetCellValues(column, row, wuxText, text.c_str(), YXTResCellDrawFunction,
                               missing ? MissingValueDraw : nullptr, wuxIsEditable, 1, wuxBackground, &kWhite,
                               YXTResCellUserData, static_cast<void*>(this), wuxEnd);
        }
      }
    }
    if (IsColumnShown(LM_TRANSPARENCY)) {
      FillCheckCell(LM_TRANSPARENCY, row, nullptr);
      if (GetState(LM_TRANSPARENCY) == LM_OFF || IsCellDisabled(LM_TRANSPARENT_VALUES)) {
        FillValueCell(LM_TRANSPARENT_VALUES, row);
      } else {
        const std::string text = JoinTransparentValues();
        table->SetCellValues(LM_TRANSPARENT_VALUES, row, wuxText, text.c_str(), YXTResCellDrawFunction, nullptr,
                             wuxIsEditable, 1, wuxBackground, &kWhite, YXTResCellUserData, static_cast<void*>(this),
                             wuxEnd);
      }
    }
    if (IsColumnShown(LM_OPACITY)) {
      FillCheckCell(LM_OPACITY, row, nullptr);
      if (GetState(LM_OPACITY) == LM_OFF || IsCellDisabled(LM_OPACITY_VALUE)) {
        FillValueCell(LM_OPACITY_VALUE, row);
      } else {
        char text[32] = "100";
        // An opacity never given is shown as 100, but this is text only: the stored value stays
        // unset and ApplyOpacity then leaves the layer as it is.
        if (!Unset(opacity)) snprintf(text, sizeof text, "%d", static_cast<int>(opacity));
        table->SetCellValues(LM_OPACITY_VALUE, row, wuxText, text, YXTResCellDrawFunction, nullptr, wuxIsEditable, 1,
                             wuxBackground, &kWhite, YXTResCellUserData, static_cast<void*>(this), wuxEnd);
      }
    }
    if (IsColumnShown(LM_NODATA)) {
      FillCheckCell(LM_NODATA, row, nullptr);
      const bool inactive = GetState(LM_NODATA) == LM_OFF || IsCellDisabled(LM_NODATA_COLOUR);
      if (inactive) FillValueCell(LM_NODATA_COLOUR, row);
      // Comes after FillValueCell on purpose, replacing the drawing and background just set. A
      // stored colour is thus still shown while the check is off, on light grey instead of white.
      if (noDataColour)
        table->SetCellValues(LM_NODATA_COLOUR, row, YXTResCellDrawFunction, SwatchDraw, YXTResCellUserData,
                             static_cast<void*>(noDataColour.get()), wuxIsEditable, 0, wuxBackground,
                             inactive ? &kLightGrey : &kWhite, wuxEnd);
    }
  }
  // The row is counted even without a table, so the numbering of the rows below does not depend on
  // it.
  return FillChildRows(row + 1);
}

int LMGenItem::FillChildRows(int row) {
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i)) row = child->FillRows(row);
  return row;
}

// Settles what the user left unfinished by switching the check off instead of keeping half a
// value. Rows are counted as in FillRows, one for the item and then the children, since the
// transparency test reads the cell at that row.
int LMGenItem::CheckRows(int row) {
  if (incomplete) {
    // One missing scale is enough: a minimum of 50000 with no maximum switches the zoom range off.
    if (GetState(LM_ZOOM) != LM_OFF && (Unset(minScale) || Unset(maxScale))) SetState(LM_ZOOM, LM_OFF);
    if (GetState(LM_TRANSPARENCY) != LM_OFF) {
      YXTTable* table = GetTable();
      YXTCell_t* cell = table ? table->GetYXTCell(LM_TRANSPARENT_VALUES, row) : nullptr;
      // A cell that cannot be had counts as empty.
      if (!cell || !cell->text || !*cell->text) SetState(LM_TRANSPARENCY, LM_OFF);
    }
    incomplete = 0;
  }
  return CheckChildRows(row + 1);
}

int LMGenItem::CheckChildRows(int row) {
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i)) row = child->CheckRows(row);
  return row;
}

// Hands the edited copies to the model, the item's own before those of its children. The steps are
// overridden where an item has something to write: a map only its name, an area its name and
// priority, a layer each of them.
void LMGenItem::Apply() {
  ApplyName();
  ApplyVisible();
  ApplyLegend();
  ApplyReadOnly();
  ApplyPriority();
  ApplySelectable();
  ApplyZoomScale();
  ApplyTransparency();
  ApplyOpacity();
  ApplyNoData();
  ApplyChildren();
}

void LMGenItem::ApplyChildren() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (LMGenItem* child = GetItemChild(i)) child->Apply();
}

// --------------------------------------------------------------- editing

void LMGenItem::ToggleCell(int column) {
  if (column < 0 || !IsCheckColumn(column) || IsCellDisabled(column)) return;
  // A mixed group goes to off at the first click and to on at the second.
  const int next = GetState(column) == LM_OFF ? LM_ON : LM_OFF;
  switch (column) {
    case LM_ZOOM:
      // The -1 and null arguments keep the stored values. These columns go through their own
      // setters instead of SetState so that a missing value gets its default.
      SetZoomScale(next, -1.0, -1.0);
      break;
    case LM_TRANSPARENCY:
      SetTransparency(next, nullptr);
      break;
    case LM_OPACITY:
      SetOpacity(next, -1.0);
      break;
    case LM_NODATA:
      SetNoData(next, nullptr);
      break;
    default:
      SetState(column, next);
  }
  // A toggle can change the items above and below as well, so the whole table is refreshed and not
  // just this cell.
  if (panel) panel->RefreshItems();
}

namespace {

void Warn(const char* key) { PopupWarning(NLSLookup(key), nullptr); }

// An integer text: its value, and whether anything but digits (and one
// leading sign) followed.
bool WholeInteger(const std::string& text, long* value) {
  // "12" is accepted, while "12a" stops at the letter and is refused, as is an empty text. A
  // number too large for long comes back as the nearest limit, so callers still need their own
  // range check.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

}  // namespace

// Takes the text typed into an editable cell, trims the spaces at both ends and stores it only if
// it passes the column's check. A null text is treated as empty.
void LMGenItem::CellEdited(int column, const char* typed) {
  std::string text = typed ? typed : "";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  long value = 0;
  switch (column) {
    case LM_NAME:
      SetItemName(text.c_str());
      break;
    case LM_PRIORITY:
      // A refused text leaves the old priority in place.
      if (WholeInteger(text, &value) && value >= 0 && value <= 32000)
        SetPriority(static_cast<int>(value));
      else
        Warn("@LyrMgr-InvalidPriority:Priority must be an integer between 0 and 32000");
      break;
    case LM_MINSCALE:
    case LM_MAXSCALE: {
      // An empty text unsets the scale.
      double scale = -1.0;
      if (!text.empty()) {
        const long read = std::atol(text.c_str());
        // A text without a leading number also reads as 0, so only the exact text "0" is believed
        // to mean it: "abc" gives the warning and leaves scale unset.
        if (read == 0 && text != "0")
          Warn("@DISINZ-NoCharacter:Can not enter character('s)");
        else
          scale = static_cast<double>(read);
      }
      if (column == LM_MINSCALE) {
        // Scales are compared as denominators, so the minimum scale has to be the larger number.
        // With a maximum of 1000, a minimum of 500 or of 1000 itself is refused and the minimum
        // becomes unset; 50000 is taken.
        if (!Unset(scale) && !Unset(maxScale) && maxScale >= scale) {
          Warn("@DISINZ-MinBiggerThanMax:Minimum Scale should be larger than Maximum Scale");
          scale = -1.0;
        }
        // Written directly, because SetZoomScale reads -1 as keep and could not unset a scale. The
        // call below then only sets the present state again.
        minScale = scale;
      } else {
        if (!Unset(scale) && !Unset(minScale) && scale >= minScale) {
          Warn("@DISINZ-MaxBiggerThanMin:Maximum Scale should be less than Minimum Scale");
          scale = -1.0;
        }
        maxScale = scale;
      }
      SetZoomScale(GetState(LM_ZOOM), -1.0, -1.0);
      break;
    }
    case LM_TRANSPARENT_VALUES: {
      std::vector<std::string> values;
      if (ParseTransparentValues(text.c_str(), &values))
        SetTransparency(GetState(LM_TRANSPARENCY), &values);
      else
        Warn("@ValueNotValidSelectLayerType:Value not valid for selected layer type");
      break;
    }
    case LM_OPACITY_VALUE:
      if (WholeInteger(text, &value) && value >= 0 && value <= 100)
        SetOpacity(GetState(LM_OPACITY), static_cast<double>(value));
      else
        Warn("@LyrMgr-InvalidOpacity:Opacity range muste be between 0-100");
      break;
    default:
      break;
  }
  // Refreshed after a refused text too, so that the cell goes back to the stored value.
  if (panel) panel->RefreshItems();
}

// =================================================================== root

LMRootItem::LMRootItem(LayerManager* panel, TYRNObject* parent, const char* name) : LMGenItem(panel, parent, name) {
  mcRegisterTYRNClass("LMRootItem", "LMGenItem", nullptr);
  SetIconName("tl_10x16_dots.bmp");
  project = TYRNGetCurrentProject();
  if (!project) return;
  // The new items are not kept in a variable: each one attaches itself to this item as its parent.
  for (int i = 0; i < project->GetChildCount(); ++i)
    if (auto* map = dynamic_cast<TYRNMap*>(project->GetChild(i))) new LMMapItem(panel, this, map);
  // Both callbacks have this item as target, which lets DestroyRespond remove them with a single
  // call.
  project->AddCallback(MAPOpenedEvent::Code, MapOpenedCB, EvUrgent, this, nullptr);
  project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
}

LMRootItem::~LMRootItem() = default;

// Lets go of the project first and then empties the cells, since these hold pointers to items that
// are about to go away. The base class comes last.
void LMRootItem::DestroyRespond() {
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  project = nullptr;
  if (YXTTable* table = GetTable()) {
    const XOMColor white(255, 255, 255);
    for (int row = 0; row < 15 && row < table->GetRows(); ++row)
      for (int column = 0; column < LM_COLUMNS && column < table->GetColumns(); ++column) {
        table->ClearCell(column, row, 1, 1);
        table->SetCellValues(column, row, wuxBackground, &white, wuxEnd);
      }
  }
  LMGenItem::DestroyRespond();
}

TYRNObject* LMRootItem::GetBound() const { return project; }

int LMRootItem::CountRows() { return LMGenItem::CountRows(); }

// The root has no row of its own, so its children start at the given row. Rows left over among the
// first 15 are blanked: with 4 rows filled from row 0, rows 4 to 14 are cleared. The return value
// then includes the blanked rows.
int LMRootItem::FillRows(int row) {
  SetIncomplete(0);
  int next = FillChildRows(row);
  if (YXTTable* table = GetTable()) {
    for (; next < 15 && next < table->GetRows(); ++next)
      for (int column = 0; column < LM_COLUMNS; ++column) {
        table->ClearCell(column, next, 1, 1);
        table->SetCellValues(column, next, wuxBackground, &kWhite, YXTResCellDrawFunction, nullptr, wuxEnd);
      }
    // One draw at the end, after all cells have been set.
    table->Draw(0);
  }
  return next;
}

// Works only on the name column, because the user data of other columns may be a colour. Gives
// null without a table or a cell.
LMGenItem* LMRootItem::ItemOfRow(int row) const {
  YXTTable* table = GetTable();
  YXTCell_t* cell = table ? table->GetYXTCell(LM_NAME, row) : nullptr;
  return cell ? static_cast<LMGenItem*>(cell->userData) : nullptr;
}

void LMRootItem::MapOpenedCB(XOMEvent* event) {
  auto* root = static_cast<LMRootItem*>(ItemOf(event));
  if (!root->project) return;
  // Goes through all maps of the project instead of asking the event which one was opened;
  // FindItemFor skips those that already have an item.
  for (int i = 0; i < root->project->GetChildCount(); ++i) {
    auto* map = dynamic_cast<TYRNMap*>(root->project->GetChild(i));
    if (map && !root->FindItemFor(map)) new LMMapItem(root->GetPanel(), root, map);
  }
  if (LayerManager* panel = root->GetPanel()) {
    // The row count has changed, so the rows are set up before they are filled.
    panel->SetupRows();
    panel->RefreshItems();
  }
}

void LMRootItem::ProjectGoneCB(XOMEvent* event) {
  auto* root = static_cast<LMRootItem*>(ItemOf(event));
  if (root->project) root->project->RemoveCallback(-1, nullptr, EvAny, root, nullptr);
  // Cleared so that a later DestroyRespond does not reach for the project that is going away. The
  // root itself stays, without children.
  root->project = nullptr;
  root->DestroyChildren();
}

// =================================================================== bound items

LMBoundItem::LMBoundItem(LayerManager* panel, TYRNObject* parent, const char* name, TYRNObject* bound)
    : LMGenItem(panel, parent, name), bound(bound) {
  // The item does not own the bound object; this callback tells it when to let go of the pointer.
  if (bound) bound->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
}

LMBoundItem::~LMBoundItem() = default;

void LMBoundItem::DestroyRespond() {
  // Removes each callback that has this item as target, so GoneCB and those added by Follow all go
  // at once.
  if (bound) bound->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  bound = nullptr;
  LMGenItem::DestroyRespond();
}

// Callbacks for all the given codes go to ChangedCB, and the overridden Changed tells them apart
// by the event's code.
void LMBoundItem::Follow(std::initializer_list<int> codes) {
  if (!bound) return;
  for (int code : codes) bound->AddCallback(code, ChangedCB, EvUrgent, this, nullptr);
}

void LMBoundItem::Refill() {
  if (LayerManager* panel = GetPanel()) {
    panel->SetupRows();
    panel->RefreshItems();
  }
}

void LMBoundItem::ChangedCB(XOMEvent* event) {
  auto* item = static_cast<LMBoundItem*>(ItemOf(event));
  if (!item->bound) return;
  // Changed updates the item's copies from the model first; only then are the rows filled from
  // them.
  item->Changed(event);
  item->Refill();
}

void LMBoundItem::GoneCB(XOMEvent* event) {
  auto* item = static_cast<LMBoundItem*>(ItemOf(event));
  // Reacts only to the end of the bound object itself; the same event from any other source is
  // ignored.
  if (event->GetSource() != item->bound) return;
  item->bound->RemoveCallback(-1, nullptr, EvAny, item, nullptr);
  item->bound = nullptr;
  // The panel is fetched before Destroy, because the item must not be used after it. The rows are
  // set up last, when the item no longer counts.
  LayerManager* panel = item->GetPanel();
  item->Destroy();
  if (panel) panel->SetupRows();
}

// --------------------------------------------------------------- map

LMMapItem::LMMapItem(LayerManager* panel, TYRNObject* parent, TYRNMap* map)
    : LMBoundItem(panel, parent, "LMMapItem", map) {
  mcRegisterTYRNClass("LMMapItem", "LMGenItem", nullptr);
  SetIconName("tl_map.bmp");
  // Runs from the last model child to the first, so the topmost area gets the first row, the same
  // order Reorder produces. A null map gives -1 and skips the loop.
  for (int i = map ? map->GetChildCount() - 1 : -1; i >= 0; --i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) AddArea(area);
  Initialize();
  Follow({MAPAreaAddedEvent::Code, MAPDescriptionChangedEvent::Code});
}

TYRNMap* LMMapItem::GetMap() const { return dynamic_cast<TYRNMap*>(GetBound()); }

// Generation areas get no row. An area that already has an item is skipped, so Changed can offer
// all areas again.
void LMMapItem::AddArea(TYRNMapArea* area) {
  if (!area || area->IsGenerationArea() || FindItemFor(area)) return;
  new LMAreaItem(GetPanel(), this, area);
}

void LMMapItem::Reorder() { ReorderAsModel(this, GetMap()); }

// The project's current map is the active one, which NameDraw writes in blue.
int LMMapItem::IsActive() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project && GetMap() && project->GetCurrentMap() == GetMap();
}

// Disabled either because all children are, or by the rule for groups. The 1 fixes the map's
// priority cell.
int LMMapItem::IsCellDisabled(int column) {
  return LMGenItem::IsCellDisabled(column) || GroupCellDisabled(*this, column, 1);
}

XOMColor LMMapItem::GetCellBackground(int) { return kDarkGrey; }

void LMMapItem::Initialize() {
  if (TYRNMap* map = GetMap()) SetItemName(map->GetDescription());
}

void LMMapItem::ApplyName() {
  TYRNMap* map = GetMap();
  // Written only if it differs, so an unchanged name causes no change in the model. A missing
  // description counts as different.
  if (map && (!map->GetDescription() || strcmp(map->GetDescription(), GetItemName()) != 0))
    map->SetDescription(GetItemName());
}

void LMMapItem::Changed(XOMEvent* event) {
  TYRNMap* map = GetMap();
  if (event->GetCode() == MAPAreaAddedEvent::Code && map) {
    for (int i = map->GetChildCount() - 1; i >= 0; --i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) AddArea(area);
    // New items are made after the existing ones, so their place among the areas has to be put
    // right.
    Reorder();
  } else {
    Initialize();
  }
}

// --------------------------------------------------------------- area

LMAreaItem::LMAreaItem(LayerManager* panel, TYRNObject* parent, TYRNMapArea* area)
    : LMBoundItem(panel, parent, "LMAreaItem", area) {
  mcRegisterTYRNClass("LMAreaItem", "LMGenItem", nullptr);
  SetIconName("tl_area.bmp");
  for (int i = area ? area->GetChildCount() - 1 : -1; i >= 0; --i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) AddLayer(layer);
  Initialize();
  Follow({JDescriptionChangedEvent::Code, JPriorityChangedEvent::Code, ARELayerAddedEvent::Code});
}

TYRNMapArea* LMAreaItem::GetArea() const { return dynamic_cast<TYRNMapArea*>(GetBound()); }

// Layers that are not user visible get a row only in debug mode. Make may also return null for a
// kind it does not know, and then the layer has no row.
void LMAreaItem::AddLayer(TYRNMapLayer* layer) {
  if (!layer || FindItemFor(layer)) return;
  if (!layer->IsUserVisible() && !GetDebugMode()) return;
  LMLayerItem::Make(GetPanel(), this, layer);
}

void LMAreaItem::Reorder() { ReorderAsModel(this, GetArea()); }

// Active means current within its own map, so an area can be blue even if its map is not the
// current one.
int LMAreaItem::IsActive() {
  TYRNMapArea* area = GetArea();
  auto* map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  return map && map->GetCurrentArea() == area;
}

int LMAreaItem::IsCellDisabled(int column) {
  return LMGenItem::IsCellDisabled(column) || GroupCellDisabled(*this, column, 0);
}

XOMColor LMAreaItem::GetCellBackground(int) { return kDarkGrey; }

void LMAreaItem::Initialize() {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  SetItemName(NLSLookup(area->GetDescription() ? area->GetDescription() : ""));
  SetPriority(area->GetPriority());
}

void LMAreaItem::ApplyName() {
  TYRNMapArea* area = GetArea();
  // Compared with the looked-up text, because that is what Initialize put into the row. Comparing
  // the raw description would overwrite a message key with its translated text although nobody
  // edited it.
  if (area && (!area->GetDescription() || strcmp(NLSLookup(area->GetDescription()), GetItemName()) != 0))
    area->SetDescription(GetItemName());
}

void LMAreaItem::ApplyPriority() {
  TYRNMapArea* area = GetArea();
  if (area && area->GetPriority() != GetPriority()) area->SetPriority(GetPriority(), 1);
}

void LMAreaItem::Changed(XOMEvent* event) {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  if (event->GetCode() == ARELayerAddedEvent::Code) {
    for (int i = area->GetChildCount() - 1; i >= 0; --i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) AddLayer(layer);
    Reorder();
  } else if (event->GetCode() == JDescriptionChangedEvent::Code) {
    SetItemName(area->GetDescription());
  } else {
    SetPriority(area->GetPriority());
    // Areas are listed in the order of the map's children, so a new priority may move this row.
    if (auto* map = dynamic_cast<LMMapItem*>(GetParent())) map->Reorder();
  }
}

// =================================================================== layers

LMLayerItem::LMLayerItem(LayerManager* panel, TYRNObject* parent, const char* name, TYRNMapLayer* layer)
    : LMBoundItem(panel, parent, name, layer) {
  mcRegisterTYRNClass("LMLayerItem", "LMGenItem", nullptr);
  // Initialize is not called here: it uses GetShapeCount and InitializeKind, and in a base
  // constructor those would not reach the derived class. Make calls it once the object is
  // complete.
  Follow({JPriorityChangedEvent::Code, LYRVisibleChangedEvent::Code, LYRZoomScaledChangedEvent::Code,
          JDescriptionChangedEvent::Code, VLYRSelectableChangedEvent::Code, LYRReadWriteChangedEvent::Code,
          LYROpacityChangedEvent::Code, LYRTransparencyChangedEvent::Code, LYRNoDataValueChangedEvent::Code});
}

// Picks the item class by the layer's type, testing in this order and taking the first match.
// Other types give null and no item. The new item belongs to parent, so the caller need not keep
// the pointer.
LMLayerItem* LMLayerItem::Make(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer) {
  LMLayerItem* item = nullptr;
  if (dynamic_cast<TYRNMapVectorLayer*>(layer))
    item = new LMLVecLayerItem(panel, parent, layer);
  else if (dynamic_cast<TYRNMapRGBLayer*>(layer))
    item = new LMLRGBLayerItem(panel, parent, layer);
  else if (dynamic_cast<TYRNMapPCTLayer*>(layer))
    item = new LMLPCTLayerItem(panel, parent, layer);
  else if (dynamic_cast<TYRNMapBitmapLayer*>(layer))
    item = new LMLBitmapLayerItem(panel, parent, layer);
  else if (dynamic_cast<TYRNMapThematicLayer*>(layer))
    item = new LMLThematicLayerItem(panel, parent, layer);
  if (item) item->Initialize();
  return item;
}

TYRNMapLayer* LMLayerItem::GetLayer() const { return dynamic_cast<TYRNMapLayer*>(GetBound()); }

int LMLayerItem::IsActive() {
  TYRNMapLayer* layer = GetLayer();
  TYRNMap* map = layer ? layer->GetMap() : nullptr;
  return map && map->GetActiveLayer() == layer;
}

// For a colour layer the channels are 1 to 3, otherwise just 1. "0,10:20" is valid; "20:10" is
// not, because 10 is below 20, and neither is ",5", where no number is read first.
int LMLayerItem::IsValidTransparentValue(int channel, const char* text) {
  const int channels = IsColour() ? 3 : 1;
  if (channel < 1 || channel > channels || !text || !*text) return 0;
  // Values or low:high ranges separated by commas, each range rising.
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const long low = std::strtol(p, &end, 10);
    if (end == p) return 0;
    p = end;
    if (*p == ':') {
      const char* q = p + 1;
      const long high = std::strtol(q, &end, 10);
      if (end == q || high < low) return 0;
      p = end;
    }
    if (*p == ',')
      ++p;
    else if (*p)
      return 0;
  }
  return 1;
}

// Copies the layer's settings into the item, replacing what was there. It runs when the item is
// made and again at each change of the layer.
void LMLayerItem::Initialize() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer) return;
  int legend = LM_ON;
  // A count of 0 means an empty layer. A vector layer without its data layer reports -1 instead
  // and is not taken as empty.
  if (layer->AreAllItemsHidden() || GetShapeCount() == 0)
    legend = LM_OFF;
  else if (layer->HasMixedItemVisibility())
    legend = LM_MIXED;
  if (dynamic_cast<TYRNMapRGBLayer*>(layer)) legend = LM_OFF;
  SetStateRaw(LM_LEGEND, legend);
  SetItemName(NLSLookup(layer->GetDescription() ? layer->GetDescription() : ""));
  SetStateRaw(LM_VISIBLE, layer->IsDisplayable() ? LM_ON : LM_OFF);
  SetStateRaw(LM_SELECTABLE, layer->IsSelectable() ? LM_ON : LM_OFF);
  // The column shows read-only, the reverse of what the layer stores.
  SetStateRaw(LM_READONLY, layer->IsWritable() ? LM_OFF : LM_ON);
  SetPriority(layer->GetPriority());
  double min = layer->GetMinimumZoomScale(), max = layer->GetMaximumZoomScale();
  // Minimum and maximum both 0 mean that no range was given, so they become the unset -1. A single
  // 0 is kept.
  if (std::fabs(min - max) < 1e-9 && std::fabs(min) < 1e-9) min = max = -1.0;
  StoreScales(min, max);
  SetStateRaw(LM_ZOOM, layer->GetDisplayWithinZoomScale() ? LM_ON : LM_OFF);
  InitializeKind();
  // The parents follow what the model says.
  if (auto* parent = dynamic_cast<LMGenItem*>(GetParent()))
    for (int column :
         {LM_VISIBLE, LM_LEGEND, LM_READONLY, LM_ZOOM, LM_SELECTABLE, LM_TRANSPARENCY, LM_OPACITY, LM_NODATA})
      parent->Recompute(column);
}

int LMLayerItem::ChannelsHaveNoData() {
  auto* raster = dynamic_cast<TYRNMapRasterLayer*>(GetLayer());
  if (!raster) return 0;
  int count = 0;
  double* values = raster->GetNoDataValues(&count);
  // All channels must have a no-data value: if one is undefined the colour is not offered. The
  // array is freed here, also when the test fails.
  int available = count > 0 && values;
  for (int i = 0; available && i < count; ++i)
    if (values[i] == TYRNTileLayer::GetBGValueUndefined()) available = 0;
  free(values);
  return available;
}

void LMLayerItem::Changed(XOMEvent* event) {
  Initialize();
  if (event->GetCode() == JDescriptionChangedEvent::Code && GetLayer()) SetItemName(GetLayer()->GetDescription());
  // The layers are listed in the order of the area's children, which a new priority can change.
  if (event->GetCode() == JPriorityChangedEvent::Code)
    if (auto* area = dynamic_cast<LMAreaItem*>(GetParent())) area->Reorder();
}

void LMLayerItem::ApplyName() {
  TYRNMapLayer* layer = GetLayer();
  if (layer && strcmp(NLSLookup(layer->GetDescription() ? layer->GetDescription() : ""), GetItemName()) != 0)
    layer->SetDescription(GetItemName());
}

void LMLayerItem::ApplyVisible() {
  TYRNMapLayer* layer = GetLayer();
  const int on = GetState(LM_VISIBLE) != LM_OFF;
  if (layer && layer->IsDisplayable() != on) layer->SetDisplayable(on);
}

void LMLayerItem::ApplyLegend() {
  TYRNMapLayer* layer = GetLayer();
  // A mixed legend stands for items set one by one, and writing a single value would lose that.
  // RGB layers are left out because Initialize forces their legend to off without asking the
  // layer.
  if (layer && GetState(LM_LEGEND) != LM_MIXED && !dynamic_cast<TYRNMapRGBLayer*>(layer))
    layer->SetAllItemsVisible(GetState(LM_LEGEND) == LM_ON);
}

void LMLayerItem::ApplyReadOnly() {
  TYRNMapLayer* layer = GetLayer();
  const int writable = GetState(LM_READONLY) == LM_OFF;
  if (layer && layer->IsWritable() != writable) layer->SetWritable(writable);
}

void LMLayerItem::ApplyPriority() {
  TYRNMapLayer* layer = GetLayer();
  if (layer && layer->GetPriority() != GetPriority()) layer->SetPriority(GetPriority(), 1);
}

void LMLayerItem::ApplySelectable() {
  TYRNMapLayer* layer = GetLayer();
  const int on = GetState(LM_SELECTABLE) != LM_OFF;
  // The layer's answer is brought to 0 or 1 first, since on is exactly 0 or 1.
  if (layer && (layer->IsSelectable() != 0) != on) layer->SetSelectable(on);
}

// The scales are written only with the range on, so switching it off leaves those in the layer. An
// unset scale would be written as -1, which is why CheckRows has to come before Apply.
void LMLayerItem::ApplyZoomScale() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer) return;
  const int on = GetState(LM_ZOOM) != LM_OFF;
  if ((layer->GetDisplayWithinZoomScale() != 0) != on) layer->SetDisplayWithinZoomScale(on);
  if (!on) return;
  layer->SetMinimumZoomScale(GetMinScale());
  layer->SetMaximumZoomScale(GetMaxScale());
}

void LMLayerItem::ApplyTransparency() {
  TYRNMapLayer* layer = GetLayer();
  // Without stored values nothing is written, not even the state.
  if (!layer || GetTransparentValues().empty()) return;
  StringList list = nullptr;
  for (const std::string& value : GetTransparentValues()) list = AddStringToList(list, value.c_str());
  // The ranges are passed on even with the check off; the last argument says whether they are in
  // effect.
  layer->SetTransparencyRanges(list, CountStringList(list), GetState(LM_TRANSPARENCY) != LM_OFF);
  DestroyStringList(list);
}

void LMLayerItem::ApplyOpacity() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer) return;
  // Off is written as 100, the value ReadOpacityAndNoData reads as off. With the check on but no
  // valid opacity the layer is left alone.
  if (GetState(LM_OPACITY) == LM_OFF)
    layer->SetOpacity(100.0);
  else if (GetOpacity() >= 0.0 && GetOpacity() <= 100.0)
    layer->SetOpacity(GetOpacity());
}

void LMLayerItem::ApplyNoData() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer) return;
  // A check without a colour is treated as off. The colour is removed only if the layer has one,
  // so nothing is written needlessly.
  if (GetState(LM_NODATA) == LM_OFF || !GetNoDataColour()) {
    if (layer->HasNoDataColor()) layer->SetNoDataColor(nullptr, 0);
    return;
  }
  TYRNColor colour(nullptr, "NoDataColor", GetNoDataColour());
  TYRNColor* list[] = {&colour};
  layer->SetNoDataColor(list, 1);
}

// Reads the opacity, and the no-data colour the layer shows: kind 0
// leaves the no-data cells, 1 takes the colour only where the channels have
// a no-data value, 2 takes it as the layer shows it.
void LMLayerItem::ReadOpacityAndNoData(int kind) {
  TYRNMapLayer* layer = GetLayer();
  const double opacity = layer->GetOpacity();
  // An opacity of 100 counts as off. A layer at 60 is stored as 60 and checked; one at 100 is
  // unchecked and the stored opacity is not touched.
  const int opacityOn = layer->HasOpacity() && std::fabs(opacity - 100.0) > 1e-9;
  if (opacityOn) StoreOpacity(opacity);
  SetStateRaw(LM_OPACITY, opacityOn ? LM_ON : LM_OFF);
  if (kind == 0) return;
  if (kind == 1) SetNoDataAvailable(ChannelsHaveNoData());
  int shown = 0;
  int count = 0;
  TYRNColor** colours = layer->HasNoDataColor() ? layer->GetNoDataColors(&count) : nullptr;
  if (colours && count > 0 && colours[0]) {
    unsigned char r = 0, g = 0, b = 0;
    colours[0]->GetRGBColor(&r, &g, &b);
    const XOMColor colour(r, g, b);
    StoreNoDataColour(&colour);
    shown = 1;
  }
  // The list and its colours belong to the caller, so both are released here. The first colour has
  // already been copied.
  for (int i = 0; colours && i < count; ++i) delete colours[i];
  free(colours);
  // With kind 1 the check stays off if a channel lacks a no-data value, even though the colour
  // itself has been stored.
  SetStateRaw(LM_NODATA, shown && (kind == 2 || IsNoDataAvailable()) ? LM_ON : LM_OFF);
}

// --------------------------------------------------------------- vector

LMLVecLayerItem::LMLVecLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer)
    : LMLayerItem(panel, parent, "LMVecLayerItem", layer) {
  mcRegisterTYRNClass("LMLVecLayerItem", "LMLayerItem", nullptr);
  SetIconName("tl_vector.bmp");
}

int LMLVecLayerItem::GetShapeCount() {
  TYRNMapLayer* layer = GetLayer();
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // -1 says that there is no data layer to count, to keep this apart from a layer with 0 shapes.
  return gdb ? GDBGetNumShapes(gdb) : -1;
}

int LMLVecLayerItem::IsCellDisabled(int column) {
  switch (column) {
    case LM_LEGEND:
      return (GetState(LM_VISIBLE) == LM_OFF || GetShapeCount() == 0) && GetState(LM_LEGEND) == LM_OFF;
    case LM_TRANSPARENCY:
    case LM_OPACITY:
    case LM_NODATA:
      // Enabled only while on: a setting the layer came with can be switched off, but once off the
      // cell is disabled and SetState will not turn it on.
      return GetState(column) == LM_OFF;
    default:
      return 0;
  }
}

XOMColor LMLVecLayerItem::GetCellBackground(int column) {
  if (column == LM_LEGEND && (GetState(LM_VISIBLE) == LM_OFF || GetShapeCount() == 0)) return kLightGrey;
  return LMGenItem::GetCellBackground(column);
}

// --------------------------------------------------------------- RGB

LMLRGBLayerItem::LMLRGBLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer)
    : LMLayerItem(panel, parent, "LMRGBLayerItem", layer) {
  mcRegisterTYRNClass("LMLRGBLayerItem", "LMLayerItem", nullptr);
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  // The icon is chosen from the constructor's argument once; a grey layer gets the black and white
  // one.
  SetIconName(rgb && rgb->IsGreyLayer() ? "tl_bw.bmp" : "tl_rgb.bmp");
}

int LMLRGBLayerItem::IsColour() {
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(GetLayer());
  // Colour is the answer unless the layer is known to be grey. It decides between one and three
  // transparent values.
  return !(rgb && rgb->IsGreyLayer());
}

int LMLRGBLayerItem::IsCellDisabled(int column) {
  switch (column) {
    case LM_LEGEND:
    case LM_SELECTABLE:
      // Initialize sets the legend of RGB layers to off, so that cell is disabled from the start.
      return GetState(column) == LM_OFF;
    case LM_NODATA:
      // An unchecked no-data cell can still be switched on if the channels have no-data values.
      return GetState(column) == LM_OFF && !IsNoDataAvailable();
    default:
      return 0;
  }
}

XOMColor LMLRGBLayerItem::GetCellBackground(int column) {
  if (column == LM_SELECTABLE && !IsColour()) return kLightGrey;
  if (column == LM_NODATA && !IsNoDataAvailable()) return kLightGrey;
  return LMGenItem::GetCellBackground(column);
}

void LMLRGBLayerItem::InitializeKind() {
  TYRNMapLayer* layer = GetLayer();
  int count = 0;
  StringList ranges = layer->HasTransparency() ? layer->GetTransparencyRanges(&count) : nullptr;
  std::vector<std::string> values;
  // The ranges are copied into strings before the list is destroyed.
  for (int i = 0; ranges && ranges[i]; ++i) values.push_back(ranges[i]);
  DestroyStringList(ranges);
  // An empty list does not replace values stored earlier, so they are still there when the check
  // is switched on again.
  if (!values.empty()) StoreTransparentValues(values);
  SetStateRaw(LM_TRANSPARENCY, layer->HasTransparency() ? LM_ON : LM_OFF);
  ReadOpacityAndNoData(1);
}

// --------------------------------------------------------------- PCT

LMLPCTLayerItem::LMLPCTLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer)
    : LMLayerItem(panel, parent, "LMPCTLayerItem", layer) {
  mcRegisterTYRNClass("LMLPCTLayerItem", "LMLayerItem", nullptr);
  SetIconName("tl_pc.bmp");
}

int LMLPCTLayerItem::IsCellDisabled(int column) {
  switch (column) {
    case LM_LEGEND:
      // The legend can be changed while the layer is visible; on an invisible one only if it is
      // still checked.
      return GetState(LM_VISIBLE) == LM_OFF && GetState(column) == LM_OFF;
    case LM_SELECTABLE:
    case LM_TRANSPARENCY:
      return GetState(column) == LM_OFF;
    case LM_NODATA:
      return GetState(column) == LM_OFF && !IsNoDataAvailable();
    default:
      return 0;
  }
}

XOMColor LMLPCTLayerItem::GetCellBackground(int column) {
  if (column == LM_LEGEND && GetState(LM_VISIBLE) == LM_OFF) return kLightGrey;
  if (column == LM_NODATA && !IsNoDataAvailable()) return kLightGrey;
  if (column == LM_MINSCALE || column == LM_MAXSCALE || column == LM_SELECTABLE) return kLightGrey;
  return LMGenItem::GetCellBackground(column);
}

void LMLPCTLayerItem::InitializeKind() { ReadOpacityAndNoData(1); }

// --------------------------------------------------------------- bitmap

LMLBitmapLayerItem::LMLBitmapLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer)
    : LMLayerItem(panel, parent, "LMBitmapLayerItem", layer) {
  mcRegisterTYRNClass("LMLBitmapLayerItem", "LMLayerItem", nullptr);
  SetIconName("tl_bitmap.bmp");
}

int LMLBitmapLayerItem::IsCellDisabled(int column) {
  switch (column) {
    case LM_LEGEND:
      return GetState(LM_VISIBLE) == LM_OFF && GetState(column) == LM_OFF;
    case LM_SELECTABLE:
    case LM_TRANSPARENCY:
    case LM_NODATA:
      // InitializeKind reads with kind 0, which leaves the no-data state at the constructor's off,
      // so this cell starts out disabled.
      return GetState(column) == LM_OFF;
    default:
      return 0;
  }
}

void LMLBitmapLayerItem::InitializeKind() { ReadOpacityAndNoData(0); }

// --------------------------------------------------------------- thematic

LMLThematicLayerItem::LMLThematicLayerItem(LayerManager* panel, TYRNObject* parent, TYRNMapLayer* layer)
    : LMLayerItem(panel, parent, "LMThematicLayerItem", layer) {
  mcRegisterTYRNClass("LMLThematicLayerItem", "LMLayerItem", nullptr);
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer);
  // The icon follows the layer the theme is based on: bitmap for a bitmap source, the palette icon
  // for any other.
  SetIconName(thematic && dynamic_cast<TYRNMapBitmapLayer*>(thematic->GetSourceLayer()) ? "tl_bitmap.bmp"
                                                                                        : "tl_pc.bmp");
}

int LMLThematicLayerItem::IsCellDisabled(int column) {
  switch (column) {
    case LM_LEGEND:
      return GetState(LM_VISIBLE) == LM_OFF && GetState(column) == LM_OFF;
    case LM_SELECTABLE:
    case LM_TRANSPARENCY:
      return GetState(column) == LM_OFF;
    default:
      return 0;
  }
}

XOMColor LMLThematicLayerItem::GetCellBackground(int column) {
  if (column == LM_SELECTABLE || (column == LM_LEGEND && GetState(LM_VISIBLE) == LM_OFF)) return kLightGrey;
  return LMGenItem::GetCellBackground(column);
}

void LMLThematicLayerItem::InitializeKind() {
  TYRNMapLayer* layer = GetLayer();
  SetStateRaw(LM_TRANSPARENCY, layer->HasTransparency() ? LM_ON : LM_OFF);
  // Kind 2 takes the no-data colour as the layer shows it, without asking whether the channels
  // have no-data values.
  ReadOpacityAndNoData(2);
}

// =================================================================== column options

void LayerManagerOptions::Clear() {
  // Only forgets the boxes and deletes none of them. Save reads a missing box as "False", so it
  // must not run between Clear and the next Build.
  for (WUXCheckBox*& box : boxes) box = nullptr;
}

// A value column shares the preference of its check column, so the two are shown or hidden
// together. The name column has none and gets null, which PreferenceShown takes as shown.
const char* LayerManagerOptions::PreferenceOfColumn(int column) {
  switch (column) {
    case LM_VISIBLE:
      return kPreferences[0];
    case LM_LEGEND:
      return kPreferences[1];
    case LM_READONLY:
      return kPreferences[2];
    case LM_PRIORITY:
      return kPreferences[3];
    case LM_ZOOM:
    case LM_MINSCALE:
    case LM_MAXSCALE:
      return kPreferences[4];
    case LM_SELECTABLE:
      return kPreferences[5];
    case LM_TRANSPARENCY:
    case LM_TRANSPARENT_VALUES:
      return kPreferences[6];
    case LM_OPACITY:
    case LM_OPACITY_VALUE:
      return kPreferences[7];
    case LM_NODATA:
    case LM_NODATA_COLOUR:
      return kPreferences[8];
    default:
      return nullptr;
  }
}

int LayerManagerOptions::IsColumnShownByPreference(int column) { return PreferenceShown(PreferenceOfColumn(column)); }

int LayerManagerOptions::IsLayerVisibleShown() { return PreferenceShown(kPreferences[0]); }
int LayerManagerOptions::IsLegendItemsShown() { return PreferenceShown(kPreferences[1]); }
int LayerManagerOptions::IsReadOnlyShown() { return PreferenceShown(kPreferences[2]); }
int LayerManagerOptions::IsPriorityShown() { return PreferenceShown(kPreferences[3]); }
int LayerManagerOptions::IsZoomScaleShown() { return PreferenceShown(kPreferences[4]); }
int LayerManagerOptions::IsSelectableShown() { return PreferenceShown(kPreferences[5]); }
int LayerManagerOptions::IsTransparencyShown() { return PreferenceShown(kPreferences[6]); }
int LayerManagerOptions::IsOpacityShown() { return PreferenceShown(kPreferences[7]); }
int LayerManagerOptions::IsNoDataShown() { return PreferenceShown(kPreferences[8]); }

void LayerManagerOptions::Build(WUXParent* parent, int perColumn, int withLabel) {
  if (!parent) return;
  static const struct {
    const char* name;
    const char* text;
  } kBoxTexts[kBoxes] = {{"ShowNameCB", "@@Name"},
                         {"ShowLayerVisibleCB", "@LyrMgr-LyrVisibleCB:Layer visible"},
                         {"ShowLegItemsVisibleCB", "@LyrMgr-LegItemsVisibleCB:Legend items visible"},
                         {"ShowReadOnlyCB", "@LyrMgr-ReadOnlyCB:Read only"},
                         {"ShowLayerPriorityCB", "@LyrMgr-LyrPriorityCB:Layer priority"},
                         {"ShowZoomScaleCB", "@LyrMgr-ZoomScaleCB:Display within zoom scale"},
                         {"ShowSelectableCB", "@@Selectable"},
                         {"ShowTransparencyCB", "@@Transparency"},
                         {"ShowOpacityCB", "@@Opacity"},
                         {"ShowNoDataValueCB", "@LyrMgr-NoDataValueCB:View 'No data value'"}};
  WUXResList cells;
  if (withLabel)
    cells.AddPtr(wuxElement,
                 new WUXLabel(parent, "SelectColumnsL", wuxText,
                              "@LyrMgr-SelectColumnsL:Select columns that will appear\nin the Layer Manager", wuxEnd));
  for (int i = 0; i < kBoxes; ++i) {
    boxes[i] = new WUXCheckBox(parent, kBoxTexts[i].name, wuxText, kBoxTexts[i].text, wuxEnd);
    // Box 0 is the name column: always checked, not sensitive and without a preference. Every
    // other box i starts from preference i - 1.
    boxes[i]->SetPressed(i == 0 ? 1 : PreferenceShown(kPreferences[i - 1]), 0);
    if (i == 0) boxes[i]->SetSensitive(0);
    cells.AddPtr(wuxElement, boxes[i]);
  }
  // A perColumn below 1 is raised to 1, and the label takes one more cell: 5 with a label makes 6.
  WUXArrangeGrid(WUXOVertical, std::max(perColumn, 1) + (withLabel ? 1 : 0), 1, 0, cells);
}

void LayerManagerOptions::Save() {
  // Starts at 1 because the name box has no preference to store.
  for (int i = 1; i < kBoxes; ++i) {
    const char* value = boxes[i] && boxes[i]->GetPressed() ? "True" : "False";
    const char* stored = WPrefFetch(kPreferences[i - 1]);
    // Written only if the stored text differs exactly. A preference never set is therefore written
    // even when the box still has its default "True".
    if (!stored || strcmp(stored, value) != 0) WPrefSet(kPreferences[i - 1], value);
  }
  // An open layer manager is updated at once; Instance is called only after Exists has confirmed
  // that there is one.
  if (LayerManager::Exists()) {
    LayerManager* panel = LayerManager::Instance();
    panel->UpdateColumnVisibility();
    panel->RefreshItems();
  }
}
