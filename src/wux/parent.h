// Containers of the element tree: the element array, parents with their
// client coordinates, framed and titled areas, offsets between parents and
// grid layout.
//
// Before realisation layout runs bottom-up: a child's geometry change asks
// its parent to recompute its size, and a parent that grows asks its own
// parent. Realising a window re-applies the right and bottom settings top
// down against the final sizes.
#pragma once

#include "wux/element.h"
#include "wux/wuxapi.h"

// Does not own its elements. Full arrays grow to twice their capacity
// plus 4.
class WUX_API WUXArray : public XOMObject {
 public:
  WUXArray() = default;
  WUXArray(const WUXArray& other);
  WUXArray& operator=(const WUXArray& other);
  ~WUXArray() override;

  const char* GetClassName() const override { return "WUXArray"; }

  void Add(WUXElement* element);
  // Removes in one pass, keeping the order: of two neighbouring copies the
  // second survives, so callers that must drop every copy repeat it.
  void Remove(WUXElement* element);
  void Empty() { count = 0; }
  // Null outside 0 .. count-1.
  WUXElement* operator[](int index) const;
  int GetCount() const { return count; }
  int GetCapacity() const { return capacity; }
  // Names are compared without case.
  WUXElement* Find(const char* name) const;
  int IsMember(const WUXElement* element) const;
  int HasClass(const char* className) const;
  // Elements placed at -1000 (not placed yet) do not count.
  int GetXExtents() const;
  int GetYExtents() const;
  int GetXSizeMax() const;
  int GetYSizeMax() const;
  int GetXSizeTotal() const;
  int GetYSizeTotal() const;

 private:
  int count = 0;
  int capacity = 0;
  WUXElement** elements = nullptr;
};

class WUX_API WUXParent : public WUXElement {
 public:
  WUXParent(WUXParent* parent, const char* name);
  // Destroys the children, last first.
  ~WUXParent() override;

  const char* GetClassName() const override { return "WUXParent"; }
  int IsParent() const override { return 1; }
  // Reaches every child, and the native side even when the flag is unchanged.
  void SetSensitive(int flag) override;
  void SetVisible(int flag) override;

  virtual int GetClientXSize() const { return width; }
  virtual int GetClientYSize() const { return height; }
  virtual void ResizeClientRegion(int w, int h) { Resize(w, h); }
  virtual void RecomputeSize() {}
  // Realises every child that is not a window, each with its state.
  virtual void RealizeChildren();

  void AddElement(WUXElement* element) { children.Add(element); }
  void RemoveElement(WUXElement* element) { children.Remove(element); }
  int IsChild(const WUXElement* element) const { return children.IsMember(element); }
  WUXArray& GetChildren() { return children; }
  const WUXArray& GetChildren() const { return children; }
  int GetNumChildren() const { return children.GetCount(); }
  int GetXOrigin() const { return xOrigin; }
  int GetYOrigin() const { return yOrigin; }
  int GetMargin() const { return margin; }
  // A name, or a path of names joined by "|" followed from this parent.
  WUXElement* FindElement(const char* name) const;

 protected:
  void DestroyChildren();

  WUXArray children;
  int xOrigin = 0;
  int yOrigin = 0;
  int margin = 0;
};

class WUXArea;

// The native half of areas, installed by the native layer; without it (or
// for a null entry) the operation does nothing.
struct WUXAreaHooks {
  void (*realize)(WUXArea* area);
  void (*destroy)(WUXArea* area);
  // Repaints, then lays the area out (ChangeGeometry).
  void (*changeGeometry)(WUXArea* area);
  void (*setVisible)(WUXArea* area);
  void (*setText)(WUXArea* area);
  void (*setSensitive)(WUXArea* area);
};
WUX_API const WUXAreaHooks* WUXSetAreaHooks(const WUXAreaHooks* native);

// A plain container with an optional frame and title.
class WUX_API WUXArea : public WUXParent {
 public:
  template <class... A>
  WUXArea(WUXParent* parent, const char* name, A... args)
      : WUXArea(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXArea(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXArea() override;

  const char* GetClassName() const override { return "WUXArea"; }
  int GetClassIndex() const override { return 2; }
  int IsRealized() const override { return native != nullptr; }
  void NTVRealize() override;
  void NTVChangeGeometry() override;
  void NTVSetVisible() override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  int GetClientXSize() const override;
  int GetClientYSize() const override;
  void ResizeClientRegion(int w, int h) override;
  void RecomputeSize() override;
  void ComputeGeometry() override;

  virtual void ChangeGeometry();
  virtual void NTVDestroy();
  virtual void SetResources(const WUXResList& resources);
  // The native layer's record.
  void* GetNativeRecord() const { return native; }
  void SetNativeRecord(void* record) { native = record; }

  int GetFrameStyle() const { return frameStyle; }
  int GetFrameWidth() const { return frameWidth; }
  int HasTitle() const { return titled; }
  // The height of "X" in the area's font, measured afresh each time.
  int GetTitleHeight();

 protected:
  // The native layer's record; non-null once realised.
  void* native = nullptr;
  int frameStyle = 0;
  int titled = 0;
  int titleHeight = 0;
  int frameWidth = 0;

 private:
  int TitleTerm() const;
  static void CleanupDefaults();
};

// The offset in the client coordinates of `to` that names the same window
// position as the offset in the client coordinates of `from`.
WUX_API int WUXConvertXOff(const WUXParent* from, const WUXParent* to, int x);
WUX_API int WUXConvertYOff(const WUXParent* from, const WUXParent* to, int y);

// Lays out the wuxElement entries of the list as a grid of `cells` columns
// (horizontal) or rows (otherwise); placement keys place the grid as a
// whole. Nothing happens without elements or cells.
WUX_API void WUXArrangeGrid(int orientation, int cells, int equalWidths, int equalHeights, const WUXResList& resources);
template <class... A>
void WUXArrangeGrid(int orientation, int cells, int equalWidths, int equalHeights, A... args) {
  WUXArrangeGrid(orientation, cells, equalWidths, equalHeights, WUXResList(wuxKeyFromList, args...));
}
