// The context's settings from resources, and each drawing operation:
// normalised rectangles, points shifted by the origin, justified or spread
// text, image bounds clipped to source and target, handed to the hooks.
#include "wux/drawcontext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/region.h"

namespace {

const WUXDrawContextHooks* gNative = nullptr;
const WUXDrawContextGL* gGL = nullptr;

// A zero-sized rectangle draws nothing; a negative size extends the other
// way.
bool Normalize(int* x, int* y, int* w, int* h) {
  if (*w == 0 || *h == 0) return false;
  if (*w < 0) {
    *x += *w;
    *w = -*w;
  }
  if (*h < 0) {
    *y += *h;
    *h = -*h;
  }
  return true;
}

// Shifts a caller's points by the offsets for as long as it lives, so
// that they come back unchanged on every way out.
class ShiftedPoints {
 public:
  ShiftedPoints(WUXPoint* points, int count, int dx, int dy) : points(points), count(count), dx(dx), dy(dy) {
    Move(dx, dy);
  }
  ~ShiftedPoints() { Move(-dx, -dy); }
  ShiftedPoints(const ShiftedPoints&) = delete;
  ShiftedPoints& operator=(const ShiftedPoints&) = delete;

 private:
  void Move(int mx, int my) {
    if ((mx == 0 && my == 0) || !points) return;
    for (int i = 0; i < count; ++i) {
      points[i].x += mx;
      points[i].y += my;
    }
  }
  WUXPoint* points;
  int count;
  int dx, dy;
};

}  // namespace

const WUXDrawContextHooks* WUXSetDrawContextHooks(const WUXDrawContextHooks* native) {
  const WUXDrawContextHooks* former = gNative;
  gNative = native;
  return former;
}

const WUXDrawContextGL* WUXSetDrawContextGL(const WUXDrawContextGL* gl) {
  const WUXDrawContextGL* former = gGL;
  gGL = gl;
  return former;
}

WUXDrawContext::WUXDrawContext(WUXPixmap* pixmap, const WUXResList& resources) : pixmap(pixmap) {
  FillDrawContext(resources);
  if (gNative && gNative->create) gNative->create(this);
  if (pixmap) pixmap->AddDrawContext(this);
}

WUXDrawContext::~WUXDrawContext() {
  if (pixmap) pixmap->RemoveDrawContext(this);
  if (gNative && gNative->destroy) gNative->destroy(this);
  std::free(native);
  native = nullptr;
}

int WUXDrawContext::FillDrawContext(const WUXResList& resources) {
  int changed = 0;
  if (const auto* color = static_cast<const XOMColor*>(resources.GetPtr(wuxDrawColor, nullptr))) {
    if (!(*color == attrib.color)) {
      attrib.color = XOMColor(color->GetRed(), color->GetGreen(), color->GetBlue());
      changed = 1;
    }
  }
  auto takeInt = [&](int key, int* field) {
    if (!resources.Exist(key)) return;
    const int value = resources.GetInt(key, *field);
    if (value != *field) {
      *field = value;
      changed = 1;
    }
  };
  takeInt(wuxLineWidth, &attrib.lineWidth);
  takeInt(wuxDrawFont, &attrib.font);
  takeInt(wuxDrawFunction, &attrib.function);
  if (resources.Exist(wuxDrawRegion)) {
    const auto* region = static_cast<const WUXRegion*>(resources.GetPtr(wuxDrawRegion, nullptr));
    if (region) {
      attrib.xOffset = region->GetPixmapXOff();
      attrib.yOffset = region->GetPixmapYOff();
      attrib.clip = XOMRect(attrib.xOffset, attrib.yOffset, region->GetXSize(), region->GetYSize());
    } else {
      attrib.xOffset = attrib.yOffset = 0;
      attrib.clip = XOMRect(-1, -1, -1, -1);
    }
    changed = 1;
  }
  if (resources.Exist(wuxClipRect)) {
    const auto* rect = static_cast<const XOMRect*>(resources.GetPtr(wuxClipRect, nullptr));
    const XOMRect clip = rect ? *rect : XOMRect(-1, -1, -1, -1);
    if (clip.x != attrib.clip.x || clip.y != attrib.clip.y || clip.width != attrib.clip.width ||
        clip.height != attrib.clip.height) {
      attrib.clip = clip;
      changed = 1;
    }
  }
  // The back buffer is a choice only where there is one to choose.
  if (resources.Exist(wuxDrawBuffer) && pixmap && pixmap->IsDoubleBuffered())
    attrib.bufferMask = resources.GetInt(wuxDrawBuffer, attrib.bufferMask);
  takeInt(wuxLineStyle, &attrib.lineStyle);
  return changed;
}

void WUXDrawContext::Change(const WUXResList& resources) {
  if (FillDrawContext(resources) && gNative && gNative->change) gNative->change(this);
}

bool WUXDrawContext::Drawable() const { return pixmap && pixmap->IsRealized(); }

const WUXDrawContextGL* WUXDrawContext::GLTwins() const {
  static const WUXDrawContextGL kNone{};
  if (!pixmap || !pixmap->IsOpenGLEnabled()) return nullptr;
  return gGL ? gGL : &kNone;
}

