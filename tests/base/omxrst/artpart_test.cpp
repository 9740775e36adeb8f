// Style parts: pooling, parameter setting and reading, and the setters of
// the usual parameters.
#include <gtest/gtest.h>

#include <vector>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace artpart_test {

namespace {

const int kSolid = 1010, kDash = 25;

// Makes sure the system is initialised before the primitive is looked up, then builds a part with
// one given width. Its other parameters take their defaults.
ARTPart_t* Solid(int priority, double width) {
  ARTInitSystem();
  const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(width)}};
  return ARTBuildPart(priority, kSolid, 1, args);
}

// Wraps the part in a style, which from then on answers for it. Tests read the part back from the
// style's array, because equal parts end up as one pooled record.
ARTStyle_t* OnePart(int id, ARTPart_t* part) { return ARTBuildStyle("s", id, 0, 1, &part); }

double Width(const ARTPart_t* part) {
  // The start value -1 is one the tests never use as a width, so a read that stores nothing shows
  // up in the comparison.
  double w = -1;
  EXPECT_EQ(ARTGetPartParam(part, ART_PARAM_WIDTH, &w), 0);
  return w;
}

TEST(ArtPart, EqualPartsArePooledOnce) {
  ARTStyle_t* a = OnePart(1, Solid(1, 0.5));
  ARTStyle_t* b = OnePart(2, Solid(1, 0.5000000001));
  // Priority belongs to a part's identity, so priorities 1 and 2 give two parts. Values are pooled
  // separately, and both parts still point at one width record.
  ARTStyle_t* c = OnePart(3, Solid(2, 0.5));
  EXPECT_EQ(a->parts[0], b->parts[0]);
  EXPECT_EQ(ARTCompareStyleByParts(a, b), 1);
  EXPECT_NE(a->parts[0], c->parts[0]);
  EXPECT_EQ(a->parts[0]->values[0], c->parts[0]->values[0]);  // one width value
  EXPECT_EQ(ARTCompareStyleByParts(a, c), 0);
  for (ARTStyle_t* s : {a, b, c}) ARTDestroyStyle(s);
}

TEST(ArtPart, BuildWithoutValuesGivesDefaults) {
  ARTInitSystem();
  ARTPart_t* part = ARTBuildPart(1, kDash, 0, nullptr);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->values, nullptr);
  for (int i = 0; i < ARTGetPrimParamCount(kDash); ++i) EXPECT_TRUE(part->values[i]->isDefault) << i;
  double dash = 0;
  ARTGetPartParam(part, ART_PARAM_DASH, &dash);
  EXPECT_EQ(dash, 2.0);
  // A primitive id that is not registered gives null instead of an empty part.
  EXPECT_EQ(ARTBuildPart(1, 4242, 0, nullptr), nullptr);
  // Names no declaration has, and parameters the primitive does not take,
  // are skipped without upsetting the ones after them.
  const ARTParamArg_t args[] = {{"NoSuchName", ART_TYPE_INT, ARTValue_t::Int(7)},
                                {"Size", ART_TYPE_DOUBLE, ARTValue_t::Double(9)},
                                {"Space-Length", ART_TYPE_DOUBLE, ARTValue_t::Double(4)}};
  ARTStyle_t* style = ARTBuildStyle("d", 1, 0, 1, &part);
  // The count of 3 includes the two entries that get skipped; the third must still arrive, giving
  // a space of 4.
  ARTPart_t* other = ARTBuildPart(1, kDash, 3, args);
  double space = 0;
  ARTGetPartParam(other, ART_PARAM_SPACE, &space);
  EXPECT_EQ(space, 4.0);
  ARTStyle_t* second = OnePart(2, other);
  ARTDestroyStyle(style);
  ARTDestroyStyle(second);
}

