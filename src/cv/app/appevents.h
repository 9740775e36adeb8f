// The application's events (codes 2810 to 2845): changes of the current
// view, project, map, cursor, active object and file list, and the stage
// event of the start-up; and the script constants by which scripts
// register for them. Also the common vocabulary of codes 1000 to 1999:
// the map model's change events (mapevents.h), the mouse events
// of the editing cursor and the notices of panels, wizards, the style-table
// editor, the map-layout elements and the text editor.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "platform/export/zyqapi.h"
#include "wux/events.h"

class FMGDBFile;
class TYRNCREFileEntry;

#define J_EVENT(Name, Code) WUX_EVENT_CLASS_API(ZYQ_API, Name, Code, XOMEvent)
#define J_RECT_EVENT(Name, Code) WUX_EVENT_CLASS_API(ZYQ_API, Name, Code, XOMRectEvent)

J_EVENT(JCurrentViewChangedEvent, 2810);
J_EVENT(JCurrentProjectChangedEvent, 2811);
J_EVENT(JPriorityChangedEvent, 2812);
J_RECT_EVENT(JImpendingRefreshEvent, 2814);
J_RECT_EVENT(JCompletedRefreshEvent, 2815);
J_EVENT(JActiveObjectChangedEvent, 2816);
J_EVENT(JActiveChildChangedEvent, 2817);
J_EVENT(JPedModeChangedEvent, 2818);
J_EVENT(JCursorPositionChangedEvent, 2825);
J_EVENT(UIConditionChangedEvent, 2826);
J_EVENT(JInitFunctionCompleteEvent, 2827);
J_EVENT(JCurrentMapChangedEvent, 2828);
J_EVENT(JFullRefreshRequestEvent, 2830);
J_EVENT(JNamedRegionExtentChangedEvent, 2832);
J_EVENT(JClassProcessStartEvent, 2833);
J_EVENT(JClassProcessEndEvent, 2834);
J_EVENT(JGOVisibilityChangedEvent, 2836);
J_EVENT(JGOModifiedEvent, 2837);
J_EVENT(JGOListChangedEvent, 2838);
J_EVENT(JSelectionPreferenceChangeEvent, 2843);
J_EVENT(JWysiwygModifiedEvent, 2844);

#undef J_EVENT
#undef J_RECT_EVENT

// A named region was made under a map or an area; sent by the parent from
// the region's base constructor, before the region has its extent.
class ZYQ_API JNamedRegionAddedEvent : public XOMEvent {
 public:
  enum { Code = 2831 };
  explicit JNamedRegionAddedEvent(XOMEvObject* source = nullptr, XOMEvObject* region = nullptr)
      : XOMEvent(source), Region(region) {}
  JNamedRegionAddedEvent(const JNamedRegionAddedEvent&) = default;
  JNamedRegionAddedEvent& operator=(const JNamedRegionAddedEvent&) = default;
  const char* GetClassName() const override { return "JNamedRegionAddedEvent"; }
  XOMEvent* Duplicate() const override { return new JNamedRegionAddedEvent(*this); }
  int GetCode() const override { return Code; }

  XOMEvObject* Region;
};

// A pointer button or motion of a view, as the editing cursor reports it.
// The sender fills every field; they start at 0 so that a copy never reads
// an indeterminate value.
class ZYQ_API TKVMouseButtonEvent : public XOMEvent {
 public:
  const char* GetClassName() const override { return "TKVMouseButtonEvent"; }

  int32_t Button = 0;     // 1 left, 2 middle, 3 right, 4 and 5 the extra buttons
  int32_t Modifiers = 0;  // the toolkit's modifier-key state, unchanged
  int32_t InMap = 0;      // 1 when the position converted into map coordinates
  double RasterX = 0;
  double RasterY = 0;
  double MapX = 0;  // RasterX when InMap is 0
  double MapY = 0;  // RasterY when InMap is 0
  // 1 when the layout grid moved the position: GridX, GridY are then the
  // view position snapped to the grid, else they equal RasterX, RasterY.
  int32_t GridFlag = 0;
  double GridX = 0;
  double GridY = 0;

 protected:
  explicit TKVMouseButtonEvent(XOMEvObject* source) : XOMEvent(source) {}
  TKVMouseButtonEvent(const TKVMouseButtonEvent&) = default;
  TKVMouseButtonEvent& operator=(const TKVMouseButtonEvent&) = default;
};

