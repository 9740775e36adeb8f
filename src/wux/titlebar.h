// Title bars and free-standing tool tips. A title bar is a caption strip
// across the full width of its parent, its text at the left in the system
// caption colours and its children (small buttons) lined up from the
// right. A tool tip is a tip window that the program shows where and with
// what text it likes. The native halves live in win/wintitlebar.cpp.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUX_API WUXTitleBar : public WUXParent {
 public:
  template <class... A>
  WUXTitleBar(WUXParent* parent, const char* name, A... args)
      : WUXTitleBar(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXTitleBar(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXTitleBar() override;
  WUXTitleBar(const WUXTitleBar&) = delete;
  WUXTitleBar& operator=(const WUXTitleBar&) = delete;

  const char* GetClassName() const override { return "WUXTitleBar"; }
  int GetClassIndex() const override { return 18; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  // Only the height follows a resize; the width follows the parent.
  int IsResizable() const override { return WUXOVertical; }
  // Of a region only y and the height are taken, of a move only y.
  void SetRegion(int x, int y, int width, int height, int vertical, int horizontal) override;
  void Move(int x, int y) override;
  void Resize(int width, int height) override;
  void ComputeGeometry() override;
  void RecomputeSize() override;
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVChangeGeometry() override;
  void NTVSetVisible() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  void* GetNativeRecord() const { return native; }

 private:
  void ChangeGeometry();
  // What follows each geometry request.
  void GeometryRequested();
  int ParentMargin() const;
  void NTVInitSize();
  void NTVDestroy();

  void* native = nullptr;
};

class WUX_API WUXToolTip : public WUXElement {
 public:
  template <class... A>
  WUXToolTip(WUXParent* parent, const char* name, A... args)
      : WUXToolTip(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXToolTip(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXToolTip() override;
  WUXToolTip(const WUXToolTip&) = delete;
  WUXToolTip& operator=(const WUXToolTip&) = delete;

  const char* GetClassName() const override { return "WUXToolTip"; }
  int GetClassIndex() const override { return 29; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVSetVisible() override;
  void NTVSetColor() override {}
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  // Non-zero: the tip shows at the screen point (x, y) instead of at the
  // pointer.
  void OveridePointerPos(int flag, int x, int y);
  int GetWidthInChars() const { return widthInChars; }
  void* GetNativeRecord() const { return native; }

 private:
  void NTVSetMaxChars(int chars);
  void NTVDestroy();
  static void CleanupDefaults();

  void* native = nullptr;
  int widthInChars = 20;
  int overridePosition = 0;
  int overrideX = -1;
  int overrideY = -1;
};
