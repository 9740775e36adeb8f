// The combo box: a text field, a small drop button and a drop list of
// strings below it. An editable one is typed into through the pixmap
// editor; typed text that matches an entry chooses it, other text is shown
// or, with YXTResAddTypedText, added to the list. The filter variant pairs
// each shown description with a file pattern.
#pragma once

#include "base/xom/color.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

class WUXButton;
class WUXDrawContext;
class WUXPixmap;
class WUXPixmapEditor;
class XOMEvent;
class YXTGenGraphicItem;
class YXTPopupGraphicList;

class WUX_API YXTComboBox : public WUXArea {
 public:
  template <class... A>
  YXTComboBox(WUXParent* parent, const char* name, A... args) : YXTComboBox(parent, name, ParseResources(args...)) {}
  YXTComboBox(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTComboBox() override;
  const char* GetClassName() const override { return "YXTComboBox"; }

  void SetSelection(int index, int notify, int unused) override;
  int GetSelection(int** selections = nullptr) override;
  void SetText(const char* text, int notify) override;
  const char* GetText() const override { return shown ? shown : ""; }
  void NTVSetSensitive() override;
  void ChangeGeometry() override;

  // 1 when an entry equal to the text (any letter case) was chosen.
  virtual int SetSelection(const char* text);
  virtual void InsertString(const char* text);
  template <class... A>
  void SetList(int notify, int firstKey, A... args) {
    SetList(notify, ParseResources(firstKey, args...));
  }
  virtual void SetList(int notify, const WUXResList& resources);
  virtual char** GetList() const { return entries; }
  virtual const char* GetOptionFromList(int index) const;
  virtual int GetListSize() const;
  virtual int Validate(WUXElement* display, const char* text);
  virtual int GetMaxPopupSize() const;

  void SetupResources(const WUXResList& resources);
  void SetTextFromSelection();
  void SetEntrySensitive(int sensitive, int index);
  void EnableTextFieldChangedAutomatically(int on) { textFollows = on; }

  // Opens the drop list below the field.
  void ButtonPressed();
  void HandleKey(int key, int modifier);
  void StartEditing();
  YXTPopupGraphicList* GetDropList() const { return dropList; }
  WUXButton* GetDropButton() const { return dropButton; }
  WUXPixmap* GetTextPixmap() const { return textPixmap; }
  WUXPixmapEditor* GetEditor() const { return editor; }

  static void ObjectDestroyCB(XOMEvent* event);
  static void RealizeCB(XOMEvent* event);

 protected:
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  int IndexOf(const char* text) const;
  // The width the field and its drop button share; derived boxes keep
  // room beside them for their own buttons.
  virtual int GetFieldXSize() const { return GetClientXSize(); }
  // How far down the field starts; derived boxes may put a button above it.
  virtual int GetFieldYOffset() const { return 0; }

 private:
  void DrawText();
  void BuildPopupMenu();
  void ItemSelected(int index, int notify);
  void CycleSelection(int forward);
  void TextChanged();
  static void DropCB(XOMEvent* event);
  static void KeyCB(XOMEvent* event);
  static void MouseCB(XOMEvent* event);
  static void ChosenCB(XOMEvent* event);
  static void HoverCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void EditedCB(XOMEvent* event);

  WUXArea* frameArea = nullptr;
  WUXDrawContext* context = nullptr;
  WUXPixmapEditor* editor = nullptr;
  YXTPopupGraphicList* dropList = nullptr;
  WUXButton* dropButton = nullptr;
  WUXPixmap* textPixmap = nullptr;
  YXTGenGraphicItem* hovered = nullptr;
  char** entries = nullptr;
  int textFollows = 1;
  int addTypedText = 0;
  int editing = 0;
  char* shown = nullptr;
};

// The filter chooser: entries "description words pattern" show their
// descriptions; GetText answers the pattern of the shown description.
class WUX_API YXTFilterComboBox : public YXTComboBox {
 public:
  template <class... A>
  YXTFilterComboBox(WUXParent* parent, const char* name, A... args)
      : YXTFilterComboBox(parent, name, ParseResources(args...)) {}
  YXTFilterComboBox(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTFilterComboBox() override;
  const char* GetClassName() const override { return "YXTFilterComboBox"; }
  using YXTComboBox::SetList;
  void SetList(int notify, const WUXResList& resources) override;
  const char* GetText() const override;

 private:
  char** descriptions = nullptr;
  char** patterns = nullptr;
};
