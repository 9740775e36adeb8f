// The graphic list: a drop-down chooser of colours and images. A framed
// field shows the chosen entry (a swatch, an image, or the None or More
// text), a narrow arrow button beside it opens the pop-up grid of all
// entries, and choosing there sets the field.
#pragma once

#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/object.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtpopuplist.h"

// Couples entries that paint themselves through one virtual Draw with an area widget that keeps
// them in an array beside a drawing area, an arrow button and a pop-up. Resources come in as a
// flat run of arguments or as a ready list. The flat form goes through ParseResources, which
// registers the resource keys before it builds the list, and then joins the same constructor or
// SetupResources call as the ready form. The selection is a plain integer that starts below zero,
// so it must be checked before it serves as an index.
class WUXDrawContext;
class WUXElement;
class WUXImage;
class WUXPixmap;
class WUXPixmapButton;
class XOMEvent;

// One entry of the field side: it paints itself into the field's pixmap.
class WUX_API GraphicInfo : public XOMObject {
 public:
  const char* GetClassName() const override { return "GraphicInfo"; }
  virtual void Draw(WUXElement* cell, WUXDrawContext* context) = 0;

 protected:
  // Clears the cell; false when there is nothing to draw on.
  static bool Clear(WUXElement* cell, WUXDrawContext* context);
  static void Fill(WUXElement* cell, WUXDrawContext* context, const XOMColor& color);
};

class WUX_API XOMColorGI : public GraphicInfo {
 public:
  explicit XOMColorGI(const XOMColor* color);
  ~XOMColorGI() override;
  const char* GetClassName() const override { return "XOMColorGI"; }
  void Draw(WUXElement* cell, WUXDrawContext* context) override;

 private:
  XOMColor* color = nullptr;
};

class WUX_API RGBColorGI : public GraphicInfo {
 public:
  RGBColorGI(unsigned char r, unsigned char g, unsigned char b);
  const char* GetClassName() const override { return "RGBColorGI"; }
  void Draw(WUXElement* cell, WUXDrawContext* context) override;

 private:
  // Held by value, so each component is limited to 0 to 255 and, unlike the sibling classes that
  // hold a pointer, this one declares no destructor.
  unsigned char red, green, blue;
};

class WUX_API CharColorGI : public GraphicInfo {
 public:
  explicit CharColorGI(const char* text);
  ~CharColorGI() override;
  const char* GetClassName() const override { return "CharColorGI"; }
  void Draw(WUXElement* cell, WUXDrawContext* context) override;

 private:
  char* text = nullptr;
};

class WUX_API ImageGI : public GraphicInfo {
 public:
  explicit ImageGI(const WUXImage* image);
  ~ImageGI() override;
  const char* GetClassName() const override { return "IconGI"; }
  void Draw(WUXElement* cell, WUXDrawContext* context) override;

 private:
  WUXImage* image = nullptr;
};

class WUX_API YXTGraphicList : public WUXArea {
 public:
  // The list made here is a temporary that lives until the delegated constructor returns. That
  // constructor has to read what it needs from the list and must not keep a reference to it.
  template <class... A>
  YXTGraphicList(WUXParent* parent, const char* name, A... args)
      : YXTGraphicList(parent, name, ParseResources(args...)) {}
  YXTGraphicList(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTGraphicList() override;
  const char* GetClassName() const override { return "YXTGraphicList"; }

  // The separate first key makes a call without arguments fail to compile. The rest takes the same
  // route as construction, so a key is parsed alike in both places.
  template <class... A>
  void Change(int firstKey, A... args) {
    SetupResources(ParseResources(firstKey, args...));
  }
  void SetupResources(const WUXResList& resources);

  void Add(unsigned char r, unsigned char g, unsigned char b, int notify);
  void Add(const unsigned char* planes, int count, int notify);
  // The pointer type alone picks among the two-argument forms. A bare nullptr fits the colour,
  // image and text forms equally well, so Add(nullptr, 1) does not compile without a cast.
  void Add(const XOMColor* color, int notify);
  void Add(XOMColor** colors, int count, int notify);
  void Add(const WUXImage* image, int notify);
  void Add(WUXImage** images, int count, int notify);
  void Add(const char* colorText, int notify);
  void Add(char** colorTexts, int count, int notify);
  void Empty(int notify);
  int GetCount() const { return entries.GetCount(); }
  GraphicInfo* GetEntry(int index) const;

  void SetSelection(int index, int notify);
  // Returns the raw value, which is -3 at the start, so test for a negative result before passing
  // it on as an index.
  int GetSelection() const { return chosen; }
  void ClearSelection();
  void DrawSelection(const XOMColor* color);
  void DrawSelection(unsigned char r, unsigned char g, unsigned char b);
  void DrawSelection(const char* colorText);
  void DrawSelection(WUXImage* image);
  void DrawTextSelection(const char* text);
  int GetSelectionXSize() const;
  int GetSelectionYSize() const;

  void SetStyle(YXTGLButtonStyle style);
  void SetNoneText(const char* text);
  const char* GetNoneText() const;
  void SetMoreText(const char* text);
  const char* GetMoreText() const;

  void ChangeGeometry() override;

  // Opens the pop-up below the field.
  void PopupList();
  void HandleKey(int key, int modifier);
  // This and the four accessors after it return the members as they stand; a part that has not
  // been made yet comes back as null.
  YXTPopupGraphicList* GetPopupList() const { return popup; }
  WUXPixmap* GetMainPixmap() const { return mainPixmap; }
  WUXPixmap* GetButtonPixmap() const { return buttonPixmap; }
  WUXPixmapButton* GetPixmapButton() const { return pixmapButton; }
  WUXArea* GetMainArea() const { return mainArea; }

 private:
  // Static because the delegating constructor calls it before any member of the object exists.
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  void AddEntry(GraphicInfo* entry);
  void Notify(int notify);
  void PaintSelection();
  void PaintButton();
  void UpdatePopupWidth();
  void CycleSelection(int forward);
  static void RealizeCB(XOMEvent* event);
  static void KeyCB(XOMEvent* event);
  static void ArrowCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);

  int chosen = -3;
  WUXArea* mainArea = nullptr;
  WUXPixmap* mainPixmap = nullptr;
  WUXPixmap* buttonPixmap = nullptr;
  WUXPixmapButton* pixmapButton = nullptr;
  WUXDrawContext* context = nullptr;
  XOMArray entries;
  YXTPopupGraphicList* popup = nullptr;
};
