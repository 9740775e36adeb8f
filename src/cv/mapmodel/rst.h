// The map model's style tables: one RSTAbstract style list together with
// the data set that stores it and a count of its holders. The kinds differ
// in how a shape finds its style: a shared table by the shape's key field,
// a layer's own table by the shape id, and the per-layer composite by
// asking its direct, shared and default tables in that order.
//
// Holders own references, not the object: they release with DeleteRST or
// DestroyNow. While the style-table manager exists DestroyNow only
// releases one reference; afterwards it destroys the table at once.
#pragma once

#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/clipboardentry.h"
#include "platform/export/zyqapi.h"

struct ARTPart_t;
struct ARTStyle_t;
struct GDBLayer_t;
struct GDBVertex;
typedef char** StringList;
class FMFileManager;
class RST;

// What a table needs of the style-table manager, which installs it when it
// starts and removes it when it goes. Without it no manager exists, so
// tables die at once when released.
struct RSTManagerHooks {
  // Takes a table out of the manager's lists.
  void (*Unregister)(RST* table);
};
// Answers the hooks installed before; null removes them.
ZYQ_API const RSTManagerHooks* RSTSetManagerHooks(const RSTManagerHooks* hooks);
ZYQ_API const RSTManagerHooks* RSTGetManagerHooks();

// The editing tools' text drawing state, set up for a style and its text
// part: the width and the font height of a text in the part's units and
// the horizontal alignment (0 left, 1 centre, 2 right). Answers 0 when it
// cannot measure. Without it text boxes stay as they are.
struct TextDrawStateHooks {
  int (*measureText)(ARTStyle_t* style, ARTPart_t* part, const char* text, double* width, double* fontHeight,
                     int* alignment);
};
ZYQ_API void RSTSetTextDrawStateHooks(const TextDrawStateHooks* hooks);

// The name of a project's style table file: the project file's path with
// the extension (when given) and "base_suffix" (when a suffix is given);
// for the unnamed project defaultName (or "new_rst.rst") in the current
// directory. The caller frees the text.
ZYQ_API char* MakeRSTFileName(const char* projectFile, const char* defaultName, const char* suffix,
                              const char* extension);

class ZYQ_API RST : public RSTAbstract, public TKVClipBoardEntry {
 public:
  RST(int isVector, const char* name, int listType);
  explicit RST(RSTAbstract* source);
  RST(int fileId, int layerNumber);
  RST(const char* fileName, int layerNumber);
  RST(ARTStyleList_t* styleList, int copy, int listType);
  ~RST() override;

  const char* GetClassName() const override { return "RST"; }
  void Destroy() override;
  void DestroyNow() override;
  void DestroyRespond() override;
  // Writes the style list into the table's data set; with a name, into a
  // new data set of that name first. 1 when written, 0 otherwise.
  int Save(const char* fileName, int option = 0) override;
  int SaveSymbolFileByIndex(int index, int option) override { return CommitSymbolFile(index, option); }
  void SetUserVisible(int flag) override;
  int CanBeModified() const override;
  // Widens low-high by the text that a one-point shape of the layer shows
  // at anchor, measured in the style that the layer's own table gives the
  // shape when that style draws vector text.
  void GetTextBBoxFromSymbolRepCode(GDBLayer_t* layer, int shapeId, GDBVertex* low, GDBVertex* high, GDBVertex* anchor,
                                    double scale) const override;

  virtual int CommitSymbolFile(int index, int option = 0);
  virtual void DeleteRST() {}
  virtual GDBLayer_t* GetBoundLayer() const { return nullptr; }
  virtual void DecrementReferenceOnFile(int) {}
  virtual void IncrementReferenceOnFile(const char*, int) {}
  virtual void IncrementReferenceOnFile(int, int) {}
  // The "none" answers: null key, -1, null style, null part, null table.
  virtual const char* GetShapeKey(GDBLayer_t*, int, int) { return nullptr; }
  virtual int GetShapeREPCode(GDBLayer_t*, int, int) { return -1; }
  virtual ARTStyle_t* GetShapeStyle(GDBLayer_t*, int, int, int) { return nullptr; }
  virtual ARTPart_t* GetShapePart(GDBLayer_t*, int, int, int) { return nullptr; }
  virtual RST* FindShapeRST(GDBLayer_t*, int) { return nullptr; }
  // A new list (StringListFree) or null.
  virtual StringList GetUsedKeys(GDBLayer_t*) { return nullptr; }
  virtual int GetKindCode() const { return 4; }
  virtual void SetGTDFlag(int) {}
  virtual int GetGTDFlag() const { return gtdFlag; }

