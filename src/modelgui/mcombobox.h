// The editor's combo box: a one-line text field with a drop button drawn
// from bitmaps to its right, and a pop-up menu of text items that the
// button opens. It is an event object owning its toolkit elements, and
// passes their events on as its own.
#pragma once

#include "base/low/stringlist.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"

class WUXDrawContext;
class WUXElement;
class WUXImage;
class WUXParent;
class WUXPixmap;
class WUXPopupItem;
class WUXTextField;

class MComboBox : public XOMEvObject {
 public:
  enum { kMinTextWidth = 60, kButtonWidth = 14, kButtonHeight = 23 };
  MComboBox(WUXParent* parent, int width, int popupThreshold);
  ~MComboBox() override;
  const char* GetClassName() const override { return "MComboBox"; }

  int GetWidth() const;
  const char* GetText() const;
  void Place(WUXElement* rightOf, WUXElement* below, WUXElement* alignTop);
  void Resize(int width);
  void SetText(const char* text);
  void SetTextFromSelection();
  void SetPopupMenuList(const StringList list);
  void BuildPopupMenu();
  void SetSensitive(int flag);
  void SetVisible(int flag);
  // The file and layer choosers put the chosen item in the field themselves.
  void SetSetTextOnChoice(int flag) { setTextOnChoice_ = flag; }

  WUXTextField* GetTextField() const { return textField_; }
  WUXPixmap* GetButton() const { return button_; }
  WUXPopupItem* GetPopupMenu() const { return popup_; }
  int GetSelectedIndex() const { return selected_; }
  int GetPopupEntryCount() const { return entries_.GetCount(); }
  // The menu entry at a position of the item list (a separator repeats the
  // entry before it).
  WUXElement* GetPopupEntry(int position) const;
  StringList GetItems() const { return items_; }
  // The image the button shows now.
  WUXImage* GetButtonImage() const;

 private:
  void DrawButton();
  static void LayersTFCB(XOMEvent* event);
  static void ComboButtonPressCB(XOMEvent* event);
  static void ComboButtonReleaseCB(XOMEvent* event);
  static void ComboPixmapExposeCB(XOMEvent* event);
  static void ComboPMCB(XOMEvent* event);

  WUXParent* parent_;
  WUXTextField* textField_ = nullptr;
  WUXPixmap* button_ = nullptr;
  WUXDrawContext* dc_ = nullptr;
  WUXPopupItem* popup_ = nullptr;
  WUXImage* raised_ = nullptr;
  WUXImage* pressedImage_ = nullptr;
  WUXImage* insensitive_ = nullptr;
  int popupWidth_ = 0;
  StringList items_ = nullptr;
  XOMArray entries_;
  int selected_ = -1;
  int threshold_;
  int pressed_ = 0;
  int setTextOnChoice_ = 1;
};
