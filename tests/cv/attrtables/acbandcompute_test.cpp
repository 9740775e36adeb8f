// The raster calculator's output chooser in a project: a chosen channel
// sets the Type menu and is written in place; without a chosen layer a new
// temporary channel of the Type menu's type receives the result.
#include "cv/attrtables/acbandcompute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/attrtables/acdialog.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/analysiscommands.h"
#include "projectfixture.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/menu.h"

namespace acbandcompute_test {
namespace {

// Searches depth first in child order: each child's own name is tested before its descendants, and
// the first match ends the search. Elements without a name are passed over, but their children are
// still searched. The result is null when nothing matches, so a caller that needs the element must
// check it.
WUXElement* FindIn(WUXParent* parent, const char* name) {
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* e = static_cast<WUXElement*>(children[i]);
    if (e->GetName() && std::string(e->GetName()) == name) return e;
    if (auto* p = dynamic_cast<WUXParent*>(e))
      if (WUXElement* found = FindIn(p, name)) return found;
  }
  return nullptr;
}

// Width and height differ, so swapped dimensions would show in the size checks. The 63 pixels are
// also no multiple of 8, so the packed bitmap ends in a partly used byte.
constexpr int kWidth = 9, kHeight = 7;

// Each test starts with a fresh source file, opened in the project, and a raster calculator
// already showing on it. A fatal failure in SetUp skips the test body but not TearDown, which is
// why the dialog pointer starts as null and is checked there.
class RasterCalculatorOutput : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    path = dir.file("scene.zyq");
    // Three 16-bit signed channels: two sources and an output.
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 3, 2, "BAND");
    ASSERT_NE(fp, nullptr);
    ProjInfo_t utm{};
    // The zone, corner and 30 unit pixels written here are the reference for the georeferencing
    // tests: a temporary output must take them over, and a file in another zone must be refused.
    Geosys2ProjInfo(&utm, "UTM 11 E000", 400000, 5000000, 30, -30);
    GDBProjectionIO(fp, 1, &utm);
    a.resize(kWidth * kHeight);
    b.resize(kWidth * kHeight);
    for (size_t i = 0; i < a.size(); ++i) {
      // Channel 1 rises from -40 to 146, so the sums also cover negative values. Channel 2 repeats
      // 0, 100, up to 1000 every eleven pixels, so it is zero at pixels 0, 11, 22 and so on, which
      // the bitmap test relies on. At pixel 5 the values are -25 and 500, sum 475. All sums fit a
      // 16-bit signed channel.
      a[i] = static_cast<int32_t>(i * 3) - 40;
      b[i] = static_cast<int32_t>(i % 11) * 100;
    }
    int channel = 1;
    GDBIntChanIO(fp, 1, 0, 0, kWidth, kHeight, a.data(), kWidth, kHeight, 1, &channel);
    channel = 2;
    GDBIntChanIO(fp, 1, 0, 0, kWidth, kHeight, b.data(), kWidth, kHeight, 1, &channel);
    // The creating handle is closed before the project opens the same path, so the calculator
    // works on the project's own handle. That one is opened for update because a test writes its
    // result into channel 3 of this file.
    GDBClose(fp);
    const int id = Files()->OpenFile(path.c_str(), "r+");
    ASSERT_GE(id, 0);
    ACInstallCalculatorPanels();
    // The request stands in for the viewer's command: the object says which file to calculate on,
    // the element gives the display for the window. The braces leave the remaining members zero.
    TYRNPanelRequest request{};
    request.command = "BandCalculate";
    request.object = Files()->GetTYRNFile(id);
    request.element = display.get();
    ASSERT_EQ(TYRNGetCommandPanel("BandCalculationPanel")(&request), 1);
    projectfixture::Deliver();
    // The opener reports only success, so the window has to be found by name among the open ones.
    // The loop doesn't stop at a match: with several windows of that name the last in the order
    // would be taken.
    if (const WUXArray* z = WUXWindow::GetZOrder())
      for (int i = 0; i < z->GetCount(); ++i)
        if (std::string(static_cast<WUXWindow*>((*z)[i])->GetName()) == "ACDialog")
          dialog = static_cast<WUXWindow*>((*z)[i]);
    ASSERT_NE(dialog, nullptr);
    // The cast gives null both when no element has this name and when it has another type, so the
    // one assertion after it covers both cases.
    chooser = dynamic_cast<LayerChooser*>(FindIn(dialog, "OutputSLS"));
    ASSERT_NE(chooser, nullptr);
    types = dynamic_cast<WUXOptionMenu*>(FindIn(dialog, "TypeOM"));
    ASSERT_NE(types, nullptr);
  }
  void TearDown() override {
    // The dialog must go before the base fixture takes down the project it works on, and the
    // delivery lets the close request take effect first. A test that has closed its dialog leaves
    // null here or the pointer to a newly opened one.
    if (dialog) dialog->SendEvent(new WUXCloseRequestEvent);
    projectfixture::Deliver();
    ProjectFixture::TearDown();
  }
  // %1 + %2 as the channel list's double clicks and the keypad write it.
  void EnterSumAndRun() {
    // A failed assertion here leaves only this helper; the calling test goes on and reports its
    // own failures after it.
    auto* channels = dynamic_cast<WUXList*>(FindIn(dialog, "LayersL"));
    ASSERT_NE(channels, nullptr);
    // Digits stand for rows of the channel list, the other steps are button names. '1' selects row
    // 0 and '2' row 1, whose double clicks add %1 and %2. Events are delivered after each step so
    // that the parts reach the expression in this order before Run. The steps add to whatever the
    // expression already holds.
    for (const char* step : {"1", "PlusB", "2", "RunB"}) {
      if (step[0] == '1' || step[0] == '2') {
        channels->SetSelection(step[0] - '1', 0, 0);
        channels->SendEvent(new WUXDoubleButtonPressEvent);
      } else {
        FindIn(dialog, step)->SendEvent(new WUXSelectEvent);
      }
      projectfixture::Deliver();
    }
  }
  // The third argument 0 reads where SetUp passes 1 to write. The window and the buffer have the
  // same size, so values come back one per pixel, row by row, in the order of a and b.
  std::vector<int32_t> Read(FILE* fp, int channel) {
    std::vector<int32_t> values(a.size());
    GDBIntChanIO(fp, 0, 0, 0, kWidth, kHeight, values.data(), kWidth, kHeight, 1, &channel);
    return values;
  }
  std::string path;
  std::vector<int32_t> a, b;
  // These three point into the open dialog and aren't owned here. Once a test closes the dialog,
  // chooser and types must not be used again, and dialog must be set to null or to the new window
  // before TearDown runs.
  WUXWindow* dialog = nullptr;
  LayerChooser* chooser = nullptr;
  WUXOptionMenu* types = nullptr;
};

}  // namespace

