// The per-map keeper of label layers: which source layer and attribute
// its labels come from, their name, and the label parameters recorded in
// the label segment's metadata.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/labelstyle.h"
#include "platform/export/zyqapi.h"

class LabelPlacer;
class LabelPlacerSet;
class RSTAbstract;
class TYRNLabelManager;
class TYRNMapVectorLayer;
struct GDBLayer_t;

// The manager's keeper of the project's label file ("%s_label" after the
// project, or after the source file while the project has no name). The
// label tools provide it.
class ZYQ_API TYRNLabelFileManager : public TYRNObject {
 public:
  TYRNLabelFileManager(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {}
  const char* GetClassName() const override { return "TYRNLabelFileManager"; }
  virtual FILE* GetLabelFile() = 0;
  virtual int GetLabelFileId() = 0;
  virtual const char* GetLabelFileName() = 0;
  // Notes a label map layer made in the file and updates the file entry.
  virtual void NoteLabelLayer(TYRNMapVectorLayer* layer) = 0;
  // 1 when the open file holds no vector segment.
  virtual int HoldsNoVectorSegment() = 0;
  // 1 when the file was made in this session.
  virtual int IsNewlyCreated() = 0;
  // 1 when the name came from the source file, the project having none.
  virtual int IsNamedAfterSource() = 0;
  // Deletes the label segments it was told to drop, updates the entry.
  virtual void DeleteDroppedSegments() = 0;
  virtual void CloseAndDeleteFile() = 0;
  // Renames the file after the project ("%s_label").
  virtual void RenameAfterProject() = 0;
};

// What the label tools provide to the manager; a null entry is missing.
struct TYRNLabelHooks {
  // The manager's label file manager child, made when missing.
  TYRNLabelFileManager* (*fileManager)(TYRNLabelManager* manager);
  // The placers of the source's geometry classes (a mask: 1 points,
  // 2 lines, 4 areas), which read their settings from the manager; the
  // manager deletes them.
  LabelPlacerSet* (*createPlacers)(TYRNLabelManager* manager, GDBLayer_t* source, int classes);
  // A label observer of the labelled layer reacting as its name says; the
  // watched object attaches it.
  TYRNObserver* (*createObserver)(TYRNMapVectorLayer* labelled, const char* name, TYRNObject* watched);
};
// Installs the hooks (null: none); answers the previous ones.
ZYQ_API TYRNLabelHooks TYRNSetLabelHooks(const TYRNLabelHooks* hooks);

// The geometry classes of a vector layer type as a mask (1 points, 2 lines,
// 4 areas; type 0 all three); -1 above type 6.
ZYQ_API int TYRNLabelGeometryClasses(unsigned layerType);

class ZYQ_API TYRNLabelManager : public TYRNObject, public LabelStyleOwner {
 public:
  // Made under the map as its child "TYRNLabelManager".
  explicit TYRNLabelManager(TYRNObject* map);
  ~TYRNLabelManager() override;
  const char* GetClassName() const override { return "TYRNLabelManager"; }

  // 0 idle, 1 generate a new label layer, 2 edit an existing one.
  void SetMode(int value) { mode = value; }
  int GetMode() const { return mode; }
  void SetLabelSegment(int segment) { labelSegment = segment; }
  int GetLabelSegment() const { return labelSegment; }
  void SetLabelGDBLayer(GDBLayer_t* layer) { labelGDBLayer = layer; }
  // The label layer edited in mode 2; its primary layer becomes the label
  // GDB layer.
  void SetEditedLabelLayer(TYRNMapVectorLayer* layer);
  // In mode 2: 1 updates the selected labels' positions through the
  // joined view and their styles, or every label's when not only the
  // selection is labelled; 0 updates the selected labels in place.
  void SetUpdateStyle(int value) { updateStyle = value; }
  int GetUpdateStyle() const { return updateStyle; }
  GDBLayer_t* GetLabelGDBLayer() const { return labelGDBLayer; }

