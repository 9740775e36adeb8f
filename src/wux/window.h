// Top-level windows: their size from the children and from the row of
// action buttons along the bottom edge, popping up and down, the z-order of
// the windows that are up, the active window, and modality done by the
// toolkit itself through one process-wide modal stack.
#pragma once

#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXWindow;

// Each entry: the windows a modal window disabled, and that window (cleared
// when it is destroyed). Entries are owned by the stack.
class WUX_API WUXModalStack : public XOMObject {
 public:
  WUXModalStack() = default;
  ~WUXModalStack() override;
  // Two stacks sharing entries would free them twice.
  WUXModalStack(const WUXModalStack&) = delete;
  WUXModalStack& operator=(const WUXModalStack&) = delete;

  const char* GetClassName() const override { return "WUXModalStack"; }

  // Leaves out the modal exceptions and disables the windows of the list.
  void Push(WUXArray windows, WUXWindow* modal);
  // Re-enables what the top entry disabled, and unwinds further while the
  // window of the next entry is no longer showing.
  void Pop();
  WUXElement* Peek() const;
  void Delete(WUXElement* element);
  int IsStackEmpty() const { return count == 0; }
  int GetCount() const { return count; }

 private:
  struct Entry {
    WUXArray windows;
    WUXElement* modal;
  };
  Entry** entries = nullptr;
  int count = 0;
  int capacity = 0;
};

// Makes the button of an action row. The widget library installs it; with
// none installed AddActionButton makes nothing.
typedef WUXElement* (*WUXActionButtonFactory)(WUXWindow* window, const char* name, const WUXResList& resources);
WUX_API WUXActionButtonFactory WUXSetActionButtonFactory(WUXActionButtonFactory factory);

// The native half of top-level windows, installed by the native layer;
// without it (or for a null entry) the operation does nothing.
struct WUXWindowHooks {
  void (*realize)(WUXWindow* window);
  void (*popup)(WUXWindow* window);
  void (*popdown)(WUXWindow* window);
  void (*enable)(WUXWindow* window);
  void (*setText)(WUXWindow* window);
  void (*setSensitive)(WUXWindow* window);
  // Moves the native window, then lays the element out (ChangeGeometry).
  void (*changeGeometry)(WUXWindow* window);
  void (*moveSash)(WUXWindow* window, int y);
  // 1 when a visible window above overlaps; the overlap goes to rect.
  int (*isObscured)(WUXWindow* window, XOMRect* rect);
  int (*menubarYSize)(WUXWindow* window);
  void (*destroy)(WUXWindow* window);
  // The native window's outer corner on the display, its frame included.
  void (*framePosition)(const WUXWindow* window, int* x, int* y);
};
WUX_API const WUXWindowHooks* WUXSetWindowHooks(const WUXWindowHooks* native);

