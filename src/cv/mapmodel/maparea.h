// A map area: one frame on a map's paper sheet. It places a rectangle of
// the ground (its own georeferencing maps the unit square onto it) at a
// position on the paper at a scale; the paper size is derived from the
// ground extents, the scale and the millimetres per ground unit, never
// stored. Every change is recorded as an undo delta, marks the project
// modified and is announced by an event on the area, which the area relays
// to its map as one JMapChangedEvent per burst.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/mapmodel/deltas.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNBaseLayer;
class TYRNGeoref;
class TYRNMap;
class TYRNMapClipBitmapLayer;
class TYRNMapLayer;
class XOMArray;
class XOMEvent;
struct GDBVertex;
struct gpc_polygon;

// What surround elements of the map sheet anchor to. Its own defaults
// answer zeroed records.
struct ANCPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct ANCRect {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};

class TYRNMapArea;

class ZYQ_API ANCAnchorable {
 public:
  virtual ~ANCAnchorable() = default;
  virtual ANCPoint GetAnchorPaperPoint(int kind) const;
  virtual ANCPoint GetAnchorGroundPoint(int kind) const;
  virtual ANCRect GetPaperRect() const;
  virtual ANCRect GetGroundRect() const;
};

// What the area asks of subsystems built later: the sheet's surround,
// the named warnings, the layers' own operations and the display settings.
// A null entry leaves that step out; a warning without an entry answers
// "go on".
struct TYRNMapAreaHooks {
  // Shows the named warning and answers the user's choice (0 refuses).
  int (*askWarning)(const char* name);
  // A new surround element for the area; null when none could be made.
  TYRNObject* (*createSurround)(TYRNMapArea* area, const char* name, int32_t flag);
  // 0 when the restored surround is not whole.
  int (*attachSurround)(TYRNObject* surround, TYRNMapArea* area);
  void (*detachSurround)(TYRNObject* surround);
  // Puts the area's layers in priority order after a restore.
  void (*sortLayers)(TYRNMapArea* area);
  // Lets a class meta layer bind itself again after a restore.
  void (*rebindMetaLayer)(TYRNObject* metaLayer);
  // Whether a map layer may be drawn.
  void (*setLayerDisplayable)(TYRNObject* layer, int32_t flag);
  // A map layer's georeferencing (null when it has none), whether its
  // extents are valid, and its drawable flag.
  TYRNGeoref* (*layerGeoref)(TYRNObject* layer);
  int (*layerHasValidExtents)(TYRNObject* layer);
  void (*setLayerDrawable)(TYRNObject* layer, int32_t flag);
  // Whether the first source layer of a raster map layer is rotated.
  int (*layerSourceRotated)(TYRNObject* layer);
  // The display resolution of the application's display settings; 0 when
  // there are none.
  double (*displayResolution)();
  // The raster width of a view layer's tile layer; 0 when it has none.
  double (*viewLayerRasterWidth)(TYRNObject* viewLayer);
  // Whether the project's active view shows scales rather than zooms.
  int (*activeViewShowsScale)();
  // A graph object's drawing priority ("GOPriority"); without an entry
  // all graph objects rank alike.
  int32_t (*graphObjectPriority)(TYRNObject* object);
  // The area's layer of a file's layer (by file name, layer kind short
  // name and layer number): an existing map layer of the area, else a new
  // one made hidden and not displayable (*created becomes 1). Null when
  // the file or the layer cannot be had.
  TYRNMapLayer* (*getLayerOfFile)(TYRNMapArea* area, const char* fileName, const char* kindName, int32_t number,
                                  int32_t* created);
};
ZYQ_API void TYRNSetMapAreaHooks(const TYRNMapAreaHooks* seams);
const TYRNMapAreaHooks& GetMapAreaHooks();

// The projection record as the area keeps it: a record in the other
// conversion convention is brought to ours in place.
ZYQ_API void NormalizeProjection(ProjInfo_t* projection);

// Vertices of the source's system into the target's. The same system needs
// no conversion; pixel systems have none at all.
void TYRNGeorefVerticesToSystem(TYRNGeoref* source, TYRNGeoref* target, GDBVertex* vertices, int count);

