// Textures of the cube's faces, what a texture is made from (data extents
// and the direction the slice is seen in), and the texture providers that
// colour sub-cubes of a data provider into padded RGB textures.
#pragma once

#include <cstdint>

#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cubekit/cbkapi.h"

class GLData;
class GLDataExtents;
class GLDataProvider;
class TYRNLUT;
class TYRNPCT;

// An RGB (or one-component) image that compiles itself into a display list
// on first use.
class CBK_API GLTex : public XOMObject {
 public:
  // type and format are OpenGL values (GL_UNSIGNED_BYTE, GL_RGB by default).
  explicit GLTex(int level = 0, int width = 0, int height = 0, int depth = 0, int border = 0, unsigned type = 0x1401,
                 unsigned format = 0x1907);
  ~GLTex() override;
  GLTex(const GLTex&) = delete;
  GLTex& operator=(const GLTex&) = delete;
  const char* GetClassName() const override { return "GLTex"; }

  // The zeroed pixels for the sizes; 0 when there are none.
  int Allocate();
  void Prepare();
  // Rebuilds the display list after the pixels changed.
  void Touch();
  void Apply();

  unsigned char* GetPixels() const { return pixels; }
  int GetLevel() const { return level; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetDepth() const { return depth; }
  int GetBorder() const { return border; }
  unsigned GetPixelType() const { return type; }
  unsigned GetPixelFormat() const { return format; }
  unsigned GetListName() const { return list; }
  int IsPrepared() const { return prepared; }
  double GetSExtent() const { return sExtent; }
  double GetTExtent() const { return tExtent; }
  void SetExtents(double s, double t) {
    sExtent = s;
    tExtent = t;
  }

 private:
  unsigned char* pixels = nullptr;
  unsigned type;
  int level, width, height, depth, border;
  unsigned format;
  double sExtent = 1.0, tExtent = 1.0;
  unsigned list = 0;
  int prepared = 0;
};

// The data extents a texture is made from (one for grey, three for red,
// green and blue) and the direction its slice is seen along: 0 along x (z
// columns by y rows), 1 along y (z columns by x rows), 2 along z (x
// columns by y rows).
class CBK_API GLTexExtents : public XOMObject {
 public:
  explicit GLTexExtents(unsigned texType = 0x1907, int border = 0, int16_t depthDirection = 2);
  ~GLTexExtents() override;
  GLTexExtents(const GLTexExtents&) = delete;
  GLTexExtents& operator=(const GLTexExtents&) = delete;
  const char* GetClassName() const override { return "GLTexExtents"; }

  void AddDataExtents(GLDataExtents* extents, int index);
  // The element replaced, or null (and nothing stored) past the highest
  // used index.
  GLDataExtents* ChangeDataExtents(GLDataExtents* extents, int index);
  void RemoveDataExtents(int index);
  GLDataExtents* GetDataExtents(int index) const;
  int GetDataExtentsCount() const { return array.GetCount(); }
  void SetDepthDirection(int16_t d) { depthDirection = d; }
  int16_t GetDepthDirection() const { return depthDirection; }
  void SetTexType(unsigned t) { texType = t; }
  unsigned GetTexType() const { return texType; }
  void SetBorder(int b) { border = b ? 1 : 0; }
  int GetBorder() const { return border; }

 private:
  XOMArray array;
  unsigned texType;
  int border;
  int16_t depthDirection;
};

class GLTexProvider;

// A face's texture extents (owned) and provider (not owned).
class CBK_API GLTexInfo : public XOMObject {
 public:
  explicit GLTexInfo(GLTexExtents* extents = nullptr, GLTexProvider* provider = nullptr)
      : extents(extents), provider(provider) {}
  ~GLTexInfo() override { DestroyContents(); }
  GLTexInfo(const GLTexInfo&) = delete;
  GLTexInfo& operator=(const GLTexInfo&) = delete;
  const char* GetClassName() const override { return "GLTexInfo"; }
  void SetTexProvider(GLTexProvider* p) { provider = p; }
  GLTexProvider* GetTexProvider() const { return provider; }
  void SetTexExtents(GLTexExtents* e);
  GLTexExtents* GetTexExtents() const { return extents; }
  void DestroyContents();