  // The same name in another letter case keeps the stored one and counts
  // as no change.
  void SetLabelAttribute(const char* field);
  const char* GetLabelAttribute() const { return labelAttribute; }
  // Null gives "Label_%d" with the label number.
  void SetLabelName(const char* name);
  // The number becomes n + 1 and the name its default again.
  void SetLabelNumber(int n);
  int GetLabelNumber() const { return labelNumber; }
  const char* GetLabelName();
  // -1 is stored without touching the changed flag.
  void SetSelectedOnly(int value);
  int GetSelectedOnly() const { return selectedOnly; }
  int IsChanged() const { return changed; }
  int IsProjectSaving() const { return projectSaving; }
  void SetChanged(int value) { changed = value; }

  // ---- the source layer and the label parameters ----
  // Another layer than the recorded one resets what was prepared for it.
  void SetOwnerLayer(TYRNMapVectorLayer* layer);
  TYRNMapVectorLayer* GetOwnerLayer() const { return sourceLayer; }
  // Takes over the holder's reference.
  void SetLabelRST(RSTAbstract* rst);
  TYRNMapVectorLayer* GetLabelMapLayer() const { return labelMapLayer; }
  // Replaces the parameter objects the source's geometry classes need;
  // 0 without a source or for a layer type above 6.
  int CreateParameterObjects();
  // 0 points, 1 lines, 2 areas; null when the source has none of them.
  LabelStyleDesc* GetParameters(int kind) const { return kind >= 0 && kind < 3 ? parameters[kind] : nullptr; }
  // Takes the new object: its values are copied into the present one
  // when they differ (or only the selection is labelled), and it goes.
  void SetParameters(int kind, LabelStyleDesc* given);

  // Builds (mode 1) or updates (mode 2) the label layer; 1, or 0 when the
  // preparation failed. Mode 0 does nothing.
  int Generate(int flag);
  // The four observers that keep the label layer in step with its source.
  void AttachLabelObservers(TYRNMapVectorLayer* labelLayer, TYRNMapVectorLayer* source);
  // Shows the field as the texts of a label layer of a table join, turned
  // by its "Label_Angle"; nothing for other layers or a null name.
  static void SetLabelTextField(const char* text, TYRNMapVectorLayer* labelLayer);

  // ---- LabelStyleOwner ----
  int GetLabelState() override { return mode; }
  RSTAbstract* GetLabelRST() override { return labelRST; }
  int ReadLabelNumber(const char* key, double* value) override;

  // ---- label segment metadata ----
  // The key's value on the label segment, or the default when there is no
  // label layer or no such key.
  double GetOffsetParameter(const char* key) const;
  int GetLinePosition() const;
  int GetLineAlignment() const;
  // Each write replaces an entry of the same key.
  void WriteLabelEntry(const char* key, const char* value) const;
  void WriteOffsets(const char* prefix, double x, double y) const;

 private:
  const char* FetchLabelEntry(const char* key) const;
  void MakeDefaultName();
  void ResetForOwner();
  void ReleaseLabelRST();
  void DropPrepared();
  GDBLayer_t* SourceGDBLayer();
  GDBLayer_t* GetOrMakeLabelGDBLayer();
  int Prepare();
  void PlaceLabels();
  void UpdateLabels();
  void CreateLabelMapLayer();
  void WriteLabelMetadata();
  void Finish();
  static void MapDestroyedCB(XOMEvent* event);
  static void MapDestroyedRenameCB(XOMEvent* event);
  static void PreSerializeCB(XOMEvent* event);
  static void FileManagerGoneCB(XOMEvent* event);

  int32_t selectedOnly = 0;
  int32_t changed = 0;
  int32_t mode = 0;
  int32_t updateStyle = 0;
  int32_t labelNumber = 0;
  int32_t labelSegment = -1;
  char* labelAttribute = nullptr;
  char* labelName = nullptr;
  GDBLayer_t* labelGDBLayer = nullptr;
  int32_t prepared = 0;
  GDBLayer_t* sourceGDBLayer = nullptr;
  TYRNMapVectorLayer* sourceLayer = nullptr;
  TYRNMapVectorLayer* labelMapLayer = nullptr;
  RSTAbstract* labelRST = nullptr;
  LabelStyleDesc* parameters[3] = {nullptr, nullptr, nullptr};
  LabelPlacerSet* placers = nullptr;
  LabelPlacer* writer = nullptr;
  LayerLabelJoin* copier = nullptr;
  TYRNLabelFileManager* fileManager = nullptr;
  int32_t projectSaving = 0;
  int32_t labelFileDeleted = 0;
};