class ZYQ_API TYRNMapArea : public DeltaStepOwner<TYRNUndo>, public ANCAnchorable {
 public:
  // The name becomes the description; paper x1, y1 are not used (the paper
  // size follows from the ground rectangle and the scale).
  TYRNMapArea(TYRNMap* map, double paperX0, double paperY0, double paperX1, double paperY1, double groundX0,
              double groundY0, double groundX1, double groundY1, double scale, const char* name, int undo);
  TYRNMapArea();
  ~TYRNMapArea() override;
  TYRNMapArea(const TYRNMapArea&) = delete;
  TYRNMapArea& operator=(const TYRNMapArea&) = delete;

  // ---- object ----
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNMapArea"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  void PostDeserializeChildren(const PTNSubTree* node) override;
  const char* const* GetPastableClassList() const override;
  void DestroyRespond() override;

  // The registry's create function: null unless tree, map and area exist.
  static TYRNObject* CreateFromTree(TYRNObject* map, const char* name, PTNSubTree* tree);

  // ---- anchor interface ----
  ANCPoint GetAnchorPaperPoint(int kind) const override;
  ANCPoint GetAnchorGroundPoint(int kind) const override;
  ANCRect GetPaperRect() const override;
  ANCRect GetGroundRect() const override;

  // ---- queries ----
  int32_t GetAreaId() const { return areaNumber; }
  TYRNMap* GetMap() const;
  TYRNGeoref* GetGeorefRef() const { return georef; }
  const char* GetProjectionString() const;
  const char* GetDescription() const { return description; }
  double GetScale() const { return scale; }
  double GetScaleFactor() const { return scaleFactor; }
  int32_t GetPriority() const { return priority; }
  double GetRotation() const { return rotation; }
  void GetPaperPosition(double* x, double* y) const;
  void GetPaperSize(double* width, double* height) const;
  int32_t IsGroundInitialised() const { return groundInit; }
  int32_t IsPaperInitialised() const { return paperInit; }
  int32_t IsScaleInitialised() const { return scaleInit; }
  int32_t IsDisplayed() const;
  int32_t IsUserVisible() const { return userVisible; }
  int32_t IsDrawable() const { return drawable; }
  int32_t IsBorderShown() const { return showBorder; }
  int32_t GetKeepScale() const { return keepScale; }
  int32_t GetFitToFirstLayer() const { return fitToFirstLayer; }
  void SetFitToFirstLayer(int32_t flag) { fitToFirstLayer = flag; }
  int32_t IsYReversed() const { return yReversed; }
  int32_t IsGenerationArea() const { return generationArea; }
  int32_t GetUnitsIndex() const { return unitsIndex; }
  double GetUnitsFactor() const;
  const char* GetUnitsLabel() const;
  // A new list of the eleven looked-up labels in index order.
  static StringList GetUnitsLabels();
  TYRNObject* GetSurround() const { return surround; }
  int32_t IsClippingEnable() const { return clippingEnable; }
  int32_t GetClipMode() const { return clipMode; }
  const gpc_polygon* GetClipPolygon() const { return clipPolygon; }

  // ---- undoable setters ----
  void SetPaperOrigin(double x, double y, int extend = 0);
  void SetPaperExtents(double x0, double y0, double x1, double y1, int extend = 0);
  void SetGroundExtents(double x0, double y0, double x1, double y1, int extend = 0, int announce = 1);
  int SetDescription(const char* text);
  void SetScale(double s, int extend = 0);
  void SetScaleFactor(double f);
  // 1 when unchanged or set, 0 when refused.
  int SetPriority(int32_t p, int announce = 1);
  void SetPaperConstant();
  void SetScaleConstant();
  void ShowBorder(int32_t b);

  // ---- plain setters ----
  void SetDrawable(int32_t flag);
  void SetUserVisible(int32_t flag) { userVisible = flag; }
  void SetGenerationArea(int32_t flag) { generationArea = flag; }
  // Answers the new units index, 0 without a record or georeferencing.
  int32_t SetProjection(const ProjInfo_t* projection);

  // ---- selection ----
  // The object that stands for what is selected inside the area (made by
  // the layout tools), a child of the area; null when there is none.
  TYRNObject* GetSelectionObject() const { return selectionObject; }
  // The object becomes the area's selection object and child; the one
  // before is destroyed (null leaves none).
  void SetSelectionObject(TYRNObject* object);
  // Clears and destroys the selection object; a cut does it first, so that
  // the selection does not travel with the area.
  void ClearSelection();

  // ---- surround ----
  TYRNObject* CreateNewSurround(const char* name, int32_t flag);
  int RestoreSurround(PTNSubTree* tree);
  void DestroySurround();

