// The representation style table: one style list with its look-up table,
// seen by code (the style id) or by key (the text a data set's
// representation-code field holds). Every change is announced to the
// table's listeners (rstevents.h). Operations that change something take
// a flag asking for the events and answer 0 for success and -1 for failure
// unless said otherwise.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct TKVLut_t;
struct TKVLutEntry_t;
struct TKVLutGroup_t;

class ZYQ_API RSTAbstract : public TYRNObject {
 public:
  RSTAbstract();
  RSTAbstract(int isVector, const char* name, int listType);
  explicit RSTAbstract(RSTAbstract* other);
  RSTAbstract(ARTStyleList_t* list, int copy);
  ~RSTAbstract() override;

  const char* GetClassName() const override { return "RSTAbstract"; }
  void DestroyRespond() override;

  // ---- storage, supplied by the derived tables ----
  virtual int Save(const char* fileName, int option) = 0;
  virtual int SaveSymbolFileByIndex(int index, int option) = 0;

  virtual ARTPrimType GetPrimitiveType(ARTStyle_t* style, int index);
  virtual ARTPrimType GetPrimitiveType(ARTPart_t* part);
  // Lets a derived table widen a symbol's box by the text a one-point
  // shape anchors; nothing here.
  virtual void GetTextBBoxFromSymbolRepCode(GDBLayer_t* layer, int shapeId, GDBVertex* low, GDBVertex* high,
                                            GDBVertex* shapeLow, double scale) const;
  virtual int GetRSTType() const;
  virtual void SetUserVisible(int flag);
  virtual int IsModified() const;
  virtual int GetModifiedFlag() const;
  virtual int CanBeModified() const { return 1; }

  // ---- the wrapped list ----
  void DestroyREPStyleList();
  void ClearREPStyleList();
  operator ARTStyleList_t*() const { return mpStyleList; }
  ARTStyleList_t* GetREPStyleList() const { return mpStyleList; }
  TKVLut_t* GetLut() const;
  int GetUniqueId() const { return mnUniqueId; }

  // ---- kind, name, units and state ----
  int IsVectorRST() const;
  int IsRasterRST() const;
  int IsClassificationRST() const;
  void SetVectorRST();
  void SetRasterRST();
  void SetClassificationRST();
  int IsUserVisible() const;
  int IsForSurround() const { return mbForSurround; }
  void SetForSurround(int flag) { mbForSurround = flag; }
  const char* GetName() const;
  // The table's own name, not the object's name in the tree.
  void SetName(const char* name);
  REPUnits_t GetRstUnit() const;
  void SetRstUnit(REPUnits_t units);
  int PaperGroundConv(double scale);
  void SetModifiedFlag(int flag);
  int IsEmpty() const { return GetNumREPStyles() == 0; }
  int GetNumREPStyles() const;
  void SendRegeneratedEvent();

  // ---- styles ----
  ARTStyle_t* GetStyleById(int code) const;
  ARTStyle_t* GetStyleByKey(const char* key) const;
  int StyleExists(const char* key) const;
  ARTStyle_t* GetFirstStyle() const;
  ARTStyle_t* GetNextStyle(ARTStyle_t* style) const;
  ARTStyle_t* CreateStyle(int code, const char* name, int groupId);
  ARTStyle_t* CreateStyleCopy(const ARTStyle_t* style) const;
  int AddStyle(ARTStyle_t* style, const char* key, int send);
  int AddStyleQuickly(ARTStyle_t* style, const char* key);
  int ModifyStyle(ARTStyle_t* style, int send);
  int DeleteStyle(int code, int partIndex, int send);
  int DeleteStyle(ARTStyle_t* style, ARTPart_t* part, int send);
  void ClearAllStyles(int send, int sendRegenerated);
  void SubstituteStyle(ARTStyle_t*, ARTStyle_t*, int) {}
  const char* CreateDefaultREPStyle(const char* key, int groupId, int code, int send);

  // ---- parts ----
  int GetNumOfParts(const ARTStyle_t* style) const;
  ARTPart_t* GetStylePart(int code, int index) const;
  int AddPart(int code, ARTPart_t* part, int send);
  int AddPart(const char* key, ARTPart_t* part, int send);
  int RemovePart(ARTStyle_t* style, ARTPart_t* part, int send);
  int ModifyPart(ARTStyle_t* style, ARTPart_t* part, int index, int send);
  int GetHighestPriorityByKey(const char* key) const;
  void SetHighestPriorityByKey(const char* key, int priority);
  ARTPart_t* FindPartByPrimitive(ARTStyle_t* style, int family, int start);
  int IsText(const char* key, int index);
  int IsText(int code, int index);
  int IsPoint(const char* key, int index);
  int IsPoint(int code, int index);
  ARTPrimitiveDeclr_t* GetFirstPrim() const;
  ARTPrimitiveDeclr_t* GetNextPrim(const ARTPrimitiveDeclr_t* declaration) const;

  // ---- keys and codes ----
  TKVLutEntry_t* GetEntryByKey(const char* key) const;
  int EntryExists(const char* key) const;
  int GetREPCodeByKey(const char* key) const;
  const char* GetKeyByREPCode(int code) const;
  // A new text the caller frees.
  char* GetNewKey(int code) const;
  int GetNewREPCodeIdInGroup(int groupId) const;