// Save into channel 3 of the source file: the Type menu shows the
// channel's type, insensitive, and Run writes the sum there.
TEST_F(RasterCalculatorOutput, AChosenChannelSetsTheTypeAndReceivesTheSum) {
  // With this entry the named file and layer take the result. Tests that leave the menu as it
  // opens get a temporary layer instead.
  chooser->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  chooser->SetFileName(path.c_str());
  YXTComboBoxEx* layers = chooser->GetLayerBox();
  ASSERT_NE(layers->GetList(), nullptr);
  std::string third;
  // The entries begin with the channel number, and atoi stops at the first character that isn't a
  // digit, so the channel is found whatever text follows. The whole entry is kept because the
  // layer box is set by its text.
  for (char** e = layers->GetList(); *e; ++e)
    if (std::atoi(*e) == 3) third = *e;
  ASSERT_FALSE(third.empty());
  chooser->SetLayerText(third.c_str(), 1);
  projectfixture::Deliver();
  ASSERT_NE(chooser->GetLayer(), nullptr);
  EXPECT_STREQ(types->GetText(), "16 bit signed channel");
  EXPECT_FALSE(types->IsSensitive());
  EnterSumAndRun();
  // The result is read through a separate handle on the path, so the check covers what reached the
  // file and not only what the project's handle holds.
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const std::vector<int32_t> sum = Read(fp, 3);
  GDBClose(fp);
  // Mismatches are counted so that a wrong result gives one failure with a sample value instead of
  // up to 63. The first pixel should read -40.
  int wrong = 0;
  for (size_t i = 0; i < a.size(); ++i) wrong += sum[i] != a[i] + b[i];
  EXPECT_EQ(wrong, 0) << "first " << sum[0] << " want " << a[0] + b[0];
}