  // ---- geometry ----
  void MoveBy(double dx, double dy, int extend, int announce);
  int CentreOnPaper();
  void ExtendPaper();
  void ZoomToPaperRect(const double* rect);
  void FlipGroundY();
  // warned becomes 1 when the caller should put the layer in a new area.
  int CheckLayerProjection(TYRNGeoref* layerGeoref, int* warned);
  static int AreGeorefsConvertible(TYRNGeoref* a, TYRNGeoref* b);
  void GrowGroundToGeoref(TYRNGeoref* other);
  // Takes over the layer's georeferencing so that the unit square covers
  // the whole layer.
  void AdoptLayerGeoref(TYRNObject* layer);
  // Shrinks the ground to what the map layers other than except cover.
  void FitGroundToLayers(TYRNObject* except);
  // Marks the layer drawable when it can be shown in the area's system.
  void CheckLayerReprojectable(TYRNObject* layer);

  // ---- conversions ----
  int PaperToGeoref(double x, double y, double* gx, double* gy) const;
  int PaperVertexToGeoref(const double* vertex, double* out) const;
  int PaperRectToGeoref(const double* rect, double* out) const;
  int PaperVerticesToGeoref(const double* vertices, double* out, int count) const;
  int GeorefToPaper(double gx, double gy, double* x, double* y) const;
  int GeorefVertexToPaper(const double* vertex, double* out) const;
  int GeorefRectToPaper(const double* rect, double* out) const;
  int GeorefVerticesToPaper(const double* vertices, double* out, int count) const;
  int RasterVerticesToGeoref(const double* vertices, double* out, int count) const;
  // A georeferenced position of the area as pixel and line of the layer's
  // image, reprojected when the two systems differ; 0 when either has no
  // georeferencing or the conversion fails.
  int GeorefToLayerRaster(TYRNObject* layer, double x, double y, double* pixel, double* line) const;
  // Into and out of a layer's system; either output may be null.
  int PaperToLayerGeoref(double x, double y, TYRNObject* layer, double* gx, double* gy) const;
  int PaperVerticesToLayerGeoref(const double* vertices, TYRNObject* layer, double* out, int count) const;
  int LayerGeorefToPaper(TYRNObject* layer, double gx, double gy, double* x, double* y) const;
  // Vertices of two doubles (x, y) between the layer's projection and the
  // area's, in place.
  int TransformVertices(TYRNObject* layer, double* vertices, int count, int toArea) const;
  // Corners of two doubles each, replaced by the box of the transformed
  // corners and edge middles.
  int TransformRect(TYRNObject* layer, double* lower, double* upper, int toArea) const;
  // Vertices of three doubles (x, y, z), converted in place.
  int VerticesToLatLong(double* vertices, int count);
  int VerticesFromLatLong(double* vertices, int count);

  // ---- distances ----
  double PaperToGround(double d) const;
  double GroundToPaper(double d) const;
  int ContainsPaperPoint(const double* vertex) const;
  int ClampToArea(double* x, double* y) const;
  ANCRect GetGroundSize() const;
  // The display scale from a zoom and the area's scale (see the source for
  // the rounding to three significant digits).
  static double DisplayScaleFromZoom(double scale, double zoom);
  // The scale (or, when asScale is 0 and the active view shows zooms, the
  // zoom) at which the view layer shows the area; 0 without display
  // settings or map.
  double GetDisplayScale(TYRNObject* viewLayer, int asScale) const;

