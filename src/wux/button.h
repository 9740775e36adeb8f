// Push buttons (text, image or arrow), check boxes, radio buttons and the
// radio group that keeps one of its buttons selected without a window of
// its own. Check boxes and radio buttons also live in menus as entries.
// The native halves live in win/winbutton.cpp.
#pragma once

#include "wux/element.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXImage;
class WUXRadioManager;

class WUX_API WUXButton : public WUXElement {
 public:
  template <class... A>
  WUXButton(WUXParent* parent, const char* name, A... args)
      : WUXButton(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXButton(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXButton() override;
  // A copy would share the native record and the image.
  WUXButton(const WUXButton&) = delete;
  WUXButton& operator=(const WUXButton&) = delete;

  const char* GetClassName() const override { return "WUXButton"; }
  int GetClassIndex() const override { return 3; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  // A button that takes the keys (a dialog's default one): Return or
  // Space presses it, Tab moves on from it.
  void NTVSetFocus() override;
  void NTVSetColor() override;
  void NTVChangeGeometry() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  // Replaces the image of a button that has one; others ignore it.
  void SetImage(const WUXImage* image);
  WUXImage* _GetImage() const { return image; }
  // The shaded copy drawn while insensitive, null when unrealised.
  WUXImage* _GetInsensitiveImage() const;
  void SetPressed(int flag);
  int GetPressed() const { return pressed; }
  char GetMnemonic() const { return mnemonic; }
  char GetAccelerator() const { return accelerator; }
  int GetAcceleratorModifiers() const { return acceleratorModifiers; }
  // BN_CLICKED and the button's accelerator.
  void Activate();

 protected:
  void NTVInitSize();
  void NTVTogglePressed();
  void NTVDestroy();
  void NTVSetImage();

 private:
  void MakeArrow(int direction, const WUXResList& resources);
  static void CleanupDefaults();

  void* native = nullptr;
  WUXImage* image = nullptr;
  int pressed = 0;
  char mnemonic = 0;
  int acceleratorModifiers = 0;
  char accelerator = 0;
};

// What check boxes and radio buttons share: a control, or an entry of the
// menu they lie in.
class WUX_API WUXToggle : public WUXElement {
 public:
  WUXToggle(WUXParent* parent, const char* name) : WUXElement(parent, name) {}
  ~WUXToggle() override;
  WUXToggle(const WUXToggle&) = delete;
  WUXToggle& operator=(const WUXToggle&) = delete;

  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  void NTVSetVisible() override;
  void NTVSetColor() override;
  void NTVChangeGeometry() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  int GetPressed() const { return pressed; }
  // Checks or unchecks the control or the menu entry.
  void NTVCheck(int state);
  // 1 when the element or any of its ancestors is insensitive.
  int IsGrayed() const;
  int IsMenuEntry() const;
  int GetCommandId() const;
  // A pop-up menu makes the box its entry with an identifier it keeps.
  void MakeMenuEntry(void* menu);

 protected:
  void RealizeControl(uint32_t style);
  void NTVDestroy();
  // The entry is owner drawn for a check box, a plain string otherwise.
  void RewriteEntry(int ownerDrawn);
  // The text and a box beside it; a radio button is at least its text high.
  void NTVInitSize(int radio);

  void* native = nullptr;
  int pressed = 0;
};

class WUX_API WUXCheckBox : public WUXToggle {
 public:
  template <class... A>
  WUXCheckBox(WUXParent* parent, const char* name, A... args)
      : WUXCheckBox(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXCheckBox(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXCheckBox() override;

  const char* GetClassName() const override { return "WUXCheckBox"; }
  int GetClassIndex() const override { return 23; }
  void NTVRealize() override;
  void NTVMenuRealize() override;

  void SetPressed(int state, int notify);
  char GetMnemonic() const { return mnemonic; }
  // The text its menu entry is drawn with (valid until the next call).
  const char* NTVGetMenuText() const;

 private:
  static void CleanupDefaults();
  char mnemonic = 0;
};

class WUX_API WUXRadioButton : public WUXToggle {
 public:
  template <class... A>
  WUXRadioButton(WUXParent* parent, const char* name, A... args)
      : WUXRadioButton(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXRadioButton(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXRadioButton() override;

  const char* GetClassName() const override { return "WUXRadioButton"; }
  int GetClassIndex() const override { return 13; }
  void NTVRealize() override;
  void NTVMenuRealize() override;

  WUXRadioManager* GetRadioManager() const { return manager; }
  // The manager's bookkeeping.
  void _SetRadioManager(WUXRadioManager* m) { manager = m; }
  void _SetPressed(int state) { pressed = state; }
  // BN_CLICKED: selects the button in its group; 0 without a group.
  int Clicked();

 private:
  WUXRadioManager* manager = nullptr;
};

class WUX_API WUXRadioManager : public WUXElement {
 public:
  template <class... A>
  WUXRadioManager(WUXParent* parent, const char* name, A... args)
      : WUXRadioManager(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXRadioManager(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXRadioManager() override;
  WUXRadioManager(const WUXRadioManager&) = delete;
  WUXRadioManager& operator=(const WUXRadioManager&) = delete;

  const char* GetClassName() const override { return "WUXRadioManager"; }
  int GetClassIndex() const override { return 14; }
  int IsRealized() const override { return 1; }
  int IsSelection() const override { return 1; }
  int IsResizable() const override { return WUXONone; }
  int VerifySelection(int index) override { return index == -1 || (index >= 0 && index < buttons.GetCount()); }
  void NTVRealize() override {}
  void NTVSetVisible() override;
  void NTVSetSelection() override;
  void NTVUnsetSelection() override;
  void SetText(const char* text, int notify) override;
  const char* GetText() const override;
  void SetSensitive(int flag) override;

  void AddRadioButton(WUXRadioButton* button);
  void RemoveRadioButton(WUXRadioButton* button);
  const WUXArray& GetRadioButtons() const { return buttons; }

 private:
  WUXArray buttons;
};
