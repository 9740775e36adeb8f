// The two events that need code of their own: the data fetch's block of
// cells, and the entered text, which owns a copy of its text.
#include "wux/yxt/yxtevents.h"

#include <cstdlib>
#include <cstring>

void YXTDataFetchEvent::SetBlock(YXTCell_t* blockCells, int column, int row, int columns, int rows) {
  cells = blockCells;
  cellCount = columns * rows;
  firstColumn = column;
  firstRow = row;
  lastColumn = column + columns - 1;
  lastRow = row + rows - 1;
  rect.Set(column, row, columns, rows);
}

YXTNewTextEnteredEvent::YXTNewTextEnteredEvent(const YXTNewTextEnteredEvent& other) : XOMEvent(other) {
  SetText(other.text);
}

YXTNewTextEnteredEvent& YXTNewTextEnteredEvent::operator=(const YXTNewTextEnteredEvent& other) {
  if (this != &other) {
    XOMEvent::operator=(other);
    SetText(other.text);
  }
  return *this;
}

YXTNewTextEnteredEvent::~YXTNewTextEnteredEvent() { std::free(text); }

void YXTNewTextEnteredEvent::SetText(const char* value) {
  char* copy = value ? strdup(value) : nullptr;
  std::free(text);
  text = copy;
}
