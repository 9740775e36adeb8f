// The files tree's items of one open data file: the file node, its type
// folders (rasters, vectors, bitmaps, ...) and one layer item per channel
// or segment. The node follows its file-manager entry: new segments join
// the tree as the file reports them, a file that goes takes its node
// along. Its pop-up menu saves, creates segments in, removes and deletes
// the file.
#pragma once

#include "cv/viewer/projectview.h"
#include "platform/export/zyqapi.h"

class FMGDBFile;
class FMLayerInfo;
class TYRNFile;
class TYRNLayer;
class TYRNTypesTI;
class WUXParent;
class XOMEvent;
struct GDBInfo_s;

class ZYQ_API TYRNFileNodeTI : public GenericItem {
 public:
  enum { kFolderSlots = 11 };
  TYRNFileNodeTI(TYRNProject* project, TYRNFileListTI* fileList, FMGDBFile* entry);
  ~TYRNFileNodeTI() override;
  const char* GetClassName() const override { return "TYRNFileNodeTI"; }
  int GetKind() const override { return 19; }
  void Detach() override;

  FMGDBFile* GetEntry() const { return entry; }
  TYRNFile* GetFile() const;
  int IsInRepresentationFiles() const { return inRepresentationFiles; }
  // 1 read-only ("r"), 2 update ("r+"), 0 without an entry.
  int GetOpenMode() const;

  // The folder of the entry's layer type, made at the first use; null for
  // other types, for the vectors of a style-table file and without a
  // project.
  TYRNTypesTI* GetTypeFolder(FMLayerInfo* layer);
  GenericItem* CreateLayerItem(TYRNProject* project, TYRNTypesTI* folder, FMLayerInfo* layer);
  GenericItem* AddLayerItem(FMLayerInfo* layer);
  GenericItem* AddLayerByNumber(TYRNLayer* layer);
  // The number of layer entries visited.
  int FillFromFile();
  TYRNTypesTI* GetFolderSlot(int slot) const { return folders[slot]; }

  virtual int IsModified();
  virtual void AddSaveItems(WUXParent* menu);
  virtual void Save();
  virtual void DiscardChanges();
  void AddFileItems(WUXParent* menu);

  // ---- the menu's commands ----
  // A new segment of the layer type (116, 101, 170 or 171) in the file.
  void NewSegment(int layerType);
  // The combined layer dialog on a new combined layer of the file; a
  // format that cannot create layers is warned about.
  void NewCombinedLayer();
  // Takes the file out of the project; a modified file is asked about
  // first, and Cancel keeps it. 1 when it was removed.
  int RemoveFile();
  // Deletes the file from disk once the user agrees; a file that map
  // layers or windows still show is refused. 1 when it was deleted.
  int DeleteFile();

  void BuildPopupMenu() override;
  // The menu built last, or null.
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
  void ActionWhenDoubleClicked() override;
  int CompareItems(YXTTreeItem* other) override;

 private:
  static void EntryCB(XOMEvent* event);
  static void FolderGoneCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  GDBInfo_s* DriverRecord() const;
  void SetNewSensitivity(WUXParent* submenu, WUXElement* newItem);

  FMGDBFile* entry = nullptr;
  int inRepresentationFiles = 0;
  TYRNTypesTI* folders[kFolderSlots] = {};
};

// A folder of one group of layer types under a file node.
class ZYQ_API TYRNTypesTI : public GenericItem {
 public:
  // The folder of the slot (0 to 10, the file node's order).
  TYRNTypesTI(TYRNFileNodeTI* node, TYRNProject* project, int slot);
  const char* GetClassName() const override;
  int GetKind() const override;
  int GetSlot() const { return slot; }
  int CompareItems(YXTTreeItem* other) override;

 private:
  int slot;
};

class ZYQ_API TYRNLanthryLayerTI : public GenericItem {
 public:
  TYRNLanthryLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer, const char* icon);
  ~TYRNLanthryLayerTI() override;
  const char* GetClassName() const override { return "TYRNLanthryLayerTI"; }
  int GetKind() const override { return 17; }
  void Detach() override;

  FMLayerInfo* GetEntry() const { return entry; }
  virtual TYRNLayer* GetLayer() const;
  int GetLayerType() const;
  int GetLayerNumber() const;
  FMGDBFile* GetFileEntry() const;
  int GetOpenMode() const;
  int IsReadOnly() const { return GetOpenMode() == 1; }
  int IsLayerModified() const;

  const char* GetEditText() override;
  void ActionWhenNameChanged() override;
  void ActionWhenDoubleClicked() override;
  int CompareItems(YXTTreeItem* other) override;

 protected:
  void MarkLocked();

 private:
  static void EntryCB(XOMEvent* event);
  FMLayerInfo* entry = nullptr;
};

class ZYQ_API TYRNImageLayerTI : public TYRNLanthryLayerTI {
 public:
  TYRNImageLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer);
  ~TYRNImageLayerTI() override;
  const char* GetClassName() const override { return "TYRNImageLayerTI"; }
  int GetKind() const override { return 1; }
  void Detach() override;

 private:
  static void ChangedCB(XOMEvent* event);
  TYRNLayer* watched = nullptr;
};

class ZYQ_API TYRNVectorLayerTI : public TYRNLanthryLayerTI {
 public:
  TYRNVectorLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer);
  ~TYRNVectorLayerTI() override;
  const char* GetClassName() const override { return "TYRNVectorLayerTI"; }
  void Detach() override;
  // The type icon after the segment's vector layer type.
  void UpdateIcon();
  void BuildPopupMenu() override;
  // "Edit Combined Layers...", sensitive on a combined layer only.
  void AddCombinedLayerItem(WUXParent* menu);
  // The combined layer dialog on this combined layer.
  void EditCombinedLayers();

 private:
  static void MetaDataCB(XOMEvent* event);
  static void EditCombinedCB(XOMEvent* event);
  TYRNLayer* watched = nullptr;
};

// The layer items that add nothing but their class and icon.
class ZYQ_API TYRNPlainLayerTI : public TYRNLanthryLayerTI {
 public:
  TYRNPlainLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer, const char* className,
                   const char* icon)
      : TYRNLanthryLayerTI(project, folder, layer, icon), className(className) {}
  const char* GetClassName() const override { return className; }

 private:
  const char* className;
};

// Fills the project view's file-item seam with the file nodes.
ZYQ_API void TYRNInstallFileTreeItems();
