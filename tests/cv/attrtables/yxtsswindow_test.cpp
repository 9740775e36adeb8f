#include "cv/attrtables/yxtsswindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "cv/attrtables/ssfrselect.h"
#include "cv/attrtables/sspreferences.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtstatstable.h"
#include "cv/mapmodel/saveaspanel.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace yxtsswindow_test {
namespace {

// The questions shown and the button (from 1) each one is answered with.
std::vector<std::string> gQuestions;
int gAnswer = 1;
// Answers at once without showing anything. The lines end at a null entry and are joined with
// newlines, so a two-line question is recorded as "first\nsecond".
int Ask(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
  gQuestions.push_back(text);
  return gAnswer;
}

// The save-as panel as a user answers it: a round after it shows, it
// closes saved or not; or, instead, something destroys the layer while it
// is up.
struct PanelScript {
  // Nonzero means that the panel closes with the layer saved.
  int saves = 0;
  // Used once: the callback clears it before destroying the object.
  TYRNObject* destroyInstead = nullptr;
  int opened = 0;
  std::string title;
};
PanelScript gScript;
WUXDisplay* gDisplay = nullptr;
TYRNMapVectorLayer* gSavedLayer = nullptr;

void PanelRoundCB(XOMEvent* event) {
  auto* panel = static_cast<WUXWindow*>(event->GetTarget());
  // Removed first, so the panel is answered once even if further events reach it.
  panel->RemoveCallback(-1, PanelRoundCB, EvAny, panel, nullptr);
  gScript.title = panel->GetText() ? panel->GetText() : "";
  if (gScript.destroyInstead) {
    TYRNObject* victim = gScript.destroyInstead;
    gScript.destroyInstead = nullptr;
    victim->DestroyNow();
    // The panel stays (hidden): the wait must end by the window's closing.
    panel->Popdown();
    // Leaves before the saving step, because gSavedLayer may be the very object just destroyed.
    return;
  }
  // Saving is imitated by clearing the in-memory mark; no file is written.
  if (gScript.saves && gSavedLayer) gSavedLayer->SetInMemory(0);
  panel->Popdown();
  panel->Destroy();
}
WUXWindow* MakePanel(TYRNObject* object, int, int) {
  ++gScript.opened;
  // The cast is unchecked, so the object passed in has to be a map vector layer. The pointer is
  // kept for the callback, which runs after this function has returned.
  gSavedLayer = static_cast<TYRNMapVectorLayer*>(object);
  auto* panel = new WUXWindow(gDisplay, "SaveAsPanel", wuxEnd);
  // The user's answer comes in a later round of the dispatcher.
  panel->AddCallback(WUXGeometryEvent::Code, PanelRoundCB, EvNormal, panel, nullptr);
  panel->SendEvent(new WUXGeometryEvent);
  return panel;
}
// Reports the outcome from the same script that the callback follows, so the window's view of the
// save and the layer's mark agree.
int PanelFailed(WUXWindow*) { return !gScript.saves; }
const LYRSaveAsPanelHooks kPanel{MakePanel, PanelFailed};

class SSWindowTest : public attrtabletest::AttrTableTest<YXTGDBTableSS> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    WPrefFree();
    gQuestions.clear();
    gAnswer = 1;
    gScript = PanelScript{};
    // The former hooks are kept because they are global, and TearDown must put them back for other
    // tests.
    formerShower = WUXSetDialogShower(Ask);
    formerPanel = LYRSetSaveAsPanelHooks(&kPanel);
    holder = new TYRNObject(nullptr, "Holder");
    layer->ChangeParent(holder);
    layer->SetName("Roads");
    for (int i = 0; i < 3; ++i) AddShape("n", i, i);
    OpenDisplay();
    gDisplay = display_;
  }
  void TearDown() override {
    Drain();
    // A window may rightly still be open here: answering Yes with no save scripted keeps it, and
    // several tests end with Close in that state.
    if (YXTSSWindow* w = YXTSSWindow::FindForLayer(gdb)) w->DestroyNow();
    Drain();
    // After the second drain no window should remain; each one still in the stacking order fails
    // the test under its name.
    if (const WUXArray* z = WUXWindow::GetZOrder())
      for (int i = 0; i < z->GetCount(); ++i) ADD_FAILURE() << static_cast<WUXWindow*>((*z)[i])->GetName();
    LYRSetSaveAsPanelHooks(formerPanel);
    WUXSetDialogShower(formerShower);
    AttrTableTest::TearDown();
    holder->DestroyNow();
    WPrefFree();
  }
  // Returns null when no window was made for the layer, so callers assert on the result before
  // using it.
  YXTSSWindow* Open() {
    OpenSSWindow(display_, layer, 1, -1, nullptr);
    Drain();
    return YXTSSWindow::FindForLayer(gdb);
  }
  void Drain() {
    // Stops as soon as a round finds nothing to do; the limit of 200 ends the loop when events
    // keep producing new ones.
    for (int i = 0; i < 200 && dispatcher.Dispatch(EvLow); ++i) {
    }
  }
  // The closing question and the save-as panel run inside these calls. Afterwards the window may
  // be gone, so look it up with FindForLayer and do not reuse the pointer.
  void Close(YXTSSWindow* w) {
    w->Popdown();
    Drain();
  }
  WUXDialogShower formerShower = nullptr;
  const LYRSaveAsPanelHooks* formerPanel = nullptr;
  TYRNObject* holder = nullptr;
};

}  // namespace

