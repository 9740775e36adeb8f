// The events' duplicates, one per class through its copy constructor, and the members of the events that own their
// payload: shape events with texts, metadata, map, vector change, deleted-ids and progress events.

#include "base/render/objects/tyrnevents.h"
#include "base/low/vocabulary.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The copy is made before the old text goes: the new text may be the old.
void ReplaceText(char*& slot, const char* text) {
  char* copy = IMPCopyText(text);
  std::free(slot);
  slot = copy;
}

XOMEvent* DuplicateOf(const XOMEvent* event) { return event ? event->Duplicate() : nullptr; }

}  // namespace

// Every class copies itself through its copy constructor, which deep-copies
// what the class owns.
#define TYRN_DUPLICATE(Name) \
  XOMEvent* Name::Duplicate() const { return new (std::nothrow) Name(*this); }

TYRN_DUPLICATE(JChildrenChangedEvent)
TYRN_DUPLICATE(JParentChangedEvent)
TYRN_DUPLICATE(JCreateCompleteEvent)
TYRN_DUPLICATE(JLinkChangedEvent)
TYRN_DUPLICATE(JNameChangedEvent)
TYRN_DUPLICATE(JChildrenReorderedEvent)
TYRN_DUPLICATE(JMiscEvent)
TYRN_DUPLICATE(JDataInvalidatedEvent)
TYRN_DUPLICATE(JDataChangedEvent)
TYRN_DUPLICATE(JProjectionChangedEvent)
TYRN_DUPLICATE(JTransformChangedEvent)
TYRN_DUPLICATE(JResizeEvent)
TYRN_DUPLICATE(JRequestReadyEvent)
TYRN_DUPLICATE(JTileModifiedEvent)
TYRN_DUPLICATE(JGeorefChangedEvent)
TYRN_DUPLICATE(JMiscChangedEvent)
TYRN_DUPLICATE(JTileInvalidatedEvent)
TYRN_DUPLICATE(JUndoChangedEvent)
TYRN_DUPLICATE(JGCPSetChangedEvent)
TYRN_DUPLICATE(JLUTChangedEvent)
TYRN_DUPLICATE(JPCTChangedEvent)
TYRN_DUPLICATE(JDescriptionChangedEvent)
TYRN_DUPLICATE(JHistoryChangedEvent)
TYRN_DUPLICATE(JOverviewChangedEvent)
TYRN_DUPLICATE(JViewLayerModifiedEvent)
TYRN_DUPLICATE(JViewRefreshEvent)
TYRN_DUPLICATE(JPartialViewRefreshEvent)
TYRN_DUPLICATE(JViewExposeEvent)
TYRN_DUPLICATE(JRasterSizeChangedEvent)
TYRN_DUPLICATE(JViewportChangedEvent)
TYRN_DUPLICATE(JRendererModifiedEvent)
TYRN_DUPLICATE(JProcessInputChangedEvent)
TYRN_DUPLICATE(JProcessOutputChangedEvent)
TYRN_DUPLICATE(CLPBDDataChangedEvent)
TYRN_DUPLICATE(JRPrintJobCancelledEvent)
TYRN_DUPLICATE(JCursorMapChangeEvent)
TYRN_DUPLICATE(JRasterSizeUnchangedEvent)
TYRN_DUPLICATE(JViewportUnchangedEvent)
TYRN_DUPLICATE(JCacheTileEvent)
TYRN_DUPLICATE(JMapObjectChangedEvent)
TYRN_DUPLICATE(JVLayerExtentsChangeEvent)
TYRN_DUPLICATE(JPCTVisibilityChangedEvent)
TYRN_DUPLICATE(JNoDataValueChangedEvent)
TYRN_DUPLICATE(JDiscardMeroryNeededEvent)
TYRN_DUPLICATE(JAttributesAddedEvent)
TYRN_DUPLICATE(JAttributesRemovedEvent)
TYRN_DUPLICATE(JLayerCommitedEvent)
TYRN_DUPLICATE(JClipboardCopyEvent)
TYRN_DUPLICATE(JVLYRSelectableChangedEvent)
TYRN_DUPLICATE(JDataLayerRemappedEvent)
TYRN_DUPLICATE(JGenPtrEvent)
TYRN_DUPLICATE(JSerializeCompleteEvent)
TYRN_DUPLICATE(JDeserializeCompleteEvent)
TYRN_DUPLICATE(JPreSerializeEvent)
TYRN_DUPLICATE(JPostDeserializeEvent)
TYRN_DUPLICATE(JWarpingProgressEvent)
TYRN_DUPLICATE(JRenderProgressEvent)
TYRN_DUPLICATE(JLoadProgressEvent)
TYRN_DUPLICATE(JTileRegionFetchProgressEvent)
TYRN_DUPLICATE(JProcessProgressEvent)
TYRN_DUPLICATE(JRasterCommitProgressEvent)
TYRN_DUPLICATE(JDataMappingEvent)
TYRN_DUPLICATE(JDataRequestEvent)
TYRN_DUPLICATE(JDataFetchEvent)
TYRN_DUPLICATE(JCommitTileEvent)
TYRN_DUPLICATE(JSelectionChangeEvent)
TYRN_DUPLICATE(JEnhancementMapChangeEvent)
TYRN_DUPLICATE(JOverviewRefreshEvent)
TYRN_DUPLICATE(JDataLayerAddedEvent)
TYRN_DUPLICATE(JVLYRShapeModifiedEvent)
TYRN_DUPLICATE(JVLYRShapeCreatedEvent)
TYRN_DUPLICATE(JVLYRShapeDeletedEvent)
TYRN_DUPLICATE(JVLYRShapeTextModifiedEvent)
TYRN_DUPLICATE(JVLYRShapeRepCodeModifiedEvent)
TYRN_DUPLICATE(JVLYRShapeFieldModifiedEvent)
TYRN_DUPLICATE(JVLYRShapeAngleModifiedEvent)
TYRN_DUPLICATE(JMetaDataChangedEvent)
TYRN_DUPLICATE(JMapChangedEvent)
TYRN_DUPLICATE(JVectorChangeEvent)
TYRN_DUPLICATE(JVectorsDeletedEvent)
TYRN_DUPLICATE(JProgressEvent)

