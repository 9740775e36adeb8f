// The trees of the port tab while a project is open: under each input port
// the project's maps (areas, layers and the named channels or tables of a
// layer) and its open files with their layers of the port's kind, ticked
// to become the port's input; under each output port a Viewer item and the
// name of a new file. The items follow the project: they appear, rename
// and go with what they stand for.
#pragma once

#include <cstdio>
#include <string>

#include "wux/yxt/yxttree.h"

class FMFileManager;
class FMGDBFile;
class FMLayerInfo;
class MMCPPort;
class TYRNLayer;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNMapLayerPort;
class TYRNObject;
class TYRNProject;
class WUXPopupItem;

// One port: the entry it edits. An input port follows the project's new
// maps.
class MCPPortTI : public YXTTreeItem {
 public:
  MCPPortTI(YXTTreeItem* parent, const char* text, MMCPPort* entry, TYRNProject* project = nullptr);
  ~MCPPortTI() override;
  const char* GetClassName() const override { return "MCPPortTI"; }
  MMCPPort* GetEntry() const { return entry_; }
  // The item of the map, made (after the map items already there) with
  // its areas and layers unless one stands for it already.
  void AddMap(TYRNMap* map);

 private:
  static void MapOpenedCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  MMCPPort* entry_;
  TYRNProject* project_;
};

// What sits under a port; the kind tells which.
class MCPPortChildTI : public YXTTreeItem {
 public:
  MCPPortChildTI(YXTTreeItem* parent, const char* text, int kind, int checkBox);
  const char* GetClassName() const override { return "MCPPortChildTI"; }
  int GetKind() const { return kind_; }
  // Items that can be ticked as the port's input.
  virtual int IsSelectable() const { return 0; }
  // The row's icon, by its image name ("tl_map.bmp"); empty for none.
  void SetIcon(const char* name);
  const char* GetIconName() const { return icon_.c_str(); }
  // The port item above.
  MCPPortTI* GetPortItem() const;
  MMCPPort* GetEntry() const;

 private:
  int kind_;
  std::string icon_;
};

// An item that can be ticked as the port's input.
class MCPPortSelectableChildTI : public MCPPortChildTI {
 public:
  using MCPPortChildTI::MCPPortChildTI;
  int IsSelectable() const override { return 1; }
  const char* GetClassName() const override { return "MCPPortSelectableChildTI"; }
  virtual FILE* GetFile() const = 0;
  virtual const char* GetFileName() const = 0;
  virtual int GetLayerType() const = 0;
  virtual int GetLayerNumber() const = 0;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  // The layer was renumbered: a ticked item puts its new number in the
  // entry's list in place of the old one.
  void FollowLayerNumber();

 private:
  // The layer number the tick gave the port, 0 until ticked.
  int cachedNumber_ = 0;
};

// An open file of the project, and one of its layers.
class MCPFileTI : public MCPPortChildTI {
 public:
  MCPFileTI(YXTTreeItem* parent, FMGDBFile* file);
  ~MCPFileTI() override;
  const char* GetClassName() const override { return "MCPFileTI"; }
  FMGDBFile* GetFileEntry() const { return file_; }
  int CompareItems(YXTTreeItem* other) override;
  // Items for the file's layers of the port's kind not listed yet.
  void AddLayers(int portType);

 private:
  static void GoneCB(XOMEvent* event);
  static void LayerAddedCB(XOMEvent* event);
  FMGDBFile* file_;
};

class MCPFileLayerTI : public MCPPortSelectableChildTI {
 public:
  MCPFileLayerTI(YXTTreeItem* parent, FMLayerInfo* layer);
  ~MCPFileLayerTI() override;
  const char* GetClassName() const override { return "MCPFileLayerTI"; }
  FILE* GetFile() const override;
  const char* GetFileName() const override;
  int GetLayerType() const override;
  int GetLayerNumber() const override;
  FMLayerInfo* GetLayerInfo() const { return layer_; }

 private:
  static void GoneCB(XOMEvent* event);
  static void ChangedCB(XOMEvent* event);
  FMLayerInfo* layer_;
};

// The "Files" item of a port: the project's open files, more as they open.
class MCPFilesTI : public MCPPortChildTI {
 public:
  MCPFilesTI(YXTTreeItem* parent, FMFileManager* manager);
  ~MCPFilesTI() override;
  const char* GetClassName() const override { return "MCPFilesTI"; }
  void AddFile(FMGDBFile* file);

