// Texture providers: padding to powers of two, colouring through look-up
// and pseudocolour tables, and the texture extents they read.
#include "cubekit/gltex.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "cbktestutil.h"

namespace gltex_test {

using cbktest::FakeProvider;
using cbktest::Traces;

// One texture's extents: a single data extent seen along z.
GLTexExtents* Slice(uint32_t x, uint32_t y, uint32_t band, int16_t direction = 2) {
  // The data extent is one band deep: it starts at the given band and has a size of 1 along z,
  // with steps of 1 on all axes.
  auto* e = new GLTexExtents(0x1907, 0, direction);
  e->AddDataExtents(new GLDataExtents(0, x, 0, y, band, 1, 1, 1, 1), 0);
  return e;
}

const unsigned char* Pixel(const GLTex* t, int col, int row) {
  // Rows are packed at three bytes a pixel, and the stride is the texture's own width. In a padded
  // texture that is the power of two, not the width of the image inside it. The result points at
  // the red byte, with green and blue after it.
  return t->GetPixels() + (size_t(row) * t->GetWidth() + col) * 3;
}

TEST(GLTexProviderTest, ScalingPadsToPowersOfTwoAndRepeatsTheEdge) {
  GLTex image(0, 100, 60, 1);
  ASSERT_NE(image.GetPixels(), nullptr);
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 100; ++c) {
      // Red carries the column, green the row, and blue is 7 everywhere. A texel of the result
      // thus tells where it was copied from, and a blue of 0 marks padding that was never written.
      unsigned char* p = image.GetPixels() + (size_t(r) * 100 + c) * 3;
      p[0] = static_cast<unsigned char>(c);
      p[1] = static_cast<unsigned char>(r);
      p[2] = 7;
    }
  std::unique_ptr<GLTex> t(GLTexProvider::ScaleTexture_1(&image, 2));
  ASSERT_TRUE(t);
  // 100 columns grow to 128 and 60 rows to 64. The extents are the part of the texture the image
  // fills: 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
  EXPECT_EQ(t->GetWidth(), 128);
  EXPECT_EQ(t->GetHeight(), 64);
  EXPECT_DOUBLE_EQ(t->GetSExtent(), 0.78125);
  EXPECT_DOUBLE_EQ(t->GetTExtent(), 0.9375);
  EXPECT_EQ(Pixel(t.get(), 100, 5)[0], 99);  // column 100 repeats 99
  EXPECT_EQ(Pixel(t.get(), 100, 5)[1], 5);
  EXPECT_EQ(Pixel(t.get(), 101, 5)[2], 0);   // only once
  EXPECT_EQ(Pixel(t.get(), 40, 60)[1], 59);  // row 60 repeats 59
  EXPECT_EQ(Pixel(t.get(), 40, 60)[0], 40);
  EXPECT_EQ(Pixel(t.get(), 40, 61)[2], 0);

  // A size that is a power of two already is kept, and the image then fills the whole texture.
  GLTex square(0, 64, 64, 1);
  std::unique_ptr<GLTex> same(GLTexProvider::ScaleTexture_1(&square, 2));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->GetWidth(), 64);
  EXPECT_EQ(same->GetSExtent(), 1.0);
  EXPECT_EQ(same->GetTExtent(), 1.0);

  // Seen along x, a slice is z columns by y rows; along y, z by x.
  GLTex column(0, 1, 5, 3);
  // The slice is 1 x 5 x 3. Direction 0 makes the 3 bands the width, padded to 4, and the 5 rows
  // the height, padded to 8.
  std::unique_ptr<GLTex> alongX(GLTexProvider::ScaleTexture_1(&column, 0));
  ASSERT_TRUE(alongX);
  EXPECT_EQ(alongX->GetWidth(), 4);
  EXPECT_EQ(alongX->GetHeight(), 8);
  GLTex row(0, 5, 1, 3);
  // Here x has 5 samples and becomes the height, so the result is again 4 by 8.
  std::unique_ptr<GLTex> alongY(GLTexProvider::ScaleTexture_1(&row, 1));
  ASSERT_TRUE(alongY);
  EXPECT_EQ(alongY->GetWidth(), 4);
  EXPECT_EQ(alongY->GetHeight(), 8);

  Traces traces;
  // Directions are 0, 1 and 2. Anything else is traced and gives null, and so does a missing
  // image.
  EXPECT_EQ(GLTexProvider::ScaleTexture_1(&image, 3), nullptr);
  EXPECT_TRUE(traces.Has("Illegal value specified for nDepthDirection 3\n"));
  EXPECT_EQ(GLTexProvider::ScaleTexture_1(nullptr, 2), nullptr);
}