  // ---- layers: the area's children stay sorted by ascending priority ----
  // The layer id, or -1 for a null layer.
  int AddLayer(TYRNMapLayer* layer, int grow, int place);
  // Called by the map after it dropped the layer; the map layers that
  // remain.
  int RemoveLayer(int32_t layerId);
  void AddMetaLayer(TYRNObject* metaLayer, int place);
  void PlaceNewLayer(TYRNBaseLayer* layer);
  void PlaceNewRasterLayer(TYRNBaseLayer* layer);
  // 1 when placed before `before` (null: at the end), else 0.
  int MoveLayer(TYRNBaseLayer* layer, TYRNObject* before, int announce);
  // Pushes the layers from index start upward so that none lies below p.
  static void RenumberPriorities(XOMArray* children, int start, int32_t p);
  void SortLayerByPrio();
  int LayersOutOfOrder() const;
  // ---- lookups over the layers ----
  int GetLayerCount() const;
  int GetRasterLayerCount() const;
  int GetVectorLayerCount() const;
  int CountVisibleLayers() const;
  TYRNMapLayer* GetFirstLayer() const;
  TYRNBaseLayer* GetLastBaseLayer() const;
  TYRNMapLayer* FindLayerById(int32_t id) const;
  TYRNMapLayer* FindLayerByName(const char* name) const;
  int32_t GetMaxLayerPriority() const;
  int UsesChannel(TYRNObject* channel) const;
  // A new array the caller destroys (not its contents).
  XOMArray* GetFiles() const;
  // ---- clipping ----
  void ClearClipping();
  void SetClippingEnabled(int32_t flag) { clippingEnable = flag; }
  void SetClipBitmapLayer(TYRNMapLayer* layer);
  TYRNMapLayer* GetClipBitmapLayer() const { return clipBitmapLayer; }
  // Neither records undo nor sends events.
  void SetClipMode(int32_t mode) { clipMode = mode; }
  // 0 for no vertices; a hole above 0 is stored as 1.
  int AddClipContour(const double* vertices, int32_t count, int32_t hole);
  // Adds the rings of a polygon shape, carried into the clipping layer's
  // system: the first as the outline, the others as holes. 0 without a
  // shape, vertices or either georeferencing.
  int AddClipShape(TYRNMapLayer* vectorLayer, int32_t shapeId);
  // A new clipping bitmap layer on a temporary file georeferenced after
  // the layer (the area itself without one: width x height pixels over
  // its ground); null when the file or bitmap cannot be made.
  TYRNMapClipBitmapLayer* CreateClipBitmapLayer(TYRNMapLayer* layer, int32_t width, int32_t height);
  // Burns the layer (or its selected shapes) into a new clipping bitmap
  // layer that becomes the area's; null when none was made.
  TYRNMapClipBitmapLayer* AddClipBitmapForLayer(TYRNMapLayer* layer, int32_t selectedOnly);
  // As above for the given shapes only; without ids the whole layer.
  TYRNMapClipBitmapLayer* AddClipBitmapForShapes(TYRNMapLayer* layer, const int32_t* ids, int32_t count);
  void UpdateClipping();
  void UpdateLayerClipping(TYRNMapLayer* layer);
  // Null when the file is not open or the layer cannot be made; *created
  // tells whether the layer was made for the call.
  TYRNMapLayer* GetLayerOfFile(const char* fileName, const char* kindName, int32_t number, int32_t* created);
  static void LayerPriorityChangedCB(XOMEvent* event);
  // ---- graph objects: children behind the others, by drawing priority ----
  // Objects that are not graph objects are ignored.
  void AddGraphObject(TYRNObject* object);
  void SortGraphObjects();

  // Records a delta of a kind into the area's step (opening it); destroys
  // it when there is none.
  void AddDelta(int32_t kind, Delta* delta);
  // Marks the project that owns the area modified.
  void MarkProjectModified();

 protected:
  void ReplayDelta(int kind, const Delta& delta) override;

 private:
  void Construct();
  void SetCorners(double x0, double y0, double x1, double y1);
  void WatchGeoref();
  void ForgetGeoref();
  // A ground rectangle the georeferencing can map the unit square onto.
  static bool IsGroundRectUsable(double x0, double y0, double x1, double y1);
  void SetUnitsFromProjection();
  static void RelayCB(XOMEvent* event);
  static void CreateGeorefManagerCB(XOMEvent* event);
  static void SurroundDestroyedCB(XOMEvent* event);
  static void SelectionDestroyedCB(XOMEvent* event);
  void ForgetSelectionObject();

  int32_t areaNumber = 0;
  int32_t groundInit = 0;
  double rotation = 0.0;
  int32_t paperInit = 0;
  int32_t scaleInit = 0;
  double paperX = 0.0;
  double paperY = 0.0;
  char* description = nullptr;
  double scale = 0.0;
  double scaleFactor = 1.0;
  int32_t priority = 0;
  TYRNGeoref* georef = nullptr;
  int32_t userVisible = 1;
  int32_t drawable = 1;
  int32_t showBorder = 0;
  int32_t keepScale = 1;
  int32_t fitToFirstLayer = 0;
  int32_t yReversed = 0;
  int32_t generationArea = 0;
  int32_t unitsIndex = 2;
  TYRNObject* surround = nullptr;
  TYRNObject* selectionObject = nullptr;
  gpc_polygon* clipPolygon = nullptr;
  int32_t clipMode = 0;
  TYRNMapLayer* clipBitmapLayer = nullptr;
  int32_t clippingEnable = 0;
};
