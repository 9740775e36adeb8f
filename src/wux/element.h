// The toolkit element: the platform-independent half of every button,
// label, area, window and of the display. Each operation updates the
// element's own state and, once the element is realised, forwards the change
// to its native half through the NTV operations, which do nothing here.
#pragma once

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"

class WUXParent;
class WUXWindow;
class WUXDisplay;

class WUX_API WUXElement : public XOMEvObject {
 public:
  // A null parent means the hidden root, made on first need; an element
  // named "Root" (case ignored) given no parent stays without one.
  WUXElement(WUXParent* parent, const char* name);
  ~WUXElement() override;
  WUXElement(const WUXElement&) = delete;
  WUXElement& operator=(const WUXElement&) = delete;

  const char* GetClassName() const override { return "WUXElement"; }
  // Each leaves the parent first, so that no walk over the parent's
  // children meets an element on its way out.
  void RequestDeferredDelete() override;
  void Destroy() override;
  void DestroyNow() override;

  virtual int GetClassIndex() const = 0;
  virtual void* GetNTVElement() const { return nullptr; }
  virtual int IsWindow() const { return 0; }
  virtual void SetRegion(int x, int y, int width, int height, int vertical, int horizontal);
  virtual void Move(int x, int y);
  virtual void Resize(int width, int height);
  template <class... A>
  void Size(int firstKey, A... args) {
    Size(WUXResList(firstKey, args...));
  }
  virtual void Size(const WUXResList& resources);
  template <class... A>
  void Place(int firstKey, A... args) {
    Place(WUXResList(firstKey, args...));
  }
  virtual void Place(const WUXResList& resources);
  virtual int GetWinXOff() const;
  virtual int GetWinYOff() const;
  virtual void SetSelection(int index, int notify, int recordable);
  virtual int GetSelection(int** selections = nullptr);
  virtual void _SetSelection(int index, int notify);
  virtual void SetSensitive(int flag);
  virtual void SetVisible(int flag);
  virtual void SetText(const char* text, int notify);
  virtual const char* GetText() const { return text; }
  virtual int IsRealized() const = 0;
  virtual int IsResizable() const;
  virtual int IsMovable() const { return 1; }
  virtual int IsVisible() const { return visible; }
  virtual int IsShell() const { return 0; }
  virtual int IsParent() const { return 0; }
  virtual int IsSelection() const { return 0; }
  virtual void _SetText(const char* text, int notify);
  virtual void _Move(int x, int y);
  virtual void _Resize(int width, int height);
  virtual void ComputeGeometry();
  virtual void _ComputeGeometry(const WUXResList& resources);

  virtual void NTVRealize() = 0;
  virtual void NTVMenuRealize() {}
  virtual void NTVSetText() {}
  virtual void NTVSetSensitive() {}
  virtual void NTVSetColor() {}
  virtual void NTVChangeGeometry() {}
  virtual void NTVSetVisible() {}
  virtual void NTVSetSelection() {}
  virtual void NTVUnsetSelection() {}
  virtual void NTVSetFocus() {}
  virtual int GetDisplayOffsets(int* x, int* y);
  virtual void SetFirstVisibleLine(int) {}
  virtual void GetCaretPos(int*, int*) {}
  virtual void SetCaretPos(int, int) {}
  virtual XOMColor NTVGetBackground() { return XOMColor(0, 0, 0); }
  virtual XOMColor NTVGetForeground() { return XOMColor(0, 0, 0); }
  virtual int VerifySelection(int) { return 0; }

  const char* GetName() const { return name; }
  WUXParent* GetParent() const { return parent; }
  WUXWindow* GetWindow() const { return window; }
  WUXDisplay* GetDisplay() const { return display; }
  void* GetNTVDisplay() const;
  void* GetElement() { return this; }
  int GetXOff() const { return x; }
  int GetYOff() const { return y; }
  int GetXSize() const { return width; }
  int GetYSize() const { return height; }
  void GetRegion(int* px, int* py, int* pwidth, int* pheight) const;
  XOMRect GetRect() const { return XOMRect(x, y, width, height); }
  int GetSensitive() const { return sensitive; }
  int IsSensitive() const { return sensitive; }
  int IsEditableText() const { return editableText; }
  const char* GetHintText() const { return hintText; }
  // The first hint element from here up the parents; none past the display.
  WUXElement* GetHintElement() const;
  void SetHintElement(WUXElement* element) { hintElement = element; }
  void SetHintText(const char* text);
  WUXResList* _GetResList() { return &ownResources; }
  const WUXResList* _GetResList() const { return &ownResources; }
  const XOMColor* _GetForeColor() const { return foreground; }
  const XOMColor* _GetBackColor() const { return background; }
  WUXFont GetFont() const { return ownResources.GetInt(wuxFont, 0); }
  // "Display|Window|...|Name", a new heap text the caller frees.
  char* GetFullName() const;

  // A null colour leaves that colour as it is.
  void SetColor(const XOMColor* fore, const XOMColor* back);
  XOMColor GetForeground();
  XOMColor GetBackground();
  void SetFocus();
  void ShowHint(const char* text);
  static void ShowHintCB(XOMEvent* event);

 protected:
  // The tail of every geometry change: the native side and a Geometry
  // event once realised, else the parent grows around the element.
  void GeometryChanged();

  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  WUXParent* parent = nullptr;
  char* name = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int visible = 1;
  int sensitive = 1;
  char* text = nullptr;
  WUXResList ownResources;
  int selection = -1;
  int editableText = 0;
  WUXElement* hintElement = nullptr;
  XOMColor* foreground = nullptr;
  XOMColor* background = nullptr;
  char* hintText = nullptr;

 private:
  void LeaveParent();
  int WinOffset(bool horizontal) const;
  // The looked-up text replaces the current one; false when they are equal.
  bool StoreText(const char* newText);
};

// Measures a text in a font (-1: the element's font). The native layer
// installs the measurer; without one every text measures 0 by 0.
typedef void (*WUXStringMeasurer)(WUXElement* element, const char* text, WUXFont font, int* width, int* height);
WUX_API WUXStringMeasurer WUXSetStringMeasurer(WUXStringMeasurer measurer);
// A text with line ends measures as its widest line by the number of
// lines; an empty text is one line high and 0 wide.
WUX_API void WUXStringSize(WUXElement* element, const char* text, int* width, int* height, WUXFont font);
// The largest of the pieces separated by "|".
WUX_API void WUXStringTokenSize(WUXElement* element, const char* text, int* width, int* height, WUXFont font);
// The largest width and height over the list's strings; 0 by 0 for none.
WUX_API void WUXStringListSize(WUXElement* element, char** const list, int* width, int* height, WUXFont font);

// The hidden root parent, null until the first element needs it.
WUXParent* WUXGetRoot();
