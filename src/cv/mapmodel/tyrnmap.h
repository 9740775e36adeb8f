// The document a viewer window shows and a map sheet prints: areas placed
// on a paper sheet, a default scale for new areas, a description, and the
// machinery that follows the selection of its vector shapes. Every change
// is announced by an event and recorded for undo when the caller marked
// the map first.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/renderers/abstractmap.h"
#include "cv/mapmodel/deltas.h"

class DrawStyleSet;
class PTNSubTree;
class RSTAbstract;
class SelectionNode;
class TYRNLabelManager;
class TYRNMapArea;
class TYRNLayer;
class TYRNMapLayer;
class XOMArray;
struct GDBLayer_t;
class XOMContainer;
struct OMXColor2_t;

// The paper sheet: origin and size in millimetres.
struct TYRNPaperRect {
  double x;
  double y;
  double width;
  double height;
};

// Later subsystems hook in here: the map's selector and the clipboard
// selection child, made for each new map, and the active-object links.
struct TYRNMapHooks {
  // Answers the map's selector (owned by the map, released with
  // destroySelector); null leaves the map without one.
  void* (*createSelector)(class TYRNMap* map, double snapTolerance);
  void (*destroySelector)(void* selector);
  void (*bindClipboardSelection)(class TYRNMap* map);
  // Reads and sets again the value of an active-object link child.
  void (*refreshActiveObjectLink)(TYRNObject* link);
  // The viewer's finder, bound to the map for the one call, makes the
  // rendering-library layer of a file reference; null when it cannot.
  TYRNLayer* (*createLayerFromFile)(class TYRNMap* map, const char* fileReference, int kind, int number,
                                    const char* name);
};
ZYQ_API void TYRNSetMapHooks(const TYRNMapHooks* seams);
ZYQ_API const TYRNMapHooks& TYRNGetMapHooks();

// What the map asks of vector layers, built later, and of the data access
// layer. A null entry leaves that step out.
struct TYRNMapStyleHooks {
  // The layer's style table becomes rst (null for none).
  void (*setLayerRST)(TYRNMapLayer* layer, RSTAbstract* rst);
  // Whether the layer follows the map's default table, and switching that.
  int (*usesDefaultRST)(TYRNMapLayer* layer);
  void (*setUseDefaultRST)(TYRNMapLayer* layer, int on);
  // Sets up a special field of the layer (kind, field name, create).
  void (*setSpecialField)(TYRNMapLayer* layer, int kind, const char* field, int create);
  // A new vector layer on a layer of an open file, styled by rst; null
  // when none can be made.
  TYRNMapLayer* (*createVectorLayer)(TYRNMapArea* area, int32_t fileId, int number, RSTAbstract* rst);
  // Hands the area's geographic corners to the data access layer before a
  // layer is attached.
  void (*setCurrentAreaExtents)(TYRNMapArea* area);
};
ZYQ_API void TYRNSetMapStyleHooks(const TYRNMapStyleHooks* seams);
ZYQ_API const TYRNMapStyleHooks& TYRNGetMapStyleHooks();

class ZYQ_API TYRNMap : public DeltaStepOwner<TYRNAbstractMap> {
 public:
  TYRNMap(TYRNObject* project, const char* name);
  TYRNMap();
  ~TYRNMap() override;

  // The create function of the registry: null when the tree is refused.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
  // The map's label manager, made on first use; null for an object that is
  // not a map.
  static TYRNLabelManager* GetLabelManager(TYRNObject* object);

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNMap"; }
  int Serialize(PTNSubTree* tree) const override;
  void SerializeChildren(PTNSubTree* node) const override;
  void DestroyRespond() override;
  virtual const char* const* GetPastableClassList() const;
  void EnableUndo(int on) override;
  void UndoMark() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  TYRNViewLayer* CreateViewLayer(TYRNObject* view, XOMEvObject* area, double xSize, double ySize,
                                 int printMode) override;
  // A new queue of LayerItemArray groups (DestroyObjectArray frees it):
  // the drawable layers of the view layer's area, or of every drawable
  // area without view layer or area, that the view's scale shows.
  XOMArray* CreateRenderingQueue(TYRNViewLayer* viewLayer) const;
  double GetXSize() override { return paper.width; }
  double GetYSize() override { return paper.height; }
  virtual double GetPaperWidth() const { return paper.width; }
  virtual double GetPaperHeight() const { return paper.height; }
  virtual int Open(const char* path, void* argument);
  virtual int Close();
  virtual void* Load();
  virtual int CloseFile();
  virtual int Restore(const PTNSubTree* tree);

