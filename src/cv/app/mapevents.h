// The map model's events (codes 1000 to 1999): changes of maps, map areas,
// map layers and style tables. Receivers select events by code alone, so
// every code here is unique across the program.
//
// Every copy carries its payload by value; pointer fields name objects the
// event does not own, so deleting an event or a copy never frees them.
#pragma once

#include <cstdint>
#include <new>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class RST;
class TYRNObject;

// The class-name, code and copy operations of one application event class.
// A copy that cannot be allocated answers null: the event system then
// skips that receiver instead of stopping the program.
#define APP_EVENT_OPERATIONS(Name, CodeValue)                                     \
  enum { Code = CodeValue };                                                      \
  Name(const Name&) = default;                                                    \
  Name& operator=(const Name&) = default;                                         \
  const char* GetClassName() const override { return #Name; }                     \
  XOMEvent* Duplicate() const override { return new (std::nothrow) Name(*this); } \
  int GetCode() const override { return Code; }

// An event whose code is the whole message.
#define APP_EVENT_CLASS(Name, CodeValue)                               \
  class ZYQ_API Name : public XOMEvent {                               \
   public:                                                             \
    explicit Name(XOMEvObject* source = nullptr) : XOMEvent(source) {} \
    APP_EVENT_OPERATIONS(Name, CodeValue)                              \
  }

// A change of a map or an area. The sender sets the ids that apply; -1 is
// an id not given.
#define MAP_CHANGE_EVENT(Name, CodeValue)                              \
  class ZYQ_API Name : public XOMEvent {                               \
   public:                                                             \
    explicit Name(XOMEvObject* source = nullptr) : XOMEvent(source) {} \
    APP_EVENT_OPERATIONS(Name, CodeValue)                              \
    int32_t MapId = -1;                                                \
    int32_t AreaId = -1;                                               \
    int32_t LayerId = -1;                                              \
    int32_t RSTId = -1;                                                \
  }

MAP_CHANGE_EVENT(MAPOpenedEvent, 1026);
MAP_CHANGE_EVENT(MAPClosedEvent, 1028);
MAP_CHANGE_EVENT(MAPImageLayerListChangedEvent, 1032);
MAP_CHANGE_EVENT(MAPDescriptionChangedEvent, 1033);
MAP_CHANGE_EVENT(MAPDefaultScaleChangedEvent, 1034);
MAP_CHANGE_EVENT(MAPPaperSizeChangedEvent, 1035);
MAP_CHANGE_EVENT(MAPVectorLayerAddedEvent, 1036);
MAP_CHANGE_EVENT(MAPImageLayerAddedEvent, 1037);
MAP_CHANGE_EVENT(MAPVectorLayerRemovedEvent, 1038);
MAP_CHANGE_EVENT(MAPImageLayerRemovedEvent, 1039);
MAP_CHANGE_EVENT(MAPAreaAddedEvent, 1040);
MAP_CHANGE_EVENT(MAPAreaRemovedEvent, 1041);
MAP_CHANGE_EVENT(MAPRSTAddedEvent, 1042);
MAP_CHANGE_EVENT(MAPRSTRemovedEvent, 1043);
MAP_CHANGE_EVENT(MAPDefaultRSTChangedEvent, 1044);
// An area the user has just added and is about to name.
MAP_CHANGE_EVENT(MAPAreaAddedInteractivelyEvent, 1045);
MAP_CHANGE_EVENT(MAPRSTLinkingChangedEvent, 1049);
// Not beside its sisters: receivers already select it by this code.
MAP_CHANGE_EVENT(MAPVectorLayerListChangedEvent, 1999);
MAP_CHANGE_EVENT(MAPScaleUpdateEvent, 1209);
MAP_CHANGE_EVENT(ARELayerAddedEvent, 1100);
MAP_CHANGE_EVENT(ARELayerRemovedEvent, 1101);

#undef MAP_CHANGE_EVENT

APP_EVENT_CLASS(MAPSelectionChangedEvent, 1046);
APP_EVENT_CLASS(MAPAreaBorderChangedEvent, 1050);
APP_EVENT_CLASS(LYRPropertiesChangedEvent, 1051);
APP_EVENT_CLASS(LYRAttributeChangedEvent, 1052);
APP_EVENT_CLASS(LYRModifiedEvent, 1053);
APP_EVENT_CLASS(VLYRDrawingRepCodeModifiedEvent, 1063);
APP_EVENT_CLASS(VLYRRestoreStateEvent, 1064);
APP_EVENT_CLASS(VLYRColorChangedEvent, 1066);
APP_EVENT_CLASS(VLYRSelectableChangedEvent, 1067);
APP_EVENT_CLASS(RSTDeletedEvent, 1069);
APP_EVENT_CLASS(VLYRREPCodeFieldModifiedEvent, 1070);
APP_EVENT_CLASS(LYRReadWriteChangedEvent, 1071);
APP_EVENT_CLASS(LYRVisibleChangedEvent, 1072);
APP_EVENT_CLASS(LYRResamplingMethodChangedEvent, 1073);
APP_EVENT_CLASS(LYRZoomScaledChangedEvent, 1074);
APP_EVENT_CLASS(LYRTransparencyChangedEvent, 1076);
APP_EVENT_CLASS(LYROpacityChangedEvent, 1077);
APP_EVENT_CLASS(LYRNoDataValueChangedEvent, 1078);
APP_EVENT_CLASS(AREScaleFactorModifiedEvent, 1104);
APP_EVENT_CLASS(ANCResizedEvent, 1924);
APP_EVENT_CLASS(ANCRescaledEvent, 1925);

// A layer's style table was replaced; the table it used before, or null.
class ZYQ_API LYRRSTChangedEvent : public XOMEvent {
 public:
  explicit LYRRSTChangedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  APP_EVENT_OPERATIONS(LYRRSTChangedEvent, 1056)
  RST* PreviousRST = nullptr;
};

// A meta layer was added to an area.
class ZYQ_API JAREAMetaLayerAddedEvent : public XOMEvent {
 public:
  explicit JAREAMetaLayerAddedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  APP_EVENT_OPERATIONS(JAREAMetaLayerAddedEvent, 1107)
  TYRNObject* MetaLayer = nullptr;
};

// A move on the paper: new position minus old position.
#define APP_MOVED_EVENT(Name, CodeValue)                               \
  class ZYQ_API Name : public XOMEvent {                               \
   public:                                                             \
    explicit Name(XOMEvObject* source = nullptr) : XOMEvent(source) {} \
    APP_EVENT_OPERATIONS(Name, CodeValue)                              \
    double DeltaX = 0;                                                 \
    double DeltaY = 0;                                                 \
  }

APP_MOVED_EVENT(ANCMovedEvent, 1923);
APP_MOVED_EVENT(SRDElementMovedEvent, 1935);