#undef TYRN_DUPLICATE

// ---- shape events ----

void JVLYRShapeModifiedEvent::Setup(GDBLayer_t* newLayer, int newShapeId, GDBShape* newOldShape,
                                    GDBShape* newCurShape) {
  layer = newLayer;
  shapeId = newShapeId;
  oldShape = newOldShape;
  curShape = newCurShape;
}

JVLYRShapeStringEvent::JVLYRShapeStringEvent(GDBLayer_t* layer, int shapeId, const char* oldText, const char* curText)
    : JVLYRShapeEvent(nullptr) {
  Setup(layer, shapeId, oldText, curText);
}

JVLYRShapeStringEvent::JVLYRShapeStringEvent(const JVLYRShapeStringEvent& other)
    : JVLYRShapeEvent(other), oldText(IMPCopyText(other.oldText)), curText(IMPCopyText(other.curText)) {}

JVLYRShapeStringEvent::~JVLYRShapeStringEvent() {
  std::free(oldText);
  std::free(curText);
}

void JVLYRShapeStringEvent::Setup(GDBLayer_t* newLayer, int newShapeId, const char* newOldText,
                                  const char* newCurText) {
  layer = newLayer;
  shapeId = newShapeId;
  if (newOldText) ReplaceText(oldText, newOldText);
  if (newCurText) ReplaceText(curText, newCurText);
}

void JVLYRShapeFieldModifiedEvent::Setup(GDBLayer_t* newLayer, int newShapeId, int newField) {
  layer = newLayer;
  shapeId = newShapeId;
  field = newField;
}

