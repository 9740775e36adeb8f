// Parameter declarations and their pooled values.
#include <gtest/gtest.h>

#include "base/low/nls.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artregistry.h"

namespace artparams_test {

namespace {

TEST(ArtParams, DeclarationsAreFoundByNameAndId) {
  ARTInitSystem();
  // Lookup by name ignores case, so the three spellings reach one declaration.
  for (const char* name : {"width", "WIDTH", "Width"}) {
    ARTParamDeclr_t* d = ARTGetParamDeclrByName(name);
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(d->id, 0);
  }
  EXPECT_EQ(ARTGetParamDeclrByName("Thickness"), nullptr);
  // "UserDefined" moved from 28 to -1 when the table was registered.
  EXPECT_EQ(ARTGetParamDeclrByIndex(28), nullptr);
  // An id of -1 is valid here, so a negative id must not be taken to mean "no such parameter".
  ASSERT_NE(ARTGetParamDeclrByIndex(-1), nullptr);
  EXPECT_STREQ(ARTGetParamNameByIndex(-1), "UserDefined");
  EXPECT_EQ(ARTGetParamType(15), 2);  // Opacity
  EXPECT_EQ(ARTGetParamType(23), 5);  // RGBColor
  // An unknown id answers type 0 rather than failing.
  EXPECT_EQ(ARTGetParamType(99), 0);
  EXPECT_EQ(ARTIsGroundParam(17), 1);
  EXPECT_EQ(ARTIsGroundParam(13), 0);
  EXPECT_EQ(ARTIsParamList(nullptr, 0), 0);
  EXPECT_EQ(gpasParameters[29].id, 29);
  EXPECT_EQ(gpasParameters[29].name, nullptr);
}

TEST(ArtParams, MessageKeysTranslateBothWays) {
  // The internal name is found from the translated message, so what is passed in is the result of
  // NLSLookup and not the message key itself.
  EXPECT_STREQ(GetInternalAttributeName(NLSLookup("@XOffset:X Offset")), "XOffset");
  EXPECT_STREQ(GetInternalAttributeName(NLSLookup("@@Width")), "Width");
  EXPECT_EQ(GetInternalAttributeName("No such parameter"), nullptr);
  // The other direction matches the name without regard to case and answers the untranslated key,
  // which still has to go through NLSLookup. A name without a key, such as "RGBColor", answers
  // null.
  EXPECT_STREQ(GetNLSAttributeName("dash-length"), "@DashLength:Dash-Length");
  EXPECT_EQ(GetNLSAttributeName("RGBColor"), nullptr);
  EXPECT_EQ(GetInternalAttributeName(nullptr), nullptr);
}

// Setting rules: a value at the default (within 1e-9) or outside the limits
// is stored as the default; only the latter is a failure.
TEST(ArtParams, SettingStoresDefaultsAndRefusesOutOfRange) {
  ARTInitSystem();
  const ARTParamDeclr_t* opacity = ARTGetParamDeclrByIndex(15);
  // 100.0000000005 is 5e-10 from the default of 100 and so counts as equal to it. 150 and -1 are
  // also stored as 100, but with the flag raised; 25 is stored as given.
  struct Case {
    double value;
    bool isDefault, outOfRange;
  } cases[] = {
      {100, true, false}, {100.0000000005, true, false}, {150, true, true}, {-1, true, true}, {25, false, false}};
  for (const Case& c : cases) {
    bool outOfRange = false;
    ARTParameter_t* v = ARTInternParam(opacity, 2, ARTValue_t::Double(c.value), true, &outOfRange);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->isDefault != 0, c.isDefault) << c.value;
    EXPECT_EQ(outOfRange, c.outOfRange) << c.value;
    EXPECT_DOUBLE_EQ(*static_cast<const double*>(ARTParamPayload(v)), c.isDefault ? 100.0 : c.value);
    ARTReleaseParam(v);
  }
  // Integer limits: EndStyle takes 0 to 2.
  bool outOfRange = false;
  // Even a refused value yields a record, which has to be released like any other.
  ARTParameter_t* v = ARTInternParam(ARTGetParamDeclrByIndex(4), 10, ARTValue_t::Int(3), true, &outOfRange);
  EXPECT_TRUE(outOfRange);
  EXPECT_TRUE(v->isDefault);
  ARTReleaseParam(v);
}

TEST(ArtParams, EqualValuesShareOneRecord) {
  ARTInitSystem();
  const ARTParamDeclr_t* width = ARTGetParamDeclrByIndex(0);
  ARTParameter_t* a = ARTInternParam(width, 2, ARTValue_t::Double(0.5), false, nullptr);
  // The two widths differ by 1e-10, less than the tolerance, so the second call returns the
  // existing record instead of making a new one.
  ARTParameter_t* b = ARTInternParam(width, 2, ARTValue_t::Double(0.5000000001), false, nullptr);
  EXPECT_EQ(a, b);

  const ARTParamDeclr_t* font = ARTGetParamDeclrByIndex(16);
  // Texts are compared without regard to case, and the spelling that came first stays in the
  // shared record.
  ARTParameter_t* f1 = ARTInternParam(font, 8, ARTValue_t::Ptr("Courier Bold"), false, nullptr);
  ARTParameter_t* f2 = ARTInternParam(font, 8, ARTValue_t::Ptr("COURIER bold"), false, nullptr);
  EXPECT_EQ(f1, f2);
  EXPECT_STREQ(static_cast<const char*>(ARTParamPayload(f2)), "Courier Bold");

  // The last release destroys the value: a new one is a fresh record with
  // the new text.
  for (ARTParameter_t* v : {a, b}) ARTReleaseParam(v);
  for (ARTParameter_t* v : {f1, f2}) ARTReleaseParam(v);
  ARTParameter_t* f3 = ARTInternParam(font, 8, ARTValue_t::Ptr("COURIER bold"), false, nullptr);
  EXPECT_STREQ(static_cast<const char*>(ARTParamPayload(f3)), "COURIER bold");
  ARTReleaseParam(f3);
}

TEST(ArtParams, PackedColourBecomesRgbRecord) {
  ARTInitSystem();
  // The packed value splits from the top byte down: 0xFF is red 255, 0x80 is green 128 and 0x00 is
  // blue 0.
  const int32_t packed = 0xFF8000;
  ARTParameter_t* v = ARTInternParam(ARTGetParamDeclrByIndex(23), 5, ARTValue_t::Ptr(&packed), true, nullptr);
  const OMXColor2_t* c = ARTParamColor(v);
  EXPECT_EQ(c->space, OMX_RGB);
  EXPECT_EQ(c->c.byte[0], 255);
  EXPECT_EQ(c->c.byte[1], 128);
  EXPECT_EQ(c->c.byte[2], 0);
  ARTReleaseParam(v);
  // Black is the default colour; a missing colour too.
  const int32_t black = 0;
  ARTParameter_t* d = ARTInternParam(ARTGetParamDeclrByIndex(1), 5, ARTValue_t::Ptr(&black), true, nullptr);
  EXPECT_TRUE(d->isDefault);
  // A null colour pointer ends in the very record that black did, although the value type passed
  // is 14 instead of 5. The two references are released separately.
  ARTParameter_t* none = ARTInternParam(ARTGetParamDeclrByIndex(1), 14, ARTValue_t::Ptr(nullptr), true, nullptr);
  EXPECT_EQ(none, d);
  ARTReleaseParam(d);
  ARTReleaseParam(none);
}

}  // namespace

}  // namespace artparams_test
