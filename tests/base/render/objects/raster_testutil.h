// A fake raster driver for the raster layer and channel transfer tests: an
// in-memory data set of channels of any type, with metadata, an optional
// native tiling, and a log of the windows it was asked to read and write;
// and a stand-in histogram service kept in the layer's metadata.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/render/objects/rasterseams.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"

namespace rastertest {

// Keeps raster data sets in memory and answers the library's driver calls from them. Images() maps
// a handle to its FakeImage, and the driver functions registered under kFakeFormat find their
// image through that map, so a handle must have an entry there before the library uses it.
// RasterTest ties the parts together: SetUp registers the driver and the hooks, Open creates
// handle and image, and TearDown undoes both. The histogram hooks keep their two numbers in the
// layer's metadata entries, so a histogram can be rebuilt from the layer alone.
struct Window {
  int channel, x, y, w, h, bw, bh;
};

// types and data run in parallel: channel c has its type in types[c - 1] and its pixels in data[c
// - 1]. Both must be filled before the driver functions touch the image.
struct FakeImage {
  int width = 0, height = 0;
  std::vector<int> types;                                    // per channel, 1..4
  std::vector<std::vector<double>> data;                     // per channel, width * height
  std::map<std::string, std::vector<std::string>> metadata;  // "type/index"
  int tileWidth = 0, tileHeight = 0;                         // native tiling when nonzero
  int failLine = -1;                                         // a read of this line is an error
  std::vector<Window> reads, writes;

