// The files tree's items of one open data file: the file node, its type
// folders (rasters, vectors, bitmaps, ...) and one layer item per channel
// or segment. The node follows its file-manager entry: new segments join
// the tree as the file reports them, a file that goes takes its node
// along. Its pop-up menu saves, creates segments in, removes and deletes
// the file. The folders' and layers' pop-ups save, view and delete the
// layers, one or a selection at a time.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cv/viewer/projectview.h"
#include "platform/export/zyqapi.h"

class FMGDBFile;
class FMLayerInfo;
class TYRNLanthryLayerTI;
class TYRNMapLayer;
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

// The layers one deletion takes, by channel or segment number, ascending;
// a number is entered once.
using TYRNDeletionSet = std::map<int, TYRNLayer*>;

// A folder of one group of layer types under a file node.
class ZYQ_API TYRNTypesTI : public GenericItem {
 public:
  // The folder of the slot (0 to 10, the file node's order).
  TYRNTypesTI(TYRNFileNodeTI* node, TYRNProject* project, int slot);
  const char* GetClassName() const override;
  int GetKind() const override;
  int GetSlot() const { return slot; }
  int CompareItems(YXTTreeItem* other) override;

  // The pop-up of several selected layers: save, delete and view.
  void BuildMultiSelectionPopupMenu() override;
  virtual void AddViewItem(WUXParent* menu);

  // ---- the menu's commands, on the tree's selection ----
  // The selected layer items, in the order they were selected.
  std::vector<TYRNLanthryLayerTI*> SelectedLayerItems() const;
  // Each selected layer is written, once, in selection order.
  void SaveSelected();
  void ViewSelected();
  // Asks once for all the selected layers that can be deleted (and the
  // layers of their topologies), then deletes them. The number of layers
  // deleted.
  int DeleteSelected();
  // The deletable layers of the items; a number already entered stays
  // with the first item that had it.
  static void CollectSelectedLayers(const std::vector<TYRNLanthryLayerTI*>& items, TYRNDeletionSet* set);
  // The layers the topologies of the set's vector layers bind to them,
  // those not in the set already.
  static void CollectLinkedTopoLayers(const TYRNDeletionSet& set, TYRNDeletionSet* linked);
  // "3, 5, 12": eleven numbers at most, then "...".
  static std::string FormatLayerNumbers(const TYRNDeletionSet& set);

 protected:
  void RunCommand(int command) override;

 private:
  int slot;
};

// The rasters' folder: its selection may also be seen in grey, in pseudo
// colours or, three channels at once, as one RGB layer.
class ZYQ_API TYRNChannelsTI : public TYRNTypesTI {
 public:
  TYRNChannelsTI(TYRNFileNodeTI* node, TYRNProject* project) : TYRNTypesTI(node, project, 0) {}
  void AddViewItem(WUXParent* menu) override;
  // 1: pseudo-colour, 0: grey, for every selected channel in order.
  void ViewSelectedAs(int pseudocolour);
  // The first three selected channels as red, green and blue.
  void ViewAsRGB();

 protected:
  void RunCommand(int command) override;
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

  // ---- the pop-up ----
  // "StandardDefaultPopupMenu": save and delete, then the properties.
  void BuildPopupMenu() override;
  // "Save" (greyed while the layer holds no change) and "Delete", both
  // greyed on a read-only file.
  void AddSaveDeleteItems(WUXParent* menu);
  // "Export (Save As)": the file utilities' transfer and export on the
  // layer's file.
  void AddExportMenu(WUXParent* menu);

  // ---- the commands ----
  // The layer in a map of the project's viewer.
  void AddToMap();
  void ShowAsPseudocolour();
  void ShowAsGreyscale();
  // Whether the file's format lets the layer go.
  int IsDeletable() const;
  // Whether the layer feeds the current classification session.
  int IsInActiveSession() const;
  // Deletes the layer from its file (and the other layers of its
  // topology); -1 asks first. 1 when deleted, 0 when refused or
  // cancelled. The item itself is gone once the layer went.
  int DeleteLayer(int number);
  // Enters the layer and, for a topological vector layer outside the
  // session, the layers its topology binds to it; the text naming those
  // ("'a' and 'b'"), empty when none.
  static std::string CollectLinkedTopoLayers(TYRNLayer* layer, TYRNDeletionSet* set);

 protected:
  void MarkLocked();
  void RunCommand(int command) override;
  // Deletes the item's layer; an emptied folder goes too.
  void DeleteFromMenu();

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
  // "ImageLayerPopupMenu".
  void BuildPopupMenu() override;
  // "View": as grey levels or in pseudo colours.
  void AddViewMenu(WUXParent* menu);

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
  // "VectorLayerPopupMenu".
  void BuildPopupMenu() override;
  // The combined-layer dialog of the segment.
  void EditCombinedLayers(WUXParent* parent);

 protected:
  void RunCommand(int command) override;

 private:
  static void MetaDataCB(XOMEvent* event);
  TYRNLayer* watched = nullptr;
};

// The layer items that add nothing but their class and icon.
class ZYQ_API TYRNPlainLayerTI : public TYRNLanthryLayerTI {
 public:
  TYRNPlainLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer, const char* className,
                   const char* icon)
      : TYRNLanthryLayerTI(project, folder, layer, icon), className(className) {}
  const char* GetClassName() const override { return className; }
  // The menu of the item's class: bitmaps add "View", the segments that
  // have a viewer of their own add theirs, most add the export.
  void BuildPopupMenu() override;

 private:
  const char* className;
};

// What the layer items' menus open of pieces built elsewhere. A null entry
// greys its menu item.
struct TYRNLayerItemHooks {
  // The combined-layer dialog under the parent on the file's vector
  // segment, with a vector map layer of it: the dialog's own to destroy
  // when owned is 1, an open spreadsheet's (to leave alone) when 0.
  void (*editCombinedLayers)(WUXParent* parent, FILE* file, int segment, TYRNMapLayer* layer, int owned);
  // The viewer of a segment that has no map presentation (ground control
  // points, signatures, orbits, texts, arrays).
  void (*viewSegment)(WUXParent* parent, TYRNLayer* layer);
};
// Answers the table installed before (null when none); null installs the
// program's own (the combined-layer dialog, no segment viewer).
ZYQ_API const TYRNLayerItemHooks* TYRNSetLayerItemHooks(const TYRNLayerItemHooks* hooks);

// Whether a vector layer is a plain table: it has no GDB layer, or one of
// the table type (7).
ZYQ_API int IsTableLayer(TYRNLayer* layer);
// Writes what the driver holds of the file when it keeps a write cache;
// errors are cleared.
ZYQ_API void FBFileSync(FILE* file);
// Deletes the listed channels of a file in one call behind a progress
// counter with the title; answers the driver's result (0 after an error,
// which is cleared).
ZYQ_API int FBDeleteChannels(WUXParent* parent, const char* title, FILE* file, const std::vector<int>& numbers);

// Fills the project view's file-item seam with the file nodes.
ZYQ_API void TYRNInstallFileTreeItems();