  void AddReference() {
    ++refCount;
    deleting = 0;
  }
  int IsWritable() const;
  // A temporary style file for the table; its file id, or -1.
  int AttachToTempFile();
  // Takes a copy of the list in place of the table's own (committing a
  // working copy).
  void ReplaceStyleList(ARTStyleList_t* styleList);

  // The field (or "<Shape Id>") a classification table classifies by,
  // kept in the style list; null for other tables. The setter answers 1
  // when it stored the text.
  const char* GetClassificationSource() const;
  int SetClassificationSource(const char* source);

  int GetFileId() const { return fileId; }
  // The file manager's entry the table reads and holds open, null while it
  // has none. Ids are given out per file manager, so only the entry tells
  // one project's file from another's with the same id.
  const TYRNObject* GetFileEntry() const { return watchedEntry; }
  int GetLayerNumber() const { return layerNumber; }
  // Points a table without a file at a segment of an open file, which
  // it then holds open like a table read from there; 1 when it did.
  int SetFileLink(int id, int layer);
  int OwnsFile() const { return ownsFile; }
  int GetRefCount() const { return refCount; }
  int IsDeleting() const { return deleting; }
  void SetDeleting(int flag) { deleting = flag; }
  // The clipboard entry kind: 4 until the table is put on the style
  // clipboard, then what it holds: 5 a group with its styles, 6 a style,
  // 7 the parts of a style, 9 one part.
  int GetEntryKind() const { return nKind; }
  void SetEntryKind(int kind) { nKind = kind; }

  // ---- style clipboard ----
  // 1 when the clipboard holds a table of the kind of this table's type
  // (vector or raster).
  int CanPaste(int kind);
  // Kind 5: group a; 6 and 7: style a; 9: part a of style b. Into target,
  // or else into a new working table that becomes the clipboard's only
  // entry. Answers 1.
  int CopyToClipboard(int kind, int a, int b, RST* target);
  // The copy, then the source goes; 0 when it is missing.
  int CutToClipboard(int kind, int a, int b, RST* target);
  // Kind 5: the groups; 6: the styles into group b; 7: the parts replace
  // those of style b; 9: the parts go to the end of style b. 0 when the
  // clipboard holds no table of the kind.
  int PasteFromClipboard(int kind, int a, int b);

  // ---- classification attributes: "none" answers, and setters 0, on a
  // table that is not a classification table ----
  int GetClassificationValue() const;
  int SetClassificationValue(int value);
  int GetClassificationMethod() const;
  int SetClassificationMethod(int method);
  // At least 1: a smaller count is refused.
  int GetClassificationClassCount() const;
  int SetClassificationClassCount(int count);
  int GetClassificationOption() const;
  int SetClassificationOption(int option);

  // ---- labels ----
  // The catalogue's name of the table's unit; null for an unknown one.
  const char* GetUnitName() const;
  // "Line - Solid #2": the primitive's name and its running number within
  // the style; part 0 starts the count again. Null for other parts; the
  // caller frees the text.
  char* GetPartLabel(ARTStyle_t* style, int partIndex);

  // ---- symbol files ----
  // A new symbol file ("NewSymbol.sym" when no name, beside the table's
  // file when the name has no directory), linked into the table; its
  // index, or -1.
  int AddSymbolFile(const char* fileName, int format);

 protected:
  // Opens the named file (or the file of fileId when fileName is null)
  // again and copies the style list of layerNumber.
  void LoadFromFile(const char* fileName);
  void WatchFileEntry();
  // Writes the table into a new file of the name, which the table then
  // keeps; 0 leaves the table, its file and the named file as they were.
  int SaveAsNewFile(FMFileManager* files, const char* fileName);
  void UnwatchFileEntry();
  static void FileEntryDestroyedCB(XOMEvent* event);
  // Release for the kinds that hold one reference per holder.
  void ReleaseOne();
  void UnregisterFromManager();

  int ownsFile = 0;
  int fileId = -1;
  int layerNumber = 0;
  int deleting = 0;
  int gtdFlag = -1;
  int refCount = 1;

 private:
  void RegisterOnce();
  int CopyGroup(int groupId, RST* target);
  int CopyStyle(int code, RST* target);
  int CopyPart(int partIndex, int code, RST* target);
  int PasteParts(int code, RST* source);
  int ReplaceParts(int code, RST* source);
  int PasteStyles(int groupId, RST* source);
  int PasteGroups(RST* source);
  // The source key, else a "Copy of" key not yet in the table.
  char* NewPasteKey(const char* key) const;
  // 1 when the table is a classification table with a style list.
  int HasClassification() const;
  // Stores the value (field -1) or one of the three numbers after it.
  int StoreClassification(int field, int value);
  TYRNObject* watchedEntry = nullptr;
  int partLabelCounters[11] = {};
};

