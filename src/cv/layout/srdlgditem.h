// The editable parts of a legend. The editor never changes a live part: it
// asks for a clone, changes that, records on the live part what happened
// to it (created, deleted, moved, modified) and at the end applies or
// cancels every change at once. Rows (sections and items) also hold a
// place in their container's row list; a legend item draws one symbol in
// a style copied from an original style table, with its description.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class RSTAbstract;
class SRDInfoCont;
class SRDSection;
class TYRNMapArea;
class TYRNMapVectorLayer;
class XOMEvent;

// A pointer to another object that becomes null when that object is
// destroyed; the owner's gone function, when given, runs after it.
class SRDFollowed {
 public:
  SRDFollowed(XOMEvObject* owner, void (*gone)(XOMEvObject* owner) = nullptr) : owner(owner), gone(gone) {}
  ~SRDFollowed() { Set(nullptr); }
  SRDFollowed(const SRDFollowed&) = delete;
  SRDFollowed& operator=(const SRDFollowed&) = delete;
  void Set(XOMEvObject* target);
  XOMEvObject* Get() const { return target; }

 private:
  static void GoneCB(XOMEvent* event);
  XOMEvObject* owner;
  void (*gone)(XOMEvObject* owner);
  XOMEvObject* target = nullptr;
};

// Lengths of the legend's parts: value in the named unit as a length of
// the generation area's layer (ground units at the area's scale); 0 when
// the unit cannot be converted.
ZYQ_API int SRDLegendLength(TYRNMapArea* area, const char* units, double value, double* out);
// The box of a text in a style of the table as the layer would set it: the
// style's size high per line, 0.6 of it wide per character; with a width
// of the text (layer units, > 0) the text breaks into lines of it.
ZYQ_API void SRDLegendTextBox(RSTAbstract* rst, TYRNMapArea* area, const char* key, const char* text, double widthLimit,
                              double* width, double* height);
// A shape of a generation layer, written straight into its data: shapes
// the element makes itself take none of the map layer's editing (end
// snapping looks through the whole layer for each shape). The id or -1; a
// null key takes the layer's drawing code.
ZYQ_API int SRDAddGeneratedShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices, const char* key);
ZYQ_API void SRDMoveGeneratedShape(TYRNMapVectorLayer* layer, int id, int count, const GDBVertex* vertices);
// The translated "@@Millimeters", and a unit name as the legend keeps it:
// a ground or paper unit, else millimetres.
ZYQ_API const char* SRDMillimeters();
ZYQ_API std::string SRDValidLegendUnit(const char* name);

class ZYQ_API SRDCloneItem : public TYRNObject {
 public:
  enum { kNoChange = 0, kCreated = 1, kDeleted = 2, kMoved = 3, kModified = 4, kMovedModified = 5 };

  SRDCloneItem(TYRNObject* parent, const char* name, int isClone);
  ~SRDCloneItem() override;
  const char* GetClassName() const override { return "SRDCloneItem"; }
  void DestroyRespond() override;

  virtual void SetValuesFromClone(SRDCloneItem* source);
  virtual SRDCloneItem* Clone() = 0;
  virtual RSTAbstract* GetRST() const = 0;
  virtual void SetRSTAndKey(RSTAbstract* table, const char* key);
  using TYRNObject::Deserialize;
  using TYRNObject::Serialize;
  virtual int Serialize(PTNSubTree* tree, const char* keyName) const;
  virtual int Deserialize(const PTNSubTree* tree, const char* keyName);

  void SetChangeState(int kind, TYRNObject* parent = nullptr);
  int GetChangeState() const { return changeState; }
  TYRNObject* GetNewParent() const;
  void ApplyAllChanges();
  void CancelAllChanges();
  void SetClone(SRDCloneItem* clone);
  SRDCloneItem* GetClone() const;
  int IsClone() const { return isClone; }
  const std::string& GetKey() const { return key; }
  void SetKey(const char* value) { key = value ? value : ""; }
  RSTAbstract* GetStyleTable() const;
  // The container the part belongs to (through its section for parts of
  // a section).
  virtual SRDInfoCont* GetInfoCont() const;
  // Marks the container changed and in need of regeneration.
  void MarkContainer(int regenerate = 1) const;

 protected:
  // The clone made by the kind's copy constructor, marked as one.
  SRDCloneItem* AttachNewClone(SRDCloneItem* made);
  void DropClone();
  void UseTable(RSTAbstract* table);
  // Traces the source chosen by SetValuesFromClone; null when none.
  SRDCloneItem* ChooseSource(SRDCloneItem* source);
  // A setter's test: a clone stores any value (recording a modification),
  // a live part only one that differs.
  int StoresValue(int differs);
  // Takes the source's table and key: a clone refers to them, a live part
  // copies the style into its own key.
  void TakeStyleOf(SRDCloneItem* source);
  // The first step of a part's SetRSTAndKey: a clone refers to the table
  // and key (0); a live part gets its own table (1) unless there is
  // nothing to copy (0).
  int CopiesStyle(RSTAbstract* table, const char* key, RSTAbstract** own);
  int32_t isClone = 0;