// What the project was asked to put on the map.
struct Shown {
  FILE* handle;
  int kind, number;
};
// The hook below captures nothing, so it can reach its records only through a global. The test
// clears it first because it outlives a single run.
std::vector<Shown> gShown;

// Display without a chosen layer: a new 32-bit real channel as large as
// the source receives the sum, read through the other file's references,
// and goes onto the map.
TEST_F(RasterCalculatorOutput, WithoutAChosenLayerANewChannelOfTheTypeReceivesTheSum) {
  // Starting from a copy of the fixture's hooks keeps the others working while one is replaced.
  // The copy is static because the project is given its address and not a local that could go out
  // of scope. The replacement only records the call and returns null, so no map object is made.
  static TYRNProjectHooks links = projectfixture::kSerials;
  links.addFileLayer = [](TYRNProject*, FILE* handle, int kind, int number) -> TYRNObject* {
    gShown.push_back({handle, kind, number});
    return nullptr;
  };
  gShown.clear();
  TYRNSetProjectHooks(&links);
  EXPECT_TRUE(types->IsSensitive());
  types->SetSelection(3, 0, 0);
  EnterSumAndRun();
  // The fixture's hooks go back before the first assertion that could leave the test, so a failure
  // below can't leave the recording hook in place for later tests.
  TYRNSetProjectHooks(&projectfixture::kSerials);
  // Nobody chose a layer, so the one the chooser holds after Run is the channel the calculation
  // made.
  TYRNLayer* made = chooser->GetLayer();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetFilePointer(), nullptr);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].handle, made->GetFilePointer());
  EXPECT_EQ(gShown[0].kind, 2);
  EXPECT_EQ(gShown[0].number, made->GetIndex());
  int pixels = 0, lines = 0, count = 0;
  GDBSizeInfo(made->GetFilePointer(), &pixels, &lines, &count);
  EXPECT_EQ(pixels, kWidth);
  EXPECT_EQ(lines, kHeight);
  EXPECT_STREQ(made->GetShortTypeDescription(), "32R");
  // It lies where the source lies.
  ProjInfo_t placed{}, source{};
  ASSERT_TRUE(GDBProjectionIO(made->GetFilePointer(), 0, &placed));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ASSERT_TRUE(GDBProjectionIO(fp, 0, &source));
  GDBClose(fp);
  EXPECT_TRUE(ProjCompatible(&placed, &source)) << placed.geosys << " / " << source.geosys;
  // The corner and pixel width are also compared with the literal numbers from SetUp, so the test
  // doesn't rest on the compatibility check alone.
  EXPECT_DOUBLE_EQ(placed.ul_x, 400000);
  EXPECT_DOUBLE_EQ(placed.pixel_x, 30);
  std::vector<float> sum(a.size());
  int channel = made->GetIndex();
  GDBRealChanIO(made->GetFilePointer(), 0, 0, 0, kWidth, kHeight, sum.data(), kWidth, kHeight, 1, &channel);
  int wrong = 0;
  // The expected sums are small whole numbers, which a float holds exactly, so they can be
  // compared without a tolerance.
  for (size_t i = 0; i < a.size(); ++i) wrong += sum[i] != static_cast<float>(a[i] + b[i]);
  EXPECT_EQ(wrong, 0) << "first " << sum[0] << " want " << a[0] + b[0];
}

