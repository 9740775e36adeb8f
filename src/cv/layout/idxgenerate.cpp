// A street index generated on the map sheet: the entries collected from
// the text shapes of the source area's layers with their grid cells, the
// lettered and numbered grid in an area over the source area, and the
// index itself (title, entries in columns, dotted leaders, cell references,
// frames and border) in an area beside it.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/repfonts.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/layout/idxareainfo.h"
#include "cv/layout/idxfile.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdlgditem.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"
#include "gearkit/wuutil.h"

namespace {

// Text made of blanks alone gives "", so a caller can test the result with empty(). Blanks inside
// the text stay as they are.
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const size_t a = text.find_first_not_of(blanks);
  if (a == std::string::npos) return "";
  return text.substr(a, text.find_last_not_of(blanks) - a + 1);
}

// The lines of a label joined by single blanks.
std::string JoinLines(const char* text) {
  // Line ends first become blanks and then runs of blanks shrink to one, so "Mill\r\nLane" ends as
  // "Mill Lane" with a single blank. Tabs inside the text are left alone.
  std::string joined;
  for (const char* p = text; *p; ++p) joined += *p == '\n' || *p == '\r' ? ' ' : *p;
  std::string out;
  for (char c : joined) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return Trimmed(out);
}

bool LayerUsesTable(TYRNMapVectorLayer* layer, RSTAbstract* table) {
  for (int kind = 0; kind < 4; ++kind)
    if (layer->GetRST(kind) == table) return true;
  return false;
}

// What the user knows an area by: its description.
const char* AreaName(const TYRNMapArea* area) {
  // Null comes back for a missing area, so callers test the result before they compare or print
  // it. NextAreaName and the link in IDXSrcArea both match areas by this text.
  if (!area) return nullptr;
  return area->GetDescription() ? area->GetDescription() : area->GetNameRef();
}

// Rounds up but forgives a remainder under 1e-9, so rounding noise adds no step: 2.3 gives 3,
// while 2.0000000001 gives 2.
double Ceiling(double value) {
  const double whole = std::floor(value);
  return value - whole >= 1e-9 ? whole + 1 : whole;
}

}  // namespace

// ---- cells ----

std::string IDXIndex::CellReference(const IDXGridCell& cell) const {
  const char* column = cell.GetString1() ? cell.GetString1() : "";
  const char* row = cell.GetString2() ? cell.GetString2() : "";
  // The first row header decides for the whole grid. With numbered rows the column comes first, so
  // column B in row 3 reads "B 3"; with lettered rows the row comes first, so row B in column 3
  // reads "B 3" as well.
  const bool rowsAreNumbers = grid && grid->GetRowCount() > 0 && dynamic_cast<IDXNumHeader*>(grid->GetRowHeader(0));
  return rowsAreNumbers ? std::string(column) + " " + row : std::string(row) + " " + column;
}

