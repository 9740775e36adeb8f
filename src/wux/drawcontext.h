// Drawing contexts: the toolkit's only way to draw. A context sits on a
// pixmap, keeps colour, line width, drawing function, font, clip, origin
// and target buffers, normalises what it is asked to draw and hands each
// operation to the native half, which draws into the pixmap's window (the
// front) and its off-screen store (the back).
#pragma once

#include "base/xom/color.h"
#include "base/xom/object.h"
#include "base/xom/rect.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"

class WUXPixmap;
class WUXImage;
class WUXDrawContext;

struct WUXPoint {
  int x;
  int y;
};

// The drawing functions of a context.
enum { WUXDrawCopy = 0, WUXDrawInvert = 1, WUXDrawInvert2 = 2, WUXDrawOr = 3, WUXDrawAnd = 4 };
// Buffer-mask bits: the window and the off-screen store.
enum { WUXDrawFront = 1, WUXDrawBack = 2 };

class WUX_API WUXDCAttrib {
 public:
  WUXDCAttrib() = default;
  WUXDCAttrib(const WUXDCAttrib&) = default;
  WUXDCAttrib& operator=(const WUXDCAttrib&) = default;

  // Any member of the clip at -1 means no clip.
  int HasClip() const { return clip.x != -1 && clip.y != -1 && clip.width != -1 && clip.height != -1; }

  int lineWidth = 1;
  XOMColor color{255, 255, 255};
  int function = WUXDrawCopy;
  WUXFont font = 0;
  XOMRect clip{-1, -1, -1, -1};
  int xOffset = 0;
  int yOffset = 0;
  int bufferMask = WUXDrawFront | WUXDrawBack;
  int lineStyle = 0;
};

// The native half of drawing contexts, installed by the native layer;
// without it (or for a null entry) the operation draws nothing. Points and
// rectangles arrive in pixmap pixels with the context's offsets applied.
struct WUXDrawContextHooks {
  void (*create)(WUXDrawContext* context);
  void (*change)(WUXDrawContext* context);
  void (*destroy)(WUXDrawContext* context);
  void (*drawPoint)(WUXDrawContext* context, int x, int y);
  void (*drawLine)(WUXDrawContext* context, int x1, int y1, int x2, int y2);
  void (*drawLines)(WUXDrawContext* context, const WUXPoint* points, int count);
  void (*drawRectangle)(WUXDrawContext* context, int x, int y, int w, int h);
  void (*fillRectangle)(WUXDrawContext* context, int x, int y, int w, int h);
  void (*fillPolygon)(WUXDrawContext* context, const WUXPoint* points, int count);
  void (*clearArea)(WUXDrawContext* context, int x, int y, int w, int h);
  void (*drawText)(WUXDrawContext* context, int x, int y, const char* text);
  void (*drawImage)(WUXDrawContext* context, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h);
};
WUX_API const WUXDrawContextHooks* WUXSetDrawContextHooks(const WUXDrawContextHooks* native);

// The twins of the native operations on OpenGL-enabled pixmaps. Until an
// OpenGL binding installs them none is available, and such pixmaps are
// drawn on by nothing but text.
struct WUXDrawContextGL {
  void (*drawPoint)(WUXDrawContext* context, int x, int y);
  void (*drawLine)(WUXDrawContext* context, int x1, int y1, int x2, int y2);
  void (*drawLines)(WUXDrawContext* context, const WUXPoint* points, int count);
  void (*drawRectangle)(WUXDrawContext* context, int x, int y, int w, int h);
  void (*fillRectangle)(WUXDrawContext* context, int x, int y, int w, int h);
  void (*fillPolygon)(WUXDrawContext* context, const WUXPoint* points, int count);
  void (*clearArea)(WUXDrawContext* context, int x, int y, int w, int h);
  void (*drawImage)(WUXDrawContext* context, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h);
  void (*drawLeftImage)(WUXDrawContext* context, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h);
  void (*drawRightImage)(WUXDrawContext* context, WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w,
                         int h);
};
WUX_API const WUXDrawContextGL* WUXSetDrawContextGL(const WUXDrawContextGL* gl);

class WUX_API WUXDrawContext : public XOMObject {
 public:
  template <class... A>
  explicit WUXDrawContext(WUXPixmap* pixmap, A... args) : WUXDrawContext(pixmap, WUXResList(wuxKeyFromList, args...)) {}
  WUXDrawContext(WUXPixmap* pixmap, const WUXResList& resources);
  ~WUXDrawContext() override;
  WUXDrawContext(const WUXDrawContext&) = delete;
  WUXDrawContext& operator=(const WUXDrawContext&) = delete;

  const char* GetClassName() const override { return "WUXDrawContext"; }

  template <class... A>
  void Change(int firstKey, A... args) {
    Change(WUXResList(firstKey, args...));
  }
  void Change(const WUXResList& resources);
  // Non-zero when a counted attribute changed.
  int FillDrawContext(const WUXResList& resources);
  WUXDCAttrib* GetDCAttrib() { return &attrib; }
  const WUXDCAttrib* GetDCAttrib() const { return &attrib; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  // The native layer's block.
  void* GetNativeBlock() const { return native; }
  void SetNativeBlock(void* block) { native = block; }

  void DrawPoint(int x, int y);
  void DrawLine(int x1, int y1, int x2, int y2);
  // The points are shifted by the offsets for the call and restored
  // afterwards, also when an error unwinds through it.
  void DrawLines(WUXPoint* points, int count);
  void FillPolygon(WUXPoint* points, int count);
  void DrawRectangle(int x, int y, int w, int h);
  void FillRectangle(int x, int y, int w, int h);
  void ClearArea(int x, int y, int w, int h);
  // (x, y) is the centre; 32 points, the last on the first.
  void DrawEllipse(int x, int y, int w, int h);
  // y is the bottom edge of the text.
  void DrawText(int x, int y, const char* text);
  void DrawText(const XOMRect* rect, int justify, const char* text);
  void CalculateTextPosition(const XOMRect* rect, int justify, const char* text, int* x, int* y);
  void DrawImage(WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h);
  void DrawLeftImage(WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h);
  void DrawRightImage(WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h);
  // Clips a blit to the image and to the pixmap; non-zero when something
  // is left to draw.
  int AdjustImageBounds(WUXImage* image, int* srcX, int* srcY, int* dstX, int* dstY, int* w, int* h);
  // On OpenGL: 1 turns drawing into inverting, anything else back to
  // copying.
  void SetXOR(int on);

 private:
  // Which table an operation goes to: the OpenGL twins on an
  // OpenGL-enabled pixmap, else the native half.
  const WUXDrawContextGL* GLTwins() const;
  bool Drawable() const;
  void NTVDrawLines(const WUXPoint* points, int count);

  WUXPixmap* pixmap = nullptr;
  void* native = nullptr;
  WUXDCAttrib attrib;
};