TEST(GLRGBTexSrcTest, TablesColourGreyAndThreeBandTextures) {
  FakeProvider data(1, 4, 2, 3, [](int x, int y, int z) { return 10 * z + x + 4 * y; });
  // The default table spreads the data range over 0..255.
  GLRGBTexSrc byDefault(&data);
  std::unique_ptr<GLTexExtents> first(Slice(4, 2, 0));
  std::unique_ptr<GLTex> grey(byDefault.GetTexture(first.get()));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->GetWidth(), 4);
  EXPECT_EQ(grey->GetHeight(), 2);
  const double lo = data.GetDataMin(), hi = data.GetDataMax();
  // Column 3 of row 1 on band 0 holds 3 + 4 * 1 = 7. The scaled value is cut to an integer, not
  // rounded: over a range of 0 to 27, 7 / 27 * 255 = 66.1 becomes 66.
  EXPECT_EQ(Pixel(grey.get(), 3, 1)[0], static_cast<int>((7 - lo) / (hi - lo) * 255));
  EXPECT_EQ(Pixel(grey.get(), 3, 1)[0], Pixel(grey.get(), 3, 1)[2]);

  // Given tables: red the identity, green inverted, blue constant.
  auto table = [](double a, double b) {
    // Two entries make a straight line from a at 0 to b at 255.
    auto* t = new TYRNLUT(nullptr, "T");
    TYRNLUTEntry e[2] = {TYRNLUTEntry(0, a), TYRNLUTEntry(255, b)};
    t->SetEntries(2, e);
    return t;
  };
  TYRNLUT *r = table(0, 255), *g = table(255, 0), *b = table(9, 9);
  GLRGBTexSrc rgb(&data, r, g, b);
  // The source must hold tables of its own: these are destroyed before the first texture is asked
  // for, and the green one is then found under the name GreenLUT, not T.
  r->DestroyNow();
  g->DestroyNow();
  b->DestroyNow();
  ASSERT_NE(rgb.GetRedLUTRef(), nullptr);
  EXPECT_STREQ(rgb.GetGreenLUTRef()->GetNameRef(), "GreenLUT");
  GLTexExtents three(0x1907, 0, 2);
  // The element's index picks the colour: band 0 goes through the red table, band 1 through the
  // green and band 2 through the blue. At (1, 1) band 1 holds 10 + 1 + 4 = 15, which the inverted
  // table turns into 240.
  for (int i = 0; i < 3; ++i) three.AddDataExtents(new GLDataExtents(0, 4, 0, 2, uint32_t(i), 1, 1, 1, 1), i);
  std::unique_ptr<GLTex> colour(rgb.GetTexture(&three));
  ASSERT_TRUE(colour);
  const unsigned char* p = Pixel(colour.get(), 1, 1);
  EXPECT_EQ(p[0], 5);         // band 0 at (1, 1)
  EXPECT_EQ(p[1], 255 - 15);  // band 1, inverted
  EXPECT_EQ(p[2], 9);

  Traces traces;
  three.RemoveDataExtents(2);
  GLTexExtents two(0x1907, 0, 2);
  two.AddDataExtents(new GLDataExtents(0, 4, 0, 2, 0, 1, 1, 1, 1), 0);
  two.AddDataExtents(new GLDataExtents(0, 4, 0, 2, 1, 1, 1, 1, 1), 1);
  // One extent makes a grey texture and three make a coloured one. Two fit neither, so the call
  // traces the reason and returns null.
  EXPECT_EQ(rgb.GetTexture(&two), nullptr);
  EXPECT_TRUE(traces.Has("Incorrect number of data extents present\n"));
  EXPECT_TRUE(traces.Has("Early return in GLRGBTexSrc::GetTexture\n"));
  EXPECT_EQ(rgb.GetTexture(nullptr), nullptr);
}

