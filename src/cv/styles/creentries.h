// The model of the representation editor: entries standing for a layer's
// style tables, their groups and linked symbol files; the record behind a
// row of styles; the operations that make a new style or group; and the
// events through which entries, tabs and the editor hear of changes.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class CRERSTContentTab;
struct TKVLutEntry_t;
struct TKVLutGroup_t;

// The record behind one row of the editor's table. The LUT entry is a
// cache: editing a key replaces it, so users look it up again from the
// table and the code.
struct CREStyleRow {
  RSTAbstract* rst = nullptr;
  int repCode = -1;
  int count = 0;
  TKVLutEntry_t* lutEntry = nullptr;
};

// ---- events ----

// Base of the events that carry a row; the row lives as long as the last
// copy of the event (no receiver keeps it).
class ZYQ_API CREEntryEvent : public XOMEvent {
 public:
  CREStyleRow* GetRow() const { return row.get(); }
  const std::shared_ptr<CREStyleRow>& GetSharedRow() const { return row; }

 protected:
  CREEntryEvent(XOMEvObject* source, std::shared_ptr<CREStyleRow> row) : XOMEvent(source), row(std::move(row)) {}
  CREEntryEvent(const CREEntryEvent&) = default;
  CREEntryEvent& operator=(const CREEntryEvent&) = default;

 private:
  std::shared_ptr<CREStyleRow> row;
};

