// What an element tab remembers for one of its style widgets: the
// representation code and style table chosen, beside those the widget
// started from, so that Apply writes only the styles the user changed.
#pragma once

#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class XOMEvent;

class ZYQ_API SRDRepCodeRSTItem : public TYRNObject {
 public:
  // A child of the tab; the first code and table are also the originals.
  SRDRepCodeRSTItem(TYRNObject* parent, const char* code, RSTAbstract* styleTable);
  ~SRDRepCodeRSTItem() override;
  const char* GetClassName() const override { return "SRDRepCodeRSTItem"; }
  void DestroyRespond() override;

  // Codes are compared without case: a key typed in other letters is the
  // same style. A null code leaves the item unmodified and without code.
  void SetCode(const char* code);
  void SetStyleTable(RSTAbstract* styleTable);
  // The table first, so that the code is judged against the new table.
  void Update(const char* code, RSTAbstract* styleTable) {
    SetStyleTable(styleTable);
    SetCode(code);
  }

  // The style table's identifier, -1 without one.
  int GetStyleTableId() const;
  // The code's number in the table, -1 without code or table.
  int GetRepCodeNumber() const;
  const char* GetCode() const { return hasCode ? code.c_str() : nullptr; }
  const char* GetOriginalCode() const { return hasOriginal ? original.c_str() : nullptr; }
  RSTAbstract* GetStyleTable() const { return table; }
  RSTAbstract* GetOriginalStyleTable() const { return originalTable; }
  int IsModified() const { return modified; }
  int IsStyleTableChanged() const { return tableChanged; }

 private:
  void Follow(RSTAbstract* object);
  void Unfollow(RSTAbstract* object);
  static void TableGoneCB(XOMEvent* event);

  std::string code;
  std::string original;
  bool hasCode = false;
  bool hasOriginal = false;
  RSTAbstract* table = nullptr;
  RSTAbstract* originalTable = nullptr;
  int modified = 0;
  int tableChanged = 0;
};