TEST_F(SSWindowTest, TitlesAndFindingTheWindowOfALayer) {
  EXPECT_EQ(YXTSSWindow::FindForLayer(gdb), nullptr);
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const std::string title = w->GetText();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(title.rfind("Attribute Manager: attr - ", 0), 0u) << title;
  EXPECT_NE(title.find(" [VEC] Roads:"), std::string::npos) << title;
  EXPECT_EQ(std::string(w->GetName()).rfind("SSWindow attr - ", 0), 0u) << w->GetName();
  EXPECT_EQ(YXTSSWindow::FindForMapLayer(layer), w) << "a second request finds the same window";
  layer->SetInMemory(1);
  // The title is refreshed explicitly after the layer's state has changed.
  w->RefreshTitle();
  EXPECT_NE(std::string(w->GetText()).find(" (In Memory)"), std::string::npos) << w->GetText();
  ASSERT_NE(w->GetTableBar(), nullptr);
  ASSERT_NE(w->GetSaveButton(), nullptr);
  EXPECT_EQ(std::string(w->GetSaveButton()->GetName()), std::string(w->GetName()) + "-SaveSpreadsheetBBD");
  EXPECT_NE(w->GetSaveButton()->FindButcon(w->GetTableBar()), nullptr);
}

TEST_F(SSWindowTest, ClosingANewLayerAsksAndKeepsTheWindowUntilItIsSaved) {
  struct Case {
    int answer;  // 1 Yes, 2 No
    int saves;
    int staysOpen;
  } cases[] = {{2, 0, 0}, {1, 0, 1}, {1, 1, 0}};
  // No closes without opening the panel. Yes with a failed save opens it and keeps the window; Yes
  // with a completed save closes the window.
  for (const Case& c : cases) {
    YXTSSWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsNewLayer()) << "a memory layer has no file of its own";
    gQuestions.clear();
    gAnswer = c.answer;
    gScript = PanelScript{};
    gScript.saves = c.saves;
    Close(w);
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0], "\"Roads\" is a new layer.\nDo you want to save it?");
    EXPECT_EQ(gScript.opened, c.answer == 1);
    YXTSSWindow* after = YXTSSWindow::FindForLayer(gdb);
    EXPECT_EQ(after != nullptr, c.staysOpen) << c.answer << c.saves;
    if (after) {
      EXPECT_TRUE(after->IsShowing());
      // Removes the window that was kept, so the next round opens a new one.
      after->DestroyNow();
    }
    // Clears the mark between rounds; the next window must still report a new layer.
    layer->SetInMemory(0);
  }
}

