// The object mapper grid: targets as columns, objects as rows, a coloured
// tick where a target is mapped, and the click that moves a mapping.
#include "cv/styles/objectmapper.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/classification/cellpainters.h"
#include "wux/drawcontext.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Added to the measured text of every column, so a heading 40 wide gets a column 46 wide.
constexpr int kTextMargin = 6;

int TextWidth(YXTTable* table, const char* text) {
  int width = 0, height = 0;
  WUXStringSize(table, text ? text : "", &width, &height, 0);
  return width;
}

// Takes the list over: the strings are copied before the list is destroyed, so the caller must not
// touch it afterwards. A null list gives an empty vector.
std::vector<std::string> TakeList(StringList list) {
  std::vector<std::string> texts;
  for (int i = 0; list && list[i]; ++i) texts.emplace_back(list[i]);
  DestroyStringList(list);
  return texts;
}

}  // namespace

// Without a parent element no grid is made and table stays null, which is why the methods that use
// the grid test it first.
TYRNObjectMapper::TYRNObjectMapper(TYRNObject* parent, WUXParent* parentElement, int width, int height,
                                   const char* text)
    : TYRNObject(parent, "TYRNObjectMapper"), caption(text ? text : "") {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNObjectMapper"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNObjectMapper", "TYRNObject", nullptr);
  SetSerializable(0);
  if (parentElement) {
    // The size only starts the grid off: the owner lays it out.
    table = new YXTTable(parentElement, "MapperT", wuxXSize, std::max(width, 1), wuxYSize, std::max(height, 1),
                         wuxResizable, 3);
    // Null user data is what IsMarked reads as "not mapped", so new cells start out unmarked.
    table->SetDefaultCellValues(YXTResCellUserData, static_cast<void*>(nullptr), wuxEnd);
    table->SetOptions(32);
    table->SetContinuousScroll(0, 0);
    table->SetContainerMode(1);
    table->ShowHeadings(1, 0);
    // The grid is an element of the owner's window and may go with it
    // before this object.
    table->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, nullptr, this);
  }
  // Has to follow the making of the grid, because the press callback is put on the grid's pixmap.
  EnableClicks(1);
}

// The cells hold bare pointers into colours, which goes with this object while the grid may live
// on. The callbacks come off first, so that neither a click nor the grid's own end reaches a
// mapper that is gone.
TYRNObjectMapper::~TYRNObjectMapper() {
  EnableClicks(0);
  if (!table) return;
  table->RemoveCallback(-1, TableGoneCB, EvAny, nullptr, this);
  // A drawing after this mapper must find no mark pointing at its colours.
  for (int c = 0; c < GetTargetCount(); ++c)
    for (int r = 0; r < objects.GetCount(); ++r)
      table->SetCellValues(c, r, YXTResCellDrawFunction, static_cast<YXTCellDrawFunction>(nullptr), YXTResCellUserData,
                           static_cast<void*>(nullptr), wuxEnd);
}

void TYRNObjectMapper::TableGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNObjectMapper*>(event->GetUserData());
  if (!self) return;
  // Done while table is still set, since EnableClicks reaches the pixmap through it. The
  // destructor's own EnableClicks(0) then finds clicks at 0 and returns at once.
  self->EnableClicks(0);
  self->table = nullptr;
}

// ---------------------------------------------------------------- contents

void TYRNObjectMapper::SetTargets(const char* text) {
  // Splits at each bar and hands the pieces to the list overload. "a||b" gives three names with an
  // empty one in the middle, while "a|" gives just "a", because the loop ends when nothing follows
  // the bar. Null or empty text gives no targets.
  StringList list = nullptr;
  for (const char* s = text ? text : ""; *s;) {
    const char* bar = std::strchr(s, '|');
    const std::string piece = bar ? std::string(s, bar) : std::string(s);
    list = AddStringToList(list, piece.c_str());
    if (!bar) break;
    s = bar + 1;
  }
  SetTargets(list);
}

void TYRNObjectMapper::SetTargets(StringList list) {
  targets = TakeList(list);
  // Kept columns keep their colour's address: their marks stay valid.
  while (colours.size() > targets.size()) colours.pop_back();
  while (colours.size() < targets.size()) colours.push_back(std::make_unique<XOMColor>());
  // Kept colours are reset too, so a mark that survives the change is drawn black until
  // SetTargetColor is called again.
  for (auto& colour : colours) colour->SetByName("BLACK");
  Rebuild();
}