// Makes the cells anew from paperRect, the two spacings and the numbering flags, then refreshes
// the references of entries already collected. Those settings must therefore be stored before the
// call. An early return leaves the former grid in place.
void IDXIndex::BuildGrid() {
  if (!areaInfo || areaInfo->GetTableCount() == 0 || !area) return;
  gridStale = 0;
  const double cellWidth = area->PaperToGround(columnSpacing), rowHeight = area->PaperToGround(rowSpacing);
  double g[4];
  if (!area->PaperRectToGeoref(paperRect, g)) return;
  // A spacing of nothing would make endless cells.
  if (!(std::fabs(cellWidth) > 0) || !(std::fabs(rowHeight) > 0) || !std::isfinite(cellWidth) ||
      !std::isfinite(rowHeight))
    return;
  // The ground may run against the paper, so the corners are put in order first: 500, 900, 300,
  // 400 becomes 300, 400, 500, 900.
  const double e[4] = {std::min(g[0], g[2]), std::min(g[1], g[3]), std::max(g[0], g[2]), std::max(g[1], g[3])};
  grid.reset(new IDXCellGrid(e, std::fabs(cellWidth), std::fabs(rowHeight)));
  // The first row is the top one on the sheet, the first column the left
  // one, whichever way the ground runs.
  double bottom[2], top[2], right[2];
  area->PaperToGeoref(paperRect[0], paperRect[1], &bottom[0], &bottom[1]);
  area->PaperToGeoref(paperRect[0], paperRect[3], &top[0], &top[1]);
  area->PaperToGeoref(paperRect[2], paperRect[1], &right[0], &right[1]);
  // The lower left paper corner is the reference. If the ground y is 1000 there and 400 at the
  // top, fromBottom is 1; if the ground x falls from left to right, fromRight is 1.
  const int fromBottom = top[1] < bottom[1], fromRight = right[0] < bottom[0];
  if (columnsNumbered)
    grid->NameColumns(IDXNumHeader(1), fromRight);
  else
    grid->NameColumns(IDXLetterHeader("A"), fromRight);
  if (rowsNumbered)
    grid->NameRows(IDXNumHeader(1), fromBottom);
  else
    grid->NameRows(IDXLetterHeader("A"), fromBottom);
  grid->SetColumnHeaderStyle(headingStyle);
  grid->SetRowHeaderStyle(headingStyle);
  gridColumns = grid->GetColumnCount();
  gridRows = grid->GetRowCount();
  if (areaInfo) areaInfo->SetGroundRect(e);
  for (int i = 0; entries && i < entries->GetCount(); ++i) {
    IDXIndexable* entry = entries->GetAt(i);
    // Just the entries of class IDXIndexItem get a new reference; headings and entries of other
    // classes keep their text. An item outside the new grid keeps its former reference too.
    if (!entry || std::string(entry->GetClassName()) != "IDXIndexItem") continue;
    double xyz[3];
    entry->GetPosition(&xyz[0], &xyz[1], &xyz[2]);
    IDXGridCell cell;
    if (grid->CellOf(xyz, &cell)) entry->SetCellRef(CellReference(cell).c_str());
  }
}

// The rectangle is stored first because both the ground conversion and BuildGrid read it. The
// ground in areaInfo is set here as well, since BuildGrid can return before it gets that far.
void IDXIndex::SetSourceRectangle(double x0, double y0, double x1, double y1) {
  paperRect[0] = x0;
  paperRect[1] = y0;
  paperRect[2] = x1;
  paperRect[3] = y1;
  if (areaInfo) {
    areaInfo->SetPaperRect(paperRect);
    double ground[4];
    if (area && area->PaperRectToGeoref(paperRect, ground)) areaInfo->SetGroundRect(ground);
  }
  BuildGrid();
}

// ---- entries ----

void IDXIndex::IndexBuildShapeId() {
  // The list is made from nothing each time, so entries typed in or edited before are gone after a
  // build. The grid has to stand already, because AddLayerEntries leaves out a label that no cell
  // holds.
  if (!areaInfo || areaInfo->GetTableCount() == 0 || !map) return;
  entries.reset(new IDXItemList(1024));
  // The item and heading styles belong to the classes and not to one list, so they are set to this
  // index's own before its entries are made.
  IDXItemList::SetItemStyle(textStyle);
  IDXItemList::SetThumbStyle(thumbStyle);
  entries->SetDelimiterStyle(delimiterStyle);
  dirty = 0;
  for (const std::string& name : areaInfo->layerNames) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindVectorLayerByName(name.c_str()));
    if (!layer) continue;
    for (const IDXStyleChoices& choice : areaInfo->choices) {
      RSTAbstract* table = map->FindRSTById(choice.tableId);
      if (!table || !LayerUsesTable(layer, table)) continue;
      Debug("\n%s::IndexBuildShapeId() called on <%s>\n", "IDXIndex", name.c_str());
      AddLayerEntries(layer, table, choice.selectedCodes.data());
      // The first matching table settles the layer, which keeps its labels from being entered a
      // second time through another choice.
      break;
    }
  }
  // Headings go in ahead of the sort, which brings them to their places among the entries. An
  // empty list is dropped, since Generate and the editing methods take a null list to mean that
  // there are no entries.
  if (entries->GetCount() > 0) {
    entries->InsertThumbTabs();
    entries->Sort();
  } else {
    entries.reset();
  }
}