#define CUR_MOUSE_EVENT(Name, CodeValue)                                          \
  class ZYQ_API Name : public TKVMouseButtonEvent {                               \
   public:                                                                        \
    explicit Name(XOMEvObject* source = nullptr) : TKVMouseButtonEvent(source) {} \
    APP_EVENT_OPERATIONS(Name, CodeValue)                                         \
  }

CUR_MOUSE_EVENT(CURMouseButtonPressEvent, 1000);
CUR_MOUSE_EVENT(CURMouseButtonReleaseEvent, 1001);
CUR_MOUSE_EVENT(CURMouseButtonMotionEvent, 1002);
CUR_MOUSE_EVENT(CURMouseDoubleButtonPressEvent, 1005);

#undef CUR_MOUSE_EVENT

// A digitizer tablet's packet as the viewer cursor receives it: the paper
// position, the button (0 none, 1 left, 2 middle, 3 right) and the
// modifiers of the button's assignment.
class ZYQ_API DIGTabletEvent : public XOMEvent {
 public:
  double x = 0;
  double y = 0;
  int32_t button = 0;
  int32_t modifiers = 0;

 protected:
  explicit DIGTabletEvent(XOMEvObject* source) : XOMEvent(source) {}
  DIGTabletEvent(const DIGTabletEvent&) = default;
  DIGTabletEvent& operator=(const DIGTabletEvent&) = default;
};

#define DIG_TABLET_EVENT(Name, CodeValue)                                    \
  class ZYQ_API Name : public DIGTabletEvent {                               \
   public:                                                                   \
    explicit Name(XOMEvObject* source = nullptr) : DIGTabletEvent(source) {} \
    APP_EVENT_OPERATIONS(Name, CodeValue)                                    \
  }

DIG_TABLET_EVENT(DIGMouseMovedEvent, 2840);
DIG_TABLET_EVENT(DIGButtonPressedEvent, 2841);
DIG_TABLET_EVENT(DIGButtonReleasedEvent, 2842);

#undef DIG_TABLET_EVENT

// A layout element was generated, announced on the surround of its area.
class ZYQ_API SRDElementCreatedEvent : public XOMEvent {
 public:
  explicit SRDElementCreatedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  APP_EVENT_OPERATIONS(SRDElementCreatedEvent, 1942)
  int32_t AreaId = -1;
  int32_t SecondId = -1;  // no sender sets it
  TYRNObject* Element = nullptr;
};

// A legend section or item was added or removed.
class ZYQ_API SRDLegendElementCreatedEvent : public XOMEvent {
 public:
  enum { SectionRemoved = 0, ItemRemoved = 1, SectionAdded = 2, ItemAdded = 3 };
  explicit SRDLegendElementCreatedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  APP_EVENT_OPERATIONS(SRDLegendElementCreatedEvent, 1944)
  int32_t ChangeKind = -1;
  TYRNObject* Element = nullptr;
};

APP_EVENT_CLASS(SYMListPopupDownEvent, 1203);
APP_EVENT_CLASS(CLPModifyEvent, 1210);
APP_EVENT_CLASS(DDAWarningChangedEvent, 1212);
APP_EVENT_CLASS(WIZTerminateEvent, 1401);
APP_EVENT_CLASS(WIZCancelEvent, 1402);
APP_EVENT_CLASS(PEDEnteringModeEvent, 1426);
APP_EVENT_CLASS(PEDLeavingModeEvent, 1427);
APP_EVENT_CLASS(PANApplyEvent, 1451);
APP_EVENT_CLASS(PANTerminateEvent, 1452);
APP_EVENT_CLASS(PANUpdateEvent, 1453);
APP_EVENT_CLASS(RSTEditorItemDeleteEvent, 1502);
APP_EVENT_CLASS(RSTEditorItemCutEvent, 1503);
APP_EVENT_CLASS(RSTEditorItemPasteEvent, 1504);
APP_EVENT_CLASS(RSTEditorItemCopyEvent, 1505);
APP_EVENT_CLASS(YXTDragAndDroppedEvent, 1905);
APP_EVENT_CLASS(SRDElementGeneratedEvent, 1932);
APP_EVENT_CLASS(SRDElementRegeneratedEvent, 1933);
APP_EVENT_CLASS(SRDElementDegeneratedEvent, 1934);
APP_EVENT_CLASS(SRDElementResizedEvent, 1936);
APP_EVENT_CLASS(SRDElementRescaledEvent, 1937);
APP_EVENT_CLASS(SRDElementStyleChangedEvent, 1939);
APP_EVENT_CLASS(SRDSurroundCreatedEvent, 1943);
APP_EVENT_CLASS(TXTSetModeEvent, 1951);
APP_EVENT_CLASS(TXTApplyChangesEvent, 1952);
APP_EVENT_CLASS(TXTCurvedATextEvent, 1953);
APP_EVENT_CLASS(TXTSmoothATextEvent, 1954);
APP_EVENT_CLASS(TXTStraightenATextEvent, 1955);
APP_EVENT_CLASS(TXTParagraphOutsideAreaEvent, 1956);

