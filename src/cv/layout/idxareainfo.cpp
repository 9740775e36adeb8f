// Gathering an indexed area's style tables, text and line style choices and vector layers, its paper,
// ground and grid rectangles, and the text codes selected per table.
#include "cv/layout/idxareainfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

void AddChoice(std::string* text, int32_t number, const char* label) {
  char entry[128];
  std::snprintf(entry, sizeof entry, text->empty() ? "%5d  %-59s" : "|%5d  %-59s", number, label ? label : "");
  *text += entry;
}

// 4 text, 2 line, 0 for anything else the index does not list.
int StyleKind(const ARTStyle_t* style) {
  if (!style || style->partCount <= 0 || !style->parts[0]) return 0;
  const int first = ARTGetPrimType(style->parts[0]->primitive);
  if (style->partCount == 1) return first == ART_PRIM_TEXT || first == ART_PRIM_LINE ? first : 0;
  bool line = false;
  for (int p = 0; p < style->partCount; ++p) {
    const int kind = style->parts[p] ? ARTGetPrimType(style->parts[p]->primitive) : 0;
    if (kind == 0 || kind == ART_PRIM_POLYGON || kind == ART_PRIM_RASTER) return first == ART_PRIM_TEXT ? 4 : 0;
    line = line || kind == ART_PRIM_LINE;
  }
  if (line) return ART_PRIM_LINE;
  return first == ART_PRIM_TEXT ? ART_PRIM_TEXT : 0;
}

void Terminate(std::vector<int32_t>* codes) {
  if (codes->empty() || codes->back() != -1) codes->push_back(-1);
}

}  // namespace

void IDXStyleChoices::Gather(RSTAbstract* table) {
  textChoices.clear();
  lineChoices.clear();
  textCodes.clear();
  selectedCodes.clear();
  lineCodes.clear();
  lineOrdinals.clear();
  ARTStyleList_t* list = table ? table->GetREPStyleList() : nullptr;
  tableId = table ? table->GetUniqueId() : -1;
  int lines = 0;
  // Styles of every group in the table's order; a style list keeps no
  // order of its own, so the codes are sorted within each group.
  for (const ARTGroupStyle_t* group = list ? ARTGetFirstGroup(list) : nullptr; group; group = ARTGetNextGroup(group)) {
    std::vector<ARTStyle_t*> styles;
    for (ARTStyle_t* s = ARTGetFirstStyle(list); s; s = ARTGetNextStyle(list))
      if (s->group == group->id) styles.push_back(s);
    std::sort(styles.begin(), styles.end(), [](const ARTStyle_t* a, const ARTStyle_t* b) { return a->id < b->id; });
    for (const ARTStyle_t* style : styles) {
      const int kind = StyleKind(style);
      const char* description = table->GetDescriptionById(style->id);
      if (!description) description = style->name;
      if (kind == ART_PRIM_TEXT) {
        AddChoice(&textChoices, style->id, description);
        textCodes.push_back(style->id);
        selectedCodes.push_back(style->id);
      } else if (kind == ART_PRIM_LINE) {
        AddChoice(&lineChoices, style->id, description);
        lineCodes.push_back(style->id);
        lineOrdinals.push_back(lines++);
      }
    }
  }
  Terminate(&textCodes);
  Terminate(&selectedCodes);
  Terminate(&lineCodes);
  Terminate(&lineOrdinals);
}

int IDXStyleChoices::IsSelected(int32_t code) const {
  for (int32_t c : selectedCodes) {
    if (c == -1) break;
    if (c == code) return 1;
  }
  return 0;
}

void IDXAreaInfo::GatherTables() {
  tableChoices.clear();
  tableIds.clear();
  choices.clear();
  current = 0;
  for (int i = 0; map && i < map->GetRSTCount(); ++i) {
    RSTAbstract* table = map->GetRST(i);
    if (!table || table->GetUniqueId() < 0) continue;
    AddChoice(&tableChoices, i, table->GetName());
    tableIds.push_back(table->GetUniqueId());
    IDXStyleChoices styles;
    styles.map = map;
    styles.Gather(table);
    choices.push_back(std::move(styles));
  }
  tableIds.push_back(-1);
}

void IDXAreaInfo::GatherLayers() {
  layerNames.clear();
  layerCount = -1;
  if (!map) return;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<TYRNObject*>((*layers)[i]));
    TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
    if (!area || area->GetAreaId() != areaId || !layer->GetNameRef()) continue;
    layerNames.emplace_back(layer->GetNameRef());
  }
  // -1 tells an area without vector layers of its own.
  layerCount = layerNames.empty() ? -1 : static_cast<int>(layerNames.size());
}

void IDXAreaInfo::SetPaperRect(const double rect[4]) { std::memcpy(paperRect, rect, sizeof paperRect); }
void IDXAreaInfo::SetGroundRect(const double rect[4]) { std::memcpy(groundRect, rect, sizeof groundRect); }
void IDXAreaInfo::SetGridRect(const double rect[4]) { std::memcpy(gridRect, rect, sizeof gridRect); }

int IDXAreaInfo::SelectTable(int32_t id, int byIndex) {
  if (choices.empty()) return 0;
  if (byIndex) {
    if (id >= 0 && id < GetTableCount()) current = id;
    return current;
  }
  for (int i = 0; i < GetTableCount(); ++i)
    if (choices[static_cast<size_t>(i)].tableId == id) current = i;
  return current;
}

int IDXAreaInfo::IsCurrentTable(int32_t id) const {
  return !choices.empty() && choices[static_cast<size_t>(current)].tableId == id;
}

const int32_t* IDXAreaInfo::GetSelectedTextCodes() const {
  return choices.empty() ? nullptr : choices[static_cast<size_t>(current)].selectedCodes.data();
}

void IDXAreaInfo::SetSelectedTextCodes(const int32_t* codes) {
  if (choices.empty()) return;
  std::vector<int32_t>& selected = choices[static_cast<size_t>(current)].selectedCodes;
  selected.clear();
  for (const int32_t* c = codes; c && *c != -1; ++c) selected.push_back(*c);
  selected.push_back(-1);
}

const IDXStyleChoices* IDXAreaInfo::FindChoices(int32_t id) const {
  for (const IDXStyleChoices& c : choices)
    if (c.tableId == id) return &c;
  return nullptr;
}