void TYRNObjectMapper::SetTargetColor(const char* target, const XOMColor& colour) {
  const int index = IndexOfTarget(target);
  if (index < 0) return;
  *colours[static_cast<size_t>(index)] = colour;
  // The new value was written into the existing colour object, not put in its place, so marked
  // cells that point at it show it with this redraw.
  Rebuild();
}

void TYRNObjectMapper::SetObjects(const XOMArray* given, StringList list) {
  // Emptying the array first would lose the objects if the caller passed the mapper's own array,
  // so that case leaves it alone. A null array empties the rows.
  if (given != &objects) {
    objects.Empty();
    for (int i = 0; given && i < given->GetCount(); ++i) objects.Add((*given)[i]);
  }
  names = TakeList(list);
  // The rows are other objects now: no mark carries over to them.
  if (table)
    for (int c = 0; c < GetTargetCount(); ++c) ClearColumn(c);
  Rebuild();
}

// Brings the size, widths, headings and names of the grid in line with the members; the marks are
// left to SetCell. Row -1 is the heading row.
void TYRNObjectMapper::Rebuild() {
  if (!table) return;
  // One column per target plus the names column at the end: three targets make four columns, with
  // the names in column 3.
  const int columns = GetTargetCount() + 1;
  table->SetSize(columns, objects.GetCount());
  for (int c = 0; c < GetTargetCount(); ++c) {
    // Only the heading shows the looked-up text; IndexOfTarget compares with the name as it was
    // given.
    const char* text = NLSLookup(targets[static_cast<size_t>(c)].c_str());
    table->SetWidth(c, TextWidth(table, text) + kTextMargin);
    table->SetCellValues(c, -1, wuxText, text, wuxEnd);
  }
  const char* heading = NLSLookup(caption.c_str());
  int widest = TextWidth(table, heading);
  for (const std::string& name : names) widest = std::max(widest, TextWidth(table, name.c_str()));
  const int last = columns - 1;
  table->SetWidth(last, widest + kTextMargin);
  table->SetCellValues(last, -1, wuxText, heading, wuxEnd);
  for (int r = 0; r < objects.GetCount(); ++r) {
    // There may be fewer names than objects: with two names for three objects, row 2 stays in the
    // grid with an empty name.
    const char* name = r < static_cast<int>(names.size()) ? names[static_cast<size_t>(r)].c_str() : "";
    table->SetCellValues(last, r, wuxText, name, wuxIsEditable, 0, wuxEnd);
  }
  table->Draw(0);
}

// ---------------------------------------------------------------- marks

void TYRNObjectMapper::SetCell(int column, int row, int on) {
  // A mark is the draw function together with the address of the column's colour, and both are set
  // or cleared together. The column must be a target's, since it indexes colours unchecked when a
  // mark is set.
  if (!table) return;
  if (on)
    table->SetCellValues(column, row, wuxText, "", YXTResCellDrawFunction, &TYRNObjectMapper::DrawMark,
                         YXTResCellUserData, static_cast<void*>(colours[static_cast<size_t>(column)].get()), wuxEnd);
  else
    table->SetCellValues(column, row, wuxText, "", YXTResCellDrawFunction, static_cast<YXTCellDrawFunction>(nullptr),
                         YXTResCellUserData, static_cast<void*>(nullptr), wuxEnd);
  table->Draw(0);
}

int TYRNObjectMapper::IsMarked(int column, int row) {
  return table && table->GetCellValue(column, row, YXTResCellUserData) != nullptr;
}

void TYRNObjectMapper::ClearColumn(int column) {
  for (int r = 0; r < objects.GetCount(); ++r)
    if (IsMarked(column, r)) SetCell(column, r, 0);
}

// Null stands for an unmarked cell as well as for an unknown target, an unknown object or a grid
// that is gone.
void* TYRNObjectMapper::GetMapping(TYRNObject* object, const char* target) {
  const int column = IndexOfTarget(target), row = IndexOfObject(object);
  if (column < 0 || row < 0 || !table) return nullptr;
  return table->GetCellValue(column, row, YXTResCellUserData);
}

