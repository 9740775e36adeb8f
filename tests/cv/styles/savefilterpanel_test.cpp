// The save-filter panel on the headless screen: the destinations a colour
// and a grey layer offer, what Save records for an existing channel and a
// new one, the panel going with its layer, and the question about a file
// that is not there.
#include "cv/styles/savefilterpanel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/panels/fmcombos.h"
#include "cv/panels/layerchooser.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"

namespace savefilterpanel_test {

namespace {

// Each case gets its own three-channel file of 8 by 6 pixels on disk, opened for update through
// the project's file manager. The layers under test are built from its channels.
class SaveFilterPanelTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    projectfixture::ProjectFixture::SetUp();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallHistogramHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    path = dir.file("three.zyq");
    FILE* fp = IDBCreate(path.c_str(), 8, 6, 3, 0, 0, 0, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    file = Files()->GetTYRNFile(Files()->OpenFile(path.c_str(), "r+"));
    ASSERT_NE(file, nullptr);
  }
  // Channel numbers count from 1 to 3 here. The cast is not checked at run time, so the number has
  // to name a raster channel.
  TYRNRasterLayer* Channel(int n) { return static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, n)); }

  std::string path;
  TYRNFile* file = nullptr;
};

int gTerminated = 0;
void Terminated(XOMEvent*) { ++gTerminated; }

TEST_F(SaveFilterPanelTest, AColourLayerOffersThreeDestinationsAndAGreyOneOne) {
  auto* colour = new TYRNMapRGBLayer(Channel(1), Channel(2), Channel(3), -1);
  auto* panel = new TYRNSaveFilterPanel(window, colour);
  ASSERT_NE(panel->GetWindow(), nullptr);
  EXPECT_EQ(panel->GetSourceCount(), 3);
  auto* blue = dynamic_cast<WUXParent*>(panel->GetWindow()->FindElement("BlueA"));
  ASSERT_NE(blue, nullptr);
  // The search starts at BlueA and not at the window, which ties combo 2, the third source, to the
  // blue part of the panel.
  EXPECT_EQ(blue->FindElement("LayerDescL"), panel->GetChannelCombo(2));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(panel->GetFileSelector(i)->GetText()), path);
    // Each source's own channel is chosen.
    EXPECT_EQ(std::string(panel->GetChannelCombo(i)->GetText()).rfind("  " + std::to_string(i + 1) + " [", 0), 0u)
        << panel->GetChannelCombo(i)->GetText();
  }
  colour->DestroyNow();

  // One channel in all three slots with colour mode 1 makes the grey layer. The mode is set before
  // the panel is built, as the panel is expected to have its single source straight after
  // construction.
  auto* grey = new TYRNMapRGBLayer(Channel(2), Channel(2), Channel(2), -1);
  grey->SetLayerColourMode(1);
  panel = new TYRNSaveFilterPanel(window, grey);
  EXPECT_EQ(panel->GetSourceCount(), 1);
  EXPECT_EQ(panel->GetWindow()->FindElement("GreenA"), nullptr);
  panel->DestroyNow();
  grey->DestroyNow();
}

TEST_F(SaveFilterPanelTest, SaveRecordsAnExistingChannelByNumberAndANewOneByItsDescription) {
  auto* colour = new TYRNMapRGBLayer(Channel(1), Channel(2), Channel(3), -1);
  auto* panel = new TYRNSaveFilterPanel(window, colour);
  // Called immediately, so the count can be checked right after Save returns, with no events
  // dispatched in between.
  panel->AddCallback(PANTerminateEvent::Code, Terminated, EvImmediate, nullptr, nullptr);
  gTerminated = 0;

  // A blank file name keeps the panel open.
  panel->GetFileSelector(1)->SetText("  ", 0);
  EXPECT_EQ(panel->Save(), 0);
  EXPECT_EQ(gTerminated, 0);
  panel->GetFileSelector(1)->SetText(path.c_str(), 0);

  // The third channel's entry picked for the first source, in other case;
  // a name of no channel for the second; the third keeps its own.
  std::string third = panel->GetChannelCombo(2)->GetText();
  // toupper is defined only for values of unsigned char and EOF, so a negative char has to be
  // converted first.
  for (char& c : third) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  panel->GetChannelCombo(0)->SetText(third.c_str(), 0);
  panel->GetChannelCombo(1)->SetText("Smoothed", 0);
  ASSERT_EQ(panel->Save(), 1);
  EXPECT_EQ(gTerminated, 1);
  // An existing channel is recorded by its number with an empty description, a new one as -1 with
  // the typed text. Source 0 therefore gives 3, the channel whose text it took over, and source 1
  // gives -1.
  struct Case {
    int layer;
    const char* description;
  } const expected[] = {{3, ""}, {-1, "Smoothed"}, {3, ""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panel->GetDestination(i).fileName, path);
    EXPECT_EQ(panel->GetDestination(i).layerNumber, expected[i].layer);
    EXPECT_EQ(panel->GetDestination(i).description, expected[i].description);
  }
  // The panel goes with its layer.
  colour->DestroyNow();
  projectfixture::Deliver();
}

