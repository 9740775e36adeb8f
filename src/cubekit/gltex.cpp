// Textures and their display lists, texture extents, and the padding of a
// coloured slice into a power-of-two texture.
#include "cubekit/gltex.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "cubekit/gldata.h"
#include "wux/opengl.h"

// Keeps images as OpenGL display lists, manages the data extents a texture is made from, and pads
// coloured slices to power-of-two sizes. A GLTex allocates zeroed pixels when constructed,
// compiles its list at the first Prepare or Apply, and has to be touched after its pixels change.
// Extents are owned by their container, except for those ChangeDataExtents hands back.
// ScaleTexture_1 turns an unpadded slice into the texture that is drawn and records which part of
// it holds the image.
GLTex::GLTex(int level, int width, int height, int depth, int border, unsigned type, unsigned format)
    : type(type), level(level), width(width), height(height), depth(depth), border(border), format(format) {
  Allocate();
}

GLTex::~GLTex() {
  // Without the wrapper there is no list to delete.
  if (OpenGLWrapper* gl = OpenGLWrapper::GetInstance()) {
    if (list && gl->glIsList(list)) gl->glDeleteLists(list, 1);
  }
  std::free(pixels);
}

// The old pixels go first, so each failure leaves a null pointer. The constructor drops the
// result; its callers test GetPixels instead.
int GLTex::Allocate() {
  std::free(pixels);
  pixels = nullptr;
  if (width < 0 || height < 0 || depth < 0 || border < 0) return 0;
  int components = format == GL_RED || format == GL_GREEN || format == GL_BLUE ? 1 : 3;
  // The border lies on both sides: 30 by 20 with border 1 is 32 * 22 = 704 pixels for each unit of
  // depth. A zero size gives no pixels.
  uint64_t size = uint64_t(width + 2 * border) * uint64_t(height + 2 * border) * uint64_t(depth);
  if (size == 0 || size > kGLMaxSamples) return 0;
  pixels = static_cast<unsigned char*>(std::calloc(size, components));
  return pixels != nullptr;
}

// Without the wrapper prepared stays 0, so the next call tries again. The list name is generated
// once and used again for each rebuild.
void GLTex::Prepare() {
  if (prepared) return;
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  if (!list)
    list = gl->glGenLists(1);
  else if (gl->glIsList(list))
    gl->glDeleteLists(list, 1);
  // The rows are packed tightly (three bytes a pixel); the list must read
  // them so from its first use, before any face sets the unpacking.
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl->glNewList(list, GL_COMPILE);
  // OpenGL copies the pixels while compiling the list, so later changes to them show only after
  // Touch.
  gl->glTexImage2D(GL_TEXTURE_2D, level, 3, width, height, border, format, type, pixels);
  gl->glEndList();
  prepared = 1;
}

void GLTex::Touch() {
  prepared = 0;
  Prepare();
}

void GLTex::Apply() {
  Prepare();
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (gl && list && gl->glIsList(list)) gl->glCallList(list);
}

GLTexExtents::GLTexExtents(unsigned texType, int border, int16_t depthDirection)
    : texType(texType), border(border ? 1 : 0), depthDirection(depthDirection) {}

GLTexExtents::~GLTexExtents() { array.DestroyContents(); }

// Takes ownership and deletes what the slot held, unless it is the same object, which must survive
// being stored again.
void GLTexExtents::AddDataExtents(GLDataExtents* extents, int index) {
  if (index < 0) return;
  if (XOMObject* old = array[index]) {
    if (old != extents) delete old;
  }
  array.SetAt(index, extents);
}

// Unlike AddDataExtents this deletes nothing: the replaced element passes to the caller.
GLDataExtents* GLTexExtents::ChangeDataExtents(GLDataExtents* extents, int index) {
  if (index < 0 || index >= array.GetMaxIndex()) return nullptr;
  auto* old = static_cast<GLDataExtents*>(array[index]);
  array.SetAt(index, extents);
  return old;
}

void GLTexExtents::RemoveDataExtents(int index) {
  if (index < 0) return;
  delete array[index];
  array.SetAt(index, nullptr);
}

GLDataExtents* GLTexExtents::GetDataExtents(int index) const { return static_cast<GLDataExtents*>(array[index]); }

void GLTexInfo::SetTexExtents(GLTexExtents* e) {
  if (extents != e) delete extents;
  extents = e;
}

void GLTexInfo::DestroyContents() {
  delete extents;
  extents = nullptr;
}

// The source must be one sample thick in the given direction; its pixels are then read as h
// tightly packed rows of w.
GLTex* GLTexProvider::ScaleTexture_1(const GLTex* source, int direction) {
  if (!source || !source->GetPixels()) return nullptr;
  int w, h;
  switch (direction) {
    case 0:
      w = source->GetDepth();
      h = source->GetHeight();
      break;
    case 1:
      w = source->GetDepth();
      h = source->GetWidth();
      break;
    case 2:
      w = source->GetWidth();
      h = source->GetHeight();
      break;
    default:
      Debug("Illegal value specified for nDepthDirection %d\n", direction);
      return nullptr;
  }
  // The smallest power of two not below n: 5 gives 8, 64 stays 64.
  auto power = [](int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
  };
  const int W = power(w), H = power(h), b = source->GetBorder();
  auto* texture = new GLTex(0, W, H, 1, b, GL_UNSIGNED_BYTE, GL_RGB);
  unsigned char* out = texture->GetPixels();
  // power returns 1 even for an empty side, so w and h are tested themselves; the copy of the last
  // pixel below needs at least one.
  if (!out || w <= 0 || h <= 0) {
    Debug("Early return in GLTexProvider::ScaleTexture_1\n");
    delete texture;
    return nullptr;
  }
  const unsigned char* in = source->GetPixels();
  const size_t stride = size_t(W + 2 * b) * 3, row = size_t(w) * 3;
  for (int r = 0; r < h; ++r) {
    unsigned char* to = out + size_t(r + b) * stride + size_t(b) * 3;
    std::memcpy(to, in + size_t(r) * row, row);
    // The padding is black, so the edge pixel is repeated once to keep black from touching the
    // image. With w 5 and W 8, column 5 repeats column 4 and columns 6 and 7 stay black.
    if (w < W) std::memcpy(to + row, to + row - 3, 3);
  }
  if (h < H) {
    unsigned char* last = out + size_t(h - 1 + b) * stride + size_t(b) * 3;
    std::memcpy(last + stride, last, row);
  }
  // The used share of each side: 5 columns of 8 give 0.625.
  texture->SetExtents(double(w) / W, double(h) / H);
  return texture;
}
