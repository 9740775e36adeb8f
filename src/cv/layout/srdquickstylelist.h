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
  // 1 (small page) for a null area, else the rank of its paper rectangle.
  int GetSizeCategory(TYRNMapArea* area) const;
  std::string GetDefaultNameForArea(TYRNMapArea* area) const { return GetDefaultName(GetSizeCategory(area)); }
  SRDQuickStyle* GetDefaultQuickStyleForArea(TYRNMapArea* area) const {
    return GetDefaultQuickStyle(GetSizeCategory(area));
  }
  int SetDefaultForArea(const char* name, TYRNMapArea* area) { return SetDefault(name, GetSizeCategory(area)); }
  // The quick style must be one of this list's.
  int SetDefaultForArea(SRDQuickStyle* style, TYRNMapArea* area) { return SetDefault(style, GetSizeCategory(area)); }
  int GetQuickStyleCount() const { return GetChildCount(); }
  SRDQuickStyle* GetQuickStyle(const char* name) const;
  int SetDefault(const char* name, int category);
  int SetDefault(SRDQuickStyle* style, int category);
  int GetIsSelected() const { return isSelected; }
  void SetIsSelected(int on) { isSelected = on; }
  int RenameQuickStyle(const char* oldName, const char* newName);
  // Built-in quick styles (not deletable) keep their names.
  int RenameQuickStyle(SRDQuickStyle* style, const char* newName);
  virtual int CreateQuickStyle(SRDObject* element) = 0;
  // A quick style of the kind under the parent holding a copy of the
  // element, not added to the list; null without element.
  virtual SRDQuickStyle* NewQuickStyle(TYRNObject* parent, const char* name, SRDObject* element) const = 0;
  int AddQuickStyle(SRDQuickStyle* style);
  // Takes the quick style out without destroying it.
  int Remove(SRDQuickStyle* style);
  int Remove(const char* name) { return Remove(GetQuickStyle(name)); }
  // Takes the quick style out, deletes its files and rewrites the list.
  int Delete(const char* name) { return Delete(GetQuickStyle(name)); }
  int Delete(SRDQuickStyle* style);
  // A walk over the quick styles in their order: First starts it again.
  SRDQuickStyle* First();
  SRDQuickStyle* Next();
  SRDQuickStyle* Current() const;
  // A new list (DestroyStringList) of the names in order, every quick
  // style serving any area; null for an empty list.
  char** GetQuickStyleNames(TYRNMapArea* area) const;
  // Tells the named quick style's element to show or hide its preview.
  int UpdatePreview(const char* name, int on);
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
  // The walk's position among the children; -1 before First.
  int cursor = -1;
};

// One list class per element kind; a kind whose quick styles cannot be made
// here answers 0 from CreateQuickStyle.
#define ZYQ_DECLARE_QUICK_STYLE_LIST(Class, File)                                                          \
  class ZYQ_API Class : public SRDQuickStyleList {                                                         \
   public:                                                                                                 \
    Class(TYRNObject* parent, const char* name, const PTNSubTree* tree = nullptr);                         \
    const char* GetClassName() const override { return #Class; }                                           \
    int CreateQuickStyle(SRDObject* element) override;                                                     \
    SRDQuickStyle* NewQuickStyle(TYRNObject* parent, const char* name, SRDObject* element) const override; \
    const char* GetDefaultFileName() const override { return File; }                                       \
    static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);             \
  };

ZYQ_DECLARE_QUICK_STYLE_LIST(SRDNeatlineQSTList, "neatline.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDBorderQSTList, "border.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDGridQSTList, "grid.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDLegendQSTList, "legend.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDLogoQSTList, "logo.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDNorthArrowQSTList, "narrow.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDScalebarQSTList, "scalebar.qst")
ZYQ_DECLARE_QUICK_STYLE_LIST(SRDTitleQSTList, "title.qst")

// The one owner of the eight lists, found under the application object;
// made on first use, when it finds the quick style directory.
class ZYQ_API SRDQuickStyleManager : public TYRNObject {
 public:
  enum { kKinds = 8, kAllKinds = 8 };
  // The manager, made with the first call; with no writable quick style
  // directory an error is reported and none is made.
  static SRDQuickStyleManager* Instance(TYRNObject* application);
  // The first writable of "$ZYQHOME/qkstyles/", "$USERHOME/qkstyles/",
  // "$USERHOME/" and the working directory; 0 when none is.
  static int SearchQuickStyleDirectory(std::string* found);

  SRDQuickStyleManager(TYRNObject* parent, const char* directory, int kind);
  ~SRDQuickStyleManager() override;
  const char* GetClassName() const override { return "SRDQuickStyleManager"; }
  void DestroyRespond() override;

  SRDQuickStyleList* GetList(int kind) const;
  int SetDefaultQuickStyle(int kind, const char* name, TYRNMapArea* area);
  int SetListSelected(int kind, int on);
  SRDQuickStyle* GetDefaultQuickStyle(int kind, TYRNMapArea* area) const;
  int SaveList(int kind, const char* fileName);
  // A new list (DestroyStringList) of the names of the kind's quick styles,
  // every one of which serves any area; null for an unknown kind.
  char** GetQuickStyleNames(int kind, TYRNMapArea* area) const;
  // 1 when the north arrow list holds a quick style, or else when the
  // installation's north arrow symbol file holds symbol 800.
  int HasNorthArrows() const;
  // Kind 0 to 7 reads that kind, 8 all; a missing or bad file gives an
  // empty list.
  void ReadLists(int kind);
  // The message keys naming the kinds, in kind order.
  static const char* const* GetKindKeys();

 private:
  SRDQuickStyleList* lists[kKinds] = {};
};
