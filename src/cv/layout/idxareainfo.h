// What a street index knows of the area it indexes: the map's style
// tables with their text and line styles (as the index tab lists them),
// the text codes chosen for indexing in each table, the area's vector
// layers and the rectangles the index covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMap;

// The styles of one table. Every code list ends with -1.
struct ZYQ_API IDXStyleChoices {
  TYRNMap* map = nullptr;
  int32_t tableId = -1;
  // "%5d  %-59s" (code, description) per style, joined by "|".
  std::string textChoices, lineChoices;
  std::vector<int32_t> textCodes{-1}, selectedCodes{-1}, lineCodes{-1}, lineOrdinals{-1};

  // Lists the table's text and line styles group by group; every text
  // style is selected.
  void Gather(RSTAbstract* table);
  int IsSelected(int32_t code) const;
};

class ZYQ_API IDXAreaInfo {
 public:
  IDXAreaInfo(int32_t areaId, TYRNMap* map) : areaId(areaId), map(map) {}

  // The table choice text ("%5d  %-59s" of position and name, joined by
  // "|"), the table ids (ending with -1) and each table's choices; tables
  // of a negative id are left out.
  void GatherTables();
  // The names of the map's vector layers that lie in the area, in order.
  void GatherLayers();
  void SetAreaName(const char* name) { areaName = name ? name : ""; }
  void SetPaperRect(const double rect[4]);
  void SetGroundRect(const double rect[4]);
  void SetGridRect(const double rect[4]);
  // By position when byIndex is set, else the table of that id; answers
  // the position selected, 0 without tables.
  int SelectTable(int32_t id, int byIndex);
  int IsCurrentTable(int32_t id) const;
  int GetTableCount() const { return static_cast<int>(choices.size()); }
  // The current table's selection (ending with -1), null without tables.
  const int32_t* GetSelectedTextCodes() const;
  // Copies codes up to the first -1 into the current table's selection.
  void SetSelectedTextCodes(const int32_t* codes);
  // The choices of the table of that id, or null.
  const IDXStyleChoices* FindChoices(int32_t id) const;

  int32_t areaId;
  TYRNMap* map;
  std::string tableChoices;
  std::string areaName;
  // -1 until gathered.
  int layerCount = -1;
  std::vector<std::string> layerNames;
  std::vector<int32_t> tableIds{-1};
  std::vector<IDXStyleChoices> choices;
  int current = 0;
  double paperRect[4] = {0, 0, 0, 0};
  double groundRect[4] = {0, 0, 0, 0};
  double gridRect[4] = {0, 0, 0, 0};
};