  // Channels count from 1, x and y from 0, and rows are stored one after another. With a width of
  // 10, At(2, 3, 4) is data[1][43]. The indices are not checked, so the caller must stay inside
  // the image.
  double& At(int channel, int x, int y) {
    return data[static_cast<size_t>(channel - 1)][static_cast<size_t>(y) * width + x];
  }
};

// A function-local static in an inline function is one object for the whole program, so every file
// that includes this header shares the map. Map nodes do not move, so a FakeImage pointer stays
// valid while other images are added.
inline std::map<FILE*, FakeImage>& Images() {
  static std::map<FILE*, FakeImage> images;
  return images;
}

// Uses find rather than operator[], so asking about an unknown handle does not create an empty
// image for it.
inline FakeImage* ImageOf(FILE* fp) {
  auto it = Images().find(fp);
  return it == Images().end() ? nullptr : &it->second;
}

// Stores a value as the channel's type holds it.
inline double Typed(int type, double v) {
  // The integer types drop the fraction towards zero first and clamp afterwards: for type 1, 300.7
  // becomes 255, 12.9 becomes 12 and -3 becomes 0.
  switch (type) {
    case 1:
      return std::min(255.0, std::max(0.0, std::trunc(v)));
    case 2:
      return std::min(32767.0, std::max(-32768.0, std::trunc(v)));
    case 3:
      return std::min(65535.0, std::max(0.0, std::trunc(v)));
    // Values are kept as double, so the trip through float gives them the precision a float
    // channel would have: 0.1 is stored as the nearest float, not the nearest double.
    default:
      return static_cast<float>(v);
  }
}

// Returns 0 for a handle without an image. Any of the output pointers may be null.
inline int SizeInfo(FILE* fp, int* w, int* h, int* n) {
  FakeImage* im = ImageOf(fp);
  if (!im) return 0;
  if (w) *w = im->width;
  if (h) *h = im->height;
  if (n) *n = static_cast<int>(im->types.size());
  return 1;
}

inline int ChanType(FILE* fp, int channel) { return ImageOf(fp)->types[static_cast<size_t>(channel - 1)]; }

// Window transfers resampled by the sample under each buffer pixel's centre.
inline int RealChanIO(FILE* fp, int mode, int x, int y, int w, int h, float* buffer, int bw, int bh, int count,
                      const int* channels) {
  FakeImage* im = ImageOf(fp);
  for (int c = 0; c < count; ++c) {
    const int ch = channels[c];
    // A channel number below 1 moves no data and logs no window, but it keeps its place in the
    // interleaved buffer, whose cells for it stay as the caller left them.
    if (ch < 1) continue;
    (mode == 0 ? im->reads : im->writes).push_back(Window{ch, x, y, w, h, bw, bh});
    if (mode == 0 && im->failLine >= y && im->failLine < y + h)
      IMPError(77, IMP_ERROR, "fake read failure at line %d\n", im->failLine);
    for (int j = 0; j < bh; ++j)
      for (int i = 0; i < bw; ++i) {
        // Adding 0.5 picks the middle of the buffer pixel. Reading w = 10 into bw = 5 takes
        // columns 1, 3, 5, 7 and 9 of the window; reading w = 2 into bw = 4 takes 0, 0, 1 and 1.
        const int sx = x + static_cast<int>((i + 0.5) * w / bw), sy = y + static_cast<int>((j + 0.5) * h / bh);
        // The buffer is interleaved by pixel: the count values of one pixel lie together. With bw
        // = 4 and count = 3, channel slot 1 of pixel (2, 1) is cell (1 * 4 + 2) * 3 + 1 = 19.
        float& cell = buffer[(static_cast<size_t>(j) * bw + i) * count + c];
        if (mode == 0)
          cell = static_cast<float>(im->At(ch, sx, sy));
        else
          im->At(ch, sx, sy) = Typed(im->types[static_cast<size_t>(ch - 1)], cell);
      }
  }
  return 0;
}

inline std::string Key(int type, int index) { return std::to_string(type) + "/" + std::to_string(index); }

// A read (mode 0) builds a new list, so the caller never holds pointers into the stored strings.
// Any other mode replaces the whole set of entries, and a null list leaves the set empty.
inline StringList MetaDataIO(FILE* fp, int mode, int type, int index, StringList list) {
  // operator[] creates an empty set on first use, so metadata that was never written reads as a
  // list without entries.
  std::vector<std::string>& entries = ImageOf(fp)->metadata[Key(type, index)];
  if (mode == 0) {
    StringList out = DuplicateStringList(nullptr);
    for (const std::string& e : entries) out = AddStringToList(out, e.c_str());
    return out;
  }
  entries.clear();
  for (int i = 0; list && list[i]; ++i) entries.push_back(list[i]);
  return nullptr;
}

// Without a native tiling the answer is 0 and the outputs stay untouched.
inline int GetTileInfo(FILE* fp, int, int* tw, int* th) {
  FakeImage* im = ImageOf(fp);
  if (!im->tileWidth) return 0;
  *tw = im->tileWidth;
  *th = im->tileHeight;
  return 1;
}

enum { kFakeFormat = 191 };

inline void RegisterFakeDriver() {
  // Every test's SetUp comes through here, but the format is registered once per process. The flag
  // is set before the registration is checked, so a failed one is not tried again.
  static bool done = false;
  if (done) return;
  done = true;
  GDBInfo_s* d = GDBRegister(kFakeFormat);
  // ASSERT_NE needs a function returning void, and on failure it leaves this function only; the
  // caller carries on.
  ASSERT_NE(d, nullptr);
  d->SizeInfo = SizeInfo;
  d->ChanType = ChanType;
  d->RealChanIO = RealChanIO;
  d->MetaDataIO = MetaDataIO;
  d->GetTileInfo = GetTileInfo;
}

// ---- a stand-in histogram: the range of the values, kept in metadata ----

class FakeHistogram : public TYRNObject {
 public:
  FakeHistogram(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {}
  // The AsHistogram hook below recognises its objects by this name, so the two strings must agree.
  const char* GetClassName() const override { return "FakeHistogram"; }
  double minimum = 0, maximum = 0;
};

// TYRNHistogram serves purely as an opaque pointer type here. AsOpaque and Fake are exact
// inverses, and the pointer must pass back through Fake before its fields are used. Fake also
// drops const, so one function serves the const getters as well.
inline TYRNHistogram* AsOpaque(FakeHistogram* h) { return reinterpret_cast<TYRNHistogram*>(h); }
inline FakeHistogram* Fake(const TYRNHistogram* h) {
  return reinterpret_cast<FakeHistogram*>(const_cast<TYRNHistogram*>(h));
}

inline void InstallFakeHistograms() {
  TYRNRasterServiceHooks h = {};
  h.NewHistogram = [](TYRNObject* parent, const char* name, int) { return AsOpaque(new FakeHistogram(parent, name)); };
  h.HistogramObject = [](TYRNHistogram* x) -> TYRNObject* { return Fake(x); };
  h.AsHistogram = [](TYRNObject* o) -> TYRNHistogram* {
    // The class is checked before the cast, so null or an object of another class gives null.
    return o && o->IsA("FakeHistogram") ? AsOpaque(static_cast<FakeHistogram*>(o)) : nullptr;
  };
  h.ReadFromMetaData = [](TYRNHistogram* x, TYRNLayer* layer, int) {
    const char* lo = layer->GetMetaDataEntryRef("HIST_MIN");
    const char* hi = layer->GetMetaDataEntryRef("HIST_MAX");
    // Both ends must be present; with one missing the histogram keeps its values and the answer is
    // 0.
    if (!lo || !hi) return 0;
    Fake(x)->minimum = std::atof(lo);
    Fake(x)->maximum = std::atof(hi);
    return 1;
  };
  h.WriteToMetaData = [](TYRNHistogram* x, TYRNLayer* layer) {
    // std::to_string writes six decimals, so a minimum of 0.1234567 reads back as 0.123457. Tests
    // that compare after a round trip should use values that survive this.
    layer->SetMetaDataEntry("HIST_MIN", std::to_string(Fake(x)->minimum).c_str());
    layer->SetMetaDataEntry("HIST_MAX", std::to_string(Fake(x)->maximum).c_str());
  };
  h.CleanUpMetaData = [](TYRNHistogram*, TYRNLayer* layer) {
    layer->SetMetaDataEntry("HIST_MIN", nullptr);
    layer->SetMetaDataEntry("HIST_MAX", nullptr);
  };
  h.GetMinDataValue = [](const TYRNHistogram* x) { return Fake(x)->minimum; };
  h.GetMaxDataValue = [](const TYRNHistogram* x) { return Fake(x)->maximum; };
  h.TileHistogram = [](TYRNTileLayer* layer, const XOMRect*, int, int (*)(double, const char*, void*), void*,
                       int) -> TYRNHistogram* {
    const int w = static_cast<int>(layer->GetXSize()), hh = static_cast<int>(layer->GetYSize());
    std::vector<float> v(static_cast<size_t>(w) * hh);
    // Reads the whole layer at its own size, so no pixel is skipped: 4 bytes a sample and 4 * w
    // bytes a row. The layer must have at least one pixel, since the minimum and maximum below are
    // taken from the buffer's elements.
    TYRNResampleBufferFromTileLayer(v.data(), TYRN_RESAMPLE_32R, 4, w, hh, 4 * w, layer, 0, 0, w, hh);
    FakeHistogram* f = new FakeHistogram(nullptr, "ActualHistogram");
    f->minimum = *std::min_element(v.begin(), v.end());
    f->maximum = *std::max_element(v.begin(), v.end());
    return AsOpaque(f);
  };
  TYRNSetRasterServiceHooks(&h);
}

// Each test runs with tile memory to spare, the fake driver and the fake
// histograms, and closes the handles it opened.
class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFakeDriver();
    InstallFakeHistograms();
    // Other tests of the program may have removed the library's hooks.
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    saved = TYRNMemoryManager::GetTotalMemLimit();
    // The shift is done in 64 bits because 1 << 40 does not fit an int. TearDown puts the saved
    // limit back.
    TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 40, 1);
  }
  void TearDown() override {
    for (FILE* fp : handles) {
      // The image must outlast the close, because driver functions such as MetaDataIO use the
      // result of ImageOf without a null test. The handle itself goes last, as it is the key of
      // both.
      GDBCloseTYRNFile(fp);
      Images().erase(fp);
      fpDealloc(fp);
    }
    TYRNSetRasterServiceHooks(nullptr);
    TYRNMemoryManager::SetTotalMemLimit(saved, 1);
  }

  // A writable (or read-only) data set of the given channel types, each
  // pixel (x, y) of channel c holding Typed(value(c, x, y)).
  FILE* Open(
      int width, int height, std::vector<int> types, bool writable = true,
      double (*value)(int, int, int) = [](int c, int x, int y) { return double((x + 3 * y + c) % 200); }) {
    FILE* fp = static_cast<FILE*>(fpAlloc("fake.img", kFakeFormat, nullptr));
    if (writable) fpSETflag(fp, FPF_WRITE);
    FakeImage& im = Images()[fp];
    im.width = width;
    im.height = height;
    im.types = types;
    im.data.assign(types.size(), std::vector<double>(static_cast<size_t>(width) * height));
    // The default value function stays within 0 to 199, so even type 1 holds it unclamped; channel
    // 1 at (5, 2) gets 5 + 6 + 1 = 12.
    for (int c = 1; c <= static_cast<int>(types.size()); ++c)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) im.At(c, x, y) = Typed(types[static_cast<size_t>(c - 1)], value(c, x, y));
    handles.push_back(fp);
    return fp;
  }

  TYRNRasterLayer* Layer(FILE* fp, int channel) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(2, channel);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; a wrong class
    // is reported and the cast still follows.
    EXPECT_TRUE(layer && layer->IsA("TYRNImageLayer"));
    return static_cast<TYRNRasterLayer*>(layer);
  }

  std::vector<FILE*> handles;
  int64_t saved = 0;
};

}  // namespace rastertest
