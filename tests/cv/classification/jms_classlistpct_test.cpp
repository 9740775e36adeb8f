// The class colour table window as the aggregation window's "PCT ..." button opens it: a table
// generated from three channels, the channel list filling the colour slots, and the import of a
// pseudo-colour segment with its refusals.
#include "cv/classification/jms_classlistpct.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/jms_aggregate.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/wuevents.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilesel.h"

namespace jms_classlistpct_test {

// An 8 by 8 image keeps the colour formulas below inside a byte: red reaches at most 77, green 50,
// and blue runs from 255 down to 234, so the casts to uint8_t lose nothing.
const int kSize = 8;

// Channel 2 the classes (1 left, 2 right, no pixel of 3), channels 4, 5
// and 6 the red, green and blue of each pixel.
int ClassOf(int x, int) { return x < 4 ? 1 : 2; }
// Band 0 is red, 1 green and 2 blue. Each class covers four columns and all eight rows, so the
// class means all end in .5: class 1 has 18.5, 25.5 and 250.5. A table that rounded up instead of
// truncating would therefore fail the test.
int Colour(int band, int x, int y) { return band == 0 ? 10 * x + y : band == 1 ? 7 * y + 1 : 255 - 3 * x; }

void Pump() { programstart::Settle(); }

// A null window or an unknown button name fails the assertion, but ASSERT only leaves this helper.
// The calling test runs on, so callers check the outcome of the press themselves.
void Press(WUXWindow* window, const char* button) {
  WUXElement* element = window ? window->FindElement(button) : nullptr;
  ASSERT_NE(element, nullptr) << button;
  element->SendEvent(new WUXSelectEvent(element));
  Pump();
}

// The aggregation window on channels 2 and 3 of a started program, and its
// colour table window opened by its button.
JMSClassListPCTPanel* OpenPCTPanel(const TempDir& dir, JMSAggregatePanel** aggregation) {
  // Returns null as soon as one step fails, so the tests assert the result before using it. The
  // aggregation pointer may already be set when null comes back.
  const std::string path = dir.file("classes.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSize, kSize, 6, 1, "BAND");
  if (!fp) return nullptr;
  std::vector<uint8_t> pixels(kSize * kSize);
  // Channel 3 is skipped because it is the aggregation's output, typed into the setup window
  // below. Channel 1 is left unwritten too, since no check reads it.
  for (int channel = 2; channel <= 6; ++channel) {
    if (channel == 3) continue;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        pixels[static_cast<size_t>(y * kSize + x)] =
            static_cast<uint8_t>(channel == 2 ? ClassOf(x, y) : Colour(channel - 4, x, y));
    // The 1 after the file handle selects writing, and the channel argument is a list of length
    // one, hence the address of the loop variable.
    GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, pixels.data(), kSize, kSize, 1, &channel);
  }
  // The file must be complete and closed before the program starts on the same path.
  GDBClose(fp);
  if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path)) return nullptr;
  if (!programstart::ShownRGBLayer() || !ViewerProject()) return nullptr;
  FMGDBFile* entry = ViewerProject()->GetFileManager()->FindByName(path.c_str());
  if (!entry) return nullptr;
  // Opens the setup window through the classification hook instead of a menu. The window is then
  // found by name on the display, so the events have to be handled first.
  TYRNGetClassificationHooks()->classPanel("ClassAggregation", nullptr, entry);
  Pump();
  auto* setup = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("PostClSetupPanelW"));
  if (!setup) return nullptr;
  // Classes are read from channel 2 and the result goes to channel 3. Both must be filled in
  // before Accept, which leads from the setup to the aggregation panel fetched next.
  setup->FindElement("PostClSetupInputA|PostClSetup-InputChanTF")->SetText("2", 0);
  setup->FindElement("PostClSetupOutputA|PostClSetup-OutputChanTF")->SetText("3", 0);
  Press(setup, "AcceptB");
  *aggregation = JMSAggregatePanel::GetPanel();
  if (!*aggregation || !(*aggregation)->GetWindow()) return nullptr;
  Press((*aggregation)->GetWindow(), "JMSAggInputClassesA|JMSAggInputClassesPCTB");
  return (*aggregation)->GetPCTPanel();
}

