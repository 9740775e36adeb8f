// The map index's record of one style table's line and text styles as
// plain heap blocks (texts and -1-ended code lists), and the area record
// that owns one per style table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/export/zyqapi.h"

class TYRNMap;

class ZYQ_API IDXStyleLists {
 public:
  IDXStyleLists(int tableId, TYRNMap* map);
  ~IDXStyleLists();
  IDXStyleLists(const IDXStyleLists&) = delete;
  IDXStyleLists& operator=(const IDXStyleLists&) = delete;

  // Lists the table's line and text styles ("%5d  %-59s" of code and name,
  // further entries "|%5d  %-59s"); a second fill frees the first lists.
  // Every text style starts chosen.
  void Fill();
  // Keeps its own copy of the -1-ended list.
  void SetChosenTextStyles(const int* codes);

  TYRNMap* map;
  int32_t tableId;
  char* textStyleText = nullptr;
  char* lineStyleText = nullptr;
  int32_t* textStyleCodes = nullptr;
  int32_t* chosenTextStyleCodes = nullptr;
  int32_t* lineStyleCodes = nullptr;
  int32_t* lineStylePositions = nullptr;

 private:
  void Free();
};

class ZYQ_API IDXAreaStyleTables {
 public:
  explicit IDXAreaStyleTables(TYRNMap* map) : map(map) {}
  ~IDXAreaStyleTables();
  IDXAreaStyleTables(const IDXAreaStyleTables&) = delete;
  IDXAreaStyleTables& operator=(const IDXAreaStyleTables&) = delete;

  // Appends the record of the table and fills it; the new one is current.
  IDXStyleLists* AddStyleTable(int tableId);
  // Hands the list to the current record, when there is one.
  void SetCurrentChosenTextStyles(const int* codes);
  int GetCount() const { return static_cast<int>(tables.size()); }
  IDXStyleLists* Get(int index) const {
    return index >= 0 && index < GetCount() ? tables[static_cast<std::size_t>(index)] : nullptr;
  }

 private:
  TYRNMap* map;
  std::vector<IDXStyleLists*> tables;
  int current = -1;
};
