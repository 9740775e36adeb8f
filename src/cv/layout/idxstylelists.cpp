// The style-table records of the map index: filled from the map's table
// as the index tab lists it, kept in heap blocks that the record frees.
#include "cv/layout/idxstylelists.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/omxrst/rsttable.h"
#include "cv/layout/idxareainfo.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Holds a style table's text and line styles as malloc blocks that are freed with their record.
// AddStyleTable creates a record, has Fill gather the choices into it and makes it current;
// SetCurrentChosenTextStyles later replaces the chosen codes of the current record. The code lists
// end in -1, so a reader needs no separate count.
char* HeapCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A copy up to and with the first -1 (a list without one gets it).
int32_t* HeapCodes(const int32_t* codes, size_t limit) {
  // The limit is tested before the read, so an empty vector, whose data() may be null, is not
  // read. Codes {3, 7} with limit 2 give n = 2, room for 3 values and the block {3, 7, -1}.
  size_t n = 0;
  while (n < limit && codes[n] != -1) ++n;
  auto* copy = static_cast<int32_t*>(std::malloc((n + 1) * sizeof(int32_t)));
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, codes, n * sizeof(int32_t));
  copy[n] = -1;
  return copy;
}

int32_t* HeapCodes(const std::vector<int32_t>& codes) { return HeapCodes(codes.data(), codes.size()); }

}  // namespace

IDXStyleLists::IDXStyleLists(int tableId, TYRNMap* map) : map(map), tableId(tableId) {}

IDXStyleLists::~IDXStyleLists() { Free(); }

void IDXStyleLists::Free() {
  for (void* block :
       {static_cast<void*>(textStyleText), static_cast<void*>(textStyleCodes), static_cast<void*>(chosenTextStyleCodes),
        static_cast<void*>(lineStyleText), static_cast<void*>(lineStyleCodes), static_cast<void*>(lineStylePositions)})
    if (block) std::free(block);
  // Cleared pointers keep a later Free from releasing the same block twice.
  textStyleText = lineStyleText = nullptr;
  textStyleCodes = chosenTextStyleCodes = lineStyleCodes = lineStylePositions = nullptr;
}

void IDXStyleLists::Fill() {
  if (textStyleText) Free();
  IDXStyleChoices choices;
  choices.Gather(map ? map->FindRSTById(tableId) : nullptr);
  textStyleText = HeapCopy(choices.textChoices);
  lineStyleText = HeapCopy(choices.lineChoices);
  textStyleCodes = HeapCodes(choices.textCodes);
  // A block of its own, because SetChosenTextStyles frees it while textStyleCodes must stay whole.
  chosenTextStyleCodes = HeapCodes(choices.textCodes);
  lineStyleCodes = HeapCodes(choices.lineCodes);
  lineStylePositions = HeapCodes(choices.lineOrdinals);
}

void IDXStyleLists::SetChosenTextStyles(const int* codes) {
  if (chosenTextStyleCodes) {
    std::free(chosenTextStyleCodes);
    chosenTextStyleCodes = nullptr;
  }
  static const int32_t kEmpty[] = {-1};
  // A null list is stored as a lone -1, nothing chosen. SIZE_MAX sets no bound, so the caller's
  // list must hold a -1.
  chosenTextStyleCodes = HeapCodes(codes ? codes : kEmpty, SIZE_MAX);
}

IDXAreaStyleTables::~IDXAreaStyleTables() {
  for (IDXStyleLists* lists : tables) delete lists;
}

IDXStyleLists* IDXAreaStyleTables::AddStyleTable(int tableId) {
  auto* lists = new IDXStyleLists(tableId, map);
  lists->Fill();
  tables.push_back(lists);
  current = GetCount() - 1;
  return lists;
}

void IDXAreaStyleTables::SetCurrentChosenTextStyles(const int* codes) {
  if (IDXStyleLists* lists = Get(current)) lists->SetChosenTextStyles(codes);
}
