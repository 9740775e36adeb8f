// Menus as element trees: a menu item in a window is an entry of its menu
// bar, a menu item with children a pull-down or cascade whose children are
// its entries; a pop-up item in a window is a context menu built afresh
// each time it is shown. The native halves live in win/winmenu.cpp.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXImage;
class WUXWindow;

class WUX_API WUXMenuItem : public WUXParent {
 public:
  // The key of the flag that leaves room for images in the entries.
  enum { MenuHasImageKey = 91 };

  template <class... A>
  WUXMenuItem(WUXParent* parent, const char* name, A... args)
      : WUXMenuItem(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXMenuItem(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXMenuItem() override;
  WUXMenuItem(const WUXMenuItem&) = delete;
  WUXMenuItem& operator=(const WUXMenuItem&) = delete;

  const char* GetClassName() const override { return "WUXMenuItem"; }
  int GetClassIndex() const override { return 7; }
  int IsRealized() const override { return native != nullptr; }
  int IsMovable() const override { return 0; }
  // Its own menu for a pull-down or cascade, else null.
  void* GetNTVElement() const override;
  void RealizeChildren() override;
  void NTVRealize() override;
  void NTVMenuRealize() override;
  void NTVSetSensitive() override;
  void NTVSetText() override;
  void NTVSetVisible() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  virtual void SetResources(const WUXResList& resources);
  char GetMnemonic() const { return mnemonic; }
  int GetAcceleratorModifiers() const { return acceleratorModifiers; }
  char GetAccelerator() const { return accelerator; }
  WUXImage* GetImage() const { return image; }
  // The item owns the image from now on.
  void SetImage(WUXImage* newImage);
  int MenuHasImage() const { return menuHasImage; }
  // The entry position (hidden items have none) of the first child menu
  // item or check box whose mnemonic is the character in either case; -1
  // when none.
  int GetPositionOfMenuWithMnemonic(char ch) const;
  // The entry's text (valid until the next call).
  const char* NTVGetMenuText() const;
  // The command identifier, 0 before realisation.
  int GetCommandId() const;
  // The menu this entry lies in.
  void* GetContainingMenu() const;

  // Batches the menu-bar redraws of one window until EndMenuChanges.
  static void StartMenuChanges(WUXWindow* window);
  static void EndMenuChanges();
  static WUXWindow* GetBatchedWindow();
  // Redraws the window's bar unless its changes are being batched.
  static void RedrawMenuBar(const WUXElement* element);

 protected:
  void NTVDestroy();

 private:
  int Grayed() const;
  void AppendEntry(void* menu, int inBar);

  void* native = nullptr;
  char mnemonic = 0;
  int acceleratorModifiers = 0;
  char accelerator = 0;
  WUXImage* image = nullptr;
  int menuHasImage = 0;
};

class WUX_API WUXPopupItem : public WUXParent {
 public:
  // Entries shown in one menu before the rest go into a "More" cascade.
  enum { EntriesPerMenu = 40 };

  template <class... A>
  WUXPopupItem(WUXParent* parent, const char* name, A... args)
      : WUXPopupItem(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXPopupItem(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXPopupItem() override;
  WUXPopupItem(const WUXPopupItem&) = delete;
  WUXPopupItem& operator=(const WUXPopupItem&) = delete;

  const char* GetClassName() const override { return "WUXPopupItem"; }
  int GetClassIndex() const override { return 21; }
  int IsRealized() const override { return native != nullptr; }
  int IsMovable() const override { return 0; }
  int IsResizable() const override { return 0; }
  void NTVRealize() override {}
  void RealizeChildren() override {}
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  // Shows a top-level pop-up menu at (x, y) of the window's client area;
  // button 3 is the right mouse button. Other pop-up items do nothing.
  void Popup(int x, int y, int button);
  WUXImage* GetImage() const { return image; }
  void SetImage(WUXImage* newImage);
  int MenuHasImage() const { return menuHasImage; }
  int GetCommandId() const;
  // The native menu last built, null when none.
  void* GetMenu() const;

 private:
  void NTVPopup(int x, int y, int button);
  void NTVDestroy();
  // Fills the menu with the children's entries.
  void Build(void* menu);

  void* native = nullptr;
  WUXImage* image = nullptr;
  int menuHasImage = 0;
};

// The command of a menu or pop-up entry; 1 when handled.
int WUXMenuCommand(WUXElement* element);
