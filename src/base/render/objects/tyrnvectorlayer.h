// The vector layer object: the rendering library's side of one vector
// segment (layer type 116) and of the data access layer's GDBLayer_t.
//
// The two point at each other: the object holds the GDBLayer_t, whose
// poOwner points back. Through that back pointer the data access layer's
// editing code reports shape creations, changes and deletions, selection
// and extents changes, which the object sends as events (shape changes as
// a JVectorChangeEvent wrapping the specific shape event). A new layer is
// in batch mode, sending no shape events, until the program or the data
// access layer switches batch mode off.
//
// The object adds to TYRNLayer the vector layer's own commit and discard
// (the held shape changes of the GDBLayer_t), its projection as a georef
// ("VectorProjection") and undo: an undo mark opens a journal in which the
// data access layer records every shape change that follows; undoing
// replays it backwards and records the replay, which redo replays in turn.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnlayer.h"

struct ARTStyleList_t;
struct GDBLayer_t;
struct GDBShape;
struct GDBUndoJournal;
struct ProjInfo_t;
class TYRNGeoref;

class ZYQ_API TYRNVectorLayer : public TYRNLayer {
 public:
  ~TYRNVectorLayer() override;
  const char* GetClassName() const override { return "TYRNVectorLayer"; }
  void DestroyRespond() override;
  void EnableUndo(int on) override;
  void UndoMark() override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;
  void Commit() override;
  void DiscardChanges() override;
  void SetHoldTillCommit(int hold) override;
  int GetModified() const override;
  int IsRotated(double* angle) override;

  GDBLayer_t* GetGDBLayer() const { return gdbLayer; }
  void ResetGDBLayerAfterJoin(GDBLayer_t* layer) { gdbLayer = layer; }
  int GetGeorefModified() const { return georefModified; }
  // The layer's projection, read on first use.
  TYRNGeoref* GetGeorefRef();
  void SetBatchMode(int batch) { eventsOn = batch ? 0 : 1; }
  int GetBatchMode() const { return eventsOn ? 0 : 1; }
  void UMemUsed(int bytes) { UndoMemUsed(bytes); }
  void UMemFreed(int bytes) { UndoMemFreed(bytes); }
  // Drops the held changes of a layer, its caches and its selection.
  static void DiscardGDBChanges(GDBLayer_t* layer);
  // Lets go of the GDBLayer_t (which is being freed or handed to another
  // object): both pointers are cleared and the recorded undo journals can
  // no longer be replayed.
  void DetachGDBLayer();

  static void VectorChangeCB(XOMEvent* event);
  static void MetaDataChangedCB(XOMEvent* event);

 private:
  friend class TYRNFile;
  friend int GDBSetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
  TYRNVectorLayer(int segment, FILE* fp, TYRNObject* parent, const char* name);

  void ReadGeoref();
  void WriteGeoref();

  GDBLayer_t* gdbLayer = nullptr;
  // The undo journals of this layer that are still kept.
  GDBUndoJournal* journals = nullptr;
  TYRNGeoref* georef = nullptr;
  int georefModified = 0;
  int changePending = 0;
  int eventsOn = 0;
};

// ---- what the data access layer's editing code calls ----
// Each takes the GDBLayer_t (or the layer object), does nothing for null,
// and acts on the layer object behind the back pointer. The shapes and
// texts are borrowed.

// Sends JVectorChangeEvent with a copy of the inner event when the layer
// object sends shape events; the inner event passed in is destroyed.
ZYQ_API void TYRNVectorLayerChange(GDBLayer_t* layer, int shapeId, GDBShape* shape, XOMEvent* event);
ZYQ_API void TYRNVectorLayerShapeCreated(GDBLayer_t* layer, int shapeId, GDBShape* shape);
ZYQ_API void TYRNVectorLayerShapeModified(GDBLayer_t* layer, int shapeId, GDBShape* oldShape, GDBShape* current);
ZYQ_API void TYRNVectorLayerShapeDeleted(GDBLayer_t* layer, int shapeId, GDBShape* oldShape);
ZYQ_API void TYRNVectorLayerShapeTextModified(GDBLayer_t* layer, int shapeId, const char* oldText, const char* current);
ZYQ_API void TYRNVectorLayerShapeRepCodeModified(GDBLayer_t* layer, int shapeId, const char* oldCode,
                                                 const char* current);
ZYQ_API void TYRNVectorLayerShapeFieldModified(GDBLayer_t* layer, int shapeId, int field);
ZYQ_API void TYRNVectorLayerShapeAngleModified(GDBLayer_t* layer, int shapeId, double oldAngle, double current);
// value: the shape id whose selection changed, -1 for the whole selection.
ZYQ_API void TYRNVectorLayerSelectionChanged(TYRNVectorLayer* layer, int value);
ZYQ_API void TYRNVectorLayerExtentsChanged(TYRNVectorLayer* layer);
ZYQ_API void TYRNVectorLayerSelectableChanged(TYRNVectorLayer* layer);
ZYQ_API void TYRNVectorLayerSetBatchMode(GDBLayer_t* layer, int batch);
// 1 when the layer object sends no shape events (0 without one).
ZYQ_API int TYRNVectorLayerGetBatchMode(GDBLayer_t* layer);
// Detaches the layer object from the GDBLayer_t.
ZYQ_API void TYRNVectorLayerResetGDBLayer(GDBLayer_t* layer);
ZYQ_API void TYRNVectorLayerUMemUsed(TYRNVectorLayer* layer, int bytes);
ZYQ_API void TYRNVectorLayerUMemFreed(TYRNVectorLayer* layer, int bytes);
ZYQ_API void TYRNVectorLayerFlushReadCache(GDBLayer_t* layer);
ZYQ_API void TYRNVectorLayerUndoMark(TYRNVectorLayer* layer);
// Records a shape change in the layer's undo journal when one is open:
// kind 0 a deleted shape (as it was), 1 a created shape, 2 a changed shape
// (as it was). The shape is copied.
void TYRNVectorLayerJournalAdd(GDBLayer_t* layer, int kind, int shapeId, const GDBShape* shape);
// Records the representation table a layer is about to replace in its
// undo journal when one is open (a copy is kept); undo puts it back.
void TYRNVectorLayerJournalRepTable(GDBLayer_t* layer, const ARTStyleList_t* current);

// Sets the projection of a vector layer through its layer object: written
// at once, or when the layer holds changes, at its commit. A driver
// without a SetProjectionInfo slot keeps its projection. 0, or the error
// number after a trapped error (error 11 for a bad layer or handle).
ZYQ_API int GDBSetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
// The projection of a vector layer as its layer object has it (changes
// held till commit included), and its projection code; 0 after a trapped
// error. GDBGetProjectionInfo answers through it for a layer that has a
// layer object.
int TYRNVectorLayerProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection);
