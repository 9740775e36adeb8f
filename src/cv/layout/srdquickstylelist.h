// The quick styles of one element kind, kept together and stored in one
// ".qst" file of the quick style directory: a section line and the
// parse-tree text of the list.
#pragma once

#include <string>

#include "cv/layout/srdquickstyle.h"

class ZYQ_API SRDQuickStyleList : public TYRNObject {
 public:
  SRDQuickStyleList(TYRNObject* parent, const char* name, const PTNSubTree* tree = nullptr);

  const char* GetClassName() const override { return "SRDQuickStyleList"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  std::string GetName() const { return GetNameRef() ? GetNameRef() : ""; }
  // Category 2 is a large page; any other the small one. Without a
  // chosen default the first quick style is it.
  std::string GetDefaultName(int category) const;
  SRDQuickStyle* GetDefaultQuickStyle(int category) const;
  int GetQuickStyleCount() const { return GetChildCount(); }
  SRDQuickStyle* GetQuickStyle(const char* name) const;
  int SetDefault(const char* name, int category);
  int GetIsSelected() const { return isSelected; }
  void SetIsSelected(int on) { isSelected = on; }
  int RenameQuickStyle(const char* oldName, const char* newName);
  virtual int CreateQuickStyle(SRDObject* element) = 0;
  int AddQuickStyle(SRDQuickStyle* style);
  int Remove(SRDQuickStyle* style);
  // Takes the quick style out, deletes its files and rewrites the list.
  int Delete(const char* name);
  // A file name of the quick style directory (the kind's own when null);
  // the old file is kept as ".bak" and replaced only once the new one is
  // written whole.
  virtual int SaveQuickStyleList(const char* fileName);
  virtual const char* GetDefaultFileName() const = 0;

  // The list of the class read from the file's first "QuickStyles"
  // section, under parent; null (with an error report) when the file holds
  // none or a bad one.
  static SRDQuickStyleList* ReadQuickStyleFile(const char* path, const char* className, TYRNObject* parent);

 private:
  std::string smallDefault;
  std::string largeDefault;
  int32_t isSelected = 0;
};

class ZYQ_API SRDNeatlineQSTList : public SRDQuickStyleList {
 public:
  SRDNeatlineQSTList(TYRNObject* parent, const char* name, const PTNSubTree* tree = nullptr);
  const char* GetClassName() const override { return "SRDNeatlineQSTList"; }
  int CreateQuickStyle(SRDObject* element) override;
  const char* GetDefaultFileName() const override { return "neatline.qst"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

class ZYQ_API SRDTitleQSTList : public SRDQuickStyleList {
 public:
  SRDTitleQSTList(TYRNObject* parent, const char* name, const PTNSubTree* tree = nullptr);
  const char* GetClassName() const override { return "SRDTitleQSTList"; }
  int CreateQuickStyle(SRDObject* element) override;
  const char* GetDefaultFileName() const override { return "title.qst"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};
