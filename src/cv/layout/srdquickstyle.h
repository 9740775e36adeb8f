// A quick style is a named, stored look of one kind of layout element: an
// element of that kind that is never generated, with its own style table,
// kept in files of the quick style directory. The quick styles of one kind
// are listed by a quick style list, which lives in one ".qst" file there.
#pragma once

#include <cstdint>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "cv/layout/srdobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class RSTAbstract;

// The directory every quick style file lives in, with its trailing "/"
// (empty when not set).
ZYQ_API std::string GetQuickStyleDirectory();
ZYQ_API void SetQuickStyleDirectory(const char* directory);
// The file a name stored in a quick style file stands for, inside the
// quick style directory; 0 (out untouched) for an empty or absolute name,
// one that climbs out with "..", or while no directory is set.
ZYQ_API int SRDResolveQuickStylePath(const char* name, std::string* out);

class ZYQ_API SRDQuickStyle : public TYRNObject {
 public:
  SRDQuickStyle(TYRNObject* parent, const char* name, int deletable);
  SRDQuickStyle(TYRNObject* parent, const char* name);
  // The table, its file name and the element are released by
  // DestroyRespond, on the way through Destroy or DestroyNow.
  ~SRDQuickStyle() override;

  const char* GetClassName() const override { return "SRDQuickStyle"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  int SetName(const char* name, TYRNObject* parent = nullptr) override;

  virtual RSTAbstract* CreateRST(const char* path, int segment);
  virtual void SetRST(RSTAbstract* table, const char* fileName, int segment);
  virtual void SetRSTFileName(const char* name);
  virtual void SetDeletable(int on) { deletable = on; }
  virtual void SetElement(SRDObject* element);
  virtual std::string GetNameString() const { return GetNameRef() ? GetNameRef() : ""; }
  virtual int IsDeletable() const { return deletable; }
  virtual SRDObject* GetElement() const { return element; }
  virtual RSTAbstract* GetRST() const { return rst; }
  RSTAbstract* GetStyleTable() const { return rst; }
  virtual int CreateSymbolFile(const char* name);
  virtual const char* GetSymbolFileName() const;
  virtual int GetSymbolFileId() const { return symbolFileId; }
  virtual int ElementQuery(int) const { return element ? 1 : 0; }
  virtual int UpdatePreview(int on);
  // The base name of the files this quick style writes.
  virtual const char* GetFileBaseName() const { return "qst"; }
  // Deletes the style table and symbol files this quick style made.
  virtual void DeleteFiles();

  const std::string& GetRSTFileName() const { return rstFileName; }
  int GetRSTSegment() const { return rstSegment; }

  // Makes the quick style hooks of the elements answer from quick styles.
  static void InstallHooks();

 protected:
  void ForgetElement() { element = nullptr; }

 private:
  void Init(const char* name, int deletable, int withTable);
  // The naming rule without the deletable check.
  int Rename(const char* name);
  static void ElementEventCB(XOMEvent* event);
  static void RSTEventCB(XOMEvent* event);

  SRDObject* element = nullptr;
  RSTAbstract* rst = nullptr;
  std::string rstFileName;
  int32_t rstSegment = 0;
  int32_t symbolFileId = -1;
  int32_t deletable = 1;
  // Files this quick style wrote itself: only those are ever deleted.
  int32_t madeRSTFile = 0;
  int32_t madeSymbolFile = 0;
};

// The per-kind quick styles: each holds a copy of one element kind, drawn
// with the quick style's own table.
class ZYQ_API QSTNeatline : public SRDQuickStyle {
 public:
  QSTNeatline(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  // Empty, to be read from a tree.
  QSTNeatline(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTNeatline"; }
  const char* GetFileBaseName() const override { return "qst_nl"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

class ZYQ_API QSTBorder : public SRDQuickStyle {
 public:
  QSTBorder(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  // Empty, to be read from a tree.
  QSTBorder(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTBorder"; }
  const char* GetFileBaseName() const override { return "qst_brdr"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

class ZYQ_API QSTTitle : public SRDQuickStyle {
 public:
  QSTTitle(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  // Empty, to be read from a tree.
  QSTTitle(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTTitle"; }
  const char* GetFileBaseName() const override { return "qst_ttl"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};