// Three lines of the channel list fill red, green and blue in turn; with
// enhancement None each class gets the truncated plain means of its
// pixels, a code without pixels stays black, and the input classes and
// the aggregation's colour channels take the result.
TEST(JMSClassListPCTPanel, GeneratedTableHoldsTheTruncatedMeansAndBlackForEmptyCodes) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    JMSAggregatePanel* aggregation = nullptr;
    JMSClassListPCTPanel* pct = OpenPCTPanel(dir, &aggregation);
    ASSERT_NE(pct, nullptr);
    ASSERT_NE(pct->GetWindow(), nullptr);
    EXPECT_TRUE(pct->GetWindow()->IsShowing());
    EXPECT_STREQ(pct->GetWindow()->GetText(), "Generate or Import PCT");
    EXPECT_STREQ(pct->GetControl("FileL")->GetText(), (dir.file("classes.zyq")).c_str());

    pct->GetControl("CILPCT-RedChanTF")->SetText("7", 0);
    Press(pct->GetWindow(), "AcceptB");
    EXPECT_EQ(pct->GetLastWarning(), "Invalid channel choice(s).") << "the file has six channels";
    EXPECT_TRUE(pct->GetWindow()->IsShowing());

    auto* channels = dynamic_cast<WUXList*>(pct->GetControl("CILPCTChanFileST"));
    ASSERT_NE(channels, nullptr);
    for (int line : {3, 4, 5}) {
      channels->SetSelection(line, 1, 0);
      Pump();
    }
    EXPECT_STREQ(pct->GetControl("CILPCT-RedChanTF")->GetText(), "4");
    EXPECT_STREQ(pct->GetControl("CILPCT-GreenChanTF")->GetText(), "5");
    EXPECT_STREQ(pct->GetControl("CILPCT-BlueChanTF")->GetText(), "6");
    EXPECT_EQ(pct->GetCurrentSlot(), 0) << "back to red after blue";
    // Entry 3 is Equal and entry 0 is None. All three menus must be switched before Accept,
    // because the expected values below are plain means without any enhancement.
    for (const char* menu : {"CILPCTRedEnhanceOM", "CILPCTGreenEnhanceOM", "CILPCTBlueEnhanceOM"}) {
      EXPECT_EQ(pct->GetControl(menu)->GetSelection(), 3) << "Equal when built";
      pct->GetControl(menu)->SetSelection(0, 0, 0);
    }
    Press(pct->GetWindow(), "AcceptB");
    EXPECT_FALSE(pct->GetWindow()->IsShowing());
    EXPECT_EQ(pct->IsGenerated(), 1);

    // The table is 768 bytes long: 256 reds, then 256 greens, then 256 blues, each part indexed by
    // class code. The green of class 2 is thus at 256 + 2 = 258.
    const uint8_t* table = pct->GetTable();
    for (int code : {1, 2}) {
      // The expected means are worked out afresh from the pixel formulas. Class 1 has 32 pixels
      // with a red sum of 592, and 592 / 32 = 18.5 is cut to 18.
      double sums[3] = {};
      int count = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          if (ClassOf(x, y) == code) {
            for (int b = 0; b < 3; ++b) sums[b] += Colour(b, x, y);
            ++count;
          }
      for (int b = 0; b < 3; ++b)
        EXPECT_EQ(table[b * 256 + code], static_cast<int>(sums[b] / count)) << "code " << code << " band " << b;
    }
    // Codes 0, 3 and 255 occur in no pixel of channel 2; they cover both ends of the table and the
    // code right after the last used one.
    for (int code : {0, 3, 255})
      for (int b = 0; b < 3; ++b) EXPECT_EQ(table[b * 256 + code], 0) << "code " << code << " band " << b;

    TYRNClassInfo* one = aggregation->GetInputList()->FindClass(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetColor().red, table[1]);
    EXPECT_EQ(one->GetColor().green, table[256 + 1]);
    EXPECT_EQ(one->GetColor().blue, table[512 + 1]);
    int r = 0, g = 0, b = 0;
    aggregation->GetColourChannels(&r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{4, 5, 6}));
  });
}