  // ---- descriptions and key renaming ----
  const char* GetDescriptionByKey(const char* key) const;
  const char* GetDescriptionById(int code) const;
  const char* GetREPCodeDescByKey(const char* key) const;
  int ChangeREPCodeDesc(int code, const char* description);
  int ChangeREPCodeDesc(const char* key, ARTStyle_t* style, const char* description);
  int ModifyKey(const char* oldKey, const char* newKey);
  // A new null-terminated array of new texts; the caller frees both.
  char** GetListOfREPCodes() const;

  // ---- groups ----
  TKVLutGroup_t* GetFirstGroup() const;
  TKVLutGroup_t* GetNextGroup(const TKVLutGroup_t* group) const;
  TKVLutGroup_t* GetGroupById(int groupId) const;
  const char* GetGroupNameById(int groupId) const;
  ARTGroupStyle_t* GetGroupByName(const char* name) const;
  const char* GetGroupNameByKey(const char* key) const;
  TKVLutEntry_t* GetFirstEntryByGroup(int groupId) const;
  TKVLutEntry_t* GetNextEntryByGroup(const TKVLutEntry_t* entry, int groupId) const;
  int CreateGroup(const char* name, int groupId, int send);
  int DeleteGroup(int groupId, int send);
  void ClearRST(int groupId, int send, int sendRegenerated);
  int ChangeGroupId(int oldId, int newId);
  int ChangeGroupDesc(int groupId, const char* description);

  // ---- sizes and extents ----
  void GetSymbolPartBBox(ARTPart_t* part, GDBVertex& low, GDBVertex& high) const;
  void GetLinePartBBox(ARTPart_t* part, double* xExtent, double* yExtent) const;
  void GetMaxWidthHeigth(ARTPart_t* part, double* width, double* height) const;
  void GetMaxWidthHeigth(double* width, double* height) const;
  double GetPartSize(ARTPart_t* part) const;
  double GetStylesMaxSize() const;
  double GetStylesMaxDistanceFromCentre(const char* key) const;
  int GetLeftRightLineWidth(const char* key, double* left, double* right);

  // ---- symbol files ----
  int GetNumberOfSymbolFiles() const;
  int GetSymbolFileIndex(const char* name) const;
  const char* GetSymbolFileName(int index) const;
  GDBLayer_t* GetSymbolGDBLayer(const char* name) const;
  int SymbolExists(int symbolId) const;
  int LinkSymbolDataSet(const char* name);
  int LinkPartSymbolDataSet(ARTPart_t* part);
  int LinkStyleSymbolDataSet(ARTStyle_t* style);
  int UnlinkSymbolDataSet(const char* name);
  int UnlinkSymbolDataSet(int index);
  void UnlinkAllSymbolDataSet();
  int SaveSymbolFile(const char* name, int option);
  int SaveAsSymbolFile(int index, const char* fileName);
  int IsNewSymbols(int index) const;
  int GetNewSymbolId(const char* fileName) const;
  int CopySymbol(int symbolId, const char* sourceFileName, const char* targetFileName, RSTAbstract* sourceTable);

  // ---- copies ----
  int DuplicateStyle(RSTAbstract* sourceTable, const char* sourceKey, const char* targetKey, const char* symbolFile,
                     int send);
  const char* CloneStyleOrCopyOverExisting(RSTAbstract* sourceTable, const char* sourceKey, int groupId,
                                           const char* targetKey, const char* symbolFile, int code, int send);
  // A new null-terminated array holding one new style; the caller frees
  // the array, not the style.
  ARTStyle_t** CreateVectorStyleCopyFromRaster(const ARTStyle_t* style) const;

  // ---- style shortcuts: built, not added ----
  ARTStyle_t* SetPointStyle(int primitiveId, int code, const char* name, int unused, const OMXColor2_t* color,
                            double scale, const ARTSymbolStruct_t* symbol, double angleOffset);
  ARTStyle_t* SetLineStyle(int primitiveId, int code, const char* name, int passThrough, const OMXColor2_t* color,
                           double width, double distanceFromAxis, int endStyle, int joinStyle, double dashLength,
                           double spaceLength, double offset, const ARTSymbolStruct_t* symbol, double scale,
                           double step, ARTOrientation orientation, ARTArrowEndStyle arrowEnd, double angle,
                           double diameter);
  ARTStyle_t* SetAreaStyle(int primitiveId, int code, const char* name, int unused, const OMXColor2_t* color,
                           double opacity, const ARTSymbolStruct_t* symbol, double scale, double xSpacing,
                           double ySpacing, double xOffset, double yOffset);

 protected:
  int CopySymbolStyle(RSTAbstract* sourceTable, const char* symbolFile, ARTStyle_t* sourceStyle,
                      ARTStyle_t* targetStyle);
  // The look-up table, built from the list when it has none; null
  // without a list.
  TKVLut_t* Lut() const;
  // The key's description becomes a copy of the text (none for null).
  void ReplaceDescription(const char* key, const char* description);

  // The next id of the counter that this class and the derived ones share.
  static int NextUniqueId();
  ZYQ_LOCAL static int mnUniqueIdCounter;

  int mnUniqueId = -1;
  ARTStyleList_t* mpStyleList = nullptr;
  int mbOwnsStyleList = 0;
  int mbUserVisible = 1;
  int mbForSurround = 0;

 private:
  void RegisterOnce();
};
