/*
 * Drives the bitmap import panel against the fixture's session and compares the training channel,
 * the class list and the messages with what the chosen options should give. Each test writes a
 * one-bit segment first and then opens the panel, whose list shows the bitmap segments. Choose
 * sets the line, the target class and the overwrite option, and Press sends the button event and
 * delivers what follows from it. The tests cover a new class, the current class with and without
 * overwriting, and a bitmap that has no pixels set.
 */
#include "cv/classification/jms_impbit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "cv/classification/sessionevents.h"
#include "importfixture.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

namespace jms_impbit_test {
namespace {

using importfixture::kHeight;
using importfixture::kWidth;

class ImpBitTest : public importfixture::ImportTest {
 protected:
  // A test may leave its panel open, and that panel works on the fixture's session, so it is
  // destroyed before the base class tears down. After Cancel there is no open panel and this step
  // is skipped.
  void TearDown() override {
    if (JMSImpBit* panel = JMSImpBit::GetOpenPanel()) panel->DestroyNow();
    ImportTest::TearDown();
  }
  // A bitmap segment with the rectangle's pixels set.
  int Bitmap(const char* name, const char* description, int x, int y, int width, int height) {
    const int seg = GDBSegCreate(fp, name, description, 101);
    // One bit per pixel, rounded up to whole bytes. Rows follow each other without padding, so a
    // row may begin in the middle of a byte.
    std::vector<uint8_t> bits((kWidth * kHeight + 7) / 8, 0);
    for (int r = y; r < y + height; ++r)
      for (int c = x; c < x + width; ++c) {
        const int k = r * kWidth + c;
        // The highest bit is the leftmost pixel: k = 10 falls in byte 1 with mask 0x80 >> 2 =
        // 0x20.
        bits[static_cast<size_t>(k / 8)] |= static_cast<uint8_t>(0x80 >> (k % 8));
      }
    GDBBitmapIO(fp, 1, seg, 0, 0, kWidth, kHeight, bits.data(), kWidth, kHeight);
    return seg;
  }
  JMSImpBit* Open() {
    JMSImpBit* panel = JMSImpBit::Open(session);
    Deliver();
    return panel;
  }
  // Gives null when the window has no such element; the panel itself must not be null.
  WUXElement* Element(JMSImpBit* panel, const char* name) {
    return dynamic_cast<WUXElement*>(panel->GetWindow()->FindElement(name));
  }
  // Entry 0 of the radio group imports as a new class, entry 1 into the current class. All three
  // settings are made on each call, so nothing carries over from an earlier import.
  void Choose(JMSImpBit* panel, int line, bool asCurrent, bool overwrite) {
    panel->GetList()->SetSelection(line, 0, 0);
    Element(panel, "RadioMan")->SetSelection(asCurrent ? 1 : 0, 0, 0);
    static_cast<WUXCheckBox*>(Element(panel, "ImpBitOverrideC"))->SetPressed(overwrite ? 1 : 0, 0);
  }
  void Press(JMSImpBit* panel, const char* button) {
    WUXElement* element = Element(panel, button);
    ASSERT_NE(element, nullptr) << button;
    element->SendEvent(new WUXSelectEvent(element));
    Deliver();
  }
  // The user data is the address of the test's own counter, given when the callback was added.
  static void CountCB(XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }
};

// As a new class into classes 1 to 3: the class takes 4, the segment's
// name and description, and exactly the bitmap's pixels; the list shows
// the bitmap segments and the class list and panel announce the change.
TEST_F(ImpBitTest, ANewClassTakesTheNextValueAndTheSegmentsTexts) {
  for (int v = 1; v <= 3; ++v) Classes()->AddClass(v, 1);
  // The rectangle covers columns 2 to 6 and rows 3 to 6, which is what the pixel and extent checks
  // below expect.
  const int seg = Bitmap("FOREST", "Forest stands", 2, 3, 5, 4);
  JMSImpBit* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "ImpBitW");
  char** lines = panel->GetList()->GetList();
  ASSERT_TRUE(lines && lines[0]);
  char expected[128];
  // The name is padded to 8 characters and the description is padded or cut to 40, so the expected
  // line ends in blanks.
  std::snprintf(expected, sizeof expected, "%3d[%-8s]: %-40.40s", seg, "FOREST", "Forest stands");
  EXPECT_STREQ(lines[0], expected);
  EXPECT_EQ(lines[1], nullptr);
  int created = 0, loaded = 0;
  // Added only after classes 1 to 3 exist, so the count of 1 belongs to the imported class alone.
  Classes()->AddCallback(JClassCreationEvent::Code, CountCB, EvImmediate, nullptr, &created);
  panel->AddCallback(WMSLoadAreaEvent::Code, CountCB, EvImmediate, nullptr, &loaded);
  Choose(panel, 0, false, false);
  Press(panel, "ImportB");
  TYRNClassInfo* made = Classes()->FindClass(4);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "FOREST");
  EXPECT_STREQ(made->GetDescription(), "Forest stands");
  EXPECT_EQ(created, 1);
  EXPECT_EQ(loaded, 1);
  const std::vector<uint8_t> pixels = Training();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      EXPECT_EQ(At(pixels, x, y), x >= 2 && x < 7 && y >= 3 && y < 7 ? 4 : 0) << x << "," << y;
  const XOMRect& extent = made->GetTrainingExtent();
  EXPECT_EQ(extent.x, 2);
  EXPECT_EQ(extent.y, 3);
  EXPECT_EQ(extent.width, 5);
  EXPECT_EQ(extent.height, 4);
}