void WUXDrawContext::DrawPoint(int x, int y) {
  if (!Drawable()) return;
  x += attrib.xOffset;
  y += attrib.yOffset;
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->drawPoint) gl->drawPoint(this, x, y);
  } else if (gNative && gNative->drawPoint) {
    gNative->drawPoint(this, x, y);
  }
}

void WUXDrawContext::DrawLine(int x1, int y1, int x2, int y2) {
  if (!Drawable()) return;
  x1 += attrib.xOffset;
  y1 += attrib.yOffset;
  x2 += attrib.xOffset;
  y2 += attrib.yOffset;
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->drawLine) gl->drawLine(this, x1, y1, x2, y2);
  } else if (gNative && gNative->drawLine) {
    gNative->drawLine(this, x1, y1, x2, y2);
  }
}

void WUXDrawContext::NTVDrawLines(const WUXPoint* points, int count) {
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->drawLines) gl->drawLines(this, points, count);
  } else if (gNative && gNative->drawLines) {
    gNative->drawLines(this, points, count);
  }
}

void WUXDrawContext::DrawLines(WUXPoint* points, int count) {
  if (!Drawable() || !points || count <= 0) return;
  ShiftedPoints shifted(points, count, attrib.xOffset, attrib.yOffset);
  NTVDrawLines(points, count);
}

void WUXDrawContext::FillPolygon(WUXPoint* points, int count) {
  if (!Drawable() || !points || count <= 0) return;
  ShiftedPoints shifted(points, count, attrib.xOffset, attrib.yOffset);
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->fillPolygon) gl->fillPolygon(this, points, count);
  } else if (gNative && gNative->fillPolygon) {
    gNative->fillPolygon(this, points, count);
  }
}

void WUXDrawContext::DrawRectangle(int x, int y, int w, int h) {
  if (!Drawable() || !Normalize(&x, &y, &w, &h)) return;
  x += attrib.xOffset;
  y += attrib.yOffset;
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->drawRectangle) gl->drawRectangle(this, x, y, w, h);
  } else if (gNative && gNative->drawRectangle) {
    gNative->drawRectangle(this, x, y, w, h);
  }
}

void WUXDrawContext::FillRectangle(int x, int y, int w, int h) {
  if (!Drawable() || !Normalize(&x, &y, &w, &h)) return;
  x += attrib.xOffset;
  y += attrib.yOffset;
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->fillRectangle) gl->fillRectangle(this, x, y, w, h);
  } else if (gNative && gNative->fillRectangle) {
    gNative->fillRectangle(this, x, y, w, h);
  }
}

void WUXDrawContext::ClearArea(int x, int y, int w, int h) {
  if (!Drawable() || !Normalize(&x, &y, &w, &h)) return;
  x += attrib.xOffset;
  y += attrib.yOffset;
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->clearArea) gl->clearArea(this, x, y, w, h);
  } else if (gNative && gNative->clearArea) {
    gNative->clearArea(this, x, y, w, h);
  }
}

void WUXDrawContext::DrawEllipse(int x, int y, int w, int h) {
  if (!Drawable()) return;
  WUXPoint points[32];
  for (int i = 0; i < 32; ++i) {
    const double angle = i * (1.0 / 31.0) * 2.0 * M_PI;
    points[i].x = static_cast<int>(x + w * 0.5 * std::sin(angle)) + attrib.xOffset;
    points[i].y = static_cast<int>(y + h * 0.5 * std::cos(angle)) + attrib.yOffset;
  }
  NTVDrawLines(points, 32);
}

void WUXDrawContext::DrawText(int x, int y, const char* text) {
  if (!Drawable() || !text) return;
  const char* looked = NLSLookup(text);
  if (!looked || !*looked) return;
  // Text always goes through the native half, OpenGL-enabled or not.
  if (gNative && gNative->drawText) gNative->drawText(this, x + attrib.xOffset, y + attrib.yOffset, looked);
}

void WUXDrawContext::CalculateTextPosition(const XOMRect* rect, int justify, const char* text, int* px, int* py) {
  int scratchX = 0, scratchY = 0;
  if (!px) px = &scratchX;
  if (!py) py = &scratchY;
  if (!rect || justify < 0 || justify > 8) return;
  int tw = 0, th = 0;
  WUXStringSize(pixmap, text, &tw, &th, attrib.font);
  const int x = rect->x, y = rect->y, w = rect->width, h = rect->height;
  const int centreX = x + (w - tw) / 2, rightX = x + w - tw;
  const int middleY = y + (h + th) / 2, bottomY = y + h - 1, topY = y + th;
  static const int kX[9] = {0, 1, 2, 0, 0, 1, 2, 1, 2};  // 0 centre, 1 left, 2 right
  static const int kY[9] = {0, 0, 0, 2, 1, 1, 1, 2, 2};  // 0 middle, 1 top, 2 bottom
  *px = kX[justify] == 0 ? centreX : kX[justify] == 1 ? x : rightX;
  *py = kY[justify] == 0 ? middleY : kY[justify] == 1 ? topY : bottomY;
}