TEST_F(SSWindowTest, TheNestedWaitEndsWhenTheLayerGoesMeanwhile) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  gAnswer = 1;
  // The layer goes while the closing window is waiting for the panel. The panel is only hidden,
  // never destroyed, so the wait cannot rely on its destruction to end.
  gScript.destroyInstead = layer;
  Close(w);
  // The fixture's pointer would otherwise refer to the destroyed layer during TearDown.
  layer = nullptr;
  EXPECT_EQ(YXTSSWindow::FindForLayer(gdb), nullptr);
}

TEST_F(SSWindowTest, PreferencesOfOneWindowOpenTheNext) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsButtonBarShown());
  EXPECT_STREQ(WPrefFetch("SS_Preference_Toolbar"), "ON");
  w->ShowButtonBar(0);
  // No lets the window close without saving, so the second Open builds a new window that has to
  // read the preference.
  gAnswer = 2;
  Close(w);
  EXPECT_STREQ(WPrefFetch("SS_Preference_Toolbar"), "OFF");
  w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->IsButtonBarShown());
  EXPECT_FALSE(w->GetTableBar()->IsVisible());
  EXPECT_FALSE(w->GetRecordBar()->IsVisible());
}

TEST_F(SSWindowTest, SelectedRecordsNeedASelectionAndRealizingEnlargesToTheMinimum) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  w->ShowSelectedRecords();
  EXPECT_FALSE(w->ShowsSelectedRecords()) << "nothing selected: all records stay";
  const int first = GDBGetFirst(gdb);
  GDBSetLayerSelection(gdb, &first, 1);
  w->ShowSelectedRecords();
  EXPECT_TRUE(w->ShowsSelectedRecords());
  w->ShowAllRecords();
  EXPECT_FALSE(w->ShowsSelectedRecords());

  // The width of 500 already exceeds 380, so it is the height of 100 that realizing has to raise
  // to the minimum.
  w->ResizeClientRegion(500, 100);
  w->SendEvent(new WUXRealizeEvent);
  Drain();
  EXPECT_GE(w->GetMinHeight(), 100);
  EXPECT_GE(w->GetClientYSize(), w->GetMinHeight());
  EXPECT_GE(w->GetClientXSize(), 380);
}

TEST_F(SSWindowTest, PreferencesDialogWritesOnlyChangesAndAppliesThem) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const int first = GDBGetFirst(gdb);
  GDBSetLayerSelection(gdb, &first, 1);
  w->GetSpreadSheet()->UpdateStatistics(w->GetLayerObject());
  ASSERT_TRUE(w->GetSpreadSheet()->IsStatisticsShown());
  // Set before the dialog is built, because its menu takes its selection from the preference.
  WPrefSet("Spreadsheet_CursorLeaveCell", "Somewhere Else");
  YXTGDBTableSS* grid = w->GetSpreadSheet()->GetTable();
  // Zero serves as a marker: the options become nonzero again only if the window applies its
  // preferences.
  grid->SetOptions(0);
  auto press = [&](SSPreferences* p, const char* name) {
    auto* button = static_cast<WUXElement*>(p->GetDialog()->FindElement(name));
    // A failed assertion leaves only this lambda, not the test around it.
    ASSERT_NE(button, nullptr) << name;
    auto* select = new WUXSelectEvent;
    select->button = 1;
    button->SendEvent(select);
    Drain();
  };

  auto* prefs = new SSPreferences(w);
  WUXOptionMenu* leave = prefs->GetLeaveMenu();
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->GetSelection(), 0) << "an unknown text shows the first choice";
  EXPECT_NE(std::string(leave->GetText() ? leave->GetText() : "").find("Moves To Next Field"), std::string::npos);
  press(prefs, "SSPOk");
  EXPECT_EQ(grid->GetOptions(), 0u) << "nothing changed: the window is not told";
  // The unchanged boxes still read ON, although the window was not told to apply anything.
  EXPECT_STREQ(WPrefFetch("Spreadsheet_CountStats"), "ON");

  prefs = new SSPreferences(w);
  for (int i = 0; i < SSPreferences::kStatisticCount; ++i) prefs->GetStatisticBox(i)->SetPressed(0, 0);
  press(prefs, "SSPOk");
  EXPECT_STREQ(WPrefFetch("Spreadsheet_MedianStats"), "OFF");
  EXPECT_NE(grid->GetOptions(), 0u) << "the grid takes the cursor options again";
  // The record is still selected, so the rows vanish only because no statistic is chosen any more.
  EXPECT_FALSE(w->GetSpreadSheet()->IsStatisticsShown());

  prefs = new SSPreferences(w);
  prefs->GetStatisticBox(0)->SetPressed(1, 0);
  press(prefs, "SSPCancel");
  // OFF was written by the previous Ok; the box pressed before Cancel must not turn it back to ON.
  EXPECT_STREQ(WPrefFetch("Spreadsheet_CountStats"), "OFF") << "Cancel writes nothing";
}

}  // namespace yxtsswindow_test

