// The events by which the composite widgets tell their owners what happened
// (codes 600 to 622). Every payload field survives Duplicate, since a send
// hands each callback its own copy.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "wux/events.h"
#include "wux/wuxapi.h"

struct YXTCell_t;
class WUXDrawContext;
class YXTButcon;
class YXTButconBar;

// A block of cells a table asks its listeners to fill; the rectangle is
// (first column, first row, columns, rows).
class WUX_API YXTDataFetchEvent : public XOMRectEvent {
 public:
  // Describes the block of columns x rows cells from (column, row).
  void SetBlock(YXTCell_t* blockCells, int column, int row, int columns, int rows);

  YXTCell_t* cells = nullptr;  // row after row, column by column
  int32_t cellCount = 0;
  int32_t firstRow = 0;
  int32_t lastRow = 0;
  int32_t firstColumn = 0;
  int32_t lastColumn = 0;

 protected:
  explicit YXTDataFetchEvent(XOMEvObject* source) : XOMRectEvent(source) {}
};

// One cell's border; the rectangle is the cell's area in pixels.
class WUX_API YXTDrawBorderEvent : public XOMRectEvent {
 public:
  WUXDrawContext* drawContext = nullptr;
  int32_t column = 0;
  int32_t row = 0;

 protected:
  explicit YXTDrawBorderEvent(XOMEvObject* source) : XOMRectEvent(source) {}
};

// One legend entry of a graph; the rectangle is the room for its symbol.
class WUX_API YXTGraphDrawEvent : public XOMRectEvent {
 public:
  WUXDrawContext* drawContext = nullptr;
  int32_t index = 0;
  const char* label = nullptr;  // the graph's own text

 protected:
  explicit YXTGraphDrawEvent(XOMEvObject* source) : XOMRectEvent(source) {}
};

// Button and modifiers of the release that chose a tool button.
class WUX_API YXTButconEvent : public WUXBaseButtonEvent {
 public:
  YXTButconBar* bar = nullptr;
  YXTButcon* butcon = nullptr;

 protected:
  explicit YXTButconEvent(XOMEvObject* source) : WUXBaseButtonEvent(source) {}
};

class WUX_API YXTRowColEvent : public XOMEvent {
 public:
  int32_t isRow = 0;
  int32_t from = 0;
  int32_t to = 0;  // the index before which it was dropped

 protected:
  explicit YXTRowColEvent(XOMEvObject* source) : XOMEvent(source) {}
};

// -1, -1, -1, -1 (the whole widget) until the sender sets it.
WUX_EVENT_CLASS_API(WUX_API, YXTUpdateEvent, 600, XOMRectEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTOriginChangeEvent, 601, XOMEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTTableDataFetchEvent, 602, YXTDataFetchEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTTableDrawBorderEvent, 603, YXTDrawBorderEvent);
// (column, row, 1, 1) of the changed cell.
WUX_EVENT_CLASS_API(WUX_API, YXTCellChangeEvent, 604, XOMRectEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTGraphExposeEvent, 605, XOMEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTGraphDrawLegendEvent, 606, YXTGraphDrawEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTButconSelectEvent, 614, YXTButconEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTConfigChangeEvent, 615, XOMEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTTabSelectEvent, 616, XOMEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTRowColMoveEvent, 618, YXTRowColEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTFocusRectChangeEvent, 619, XOMEvent);
WUX_EVENT_CLASS_API(WUX_API, YXTSelectEvent, 621, XOMEvent);

// Owns its text: every copy, duplicates included, holds and frees its own.
class WUX_API YXTNewTextEnteredEvent : public XOMEvent {
 public:
  enum { Code = 620 };
  explicit YXTNewTextEnteredEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  YXTNewTextEnteredEvent(const YXTNewTextEnteredEvent& other);
  YXTNewTextEnteredEvent& operator=(const YXTNewTextEnteredEvent& other);
  ~YXTNewTextEnteredEvent() override;

  const char* GetClassName() const override { return "YXTNewTextEnteredEvent"; }
  XOMEvent* Duplicate() const override { return new YXTNewTextEnteredEvent(*this); }
  int GetCode() const override { return Code; }
  // Keeps a copy of the text (null clears it).
  void SetText(const char* value);
  const char* GetText() const { return text; }

 private:
  char* text = nullptr;
};

class WUX_API YXTButconDefnUpdateEvent : public XOMEvent {
 public:
  enum { Code = 622 };
  explicit YXTButconDefnUpdateEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  YXTButconDefnUpdateEvent(const YXTButconDefnUpdateEvent&) = default;
  YXTButconDefnUpdateEvent& operator=(const YXTButconDefnUpdateEvent&) = default;
  const char* GetClassName() const override { return "YXTButconDefnUpdateEvent"; }
  XOMEvent* Duplicate() const override { return new YXTButconDefnUpdateEvent(*this); }
  int GetCode() const override { return Code; }

  YXTButcon* butcon = nullptr;
  YXTButconBar* bar = nullptr;
};