void WUXDrawContext::DrawText(const XOMRect* rect, int justify, const char* text) {
  if (!rect || !text || !*text || !Drawable()) return;
  const char* looked = NLSLookup(text);
  HeapList lines(TokenizeDelim(looked, "\n"));
  const int count = CountStringList(lines.get());
  if (count <= 0) return;
  if (count == 1 && justify == 9) {
    // Spread: one character to each cell of equal width.
    std::string line = lines.get()[0];
    while (line.size() > 1 && (line.back() == ' ' || line.back() == '\t' || line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    const int n = static_cast<int>(line.size());
    const XOMRect cell(rect->x, rect->y, rect->width / n, rect->height);
    int x = 0, y = 0;
    const char first[2] = {line[0], '\0'};
    CalculateTextPosition(&cell, 0, first, &x, &y);
    DrawText(x, y, first);
    for (int i = 1; i < n; ++i) {
      const char one[2] = {line[static_cast<size_t>(i)], '\0'};
      DrawText(rect->x + static_cast<int>(static_cast<double>(i) * rect->width / n), y, one);
    }
    return;
  }
  if (count == 1) {
    int x = 0, y = 0;
    CalculateTextPosition(rect, justify, lines.get()[0], &x, &y);
    DrawText(x, y, lines.get()[0]);
    return;
  }
  int lineHeight = 0;
  WUXStringSize(pixmap, "XXXXX", nullptr, &lineHeight, -1);
  XOMRect lineRect(rect->x, rect->y + (rect->height - count * lineHeight) / 2, rect->width, lineHeight);
  for (int i = 0; i < count; ++i, lineRect.y += lineHeight) {
    int x = 0, y = 0;
    CalculateTextPosition(&lineRect, justify, lines.get()[i], &x, &y);
    DrawText(x, y, lines.get()[i]);
  }
}

int WUXDrawContext::AdjustImageBounds(WUXImage* image, int* srcX, int* srcY, int* dstX, int* dstY, int* w, int* h) {
  if (!image || !pixmap) return 0;
  if (*w < 0) {
    *srcX += *w;
    *dstX += *w;
    *w = -*w;
  }
  if (*h < 0) {
    *srcY += *h;
    *dstY += *h;
    *h = -*h;
  }
  if (*srcX < 0) {
    *w += *srcX;
    *dstX -= *srcX;
    *srcX = 0;
  }
  if (*srcY < 0) {
    *h += *srcY;
    *dstY -= *srcY;
    *srcY = 0;
  }
  const int imageW = image->GetXSize(), imageH = image->GetYSize();
  if (*srcX + *w > imageW) *w = imageW - *srcX;
  if (*srcY + *h > imageH) *h = imageH - *srcY;
  if (*dstX < 0) {
    *w += *dstX;
    *srcX -= *dstX;
    *dstX = 0;
  }
  if (*dstY < 0) {
    *h += *dstY;
    *srcY -= *dstY;
    *dstY = 0;
  }
  const int pixmapW = pixmap->GetXSize(), pixmapH = pixmap->GetYSize();
  if (*dstX + *w > pixmapW) *w = pixmapW - *dstX;
  if (*dstY + *h > pixmapH) *h = pixmapH - *dstY;
  return *srcX < imageW && *srcY < imageH && *dstX < pixmapW && *dstY<pixmapH&& * w> 0 && *h > 0;
}

void WUXDrawContext::DrawImage(WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  if (!Drawable() || !AdjustImageBounds(image, &srcX, &srcY, &dstX, &dstY, &w, &h)) return;
  dstX += attrib.xOffset;
  dstY += attrib.yOffset;
  if (const WUXDrawContextGL* gl = GLTwins()) {
    if (gl->drawImage) gl->drawImage(this, image, srcX, srcY, dstX, dstY, w, h);
  } else if (gNative && gNative->drawImage) {
    gNative->drawImage(this, image, srcX, srcY, dstX, dstY, w, h);
  }
}

void WUXDrawContext::DrawLeftImage(WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  if (!Drawable()) return;
  if (!pixmap->GetOpenGLInfo())
    IMPError(-1, IMP_FATAL, "%s", "Draw left image is not available on a standard pixmap.\n");
  if (!AdjustImageBounds(image, &srcX, &srcY, &dstX, &dstY, &w, &h)) return;
  if (gGL && gGL->drawLeftImage)
    gGL->drawLeftImage(this, image, srcX, srcY, dstX + attrib.xOffset, dstY + attrib.yOffset, w, h);
}

void WUXDrawContext::DrawRightImage(WUXImage* image, int srcX, int srcY, int dstX, int dstY, int w, int h) {
  if (!Drawable() || !AdjustImageBounds(image, &srcX, &srcY, &dstX, &dstY, &w, &h)) return;
  if (gGL && gGL->drawRightImage)
    gGL->drawRightImage(this, image, srcX, srcY, dstX + attrib.xOffset, dstY + attrib.yOffset, w, h);
}
