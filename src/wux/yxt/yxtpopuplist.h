// The pop-up graphic list: a borderless window holding a grid of pixmap
// buttons (colour swatches, images or texts), scrolled by rows, with an
// optional None button above the grid and More button below it. Choosing
// closes the window and sends Select; pointing at an entry sends
// ValueChanged with it as the highlight item.
#pragma once

#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/object.h"
#include "wux/window.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

class WUXArea;
class WUXDrawContext;
class WUXImage;
class WUXPixmap;
class WUXPixmapButton;
class WUXScrollBar;
class XOMEvent;

enum YXTGLButtonStyle { YXTGLNoButtons = 0, YXTGLNoneButton = 1, YXTGLMoreButton = 2, YXTGLBothButtons = 3 };

// Reads "red|green|blue" (three integers); false, leaving the colour as it
// is, when any of the three is missing.
WUX_API bool YXTParseColorText(const char* text, XOMColor* color);

// How many colours a plane array of count bytes holds (red plane, then
// green, then blue), tracing a count that is negative (-1 then) or not a
// multiple of 3.
int YXTColorPlaneCount(int count);
// How many texts a null-ended list holds, tracing a count beyond them; 0
// for a null list or a count of 0 or less.
int YXTColorTextCount(char** texts, int count);

// One entry of the pop-up: the main pixmap it lives in and its button,
// made on first request by the entry's kind.
class WUX_API YXTGenGraphicItem : public XOMObject {
 public:
  explicit YXTGenGraphicItem(WUXPixmap* parent) : parent(parent) {}
  ~YXTGenGraphicItem() override;
  const char* GetClassName() const override { return "YXTGenGraphicItem"; }

  // Null when the entry cannot have one (a colour text that does not read).
  WUXPixmapButton* GetButton();
  virtual void ChangeBackgroundColor(const XOMColor& color);
  virtual int Matches(const char*) const { return 0; }
  virtual int Matches(const XOMColor*) const { return 0; }
  virtual int Matches(const WUXImage*) const { return 0; }

 protected:
  // The button of this kind, named name; null for none.
  virtual WUXPixmapButton* MakeButton(const char* name) = 0;
  WUXPixmap* parent;
  WUXPixmapButton* button = nullptr;

 private:
  static void EnterCB(XOMEvent* event);
};

class WUX_API YXTXOMColorGI : public YXTGenGraphicItem {
 public:
  YXTXOMColorGI(WUXPixmap* parent, const XOMColor& color) : YXTGenGraphicItem(parent), color(color) {}
  const char* GetClassName() const override { return "YXTXOMColorGI"; }
  int Matches(const XOMColor* other) const override { return other && *other == color; }

 protected:
  WUXPixmapButton* MakeButton(const char* name) override;
  XOMColor color;
};

class WUX_API YXTRGBColorGI : public YXTXOMColorGI {
 public:
  YXTRGBColorGI(WUXPixmap* parent, unsigned char r, unsigned char g, unsigned char b)
      : YXTXOMColorGI(parent, XOMColor(r, g, b)) {}
  const char* GetClassName() const override { return "YXTRGBColorGI"; }
};

class WUX_API YXTCharColorGI : public YXTGenGraphicItem {
 public:
  YXTCharColorGI(WUXPixmap* parent, const char* text);
  ~YXTCharColorGI() override;
  const char* GetClassName() const override { return "YXTCharColorGI"; }
  int Matches(const char* other) const override;
  int Matches(const XOMColor* other) const override;

 protected:
  WUXPixmapButton* MakeButton(const char* name) override;
  char* text;
};

class WUX_API YXTImageGI : public YXTGenGraphicItem {
 public:
  YXTImageGI(WUXPixmap* parent, const WUXImage& image);
  ~YXTImageGI() override;
  const char* GetClassName() const override { return "YXTImageGI"; }
  // By identity with the entry's own copy.
  int Matches(const WUXImage* other) const override { return other && other == image; }
  void ChangeBackgroundColor(const XOMColor& color) override;

 protected:
  WUXPixmapButton* MakeButton(const char* name) override;
  WUXImage* image;
};

class WUX_API YXTTextGI : public YXTGenGraphicItem {
 public:
  YXTTextGI(WUXPixmap* parent, const char* text);
  ~YXTTextGI() override;
  const char* GetClassName() const override { return "YXTTextGI"; }
  int Matches(const char* other) const override;
  void ChangeBackgroundColor(const XOMColor& color) override;

 protected:
  WUXPixmapButton* MakeButton(const char* name) override;
  char* text;
};

class WUX_API YXTPopupGraphicList : public WUXWindow {
 public:
  template <class... A>
  YXTPopupGraphicList(WUXParent* parent, const char* name, YXTGLButtonStyle style, A... args)
      : YXTPopupGraphicList(parent, name, style, ParseResources(args...)) {}
  YXTPopupGraphicList(WUXParent* parent, const char* name, YXTGLButtonStyle style, const WUXResList& resources);
  ~YXTPopupGraphicList() override;
  const char* GetClassName() const override { return "YXTPopupGraphicList"; }