// Enters the labels whose code is among the chosen ones, which are not excluded and whose first
// vertex lies in a grid cell. The codes end with -1, so a list that starts with -1 selects
// nothing.
void IDXIndex::AddLayerEntries(TYRNMapVectorLayer* layer, RSTAbstract* table, const int32_t* codes) {
  if (!layer || !table || !codes || codes[0] == -1 || !entries) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return;
  TKVBusyCursor busy;
  for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id)) {
    const char* text = layer->GetShapeText(id);
    if (!text || !*text) continue;
    const char* key = LUTGetRepCode2(gdb, id);
    // A shape without a key gets -1, which cannot match, because the search below stops at the -1
    // that ends the codes.
    const int code = key && *key ? table->GetREPCodeByKey(key) : -1;
    bool chosen = false;
    for (const int32_t* c = codes; *c != -1 && !chosen; ++c) chosen = *c == code;
    if (!chosen) continue;
    const std::string name = JoinLines(text);
    if (exclusions && exclusions->Contains(Trimmed(text).c_str())) continue;
    int count = 0;
    const GDBVertex* vertices = GDBGetVerticesRef(gdb, id, &count);
    // A label of blanks alone passes the first test on its text and is dropped here, where its
    // joined name turns out empty.
    if (!vertices || count < 1 || name.empty()) continue;
    const double xyz[3] = {vertices[0].x, vertices[0].y, vertices[0].z};
    IDXGridCell cell;
    if (!grid || !grid->CellOf(xyz, &cell)) continue;
    // The pointer leads into the index's attributeText buffer, which the next GetAttributeText
    // call overwrites, so it is handed to the list at once. Null stands for no attribute.
    const char* attribute = GetAttributeText(layer, id);
    // Labels of a UTF-8 source sort and print as their characters.
    entries->AddItem(IDXTextFromUtf8(name.c_str()).c_str(), attribute, CellReference(cell).c_str(), text, xyz);
  }
}

// Moves a known prefix behind the rest of the name, so that the entry sorts by its main word: a
// split into "Rue" and "Haute" is renamed "Haute, Rue". New initials can call for other headings,
// so where headings are in use they are inserted again and the list is sorted.
void IDXIndex::ApplyPrefixes() {
  if (!prefixes || !entries) return;
  for (int i = 0; i < entries->GetCount(); ++i) {
    IDXIndexable* entry = entries->GetAt(i);
    if (!entry || entry->IsThumbTab()) continue;
    IDXPrefixSuffix split;
    if (!SplitPrefix(prefixes.get(), entry->GetName(), 0, 0, " '", &split)) continue;
    const std::string renamed = std::string(split.GetSuffix() ? split.GetSuffix() : "") + ", " + split.GetPrefix();
    entry->SetName(renamed.c_str());
  }
  if (entries->HasThumbTabs()) {
    entries->InsertThumbTabs();
    entries->Sort();
  }
}

// ---- the areas ----

std::string IDXIndex::NextAreaName(const char* kind) const {
  // Looks for areas whose names begin like the new one, whatever their case. For "Index Grid on
  // Town": with no such area the plain name is used; with the plain one there, "(2)" is added;
  // with "(2)" and "(5)" there, the result ends in "(6)", as the highest number counts and gaps
  // are not filled.
  const std::string source = AreaName(area) ? AreaName(area) : "";
  const std::string base = std::string(kind) + " on " + source;
  const std::string numbered = base + "(";
  int highest = 0;
  bool anyNumbered = false, anyBase = false;
  std::unique_ptr<XOMArray> areas(map ? map->GetAreas() : nullptr);
  for (int i = 0; areas && i < areas->GetCount(); ++i) {
    auto* other = dynamic_cast<TYRNMapArea*>(static_cast<TYRNObject*>((*areas)[i]));
    const char* name = AreaName(other);
    if (!name) continue;
    if (strncasecmp(name, numbered.c_str(), numbered.size()) == 0) {
      anyNumbered = true;
      // atoi stops at the closing bracket, so "(12)" gives 12, and a bracket without digits gives
      // 0.
      highest = std::max(highest, std::atoi(name + numbered.size()));
    } else if (strncasecmp(name, base.c_str(), base.size()) == 0) {
      anyBase = true;
    }
  }
  if (anyNumbered) return numbered + std::to_string(highest + 1) + ")";
  if (anyBase) return numbered + "2)";
  return base;
}

