// The two texture providers: colouring through look-up tables and through
// a pseudocolour table, then padding to a power-of-two texture.
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "cubekit/gldata.h"
#include "cubekit/gltex.h"

namespace {

// Turns sub-cubes of the data provider into RGB textures, through three look-up tables or one
// pseudocolour table. Both GetTexture methods take the same path: fetch the blocks, colour them
// into an unpadded image, pad that with ScaleTexture_1, and delete blocks and image whatever the
// outcome. Each source works on its own copies of the tables it is given. The pseudocolour source
// also precomputes the colours of integer data and rebuilds them when its table reports a change.
const char* const kLUTNames[3] = {"RedLUT", "GreenLUT", "BlueLUT"};

// A new unpadded RGB texture of a block's sizes.
GLTex* NewImage(const GLData* data) {
  // x, y and z become width, height and depth, which is where ScaleTexture_1 looks for the two
  // sides of the slice.
  return new GLTex(0, int(data->GetXSize()), int(data->GetYSize()), int(data->GetZSize()), 0, GL_UNSIGNED_BYTE, GL_RGB);
}

// Written as !(v > 0) so that NaN also gives 0. Fractions are cut off: 127.9 becomes 127.
uint8_t ToByte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

GLRGBTexSrc::GLRGBTexSrc(GLDataProvider* p) : GLTexProvider(p) { SetDefaultLUT(256); }

GLRGBTexSrc::GLRGBTexSrc(GLDataProvider* p, const TYRNLUT* grey) : GLTexProvider(p) { SetLUT(grey); }

GLRGBTexSrc::GLRGBTexSrc(GLDataProvider* p, const TYRNLUT* red, const TYRNLUT* green, const TYRNLUT* blue)
    : GLTexProvider(p) {
  SetLUT(red, green, blue);
}

GLRGBTexSrc::~GLRGBTexSrc() {
  for (TYRNLUT*& lut : luts) {
    if (lut) lut->DestroyNow();
    lut = nullptr;
  }
}

// Copies the given table, which stays the caller's. A null table leaves the slot empty, and
// ApplyLUT then refuses to work.
void GLRGBTexSrc::Replace(int gun, const TYRNLUT* table) {
  if (luts[gun]) luts[gun]->DestroyNow();
  luts[gun] = nullptr;
  if (!table) return;
  luts[gun] = new TYRNLUT(nullptr, kLUTNames[gun]);
  luts[gun]->SetFrom(table);
}

// One table goes into all three slots; null empties them all.
void GLRGBTexSrc::SetLUT(const TYRNLUT* grey) {
  for (int gun = 0; gun < 3; ++gun) Replace(gun, grey);
}

void GLRGBTexSrc::SetLUT(const TYRNLUT* red, const TYRNLUT* green, const TYRNLUT* blue) {
  const TYRNLUT* tables[3] = {red, green, blue};
  // Here null means leave that colour as it is, unlike the one-table form.
  for (int gun = 0; gun < 3; ++gun)
    if (tables[gun]) Replace(gun, tables[gun]);
}

// At least two break points are needed, because the step divides by n - 1. Without a provider
// there is no range, and the present tables stay.
void GLRGBTexSrc::SetDefaultLUT(int n) {
  if (!dataProvider || n < 2) return;
  double lo = dataProvider->GetDataMin(), hi = dataProvider->GetDataMax();
  auto* entries = new TYRNLUTEntry[n];
  for (int i = 0; i < n; ++i) {
    // For data from 0 to 1000 and n = 5, x is 0, 250, 500, 750, 1000 and y is 0, 63.75, 127.5,
    // 191.25, 255.
    double x = lo + i * (hi - lo) / (n - 1);
    // A data range of no width maps everything to black.
    double y = hi > lo ? (x - lo) / (hi - lo) * 255.0 : 0.0;
    entries[i] = TYRNLUTEntry(x, y);
  }
  for (int gun = 0; gun < 3; ++gun) {
    if (luts[gun]) luts[gun]->DestroyNow();
    // Each colour gets a table of its own, so one can be replaced without touching the others.
    luts[gun] = new TYRNLUT(nullptr, kLUTNames[gun]);
    luts[gun]->SetEntries(n, entries);
  }
  delete[] entries;
}

GLTex* GLRGBTexSrc::ApplyLUT(GLData* grey) { return ApplyLUT(grey, nullptr, nullptr); }

// Grey or colour is decided by whether green or blue is given. All three tables must exist even
// for grey, although grey looks only into the first.
GLTex* GLRGBTexSrc::ApplyLUT(GLData* red, GLData* green, GLData* blue) {
  const bool rgb = green || blue;
  GLData* blocks[3] = {red, green, blue};
  bool ok = red && red->GetData() && luts[0] && luts[1] && luts[2];
  // Once one of green and blue is given both are required, and in the same sizes as red, since a
  // single index runs through all three blocks.
  for (int i = 1; ok && rgb && i < 3; ++i)
    ok = blocks[i] && blocks[i]->GetData() && blocks[i]->GetXSize() == red->GetXSize() &&
         blocks[i]->GetYSize() == red->GetYSize() && blocks[i]->GetZSize() == red->GetZSize();
  int type = red ? red->GetDataType() : 0;
  if (ok && (type < 1 || type > 4)) {
    Debug("Channel type %d unsupported\n", type);
    ok = false;
  }
  GLTex* texture = ok ? NewImage(red) : nullptr;
  // NewImage can return a texture without pixels, for an empty block or one over the sample limit,
  // so both are tested.
  if (!texture || !texture->GetPixels()) {
    Debug("Early return in GLRGBTexSrc::ApplyLUT\n");
    delete texture;
    return nullptr;
  }
  unsigned char* out = texture->GetPixels();
  uint64_t n = uint64_t(red->GetXSize()) * red->GetYSize() * red->GetZSize();
  for (uint64_t i = 0; i < n; ++i) {
    if (rgb) {
      for (int gun = 0; gun < 3; ++gun) out[3 * i + gun] = ToByte(luts[gun]->LookUp(blocks[gun]->GetValue(i)));
    } else {
      out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = ToByte(luts[0]->LookUp(red->GetValue(i)));
    }
  }
  return texture;
}

// One data extent asks for grey, three for red, green and blue; other counts give null. The result
// belongs to the caller.
GLTex* GLRGBTexSrc::GetTexture(GLTexExtents* extents) {
  GLData* data[3] = {nullptr, nullptr, nullptr};
  GLTex* plain = nullptr;
  GLTex* result = nullptr;
  if (extents && dataProvider) {
    int n = extents->GetDataExtentsCount();
    if (n == 1) {
      DebugOver(2, "Grey scale texture requested\n");
      data[0] = dataProvider->GetData(extents->GetDataExtents(0));
      plain = ApplyLUT(data[0]);
    } else if (n == 3) {
      DebugOver(2, "RGB texture requested\n");
      for (int i = 0; i < 3; ++i) data[i] = dataProvider->GetData(extents->GetDataExtents(i));
      // Tested before the call: with green and blue both missing, ApplyLUT would take the request
      // for grey and return a wrong picture instead of failing.
      if (data[0] && data[1] && data[2]) plain = ApplyLUT(data[0], data[1], data[2]);
    } else {
      Debug("Incorrect number of data extents present\n");
    }
    if (plain) result = ScaleTexture_1(plain, extents->GetDepthDirection());
  }
  for (GLData* d : data) delete d;
  delete plain;
  if (!result) Debug("Early return in GLRGBTexSrc::GetTexture\n");
  return result;
}

GLPCTTexSrc::GLPCTTexSrc(GLDataProvider* p) : GLTexProvider(p) { SetDefaultPCT(); }

// A null table leaves the source without colours, and GetTexture returns null until one is set.
GLPCTTexSrc::GLPCTTexSrc(GLDataProvider* p, const TYRNPCT* table) : GLTexProvider(p) {
  if (table) SetPCT(table);
}

GLPCTTexSrc::~GLPCTTexSrc() {
  Detach();
  std::free(aux);
}

// The callback is removed before the table is destroyed, so the table no longer refers to this
// object.
void GLPCTTexSrc::Detach() {
  if (!pct) return;
  pct->RemoveCallback(JPCTChangedEvent::Code, PCTChangedCB, EvAny, this, nullptr);
  pct->DestroyNow();
  pct = nullptr;
}

// Takes ownership of a table that is already filled. The callback reports only later changes, so
// the first auxiliary table is generated here.
void GLPCTTexSrc::Attach(TYRNPCT* table) {
  pct = table;
  pct->AddCallback(JPCTChangedEvent::Code, PCTChangedCB, EvImmediate, this, nullptr);
  GeneratePCT();
}

void GLPCTTexSrc::SetDefaultPCT() {
  if (!dataProvider) return;
  Detach();
  auto* table = new TYRNPCT(nullptr, "DefaultPCT");
  // Half a step is added at both ends, so whole values lie inside the range: data from 0 to 255
  // gives -0.5 to 255.5.
  table->SetKnownPCT(kSmoothPCT, dataProvider->GetDataMin() - 0.5, dataProvider->GetDataMax() + 0.5);
  Attach(table);
}

// Null only removes the present table. An auxiliary table may remain, but ApplyPCT tests pct first
// and does not use it.
void GLPCTTexSrc::SetPCT(const TYRNPCT* source) {
  Detach();
  if (!source) return;
  auto* table = new TYRNPCT(nullptr, "UserPCT");
  table->SetFrom(source);
  Attach(table);
}

void GLPCTTexSrc::PCTChangedCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<GLPCTTexSrc*>(event->GetTarget())) self->GeneratePCT();
}

