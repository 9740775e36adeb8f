/*
 * Checks two kinds of input in real windows: a text field that holds its number to a range and
 * falls back to the last good text, and a slider joined with a text field so that both show one
 * value. The tests change texts with SetText, passing 1 to act as typing and 0 to change them
 * quietly, then compare the warning, the text, the selection or the callbacks heard.
 */
#include "gearkit/vtextfield.h"

#include <gtest/gtest.h>

#include <string>

#include "legacyfixture.h"
#include "wux/scrollbar.h"

namespace vtextfield_test {

namespace {

// The characters the field has selected, [from, to).
std::pair<int, int> Selection(WUXTextField* field) {
  uint32_t from = 0, to = 0;
  // The message writes its results through two pointers to 32-bit integers, so from and to must
  // have exactly that size.
  NWSendMessage(static_cast<NWHWND>(field->GetNTVElement()), NW_EM_GETSEL, reinterpret_cast<NWWPARAM>(&from),
                reinterpret_cast<NWLPARAM>(&to));
  return {static_cast<int>(from), static_cast<int>(to)};
}

TEST_F(LegacyTest, RangeFieldsPutTheLastGoodTextBack) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "FieldsW", wuxEnd);
    auto* field = new WUXVTextField(window, "PercentT", WUXResList(wuxText, "50", wuxEnd));
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    field->SetIntRange(0, 100, 1);
    struct Typed {
      const char* text;
      const char* warning;
    } typed[] = {
        {"150", "Value 150 must be between 0 and 100"},
        {"abc", "Field entry abc must be numeric"},
    };
    for (const Typed& t : typed) {
      field->SetText(t.text, 1);
      EXPECT_EQ(TakeFieldWarning(), t.warning);
      EXPECT_STREQ(field->GetText(), "50");
      // The restored 50 is selected whole, from 0 to 2, so the next typing replaces it.
      EXPECT_EQ(Selection(field), std::make_pair(0, 2)) << t.text;
    }
    field->SetText("70", 1);
    EXPECT_EQ(TakeFieldWarning(), "");
    EXPECT_STREQ(field->GetValidatedText(1), "70");

    // A new range corrects the text into it: beyond the top to the
    // maximum, else to the minimum.
    struct Range {
      int minimum, maximum;
      const char* last;
    } ranges[] = {{0, 40, "40"}, {80, 100, "80"}};
    for (const Range& r : ranges) {
      // Each round starts again from 70 in the wide range: 0 to 40 brings it down to 40, 80 to 100
      // up to 80. The bad x then makes the field show which text it holds as the good one.
      field->SetIntRange(0, 100, 0);
      field->SetText("70", 0);
      field->SetIntRange(r.minimum, r.maximum, 1);
      field->SetText("x", 1);
      EXPECT_NE(TakeFieldWarning(), "");
      EXPECT_STREQ(field->GetText(), r.last) << r.minimum;
    }

    // Mode 0 leaves a bad text until it is read with validation.
    field->SetIntRange(0, 100, 0);
    field->SetText("70", 0);
    // This read accepts 70, so 70 and not the 80 left by the loop is put back after 300.
    EXPECT_STREQ(field->GetValidatedText(1), "70");
    field->SetText("300", 1);
    EXPECT_EQ(TakeFieldWarning(), "");
    EXPECT_STREQ(field->GetText(), "300");
    EXPECT_EQ(field->IsValid(), 0);
    EXPECT_STREQ(field->GetValidatedText(0), "300");
    EXPECT_STREQ(field->GetValidatedText(1), "70");
    EXPECT_STREQ(field->GetText(), "70");
    EXPECT_EQ(TakeFieldWarning(), "");

    field->SetFloatRange(0.5, 1.5, 1);
    // The 70 in the field lies above the new range, so the good text is already the maximum when 2
    // is refused. The field writes it with six decimals, the warning gives its limits without
    // them.
    field->SetText("2", 1);
    EXPECT_EQ(TakeFieldWarning(), "Value 2 must be between 0.5 and 1.5");
    EXPECT_STREQ(field->GetText(), "1.500000");
    window->DestroyNow();
  });
}

TEST_F(LegacyTest, SliderAndFieldShowOneValue) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "SliderW", wuxEnd);
    auto* hundred = new REPSliderTextField(window, 0, 100, 1, "OpacityA", WUXResList(wuxEnd));
    auto* nine = new REPSliderTextField(window, 0, 9, 1, "LevelA", WUXResList(wuxEnd));
    // Plain fields for three characters and for one serve as measures: the largest values, 100 and
    // 9, have three digits and one. The two widths must differ, or the equal ones would prove
    // little.
    auto* three = new WUXTextField(window, "ThreeT", wuxMaxChars, 3, wuxEnd);
    auto* one = new WUXTextField(window, "OneT", wuxMaxChars, 1, wuxEnd);
    EXPECT_EQ(hundred->GetField()->GetXSize(), three->GetXSize());
    EXPECT_EQ(nine->GetField()->GetXSize(), one->GetXSize());
    EXPECT_NE(three->GetXSize(), one->GetXSize());

    ASSERT_EQ(hundred->SetValue(40), 1);
    EXPECT_EQ(hundred->GetSlider()->GetValue(), 40);
    EXPECT_STREQ(hundred->GetField()->GetText(), "40");
    // Values outside 0 to 100 are refused with 0, and neither the slider nor the field moves.
    EXPECT_EQ(hundred->SetValue(101), 0);
    EXPECT_EQ(hundred->SetValue(-1), 0);
    EXPECT_EQ(hundred->GetSlider()->GetValue(), 40);
    EXPECT_STREQ(hundred->GetField()->GetText(), "40");

    // Typing moves the slider and tells listeners Select then
    // ValueChanged; dragging tells ValueChanged alone.
    static std::string heard;
    heard.clear();
    auto note = [](XOMEvent* event) { heard += event->GetCode() == WUXSelectEvent::Code ? "S" : "V"; };
    hundred->AddCallback(WUXSelectEvent::Code, note, EvImmediate, nullptr, nullptr);
    hundred->AddCallback(WUXValueChangedEvent::Code, note, EvImmediate, nullptr, nullptr);
    hundred->GetField()->SetText("65", 1);
    EXPECT_EQ(hundred->GetSlider()->GetValue(), 65);
    EXPECT_EQ(heard, "SV");
    heard.clear();
    hundred->GetSlider()->SetValue(12, 1);
    EXPECT_STREQ(hundred->GetField()->GetText(), "12");
    EXPECT_EQ(heard, "V");
    window->DestroyNow();
  });
}

}  // namespace

}  // namespace vtextfield_test
