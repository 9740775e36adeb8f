// The OpenGL pixmap: a child window that exists only to carry an OpenGL
// context, which the program draws into through the OpenGL wrapper's
// table. Without the native OpenGL binding it stays unrealised.
#pragma once

#include "wux/image.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUX_API WUXGLPixmap : public WUXParent {
 public:
  template <class... A>
  WUXGLPixmap(WUXParent* parent, const char* name, A... args)
      : WUXGLPixmap(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXGLPixmap(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXGLPixmap() override;

  const char* GetClassName() const override { return "WUXGLPixmap"; }
  int GetClassIndex() const override { return 12; }
  int IsRealized() const override { return native != nullptr; }
  void* GetNTVElement() const override { return native ? *static_cast<void* const*>(native) : nullptr; }
  void NTVRealize() override;
  void NTVChangeGeometry() override;
  void NTVSetVisible() override;
  void NTVSetSensitive() override;
  XOMColor NTVGetBackground() override;
  void NTVDestroy();

  // Each raises an error (to the caller's trap) when not realised.
  void MakeCurrent();
  void SwapBuffers();
  WUXImage* GetImage(WUXImageFormat format, int x, int y, int width, int height);
  WUXImage* GetLeftImage(WUXImageFormat format, int x, int y, int width, int height);
  WUXImage* GetRightImage(WUXImageFormat format, int x, int y, int width, int height);
  // Asks the program to draw: an Expose to its own callbacks.
  void Refresh();
  void SendRecordableEvent(XOMEvent* event);

  void NTVMakeCurrent();
  void NTVSwapBuffers();
  WUXImage* NTVGetImageGL(unsigned buffer, int x, int y, int width, int height);
  void* GetOpenGLInfo() const { return openGLInfo; }
  void* GetNativeRecord() const { return native; }

 private:
  static void CleanupDefaults();

  void* native = nullptr;
  void* openGLInfo = nullptr;
};