 private:
  GLTexExtents* extents;
  GLTexProvider* provider;
};

// Turns sub-cubes of its data provider (not owned) into textures.
class CBK_API GLTexProvider : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "GLTexProvider"; }
  // A new texture, the caller's; null on failure.
  virtual GLTex* GetTexture(GLTexExtents* extents) = 0;
  void SetDataProvider(GLDataProvider* p) { dataProvider = p; }
  GLDataProvider* GetDataProvider() const { return dataProvider; }
  // A power-of-two copy of an RGB texture seen in a direction, the last
  // column and row repeated once past the image; null for a bad direction.
  static GLTex* ScaleTexture_1(const GLTex* texture, int depthDirection);

 protected:
  explicit GLTexProvider(GLDataProvider* p) : dataProvider(p) {}
  GLDataProvider* dataProvider;
};

// Colours through look-up tables: one for grey, three for red, green, blue.
class CBK_API GLRGBTexSrc : public GLTexProvider {
 public:
  explicit GLRGBTexSrc(GLDataProvider* p);
  GLRGBTexSrc(GLDataProvider* p, const TYRNLUT* grey);
  GLRGBTexSrc(GLDataProvider* p, const TYRNLUT* red, const TYRNLUT* green, const TYRNLUT* blue);
  ~GLRGBTexSrc() override;
  const char* GetClassName() const override { return "GLRGBTexSrc"; }
  GLTex* GetTexture(GLTexExtents* extents) override;

  void SetLUT(const TYRNLUT* grey);
  void SetLUT(const TYRNLUT* red, const TYRNLUT* green, const TYRNLUT* blue);
  TYRNLUT* GetRedLUTRef() const { return luts[0]; }
  TYRNLUT* GetGreenLUTRef() const { return luts[1]; }
  TYRNLUT* GetBlueLUTRef() const { return luts[2]; }
  // count break points over the provider's data range, mapped onto 0..255.
  void SetDefaultLUT(int count);
  // The block (or the three blocks) coloured into an unpadded texture.
  GLTex* ApplyLUT(GLData* grey);
  GLTex* ApplyLUT(GLData* red, GLData* green, GLData* blue);

 private:
  void Replace(int gun, const TYRNLUT* table);
  TYRNLUT* luts[3] = {nullptr, nullptr, nullptr};
};

// Colours through a pseudocolour table, integer data through an auxiliary
// table of one colour per value of the data range.
class CBK_API GLPCTTexSrc : public GLTexProvider {
 public:
  explicit GLPCTTexSrc(GLDataProvider* p);
  GLPCTTexSrc(GLDataProvider* p, const TYRNPCT* table);
  ~GLPCTTexSrc() override;
  const char* GetClassName() const override { return "GLPCTTexSrc"; }
  GLTex* GetTexture(GLTexExtents* extents) override;

  void SetPCT(const TYRNPCT* table);
  TYRNPCT* GetPCTRef() const { return pct; }
  void SetDefaultPCT();
  void GeneratePCT();
  GLTex* ApplyPCT(GLData* data);
  // The auxiliary table: first and last value and count RGB triples.
  int GetAuxFirst() const { return auxFirst; }
  int GetAuxCount() const { return auxCount; }

 private:
  static void PCTChangedCB(XOMEvent* event);
  void Attach(TYRNPCT* table);
  void Detach();
  TYRNPCT* pct = nullptr;
  int auxFirst = 0, auxLast = -1, auxCount = 0;
  unsigned char* aux = nullptr;
};

#define GLTEX_PLAIN_EVENT(Name, CodeValue) XOM_PLAIN_EVENT(CBK_API, Name, CodeValue)

GLTEX_PLAIN_EVENT(GLModelChangedEvent, 4000)
GLTEX_PLAIN_EVENT(GLModelRotatedEvent, 4001)
GLTEX_PLAIN_EVENT(GLModelZoomedEvent, 4002)
GLTEX_PLAIN_EVENT(GLPCTTexProviderChangedEvent, 4003)
GLTEX_PLAIN_EVENT(GLImageLayerTexProviderChangedEvent, 4004)
#undef GLTEX_PLAIN_EVENT