int TYRNObjectMapper::SetMapping(TYRNObject* object, const char* target, int on) {
  // Compares only this one cell with the request, also when linked. An unknown target or object
  // counts as unmarked, so asking to unmark it returns 0 here and changes nothing.
  if ((GetMapping(object, target) != nullptr) == (on != 0)) return 0;
  const int column = IndexOfTarget(target), row = IndexOfObject(object);
  // Clearing before marking is what keeps a column at one mark at most. Linked targets move
  // together, so all their columns are cleared.
  if (linked) {
    ClearAll();
  } else if (column >= 0) {
    ClearColumn(column);
  }
  if (column < 0 || row < 0) return 1;
  if (linked) {
    // With three linked targets and row 2, the cells (0,2), (1,2) and (2,2) are set alike.
    for (int c = 0; c < GetTargetCount(); ++c) SetCell(c, row, on);
  } else {
    SetCell(column, row, on);
  }
  // Sent once the cells are set, so a listener that asks GetMappedObject gets the new object.
  SendEvent(new JDataMappingEvent(this));
  return 1;
}

int TYRNObjectMapper::ClearAll() {
  for (int c = 0; c < GetTargetCount(); ++c) ClearColumn(c);
  return GetTargetCount();
}

TYRNObject* TYRNObjectMapper::GetMappedObject(const char* target) {
  const int column = IndexOfTarget(target);
  if (column < 0) return nullptr;
  for (int r = 0; r < objects.GetCount(); ++r)
    if (IsMarked(column, r)) return ObjectAt(r);
  return nullptr;
}

// ---------------------------------------------------------------- look-ups

int TYRNObjectMapper::IndexOfTarget(const char* target) const {
  // The first match wins: with "Red" and "RED" both present, either name leads to the first. A
  // null name skips the loop and gives -1.
  for (size_t i = 0; target && i < targets.size(); ++i)
    if (!strcasecmp(targets[i].c_str(), target)) return static_cast<int>(i);
  return -1;
}

int TYRNObjectMapper::IndexOfObject(TYRNObject* object) const { return object ? objects.GetIndex(object) : -1; }

// The text belongs to targets, so the pointer is good only until the targets are set again.
const char* TYRNObjectMapper::TargetAt(int index) const {
  return index >= 0 && index < GetTargetCount() ? targets[static_cast<size_t>(index)].c_str() : nullptr;
}

TYRNObject* TYRNObjectMapper::ObjectAt(int index) const {
  // The cast is unchecked and relies on SetObjects having been given an array of TYRNObjects.
  return index >= 0 && index < objects.GetCount() ? static_cast<TYRNObject*>(objects[index]) : nullptr;
}

// ---------------------------------------------------------------- the mouse

void TYRNObjectMapper::EnableClicks(int on) {
  // Brought to 0 or 1 first, so that 5 after 1 counts as no change; otherwise PressCB would be
  // registered twice and one press handled twice.
  on = on ? 1 : 0;
  if (on == clicks) return;
  clicks = on;
  WUXPixmap* pixmap = table ? table->GetPixmap() : nullptr;
  if (!pixmap) return;
  if (on)
    pixmap->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, nullptr, this);
  else
    pixmap->RemoveCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, nullptr, this);
}

void TYRNObjectMapper::PressCB(XOMEvent* event) {
  auto* self = static_cast<TYRNObjectMapper*>(event->GetUserData());
  if (!self || !self->table) return;
  int column = -1, row = -1;
  if (!self->table->ScreenToCell(event, &column, &row)) return;
  // The names column is not a target; a marked cell stays as it is, so a
  // click moves a mapping and never removes one.
  if (column < 0 || column >= self->GetTargetCount() || row < 0 || row >= self->objects.GetCount()) return;
  if (self->IsMarked(column, row)) return;
  // Goes by object and target name through SetMapping, so a click obeys the linked mode and sends
  // the same event as a call from the program.
  self->SetMapping(self->ObjectAt(row), self->TargetAt(column), 1);
}

// Called by the grid for cells that SetCell marked. The colour is read through the cell's user
// data at each drawing; a cell without one gets no tick.
void TYRNObjectMapper::DrawMark(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  const auto* colour = cell ? static_cast<const XOMColor*>(cell->userData) : nullptr;
  if (colour) TYRNFillTick(context, content, *colour);
}
