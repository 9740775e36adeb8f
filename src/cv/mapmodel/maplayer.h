// Map layers: the drawable items of a map area. A layer reaches the data
// it shows through named port children, carries the display properties a
// user sets, saves itself into the project tree, takes part in undo and
// builds and wires the renderer that draws it in a view.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnundo.h"
// The view a layer's renderer is wired for; callers hand it on as the
// renderers' parent, so the whole class is seen here.
#include "cv/mapmodel/tkvviewlayer.h"
#include "platform/export/zyqapi.h"

class Delta;
class DeltaBurn;
class PTNSubTree;
class RSTAbstract;
class SRDObject;
struct LayerUndoState;
class TYRNColor;
class TYRNDefaultColour;
class TYRNGeoref;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNMapLayerPort;
class TYRNProject;
class TYRNRenderer;
class TYRNLayerMaskSet;
class TYRNTileLayer;
class FMGDBFile;
class XOMArray;
class XOMEvent;
struct GDBLayer_t;
struct GDBVertex;
struct ProjInfo_t;
class XOMRect;

// What a layer asks of subsystems built later: the view layer's
// georeferencing and warping, the map's layer registry and style tables,
// meta layers and the user's answer to a question. A null entry leaves
// that step out.
struct TYRNMapLayerHooks {
  // A new georeferencing of the area for this layer (the caller destroys
  // it) and the drawing rectangle; null when the view has none.
  TYRNGeoref* (*viewGeoref)(TYRNTKVViewLayer* view, TYRNMapLayer* layer, XOMRect* rect);
  // The view's warped layer of a source raster layer; its parent is the
  // warper.
  TYRNObject* (*createWarpedLayer)(TYRNTKVViewLayer* view, TYRNRenderer* renderer, TYRNObject* source,
                                   TYRNObject* process, TYRNGeoref* georef, const XOMRect* rect, TYRNMapLayer* layer);
  // Gives the warper the no-data background of a transparency set-up
  // (null without one).
  void (*setWarperBackground)(TYRNObject* warper, TYRNObject* transparencySetup);
  // The map's style table for a vector layer ("RSTIndirect").
  TYRNObject* (*mapRSTForLayer)(TYRNMap* map, TYRNObject* vectorLayer);
  // The map registers a restored layer, or removes a cut one.
  int (*addLayerToMap)(TYRNMap* map, TYRNMapLayer* layer, TYRNMapArea* area);
  int (*removeLayersOfSource)(TYRNMap* map, int32_t layerId);
  // A meta layer drops a member, or takes the highest priority of its
  // members.
  void (*leaveMetaLayer)(TYRNObject* metaLayer, const char* description);
  void (*updateMetaLayerPriority)(TYRNObject* metaLayer, TYRNMapArea* area);
  // Asks the user a yes/no question; 1 for yes.
  int (*askQuestion)(const char* text, const char* yes, const char* no);
  // Gives every no-data pixel of a raster layer's transparency set-ups
  // visibility, and chains a pixel operator behind another.
  void (*showNoDataPixels)(TYRNMapLayer* layer);
  void (*chainPixelOperator)(TYRNObject* noData, TYRNObject* blend);
  // The viewer's answer to the file of a layer's data leaving the project
  // (the file entry is still whole): it offers to save the layer and takes
  // it out of its map. Without it the layer only loses its data.
  void (*fileRemoved)(TYRNMapLayer* layer, FMGDBFile* entry);
};
ZYQ_API void TYRNSetMapLayerHooks(const TYRNMapLayerHooks* seams);
ZYQ_API const TYRNMapLayerHooks& TYRNGetMapLayerHooks();

class ZYQ_API TYRNBaseLayer : public TYRNUndo {
 public:
  TYRNBaseLayer(TYRNObject* parent, const char* name, int priority, const char* description);
  ~TYRNBaseLayer() override;

  int Deserialize(const PTNSubTree* tree) override;
  int Serialize(PTNSubTree* tree) const override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  virtual int SetPriority(int priority, int notify);
  virtual void SetDisplayable(int on) = 0;
  virtual int IsDisplayable() const = 0;

  const char* GetDescription() const { return description; }
  void SetDescription(const char* text);
  int GetPriority() const { return priority; }
  void SetUserVisible(int on);
  int IsUserVisible() const;