  // ---- properties ----
  int32_t GetUniqueId() const { return uniqueId; }
  const char* GetDescription() const { return description; }
  int SetDescription(const char* text);
  const char* GetFileText() const { return fileText; }
  const char* GetFileTimeText() const { return fileTimeText; }
  int32_t IsPaperInitialised() const { return paperInitialised; }
  void GetPaperRect(TYRNPaperRect* rect) const;
  // From a rectangle x0, y0, x1, y1; the origin becomes 0, 0.
  void SetPaperSize(const double* rect);
  void SetPaperSize(double x0, double y0, double x1, double y1);
  double GetDefaultScale() const { return defaultScale; }
  void SetDefaultScale(double scale);
  int32_t IsUserVisible() const { return userVisible; }
  void SetUserVisible(int on) { userVisible = on; }
  int32_t GetScaleRangeDisplay() const { return scaleRangeDisplay; }
  void SetScaleRangeDisplay(int on) { scaleRangeDisplay = on; }
  int32_t GetViewLayerSwitch() const { return viewLayerSwitch; }
  void SetViewLayerSwitch(int on) { viewLayerSwitch = on; }
  int32_t GetBorderSetting() const { return borderSetting; }
  int32_t GetDefaultRSTId() const { return defaultRST; }
  int MarkModified(int notify);
  int ClampToPaper(double* x, double* y) const;

  // ---- areas ----
  int NewArea(double marginX, double marginY);
  int CreateArea(const double* paperRect, const double* groundRect, double scale, const char* name);
  int AdoptArea(TYRNMapArea* area);
  TYRNMapArea* RemoveArea(int number);
  int MoveArea(TYRNMapArea* area, TYRNMapArea* before);
  int AreasOutOfOrder() const;
  void SortAreaByPrio();
  TYRNMapArea* FindAreaByIndex(int number) const;
  TYRNMapArea* FindAreaByName(const char* name) const;
  // A new container the caller destroys.
  XOMArray* GetAreas() const;
  int GetAreaCount() const;
  int GetLastAreaPriority() const;
  int GetLastVisibleAreaNumber() const;
  // The name the next new area gets; the caller frees it.
  char* MakeUniqueAreaName() const;

  // ---- layers of the whole map: new arrays the caller destroys, area by
  // area in child order ----
  XOMArray* GetMapLayers() const;
  XOMArray* GetVectorLayers() const;
  XOMArray* GetRasterLayers() const;
  int GetVectorLayerCount() const;
  // The distinct colours of one colour space that the style tables of the
  // map's layers give their parts, layer by layer: a new array the caller
  // frees (std::free), its length in count. A palette colour is one colour
  // whatever its tint, known by its palette and its number there.
  OMXColor2_t* GetColorList(int space, int* count) const;

  // ---- joining and leaving layers ----
  int AddLayer(TYRNMapLayer* layer, TYRNMapArea* area, int grow, int place, int group);
  int AddVectorLayer(TYRNMapLayer* layer, TYRNMapArea* area, int grow, int place);
  int AddLayerToArea(TYRNMapLayer* layer, TYRNMapArea* area, int grow);
  int CreateVectorLayer(int32_t fileId, int writable, int displayable, int number, TYRNMapArea* area, int grow,
                        RSTAbstract* rst, int group);
  // A new empty vector layer in a temporary file of the project, with its
  // special fields; its layer id, or -1.
  int NewVectorLayer(TYRNMapArea* area, const char* kind, const char* name);
  // Gives the data layer the area's projection and ground rectangle.
  void SetLayerGeoref(GDBLayer_t* gdbLayer, TYRNMapArea* area);
  void RemoveLayersOfSource(int32_t layerId);
  // A rendering-library layer of a layer kind and number of the file that
  // the reference names; null when none can be made.
  TYRNLayer* CreateLayerFromFile(const char* fileReference, int kind, int number, const char* name);
  int DestroyLayer(TYRNMapLayer* layer);
  TYRNMapLayer* FindLayerById(int32_t layerId) const;
  TYRNMapLayer* FindLayerByName(const char* name) const;
  TYRNMapLayer* FindVectorLayerByName(const char* name) const;
  int FindVectorLayerIdByGDBLayer(GDBLayer_t* gdbLayer) const;
  // A new text the caller frees.
  char* MakeUniqueLayerName(const char* base) const;