// Bitmap as the type of a displayed result: a bitmap segment "Bitmap",
// described "Temporary Bitmap Segment", as large as the source, holds 1
// where %2 is not 0.
TEST_F(RasterCalculatorOutput, ABitmapOutputIsANewSegmentOfTheSourcesSize) {
  types->SetSelection(4, 0, 0);
  auto* channels = dynamic_cast<WUXList*>(FindIn(dialog, "LayersL"));
  ASSERT_NE(channels, nullptr);
  // Row 1 is channel 2, so the expression is just %2. Its values run up to 1000, and each one
  // other than zero must become a single set bit.
  channels->SetSelection(1, 0, 0);
  channels->SendEvent(new WUXDoubleButtonPressEvent);
  projectfixture::Deliver();
  FindIn(dialog, "RunB")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  TYRNLayer* temporary = chooser->GetLayer();
  ASSERT_NE(temporary, nullptr);
  FILE* fp = temporary->GetFilePointer();
  ASSERT_NE(fp, nullptr);
  // The search starts from 0 and so finds the first segment of type 101 in the temporary file. The
  // same number then fetches the layer object and addresses the pixels.
  const int segment = GDBSegNext(fp, 101, 0);
  ASSERT_GT(segment, 0);
  TYRNLayer* bitmap = temporary->GetTYRNFile()->GetLayerRef(101, segment);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_STREQ(bitmap->GetDescriptionRef(nullptr), "Temporary Bitmap Segment");
  // The bitmap's pixels come packed, eight to a byte, the first in the
  // high bit.
  std::vector<uint8_t> bits((a.size() + 7) / 8);
  FILE* written = GDBOpen(temporary->GetFilename(), "r");
  ASSERT_NE(written, nullptr);
  GDBBitmapIO(written, 0, segment, 0, 0, kWidth, kHeight, bits.data(), kWidth, kHeight);
  GDBClose(written);
  int wrong = 0;
  // Pixel 11 lies in byte 1 and is shifted down by 7 - 3 = 4; channel 2 is 0 there, so the bit
  // must be clear. Pixel 12 is shifted by 3 and holds 100, so its bit must be set. The 63 pixels
  // take 8 bytes, and the last bit of the last byte isn't looked at.
  for (size_t i = 0; i < a.size(); ++i) wrong += ((bits[i / 8] >> (7 - i % 8)) & 1) != (b[i] != 0 ? 1 : 0);
  EXPECT_EQ(wrong, 0);
}

// The File box offers the project's raster files, the calculator's own
// selected; choosing another lists that file's channels.
TEST_F(RasterCalculatorOutput, TheFileBoxListsTheRasterFilesAndChoosingOneListsItsChannels) {
  const std::string other = dir.file("other.zyq");
  // Five channels against the source's three let the count show which file's channels are listed.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, other.c_str(), 4, 4, 5, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  ASSERT_GE(Files()->OpenFile(other.c_str(), "r+"), 0);
  // The box is filled as the dialog is built: again for the new file.
  dialog->SendEvent(new WUXCloseRequestEvent);
  projectfixture::Deliver();
  // The closed window is forgotten at once, so TearDown doesn't send to it if an assertion fails
  // before the new one is found. The chooser and types pointers still belong to the old dialog and
  // are not used below.
  dialog = nullptr;
  TYRNPanelRequest request{};
  request.command = "BandCalculate";
  // The file manager's entry is passed here, where SetUp passes the file object; the opener takes
  // either.
  request.object = Files()->FindByName(path.c_str());
  request.element = display.get();
  ASSERT_EQ(TYRNGetCommandPanel("BandCalculationPanel")(&request), 1);
  projectfixture::Deliver();
  if (const WUXArray* z = WUXWindow::GetZOrder())
    for (int i = 0; i < z->GetCount(); ++i)
      if (std::string(static_cast<WUXWindow*>((*z)[i])->GetName()) == "ACDialog")
        dialog = static_cast<WUXWindow*>((*z)[i]);
  ASSERT_NE(dialog, nullptr);
  auto* box = dynamic_cast<YXTComboBox*>(FindIn(dialog, "SourceFileFCS"));
  ASSERT_NE(box, nullptr);
  std::vector<std::string> listed;
  for (char** e = box->GetList(); e && *e; ++e) listed.push_back(*e);
  EXPECT_EQ(listed, (std::vector<std::string>{path, other}));
  EXPECT_EQ(box->GetText(), path);
  auto* channels = dynamic_cast<WUXList*>(FindIn(dialog, "LayersL"));
  ASSERT_NE(channels, nullptr);
  // The list is fetched anew at each call because choosing a file changes it. A null list counts
  // as empty.
  auto count = [&] {
    int n = 0;
    while (channels->GetList() && channels->GetList()[n]) ++n;
    return n;
  };
  EXPECT_EQ(count(), 3);
  box->SetText(other.c_str(), 1);
  projectfixture::Deliver();
  EXPECT_EQ(count(), 5);
}

