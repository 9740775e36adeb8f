// The blend's weight tables and the composing of two frames into one image, packed for 16-, 24- and 32-bit
// layouts or as three planes otherwise, and the choice of class for a display's layout.
#include "cv/display/frameblend.h"

#include <cstdlib>

#include "base/omxrst/pixmap.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/display/displayframes.h"
#include "wux/image.h"

namespace {

// d x first + (1 - d) x second for every byte value, so that the pixel loop
// adds two table entries instead of multiplying.
struct Weights {
  double first[256];
  double second[256];
  explicit Weights(double percentage) {
    // The percentage is the share of the first frame. At 25, d is 0.25, so first[200] is 50 and
    // second[100] is 75, and Mix(200, 100) gives 125.
    const double d = percentage * 0.01;
    for (int v = 0; v < 256; ++v) {
      first[v] = d * v;
      second[v] = (1.0 - d) * v;
    }
  }
  // The fraction is cut off, not rounded. The two weights add up to one, so a percentage from 0 to
  // 100 keeps the sum within a byte and the callers shift or store it without clamping.
  unsigned Mix(unsigned char a, unsigned char b) const { return static_cast<unsigned>(first[a] + second[b]); }
};

}  // namespace

TYRNBitBlits::TYRNBitBlits(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout)
    : TYRNObject(parent, name), layout(layout) {
  mcRegisterTYRNClass("TYRNBitBlits", "TYRNObject", nullptr);
  SetSerializable(0);
}

TYRNBlend::TYRNBlend(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout)
    : TYRNBitBlits(parent, name, layout) {
  mcRegisterTYRNClass("TYRNBlend", "TYRNBitBlits", nullptr);
}

void TYRNBlend::SetUp(unsigned char* red1, unsigned char* green1, unsigned char* blue1, unsigned char* red2,
                      unsigned char* green2, unsigned char* blue2, const XOMRect* area, double value) {
  // The first frame takes slots 0 to 2 and the second 3 to 5, so colour c of one frame pairs with
  // slot c + 3 of the other. Only the pointers are kept: the planes must stay alive until
  // MakeImage or Compose has run.
  unsigned char* given[6] = {red1, green1, blue1, red2, green2, blue2};
  for (int i = 0; i < 6; ++i) planes[i] = given[i];
  // A null area keeps the rectangle set before. The initial size of -1 makes MakeImage return
  // null, so nothing is composed until a real area has been given.
  if (area) rect = *area;
  percentage = value;
}

void TYRNBlend::FreeImage(WUXImage* image) {
  if (!image) return;
  // The buffer pointers are read before the image is deleted, because they cannot be asked for
  // afterwards. They are released with free to match the calloc and malloc in the MakeImage
  // methods.
  unsigned char* data[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
  delete image;
  for (unsigned char* plane : data) std::free(plane);
}

void TYRNBlend::Draw(WUXImage* image) {
  if (!image) return;
  // Taken up front for the same reason as in FreeImage: after either branch the image is not
  // touched again, only its buffers are freed.
  unsigned char* data[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
  if (auto* strategy = dynamic_cast<TYRNBlendStrategy*>(GetParent()))
    strategy->DrawBlendImage(image);
  else
    delete image;
  for (unsigned char* plane : data) std::free(plane);
}

TYRNBlendPacked::TYRNBlendPacked(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout, int bytesPerPixel)
    : TYRNBlend(parent, name, layout), bytes(bytesPerPixel) {}

WUXImage* TYRNBlendPacked::MakeImage() {
  const int w = rect.width, h = rect.height;
  // All six planes are read below, so SetUp must have supplied the complete set and not just the
  // first one.
  if (!layout || w <= 0 || h <= 0 || !planes[0]) return nullptr;
  int64_t stride = int64_t{w} * bytes;
  // Rounds the row up to the next multiple of the alignment: 5 pixels of 3 bytes make 15, and an
  // alignment of 4 gives (15 + 3) / 4 * 4 = 16. The test also keeps an alignment of 0 out of the
  // division.
  if (layout->rowAlignment > 1)
    stride = (stride + layout->rowAlignment - 1) / layout->rowAlignment * layout->rowAlignment;
  // Zero-filled, so that row padding and a buffer left uncomposed hold defined bytes.
  auto* buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(stride * h), 1));
  if (!buffer) return nullptr;
  // A layout that changed under this object since it was chosen leaves the
  // buffer uncomposed rather than written in the wrong form.
  if (!layout->useTables && layout->bytesPerPixel == bytes) {
    const Weights mix(percentage);
    const unsigned rs = static_cast<unsigned>(layout->redShift), gs = static_cast<unsigned>(layout->greenShift),
                   bs = static_cast<unsigned>(layout->blueShift);
    for (int row = 0; row < h; ++row) {
      // The source planes run from the top. For a bottom-up layout source row 0 goes to the last
      // row of the buffer, h - 1.
      const int64_t target = layout->rowsTopDown ? row : h - 1 - row;
      unsigned char* out = buffer + target * stride;
      const size_t base = static_cast<size_t>(row) * static_cast<size_t>(w);
      const unsigned char *r1 = planes[0] + base, *g1 = planes[1] + base, *b1 = planes[2] + base;
      const unsigned char *r2 = planes[3] + base, *g2 = planes[4] + base, *b2 = planes[5] + base;
      for (int x = 0; x < w; ++x) {
        const unsigned r = mix.Mix(r1[x], r2[x]), g = mix.Mix(g1[x], g2[x]), b = mix.Mix(b1[x], b2[x]);
        if (bytes == 2) {
          // Keeps the top 5, 6 and 5 bits. Red 255, green 128, blue 8 give 0xF800 | 0x0400 |
          // 0x0001 = 0xFC01, stored low byte first as 01 FC.
          const unsigned v = (r & 0xF8u) << 8 | (g & 0xFCu) << 3 | b >> 3;
          out[0] = static_cast<unsigned char>(v);
          out[1] = static_cast<unsigned char>(v >> 8);
        } else {
          const uint32_t v = r << rs | g << gs | b << bs;
          // Low byte first, so a colour with shift 16 ends up in out[2].
          for (int k = 0; k < bytes; ++k) out[k] = static_cast<unsigned char>(v >> (8 * k));
        }
        out += bytes;
      }
    }
  }
  return new WUXImage(WUXImagePacked, w, h, buffer, nullptr, nullptr, 0);
}