void JVLYRShapeAngleModifiedEvent::Setup(GDBLayer_t* newLayer, int newShapeId, double newOldAngle, double newCurAngle) {
  layer = newLayer;
  shapeId = newShapeId;
  oldAngle = newOldAngle;
  curAngle = newCurAngle;
}

// ---- events that own their payload ----

JMetaDataChangedEvent::JMetaDataChangedEvent(XOMEvObject* source, const char* entryName)
    : XOMEvent(source), entryName(IMPCopyText(entryName)) {}

JMetaDataChangedEvent::JMetaDataChangedEvent(const JMetaDataChangedEvent& other)
    : XOMEvent(other), entryName(IMPCopyText(other.entryName)), operations(other.operations) {}

JMetaDataChangedEvent::~JMetaDataChangedEvent() { std::free(entryName); }

void JMetaDataChangedEvent::SetEntry(const char* text) { ReplaceText(entryName, text); }

JMapChangedEvent::JMapChangedEvent(XOMEvObject* source, XOMEvent* cause, TYRNObject* area, TYRNObject* layer)
    : XOMEvent(source), cause(DuplicateOf(cause)), area(area), layer(layer) {}

JMapChangedEvent::JMapChangedEvent(const JMapChangedEvent& other)
    : XOMEvent(other), cause(DuplicateOf(other.cause)), area(other.area), layer(other.layer) {}

JMapChangedEvent::~JMapChangedEvent() { delete cause; }

JVectorChangeEvent::JVectorChangeEvent(GDBLayer_t* layer, int shapeId, GDBShape* shape, const XOMEvent* inner)
    : XOMEvent(nullptr) {
  Setup(layer, shapeId, shape, inner);
}

JVectorChangeEvent::JVectorChangeEvent(const JVectorChangeEvent& other)
    : XOMEvent(other),
      layer(other.layer),
      shapeId(other.shapeId),
      shape(other.shape),
      inner(DuplicateOf(other.inner)) {}

JVectorChangeEvent::~JVectorChangeEvent() { delete inner; }

void JVectorChangeEvent::Setup(GDBLayer_t* newLayer, int newShapeId, GDBShape* newShape, const XOMEvent* newInner) {
  layer = newLayer;
  shapeId = newShapeId;
  shape = newShape;
  // The new inner event may be the one held: copy before letting go.
  XOMEvent* copy = DuplicateOf(newInner);
  delete inner;
  inner = copy;
}

namespace {

int* CopyIds(const int* ids, int count) {
  if (!ids || count <= 0) return nullptr;
  int* copy = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(count)));
  if (copy) std::memcpy(copy, ids, sizeof(int) * static_cast<size_t>(count));
  return copy;
}

}  // namespace

JVectorsDeletedEvent::JVectorsDeletedEvent(GDBLayer_t* layer, const int* ids, int count)
    : XOMEvent(nullptr), layer(layer), ids(CopyIds(ids, count)), count(this->ids ? count : 0) {}

JVectorsDeletedEvent::JVectorsDeletedEvent(const JVectorsDeletedEvent& other)
    : XOMEvent(other), layer(other.layer), ids(CopyIds(other.ids, other.count)), count(ids ? other.count : 0) {}

JVectorsDeletedEvent::~JVectorsDeletedEvent() { std::free(ids); }

JProgressEvent::JProgressEvent(const JProgressEvent& other)
    : XOMEvent(other),
      text(IMPCopyText(other.text)),
      current(other.current),
      total(other.total),
      startPercent(other.startPercent),
      endPercent(other.endPercent) {}

JProgressEvent::~JProgressEvent() { std::free(text); }

void JProgressEvent::SetAttributes(const char* newText, double newCurrent, double newTotal, double newStartPercent,
                                   double newEndPercent) {
  ReplaceText(text, newText);
  current = newCurrent;
  total = newTotal;
  startPercent = newStartPercent;
  endPercent = newEndPercent;
}