 private:
  static void TableGoneCB(XOMEvObject* owner);
  SRDCloneItem* clone = nullptr;
  // The live part a clone was made from, so that it can forget the clone
  // that goes first.
  SRDCloneItem* original = nullptr;
  int32_t changeState = 0;
  SRDFollowed newParent{this};
  SRDFollowed table{this, TableGoneCB};
  std::string key;
};

class ZYQ_API SRDRowItem : public SRDCloneItem {
 public:
  SRDRowItem(TYRNObject* parent, const char* name, SRDInfoCont* container);
  SRDRowItem(TYRNObject* parent, const char* name, SRDRowItem* source, int isClone);
  const char* GetClassName() const override { return "SRDRowItem"; }
  void DestroyRespond() override;

  virtual int IsSection() const = 0;
  virtual int CreateObjectShapes(TYRNMapVectorLayer* layer, GDBVertex* position, double width, double* height,
                                 int alignOnTop) = 0;
  SRDInfoCont* GetInfoCont() const override { return container; }
  void SetInfoCont(SRDInfoCont* value) {
    if (value) container = value;
  }
  void ForgetInfoCont() { container = nullptr; }
  void SetRowIndex(int index);
  int GetRowIndex() const { return rowIndex; }
  // The row list's own renumbering.
  void StoreRowIndex(int index) { rowIndex = index; }
  int Serialize(PTNSubTree* tree, const char* keyName) const override;
  int Deserialize(const PTNSubTree* tree, const char* keyName) override;
  // The section this row hangs under, or null.
  SRDSection* GetParentSection() const;

 private:
  SRDInfoCont* container = nullptr;
  int32_t rowIndex = -1;
};

class ZYQ_API SRDGenItem : public SRDRowItem {
 public:
  SRDGenItem(TYRNObject* parent, const char* name, SRDInfoCont* container);
  SRDGenItem(TYRNObject* parent, const char* name, SRDGenItem* source, int isClone);
  const char* GetClassName() const override { return "SRDGenItem"; }
  SRDCloneItem* Clone() override;
  RSTAbstract* GetRST() const override;
  int IsSection() const override { return 0; }
  int CreateObjectShapes(TYRNMapVectorLayer*, GDBVertex*, double, double*, int) override { return 0; }
  int CreateDelimiterShapes(TYRNMapVectorLayer* layer, const GDBVertex& position, double width, int* shape);
  static void ShiftShape(TYRNMapVectorLayer* layer, int shape, double distance, int axis);
};

class ZYQ_API SRDLegendItem : public SRDGenItem {
 public:
  SRDLegendItem(TYRNObject* parent, const char* name, SRDInfoCont* container, RSTAbstract* originalRST,
                const char* originalKey);
  SRDLegendItem(TYRNObject* parent, const char* name, SRDLegendItem* source, int isClone);
  const char* GetClassName() const override { return "SRDLegendItem"; }
  void DestroyRespond() override;
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  using SRDCloneItem::Deserialize;
  using SRDCloneItem::Serialize;
  SRDCloneItem* Clone() override;
  void SetValuesFromClone(SRDCloneItem* source) override;
  int CreateObjectShapes(TYRNMapVectorLayer* layer, GDBVertex* position, double width, double* height,
                         int alignOnTop) override;

  void SetDescription(const char* text);
  void SetOriginalKey(const char* key);
  void SetOriginalRST(RSTAbstract* table);
  const std::string& GetDescription() const { return description; }
  const std::string& GetOriginalKeyRef() const { return originalKey; }
  RSTAbstract* GetOriginalRST() const;
  const std::string& GetOwnJustifiedKey() const { return ownJustifiedKey; }
  // The editor's texts.
  std::string GetOriginalRSTName() const;
  std::string GetOriginalGroupName() const;
  std::string GetOriginalKey() const;
  std::string GetOriginalDescription() const;
  int OverwriteExistingREPStyle();
  int CreateSymbol(TYRNMapVectorLayer* layer, const GDBVertex& position, RSTAbstract* rst, const char* key,
                   int alignOnTop, double* width, double* height, int* shape, int* frame);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  // The item's own justified style at the width (layer units); the key.
  std::string MakeFittedTextStyle(double width);
  static void OriginalEventCB(XOMEvent* event);
  void MakeKey();

  std::string description;
  SRDFollowed originalRST{this};
  std::string originalKey;
  std::string ownJustifiedKey;
};