class WUX_API WUXWindow : public WUXParent {
 public:
  template <class... A>
  WUXWindow(WUXParent* parent, const char* name, A... args)
      : WUXWindow(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXWindow(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXWindow() override;

  const char* GetClassName() const override { return "WUXWindow"; }
  int GetClassIndex() const override { return 1; }
  int IsWindow() const override { return 1; }
  int IsRealized() const override { return native != nullptr; }
  void NTVRealize() override;
  void NTVSetText() override;
  void NTVSetSensitive() override;
  void NTVChangeGeometry() override;
  // The native window, once realised.
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void Move(int x, int y) override;
  void _Move(int x, int y) override;
  void Resize(int width, int height) override;
  void _Resize(int width, int height) override;
  int GetClientXSize() const override;
  int GetClientYSize() const override;
  void ResizeClientRegion(int w, int h) override;
  void RecomputeSize() override;

  virtual void Enable(int flag);
  virtual void SetResources(const WUXResList& resources);
  virtual void AddActionElement(WUXElement* element);
  // Windows of `disable` (or, when null, every showing window) are
  // disabled while this one is up modally.
  virtual void Popup(int modal, const WUXArray* disable);
  virtual void Popup(int modal, WUXWindow* other);
  virtual void Popdown();
  virtual int IsShowing() const { return showing; }
  virtual int IsEnabled() const { return enabled; }
  virtual void ModalException(int flag);
  virtual void RealizeShell();
  virtual void NTVPopup();
  virtual void NTVPopdown();
  virtual void NTVEnable();
  // The overlap with the first visible window above goes to rect.
  virtual int NTVIsObscured(XOMRect* rect);
  virtual int NTVIsObscured() { return NTVIsObscured(nullptr); }
  // The native layer's height of a menu bar and its sash between the client
  // area and the action row.
  virtual int NTVGetMenubarYSize();
  virtual void NTVMoveSash(int y);
  virtual void NTVDestroy();
  // The native layer's record, whose first field is the native window.
  void* GetNativeRecord() const { return native; }
  void SetNativeRecord(void* record) { native = record; }
  // Records offsets the native side already has, without any event.
  void _SetOffsets(int nx, int ny) {
    x = nx;
    y = ny;
  }

  template <class... A>
  WUXElement* AddActionButton(const char* name, A... args) {
    return AddActionButton(name, WUXResList(wuxKeyFromList, args...));
  }
  WUXElement* AddActionButton(const char* name, const WUXResList& resources);
  void ChangeGeometry();
  void GetExtents(int* width, int* height) const;
  // Moves the window to the top of the z-order; with a non-zero flag only
  // when it is in the list already.
  void ZOrderPromote(int flag);
  int IsObscured();
  int IsObscured(XOMRect* rect);
  static WUXWindow* GetActiveWindow() { return activeWindow; }
  int GetWindowStyle() const { return windowStyle; }
  int GetWindowData() const { return windowData; }
  int GetMenuBarYSize() const { return menuBarHeight; }
  int GetActionRowYSize() const { return actionRowHeight; }
  // Where the window lies on the display in the terms its creation takes:
  // the outer corner, frame included. Once realised the element's own
  // offsets describe the client area, which lies inside the frame; a window
  // created again at them would move by the frame each time.
  void GetFramePosition(int* x, int* y) const;
  int GetOuterXSize() const { return outerWidth; }
  int GetOuterYSize() const { return outerHeight; }
  int GetRequestedXSize() const { return requestedWidth; }
  int GetRequestedYSize() const { return requestedHeight; }
  const WUXArray& GetActionElements() const { return actions; }

  static WUXModalStack* GetModalStack() { return modalStack; }
  static const WUXArray* GetZOrder() { return zOrder; }
  static const WUXArray* GetModalExceptions() { return modalExceptions; }
  // Deletes the class-wide lists at exit.
  static void CleanupDefaults();
  // The display deletes the modal stack when it goes.
  static void FreeModalStack();
  // The modal stack, made when there is none yet.
  static WUXModalStack* UseModalStack();
  // Every showing, enabled and realised window of the display, the
  // windows inside windows included.
  static WUXArray GetWindowsToDisable(WUXDisplay* display);

 protected:
  void ZOrderRemove();

  void* native = nullptr;
  int modal = 0;
  int enabled = 1;
  int showing = 0;
  WUXArray actions;
  int outerWidth = 0;
  int outerHeight = 0;
  int menuBarHeight = 0;
  int actionRowHeight = 0;
  int requestedWidth = 0;
  int requestedHeight = 0;
  int windowData = -1;
  int windowStyle = 0;
  // Set while the window's place is the centred one it got when realised
  // and it has not been shown yet: a resize before then centres it again.
  int centred = 0;
  int frameDx = 0, frameDy = 0;

 private:
  static void ActiveWindowChangedCB(XOMEvent* event);
  static void ResizeIdle(void* window);
  static void MoveIdle(void* window);
  int DefaultMargin() const;
  // Centres the window on its owner window, else on the display, kept
  // inside the display's right and bottom edges.
  void Centre();
  // Lays out the action row below the client area at the current width:
  // recorded (_Move) while realising, requested (Move) after a resize.
  void LayoutActions(bool record);

  static WUXModalStack* modalStack;
  static WUXArray* modalExceptions;
  static WUXArray* zOrder;
  static WUXWindow* activeWindow;
};

// Pops down the window of the event's source element.
WUX_API void WUXPopdownWindowCB(XOMEvent* event);