 protected:
  // Stores the priority without checks or events.
  void StorePriority(int value) { priority = value; }
  virtual void MarkProjectModified() {}

 private:
  char* description = nullptr;
  int32_t priority = 0;
  int32_t userVisible = 1;
};

class ZYQ_API TYRNMapLayer : public TYRNBaseLayer {
 public:
  explicit TYRNMapLayer(TYRNObject* parent);
  ~TYRNMapLayer() override;
  const char* GetClassName() const override { return "TYRNMapLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* node) override;
  void DestroyRespond() override;
  void PreCut() override;
  void PreCopy() override;
  int IsCutable() const override;
  int IsCopyable() const override;
  int IsPastable(const CLPBDFiller* filler) const override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  int SetPriority(int priority, int notify) override;
  void SetDisplayable(int on) override;
  int IsDisplayable() const override { return (flags & 2) != 0; }

  // ---- operations the kinds override ----
  virtual void ObjectDestroyed(TYRNMapLayerPort* port, int* reference);
  // Records into the layer's open step; without one (undo off, or the
  // caller did not mark) the delta is destroyed and the change stands
  // unrecorded.
  void AddDelta(int kind, Delta* delta);

  // ---- pixel burn ----
  // Records the rectangle's current values, one channel per set, in the
  // current step. A burn too large to keep is not recorded, and the user is
  // told that it cannot be undone.
  void RecordBurn(const XOMRect* rect, TYRNLayerMaskSet** sets, int count);
  // Writes the delta's values back through the sets (one per channel, in
  // the delta's order) after recording what they overwrite.
  void ApplyBurn(DeltaBurn* delta, TYRNLayerMaskSet** sets);
  // Replays the step's burns newest first through the channels' tiles.
  void ReplayBurns(const LayerUndoState& step, TYRNTileLayer* const* channels, int count);
  virtual GDBLayer_t* GetGDBLayer() { return nullptr; }
  virtual void PortChanged(TYRNMapLayerPort* port, TYRNObject* previous);
  virtual int HasMixedItemVisibility() { return 0; }
  virtual int AreAllItemsVisible() { return 1; }
  virtual int AreAllItemsHidden() { return 0; }
  virtual void SetAllItemsVisible(int) {}
  virtual const char* GetTypeDescription() const = 0;
  virtual const char* const* GetSourcePortNames() const = 0;
  virtual void RasterizeShapesInto(TYRNMapLayer*, const int*, int) {}
  virtual void RasterizeInto(TYRNMapLayer*, int) {}
  virtual int HasValidExtents() { return 1; }
  virtual void GetExtents(GDBVertex*, GDBVertex*) {}
  virtual void GetBounds(double*) {}
  virtual int IsModified();
  virtual int AskSaveChanges();
  virtual int Commit();
  virtual int DiscardChanges();
  virtual void SetColorPoolIndex(int index, int notifyProject, int notifyLayer);
  virtual void SetColor(const TYRNColor* colour, int notifyProject, int notifyLayer);
  virtual TYRNColor* GetColor() const;
  virtual int GetLayerKind(int) { return 6; }
  virtual TYRNRenderer* CreateRenderer(TYRNTKVViewLayer* view);
  virtual void ConnectRenderer(TYRNTKVViewLayer* view, TYRNRenderer* renderer, int portLayerIndex);
  virtual void PrepareRenderer(TYRNTKVViewLayer*, TYRNRenderer*) {}
  virtual void ResetGeorefRef(int notify);
  virtual TYRNGeoref* GetGeorefRef();
  virtual ProjInfo_t* GetProjection() = 0;
  virtual RSTAbstract* GetRST(int) { return nullptr; }
  virtual void ClearDirectRST() {}
  virtual void SetSelectable(int) {}
  virtual int HasTransparency() { return 0; }
  virtual int HasOpacity() { return 0; }
  virtual int HasNoDataColor() { return 0; }
  virtual double GetOpacity() { return 100.0; }
  virtual StringList GetTransparencyRanges(int* count);
  virtual double* GetNoDataValues(int* count);
  virtual TYRNColor** GetNoDataColors(int* count);
  virtual int SetOpacity(double) { return 0; }
  virtual int SetNoDataColor(TYRNColor**, int) { return 0; }
  virtual int SetTransparencyRanges(StringList, int, int) { return 0; }

  // ---- family ----
  TYRNMapArea* GetArea() const;
  TYRNMap* GetMap() const;
  TYRNProject* GetProject() const;
  static int IsVectorLayer(const TYRNObject* object);
  static int IsImageLayer(const TYRNObject* object);
  static int IsMetaLayer(const TYRNObject* object);

  // ---- flags ----
  int IsWritable() const { return (flags & 1) != 0; }
  void SetWritable(int on);
  int IsInMemory() const { return (flags & 4) != 0; }
  void SetInMemory(int on);
  int IsDrawable() const { return drawable; }
  void SetDrawable(int on) { drawable = on; }
  int GetDisplayWithinZoomScale() const { return displayWithinZoomScale; }
  void SetDisplayWithinZoomScale(int on);
  double GetMinimumZoomScale() const { return minimumZoomScale; }
  double GetMaximumZoomScale() const { return maximumZoomScale; }
  void SetMinimumZoomScale(double scale) { minimumZoomScale = scale; }
  void SetMaximumZoomScale(double scale) { maximumZoomScale = scale; }
  int GetLayerId() const { return layerId; }
  const char* GetRendererClassName() const { return rendererClassName; }
  int IsSelectable() const { return selectable; }

  // ---- ports ----
  TYRNMapLayerPort* FindPort(const char* name) const;
  int GetFileId() const;
  // New arrays the caller destroys (not their contents).
  XOMArray* GetSourcePorts() const;
  XOMArray* GetSourceLayers() const;
  int HasLockedSource() const;
  int AllRequiredPortsBound() const;
  // The full description of the port's file layer, or null.
  const char* GetPortLayerDescription(const char* portName) const;
  void AddPortWatch(TYRNMapLayerPort* port, int* reference);
  void RemovePortWatch(TYRNMapLayerPort* port, int* reference);

  // ---- meta layers and surround ----
  void SetMetaLayerName(const char* name, const char* slot);
  const char* GetMetaLayerName() const { return metaLayerName; }
  const char* GetSlotName() const { return slotName; }
  TYRNObject* GetMetaLayer() const;
  void LeaveMetaLayer();
  void SetGeneratingElement(SRDObject* element) { generatingElement = element; }
  SRDObject* GetGeneratingElement() const { return generatingElement; }

  // ---- default colour ----
  TYRNDefaultColour* GetDefaultColour() const { return defaultColour; }
  void DropDefaultColour();

  // ---- coordinates ----
  int GeorefPointToArea(double x, double y, double* paperX, double* paperY);
  int PaperToLayerGeoref(double paperX, double paperY, double* x, double* y);
  void PaperDistanceToLayer(double* length);
  void GetExtentsInArea(double* rect);

  void MarkProjectModified() override;

  static void ForwardChangeCB(XOMEvent* event);
  static void CompleteCreateCB(XOMEvent* event);
  static void GeorefChangedCB(XOMEvent* event);
  static void TableChangedCB(XOMEvent* event);
  static void ObjectDestroyedCB(XOMEvent* event);
  static void DefaultColourDestroyedCB(XOMEvent* event);

 protected:
  // Undo and redo write a step's burns back before the layer's fields; the
  // kinds that show channels say through which.
  virtual void ReplayStepBurns(const LayerUndoState&) {}
  // Through the channels bound to the source ports, in their order.
  void ReplaySourceBurns(const LayerUndoState& step);
  void SetRendererClassName(const char* name);
  // Stores the selectable flag without locks or events.
  void StoreSelectable(int on) { selectable = on; }

 private:
  void WatchDefaultColour();
  // Gives the channels of the image ports persistent ids, on files open
  // for writing only.
  void AssignChannelIds();
  void NotifyColour(int notifyProject, int notifyLayer);

  double minimumZoomScale = 0.0;
  double maximumZoomScale = 0.0;
  int32_t displayWithinZoomScale = 0;
  TYRNDefaultColour* defaultColour = nullptr;
  SRDObject* generatingElement = nullptr;
  int32_t layerId = 0;
  int32_t flags = 3;
  int32_t drawable = 1;
  char* rendererClassName = nullptr;
  char* metaLayerName = nullptr;
  char* slotName = nullptr;
  TYRNGeoref* georefCache = nullptr;
  int32_t selectable = 0;
};