// Looks up each whole value of the data range once, so that ApplyPCT can copy three bytes per
// sample. The old table is dropped and its fields reset first; a return at any later point
// therefore leaves ApplyPCT to use the direct look-up.
void GLPCTTexSrc::GeneratePCT() {
  if (!dataProvider) return;
  std::free(aux);
  aux = nullptr;
  auxCount = 0;
  auxFirst = 0;
  auxLast = -1;
  double lo = dataProvider->GetDataMin(), hi = dataProvider->GetDataMax();
  switch (dataProvider->GetDataType()) {
    case 1:
      // The cast goes through a 64-bit integer, because converting a double straight to a type too
      // narrow for it is undefined. A range of 3 to 200 gives 198 entries.
      auxFirst = static_cast<uint8_t>(static_cast<int64_t>(lo));
      auxLast = static_cast<uint8_t>(static_cast<int64_t>(hi));
      break;
    case 2:
      auxFirst = static_cast<int16_t>(static_cast<int64_t>(lo));
      auxLast = static_cast<int16_t>(static_cast<int64_t>(hi));
      break;
    case 3:
      auxFirst = static_cast<uint16_t>(static_cast<int64_t>(lo));
      auxLast = static_cast<uint16_t>(static_cast<int64_t>(hi));
      break;
    case 4:
      Debug("We don't generate AuxPCT for CHN_32R data\n");
      return;
    default:
      Debug("Channel type %d unsupported\n", dataProvider->GetDataType());
      Debug("Early return in GLPCTTexSrc::GeneratePCT\n");
      return;
  }
  // Nothing loaded yet: no range, no table.
  if (!pct || auxLast < auxFirst) return;
  // Both ends fit 16 bits, so n is at most 65536 and the table at most 196608 bytes.
  int n = auxLast - auxFirst + 1;
  aux = static_cast<unsigned char*>(std::malloc(size_t(n) * 3));
  if (!aux) {
    Debug("Early return in GLPCTTexSrc::GeneratePCT\n");
    return;
  }
  // Set only once the memory exists, so the count and the pointer agree.
  auxCount = n;
  // The colour of value v lies at 3 * (v - auxFirst); ApplyPCT reads it back by the same rule.
  for (int i = 0; i < n; ++i)
    pct->LookUp(auxFirst + i, &aux[3 * i], &aux[3 * i + 1], &aux[3 * i + 2], nullptr, nullptr);
}