class ZYQ_API RSTIndirect : public RST {
 public:
  RSTIndirect(int isVector, const char* name, int listType);
  explicit RSTIndirect(RSTAbstract* source);
  RSTIndirect(int fileId, int layerNumber);
  RSTIndirect(const char* fileName, int layerNumber);
  RSTIndirect(ARTStyleList_t* styleList, int copy, int listType);
  ~RSTIndirect() override;
  const char* GetClassName() const override { return "RSTIndirect"; }

  void DeleteRST() override;
  void DecrementReferenceOnFile(int fileId) override;
  void IncrementReferenceOnFile(const char* fileName, int layer) override;
  void IncrementReferenceOnFile(int ignored, int layer) override;
  const char* GetShapeKey(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  int GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  ARTStyle_t* GetShapeStyle(GDBLayer_t* layer, int shapeId, int flags, int geometryKind) override;
  ARTPart_t* GetShapePart(GDBLayer_t* layer, int shapeId, int partIndex, int geometryKind) override;
  RST* FindShapeRST(GDBLayer_t* layer, int shapeId) override;
  StringList GetUsedKeys(GDBLayer_t* layer) override;
  int GetKindCode() const override { return 2; }
  void SetGTDFlag(int value) override { gtdFlag = value; }

 private:
  void RegisterOnce();
  void SetGTDFromFile();
  // The decimal shape id answered as a key.
  char keyBuffer[16] = {};
};

class ZYQ_API RSTWorking : public RST {
 public:
  RSTWorking(int isVector, int listType);
  explicit RSTWorking(RSTAbstract* source);
  RSTWorking(ARTStyleList_t* styleList, int copy, int listType);
  RSTWorking(const char* fileName, int layerNumber);
  ~RSTWorking() override;
  const char* GetClassName() const override { return "RSTWorking"; }

  void DeleteRST() override { ReleaseOne(); }
  void SetGTDFlag(int value) override { gtdFlag = value; }
  RSTAbstract* GetSource() const { return source; }

 private:
  void RegisterOnce();
  RSTAbstract* source = nullptr;
};

class ZYQ_API RSTDirect : public RST {
 public:
  RSTDirect(GDBLayer_t* boundLayer, int isVector, const char* name, int listType);
  RSTDirect(GDBLayer_t* boundLayer, ARTStyleList_t* styleList, int copy, int listType);
  ~RSTDirect() override;
  const char* GetClassName() const override { return "RSTDirect"; }

  void DeleteRST() override { ReleaseOne(); }
  GDBLayer_t* GetBoundLayer() const override { return boundLayer; }
  const char* GetShapeKey(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  int GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  ARTStyle_t* GetShapeStyle(GDBLayer_t* layer, int shapeId, int flags, int geometryKind) override;
  ARTPart_t* GetShapePart(GDBLayer_t* layer, int shapeId, int partIndex, int geometryKind) override;
  RST* FindShapeRST(GDBLayer_t* layer, int shapeId) override;
  int GetKindCode() const override { return 1; }

 private:
  void RegisterOnce();
  GDBLayer_t* boundLayer = nullptr;
};

class ZYQ_API RSTComposite : public RST {
 public:
  RSTComposite(int isVector, const char* name, int listType);
  ~RSTComposite() override;
  // A vector composite named "RSTComposite" of list type 16.
  static RSTComposite* Create();
  const char* GetClassName() const override { return "RSTComposite"; }

  void DestroyNow() override;
  void DeleteRST() override;
  const char* GetShapeKey(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  int GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) override;
  ARTStyle_t* GetShapeStyle(GDBLayer_t* layer, int shapeId, int flags, int geometryKind) override;
  RST* FindShapeRST(GDBLayer_t* layer, int shapeId) override;
  // A new list (StringListFree) of the keys of the shapes that the link
  // of listType draws, or null.
  virtual StringList GetUsedKeysOfListType(GDBLayer_t* layer, int listType);

  // 0 the shared table, 1 the direct table, 8 the default table.
  RST* GetLink(int listType) const;
  void LinkRST(RST* rst, int listType);
  void UnlinkRST(RST* rst);

 private:
  void RegisterOnce();
  RST** LinkSlot(int listType);
  static void LinkDestroyedCB(XOMEvent* event);
  RST* defaultLink = nullptr;
  RST* directLink = nullptr;
  RST* indirectLink = nullptr;
};