 private:
  static void FileAddedCB(XOMEvent* event);
  static void ManagerGoneCB(XOMEvent* event);
  FMFileManager* manager_;
};

// An item standing for an object of the project's maps: it watches the
// object's destroy event and goes with it, unticking (with notice) what
// was ticked below it.
class MCPMapObjectTI : public MCPPortChildTI {
 public:
  MCPMapObjectTI(YXTTreeItem* parent, const char* text, int kind, TYRNObject* object);
  ~MCPMapObjectTI() override;
  const char* GetClassName() const override { return "MCPMapObjectTI"; }
  TYRNObject* GetObject() const { return object_; }
  // The project object went.
  void Gone();

 protected:
  // Watches the code on the object itself.
  void Follow(int code, void (*callback)(XOMEvent*));

 private:
  static void DestroyedCB(XOMEvent* event);
  TYRNObject* object_;
};

// A map of the project, one of its areas, and a layer of an area that
// shows several named channels (an RGB layer).
class MCPMapTI : public MCPMapObjectTI {
 public:
  MCPMapTI(YXTTreeItem* parent, TYRNMap* map);
  const char* GetClassName() const override { return "MCPMapTI"; }
  TYRNMap* GetMap() const;
  void AddArea(TYRNMapArea* area);
  void Populate();

 private:
  static void NameCB(XOMEvent* event);
  static void AreaAddedCB(XOMEvent* event);
  static void ReorderedCB(XOMEvent* event);
};

class MCPMapAreaTI : public MCPMapObjectTI {
 public:
  MCPMapAreaTI(YXTTreeItem* parent, TYRNMapArea* area);
  const char* GetClassName() const override { return "MCPMapAreaTI"; }
  TYRNMapArea* GetArea() const;
  // The items of the layer by the port's kind, at the front.
  void AddLayer(TYRNMapLayer* layer);
  void Populate();

 private:
  static void NameCB(XOMEvent* event);
  static void LayerAddedCB(XOMEvent* event);
  static void ReorderedCB(XOMEvent* event);
};

class MCPMapLayerTI : public MCPMapObjectTI {
 public:
  MCPMapLayerTI(YXTTreeItem* parent, TYRNMapLayer* layer, const char* icon);
  const char* GetClassName() const override { return "MCPMapLayerTI"; }

 private:
  static void NameCB(XOMEvent* event);
};

// A named port of a map layer ("RedImage", "GreenImage", ...): ticked, the
// layer bound to it becomes the port's input.
class MCPMapLayerPortTI : public MCPPortSelectableChildTI {
 public:
  MCPMapLayerPortTI(YXTTreeItem* parent, TYRNMapLayer* layer, const char* portName, const char* label,
                    const char* icon);
  ~MCPMapLayerPortTI() override;
  const char* GetClassName() const override { return "MCPMapLayerPortTI"; }
  const char* GetPortName() const { return portName_.c_str(); }
  TYRNMapLayer* GetMapLayer() const { return layer_; }
  FILE* GetFile() const override;
  const char* GetFileName() const override;
  int GetLayerType() const override;
  int GetLayerNumber() const override;
  // "%s : %s" with the bound layer's short file path and description, else
  // the label given (the map layer's name).
  void Relabel();

 private:
  TYRNLayer* Bound() const;
  void Forget();
  static void ChangedCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  TYRNMapLayer* layer_;
  TYRNMapLayerPort* port_ = nullptr;
  std::string portName_, label_;
};

// A map, area or file item is shown only while one of its own items is;
// recomputed from the item upwards.
void MUpdatePortTreeDisplayability(YXTTreeItem* item);

// The output side: the new file's name (editable) and the viewer choice.
class MCPNewFileTI : public MCPPortChildTI {
 public:
  MCPNewFileTI(YXTTreeItem* parent, const char* text);
  const char* GetClassName() const override { return "MCPNewFileTI"; }
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void ActionWhenNameChanged() override;
  // "NewFilePopupMenu" with "Popup1", which browses for the file.
  void BuildPopupMenu() override;
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }
  // The text with "zyq" for a missing extension, in the user's folder
  // when it names no folder.
  std::string GetNormalisedText() const;

 private:
  static void BrowseCB(XOMEvent* event);
  static void ChosenCB(const char* path, XOMEvObject* item);
};

class MCPViewerTI : public MCPPortChildTI {
 public:
  explicit MCPViewerTI(YXTTreeItem* parent);
  const char* GetClassName() const override { return "MCPViewerTI"; }
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
};