GLTex* GLPCTTexSrc::ApplyPCT(GLData* data) {
  GLTex* texture = data && data->GetData() && pct ? NewImage(data) : nullptr;
  if (!texture || !texture->GetPixels()) {
    Debug("Early return in GLPCTTexSrc::ApplyPCT\n");
    delete texture;
    return nullptr;
  }
  unsigned char* out = texture->GetPixels();
  // Float data, or integer data whose table could not be built, is looked up sample by sample.
  const bool useAux = aux && data->GetDataType() != 4;
  uint64_t n = uint64_t(data->GetXSize()) * data->GetYSize() * data->GetZSize();
  for (uint64_t i = 0; i < n; ++i) {
    double v = data->GetValue(i);
    if (useAux) {
      // A value outside the loaded range takes the colour of the nearer
      // end instead of a byte outside the table.
      int64_t e = static_cast<int64_t>(v) - auxFirst;
      // With auxFirst 10 and 5 entries, value 12 takes entry 2, value 7 entry 0 and value 20 entry
      // 4.
      if (e < 0) e = 0;
      if (e >= auxCount) e = auxCount - 1;
      std::memcpy(out + 3 * i, aux + 3 * e, 3);
    } else {
      pct->LookUp(v, &out[3 * i], &out[3 * i + 1], &out[3 * i + 2], nullptr, nullptr);
    }
  }
  return texture;
}

// Only the extents at index 0 are used, since one block is enough for a pseudocolour image;
// without them the result is null.
GLTex* GLPCTTexSrc::GetTexture(GLTexExtents* extents) {
  GLData* data = nullptr;
  GLTex* plain = nullptr;
  GLTex* result = nullptr;
  if (extents && dataProvider && extents->GetDataExtents(0)) {
    data = dataProvider->GetData(extents->GetDataExtents(0));
    plain = ApplyPCT(data);
    if (plain) result = ScaleTexture_1(plain, extents->GetDepthDirection());
  }
  delete data;
  delete plain;
  if (!result) Debug("Early return in GLPCTTexSrc::GetTexture\n");
  return result;
}