// Makes an area with the paper place, ground and scale of the source area, and one vector layer in
// it. Because the two areas match, paper positions converted through the source area hold for the
// new layer too, which AddText and AddLine rely on.
TYRNMapVectorLayer* IDXIndex::CreateAreaWithLayer(TYRNMapArea** areaOut, const char* description, const char* kind) {
  if (areaOut) *areaOut = nullptr;
  if (!area || !map) return nullptr;
  const std::string name = NextAreaName(kind);
  const ANCRect paper = area->GetPaperRect();
  // The ground of the paper's lower left and upper right corners, so that
  // the new area turns as the source does (north up or down the sheet).
  const double paperXY[4] = {paper.x0, paper.y0, paper.x1, paper.y1};
  double groundXY[4];
  if (!area->PaperToGeoref(paper.x0, paper.y0, &groundXY[0], &groundXY[1]) ||
      !area->PaperToGeoref(paper.x1, paper.y1, &groundXY[2], &groundXY[3]))
    return nullptr;
  const int number = map->CreateArea(paperXY, groundXY, area->GetScale(), name.c_str());
  TYRNMapArea* made = number >= 0 ? map->FindAreaByIndex(number) : nullptr;
  if (!made) return nullptr;
  // Handed out before the layer is made, so that a caller who gets no layer still knows of the
  // area and can remove it, as Generate does for the grid.
  if (areaOut) *areaOut = made;
  if (area->GetGeorefRef() && made->GetGeorefRef())
    if (const ProjInfo_t* projection = area->GetGeorefRef()->GetProjectionRef()) made->SetProjection(projection);
  made->SetPriority(area->GetPriority() + 10, 1);
  auto* layer =
      dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(map->NewVectorLayer(made, "SURROUND", name.c_str())));
  if (layer) layer->SetDescription(description);
  return layer;
}

// ---- the shapes ----

int IDXIndex::AddText(TYRNMapVectorLayer* layer, double x, double y, int32_t code, const char* text) {
  // Takes paper coordinates and stores a shape of one vertex on the ground. A null layer is
  // answered with -1, so drawing goes on without effect when a layer could not be made.
  if (!layer || !area) return -1;
  double gx = x, gy = y;
  area->PaperToGeoref(x, y, &gx, &gy);
  const GDBVertex at{gx, gy, 0};
  char key[16];
  // The key is the code in decimal digits, 120 as "120". A 32-bit code needs at most 11 characters
  // and the end mark, so 16 are enough.
  std::snprintf(key, sizeof key, "%i", code);
  // Generated shapes are written as they are, not edited: no snapping and
  // no undo steps of their own.
  const int id = SRDAddGeneratedShape(layer, 1, &at, key);
  if (id < 0) return -1;
  layer->SetShapeText(id, text, 0);
  GDBSetAngle(layer->GetGDBLayer(), id, 0);
  return id;
}

// paperXY holds count pairs, x before y: the five points of a frame are ten numbers, with the
// first point repeated at the end to close it.
int IDXIndex::AddLine(TYRNMapVectorLayer* layer, const double* paperXY, int count, int32_t code) {
  if (!layer || !area) return -1;
  std::vector<GDBVertex> vertices(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    vertices[static_cast<size_t>(i)].z = 0;
    area->PaperToGeoref(paperXY[2 * i], paperXY[2 * i + 1], &vertices[static_cast<size_t>(i)].x,
                        &vertices[static_cast<size_t>(i)].y);
  }
  char key[16];
  std::snprintf(key, sizeof key, "%i", code);
  return SRDAddGeneratedShape(layer, count, vertices.data(), key);
}

// Table -1 means the working list that LinkStylesToRST fills, so such a reference finds nothing
// once Generate has cleared styleList. Other table numbers are looked up in the map.
const ARTStyle_t* IDXIndex::StyleOf(const IDXStyleRef& ref) const {
  if (ref.table == -1) return styleList ? ARTGetStyleById(styleList, ref.code) : nullptr;
  RSTAbstract* table = map ? map->FindRSTById(ref.table) : nullptr;
  return table ? table->GetStyleById(ref.code) : nullptr;
}