#define CRE_ENTRY_EVENT(Name, CodeValue)                                                     \
  class ZYQ_API Name : public CREEntryEvent {                                                \
   public:                                                                                   \
    enum { Code = CodeValue };                                                               \
    explicit Name(XOMEvObject* source = nullptr, std::shared_ptr<CREStyleRow> row = nullptr) \
        : CREEntryEvent(source, std::move(row)) {}                                           \
    Name(const Name&) = default;                                                             \
    Name& operator=(const Name&) = default;                                                  \
    const char* GetClassName() const override { return #Name; }                              \
    XOMEvent* Duplicate() const override { return new Name(*this); }                         \
    int GetCode() const override { return Code; }                                            \
  };

#define CRE_PLAIN_EVENT(Name, CodeValue) XOM_PLAIN_EVENT(ZYQ_API, Name, CodeValue)

CRE_ENTRY_EVENT(CREEntryInvalidatedEvent, 2900)
CRE_PLAIN_EVENT(CREUpdateEvent, 2901)
CRE_ENTRY_EVENT(CRENewEntryCreatedEvent, 2902)
CRE_PLAIN_EVENT(CRELinkRSTRequestedEvent, 2903)
CRE_PLAIN_EVENT(CREUnlinkRSTRequestedEvent, 2904)
CRE_PLAIN_EVENT(CRESaveRSTRequestedEvent, 2905)
CRE_PLAIN_EVENT(CREFileSelectedEvent, 2906)

#undef CRE_ENTRY_EVENT
#undef CRE_PLAIN_EVENT

// ---- entries ----

class ZYQ_API CRETableEntry : public XOMEvObject {
 public:
  CRETableEntry(CRETableEntry* owner, RSTAbstract* rst) : owner(owner), rst(rst) {}
  const char* GetClassName() const override { return "CRETableEntry"; }

  virtual void SetId(int value) { id = value; }
  virtual int CountRows(int withContainers) const;
  virtual void SetEnabled(int value) { enabled = value; }
  virtual int IsValid() const { return enabled && validated; }
  virtual void SetValidated(int value);
  virtual int ContributesRows() const { return 0; }
  virtual int IsBag() const { return 0; }
  // 1 for a bag whose own count holds its container row, so that the bag
  // above does not count that row again.
  virtual int CountsOwnRow() const { return 0; }

  CRETableEntry* GetOwner() const { return owner; }
  int GetId() const { return id; }
  RSTAbstract* GetRST() const { return rst; }
  int IsEnabled() const { return enabled; }
  const char* GetName() const { return name.c_str(); }
  const char* GetDescription() const { return description.c_str(); }
  void SetName(const char* text) { name = text ? text : ""; }
  void SetDescription(const char* text) { description = text ? text : ""; }

 protected:
  CRETableEntry* owner = nullptr;
  int id = -1;
  RSTAbstract* rst = nullptr;
  int enabled = 1;
  int validated = 0;
  std::string name;
  std::string description;
};

// Children by ascending id, equal ids in the order they came. A bag holds
// its children without owning them: DestroyEntries destroys them, the
// bag's own destruction releases only its index.
class ZYQ_API CREEntryBag : public CRETableEntry {
 public:
  CREEntryBag(CRETableEntry* owner, const char* name, RSTAbstract* rst);
  ~CREEntryBag() override;
  const char* GetClassName() const override { return "CREEntryBag"; }

  int CountRows(int withContainers) const override;
  void SetEnabled(int value) override;
  int IsValid() const override;
  void SetValidated(int value) override;
  int IsBag() const override { return 1; }

  // Depth 0 adds the entry alone, -1 everything below it; a bag itself
  // goes in only with includeBags.
  void AddEntry(CRETableEntry* entry, int depth, int includeBags);
  // Destroys every child equal to the entry, at any depth.
  void RemoveEntry(CRETableEntry* entry);
  void DestroyEntries();
  // The first direct child of exactly that name, or null.
  CRETableEntry* FindByName(const char* text) const;
  CRETableEntry* GetFirst();
  CRETableEntry* GetNext();
  int GetCount() const { return static_cast<int>(children.size()); }

 private:
  void Disconnect(CRETableEntry* child);
  static void ChildInvalidatedCB(XOMEvent* event);
  static void ChildNewEntryCB(XOMEvent* event);

  std::multimap<int, CRETableEntry*> children;
  std::multimap<int, CRETableEntry*>::iterator cursor;
};

class ZYQ_API CRERepresentationEntry : public CREEntryBag {
 public:
  CRERepresentationEntry(CRERSTContentTab* tab, RSTAbstract* rst);
  const char* GetClassName() const override { return "CRERepresentationEntry"; }
  int ContributesRows() const override { return 1; }
  CRERSTContentTab* GetTab() const { return tab; }

 private:
  CRERSTContentTab* tab;
};

// Tells its listeners when the table's linked symbol files change, and
// forgets a table that is destroyed.
class ZYQ_API CRESymbologyEntry : public CREEntryBag {
 public:
  CRESymbologyEntry(CRERSTContentTab* tab, RSTAbstract* rst);
  ~CRESymbologyEntry() override;
  const char* GetClassName() const override { return "CRESymbologyEntry"; }
  int ContributesRows() const override { return 1; }
  CRERSTContentTab* GetTab() const { return tab; }

 private:
  static void SymbolFilesModifiedCB(XOMEvent* event);
  static void TableDestroyedCB(XOMEvent* event);
  CRERSTContentTab* tab;
};

class ZYQ_API CREDefaultRSTEntry : public CREEntryBag {
 public:
  CREDefaultRSTEntry(CRETableEntry* owner, RSTAbstract* rst);
  const char* GetClassName() const override { return "CREDefaultRSTEntry"; }
  int CountRows(int withContainers) const override;
  int CountsOwnRow() const override { return 1; }
  int ContributesRows() const override { return 1; }
};

class ZYQ_API CREGroupEntry : public CREEntryBag {
 public:
  CREGroupEntry(CRETableEntry* owner, RSTAbstract* rst, TKVLutGroup_t* group);
  const char* GetClassName() const override { return "CREGroupEntry"; }
  void SetId(int value) override;
  int CountRows(int withContainers) const override;
  int CountsOwnRow() const override { return 1; }
  int ContributesRows() const override { return 1; }
  TKVLutGroup_t* GetGroup() const { return group; }

 private:
  TKVLutGroup_t* group;
};

class ZYQ_API CRESymbolFileEntry : public CREEntryBag {
 public:
  CRESymbolFileEntry(CRETableEntry* owner, RSTAbstract* rst, int index);
  const char* GetClassName() const override { return "CRESymbolFileEntry"; }
  void SetId(int value) override;
};

// A new style under a free "New Value" key in the entry's group, with one
// default part for the primitive kind (1 point, 2 line, 3 area, 6 mixed);
// null when the user declined to change a shared table. With notify the
// entry announces the row.
ZYQ_API std::shared_ptr<CREStyleRow> CRECreateNewStyleUnderEntry(CRETableEntry* groupEntry, int primitiveKind,
                                                                 int notify);
// A new group under a free "New Group" name; the table announces it.
ZYQ_API void CRECreateNewGroupUnderEntry(void* treeItem, CRETableEntry* entry);
