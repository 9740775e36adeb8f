// The map layer that shows one vector layer of an open file in a map
// area. It binds the file's data layer and up to three style tables
// through ports: a shared (indirect) table, the layer's own (direct) table
// and a default table made from the initial-display template, asked in
// the order direct, shared, default for each shape. It keeps the layer's
// special attribute fields, saves itself into the project tree and passes
// the data layer's changes on as its own events.
#pragma once

#include "cv/cvbase/maplayer.h"
#include "platform/export/zyqapi.h"

class RST;
class RSTComposite;
class RSTDefault;
class TYRNLayerLegend;
class TYRNVectorLayer;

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
  // Writes the direct table into the file when it is open for update; the
  // table counts as saved only when that write succeeded.
  int WriteRepTable();

  // ---- special fields and shapes ----
  int SetSpecialField(int kind, const char* name, int notify);
  int GetShapeKind(int shapeId, int ring);
  int HasNoShapes();

  // ---- georeferencing and colour ----
  void UpdateGeoref();
  int StoreColorInFile();
  int LoadColorFromFile();
  // "R:%d;G:%d;B:%d": 1 with the three components.
  static int ParseDefaultColour(const char* text, int rgb[3]);

  const char* GetDrawingRepCode() const { return drawingRepCode; }
  TYRNLayerLegend* GetDirectLegend() const { return directLegend; }
  TYRNLayerLegend* GetIndirectLegend() const { return indirectLegend; }
  TYRNVectorLayer* GetDataLayer() const;

  // The next vector layer takes the first pool colour again.
  static void ResetColourCycle();

 private:
  void InitCommon();
  void CreateLegends();
  void UnwatchDataLayer(TYRNObject* data);
  static void ForwardDataEventCB(XOMEvent* event);
  static void ExtentsChangedCB(XOMEvent* event);
  static void ForwardVisibilityCB(XOMEvent* event);

  int32_t explicitRST = 0;
  int32_t useDefaultRST = 1;
  double drawingAngle = 0.0;
  char* drawingRepCode = nullptr;
  RSTComposite* composite = nullptr;
  TYRNLayerLegend* directLegend = nullptr;
  TYRNLayerLegend* indirectLegend = nullptr;
  TYRNGeoref* georef = nullptr;
  ProjInfo_t* projection = nullptr;
};

// Fills the map's, the factory's, the clipping layer's and the default
// table's entries that vector layers answer.
ZYQ_API void TYRNInstallVectorLayerHooks();