// Draws the grid into an area of its own and sets rect to the paper it takes up, labels included.
// When the result is 0, rect is not set, and gridArea may still be filled if just its layer
// failed.
int IDXIndex::InsertGrid(double rect[4]) {
  Debug("\nInserting The Grid\n");
  // Without its heading style or a grid no area is made at all.
  const ARTStyle_t* heading = styleList ? ARTGetStyleById(styleList, headingStyle.code) : nullptr;
  if (!heading || !grid) return 0;
  gridLayer = CreateAreaWithLayer(&gridArea, " : New Layer to hold the NeatLine and the Grid", "Index Grid");
  if (!gridLayer) return 0;
  if (auto* table = dynamic_cast<RST*>(workingRST)) gridLayer->SetRST(table);
  double size = 0, widest = 0;
  DrawGrid(gridLayer, area, measure, grid.get(), interItemSpacing, gridLineStyle.code, headingStyle.code, &size, 1, 1,
           heading, &widest, showGridLines);
  // Labels stand outside the cells: a size of 2, a widest label of 3 and a spacing of 1.5 push
  // each side out by 6.5.
  const double grow = size + widest + interItemSpacing;
  const double* p = areaInfo ? areaInfo->paperRect : paperRect;
  rect[0] = p[0] - grow;
  rect[1] = p[1] - grow;
  rect[2] = p[2] + grow;
  rect[3] = p[3] + grow;
  return 1;
}

// Centres the title over the block and widens rect to hold it. The size of the title's style stays
// in textSize, from which InsertBorder and Generate afterwards take their margins.
void IDXIndex::InsertTitle(double rect[4]) {
  Debug("\nInserting The Title\n");
  const ARTStyle_t* style = StyleOf(titleStyle);
  double size = textSize;
  const double w = TextWidth(measure, style, nullptr, &size, title.c_str());
  if (style) textSize = size;
  titleWidth = w;
  const double t = textSize;
  const double x = (rect[0] + rect[2] - w) / 2;
  AddText(indexLayer, x, rect[3] + 1.5 * t, titleStyle.code, title.c_str());
  // Room for the letters of a column label beside the columns.
  const double k = columnSpacing > 0 ? Ceiling((rect[2] - rect[0]) / columnSpacing / 26) : 0;
  const double g = k * t;
  double left = rect[0] - g, right = rect[2] + g;
  // A title wider than the block sets the width itself. With a block from 0 to 100, a title 140
  // wide, t = 3 and k = 1, x is -20 and left is -3, so the block becomes -23 to 123: the title
  // with 3 on either side.
  if (x <= left + 1e-9) {
    left = x - g;
    right = x + w + g;
  }
  rect[0] = left;
  rect[2] = right;
  // The height grows last, because the title was placed from the former top of the block.
  rect[1] -= 0.5 * t;
  rect[3] += 3.5 * t;
}

void IDXIndex::InsertBorder(double rect[4]) {
  Debug("\nInserting The Border\n");
  if (!showBorder) return;
  const double ring[10] = {rect[0], rect[1], rect[0], rect[3], rect[2], rect[3], rect[2], rect[1], rect[0], rect[1]};
  AddLine(indexLayer, ring, 5, borderStyle.code);
  // The rectangle grows by one text size on each side after the frame is drawn, so that the border
  // stands inside the area's edge.
  rect[0] -= textSize;
  rect[1] -= textSize;
  rect[2] += textSize;
  rect[3] += textSize;
}

// Fills the lines greedily with whole words. With two lines and room for "Old North" but not for
// "Old North Mill", the label "Old North Mill Road" becomes "Old North" and "Mill Road", the
// second line taking the rest whatever its width. A single word that is too wide is not broken.
std::string IDXIndex::WrapLabel(const std::string& label, double width, int lines, const ARTStyle_t* style) {
  std::vector<std::string> out(1);
  size_t at = 0;
  while (at < label.size()) {
    size_t end = label.find(' ', at);
    if (end == std::string::npos) end = label.size();
    const std::string word = label.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    const std::string longer = out.back().empty() ? word : out.back() + " " + word;
    double size = 0;
    // Words that do not fit start a line, until the last line takes the
    // rest.
    if (!out.back().empty() && static_cast<int>(out.size()) < lines &&
        TextWidth(measure, style, nullptr, &size, longer.c_str()) > width)
      out.push_back(word);
    else
      out.back() = longer;
  }
  std::string joined;
  for (size_t i = 0; i < out.size(); ++i) joined += (i ? "\n" : "") + out[i];
  return joined;
}