// As the current class: without overwrite the pixels of class 2 stay and
// only those of 0 change, the class keeps its name; with overwrite every
// bitmap pixel takes the class, which takes the segment's texts.
TEST_F(ImpBitTest, TheCurrentClassKeepsOtherClassesUnlessOverwriting) {
  Classes()->AddClass(2, 1)->SetName("Water", 0);
  TYRNClassInfo* grass = Classes()->AddClass(3, 1);
  grass->SetName("Grass", 0);
  // The current class is set before the panel opens, since the button's state and text are checked
  // right after opening.
  Classes()->SetCurrentClass(grass);
  // Class 2 fills columns 0 to 3 and the bitmap columns 2 to 5, so they overlap in columns 2 and
  // 3. Those two columns show whether overwriting took place.
  Paint(0, 0, 4, 12, 2);
  Bitmap("MEADOW", "Meadows", 2, 0, 4, 12);
  JMSImpBit* panel = Open();
  ASSERT_NE(panel, nullptr);
  WUXElement* current = Element(panel, "CurrentClassR");
  EXPECT_TRUE(current->IsSensitive());
  EXPECT_NE(std::string(current->GetText()).find("Grass  3"), std::string::npos) << current->GetText();

  Choose(panel, 0, true, false);
  Press(panel, "ImportB");
  std::vector<uint8_t> pixels = Training();
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(At(pixels, 2, y), 2);
    EXPECT_EQ(At(pixels, 3, y), 2);
    EXPECT_EQ(At(pixels, 4, y), 3);
    EXPECT_EQ(At(pixels, 5, y), 3);
    EXPECT_EQ(At(pixels, 6, y), 0);
  }
  EXPECT_STREQ(grass->GetName(), "Grass");
  EXPECT_EQ(Classes()->GetClassCount(), 2);

  // The panel stays open after an import, so the same one is used again, now with overwriting on.
  Choose(panel, 0, true, true);
  Press(panel, "ImportB");
  pixels = Training();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(At(pixels, x, y), x < 2 ? 2 : x < 6 ? 3 : 0) << x << "," << y;
  EXPECT_STREQ(grass->GetName(), "MEADOW");
  EXPECT_STREQ(grass->GetDescription(), "Meadows");
}

// A bitmap that sets nothing usable tells so, and the class made for it
// goes again; without a current class the Current Class button is off.
TEST_F(ImpBitTest, AnEmptyBitmapTellsAndTakesItsNewClassBack) {
  Classes()->AddClass(1, 1);
  Classes()->SetCurrentClass(nullptr);
  // A rectangle of zero width and height sets no bit, yet the segment exists and is listed.
  Bitmap("EMPTY", "", 0, 0, 0, 0);
  JMSImpBit* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Element(panel, "CurrentClassR")->IsSensitive());
  Choose(panel, 0, false, false);
  Press(panel, "ImportB");
  // The count is asserted because the next check reads the first message.
  ASSERT_EQ(classmetafixture::gQuestions.size(), 1u);
  EXPECT_EQ(classmetafixture::gQuestions[0],
            "Did not import bitmap data.\nBitmap may be empty or Overwrite option should be used.");
  EXPECT_EQ(Classes()->GetClassCount(), 1);
  EXPECT_EQ(Classes()->FindClass(2), nullptr);
  EXPECT_EQ(Training(), std::vector<uint8_t>(kWidth * kHeight, 0));

  Press(panel, "CancelB");
  EXPECT_EQ(JMSImpBit::GetOpenPanel(), nullptr) << "Cancel closes the panel";
}

}  // namespace
}  // namespace jms_impbit_test
