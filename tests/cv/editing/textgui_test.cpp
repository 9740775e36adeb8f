// The text editing tools panel on the headless screen: the angle readout,
// the style readout of the picked code, the text import and its limit,
// and the collapsed window.
#include "cv/editing/textgui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/repbuilders.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace textgui_test {
namespace {

using projectfixture::Deliver;

// Radians in one degree, pi / 180. The panel stores its angle in radians and shows it in degrees
// here.
constexpr double kDegree = 0.017453292519943295;

// Gives each test a table with three codes and a visible panel working on it. The member applied
// counts the apply events, so a test can tell whether an action took effect or was refused.
class TextGuiTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    map = NewMap("Texts");
    table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    table->CreateGroup("Texts", 1, 0);
    // A line code, a code whose line part comes before a justified text
    // part, and a plain text code.
    AddCode("edge", REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0), nullptr);
    AddCode("boxed", REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0), Text(3.5));
    AddCode("plain", Text(2.0), nullptr);
    // Alignment type 3 with a width of 30; the panel shows them as "Justify" and "30.000".
    ARTAnchor_t box{3, 30.0};
    ARTStyle_t* boxed = table->GetStyleByKey("boxed");
    ASSERT_NE(boxed, nullptr);
    // Parts are appended in order, line first, so the text part is the last one, at the number of
    // parts minus one.
    ARTSetPartParam(boxed, ARTGetNumOfParts(boxed) - 1, ART_PARAM_ALIGNMENT, ART_TYPE_ANCHOR, ARTValue_t::Ptr(&box));
    // The second argument is the text limit in bytes that the import test runs into.
    panel = new TextGui(display.get(), 32000);
    panel->AddCallback(TXTApplyChangesEvent::Code, CountApply, EvImmediate, nullptr, &applied);
    panel->SetRST(table);
    panel->Show();
  }
  void TearDown() override {
    // The panel uses the display and the table, so it goes before the base fixture takes them
    // down. If SetUp stopped early the pointer is still null and the delete does nothing.
    delete panel;
    ProjectFixture::TearDown();
  }
  ARTPart_t* Text(double size) { return REPCreateVectorTextPart(1, nullptr, "Helvetica", size, nullptr); }
  void AddCode(const char* key, ARTPart_t* first, ARTPart_t* second) {
    // A failed assertion leaves only this helper; SetUp carries on with the next code.
    ASSERT_NE(table->CreateDefaultREPStyle(key, 1, -1, 0), nullptr);
    table->AddPart(table->GetREPCodeByKey(key), first, 0);
    if (second) table->AddPart(table->GetREPCodeByKey(key), second, 0);
  }
  static void CountApply(XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }
  // A field without text gives a null pointer, from which a std::string must not be built, so it
  // is read as empty.
  std::string Field() const { return panel->GetAngleField()->GetText() ? panel->GetAngleField()->GetText() : ""; }
  std::string Shown(WUXLabel* label) const { return label && label->GetText() ? label->GetText() : ""; }

  TYRNMap* map = nullptr;
  RST* table = nullptr;
  TextGui* panel = nullptr;
  int applied = 0;
};

TEST_F(TextGuiTest, AnglesTurnIntoOneTurnAndShowInTheChosenUnit) {
  const struct {
    double degrees;
    double stored;
    const char* shown;
  } cases[] = {{-30, -30, "330.000"}, {400, 40, "400.000"}, {0, 0, "0.000"}, {720, 0, "720.000"}};
  // The stored angle is the remainder within one turn and keeps its sign: 400 becomes 40, 720
  // becomes 0 and -30 stays. The readout instead adds a turn to negative angles, giving 330, and
  // leaves 400 and 720 as they were entered.
  for (const auto& c : cases) {
    panel->SetAngle(c.degrees);
    EXPECT_NEAR(panel->GetAngle(), c.stored * kDegree, 1e-12) << c.degrees;
    EXPECT_EQ(Field(), c.shown) << c.degrees;
  }
  // A click on the field's up arrow adds exactly one degree and shows it.
  panel->SetAngle(-30);
  panel->GetAngleField()->SendEvent(new WUXClickUpEvent(panel->GetAngleField()));
  EXPECT_NEAR(panel->GetAngle(), -29 * kDegree, 1e-12);
  // The stored -29 is shown as 360 - 29.
  EXPECT_EQ(Field(), "331.000");
  // Typed values are taken in the unit shown.
  panel->GetAngleField()->SetText("90", 1);
  // Typed text reaches the panel through queued events, so these must be delivered before the
  // angle is read.
  Deliver();
  EXPECT_NEAR(panel->GetAngle(), 90 * kDegree, 1e-12);
}