TEST(ArtPart, SettingAParameterChangesOnlyThisStyle) {
  ARTStyle_t* a = OnePart(1, Solid(1, 1.0));
  ARTStyle_t* b = OnePart(2, Solid(1, 1.0));
  ARTPart_t* shared = b->parts[0];
  ASSERT_EQ(a->parts[0], shared);
  // Parts are shared, so setting a parameter cannot write into the existing one. Style a is
  // pointed at another part holding 2.5, which is also the return value, while b keeps the old
  // part with 1.0.
  ARTPart_t* now = ARTSetStyleParam(a, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(2.5));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(a->parts[0], now);
  EXPECT_EQ(Width(a->parts[0]), 2.5);
  EXPECT_EQ(b->parts[0], shared);
  EXPECT_EQ(Width(b->parts[0]), 1.0);

  // Out of range: the call fails and the part reads the default.
  EXPECT_EQ(ARTSetStyleParam(a, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(2e8)), nullptr);
  EXPECT_EQ(Width(a->parts[0]), 0.0);

  // A parameter the primitive does not take: nothing changes.
  ARTPart_t* before = a->parts[0];
  EXPECT_EQ(ARTSetStyleParam(a, 0, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(3)), nullptr);
  EXPECT_EQ(a->parts[0], before);
  EXPECT_EQ(ARTSetStyleParam(a, 5, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(3)), nullptr);
  EXPECT_EQ(ARTSetStyleParam(a, -1, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(3)), nullptr);

  // Setting the value back makes the two styles share one part again.
  ARTSetStyleParam(a, 0, ART_PARAM_WIDTH, ART_TYPE_DOUBLE, ARTValue_t::Double(1.0));
  // Style b has kept the part with width 1.0 alive in the pool, so a finds that same record again
  // and the pointers compare equal.
  EXPECT_EQ(a->parts[0], shared);
  ARTDestroyStyle(a);
  ARTDestroyStyle(b);
}

TEST(ArtPart, ColourReadsUnderEveryColourName) {
  ARTStyle_t* s = OnePart(1, Solid(1, 1.0));
  int32_t packed = -1;
  // One colour record answers under several parameter names: as a packed integer here, and as a
  // pointer to the full record for ART_PARAM_COLOR.
  EXPECT_EQ(ARTGetStyleParam(s, 0, ART_PARAM_INTCOLOR, &packed), 0);
  EXPECT_EQ(packed, 0);  // the default, black
  const int32_t orange = 0xFF8000;
  ASSERT_NE(ARTSetStyleParam(s, 0, ART_PARAM_RGBCOLOR, ART_TYPE_PACKED_COLOR, ARTValue_t::Ptr(&orange)), nullptr);
  ARTGetStyleParam(s, 0, ART_PARAM_INTCOLOR, &packed);
  EXPECT_EQ(packed, 0xFF8000);
  const OMXColor2_t* color = nullptr;
  ARTGetStyleParam(s, 0, ART_PARAM_COLOR, &color);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->space, OMX_RGB);
  EXPECT_EQ(color->c.byte[0], 255);
  EXPECT_EQ(color->c.byte[1], 128);
  EXPECT_EQ(color->c.byte[2], 0);
  // Nothing to read: a null part, a parameter the primitive lacks.
  EXPECT_EQ(ARTGetPartParam(nullptr, ART_PARAM_WIDTH, &packed), 1);
  // A parameter that the primitive lacks answers 1, the same as a null part; success is 0.
  EXPECT_EQ(ARTGetStyleParam(s, 0, ART_PARAM_FONT, &color), 1);
  ARTDestroyStyle(s);
}