  template <class... A>
  void Change(int firstKey, A... args) {
    SetupResources(ParseResources(firstKey, args...));
  }
  void SetupResources(const WUXResList& resources);

  void Add(const XOMColor* color);
  void Add(XOMColor** colors, int count);
  void Add(const WUXImage* image);
  void Add(WUXImage** images, int count);
  void Add(unsigned char r, unsigned char g, unsigned char b);
  void Add(const unsigned char* planes, int count);
  void Add(const char* colorText);
  void Add(char** colorTexts, int count);
  // Appends a text entry per string of key 11 or the "|"-separated text.
  template <class... A>
  void SetList(int firstKey, A... args) {
    SetList(ParseResources(firstKey, args...));
  }
  void SetList(const WUXResList& resources);

  void Empty();
  int IsEmpty() const { return entries.GetCount() == 0; }
  int GetCount() const { return entries.GetCount(); }
  YXTGenGraphicItem* GetItem(int index) const;

  void Popup(int x, int y, int highlight);
  void Refresh();
  virtual void Resize(int width, int height) override;

  void SetStyle(YXTGLButtonStyle style);
  YXTGLButtonStyle GetStyle() const { return style; }
  void SetNoneText(const char* text);
  const char* GetNoneText() const { return noneText; }
  void SetMoreText(const char* text);
  const char* GetMoreText() const { return moreText; }

  void SetSensitive(int entry, int on);
  int IsEntrySensitive(int entry) const;
  int GetEntryIndex(const char* text) const;
  int GetEntryIndex(const XOMColor* color) const;
  int GetEntryIndex(const WUXImage* image) const;

  void SetHighligthItem(YXTGenGraphicItem* item, int notify);
  YXTGenGraphicItem* GetHighligthItem() const { return highlight; }
  void ChangeBackgroundColor(YXTGenGraphicItem* item, const XOMColor* color);

  int GetPopupSelection() const { return chosen; }
  int GetFocusedItem() const { return focused; }
  int GetNumRows() const { return rows; }
  int GetNumColumns() const { return columns; }
  int GetDefaultWidth() const { return buttonWidth; }
  int GetDefaultHeight() const { return buttonHeight; }
  int GetButtonWidth() const { return currentWidth; }
  int GetButtonHeight() const { return currentHeight; }
  int GetInsideMargin() const { return insideMargin; }
  WUXPixmap* GetMainPixmap() const { return mainPixmap; }
  WUXScrollBar* GetScrollBar() const { return scrollBar; }
  WUXPixmapButton* GetNoneButton() const { return noneButton; }
  WUXPixmapButton* GetMoreButton() const { return moreButton; }
  int GetFirstVisibleRow() const { return firstRow; }

  // Moves the keyboard focus (same encoding as the selection).
  void SetFocusedItem(int entry);
  // Chooses and closes.
  void Choose(int entry);
  void HandleKey(int key);

 protected:
  void AddItem(YXTGenGraphicItem* item);

 private:
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  enum Direction { Up, Down, Left, Right };
  void Initialize();
  void UpdateFromStyle();
  void CalculateSize(int* windowWidth, int* windowHeight);
  void PlacePixmapButtons(int width, int height);
  void ResizePixmaps();
  void Geometry();
  void MakeItemVisible(int entry);
  void ShowRows(int first, int last);
  int FirstItem() const;
  int LastItem() const;
  int GetNextItem(Direction direction, int from) const;
  int StepItem(Direction direction, int from) const;
  WUXPixmapButton* ButtonOf(int entry) const;
  WUXPixmapButton* MakeExtraButton(WUXPixmap* section, const char* name, const char* text, int choice);
  int SectionHeight() const;
  static void KeyCB(XOMEvent* event);
  static void WheelCB(XOMEvent* event);
  static void ScrollCB(XOMEvent* event);
  static void ChooseCB(XOMEvent* event);
  static void LoseFocusCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  int chosen = -3;
  int insideMargin = 0;
  int fixedWidth = 0;
  int fixedHeight = 0;
  YXTGLButtonStyle style = YXTGLNoButtons;
  int rows = 1;
  int columns = 1;
  int buttonHeight = 16;
  int buttonWidth = 16;
  int fixedSize = 0;
  XOMArray entries;
  char* noneText = nullptr;
  char* moreText = nullptr;
  WUXPixmapButton* noneButton = nullptr;
  WUXPixmapButton* moreButton = nullptr;
  WUXPixmap* topSection = nullptr;
  WUXPixmap* bottomSection = nullptr;
  int sectionWidth = 0;
  int sectionHeight = 0;
  int currentWidth = 16;
  int currentHeight = 16;
  WUXPixmap* mainPixmap = nullptr;
  WUXDrawContext* context = nullptr;
  WUXArea* mainArea = nullptr;
  WUXScrollBar* scrollBar = nullptr;
  int barShown = 0;
  int firstRow = 0;
  int lastRow = 0;
  YXTGenGraphicItem* highlight = nullptr;
  int focused = -3;
  int resizing = 0;
  int laidWidth = -1;
  int laidHeight = -1;
};