// The import tab: a missing file and a segment that is no pseudo-colour
// table are refused with the window left up and the table unchanged; a
// PCT segment gives its table.
TEST(JMSClassListPCTPanel, ImportTakesOnlyAPseudoColourSegment) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    JMSAggregatePanel* aggregation = nullptr;
    JMSClassListPCTPanel* pct = OpenPCTPanel(dir, &aggregation);
    ASSERT_NE(pct, nullptr);
    const std::string tables = dir.file("tables.zyq");
    // Only the segments of this second file matter here, so a 4 by 4 image with one channel is
    // enough.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, tables.c_str(), 4, 4, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    // The lookup table is the decoy: it must be missing from the list and refused when its number
    // is typed in.
    const int lut = GDBSegCreate(fp, "LUT", "a lookup table", GDB_SEG_LUT);
    const int colours = GDBSegCreate(fp, "COLOURS", "class colours", GDB_SEG_PCT);
    ASSERT_GT(lut, 0);
    ASSERT_GT(colours, 0);
    std::vector<uint8_t> written(768);
    // The pattern differs between the colour parts: entries 256 apart differ by 35 modulo 251, so
    // an import that swapped or repeated a part would not compare equal.
    for (int i = 0; i < 768; ++i) written[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 % 251);
    ASSERT_EQ(GDBPctIO(fp, 1, colours, written.data()), 1);
    GDBClose(fp);

    pct->SelectTab(JMSClassListPCTPanel::kImportTab);
    pct->PCTFileChangedCB(dir.file("missing.zyq").c_str());
    EXPECT_EQ(pct->GetLastWarning(), "Invalid filename.");
    // The refused name has not become the selected file, so Accept now complains that there is
    // none.
    Press(pct->GetWindow(), "AcceptB");
    EXPECT_EQ(pct->GetLastWarning(), "No file selected yet.");

    auto* selector = dynamic_cast<YXTFileSel*>(pct->GetControl("PCTFileSel"));
    ASSERT_NE(selector, nullptr);
    // This time the name goes through the selector control itself, and the panel has to react to
    // it by filling the segment list.
    selector->SetFileName(tables.c_str(), 1);
    Pump();
    auto* segments = dynamic_cast<WUXList*>(pct->GetControl("CILPCTPCTFileST"));
    ASSERT_NE(segments, nullptr);
    ASSERT_NE(segments->GetList(), nullptr);
    // The list is an array of strings ended by a null pointer, so a null second entry proves that
    // there is just one line.
    ASSERT_NE(segments->GetList()[0], nullptr);
    EXPECT_EQ(segments->GetList()[1], nullptr) << "only the pseudo-colour segment is listed";
    char number[8];
    // The segment number is padded to four places, so segment 3 would give "   3 [". Finding it at
    // position 0 tests the start of the line; the text between the brackets is left unchecked.
    std::snprintf(number, sizeof number, "%4d [", colours);
    const std::string line = segments->GetList()[0];
    EXPECT_EQ(line.rfind(number, 0), 0u) << line;
    EXPECT_NE(line.find("]: COLOURS : class colours"), std::string::npos) << line;

    // Typing the number goes round the filtered list, so the refusal has to come from a check of
    // the segment's type on Accept.
    pct->GetControl("CILPCT-PCTSegmentTF")->SetText(std::to_string(lut).c_str(), 0);
    Press(pct->GetWindow(), "AcceptB");
    EXPECT_EQ(pct->GetLastWarning(), "Invalid PCT segment.");
    EXPECT_TRUE(pct->GetWindow()->IsShowing());
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pct->GetTable()[i], 0) << i;

    // Choosing the line replaces the lookup table's number in the text field with that of the
    // colour segment, which makes the next Accept succeed.
    segments->SetSelection(0, 1, 0);
    Pump();
    EXPECT_STREQ(pct->GetControl("CILPCT-PCTSegmentTF")->GetText(), std::to_string(colours).c_str());
    Press(pct->GetWindow(), "AcceptB");
    EXPECT_FALSE(pct->GetWindow()->IsShowing());
    // The flag tells the two sources apart: 0 after an import, 1 after a table generated from
    // channels.
    EXPECT_EQ(pct->IsGenerated(), 0);
    EXPECT_EQ(std::vector<uint8_t>(pct->GetTable(), pct->GetTable() + 768), written);
  });
}

}  // namespace jms_classlistpct_test