// Another existing file in other georeferencing is refused: its channel
// keeps its zeros.
TEST_F(RasterCalculatorOutput, AnotherFileInOtherGeoreferencingIsNotWritten) {
  const std::string far = dir.file("far.zyq");
  // Size, channel type, corner and pixel size match the source, so only the UTM zone can be the
  // reason for the refusal.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, far.c_str(), kWidth, kHeight, 1, 2, "BAND");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t other{};
  Geosys2ProjInfo(&other, "UTM 12 E000", 400000, 5000000, 30, -30);
  GDBProjectionIO(fp, 1, &other);
  GDBClose(fp);
  ASSERT_GE(Files()->OpenFile(far.c_str(), "r+"), 0);
  projectfixture::Deliver();
  chooser->GetOutputTypeMenu()->SetSelection(1, 1, 0);
  chooser->SetFileName(far.c_str());
  projectfixture::Deliver();
  ASSERT_NE(chooser->GetLayer(), nullptr);
  // The output must really point at this file; otherwise its untouched zeros would prove nothing
  // about the refusal.
  ASSERT_EQ(chooser->GetLayer()->GetTYRNFile(), Files()->FindByName(far.c_str())->GetTYRNFile());
  EnterSumAndRun();
  fp = GDBOpen(far.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const std::vector<int32_t> kept = Read(fp, 1);
  GDBClose(fp);
  EXPECT_EQ(kept, std::vector<int32_t>(a.size(), 0));
  // Placed like the source, the same file takes the result.
  Geosys2ProjInfo(&other, "UTM 11 E000", 400000, 5000000, 30, -30);
  // The georeferencing is changed through the handle the project already holds, since the
  // calculator works with that open file.
  GDBProjectionIO(Files()->FindByName(far.c_str())->GetGDBFile(), 1, &other);
  // The expression is still in the dialog, so Run alone is pressed. Entering it again would add to
  // the text already there.
  FindIn(dialog, "RunB")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  fp = GDBOpen(far.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const std::vector<int32_t> sum = Read(fp, 1);
  GDBClose(fp);
  EXPECT_EQ(sum[5], a[5] + b[5]);
}

// An expression saved under a name is kept in the source file's metadata:
// after the file is closed and opened again, a new calculator opens it.
TEST_F(RasterCalculatorOutput, ASavedExpressionComesBackAfterTheFileIsReopened) {
  EnterSumAndRun();
  FindIn(dialog, "SaveAsExpressionMI")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  auto* prompt = dynamic_cast<WUXWindow*>(FindIn(dialog, "New Expression Name Prompt"));
  ASSERT_NE(prompt, nullptr);
  FindIn(prompt, "InputTF")->SetText("sum", 0);
  FindIn(prompt, "AcceptB")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  // The dialog is closed before its file, so no calculator is left working on a file that has
  // gone.
  dialog->SendEvent(new WUXCloseRequestEvent);
  projectfixture::Deliver();
  dialog = nullptr;
  FMGDBFile* entry = Files()->FindByName(path.c_str());
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(Files()->CloseFile(entry->GetFileId(), 1));
  projectfixture::Deliver();
  // With the entry gone, what the new calculator offers must come from the stored file and not
  // from the project's memory of it. The entry pointer is not used after this.
  ASSERT_EQ(Files()->FindByName(path.c_str()), nullptr);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Name and expression are separate metadata entries tied together by the same number, here 1 for
  // the first one saved.
  EXPECT_STREQ(fp2TYRNFile(fp)->GetMetaDataEntryRef("BC_NAME_1"), "sum");
  EXPECT_STREQ(fp2TYRNFile(fp)->GetMetaDataEntryRef("BC_EXPRESSION_1"), "%1 + %2");
  GDBClose(fp);
  const int id = Files()->OpenFile(path.c_str(), "r+");
  ASSERT_GE(id, 0);
  TYRNPanelRequest request{};
  request.command = "BandCalculate";
  request.object = Files()->FindById(id);
  request.element = display.get();
  ASSERT_EQ(TYRNGetCommandPanel("BandCalculationPanel")(&request), 1);
  projectfixture::Deliver();
  if (const WUXArray* z = WUXWindow::GetZOrder())
    for (int i = 0; i < z->GetCount(); ++i)
      if (std::string(static_cast<WUXWindow*>((*z)[i])->GetName()) == "ACDialog")
        dialog = static_cast<WUXWindow*>((*z)[i]);
  ASSERT_NE(dialog, nullptr);
  FindIn(dialog, "OpenB")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  auto* load = dynamic_cast<WUXWindow*>(FindIn(dialog, "Expression Name Prompt"));
  ASSERT_NE(load, nullptr);
  auto* names = dynamic_cast<WUXList*>(FindIn(load, "InputL"));
  ASSERT_NE(names, nullptr);
  // The only saved name is already selected when the prompt opens, so it can be accepted without a
  // click in the list.
  EXPECT_STREQ(names->GetText(), "sum");
  FindIn(load, "AcceptB")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  EXPECT_STREQ(FindIn(dialog, "ExpressionTF")->GetText(), "%1 + %2");
}

// Choosing a channel in the list makes it the source: the Advanced view's
// field list shows its attribute table, and nothing for one without.
TEST_F(RasterCalculatorOutput, AChosenChannelListsItsAttributeTable) {
  FILE* fp = Files()->FindByName(path.c_str())->GetGDBFile();
  // The table is attached to channel 2 after the calculator was opened, so it must be looked up
  // when the channel is chosen.
  ASSERT_NE(GDBRasterCreateJoin(fp, 2, "Class", "Classes", ""), nullptr);
  FindIn(dialog, "AdvancedCB")->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  auto* channels = dynamic_cast<WUXList*>(FindIn(dialog, "LayersL"));
  auto* fields = dynamic_cast<WUXList*>(FindIn(dialog, "FieldNamesL"));
  ASSERT_NE(channels, nullptr);
  ASSERT_NE(fields, nullptr);
  // A null list and an empty one both give an empty string, so the comparisons below need no
  // checks of their own.
  auto first = [&] { return std::string(fields->GetList() && fields->GetList()[0] ? fields->GetList()[0] : ""); };
  channels->SetSelection(1, 0, 0);
  channels->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  EXPECT_EQ(first().substr(0, 5), "Class") << first();
  // Going back to channel 1, which has no table, checks that the fields of channel 2 are cleared
  // and don't stay listed.
  channels->SetSelection(0, 0, 0);
  channels->SendEvent(new WUXSelectEvent);
  projectfixture::Deliver();
  EXPECT_EQ(first(), "");
}

}  // namespace acbandcompute_test
