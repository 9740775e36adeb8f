/*
 * Drives the style editor through the calls its widgets would trigger and checks the outcome in
 * the table, the widgets or both. The fixture builds a one-style table with two parts and opens an
 * editor on that style, so an edit made through the editor can be read back from the table. Two
 * globals record what the editor reports on the way: warnings arrive through the installed hooks,
 * and style changes through a callback on the table. Both are reset before each test.
 */
#include "cv/styles/rsteditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/repeditor.h"
#include "projectfixture.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttable.h"

namespace rsteditor_test {

namespace {

// Kept at namespace scope because the captureless lambdas below can reach only variables of static
// storage.
std::vector<std::string> gWarnings;
int gModified = 0;
const CREEditorHooks kHooks = {[](const char*, const char* message) { gWarnings.push_back(message); }, nullptr};

// A style of a solid red line (priority 10) under a blue arrowhead
// (priority 20).
class RSTEditorTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    CRESetEditorHooks(&kHooks);
    gWarnings.clear();
    gModified = 0;
    rst = new RSTIndirect(1, "Lines", 0);
    const int group = rst->CreateGroup("Lines", -1, 0);
    rst->CreateDefaultREPStyle("S", group, -1, 0);
    code = rst->GetREPCodeByKey("S");
    const OMXColor2_t red = OMXMakeRGB(255, 0, 0), blue = OMXMakeRGB(0, 0, 255);
    ARTPart_t* parts[] = {
        REPCreateLineSolidPart(10, &red, 0.5, 0, 0, 0.0),
        REPCreateLineArrowheadPart(20, &blue, nullptr, 2.0, ARTOrientation{}, ARTArrowEndStyle{}, 0.0, 0.0)};
    ARTStyle_t* style = ARTBuildStyle("S", code, group, 2, parts);
    // A nonzero result means the table did not take the style, so it is destroyed here; after
    // success it must not be.
    if (rst->ModifyStyle(style, 0) != 0) ARTDestroyStyle(style);
    // Registered after the style is put in place, so that building the fixture does not count as a
    // modification.
    rst->AddCallback(
        RSTModifiedStyleEvent::Code, [](XOMEvent*) { ++gModified; }, EvImmediate, nullptr, nullptr);
    editor = new RSTEditor(window, "DetailedStyleEditorA", rst, code, 0, 1, 0, 6);
  }
  void TearDown() override {
    // The editor works on the table, so it goes first, while the table and the hooks still exist.
    editor->DestroyNow();
    rst->DestroyNow();
    CRESetEditorHooks(nullptr);
    ProjectFixture::TearDown();
  }
  // Looks the part up anew on each call, so a check after an edit does not rely on an earlier
  // pointer.
  ARTPart_t* Part(int i) const { return rst->GetStylePart(code, i); }

  RST* rst = nullptr;
  int code = -1;
  RSTEditor* editor = nullptr;
};

}  // namespace

// 90 typed as the angle is stored as a quarter turn and shown as 90 again.
TEST_F(RSTEditorTest, AnglesAreTypedInDegreesAndStoredInRadians) {
  editor->SetPart(1);
  const int row = editor->RowOf("Angle");
  ASSERT_GE(row, 0);
  editor->ParameterEntered(row, "90");
  double angle = 0;
  ASSERT_EQ(ARTGetPartParam(Part(1), ART_PARAM_ANGLE, &angle), 0);
  // 90 degrees is 90 * pi / 180, about 1.5708; the tolerance allows for rounding in the
  // conversion.
  EXPECT_NEAR(angle, M_PI / 2, 1e-12);
  EXPECT_EQ(editor->GetValueText("Angle"), "90");
  EXPECT_EQ(gModified, 1);
}

// Another part's priority is refused with a warning; the part's own
// changes nothing.
TEST_F(RSTEditorTest, APriorityMustBeTheParts) {
  // The editor starts on part 0 with priority 10, and 20 belongs to the arrowhead. The refusal
  // must also put 10 back in the field.
  editor->PriorityEntered("20");
  EXPECT_EQ(gWarnings,
            (std::vector<std::string>{"@RstEdit-WAR11:This priority level is already used in another part"}));
  EXPECT_EQ(Part(0)->priority, 10);
  EXPECT_STREQ(editor->GetPriorityField()->GetText(), "10");
  editor->PriorityEntered("10");
  EXPECT_EQ(gWarnings.size(), 1u);
  EXPECT_EQ(gModified, 0);
  editor->PriorityEntered("15");
  EXPECT_EQ(Part(0)->priority, 15);
  EXPECT_EQ(gModified, 1);
}

// A solid line turned into an arrowhead keeps its priority and colour and
// gets the scale 1.0.
TEST_F(RSTEditorTest, AnotherPrimitiveKeepsPriorityAndColour) {
  editor->PrimitiveChosen(50);
  ARTPart_t* part = Part(0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->primitive, 50);
  EXPECT_EQ(part->priority, 10);
  const void* colour = nullptr;
  ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_COLOR, &colour), 0);
  OMXColor2_t rgb{};
  // Converted to RGB first, so that byte 0 is red and byte 2 is blue whatever form the part
  // stores.
  OMXConvertColor(static_cast<const OMXColor2_t*>(colour), &rgb, OMX_RGB);
  EXPECT_EQ(rgb.c.byte[0], 255);
  EXPECT_EQ(rgb.c.byte[2], 0);
  double scale = 0;
  ASSERT_EQ(ARTGetPartParam(part, ART_PARAM_SCALE, &scale), 0);
  EXPECT_DOUBLE_EQ(scale, 1.0);
  EXPECT_EQ(editor->GetValueText("Scale"), "1");
}

// Removing the last part greys the part's controls; Add stays.
TEST_F(RSTEditorTest, WithoutPartsTheControlsGrey) {
  // The style starts with two parts, so the first removal leaves one to edit and the second
  // empties it.
  editor->RemovePart();
  EXPECT_TRUE(editor->GetPriorityField()->IsSensitive());
  editor->RemovePart();
  EXPECT_EQ(rst->GetNumOfParts(rst->GetStyleById(code)), 0);
  EXPECT_FALSE(editor->GetPriorityField()->IsSensitive());
  EXPECT_FALSE(editor->GetPrimitiveMenu()->IsSensitive());
  EXPECT_FALSE(editor->GetPartMenu()->IsSensitive());
  EXPECT_FALSE(editor->GetParameterTable()->IsSensitive());
  EXPECT_FALSE(editor->GetButton(0)->IsSensitive());
  EXPECT_FALSE(editor->GetButton(4)->IsSensitive());
  EXPECT_TRUE(editor->GetButton(3)->IsSensitive());
  editor->AddPart();
  EXPECT_EQ(rst->GetNumOfParts(rst->GetStyleById(code)), 1);
  EXPECT_TRUE(editor->GetPriorityField()->IsSensitive());
}

}  // namespace rsteditor_test