// Writes each entry where its column's walk places it: the name at the left, the cell reference
// flush right and a dotted leader between them. A frame round the column follows once its entries
// are done.
void IDXIndex::InsertColumns(const ARTStyle_t* style) {
  Debug("\nInserting The Index\n");
  const double s = interItemSpacing;
  for (int c = 0; columns && c < columns->GetCount(); ++c) {
    Debug("\nInserting Column number <%d>\n", c + 1);
    IDXColumn* column = columns->GetColumn(c);
    const double inner = column->width - 2 * column->sideMargin;
    for (column->StartWalk(); IDXIndexable* entry = column->CurrentEntry(); column->NextEntry()) {
      double at[3];
      column->GetCurrentPoint(at);
      const double d = entry->GetLineHeight();
      const int lines = std::max(1, entry->CountLines(inner));
      std::string label = entry->GetName();
      const std::string attribute = entry->GetAttribute();
      label += attribute.empty() ? " " : " (" + attribute + ") ";
      // A label of several lines starts on the top one; its cell
      // reference stands on the last.
      const double y = at[1] + (d + s) * (lines - 1);
      AddText(indexLayer, at[0], y, entry->GetStyleRef().code,
              lines > 1 ? WrapLabel(label, inner, lines, style).c_str() : label.c_str());
      const std::string cell = entry->GetCellRef();
      // An entry without a reference needs neither leader nor text at the right. The walk still
      // moves on, as NextEntry stands in the loop's head.
      if (cell.empty()) continue;
      double size = d;
      const double labelWidth = TextWidth(measure, style, nullptr, &size, label.c_str());
      const double cellWidth = TextWidth(measure, style, nullptr, &size, cell.c_str());
      if (lines == 1) {
        // The dotted leader from the name to the cell reference.
        const double leader[4] = {at[0] + labelWidth + size / 2, y, at[0] + inner - size / 2 - cellWidth, y};
        if (leader[2] > leader[0]) AddLine(indexLayer, leader, 2, entries->GetDelimiterStyle().code);
      }
      AddText(indexLayer, at[0] + inner - cellWidth, at[1], entry->GetStyleRef().code, cell.c_str());
    }
    double r[4];
    column->GetRectangle(r);
    const double frame[10] = {r[0], r[1] - s, r[0], r[3], r[2], r[3], r[2], r[1] - s, r[0], r[1] - s};
    AddLine(indexLayer, frame, 5, borderStyle.code);
  }
}

// Measures the entries, shares them out over the columns and draws them, leaving the paper used in
// rect and indexRect. The entries must exist, which Generate makes sure of. Without a layer
// AddText and AddLine refuse the shapes, and a null indexArea then tells Generate of the failure.
void IDXIndex::InsertIndex(double rect[4]) {
  indexLayer = CreateAreaWithLayer(&indexArea, " : New Layer to hold the Index", "Indexation");
  if (auto* table = dynamic_cast<RST*>(workingRST); table && indexLayer) indexLayer->SetRST(table);
  IDXItemList::SetItemStyle(textStyle);
  IDXItemList::SetThumbStyle(thumbStyle);
  entries->SetDelimiterStyle(delimiterStyle);
  const ARTStyle_t* thumb = StyleOf(thumbStyle);
  const ARTStyle_t* text = StyleOf(textStyle);
  double thumbSize = 0, itemSize = 0;
  // An empty text is measured just for the size handed back. The line heights belong to the
  // classes and are set before the entries' heights are summed.
  TextWidth(measure, thumb, nullptr, &thumbSize, "");
  TextWidth(measure, text, nullptr, &itemSize, "");
  IDXItemList::SetThumbLineHeight(thumbSize);
  IDXItemList::SetItemLineHeight(itemSize);
  const double k = std::max(thumbSize, itemSize), s = interItemSpacing;
  const ARTStyle_t* last = text;
  for (int i = 0; i < entries->GetCount(); ++i) {
    IDXIndexable* entry = entries->GetAt(i);
    if (!entry) continue;
    last = entry->IsThumbTab() ? thumb : text;
    double size = 0;
    char label[1024];
    std::snprintf(label, sizeof label, "%s (%s) %s", entry->GetName(), entry->GetAttribute(), entry->GetCellRef());
    double width = TextWidth(measure, last, nullptr, &size, label);
    if (std::fabs(width) < 1e-9) width = size;
    entry->SetTextWidth(width);
  }
  const int n = std::max(1, columnCount);
  const double total = entries->TotalHeight(columnWidth, s);
  // Each column gets an even share of the total and one more line with its spacing: a total of 400
  // in 2 columns with k = 2 and s = 1.5 gives 203.5.
  const double height = (total + (k + s) * n) / n;
  const double origin[3] = {originX, originY, 0};
  columns.reset(new IDXColumnList(n, origin, s, columnWidth + sideMargin, height, sideMargin / 2, 0.0));
  columns->Distribute(entries.get());
  columns->GetExtents(rect);
  if (showTitle) {
    InsertTitle(rect);
  } else {
    rect[0] -= k;
    rect[2] += k;
    rect[3] += k;
    rect[1] -= k - 2 * s;
  }
  InsertColumns(last);
  if (showBorder) InsertBorder(rect);
  rect[0] -= k;
  rect[1] -= k;
  std::copy(rect, rect + 4, indexRect);
}