namespace yxtsswindow_test {

TEST_F(SSWindowTest, AWideLayerOpensItsWindowWhollyOnTheScreen) {
  // The fields are added before the window opens, since its width follows from the columns.
  for (const char* name : {"Width", "Height", "Depth", "Weight", "Volume", "Density"})
    GDBAddField(gdb, name, GDB_FIELD_DOUBLE, nullptr);
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const XOMRect screen = display_->GetRect();
  // These two assertions keep the position checks meaningful: a window wider than the screen could
  // not fit, and a narrow one would hardly test the placement. On a screen 1000 wide starting at
  // 0, a window of 700 must open between 0 and 300.
  ASSERT_GT(w->GetOuterXSize(), screen.width / 2) << "the columns make the window wide";
  ASSERT_LE(w->GetOuterXSize(), screen.width);
  EXPECT_GE(w->GetXOff(), screen.x);
  EXPECT_LE(w->GetXOff() + w->GetOuterXSize(), screen.x + screen.width) << "at " << w->GetXOff();
  EXPECT_GE(w->GetYOff(), screen.y);
  EXPECT_LE(w->GetYOff() + w->GetOuterYSize(), screen.y + screen.height);
  EXPECT_EQ(w->GetSpreadSheet()->GetTable()->GetXSize(), w->GetClientXSize()) << "the grid fills the window";
}

}  // namespace yxtsswindow_test

namespace yxtsswindow_test {

// The question before fields go, as the Field menu's Delete asks it.
TEST(SSFieldDeletionQuestion, NamesWhatGoesAndWhatStays) {
  const std::vector<std::string> seven{"F1", "F2", "F3", "F4", "F5", "F6", "F7"};
  struct Case {
    std::vector<std::string> required, readOnly, plain;
    // Counts every highlighted field, the required ones included. With 2 selected and ShapeId
    // among them only one can go, so the question names 'Name' instead of giving a number.
    int selected;
    std::vector<std::string> shown, absent;
  } cases[] = {
      // Seven read-only fields: five names and the rest counted.
      {{},
       seven,
       {},
       7,
       {"These fields are Read-Only and will be deleted:\nF1\nF2\nF3\nF4\nF5\n<2 more fields>",
        "Are you sure you want to delete 7 fields?"},
       {"F6", "F7"}},
      {{}, {seven.begin(), seven.begin() + 6}, {}, 6, {"F5\n<1 more field>"}, {"F6"}},
      // The area field with a plain one: both go.
      {{}, {"Area"}, {"Name"}, 2, {"This field is Read-Only and will be deleted:\nArea", "delete 2 fields?"}, {}},
      // A required field stays out of the count.
      {{"ShapeId"},
       {},
       {"Name"},
       2,
       {"This field is a required system field so it cannot be deleted.\nShapeId",
        "Are you sure you want to delete 'Name'?"},
       {}},
      // One read-only field alone gets the short question.
      {{}, {"Area"}, {}, 1, {"The field 'Area' is a Read-Only field.\n \nAre you sure you want to delete it?"}, {}},
  };
  for (const Case& c : cases) {
    // Called without a window: the text depends only on the three name lists and the count.
    const std::string asked = YXTSSWindow::FieldDeletionQuestion(c.required, c.readOnly, c.plain, c.selected);
    // The notice about immediate saving has to open the question in every case.
    EXPECT_EQ(asked.rfind("Deleting a field causes the layer to be saved immediately.", 0), 0u) << asked;
    for (const std::string& text : c.shown) EXPECT_NE(asked.find(text), std::string::npos) << asked;
    for (const std::string& text : c.absent) EXPECT_EQ(asked.find(text), std::string::npos) << asked;
  }
}

// Kept outside the test because the warning handler is a lambda without captures and cannot reach
// local variables.
std::vector<std::string> gWarnings;

TEST_F(SSWindowTest, OnlyTheShapeIdHighlightedDeletesNoFieldAndSaysWhy) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  YXTGDBTableSS* table = w->GetSpreadSheet()->GetTable();
  table->ClearColumnHighlights();
  // Column 0 holds the shape id, a required field, so nothing that can be deleted is highlighted.
  table->ToggleColumnHighlight(0);
  gWarnings.clear();
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text ? text : ""); });
  w->DeleteFields();
  // Taken off directly after the call, so later warnings go to the former handler again.
  PopIMPWarningHandler();
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("Cannot delete required system fields."), std::string::npos) << gWarnings[0];
  EXPECT_TRUE(gQuestions.empty()) << "nothing to ask about";
  EXPECT_EQ(GDBGetNumFields(gdb), 3);
  Close(w);
}