void TYRNBlendPacked::Compose() { Draw(MakeImage()); }

TYRNBlend24Bit::TYRNBlend24Bit(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout)
    : TYRNBlendPacked(parent, name, layout, 3) {
  mcRegisterTYRNClass("TYRNBlend24Bit", "TYRNBlend", nullptr);
}

TYRNBlend16Bit::TYRNBlend16Bit(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout)
    : TYRNBlendPacked(parent, name, layout, 2) {
  mcRegisterTYRNClass("TYRNBlend16Bit", "TYRNBlend", nullptr);
}

TYRNBlend32Bit::TYRNBlend32Bit(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout)
    : TYRNBlendPacked(parent, name, layout, 4) {
  mcRegisterTYRNClass("TYRNBlend32Bit", "TYRNBlend", nullptr);
}

TYRNBlendOther::TYRNBlendOther(TYRNObject* parent, const char* name, const PMHPreferPixmap* layout)
    : TYRNBlend(parent, name, layout) {
  mcRegisterTYRNClass("TYRNBlendOther", "TYRNBlend", nullptr);
}

WUXImage* TYRNBlendOther::MakeImage() {
  const int w = rect.width, h = rect.height;
  if (w <= 0 || h <= 0 || !planes[0]) return nullptr;
  // Widened before multiplying, so that a large frame does not overflow int.
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  unsigned char* out[3] = {nullptr, nullptr, nullptr};
  for (auto& plane : out) plane = static_cast<unsigned char*>(std::malloc(n));
  // One failed plane gives up the whole image; free accepts the null ones.
  if (!out[0] || !out[1] || !out[2]) {
    for (auto* plane : out) std::free(plane);
    return nullptr;
  }
  const Weights mix(percentage);
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < n; ++i) out[c][i] = static_cast<unsigned char>(mix.Mix(planes[c][i], planes[c + 3][i]));
  return new WUXImage(WUXImageRGB, w, h, out[0], out[1], out[2], 0);
}

void TYRNBlendOther::Compose() { Draw(MakeImage()); }

TYRNBlend* TYRNCreateBlend(TYRNObject* parent, const PMHPreferPixmap* layout) {
  // Table layouts, a missing layout and direct layouts of other pixel sizes all fall through to
  // the three-plane class, which never reads the layout.
  const int direct = layout && !layout->useTables;
  const int bytes = layout ? layout->bytesPerPixel : 0;
  if (direct && bytes == 3) return new TYRNBlend24Bit(parent, "24BitBlend", layout);
  if (direct && bytes == 2) return new TYRNBlend16Bit(parent, "16BitBlend", layout);
  if (direct && bytes == 4) return new TYRNBlend32Bit(parent, "32BitBlend", layout);
  return new TYRNBlendOther(parent, "OtherBitBlend", layout);
}