// Runs the whole job in order: entries if dirty, styles, a device to measure on, the grid's area,
// then the index's area beside it. The result is 0 without entries, style list, grid or index
// area.
int IDXIndex::Generate() {
  if (dirty) IndexBuildShapeId();
  if (!entries) return 0;
  TKVBusyCursor busy;
  int named = 0;
  for (int i = 0; i < entries->GetCount(); ++i)
    if (entries->GetAt(i) && !entries->GetAt(i)->IsThumbTab()) ++named;
  if (named > 0) {
    entries->InsertThumbTabs();
    entries->Sort();
    // Ten columns for 5 entries become 2. The lower count stays in columnCount and is what a later
    // Save writes.
    if (named < columnCount) columnCount = std::max(1, named / 2);
  }
  if (named == 0) return 0;
  if (!LinkStylesToRST()) PopupWarningF("%s", NLSLookup("@IDX_File:The IDX file can not link to RST"));
  if (!styleList) return 0;
  // Texts are measured on the active view's screen; without a view, on a
  // memory page of our own, so that the columns still get their widths.
  struct Forget {
    // Clears the three pointers on each way out from here on, as they serve one run. The memory
    // device is opened with the addresses in pixel, so pixel lives in the same object and outlasts
    // the closing in the destructor.
    IDXIndex* index;
    VDS_t* own = nullptr;
    unsigned char pixel[3] = {255, 255, 255};
    ~Forget() {
      if (own) {
        OMXCloseDevice(own);
        OMXDestroyVDS(own);
      }
      index->measure = nullptr;
      index->workingRST = nullptr;
      index->styleList = nullptr;
    }
  } forget{this};
  TYRNWUXView* view = TYRNGetActiveWUXView();
  measure = view ? view->GetScreenDevice() : nullptr;
  if (!measure) {
    measure = forget.own = OMXCreateVDS();
    OMXOpenDevice(forget.own, "Memory", 1, 1, 0, &forget.pixel[0], &forget.pixel[1], &forget.pixel[2]);
  }
  double gridRect[4];
  gridArea = indexArea = nullptr;
  gridLayer = indexLayer = nullptr;
  if (!InsertGrid(gridRect)) {
    // A generation that cannot draw its grid leaves nothing behind.
    if (gridArea) gridArea->DestroyNow();
    gridArea = nullptr;
    gridLayer = nullptr;
    // The table that LinkStylesToRST added to the map goes too; otherwise each failed run would
    // leave one more behind.
    if (map) map->RemoveRST(workingRST);
    return 0;
  }
  gridArea->SetPaperExtents(gridRect[0], gridRect[1], gridRect[2], gridRect[3]);
  double block[4];
  InsertIndex(block);
  if (!indexArea) return 0;
  const double t = textSize, s = interItemSpacing;
  const double left = block[0] - (2 * t + s);
  indexArea->SetPaperExtents(left, block[1] - 2 * t + s, block[2] + 2 * t + s, block[3] + 2 * t + s);
  // With the grid's right edge at 106.5 and left at 96, the index moves 10.5 to the right and its
  // edge meets the grid's. This comes after the drawing, since the texts were placed through the
  // source area's paper.
  indexArea->MoveBy(std::fabs(gridRect[2] - left), 0, 0, 1);
  // No pointer is kept here: the link hangs on the index area as its child, where GoToEntry looks
  // for it.
  new IDXSrcArea(indexArea, "IDXSrcArea", area);
  return 1;
}