TEST_F(SSWindowTest, DeletingAPlainFieldAsksByItsNameAndNoKeepsIt) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  YXTGDBTableSS* table = w->GetSpreadSheet()->GetTable();
  table->ClearColumnHighlights();
  // Column 2 is the field 'Count', which the question below has to name.
  table->ToggleColumnHighlight(2);
  gAnswer = 2;
  w->DeleteFields();
  Drain();
  ASSERT_EQ(gQuestions.size(), 1u);
  EXPECT_NE(gQuestions[0].find("Are you sure you want to delete 'Count'?"), std::string::npos) << gQuestions[0];
  EXPECT_EQ(GDBGetNumFields(gdb), 3);
  Close(w);
}

TEST_F(SSWindowTest, DeletingLockedRecordsAsksAndYesUnlocksAndDeletes) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const int id = GDBGetFirst(gdb);
  GDBSetLayerSelection(gdb, &id, 1);
  // Locks the selection that was just made, which is what brings up the question.
  w->SetSelectable(0);
  // No comes first because it changes nothing: the lock and all three records are still there for
  // the Yes round, which then leaves two.
  for (int answer : {2, 1}) {
    gQuestions.clear();
    gAnswer = answer;
    w->RunCommand(YXTSSWindow::kDeleteRecords, 0, nullptr);
    Drain();
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0], "Currently selected records are locked.  Delete anyway and turn lock off?");
    EXPECT_EQ(w->IsSelectable(), answer == 1);
    EXPECT_EQ(GDBGetNumShapes(gdb), answer == 1 ? 2 : 3);
  }
  Close(w);
}

// Edit > Find and Edit > Replace share one dialog, which goes with the
// window.
TEST_F(SSWindowTest, FindAndReplaceShareOneDialog) {
  YXTSSWindow* w = Open();
  ASSERT_NE(w, nullptr);
  w->RunCommand(YXTSSWindow::kFind, 0, nullptr);
  Drain();
  SSFRSelect* dialog = w->GetFindSelect();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetWindow(), nullptr);
  EXPECT_TRUE(dialog->GetWindow()->IsShowing());
  w->RunCommand(YXTSSWindow::kReplace, 0, nullptr);
  Drain();
  // Comparing the pointers shows that Replace reuses the dialog that Find created.
  EXPECT_EQ(w->GetFindSelect(), dialog);
  Close(w);
}

}  // namespace yxtsswindow_test