TEST(GLPCTTexSrcTest, IntegerDataUseTheAuxiliaryTableAndClampOutsideIt) {
  FakeProvider data(1, 3, 1, 1, [](int x, int, int) { return 10 + 5 * x; });  // 10, 15, 20
  TYRNPCT table(nullptr, "Given");
  TYRNPCTEntry e[2];
  e[0].dfBoundary = 10;
  e[0].red = 100;
  e[1].dfBoundary = 20;
  e[1].red = 200;
  e[1].blue = 50;
  table.SetEntries(2, e);
  GLPCTTexSrc src(&data, &table);
  ASSERT_NE(src.GetPCTRef(), nullptr);
  EXPECT_STREQ(src.GetPCTRef()->GetNameRef(), "UserPCT");
  // The auxiliary table has one colour per integer of the data range. It starts at 10 and has 20 -
  // 10 + 1 = 11 entries.
  EXPECT_EQ(src.GetAuxFirst(), 10);
  EXPECT_EQ(src.GetAuxCount(), 11);
  // Values below and above the loaded range take the ends' colours.
  GLData block(1, 4, 1, 1);
  // Type 1 is read as unsigned bytes. Without clamping, 0 and 255 would index the 11 entries at
  // -10 and 245, so they must fall back to the first and last.
  unsigned char* v = static_cast<unsigned char*>(block.GetData());
  v[0] = 0;
  v[1] = 10;
  v[2] = 20;
  v[3] = 255;
  std::unique_ptr<GLTex> t(src.ApplyPCT(&block));
  ASSERT_TRUE(t);
  unsigned char r0, g0, b0, r1, g1, b1;
  // The expected colours come from the given table itself, so the test does not depend on how the
  // table works out a colour at its boundaries.
  table.LookUp(10, &r0, &g0, &b0, nullptr, nullptr);
  table.LookUp(20, &r1, &g1, &b1, nullptr, nullptr);
  EXPECT_EQ(Pixel(t.get(), 0, 0)[0], r0);
  EXPECT_EQ(Pixel(t.get(), 1, 0)[0], r0);
  EXPECT_EQ(Pixel(t.get(), 2, 0)[0], r1);
  EXPECT_EQ(Pixel(t.get(), 3, 0)[0], r1);
  EXPECT_EQ(Pixel(t.get(), 3, 0)[2], b1);

  // A change of the held table refreshes the colours at once.
  TYRNPCTEntry blue[2];
  blue[0].dfBoundary = 10;
  blue[0].blue = 33;
  blue[1].dfBoundary = 20;
  blue[1].blue = 33;
  // The entries are changed on the table the source holds, not on the one passed in. Column 1
  // holds 15, halfway between two entries with the same blue, so it must read 33, and 0 in red.
  // Colours left over from the old entries would show red.
  src.GetPCTRef()->SetEntries(2, blue);
  std::unique_ptr<GLTexExtents> s(Slice(3, 1, 0));
  std::unique_ptr<GLTex> again(src.GetTexture(s.get()));
  ASSERT_TRUE(again);
  EXPECT_EQ(Pixel(again.get(), 1, 0)[2], 33);
  EXPECT_EQ(Pixel(again.get(), 1, 0)[0], 0);
}

TEST(GLPCTTexSrcTest, RealDataAreLookedUpSampleBySample) {
  FakeProvider data(4, 2, 1, 1, [](int x, int, int) { return 0.25 + x; });
  Traces traces;
  // An auxiliary table is indexed by whole numbers, which real samples such as 1.25 do not offer.
  // The source traces that it makes none, reports a count of 0 and, given no table, uses a default
  // one.
  GLPCTTexSrc src(&data);
  EXPECT_TRUE(traces.Has("We don't generate AuxPCT for CHN_32R data\n"));
  ASSERT_NE(src.GetPCTRef(), nullptr);
  EXPECT_STREQ(src.GetPCTRef()->GetNameRef(), "DefaultPCT");
  EXPECT_EQ(src.GetAuxCount(), 0);
  std::unique_ptr<GLTexExtents> s(Slice(2, 1, 0));
  std::unique_ptr<GLTex> t(src.GetTexture(s.get()));
  ASSERT_TRUE(t);
  unsigned char r, g, b;
  src.GetPCTRef()->LookUp(1.25, &r, &g, &b, nullptr, nullptr);
  EXPECT_EQ(Pixel(t.get(), 1, 0)[0], r);
  EXPECT_EQ(Pixel(t.get(), 1, 0)[1], g);
  EXPECT_EQ(Pixel(t.get(), 1, 0)[2], b);
}

TEST(GLTexExtentsTest, ElementsAreStoredReplacedAndRemoved) {
  GLTexExtents e;
  EXPECT_EQ(e.GetDepthDirection(), 2);
  auto* a = new GLDataExtents;
  // ChangeDataExtents replaces only what is there. On an empty slot it returns null and stores
  // nothing, so the element still has to be added. On a filled slot it returns the old element,
  // which the caller then deletes.
  EXPECT_EQ(e.ChangeDataExtents(a, 0), nullptr);  // nothing stored yet
  e.AddDataExtents(a, 0);
  auto* b = new GLDataExtents;
  EXPECT_EQ(e.ChangeDataExtents(b, 0), a);
  delete a;
  EXPECT_EQ(e.GetDataExtents(0), b);
  EXPECT_EQ(e.GetDataExtents(5), nullptr);
  e.RemoveDataExtents(0);
  EXPECT_EQ(e.GetDataExtents(0), nullptr);
  // A border is either 0 or 1, and 5 is stored as 1.
  e.SetBorder(5);
  EXPECT_EQ(e.GetBorder(), 1);
}

}  // namespace gltex_test
