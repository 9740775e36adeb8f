// The pixmap: the toolkit's drawable element, a child window that drawing
// contexts draw into, optionally backed by an off-screen store (a
// persistent backing store, or the back buffer of double buffering) and
// optionally meant for OpenGL. Its pointer events also reach the regions
// it holds.
#pragma once

#include "base/xom/containers.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXPixmap;

// Key codes of the toolkit: characters are their own codes, other keys
// from 0x10000 on.
enum {
  WUXKeyReturn = 0x10000,
  WUXKeyEscape = 0x10001,
  WUXKeyLeft = 0x10002,
  WUXKeyRight = 0x10003,
  WUXKeyUp = 0x10004,
  WUXKeyDown = 0x10005,
  WUXKeyPageDown = 0x10006,
  WUXKeyPageUp = 0x10007,
  WUXKeyDelete = 0x10008,
  WUXKeyInsert = 0x10009,
  WUXKeyF1 = 0x1000A,
  WUXKeyF2 = 0x1000B,
  WUXKeyHome = 0x10019,
  WUXKeyEnd = 0x1001A,
  WUXKeyClear = 0x1001B,
  WUXKeyPad0 = 0x10020,
  WUXKeyTab = 0x1002B,
  WUXKeyBackSpace = 0x1002C,
  // The keyboard's menu key, which asks for the context menu.
  WUXKeyMenu = 0x1002D
};

// The native half of pixmaps, installed by the native layer; without it
// (or for a null entry) the operation does nothing.
struct WUXPixmapHooks {
  void (*realize)(WUXPixmap* pixmap);
  void (*destroy)(WUXPixmap* pixmap);
  void (*changeGeometry)(WUXPixmap* pixmap);
  void (*setVisible)(WUXPixmap* pixmap);
  void (*setSensitive)(WUXPixmap* pixmap);
  void (*scrollWindow)(WUXPixmap* pixmap, int dx, int dy);
  WUXImage* (*getImage)(WUXPixmap* pixmap, WUXImageFormat format, int x, int y, int width, int height);
  void (*backToFront)(WUXPixmap* pixmap, int srcX, int srcY, int dstX, int dstY);
};
WUX_API const WUXPixmapHooks* WUXSetPixmapHooks(const WUXPixmapHooks* native);

class WUX_API WUXPixmap : public WUXParent {
 public:
  template <class... A>
  WUXPixmap(WUXParent* parent, const char* name, A... args)
      : WUXPixmap(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXPixmap(WUXParent* parent, const char* name, const WUXResList& resources);
  // Deletes the drawing contexts still on the pixmap.
  ~WUXPixmap() override;

  const char* GetClassName() const override { return "WUXPixmap"; }
  int GetClassIndex() const override { return 11; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVChangeGeometry() override;
  void NTVSetVisible() override;
  void NTVSetSensitive() override;
  XOMColor NTVGetBackground() override;
  virtual void NTVDestroy();

  // With children, the event also goes to every child region.
  void SendRecordableEvent(XOMEvent* event);
  void PropogateWUXEvents(XOMEvent* event);
  // Redraws every child region after a size change.
  void ChangeGeometry();
  // Copies the back buffer to the window; the block always reaches the
  // pixmap's right and bottom edges (width and height are not used).
  void BackToFront(int srcX, int srcY, int dstX, int dstY, int width, int height);
  void ScrollWindow(int dx, int dy);
  // A new image the caller owns; null before realisation.
  WUXImage* GetImage(WUXImageFormat format, int x, int y, int width, int height);
  void TraversalOn(int flag) { traversal = flag; }

  // OpenGL members. MakeCurrent and SwapBuffers raise an error (to the
  // caller's trap) on a pixmap that is not realised; the rest do nothing
  // without the OpenGL wrapper.
  void MakeCurrent();
  void SwapBuffers();
  void SetGLOrtho(int x, int y, int width, int height, double zNear, double zFar);
  // 1 swaps the buffers, anything else flushes.
  void Refresh(int swap);
  // Images read from OpenGL are in RGB form whatever is asked for.
  WUXImage* GetLeftImage(WUXImageFormat format, int x, int y, int width, int height);
  WUXImage* GetRightImage(WUXImageFormat format, int x, int y, int width, int height);
  void NTVMakeCurrent();
  void NTVSwapBuffers();
  void NTVSetGLOrtho(int x, int y, int width, int height, double zNear, double zFar);
  void NTVRefresh(int swap);
  WUXImage* NTVGetImageGL(WUXImageFormat format, int x, int y, int width, int height);
  WUXImage* NTVGetLeftImageGL(WUXImageFormat format, int x, int y, int width, int height);
  WUXImage* NTVGetRightImageGL(WUXImageFormat format, int x, int y, int width, int height);
  int GetTraversal() const { return traversal; }

  void AddDrawContext(WUXDrawContext* context) { contexts.Add(context); }
  void RemoveDrawContext(WUXDrawContext* context) { contexts.Remove(context); }
  int GetNumDrawContexts() const { return contexts.GetCount(); }
  int IsUsingStore() const { return backingStore; }
  int IsDoubleBuffered() const { return doubleBuffer; }
  int HasBackingStore() const { return backingStore || doubleBuffer; }
  int IsOpenGLEnabled() const { return openGLInfo != nullptr; }
  void* GetOpenGLInfo() const { return openGLInfo; }
  int GetClearOnExpose() const { return clearOnExpose; }
  int GetStereoMode() const { return stereoMode; }
  // The native layer's record; its first field is the native window.
  void* GetNativeRecord() const { return native; }
  void SetNativeRecord(void* record) { native = record; }

 private:
  static void CleanupDefaults();

  void* native = nullptr;
  int stereoMode = 0;
  int stereoBuffer = 0;
  int backingStore = 0;
  XOMPackedArray contexts;
  int doubleBuffer = 0;
  void* openGLInfo = nullptr;
  int traversal = 1;
  int clearOnExpose = 1;
};