// ---- picking an entry ----

void IDXIndex::GoToEntry(int index) {
  // Selects the entry and, in verification mode, brings the cursor to its place on the map.
  // Entries of a class other than IDXIndexItem are just selected.
  if (!entries) return;
  entries->Select(index);
  IDXIndexable* entry = entries->GetAt(entries->GetCurrent());
  auto* view = cursor ? dynamic_cast<TYRNWUXView*>(cursor->GetView()) : nullptr;
  if (!view || !verificationMode || !entry || std::string(entry->GetClassName()) != "IDXIndexItem" || !area) return;
  TYRNMapArea* through = area;
  // Ten letters are compared, the length of "Indexation", with which the names of generated index
  // areas begin. The entries hold ground positions of the source area, so the paper place is
  // worked out through that area, found by the link.
  if (AreaName(area) && strncasecmp(AreaName(area), "Indexation", 10) == 0) {
    TYRNMapArea* source = nullptr;
    for (int i = 0; i < area->GetChildCount() && !source; ++i)
      if (auto* link = dynamic_cast<IDXSrcArea*>(area->GetChild(i))) source = link->GetSourceArea(map);
    if (source) through = source;
  }
  double xyz[3];
  entry->GetPosition(&xyz[0], &xyz[1], &xyz[2]);
  double x = 0, y = 0;
  if (!through->GeorefToPaper(xyz[0], xyz[1], &x, &y)) return;
  // Off the shown part the view comes round to the cursor.
  if (!cursor->SetPosition(x, y)) view->RecentreAndPush();
  ZoomStackPush(view->GetZoomStack());
}

// ---- the source area link ----

IDXSrcArea::IDXSrcArea(TYRNObject* parent, const char* name, TYRNMapArea* sourceArea)
    : TYRNObject(parent, name), source(sourceArea) {
  // Registered with Create, so that the registry has a function that makes a link from a saved
  // tree.
  mcRegisterTYRNClass("IDXSrcArea", parent ? parent->GetClassName() : "TYRNObject", Create);
}

// A name is saved because a pointer means nothing in a later session. A link whose pointer is not
// set writes the name it was read with.
int IDXSrcArea::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  const char* name = AreaName(source) ? AreaName(source) : sourceName.c_str();
  tree->AddChild(new PTNString("Src_Area_Name", name));
  return 1;
}

int IDXSrcArea::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (tree->GetChild("Src_Area_Name")) {
    const char* name = tree->GetChildAsString("Src_Area_Name");
    sourceName = name ? name : "";
  }
  return 1;
}

// Once a name has been read it replaces the pointer, so that GetSourceArea searches the areas by
// name when it is asked.
void IDXSrcArea::PostDeserializeChildren(const PTNSubTree*) {
  if (!sourceName.empty()) source = nullptr;
}

// A set pointer is returned as it is. Otherwise the search runs on each call, ignores case and
// takes the first match, without storing it in source.
TYRNMapArea* IDXSrcArea::GetSourceArea(TYRNMap* map) const {
  if (source) return source;
  if (sourceName.empty() || !map) return nullptr;
  std::unique_ptr<XOMArray> areas(map->GetAreas());
  for (int i = 0; areas && i < areas->GetCount(); ++i) {
    auto* other = dynamic_cast<TYRNMapArea*>(static_cast<TYRNObject*>((*areas)[i]));
    if (AreaName(other) && strcasecmp(AreaName(other), sourceName.c_str()) == 0) return other;
  }
  return nullptr;
}

// A link that cannot be read, as with a null tree, is destroyed again, so the parent keeps no
// half-made child.
TYRNObject* IDXSrcArea::Create(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* link = new IDXSrcArea(parent, name, nullptr);
  if (!link->Deserialize(tree)) {
    link->DestroyNow();
    return nullptr;
  }
  return link;
}
