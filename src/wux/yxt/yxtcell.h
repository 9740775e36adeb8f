// One table cell's contents and attributes, addressed as (column, row), and
// the plain function that draws a cell in its own way.
#pragma once

#include "wux/wuxapi.h"

class WUXDrawContext;
class WUXImage;
class XOMColor;
class XOMRect;
struct YXTCell_t;

// Drawing context, column, row, content rectangle, cell record (or null),
// highlighted flag.
typedef void (*YXTCellDrawFunction)(WUXDrawContext* context, int column, int row, const XOMRect* content,
                                    YXTCell_t* cell, int highlighted);

struct YXTCell_t {
  int justification;  // a WUXJustify value
  int font;
  int editable;
  WUXImage* image;                   // owned copy
  char* text;                        // owned copy
  XOMColor* foreground;              // owned copy; null: the default cell's
  YXTCellDrawFunction drawFunction;  // not owned
  XOMColor* background;              // owned copy; null: the default cell's
  void* userData;                    // never freed by the table
};
