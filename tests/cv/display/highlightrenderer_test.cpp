/*
 * Checks which pixels of a tile the highlight renders paint for a given selection. Paint() lets
 * the factory choose a render for the input's data type, hands it the selection, renders into
 * three prefilled output tiles and returns the indices that changed. Integer and bit data are
 * selected through a flag array indexed by value, real data through a set of values.
 */
#include "cv/display/highlightrenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../../base/render/renderers/byterender_testutil.h"
#include "base/xom/rect.h"

namespace highlightrenderer_test {

namespace {

using namespace bytetest;

// The fill of the output tiles before a render. A pixel counts as painted when its first channel
// differs from this, so the highlight's value there must not be 7.
constexpr unsigned char kUnder = 7;

class HighlightRenderTest : public ByteRenderTest {
 protected:
  void SetUp() override {
    ByteRenderTest::SetUp();
    for (int c = 0; c < 3; ++c) out[c] = Ready(MakeLayer(kW, kH, 1, kW, 3, 0, "Out", kH));
    for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
  }
  // The painted pixel indices after one render of the tile with the
  // selection; "" as name when the factory has no render for the type.
  std::vector<int> Paint(TYRNTileLayer* in, const int* flags, int count, const std::set<double>* reals,
                         std::string* name = nullptr) {
    TYRNByteRender* made =
        TYRNByteHighlightRendererFactory::Instance()->CreateByteRenderer(nullptr, TileOf(in), nullptr, nullptr);
    if (name) *name = made ? made->GetNameRef() : "";
    std::vector<int> painted;
    if (!made) return painted;
    auto* render = static_cast<TYRNHighlightByteRender*>(made);
    render->SetSelection(flags, count, reals);
    XOMRect rect(0, 0, kW, kH);
    render->RenderOutput(out[0], out[1], out[2], TileOf(in), nullptr, nullptr, &rect);
    // The name was copied into the caller's string above, so it survives the render.
    made->DestroyNow();
    for (int i = 0; i < kPixels; ++i)
      if (out[0]->GetDataRef()[i] != kUnder) painted.push_back(i);
    // Refills the tiles, so that the next call does not report this call's pixels again.
    for (TYRNTile* t : out) std::memset(t->GetDataRef(), kUnder, kPixels);
    return painted;
  }
  TYRNTile* out[3];
};

// Selected values are painted for every data type, negative 16-bit values
// through their slot at value + 65536, reals by exact value only.
TEST_F(HighlightRenderTest, SelectedValuesArePaintedPerDataType) {
  std::vector<int> flags(65536, 0);
  // Slot 65534 stands for -2, as -2 + 65536 = 65534; slot 1 also serves the bit data.
  flags[3] = flags[5] = flags[65534] = flags[1] = 1;
  const std::set<double> reals{2.5};
  std::string name;
  EXPECT_EQ(Paint(Input(1, [](int i) { return i; }), flags.data(), 256, nullptr, &name), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(name, "Highlight_8U");
  EXPECT_EQ(Paint(Input(2, [](int i) { return i == 4 ? -2 : 0; }), flags.data(), 65536, nullptr, &name),
            (std::vector<int>{4}));
  EXPECT_EQ(name, "Highlight_16S");
  // 2.5001 sits beside the selected 2.5 to show that near values are not matched.
  EXPECT_EQ(Paint(Input(4, [](int i) { return i == 2   ? 2.5
                                              : i == 3 ? 2.5001
                                                       : 0; }), nullptr, 0, &reals, &name),
            (std::vector<int>{2}));
  EXPECT_EQ(name, "Highlight_32R");
  EXPECT_EQ(Paint(Input(10, [](int i) { return i == 6; }), flags.data(), 2, nullptr, &name), (std::vector<int>{6}));
  EXPECT_EQ(name, "Highlight_BIT");
}

// Without a selection nothing is painted, and never outside the mask.
TEST_F(HighlightRenderTest, NoSelectionOrMaskedPixelsStayUnpainted) {
  // Every value is selected, so only a missing selection or the mask can keep a pixel unpainted.
  std::vector<int> flags(256, 1);
  TYRNTileLayer* in = Input(1, [](int) { return 1; });
  EXPECT_TRUE(Paint(in, nullptr, 0, nullptr).empty());
  TYRNMask* mask = TileOf(in)->GetMaskRef();
  // Takes pixel 0 out of the mask, so the first painted index must be 1.
  mask->Clear(0u);
  mask->SetNotAllClearAndNotAllSet();
  const std::vector<int> painted = Paint(in, flags.data(), 256, nullptr);
  EXPECT_EQ(painted.size(), static_cast<size_t>(kPixels - 1));
  EXPECT_EQ(painted.front(), 1);
}

}  // namespace

}  // namespace highlightrenderer_test
