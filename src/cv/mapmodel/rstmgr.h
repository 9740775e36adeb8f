// The one registry of the representation style tables of the application.
// It keeps a list per table kind, hands out shared tables with one more
// reference instead of a second copy, drops a table from its list when the
// table is destroyed and destroys what is left at exit. While it exists a
// table's DestroyNow only releases a reference.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct GDBLayer_t;
struct OMXColor2_t;
class RST;
class RSTAbstract;
class RSTDefault;
class RSTDirect;
class RSTIndirect;
class RSTWorking;
class TYRNColor;
class XOMEvent;

class ZYQ_API RSTMgr : public TYRNObject {
 public:
  // List types: the list a look-up searches. Any other value is taken as
  // one of the manager's own arrays.
  enum { kIndirectList = 0, kDirectList = 1, kDefaultList = 8 };

  RSTMgr();
  ~RSTMgr() override;

  // The manager, made on first call; null once it has been destroyed.
  static RSTMgr* Instance();
  // Registered with the runtime's at-exit list.
  static void Shutdown();

  void RegisterRST(RST* table);
  void UnregisterRST(RST* table);

  RSTIndirect* FindRSTIndirect(int isVector, const char* name) const;
  RST* FindByStyleList(ARTStyleList_t* styleList, intptr_t listType) const;
  RSTIndirect* FindIndirectRSTForFile(int fileId, int layerNumber) const;
  RST* FindByFileName(const char* fileName, int layerNumber, intptr_t listType) const;
  RSTDirect* FindDirectRST(GDBLayer_t* gdbLayer) const;

  static RSTIndirect* GetIndirectRST(int isVector, const char* name, int listType);
  static RSTIndirect* NewIndirectRSTCopy(RSTAbstract* source);
  static RSTIndirect* GetIndirectRSTForRepTable(ARTStyleList_t* styleList, int copy, int listType);
  static RSTIndirect* GetIndirectRSTForFile(int fileId, int layerNumber);
  static RSTIndirect* GetIndirectRSTByName(const char* fileName, int layerNumber);
  // The shared table of the file when there is one, else a new working
  // table: callers must not assume the answer is an RSTWorking.
  static RST* GetWorkingRSTByName(const char* fileName, int layerNumber);
  static RSTWorking* NewWorkingRST(RSTAbstract* source);
  // A working copy of the table, or with no table an empty working vector
  // table; the caller releases it with DestroyNow.
  static RSTWorking* NewWorkingRSTCopy(int mode, RSTAbstract* source);
  static RSTWorking* NewWorkingRSTFromStyles(ARTStyleList_t* styleList, int copy, int listType);
  static RSTWorking* NewEmptyWorkingRST(int isVector, int listType);
  static RSTDirect* GetDirectRST(GDBLayer_t* gdbLayer);
  // A new default table under owner (a copy of source's styles, visibility
  // and sizes for the second), registered when the manager exists; the
  // colours given become its point, line and area colours.
  static RSTDefault* NewDefaultRST(TYRNObject* owner, const char* name, const TYRNColor* pointColour,
                                   const TYRNColor* lineColour, const TYRNColor* areaColour);
  static RSTDefault* NewDefaultRSTFrom(TYRNObject* owner, const char* name, RSTDefault* source,
                                       const TYRNColor* pointColour, const TYRNColor* lineColour,
                                       const TYRNColor* areaColour);
  // A new text the caller frees.
  static char* GetNewSymbolFileName(const char* baseName);

  // Destroys the tables of the list until none is left: each pass releases
  // one reference of every table.
  static void DestroyAll(XOMArray* list);

  XOMArray* GetDirectList() const { return directList; }
  XOMArray* GetIndirectList() const { return indirectList; }
  XOMArray* GetDefaultList() const { return defaultList; }
  XOMArray* GetWorkingList() const { return workingList; }

 private:
  static void RSTDestroyCB(XOMEvent* event);
  XOMArray* ListOfType(intptr_t listType) const;
  XOMArray* ListOfTable(RST* table) const;

  XOMArray* directList = nullptr;
  XOMArray* indirectList = nullptr;
  XOMArray* defaultList = nullptr;
  XOMArray* workingList = nullptr;
};