// The missing-file question answered as a person answers it: once the
// panel waits, the button of the question window on screen is pressed.
struct Answering {
  std::vector<int> buttons;  // "1B" Create, "2B" Retry, "3B" Cancel
  // Index of the next answer in buttons; equal to its size once the script is used up.
  size_t next = 0;
  int tries = 0;
  std::vector<std::string> questions;
  // Runs just before Retry is pressed, so that the file can turn up between the two looks.
  std::function<void()> beforeRetry;
  XOMEvObject* poster = nullptr;
} gAnswering;
std::vector<std::string> gDialogs;

// Goes through the display's windows from the last to the first, so the last one in the list wins
// if several match. A question window that is listed but not showing is passed over; with none
// left the result is null.
WUXParent* QuestionOnScreen() {
  const WUXArray& children = WUXDisplay::GetDefaultDisplay()->GetChildren();
  for (int i = children.GetCount() - 1; i >= 0; --i) {
    auto* window = dynamic_cast<WUXWindow*>(static_cast<WUXElement*>(children[i]));
    if (window && std::string(window->GetName()) == "PopupQuestionW" && window->IsShowing()) return window;
  }
  return nullptr;
}

// Answers one question per run and keeps itself going by posting another event to the poster while
// answers remain. FileChosen waits for the answer, so the press has to come from an event handled
// during that wait.
void AnswerCB(XOMEvent*) {
  Answering& a = gAnswering;
  WUXParent* window = QuestionOnScreen();
  if (!window || a.next >= a.buttons.size()) {
    // With no window up yet the event goes round again; the 1000th empty round stops it, so a
    // question that never appears cannot keep the loop alive.
    if (++a.tries < 1000 && a.next < a.buttons.size()) a.poster->SendEvent(new JMiscEvent(a.poster));
    return;
  }
  WUXElement* line = window->FindElement("PopupQuestionL0");
  a.questions.emplace_back(line && line->GetText() ? line->GetText() : "");
  const int button = a.buttons[a.next++];
  if (button == 2 && a.beforeRetry) a.beforeRetry();
  // The event for the following answer is queued before the press, as the press may lead straight
  // to the next question. For {2, 3} one is posted after taking the 2, none after the 3.
  if (a.next < a.buttons.size()) a.poster->SendEvent(new JMiscEvent(a.poster));
  WUXElement* pressed = window->FindElement((std::to_string(button) + "B").c_str());
  ASSERT_NE(pressed, nullptr);
  pressed->SendEvent(new WUXSelectEvent(pressed));
}

// Joins title and lines with bars, so title T with lines a and b is kept as T|a|b. The lines end
// at a null entry; a null title counts as empty.
int RecordDialog(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = title ? title : "";
  for (int i = 0; lines && lines[i]; ++i) text += std::string("|") + lines[i];
  gDialogs.push_back(text);
  return 1;
}

