// The events of the rendering class library: one class per kind of change,
// each with its fixed code. A sender allocates the event, fills its payload
// and hands it to XOMEvObject::SendEvent, which owns it from then on and
// gives every receiver its own Duplicate().
//
// Payload that an event owns (texts, id arrays, inner events) is freed by
// its destructor and deep-copied by Duplicate() and the copy constructor;
// such events cannot be assigned. Pointers to layers, shapes, tiles,
// regions and objects are borrowed: valid while the sending call runs.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/events.h"

struct GDBLayer_t;
struct GDBShape;
class TYRNLayer;
class TYRNObject;
class TYRNTile;
class TYRNTileRegion;

// An area in map units (the refresh area of an overview display).
struct TYRNDoubleRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// An event without payload of its own: its class name, code and copy.
#define TYRN_PLAIN_EVENT(Name, Base, CodeValue)                    \
  class ZYQ_API Name : public Base {                               \
   public:                                                         \
    enum { Code = CodeValue };                                     \
    explicit Name(XOMEvObject* source = nullptr) : Base(source) {} \
    const char* GetClassName() const override { return #Name; }    \
    XOMEvent* Duplicate() const override;                          \
    int GetCode() const override { return Code; }                  \
  }

TYRN_PLAIN_EVENT(JChildrenChangedEvent, XOMEvent, 700);
TYRN_PLAIN_EVENT(JParentChangedEvent, XOMEvent, 701);
TYRN_PLAIN_EVENT(JCreateCompleteEvent, XOMEvent, 702);
TYRN_PLAIN_EVENT(JLinkChangedEvent, XOMEvent, 703);
TYRN_PLAIN_EVENT(JNameChangedEvent, XOMEvent, 704);
TYRN_PLAIN_EVENT(JChildrenReorderedEvent, XOMEvent, 705);
TYRN_PLAIN_EVENT(JMiscEvent, XOMEvent, 706);
TYRN_PLAIN_EVENT(JDataInvalidatedEvent, XOMEvent, 707);
TYRN_PLAIN_EVENT(JDataChangedEvent, XOMRectEvent, 709);
TYRN_PLAIN_EVENT(JProjectionChangedEvent, XOMEvent, 710);
TYRN_PLAIN_EVENT(JTransformChangedEvent, XOMEvent, 711);
TYRN_PLAIN_EVENT(JResizeEvent, XOMEvent, 712);
TYRN_PLAIN_EVENT(JRequestReadyEvent, XOMEvent, 715);
TYRN_PLAIN_EVENT(JTileModifiedEvent, XOMRectEvent, 716);
TYRN_PLAIN_EVENT(JGeorefChangedEvent, XOMEvent, 717);
TYRN_PLAIN_EVENT(JMiscChangedEvent, XOMEvent, 718);
TYRN_PLAIN_EVENT(JTileInvalidatedEvent, XOMRectEvent, 720);
TYRN_PLAIN_EVENT(JUndoChangedEvent, XOMEvent, 721);
TYRN_PLAIN_EVENT(JGCPSetChangedEvent, XOMEvent, 722);
TYRN_PLAIN_EVENT(JLUTChangedEvent, XOMEvent, 723);
TYRN_PLAIN_EVENT(JPCTChangedEvent, XOMEvent, 724);
TYRN_PLAIN_EVENT(JDescriptionChangedEvent, XOMEvent, 725);
TYRN_PLAIN_EVENT(JHistoryChangedEvent, XOMEvent, 726);
TYRN_PLAIN_EVENT(JOverviewChangedEvent, XOMEvent, 728);
TYRN_PLAIN_EVENT(JViewLayerModifiedEvent, XOMRectEvent, 729);
TYRN_PLAIN_EVENT(JViewRefreshEvent, XOMEvent, 730);
TYRN_PLAIN_EVENT(JPartialViewRefreshEvent, XOMRectEvent, 731);
TYRN_PLAIN_EVENT(JViewExposeEvent, XOMRectEvent, 732);
TYRN_PLAIN_EVENT(JRasterSizeChangedEvent, XOMEvent, 733);
TYRN_PLAIN_EVENT(JViewportChangedEvent, XOMEvent, 734);
TYRN_PLAIN_EVENT(JRendererModifiedEvent, XOMRectEvent, 736);
TYRN_PLAIN_EVENT(JProcessInputChangedEvent, XOMEvent, 739);
TYRN_PLAIN_EVENT(JProcessOutputChangedEvent, XOMEvent, 740);
TYRN_PLAIN_EVENT(CLPBDDataChangedEvent, XOMEvent, 741);
TYRN_PLAIN_EVENT(JRPrintJobCancelledEvent, XOMEvent, 742);
TYRN_PLAIN_EVENT(JCursorMapChangeEvent, XOMEvent, 743);
TYRN_PLAIN_EVENT(JRasterSizeUnchangedEvent, XOMEvent, 744);
TYRN_PLAIN_EVENT(JViewportUnchangedEvent, XOMEvent, 745);
TYRN_PLAIN_EVENT(JCacheTileEvent, XOMRectEvent, 751);
TYRN_PLAIN_EVENT(JMapObjectChangedEvent, XOMRectEvent, 754);
TYRN_PLAIN_EVENT(JVLayerExtentsChangeEvent, XOMEvent, 755);
TYRN_PLAIN_EVENT(JPCTVisibilityChangedEvent, XOMEvent, 763);
TYRN_PLAIN_EVENT(JNoDataValueChangedEvent, XOMEvent, 764);
TYRN_PLAIN_EVENT(JDiscardMeroryNeededEvent, XOMEvent, 765);
TYRN_PLAIN_EVENT(JAttributesAddedEvent, XOMEvent, 767);
TYRN_PLAIN_EVENT(JAttributesRemovedEvent, XOMEvent, 768);
TYRN_PLAIN_EVENT(JLayerCommitedEvent, XOMEvent, 769);
TYRN_PLAIN_EVENT(JClipboardCopyEvent, XOMEvent, 770);
TYRN_PLAIN_EVENT(JVLYRSelectableChangedEvent, XOMEvent, 771);
TYRN_PLAIN_EVENT(JDataLayerRemappedEvent, XOMEvent, 773);
TYRN_PLAIN_EVENT(JGenPtrEvent, XOMPtrEvent, 800);
TYRN_PLAIN_EVENT(JSerializeCompleteEvent, XOMEvent, 810);
TYRN_PLAIN_EVENT(JDeserializeCompleteEvent, XOMEvent, 811);
TYRN_PLAIN_EVENT(JPreSerializeEvent, XOMEvent, 812);
TYRN_PLAIN_EVENT(JPostDeserializeEvent, XOMEvent, 813);

// ---- events with a borrowed or one-word payload ----

class ZYQ_API JDataMappingEvent : public XOMEvent {
 public:
  enum { Code = 708 };
  explicit JDataMappingEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  explicit JDataMappingEvent(int oldIndex) : XOMEvent(nullptr), oldIndex(oldIndex) {}
  const char* GetClassName() const override { return "JDataMappingEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
  int GetOldIndex() const { return oldIndex; }

 private:
  int oldIndex = -1;
};

// An event whose payload is one public member.
#define TYRN_FIELD_EVENT(Name, CodeValue, Type, field, initial)        \
  class ZYQ_API Name : public XOMEvent {                               \
   public:                                                             \
    enum { Code = CodeValue };                                         \
    explicit Name(XOMEvObject* source = nullptr) : XOMEvent(source) {} \
    const char* GetClassName() const override { return #Name; }        \
    XOMEvent* Duplicate() const override;                              \
    int GetCode() const override { return Code; }                      \
    Type field = initial;                                              \
  }

// The tile region whose tiles are wanted: queued for later (713) or to be
// fetched at once (714).
TYRN_FIELD_EVENT(JDataRequestEvent, 713, TYRNTileRegion*, region, nullptr);
TYRN_FIELD_EVENT(JDataFetchEvent, 714, TYRNTileRegion*, region, nullptr);
// The modified tile whose data must be written back.
TYRN_FIELD_EVENT(JCommitTileEvent, 719, TYRNTile*, tile, nullptr);
// value: the shape id whose selection changed, -1 for the whole selection.
TYRN_FIELD_EVENT(JSelectionChangeEvent, 738, int, value, -1);
// value: the enhancement kind now in force.
TYRN_FIELD_EVENT(JEnhancementMapChangeEvent, 746, int, value, -1);
TYRN_FIELD_EVENT(JOverviewRefreshEvent, 766, TYRNDoubleRect, area, {});

#undef TYRN_FIELD_EVENT

class ZYQ_API JDataLayerAddedEvent : public XOMEvent {
 public:
  enum { Code = 772 };
  explicit JDataLayerAddedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  explicit JDataLayerAddedEvent(TYRNLayer* layer) : XOMEvent(nullptr), layer(layer) {}
  const char* GetClassName() const override { return "JDataLayerAddedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
  TYRNLayer* GetLayer() const { return layer; }

 private:
  TYRNLayer* layer = nullptr;
};

// ---- shape events of vector layers ----

class ZYQ_API JVLYRShapeEvent : public XOMEvent {
 public:
  const char* GetClassName() const override = 0;
  XOMEvent* Duplicate() const override = 0;
  int GetCode() const override = 0;
  GDBLayer_t* GetGDBLayer() const { return layer; }
  int GetShapeId() const { return shapeId; }

 protected:
  explicit JVLYRShapeEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  JVLYRShapeEvent(GDBLayer_t* layer, int shapeId) : XOMEvent(nullptr), layer(layer), shapeId(shapeId) {}
  JVLYRShapeEvent(const JVLYRShapeEvent&) = default;
  JVLYRShapeEvent& operator=(const JVLYRShapeEvent&) = default;

  GDBLayer_t* layer = nullptr;
  int shapeId = -1;
};

// The old and the current shape are borrowed.
class ZYQ_API JVLYRShapeModifiedEvent : public JVLYRShapeEvent {
 public:
  enum { Code = 757 };
  explicit JVLYRShapeModifiedEvent(XOMEvObject* source = nullptr) : JVLYRShapeEvent(source) {}
  JVLYRShapeModifiedEvent(GDBLayer_t* layer, int shapeId, GDBShape* oldShape, GDBShape* curShape)
      : JVLYRShapeEvent(layer, shapeId), oldShape(oldShape), curShape(curShape) {}
  const char* GetClassName() const override { return "JVLYRShapeModifiedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  void Setup(GDBLayer_t* layer, int shapeId, GDBShape* oldShape, GDBShape* curShape);
  GDBShape* GetOldShape() const { return oldShape; }
  GDBShape* GetCurShape() const { return curShape; }

 private:
  GDBShape* oldShape = nullptr;
  GDBShape* curShape = nullptr;
};

class ZYQ_API JVLYRShapeCreatedEvent : public JVLYRShapeModifiedEvent {
 public:
  enum { Code = 756 };
  explicit JVLYRShapeCreatedEvent(XOMEvObject* source = nullptr) : JVLYRShapeModifiedEvent(source) {}
  JVLYRShapeCreatedEvent(GDBLayer_t* layer, int shapeId, GDBShape* oldShape, GDBShape* curShape)
      : JVLYRShapeModifiedEvent(layer, shapeId, oldShape, curShape) {}
  const char* GetClassName() const override { return "JVLYRShapeCreatedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
};

class ZYQ_API JVLYRShapeDeletedEvent : public JVLYRShapeModifiedEvent {
 public:
  enum { Code = 758 };
  explicit JVLYRShapeDeletedEvent(XOMEvObject* source = nullptr) : JVLYRShapeModifiedEvent(source) {}
  JVLYRShapeDeletedEvent(GDBLayer_t* layer, int shapeId, GDBShape* oldShape, GDBShape* curShape)
      : JVLYRShapeModifiedEvent(layer, shapeId, oldShape, curShape) {}
  const char* GetClassName() const override { return "JVLYRShapeDeletedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
};

// Owns copies of the old and the current text.
class ZYQ_API JVLYRShapeStringEvent : public JVLYRShapeEvent {
 public:
  ~JVLYRShapeStringEvent() override;
  const char* GetClassName() const override = 0;
  XOMEvent* Duplicate() const override = 0;
  int GetCode() const override = 0;
  JVLYRShapeStringEvent& operator=(const JVLYRShapeStringEvent&) = delete;

  // Stores the layer and id and a copy of each text that is not null; a
  // null text leaves that member as it was.
  void Setup(GDBLayer_t* layer, int shapeId, const char* oldText, const char* curText);
  const char* GetOldString() const { return oldText; }
  const char* GetCurString() const { return curText; }

 protected:
  explicit JVLYRShapeStringEvent(XOMEvObject* source = nullptr) : JVLYRShapeEvent(source) {}
  JVLYRShapeStringEvent(GDBLayer_t* layer, int shapeId, const char* oldText, const char* curText);
  JVLYRShapeStringEvent(const JVLYRShapeStringEvent& other);

 private:
  char* oldText = nullptr;
  char* curText = nullptr;
};

class ZYQ_API JVLYRShapeTextModifiedEvent : public JVLYRShapeStringEvent {
 public:
  enum { Code = 759 };
  explicit JVLYRShapeTextModifiedEvent(XOMEvObject* source = nullptr) : JVLYRShapeStringEvent(source) {}
  JVLYRShapeTextModifiedEvent(GDBLayer_t* layer, int shapeId, const char* oldText, const char* curText)
      : JVLYRShapeStringEvent(layer, shapeId, oldText, curText) {}
  const char* GetClassName() const override { return "JVLYRShapeTextModifiedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
};

class ZYQ_API JVLYRShapeRepCodeModifiedEvent : public JVLYRShapeStringEvent {
 public:
  enum { Code = 760 };
  explicit JVLYRShapeRepCodeModifiedEvent(XOMEvObject* source = nullptr) : JVLYRShapeStringEvent(source) {}
  JVLYRShapeRepCodeModifiedEvent(GDBLayer_t* layer, int shapeId, const char* oldText, const char* curText)
      : JVLYRShapeStringEvent(layer, shapeId, oldText, curText) {}
  const char* GetClassName() const override { return "JVLYRShapeRepCodeModifiedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
};

// One shape's attribute field, or with shape id -1 the field list.
class ZYQ_API JVLYRShapeFieldModifiedEvent : public JVLYRShapeEvent {
 public:
  enum { Code = 761 };
  explicit JVLYRShapeFieldModifiedEvent(XOMEvObject* source = nullptr) : JVLYRShapeEvent(source) {}
  JVLYRShapeFieldModifiedEvent(GDBLayer_t* layer, int shapeId, int field)
      : JVLYRShapeEvent(layer, shapeId), field(field) {}
  const char* GetClassName() const override { return "JVLYRShapeFieldModifiedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  void Setup(GDBLayer_t* layer, int shapeId, int field);
  int GetField() const { return field; }

 private:
  int field = -1;
};

class JVLYRShapeAngleModifiedEvent : public JVLYRShapeEvent {
 public:
  enum { Code = 762 };
  explicit JVLYRShapeAngleModifiedEvent(XOMEvObject* source = nullptr) : JVLYRShapeEvent(source) {}
  JVLYRShapeAngleModifiedEvent(GDBLayer_t* layer, int shapeId, double oldAngle, double curAngle)
      : JVLYRShapeEvent(layer, shapeId), oldAngle(oldAngle), curAngle(curAngle) {}
  const char* GetClassName() const override { return "JVLYRShapeAngleModifiedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  void Setup(GDBLayer_t* layer, int shapeId, double oldAngle, double curAngle);
  double GetOldAngle() const { return oldAngle; }
  double GetCurAngle() const { return curAngle; }

 private:
  double oldAngle = 0;
  double curAngle = 0;
};

// ---- events that own their payload ----

// A change of a layer's metadata: of the named entry, or of the whole list
// when the entry name is null.
class ZYQ_API JMetaDataChangedEvent : public XOMEvent {
 public:
  enum { Code = 727 };
  explicit JMetaDataChangedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  JMetaDataChangedEvent(XOMEvObject* source, const char* entryName);
  JMetaDataChangedEvent(XOMEvObject* source, int operations) : XOMEvent(source), operations(operations) {}
  JMetaDataChangedEvent(const JMetaDataChangedEvent& other);
  JMetaDataChangedEvent& operator=(const JMetaDataChangedEvent&) = delete;
  ~JMetaDataChangedEvent() override;

  const char* GetClassName() const override { return "JMetaDataChangedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  const char* GetEntryName() const { return entryName; }
  // Stores a copy; null clears the name.
  void SetEntry(const char* text);
  int GetOperations() const { return operations; }
  void SetOperations(int value) { operations = value; }

 private:
  char* entryName = nullptr;
  int operations = 0;
};

// A change of a map, one of its areas or layers; keeps its own duplicate of
// the event that caused it.
class ZYQ_API JMapChangedEvent : public XOMEvent {
 public:
  enum { Code = 735 };
  explicit JMapChangedEvent(XOMEvObject* source = nullptr, XOMEvent* cause = nullptr, TYRNObject* area = nullptr,
                            TYRNObject* layer = nullptr);
  JMapChangedEvent(const JMapChangedEvent& other);
  JMapChangedEvent& operator=(const JMapChangedEvent&) = delete;
  ~JMapChangedEvent() override;

  const char* GetClassName() const override { return "JMapChangedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  TYRNObject* GetArea() const { return area; }
  TYRNObject* GetLayer() const { return layer; }
  void SetArea(TYRNObject* object) { area = object; }
  void SetLayer(TYRNObject* object) { layer = object; }
  const XOMEvent* GetCause() const { return cause; }

 private:
  XOMEvent* cause = nullptr;
  TYRNObject* area = nullptr;
  TYRNObject* layer = nullptr;
};

// Shapes of a vector layer changed; the inner event (one of the shape
// events, owned) tells how. Shape id -1 without inner event: the whole
// layer changed.
class ZYQ_API JVectorChangeEvent : public XOMEvent {
 public:
  enum { Code = 737 };
  explicit JVectorChangeEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  // Keeps a duplicate of the inner event.
  JVectorChangeEvent(GDBLayer_t* layer, int shapeId, GDBShape* shape, const XOMEvent* inner);
  JVectorChangeEvent(const JVectorChangeEvent& other);
  JVectorChangeEvent& operator=(const JVectorChangeEvent&) = delete;
  ~JVectorChangeEvent() override;

  const char* GetClassName() const override { return "JVectorChangeEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  // Replaces the inner event by a duplicate of the one given (or none).
  void Setup(GDBLayer_t* layer, int shapeId, GDBShape* shape, const XOMEvent* inner);
  GDBLayer_t* GetGDBLayer() const { return layer; }
  int GetShapeId() const { return shapeId; }
  GDBShape* GetShape() const { return shape; }
  const XOMEvent* GetEvent() const { return inner; }

 private:
  GDBLayer_t* layer = nullptr;
  int shapeId = -1;
  GDBShape* shape = nullptr;
  XOMEvent* inner = nullptr;
};

// Several shapes deleted at once; the id array is the event's own copy.
class ZYQ_API JVectorsDeletedEvent : public XOMEvent {
 public:
  enum { Code = 774 };
  explicit JVectorsDeletedEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  JVectorsDeletedEvent(GDBLayer_t* layer, const int* ids, int count);
  JVectorsDeletedEvent(const JVectorsDeletedEvent& other);
  JVectorsDeletedEvent& operator=(const JVectorsDeletedEvent&) = delete;
  ~JVectorsDeletedEvent() override;

  const char* GetClassName() const override { return "JVectorsDeletedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  GDBLayer_t* layer = nullptr;
  int* ids = nullptr;
  int count = 0;
};

// Progress of a long operation: current of total, within the share
// [start percent, end percent] of the whole task.
class ZYQ_API JProgressEvent : public XOMEvent {
 public:
  enum { Code = 747 };
  explicit JProgressEvent(XOMEvObject* source = nullptr) : XOMEvent(source) {}
  JProgressEvent(const JProgressEvent& other);
  JProgressEvent& operator=(const JProgressEvent&) = delete;
  ~JProgressEvent() override;

  const char* GetClassName() const override { return "JProgressEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  // Replaces the text with a copy (null for none).
  void SetAttributes(const char* text, double current, double total, double startPercent, double endPercent);
  const char* GetString() const { return text; }
  double GetCurrent() const { return current; }
  double GetTotal() const { return total; }
  double GetStartPercent() const { return startPercent; }
  double GetEndPercent() const { return endPercent; }

 private:
  char* text = nullptr;
  double current = 0;
  double total = 1;
  double startPercent = 0;
  double endPercent = 1;
};

TYRN_PLAIN_EVENT(JWarpingProgressEvent, JProgressEvent, 748);
TYRN_PLAIN_EVENT(JRenderProgressEvent, JProgressEvent, 749);
TYRN_PLAIN_EVENT(JLoadProgressEvent, JProgressEvent, 750);
// Shares 751 with JCacheTileEvent: receivers tell them apart by source.
TYRN_PLAIN_EVENT(JTileRegionFetchProgressEvent, JProgressEvent, 751);
TYRN_PLAIN_EVENT(JProcessProgressEvent, JProgressEvent, 752);
TYRN_PLAIN_EVENT(JRasterCommitProgressEvent, JProgressEvent, 753);

#undef TYRN_PLAIN_EVENT