// A request by name ("LoadProject", "StartShutdown") with an argument text.
// Every copy owns its own argument, so each receiver may keep or free the
// one it got without touching another's.
class ZYQ_API JActionRequestEvent : public XOMEvent {
 public:
  enum { Code = 2819 };
  explicit JActionRequestEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  JActionRequestEvent(const JActionRequestEvent& other);
  JActionRequestEvent& operator=(const JActionRequestEvent& other);
  ~JActionRequestEvent() override;

  const char* GetClassName() const override { return "JActionRequestEvent"; }
  XOMEvent* Duplicate() const override { return new JActionRequestEvent(*this); }
  int GetCode() const override { return Code; }

  // Keeps a copy of the text (null clears it).
  void SetArgument(const char* text);
  const char* GetArgument() const { return argument; }
  // Hands the argument to the caller, who frees it; the event keeps none.
  char* TakeArgument();

  const char* request = nullptr;  // not owned
  intptr_t words[3] = {0, 0, 0};

 private:
  char* argument = nullptr;
};

// An entry of the file list; the entry is not owned.
class ZYQ_API FMFileListChangedEvent : public XOMEvent {
 public:
  FMGDBFile* file = nullptr;

 protected:
  explicit FMFileListChangedEvent(FMGDBFile* entry) : XOMEvent(nullptr), file(entry) {}
};

#define FM_FILE_EVENT(Name, CodeValue)                                           \
  class ZYQ_API Name : public FMFileListChangedEvent {                           \
   public:                                                                       \
    enum { Code = CodeValue };                                                   \
    explicit Name(FMGDBFile* entry = nullptr) : FMFileListChangedEvent(entry) {} \
    Name(const Name&) = default;                                                 \
    Name& operator=(const Name&) = default;                                      \
    const char* GetClassName() const override { return #Name; }                  \
    XOMEvent* Duplicate() const override { return new Name(*this); }             \
    int GetCode() const override { return Code; }                                \
  }

FM_FILE_EVENT(FMFileAddedEvent, 2820);
FM_FILE_EVENT(FMFileRemovedEvent, 2821);

#undef FM_FILE_EVENT

// A style-file entry (not owned, may be null) and two integers.
class ZYQ_API JCREFileModifiedEvent : public XOMEvent {
 public:
  enum { Code = 2845 };
  JCREFileModifiedEvent(TYRNCREFileEntry* entry, int firstValue, int secondValue)
      : XOMEvent(nullptr), entry(entry), first(firstValue), second(secondValue) {}
  JCREFileModifiedEvent(XOMEvObject* source, int firstValue, int secondValue)
      : XOMEvent(source), first(firstValue), second(secondValue) {}
  JCREFileModifiedEvent(const JCREFileModifiedEvent&) = default;
  JCREFileModifiedEvent& operator=(const JCREFileModifiedEvent&) = default;
  const char* GetClassName() const override { return "JCREFileModifiedEvent"; }
  XOMEvent* Duplicate() const override { return new JCREFileModifiedEvent(*this); }
  int GetCode() const override { return Code; }

  TYRNCREFileEntry* entry = nullptr;
  int32_t first = 0;
  int32_t second = 0;
};

// The script interpreter's global table as the constants need it; the
// interpreter installs it. FindSymbolId answers -1 for an unknown name.
struct JScriptSymbols {
  int (*FindSymbolId)(const char* name);
  void (*AddGlobalVariable)(const char* name, double value);
};
ZYQ_API void JSetScriptSymbols(const JScriptSymbols* symbols);
// Declares each script name of the events' codes that the interpreter does
// not know yet; answers how many it declared (0 without an interpreter).
ZYQ_API int RegisterApplicationEventConstants();
