/*
 * Checks how pixel operators turn the byte already in the picture and the newly drawn byte into
 * the byte that ends up on screen. A blend mixes the two by a percentage. A no-data operator first
 * swaps the new byte for a colour where the raw value matches, then hands the result to an
 * operator it may wrap. The tests call DrawPixel directly on small arrays, then write operators to
 * a parse tree and build them again from it. Wrapped operators are passed as plain pointers and
 * stay owned by the test.
 */
#include "base/render/renderers/pixeloperators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace pixeloperators_test {

namespace {

// Destroys an operator the way the object tree does.
struct Destroy {
  void operator()(TYRNObject* o) const { o->DestroyNow(); }
};
template <class T>
using Owned = std::unique_ptr<T, Destroy>;

TEST(PixelOperatorTest, BlendAndNoDataDrawTheExpectedBytes) {
  // Declared before the operators that wrap it. Locals are destroyed in reverse order, so
  // "Blended" goes while the blend it points to is still there.
  Owned<TYRNPixelBlend> half(new TYRNPixelBlend(nullptr, "Half", 50));
  Owned<TYRNPixelBlend> quarter(new TYRNPixelBlend(nullptr, "Quarter", 25));
  XOMColorEx magenta(200, 0, 100);
  Owned<TYRNPixelNoDataValueColor> bare(
      new TYRNPixelNoDataValueColor(nullptr, "Bare", nullptr, &magenta, 0.0, 0.0, 0.0));
  Owned<TYRNPixelNoDataValueColor> blended(
      new TYRNPixelNoDataValueColor(nullptr, "Blended", half.get(), &magenta, 0.0, 0.0, 0.0));
  Owned<TYRNPixelNoDataValueColor> colourless(
      new TYRNPixelNoDataValueColor(nullptr, "Colourless", nullptr, nullptr, 7.0, 7.0, 7.0));

  // Each expected byte is under * (100 - percent) / 100 + over * percent / 100 with the fraction
  // dropped: 255 at 50 % over 0 is 127.5 and gives 127. For "Blended" red becomes 200 first and
  // then 100, while the unmatched 33 gives 16.
  struct Case {
    TYRNPixelOperator* op;
    unsigned char under, over;
    double raw;
    unsigned char expect;
    unsigned char otherChannel;  // a channel whose raw value is no no-data value
    const char* what;
  } cases[] = {
      {half.get(), 0, 255, -1.0, 127, 127, "50 % of 0 under 255"},
      {quarter.get(), 200, 0, -1.0, 150, 150, "25 % of 200 under 0"},
      {bare.get(), 9, 33, 0.0, 200, 33, "raw equal to the no-data value"},
      {bare.get(), 9, 33, 5e-10, 200, 33, "raw within 1e-9"},
      {bare.get(), 9, 33, 1e-9, 33, 33, "raw 1e-9 away"},
      {bare.get(), 9, 33, -1.0, 33, 33, "no raw value"},
      {blended.get(), 0, 33, 0.0, 100, 16, "replaced colour blended 50 % over 0"},
      {blended.get(), 100, 33, 4.0, 66, 66, "kept byte blended 50 % over 100"},
      {colourless.get(), 9, 33, 7.0, 0, 33, "without a colour, black"},
  };
  for (const Case& c : cases) {
    // Single channel: red, whose no-data colour byte is 200.
    unsigned char out[3] = {c.under, c.under, c.under};
    // The pixel index is 1, so the bytes on either side show whether an operator writes outside
    // its own pixel.
    c.op->DrawPixel(out, 1, c.under, c.over, c.raw, PIXELRawRed);
    EXPECT_EQ(out[1], c.expect) << c.what;
    EXPECT_EQ(out[0], c.under) << c.what << ": only the pixel at the index";
    // Three channels, the same case in red; green and blue never match.
    unsigned char r[2] = {c.under, c.under}, g[2] = {c.under, c.under}, b[2] = {c.under, c.under};
    // The raw values 42.0 for green and blue equal none of the no-data values, so these channels
    // keep the drawn byte even where red is replaced. The comparison is therefore made per
    // channel.
    c.op->DrawPixel(r, g, b, 1, c.under, c.under, c.under, c.over, c.over, c.over, c.raw, 42.0, 42.0);
    EXPECT_EQ(r[1], c.expect) << c.what;
    EXPECT_EQ(g[1], c.otherChannel) << c.what;
    EXPECT_EQ(b[1], c.otherChannel) << c.what;
    EXPECT_EQ(r[0], c.under) << c.what;
  }

  // Blue's colour byte goes to blue.
  unsigned char out = 0;
  // The new byte is 1 and the raw value matches, so the 100 can come only from the blue part of
  // magenta.
  bare->DrawPixel(&out, 0, 0, 1, 0.0, PIXELRawBlue);
  EXPECT_EQ(out, 100);
}

TEST(PixelOperatorTest, ValuesAreClampedAndDecoratorsAnswerMinusOne) {
  // Percentages outside 0 to 100 are pulled to the nearer end: 150 is stored as 100 and -5 as 0.
  Owned<TYRNPixelBlend> high(new TYRNPixelBlend(nullptr, "High", 150));
  Owned<TYRNPixelBlend> low(new TYRNPixelBlend(nullptr, "Low", -5));
  EXPECT_EQ(high->GetValue(), 100);
  EXPECT_EQ(low->GetValue(), 0);
  // At 100 and 0 % the bytes come through exactly.
  unsigned char out = 0;
  high->DrawPixel(&out, 0, 13, 251, -1.0, PIXELRawGreen);
  EXPECT_EQ(out, 251);
  low->DrawPixel(&out, 0, 13, 251, -1.0, PIXELRawGreen);
  EXPECT_EQ(out, 13);

  Owned<TYRNPixelDecorator> empty(new TYRNPixelDecorator(nullptr, "Empty", nullptr));
  // A plain decorator answers with the value of what it wraps, and with -1 while it wraps nothing.
  EXPECT_EQ(empty->GetValue(), -1);
  out = 5;
  empty->DrawPixel(&out, 0, 1, 2, 0.0, PIXELRawRed);
  EXPECT_EQ(out, 5) << "nothing wrapped, nothing drawn";
  empty->SetPixelOperator(high.get());
  EXPECT_EQ(empty->GetValue(), 100);
  Owned<TYRNPixelNoDataValueColor> noData(
      new TYRNPixelNoDataValueColor(nullptr, "NoData", high.get(), nullptr, 0, 0, 0));
  // The no-data operator answers -1 even though it wraps a blend of 100, so its value says nothing
  // about the wrapped operator.
  EXPECT_EQ(noData->GetValue(), -1);

  EXPECT_TRUE(GetTYRNRegistry()->IsA("TYRNPixelNoDataValueColor", "TYRNPixelDecorator"));
  EXPECT_TRUE(GetTYRNRegistry()->IsA("TYRNPixelBlend", "TYRNPixelOperator"));
}

TEST(PixelOperatorTest, SerializeAndRestore) {
  // Only the percentage is written, not the name: the restored blend is called BLEND_PIXEL
  // whatever name the creator was given.
  Owned<TYRNPixelBlend> blend(new TYRNPixelBlend(nullptr, "Mine", 40));
  PTNSubTree info("InstanceInfo");
  EXPECT_EQ(blend->Serialize(&info), 1);
  EXPECT_EQ(TakeText(info.GetAsString()), "(InstanceInfo SubTree\n  (AlphaBlending Integer 40)\n)");
  Owned<TYRNObject> restored(TYRNPixelBlend::CreateTYRNPixelBlend(nullptr, "Ignored", &info));
  ASSERT_TRUE(restored);
  EXPECT_STREQ(restored->GetNameRef(), "BLEND_PIXEL");
  EXPECT_EQ(static_cast<TYRNPixelBlend*>(restored.get())->GetValue(), 40);
  PTNSubTree empty("InstanceInfo");
  // Without the percentage leaf the creator returns null instead of falling back to a default.
  EXPECT_EQ(TYRNPixelBlend::CreateTYRNPixelBlend(nullptr, "X", &empty), nullptr);

  XOMColorEx colour(10, 20, 30);
  Owned<TYRNPixelNoDataValueColor> noData(
      new TYRNPixelNoDataValueColor(nullptr, "N", nullptr, &colour, 1.5, -2.0, 3.0));
  PTNSubTree leaves("InstanceInfo");
  noData->Serialize(&leaves);
  const char* six[] = {"REDNoDataValueColor", "GREENNoDataValueColor", "BLUENoDataValueColor",
                       "REDNoDataValuePixel", "GREENNoDataValuePixel", "BLUENoDataValuePixel"};
  // Same order as the leaf names: the three colour parts, kept as integers, then the three no-data
  // values, kept as doubles.
  const double values[] = {10, 20, 30, 1.5, -2.0, 3.0};
  ASSERT_EQ(leaves.GetChildren().GetCount(), 6);
  for (int i = 0; i < 6; ++i) {
    auto* leaf = static_cast<XOMParseTreeNode*>(leaves.GetChildren()[i]);
    EXPECT_STREQ(leaf->GetName(), six[i]);
    EXPECT_STREQ(leaf->GetClassName(), i < 3 ? "PTNInteger" : "PTNDouble");
    EXPECT_EQ(leaves.GetChildAsDouble(six[i]), values[i]);
  }
  Owned<TYRNObject> back(TYRNPixelNoDataValueColor::CreateTYRNPixelNoDataValueColor(nullptr, "Ignored", &leaves));
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->GetNameRef(), "VIEW_NO_DATA_PIXEL");
  auto* op = static_cast<TYRNPixelNoDataValueColor*>(back.get());
  ASSERT_TRUE(op->GetColorEx());
  EXPECT_EQ(op->GetColorEx()->IsEqual(&colour), 1);
  unsigned char out = 0;
  // -2.0 is green's no-data value, so the drawn 99 gives way to the restored colour's green part,
  // 20.
  op->DrawPixel(&out, 0, 0, 99, -2.0, PIXELRawGreen);
  EXPECT_EQ(out, 20);

  // Every leaf is required. Each round builds a tree with five of the six, and comparing pointers
  // is enough to skip one because both loops read the same array.
  for (const char* missing : six) {
    PTNSubTree partial("InstanceInfo");
    for (const char* leaf : six)
      if (leaf != missing) partial.AddChild(new PTNInteger(leaf, 1));
    EXPECT_EQ(TYRNPixelNoDataValueColor::CreateTYRNPixelNoDataValueColor(nullptr, "X", &partial), nullptr) << missing;
  }
  EXPECT_EQ(TYRNPixelNoDataValueColor::CreateTYRNPixelNoDataValueColor(nullptr, "X", nullptr), nullptr);
}

}  // namespace

}  // namespace pixeloperators_test
