// The map layer that shows one vector layer of an open file in a map
// area. It binds the file's data layer and up to three style tables
// through ports: a shared (indirect) table, the layer's own (direct) table
// and a default table made from the initial-display template, asked in
// the order direct, shared, default for each shape. It keeps the layer's
// special attribute fields, saves itself into the project tree and passes
// the data layer's changes on as its own events.
#pragma once

#include "cv/mapmodel/maplayer.h"
#include "platform/export/zyqapi.h"

class BoundingBox;
class Delta;
class RST;
class RSTComposite;
class RSTDefault;
class RSTQuadtree;
class Selection;
class TYRNLayerLegend;
class TYRNVectorLayer;
struct ARTStyle_t;
struct GDBField;
struct GDBShape;
struct GDBVertex;

class ZYQ_API TYRNMapVectorLayer : public TYRNMapLayer {
 public:
  // A layer on vector layer `layerNumber` of the file (none for file id
  // -1), styled by rst when one is given.
  TYRNMapVectorLayer(int fileId, int layerNumber, RSTAbstract* rst, int explicitRST);
  // The bare layer a project restores.
  explicit TYRNMapVectorLayer(int explicitRST);
  ~TYRNMapVectorLayer() override;
  const char* GetClassName() const override { return "TYRNMapVectorLayer"; }

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* node) override;
  void DestroyRespond() override;
  void ObjectDestroyed(TYRNMapLayerPort* port, int* reference) override;
  GDBLayer_t* GetGDBLayer() override;
  void PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) override;
  const char* GetTypeDescription() const override;
  const char* const* GetSourcePortNames() const override;
  int IsModified() override;
  int Commit() override;
  void SetColor(const TYRNColor* colour, int notifyProject, int notifyLayer) override;
  int GetLayerKind(int) override;
  TYRNGeoref* GetGeorefRef() override;
  ProjInfo_t* GetProjection() override;
  RSTAbstract* GetRST(int kind) override;
  void SetSelectable(int flag) override;
  // Follows the data layer's selection lock: a locked layer is not
  // selectable.
  void OnSelectableChanged();
  // Empties the layer's own table once the user agrees.
  void ClearDirectRST() override;
  // Shapes on the clipboard ("FLVRShapeSelection") go into a writable
  // layer of their kind as new shapes, each keeping its style in the
  // direct table. Internalize answers 1 when the clipboard held shapes.
  int IsPastable(const CLPBDFiller* filler) const override;
  int Internalize(const CLPBDFiller* filler) override;
  // Masks of the selected shapes, or in whole-layer mode of the layer's
  // extents rectangle, burnt into the target's "BitmapImage" bitmap.
  void RasterizeShapesInto(TYRNMapLayer* target, const int* ids, int count) override;
  void RasterizeInto(TYRNMapLayer* target, int useSelection) override;
  // The same shapes as contours of the area's clip outline, in the
  // georeferencing of the area's clipping layer.
  void AddShapesToAreaClip(int useSelection);

  // ---- style tables ----
  RSTComposite* GetComposite() const { return composite; }
  RST* GetIndirectRST() const;
  RST* GetDirectRST() const;
  RSTDefault* GetDefaultRST() const;
  RST* GetActiveRST() const;
  void SetRST(RST* rst);
  void SetUseDefaultRST(int flag);
  int UsesDefaultRST() const { return useDefaultRST; }
  int IsExplicitRST() const { return explicitRST; }
  void CreateDirectRST(GDBLayer_t* gdbLayer);
  void AttachDefaultRST();
  // Links the shared table's symbol files into the layer's own table, so
  // that styles copied from one find their symbols in the other.
  void CopySymbolFiles();
  // Writes the direct table into the file when it is open for update; the
  // table counts as saved only when that write succeeded.
  int WriteRepTable();

  // ---- hidden representation keys ----
  // Keys of the shared and the direct table are hidden on this layer
  // alone, in its legends; the default table keeps its own visibility.
  int IsRepCodeVisible(RSTAbstract* rst, const char* key);
  // Kind as GetRST takes it; -1 for none, which answers 1.
  int IsRepCodeVisibleFor(int rstKind, const char* key);
  void SetRepCodeVisible(RSTAbstract* rst, const char* key, int visible, int notify);
  void SetRSTKeysVisible(RSTAbstract* rst, int visible, int notify);
  // Whether the layer draws the shapes of the key, as its legend shows it.
  int IsRepCodeInUse(RSTAbstract* rst, const char* key) { return IsRepCodeVisible(rst, key); }
  void SetRepCodeInUse(RSTAbstract* rst, const char* key, int used, int notify) {
    SetRepCodeVisible(rst, key, used, notify);
  }
  // A new list (StringListFree) of the keys of the shapes that a table of
  // the list type draws, or null.
  char** GetUsedRepCodes(int listType);
  int HasMixedItemVisibility() override;
  int AreAllItemsVisible() override;
  int AreAllItemsHidden() override;
  void SetAllItemsVisible(int visible) override;

  // ---- special fields and shapes ----
  int SetSpecialField(int kind, const char* name, int notify);
  // The field behind a special field of kinds 0 to 4, the angle unit for
  // kind 5; null when unset.
  const char* GetSpecialFieldName(int kind);
  int GetShapeKind(int shapeId, int ring);
  int HasNoShapes();

  // ---- georeferencing and colour ----
  void UpdateGeoref();
  int StoreColorInFile();
  int LoadColorFromFile();
  // Only a file open for update loses its entries; 1 when they went.
  int RemoveColorFromFile();
  // "R:%d;G:%d;B:%d": 1 with the three components.
  static int ParseDefaultColour(const char* text, int rgb[3]);

  const char* GetDrawingRepCode() const { return drawingRepCode; }
  TYRNLayerLegend* GetDirectLegend() const { return directLegend; }
  TYRNLayerLegend* GetIndirectLegend() const { return indirectLegend; }
  TYRNVectorLayer* GetDataLayer() const;

  // The next vector layer takes the first pool colour again.
  static void ResetColourCycle();

  // The editing view of the layer's selected shapes, made on first use and
  // again after the data layer changed; owned by the layer.
  Selection* GetSelection();
  // The spatial index of the layer's drawn shapes, made on first use
  // once there is a data layer; owned by the layer.
  RSTQuadtree* GetQuadtree();
  // Selection changes recorded for undo.
  void AddToSelection(int shapeId);
  void RemoveFromSelection(int shapeId);
  void SetSelection(const int* ids, int count);
  void ClearSelection();

  // ---- shape editing with undo ----
  // Each change goes to the data layer, records what it replaced into the
  // layer's undo step and is announced by a shape event from this layer.
  int CreateShape(int shapeType, const char* repCode);
  void DeleteShape(int shapeId);
  void DeleteShapes(const int* ids, int count);
  // The id of the second part, or -1 (with an error) when the vertex does
  // not name one place on the line.
  int SplitShape(int shapeId, const GDBVertex* vertex);
  // A new shape of the vertices (or, on an area layer, the areas they
  // close with an existing shape); its id, or -1 when the topology made
  // the shapes.
  int AddShape(int existingShape, int count, const GDBVertex* vertices, const char* repCode, int keepCodes);
  // Writes the shape's new geometry and record as one undoable change.
  void UpdateShape(int shapeId, const GDBShape* shape);
  void SetShapeVertices(int shapeId, int count, const GDBVertex* vertices);
  void JoinShapes(int first, int second);
  void BreakShapes(int first, int second);
  // The new shape gets a copy of the source's style when the layer's own
  // table draws it.
  void CloneShapeStyle(int newShape, int sourceShape);

  // ---- groups and multi-part shapes, with undo ----
  // Whether the data layer has the field "GroupId", and the field
  // "RingStart" of counted integers.
  int HasGroupField();
  int HasRingStartField();
  void GroupShapes(const int* ids, int count, GDBLayer_t* gdbLayer);
  void GroupSelected();
  void UngroupShapes(GDBLayer_t* gdbLayer, const int* ids, int count, int groupId);
  void UngroupSelected();
  void AttachShapes(const int* ids, int count, GDBLayer_t* gdbLayer, int target);
  // Warns and does nothing when the selected shapes differ in vertex form.
  void AttachSelected();
  void DetachShape(int shapeId, GDBLayer_t* gdbLayer);
  void DetachSelected();
  // 0 no vertices, 1 one vertex, 2 an open chain, 3 a closed one.
  int GetVertexForm(int shapeId);
  int HaveSameVertexForm(const int* ids, int count);

  // ---- drawing settings of new shapes, with undo ----
  // 0 when nothing changed.
  int SetDrawingRepCode(const char* code);
  void SetDrawingAngle(double angle);
  double GetDrawingAngle() const { return drawingAngle; }
  void SetShapeFieldValue(int shapeId, int fieldIndex, const GDBField* value);
  GDBField* GetShapeFieldValue(int shapeId, int fieldIndex);
  // 0 when nothing changed.
  int SetShapeRepCode(int shapeId, const char* code);
  void AssignRepCode(int shapeId, const char* code);
  void AssignRepCodeToNewShapes(const char* code);
  void CreateRepCodeFromShapeId(int shapeId);
  void SetShapeAngle(int shapeId, double angle);
  int GetShapeAngle(int shapeId, double* angle);
  void SetShapeHeight(int shapeId, double height);
  int GetShapeHeight(int shapeId, double* height);
  void SetShapeText(int shapeId, const char* text, int record);
  const char* GetShapeText(int shapeId);
  // Change 0 created, 1 deleted, 2 modified.
  void RecordShapeChange(int change, GDBLayer_t* gdbLayer, int shapeId, const GDBShape* oldShape);
  void NotifyShapeChange(int change, GDBLayer_t* gdbLayer, int shapeId, const GDBShape* oldShape);
  void NotifyVectorChange(int shapeId);
  void FlushGDBUndoInfo();
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;

  // ---- extents as stored and as drawn ----
  int HasValidExtents() override;
  void GetExtents(GDBVertex* min, GDBVertex* max) override;
  void GetBounds(double* rect) override;
  int IsTextShape(int shapeId);
  int IsPointShape(int shapeId);
  // Rectangles are x min, y min, x max, y max.
  void GetShapeVertexRect(int shapeId, double* rect);
  void GetShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max);
  void GetStyledShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max);
  void GetLineShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max);
  void GetTextShapeExtents(int shapeId, GDBVertex* min, GDBVertex* max, BoundingBox* quad);
  // 1 when any shape with vertices counted.
  int GetShapesExtents(GDBVertex* min, GDBVertex* max);
  // The box of the shape's point symbol anchored at the ring's first vertex
  // and turned by the shape's angle; min and max stay as passed when the
  // style draws no symbol.
  void GetPointSymbolBox(const GDBVertex* ring, int count, int shapeId, GDBVertex* min, GDBVertex* max,
                         BoundingBox* quad);
  void GetPointSymbolShapeBox(int shapeId, GDBVertex* min, GDBVertex* max, BoundingBox* quad);
  // The margins that the default table's symbol of a kind (0 points, 1
  // lines, 2 areas) adds around a shape, in layer units.
  int GetDefaultSymbolMargin(RSTAbstract* rst, int kind, double* outX, double* outY);
  int ExpandByDefaultSymbol(RSTAbstract* rst, int kind, GDBVertex* min, GDBVertex* max);
  void GetMaxDefaultSymbolMargin(double* outX, double* outY);
  // Grows the box by the drawn extent of the style's code; 1 when it did,
  // which only a default table ("RSTDefault") can.
  virtual int GrowExtentByStyle(RSTAbstract* rst, ARTStyle_t* style, GDBVertex* low, GDBVertex* high);
  // The style table that answers for the shape, or null.
  RSTAbstract* GetShapeRepCode(int shapeId);

  // Deletes the label that a shape of a label layer shows; filled by the
  // label manager. Answers 1 when it deleted one.
  typedef int (*LabelDeleteHook)(TYRNMapVectorLayer* layer, int shapeId);
  static void SetLabelDeleteHook(LabelDeleteHook hook);

 private:
  void InitCommon();
  void DropSelection();
  void CreateLegends();
  void UnwatchDataLayer(TYRNObject* data);
  static void ForwardDataEventCB(XOMEvent* event);
  static void ExtentsChangedCB(XOMEvent* event);
  static void SelectableChangedCB(XOMEvent* event);
  static void SymbolFilesCB(XOMEvent* event);
  // Access mode of the layer's file in the project's file manager; 0 when
  // it has none.
  int FileAccessMode() const;
  static void ForwardVisibilityCB(XOMEvent* event);
  static void LegendEventCB(XOMEvent* event);
  void ReplayDelta(int kind, const Delta& delta);
  void SendShapeEvent(int change, int shapeId, const char* code);
  const char* ShapeCode(int shapeId);
  double AreaScaleFactor() const;
  // The shapes a mask or clip outline is made of: 0 nothing, 1 the
  // rectangle low-high (layer units), 2 the selected shapes.
  int ChooseClipGeometry(int useSelection, GDBVertex* low, GDBVertex* high);
  void BurnMask(TYRNMapLayer* target, int useSelection);
  // Paper lengths of a paper-unit table in layer units.
  void ToLayerUnits(RSTAbstract* rst, double* a, double* b);

  int32_t explicitRST = 0;
  int32_t useDefaultRST = 1;
  double drawingAngle = 0.0;
  char* drawingRepCode = nullptr;
  RSTComposite* composite = nullptr;
  TYRNLayerLegend* directLegend = nullptr;
  TYRNLayerLegend* indirectLegend = nullptr;
  TYRNGeoref* georef = nullptr;
  ProjInfo_t* projection = nullptr;
  Selection* selection = nullptr;
  RSTQuadtree* quadtree = nullptr;
};

// Fills the map's, the factory's, the clipping layer's and the default
// table's entries that vector layers answer.
ZYQ_API void TYRNInstallVectorLayerHooks();
