// Lists and option menus: selection widgets over a list of strings. A
// list shows several lines with single or multiple selection; an option
// menu is a drop-down choice whose entries are child elements without a
// window of their own. The native halves live in win/winlist.cpp.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUX_API WUXList : public WUXElement {
 public:
  template <class... A>
  WUXList(WUXParent* parent, const char* name, A... args)
      : WUXList(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXList(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXList() override;
  WUXList(const WUXList&) = delete;
  WUXList& operator=(const WUXList&) = delete;

  const char* GetClassName() const override { return "WUXList"; }
  int GetClassIndex() const override { return 6; }
  int IsRealized() const override { return native != nullptr; }
  int IsSelection() const override { return 1; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetSelection() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVChangeGeometry() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  void SetSelection(int index, int notify, int recordable) override;
  int GetSelection(int** selections = nullptr) override;
  void SetText(const char* text, int notify) override;
  const char* GetText() const override;
  int VerifySelection(int index) override;
  void SetFirstVisibleLine(int line) override;
  int GetFirstVisibleLine() const;

  template <class... A>
  void SetList(int notify, A... args) {
    SetList(notify, WUXResList(wuxKeyFromList, args...));
  }
  void SetList(int notify, const WUXResList& resources);
  // The entries themselves, not a copy.
  char** GetList() const { return strings; }
  // The indices up to -1 are selected, after clearing the others when asked.
  void SetMultiSelection(const int* indices, int clear, int notify);

  // A WM_COMMAND notification of the list box; 1 when handled.
  int HandleCommand(int code);
  void* GetNativeRecord() const { return native; }

 private:
  // Takes the entries over when they differ from the current ones; false
  // (and the entries destroyed) when they are equal.
  bool ReplaceList(char** entries);
  void NTVSetList();
  void NTVSetMultiSelection(const int* indices, int clear);
  int* NTVGetSelection() const;
  void NTVSetFirstVisibleLine();
  int NTVGetFirstVisibleLine() const;
  void NTVInitSize();
  void NTVDestroy();
  int Count() const;
  static void CleanupDefaults();

  void* native = nullptr;
  int widthInChars = 1;
  int heightInLines = 1;
  char** strings = nullptr;
  int firstVisibleLine = -1;
};

class WUXOptionMenu;

class WUX_API WUXOptionItem : public WUXElement {
 public:
  template <class... A>
  WUXOptionItem(WUXOptionMenu* parent, const char* name, A... args)
      : WUXOptionItem(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXOptionItem(WUXOptionMenu* parent, const char* name, const WUXResList& resources);
  WUXOptionItem(const WUXOptionItem&) = delete;
  WUXOptionItem& operator=(const WUXOptionItem&) = delete;

  const char* GetClassName() const override { return "WUXOptionItem"; }
  int GetClassIndex() const override { return 10; }
  int IsRealized() const override { return 0; }
  int IsMovable() const override { return 0; }
  int IsResizable() const override { return 0; }
  void* GetNTVElement() const override;
  void NTVRealize() override;
  void NTVSetSensitive() override;
  void NTVSetText() override;
};

class WUX_API WUXOptionMenu : public WUXParent {
 public:
  template <class... A>
  WUXOptionMenu(WUXParent* parent, const char* name, A... args)
      : WUXOptionMenu(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXOptionMenu(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXOptionMenu() override;
  WUXOptionMenu(const WUXOptionMenu&) = delete;
  WUXOptionMenu& operator=(const WUXOptionMenu&) = delete;

  const char* GetClassName() const override { return "WUXOptionMenu"; }
  int GetClassIndex() const override { return 9; }
  int IsRealized() const override { return native != nullptr; }
  int IsSelection() const override { return 1; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetSelection() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVChangeGeometry() override;
  void RealizeChildren() override {}

  void SetText(const char* text, int notify) override;
  const char* GetText() const override;
  int VerifySelection(int index) override;
  void RecomputeSize() override;

  template <class... A>
  void SetList(int notify, A... args) {
    SetList(notify, WUXResList(wuxKeyFromList, args...));
  }
  void SetList(int notify, const WUXResList& resources);
  int GetOptionItemIndex(const char* text) const;
  // A heap copy of the entry's text, or null; the caller frees it.
  char* GetOptionItemName(int index) const;

  int HandleCommand(int code);
  void* GetNativeRecord() const { return native; }

 private:
  void MakeOptionItems(char** entries);
  void NTVSetList(bool resize);
  void NTVRecomputeSize();
  void NTVDestroy();
  int NativeHeight(int rows) const;
  static void CleanupDefaults();

  void* native = nullptr;
};