TEST_F(TextGuiTest, ThePickedCodesTextPartGivesSizeAndAlignment) {
  EXPECT_EQ(panel->FindFirstTextRepCode() >= 0, true);
  // Codes are found regardless of case; the selected code still reports its own spelling, "boxed".
  ASSERT_TRUE(panel->SelectRepCode("BOXED"));
  Deliver();
  EXPECT_EQ(applied, 1) << "a pick acts as Apply";
  // The line part before it does not hide the text part's values.
  EXPECT_DOUBLE_EQ(panel->GetSize(), 3.5);
  EXPECT_EQ(panel->GetJustificationType(), 3);
  EXPECT_DOUBLE_EQ(panel->GetJustificationWidth(), 30.0);
  EXPECT_EQ(Shown(panel->GetSizeLabel()), "3.500");
  EXPECT_EQ(Shown(panel->GetAlignmentLabel()), "Justify");
  EXPECT_EQ(Shown(panel->GetWidthLabel()), "30.000");
  EXPECT_EQ(Shown(panel->GetSizeUnitsLabel()), "Millimeters");
  TextGuiRepCode code;
  ASSERT_TRUE(panel->GetSelectedRepCode(&code));
  EXPECT_EQ(code.name, "boxed");
  // A code without text is not offered.
  EXPECT_FALSE(panel->SelectRepCode("edge"));
  ASSERT_TRUE(panel->SelectRepCode("plain"));
  Deliver();
  EXPECT_DOUBLE_EQ(panel->GetSize(), 2.0);
  // This code was given no alignment, so the readouts return to the defaults and keep nothing of
  // the justified code picked before.
  EXPECT_EQ(Shown(panel->GetAlignmentLabel()), "Left");
  EXPECT_EQ(Shown(panel->GetWidthLabel()), "0.000");
}

TEST_F(TextGuiTest, ImportsDropCarriageReturnsAndStayUnderTheLimit) {
  TempDir dir;
  const std::string windows = dir.file("dos.txt");
  // Binary mode writes the carriage returns exactly as given on every platform. The 10 bytes of
  // the file become 8 characters of text.
  std::ofstream(windows, std::ios::binary) << "one\r\ntwo\r\n";
  panel->ImportFile(windows.c_str());
  ASSERT_NE(panel->GetText(), nullptr);
  EXPECT_EQ(std::string(panel->GetText()), "one\ntwo\n");
  EXPECT_EQ(panel->GetTextSource(), 3);
  EXPECT_EQ(applied, 1);

  // 31000 bytes on top of a text of 1500 pass the 32000-byte limit.
  const std::string big = dir.file("big.txt");
  // File and text would each fit alone; only their sum of 32500 is too large, so the text already
  // present must be counted.
  std::ofstream(big, std::ios::binary) << std::string(31000, 'x');
  panel->SetText(std::string(1500, 'y').c_str());
  panel->ImportFile(big.c_str());
  EXPECT_EQ(applied, 1) << "nothing applied";
  // After the refusal the panel reports no text at all, not the 1500 characters set before.
  EXPECT_EQ(panel->GetText(), nullptr);
  EXPECT_NE(panel->LastMessage().find("Cannot import a file greater than 32000 bytes!"), std::string::npos)
      << panel->LastMessage();
  EXPECT_EQ(Shown(panel->GetMessageLabel()), panel->LastMessage());
  // A file that is not there changes nothing.
  panel->ImportFile(dir.file("missing.txt").c_str());
  EXPECT_EQ(applied, 1);
}

TEST_F(TextGuiTest, HidingTheDetailsShrinksTheWindowToTheToolsAndTheReadout) {
  int fullWidth = 0, fullHeight = 0, width = 0, height = 0;
  panel->GetFullSize(&fullWidth, &fullHeight);
  panel->GetCollapsedSize(&width, &height);
  ASSERT_LT(height, fullHeight);
  // Goes through the button's own event, as a click would, so it needs Deliver. The direct
  // ShowDetails call further down takes effect at once.
  panel->GetMoreButton()->SendEvent(new WUXSelectEvent(panel->GetMoreButton()));
  Deliver();
  EXPECT_FALSE(panel->DetailsShown());
  EXPECT_STREQ(panel->GetMoreButton()->GetText(), ">>");
  // The tree sits in the container that is hidden, so the visibility of its parent is what tells
  // whether the details are shown.
  EXPECT_FALSE(panel->GetTree()->GetParent()->IsVisible());
  EXPECT_EQ(panel->GetWindow()->GetClientYSize(), height);
  panel->ShowDetails(1);
  EXPECT_STREQ(panel->GetMoreButton()->GetText(), "<<");
  EXPECT_TRUE(panel->GetTree()->GetParent()->IsVisible());
  EXPECT_EQ(panel->GetWindow()->GetClientYSize(), fullHeight);
}

}  // namespace
}  // namespace textgui_test