TEST(ArtPart, ModifyRemoveAndPriority) {
  // Each width equals its part's priority, so the widths read later tell which part sits where.
  ARTPart_t* parts[] = {Solid(1, 1), Solid(2, 2), Solid(3, 3)};
  ARTStyle_t* s = ARTBuildStyle("three", 1, 0, 3, parts);
  ASSERT_EQ(s->partCount, 3);
  // Past the end replaces the last part.
  EXPECT_EQ(ARTModifyPart(s, Solid(9, 9), 10), 1);
  ASSERT_EQ(s->partCount, 3);
  EXPECT_EQ(Width(s->parts[2]), 9.0);
  EXPECT_EQ(Width(s->parts[0]), 1.0);
  EXPECT_EQ(ARTModifyPart(s, nullptr, 0), 0);

  // As with a parameter, a new priority means another part in the slot, so the returned pointer
  // has to replace any the caller held. The width of 1.0 is carried over.
  ARTPart_t* p = ARTSetPartPriority(s, 0, 7);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->priority, 7);
  EXPECT_EQ(s->parts[0], p);
  EXPECT_EQ(Width(p), 1.0);
  EXPECT_EQ(ARTSetPartPriority(s, 3, 1), nullptr);

  EXPECT_EQ(ARTGetPartIndex(s, s->parts[1]), 1);
  // Parts are removed by pointer rather than by index, and those after the removed one move up:
  // after this, valid indices are 0 and 1.
  EXPECT_EQ(ARTRemovePart(s, s->parts[1]), 1);
  EXPECT_EQ(s->partCount, 2);
  EXPECT_EQ(ARTGetPart(s, 2), nullptr);
  EXPECT_EQ(ARTRemovePart(s, nullptr), 0);
  ARTDestroyStyle(s);
}

// A private copy equal to a pooled part must not take the pooled part's
// reference when it is dropped.
TEST(ArtPart, DroppingACopyLeavesThePooledPart) {
  ARTStyle_t* s = OnePart(1, Solid(1, 4.0));
  ARTPart_t* copy = ARTCopyPart(s->parts[0]);
  EXPECT_EQ(ARTDestroyPart(copy), 1);
  // If dropping the copy had released the pooled part, this build would have had to make a new
  // one, and the pointers compared below would differ.
  ARTStyle_t* t = OnePart(2, Solid(1, 4.0));
  EXPECT_EQ(t->parts[0], s->parts[0]);
  EXPECT_EQ(Width(s->parts[0]), 4.0);
  ARTDestroyStyle(t);
  ARTDestroyStyle(s);
}

TEST(ArtPart, TypedSettersSetOnlyWhatIsGiven) {
  ARTInitSystem();
  const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(0.7)}};
  ARTPart_t* part = ARTBuildPart(1, kDash, 1, args);
  ARTStyle_t* s = OnePart(1, part);
  // A negative number or a null colour means "not given". The dash becomes 5 and the space 6,
  // while the width keeps its 0.7, the offset its default 0 and the colour its default black.
  ModifyDashLineParams(s, 0, nullptr, -1, 5, 6, -1, 0, 0);
  double width = 0, dash = 0, space = 0, offset = -1;
  ARTGetStyleParam(s, 0, ART_PARAM_WIDTH, &width);
  ARTGetStyleParam(s, 0, ART_PARAM_DASH, &dash);
  ARTGetStyleParam(s, 0, ART_PARAM_SPACE, &space);
  ARTGetStyleParam(s, 0, ART_PARAM_OFFSET, &offset);
  EXPECT_EQ(width, 0.7);
  EXPECT_EQ(dash, 5.0);
  EXPECT_EQ(space, 6.0);
  EXPECT_EQ(offset, 0.0);
  const int32_t before = 0;
  int32_t packed = 1;
  ARTGetStyleParam(s, 0, ART_PARAM_INTCOLOR, &packed);
  EXPECT_EQ(packed, before);
  ModifyDashLineParams(nullptr, 0, nullptr, 1, 1, 1, 1, 1, 1);  // nothing for no style
  ARTDestroyStyle(s);
}

TEST(ArtPart, PrimitiveNamesTranslate) {
  // The lookup ignores case and answers the message key, whose part after the colon has the
  // registered spelling.
  EXPECT_STREQ(GetNLSPrimitiveName("line - dash"), "@PrimPLineDash:Line - Dash");
  EXPECT_STREQ(GetInternalPrimitiveName("Raster - Fill"), "Raster - Fill");
  EXPECT_EQ(GetInternalPrimitiveName("Nothing"), nullptr);
}

}  // namespace

}  // namespace artpart_test