TEST_F(SaveFilterPanelTest, AMissingFileIsCreatedLookedForAgainOrLeftAsTheUserAnswers) {
  const std::string elsewhere = dir.file("elsewhere.zyq");
  FILE* fp = IDBCreate(elsewhere.c_str(), 8, 6, 2, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  // The layer shows channel 2, so a combo text starting with 2 means the choice was left alone,
  // and 1 means the first channel of the file that was found. A failed creation asks again, hence
  // the two answers {1, 3}.
  struct Case {
    const char* what;
    std::vector<int> buttons;
    bool inMissingFolder;
    bool madeBeforeRetry;
    bool exists;        // the file is there afterwards
    int newFlag;        // the channel combo is marked as a new channel
    const char* combo;  // the combo's text afterwards starts so
    size_t failures;    // creation failures shown
  } const cases[] = {
      {"cancelled", {3}, false, false, false, 0, "  2 [", 0},
      {"retried, then cancelled", {2, 3}, false, false, false, 0, "  2 [", 0},
      {"retried once it was there", {2}, false, true, true, 0, "  1 [", 0},
      {"created", {1}, false, false, true, 1, "", 0},
      {"not creatable, then cancelled", {1, 3}, true, false, false, 0, "  2 [", 1},
  };
  WUXDialogShower former = WUXSetDialogShower(RecordDialog);
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case outside the missing folder gets a new name, out1 to out4, so a file made by one
    // case is not found by the next.
    const std::string name =
        c.inMissingFolder ? dir.file("no-such-folder/out.zyq") : dir.file("out" + std::to_string(++count) + ".zyq");
    auto* grey = new TYRNMapRGBLayer(Channel(2), Channel(2), Channel(2), -1);
    grey->SetLayerColourMode(1);
    auto* panel = new TYRNSaveFilterPanel(window, grey);
    // A fresh script also drops the beforeRetry of the case before, whose captured name no longer
    // exists.
    gAnswering = Answering();
    gAnswering.buttons = c.buttons;
    gAnswering.poster = owner;
    if (c.madeBeforeRetry) gAnswering.beforeRetry = [&] { ASSERT_TRUE(DKCopy(elsewhere.c_str(), name.c_str())); };
    gDialogs.clear();
    owner->AddCallback(JMiscEvent::Code, AnswerCB, EvNormal, nullptr, nullptr);
    owner->SendEvent(new JMiscEvent(owner));
    panel->GetFileSelector(0)->SetText(name.c_str(), 0);
    panel->FileChosen(0);
    owner->RemoveCallback(JMiscEvent::Code, AnswerCB, EvAny, nullptr, nullptr);

    ASSERT_EQ(gAnswering.questions.size(), c.buttons.size());
    for (const std::string& q : gAnswering.questions) EXPECT_EQ(q, "The file " + name + " could not be found.");
    EXPECT_EQ(DKCheck(name.c_str()) != 0, c.exists);
    ASSERT_EQ(gDialogs.size(), c.failures);
    if (c.failures)
      EXPECT_EQ(gDialogs[0], "File Creation failed|Could not create file " + name +
                                 ". |Please check your privileges "
                                 "and try again.");
    YXTComboBoxEx* combo = panel->GetChannelCombo(0);
    EXPECT_EQ(combo->GetNewLayerFlag(), c.newFlag);
    const std::string text = combo->GetText() ? combo->GetText() : "";
    // Searching for an empty prefix would match any text, so an expected empty text is compared as
    // a whole.
    if (*c.combo)
      EXPECT_EQ(text.rfind(c.combo, 0), 0u) << text;
    else
      EXPECT_EQ(text, "");
    if (c.newFlag) {
      // The empty file has the layer's size and no channel; Save asks for
      // a new channel in it.
      FILE* made = GDBOpen(name.c_str(), "r");
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(GDBChanXSize(made), 8);
      EXPECT_EQ(GDBChanYSize(made), 6);
      EXPECT_EQ(GDBChanNum(made), 0);
      GDBClose(made);
      combo->SetText("Eroded", 0);
      ASSERT_EQ(panel->Save(), 1);
      EXPECT_EQ(panel->GetDestination(0).fileName, name);
      EXPECT_EQ(panel->GetDestination(0).layerNumber, -1);
      EXPECT_EQ(panel->GetDestination(0).description, "Eroded");
    }
    grey->DestroyNow();
    projectfixture::Deliver();
  }
  WUXSetDialogShower(former);
}

}  // namespace

}  // namespace savefilterpanel_test
