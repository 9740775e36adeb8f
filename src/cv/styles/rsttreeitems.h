// The tree every representation-code picker shows: a style table, its
// groups and the codes of each group, kept up to date by the table's
// change events, and the builder that fills a tree with a map's tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class RSTAbstract;
class TYRNMap;
class TYRNMapLayer;

enum RSTItemKind : int32_t { RSTItemRST = 0, RSTItemGroup = 1, RSTItemREPCode = 2, RSTItemPart = 3 };

// What the user picked, for the panels; the key and the table are borrowed.
struct RSTItemInfo {
  int32_t kind;
  int32_t groupId;
  int32_t repCode;
  const char* key;
  int32_t partIndex;
  RSTAbstract* rst;
};

class ZYQ_API RSTGenericItem : public YXTTreeItem {
 public:
  RSTGenericItem(YXTTree* tree, const char* text, RSTAbstract* rst, int kind, int displayMode, int filter);
  RSTGenericItem(YXTTreeItem* parent, const char* text, RSTAbstract* rst, int kind, int displayMode, int filter);
  ~RSTGenericItem() override;
  const char* GetClassName() const override { return "RSTGenericItem"; }

  int GetKind() const { return kind; }
  int GetGroupId() const { return groupId; }
  int GetREPCode() const { return repCode; }
  const char* GetKey() const { return hasKey ? key.c_str() : nullptr; }
  RSTAbstract* GetRST() const { return rst; }
  int CompareItems(YXTTreeItem* other) override;

 protected:
  // 1 when the style of the key passes the primitive filter.
  int PassesFilter(const char* key) const;
  // The parent re-sorts and the item is drawn again.
  void Resort();
  void Watch(int code, XOMEventCallback callback);
  static void RSTDestroyedCB(XOMEvent* event);

  int kind;
  int groupId = -1;
  int repCode = -1;
  std::string key;
  int hasKey = 0;
  int partIndex = -1;
  RSTAbstract* rst;
  int displayMode;
  int filter;
};

class ZYQ_API RSTRSTItem : public RSTGenericItem {
 public:
  RSTRSTItem(YXTTree* tree, RSTAbstract* rst, const char* text, int displayMode, int filter);
  RSTRSTItem(YXTTreeItem* parent, RSTAbstract* rst, const char* text, int displayMode, int filter);
  const char* GetClassName() const override { return "RSTRSTItem"; }

 private:
  void Fill();
  void AddGroup(int id);
  static void GroupAddedCB(XOMEvent* event);
  static void NameChangedCB(XOMEvent* event);
};

class ZYQ_API RSTGroupItem : public RSTGenericItem {
 public:
  RSTGroupItem(YXTTreeItem* parent, RSTAbstract* rst, int groupId, int displayMode, int filter);
  const char* GetClassName() const override { return "RSTGroupItem"; }
  int GetCodeCount() const { return codes; }

 private:
  void Fill();
  void Retext(const char* name);
  int HasChildWithKey(const char* key) const;
  void AddCode(const char* key);
  static void CodeAddedCB(XOMEvent* event);
  static void GroupDeletedCB(XOMEvent* event);
  static void GroupIdCB(XOMEvent* event);
  static void GroupDescCB(XOMEvent* event);
  static void StyleModifiedCB(XOMEvent* event);
  int codes = 0;
};

class ZYQ_API RSTREPCodeItem : public RSTGenericItem {
 public:
  RSTREPCodeItem(YXTTreeItem* parent, RSTAbstract* rst, int repCode, const char* key, int displayMode, int filter);
  const char* GetClassName() const override { return "RSTGroupItem"; }

 private:
  void Retext(const char* description);
  static void CodeDeletedCB(XOMEvent* event);
  static void StyleModifiedCB(XOMEvent* event);
  static void KeyChangedCB(XOMEvent* event);
  static void DescChangedCB(XOMEvent* event);
};

class ZYQ_API RSTGroupPartItem : public RSTGenericItem {
 public:
  RSTGroupPartItem(YXTTreeItem* parent, RSTAbstract* rst, int partIndex);
  const char* GetClassName() const override { return "RSTGroupPartItem"; }
};

// The record of any item of the family, or null without an output.
ZYQ_API RSTItemInfo* GetItemInfo(YXTTreeItem* item, RSTItemInfo* info);

// Fills the tree with a root "RST" and one item per table of the map that
// the user sees or that classifies; on request also one per shown image
// or vector layer, for a table of styles generated from that layer.
class ZYQ_API RSTMapRSTTree {
 public:
  RSTMapRSTTree(TYRNMap* map, YXTTree* tree, int filter);
  RSTMapRSTTree(TYRNMap* map, YXTTree* tree, int filter, int addImageLayers, int addVectorLayers);
  // Releases the tables it generated.
  ~RSTMapRSTTree();
  RSTMapRSTTree(const RSTMapRSTTree&) = delete;
  RSTMapRSTTree& operator=(const RSTMapRSTTree&) = delete;

  // Adds an item for a new table of the styles generated from a
  // pseudo-colour, thematic, bitmap or vector layer (kind and mode as the
  // style factory takes them); nothing for other layers or when no style
  // could be made.
  void AddLayer(TYRNMapLayer* layer, int kind, int mode);
  int GetItemCount() const { return items; }
  int GetGeneratedCount() const { return static_cast<int>(generated.size()); }

 private:
  TYRNMap* map;
  YXTTree* tree;
  int filter;
  int items = 0;
  YXTTreeItem* root = nullptr;
  std::vector<RSTAbstract*> generated;
};

// Fills the tree with a root "RST" and one item per style table that the
// vector layers of the layer's area use, each table once.
class ZYQ_API RSTAreaRSTTree {
 public:
  RSTAreaRSTTree(TYRNMapLayer* layer, YXTTree* tree, int filter);
  int GetItemCount() const { return items; }

 private:
  TYRNMap* map = nullptr;
  TYRNMapLayer* layer;
  YXTTree* tree;
  int filter;
  int items = 0;
};