  // ---- style tables: slots are appended and never reused, a removed
  // table leaves an empty slot ----
  int AddRST(RSTAbstract* rst);
  int AppendRST(RSTAbstract* rst);
  int DropRST(RSTAbstract* rst);
  int RemoveRST(RSTAbstract* rst);
  // Takes the table out of the map's list as RemoveRST does, without
  // releasing it: its owner keeps it. The slot index, or -1.
  int DetachRST(RSTAbstract* rst);
  void RemoveRSTById(int32_t id);
  void RemoveAllRSTs();
  // The n-th held table in slot order, skipping empty slots.
  RSTAbstract* GetRST(int n) const;
  int GetRSTCount() const { return rstLiveCount; }
  int GetRSTSlotCount() const { return rstSlotCount; }
  RSTAbstract* FindRSTById(int32_t id) const;
  RSTAbstract* FindRSTByFileAndSegment(int32_t fileId, int segment) const;
  // The first style table of the map read from that file, or null.
  RSTAbstract* FindRSTByFileIndex(int32_t fileIndex) const;
  RSTAbstract* FindRSTByFileName(const char* name, int segment) const;
  // layer: a rendering-library layer that stores a style list.
  RSTAbstract* GetRSTForLayer(TYRNLayer* layer);
  int AddRSTsOfFile(int32_t fileId, int segment);
  int AddRSTsOfFileName(const char* name);
  int NewRST(int vector, int withSymbols, int userVisible);
  void MakeUniqueRSTName(RSTAbstract* rst, const char* base);
  int GetDefaultRSTIndex() const { return defaultRST; }
  int SetDefaultRST(int32_t id, int announce);
  void ApplyRST(RSTAbstract* rst, TYRNMapLayer* layer);
  // Shows a raster layer as a thematic layer with the table, in its place;
  // a thematic layer takes the table. The thematic layer, or null.
  TYRNMapLayer* SetThematicRST(RSTAbstract* rst, TYRNMapLayer* layer);

  // ---- active objects ----
  TYRNObject* GetActiveObjectLink() const;
  TYRNObject* GetActiveObject(const char* member) const;
  TYRNObject* GetActiveLayer() const { return GetActiveObject("MapActiveLayer"); }
  TYRNObject* GetActiveArea() const { return GetActiveObject("MapActiveArea"); }
  TYRNMapArea* GetCurrentArea() const;
  // classes: class names joined by "|"; null gives no layer.
  TYRNObject* GetCurrentLayer(const char* classes) const;
  void RefreshActiveObjectLinks();

  // ---- selection ----
  SelectionNode* GetSelectionNode() const { return selectionNode; }
  void* GetSelector() const { return selector; }
  // The default styles new graphics and texts get, made on first use.
  DrawStyleSet& GetDrawingSettings();
  // The group, ungroup, attach and detach operations on the selected
  // shapes, layer by layer, each recorded for undo by its layer.
  void GroupSelection();
  void UngroupSelection();
  void AttachSelection();
  void DetachSelection();

  // ---- copies ----
  TYRNMap* Clone();

  static void AreaDestroyedCB(XOMEvent* event);
  static void AreaPriorityChangedCB(XOMEvent* event);
  static void ChangeRelayCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);
  static void RSTGoneCB(XOMEvent* event);

 protected:
  // Opens the text file a map of an older format is read from and keeps its
  // path and modification time; null when it cannot be opened.
  FILE* OpenMapText(const char* path);
  // Closes it and forgets it; 0 when none was open.
  static int CloseMapText(FILE** file);
  // Gives the new map its name and parent and reads the tree into it; null
  // (the map destroyed) when the tree is refused.
  static TYRNObject* RestoreNew(TYRNMap* map, TYRNObject* parent, const char* name, PTNSubTree* tree);
  // Records into the step the caller opened with UndoMark; without one the
  // change is made unrecorded.
  void AddDelta(int kind, Delta* delta);
  void ReplayDelta(int kind, const Delta& delta) override;

 private:
  void Construct();
  void RemoveAreaObject(TYRNMapArea* area);
  XOMArray* GetLayersOf(const char* className) const;
  void SerializeDefaultRST(PTNSubTree* tree) const;
  void RestoreDefaultRST(const PTNSubTree* tree);

  // The step this map was marked into, and the manager's step it belongs
  // to: a setter records only while both are still current.
  const void* markedManagerStep = nullptr;
  void* markedState = nullptr;

  SelectionNode* selectionNode = nullptr;
  DrawStyleSet* drawingSettings = nullptr;
  void* selector = nullptr;
  int32_t uniqueId = 0;
  char* description = nullptr;
  char* fileText = nullptr;
  char* fileTimeText = nullptr;
  int32_t paperInitialised = 0;
  TYRNPaperRect paper{0, 0, 215.9, 279.4};
  double defaultScale = 20000.0;
  int32_t unusedInteger = 0;
  int32_t borderSetting = 0;
  int32_t defaultRST = -1;
  int32_t userVisible = 1;
  int32_t scaleRangeDisplay = 1;
  int32_t viewLayerSwitch = 1;
  RSTAbstract** rstSlots = nullptr;
  int32_t rstSlotCount = 0;
  int32_t rstLiveCount = 0;
};
