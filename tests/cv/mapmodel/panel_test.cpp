#include "cv/mapmodel/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "paneltestsupport.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/help.h"
#include "wux/htmlhelp.h"
#include "wux/yxt/yxttabcontrol.h"

namespace panel_test {

namespace {

// A panel whose apply can ask to stay open once.
class StayingPanel : public Panel {
 public:
  // The base's window pointer is filled in here, which gives Popup and the close request a window
  // to work on.
  explicit StayingPanel(WUXParent* parent) : Panel(parent, 0) {
    pWindow = new WUXWindow(parent, "StayW", wuxTitle, "Stay", wuxEnd);
  }
  // The pointer is copied before ForgetWindow, so that the window can still be destroyed once the
  // panel has let go of it.
  ~StayingPanel() override {
    WUXWindow* window = pWindow;
    ForgetWindow();
    window->DestroyNow();
  }
  // Clearing the close flag during an apply asks the running Ok to leave the panel open. stayOnce
  // is reset at once, so the next apply makes no such request.
  void Apply() override {
    ++applied;
    if (stayOnce) SetCloseOnOk(0);
    stayOnce = 0;
  }
  int applied = 0;
  int stayOnce = 0;
};

using PanelTest = PanelTestBase;

TEST_F(PanelTest, OkAfterAnApplyThatAskedToStayKeepsThePanelOpenOnce) {
  TYRNOwned<StayingPanel> panel(new StayingPanel(display));
  EventCount terminated(panel.get(), PANTerminateEvent::Code);
  panel->stayOnce = 1;
  panel->Ok();
  EXPECT_EQ(panel->applied, 1);
  EXPECT_EQ(terminated.count, 0);
  // Ok sets the flag back to 1 by itself, so a request to stay holds for one Ok. The second Ok
  // therefore applies again and sends the terminate event.
  EXPECT_EQ(panel->GetCloseOnOk(), 1);
  panel->Ok();
  EXPECT_EQ(panel->applied, 2);
  EXPECT_EQ(terminated.count, 1);
}

TEST_F(PanelTest, TheWindowsCloseRequestPopsThePanelDown) {
  TYRNOwned<StayingPanel> panel(new StayingPanel(display));
  EventCount up(panel.get(), WUXPopupEvent::Code);
  EventCount down(panel.get(), WUXPopdownEvent::Code);
  panel->Popup();
  EXPECT_EQ(up.count, 1);
  EXPECT_EQ(panel->GetWindow()->IsShowing(), 1);
  // The request goes to the window while the count is kept on the panel, which proves that the
  // panel listens to its own window.
  panel->GetWindow()->SendEvent(new WUXCloseRequestEvent);
  EXPECT_EQ(down.count, 1);
}

// ---------------------------------------------------------- file checks

char gProgram[] = "brisel";
// Arguments in the form main receives: writable text, since a literal cannot serve as char*, and a
// closing null that the count of 1 leaves out.
char* gArgv[] = {gProgram, nullptr};

class SelectFilePanelTest : public PanelTestBase {
 protected:
  // The file is made anew for each test, as the overwrite test deletes it.
  void SetUp() override {
    PanelTestBase::SetUp();
    existing = dir.file("there.pix");
    WriteFile(existing, "old contents");
  }
  // Types the name in a new panel and accepts it; answers the accepted
  // path ("" when none) after checking that the apply event came.
  std::string Accept(const std::string& typed, int flags, const char* extension = "pix", int keepAsTyped = 0,
                     int usedOther = 0) {
    TYRNOwned<SelectFilePanel> panel(
        new SelectFilePanel(display, "Pick", nullptr, "All (*.*) *.*", nullptr, extension, flags, keepAsTyped, 0));
    EventCount applied(panel.get(), PANApplyEvent::Code);
    panel->Popup();
    // The factory sets lastSelector while the panel is being constructed, so it must be read after
    // that and before another panel is made.
    auto* selector = PanelWidgets::lastSelector;
    selector->usedOther = usedOther;
    selector->SetText(typed.c_str(), 0);
    // Stands for the user accepting the name; the panel reads the text and the "other" mark from
    // the selector during this event, so both are set first.
    selector->SendEvent(new WUXSelectEvent);
    // The apply event comes even when the name is refused. A refusal shows in the chosen file, not
    // in a lacking event.
    EXPECT_EQ(applied.count, 1);
    // The path is copied into a string while the panel still exists.
    return panel->GetChosenFile() ? panel->GetChosenFile() : "";
  }
  TempDir dir;
  std::string existing;
};

TEST_F(SelectFilePanelTest, TheSelectorIsMadeFromTheArguments) {
  TYRNOwned<SelectFilePanel> panel(
      new SelectFilePanel(display, "Pick", "Book|Topic", "All (*.*) *.*", "first.pix", nullptr, 0, 1, 7));
  auto* selector = PanelWidgets::lastSelector;
  ASSERT_EQ(panel->GetSelector(), selector);
  EXPECT_STREQ(selector->GetName(), "SelectFilePanelOpenFS");
  EXPECT_STREQ(selector->GetText(), "first.pix");
  EXPECT_EQ(selector->title, "Pick");
  EXPECT_EQ(selector->mask, "All (*.*) *.*");
  EXPECT_EQ(selector->help, "Book|Topic");
  EXPECT_EQ(selector->type, 0);
  EXPECT_EQ(selector->options[0], 7);
  EXPECT_EQ(selector->options[1], 7);
  panel->Popup();
  EXPECT_EQ(selector->popups, 1);
}

TEST_F(SelectFilePanelTest, FlagsDecideWhatIsAcceptedAndWhatTheUserIsTold) {
  const std::string missing = dir.file("absent.pix");
  // Bit 2 asks for a file that exists and bit 1 for one that does not. With both set neither name
  // gets through: the missing one fails the first check, the existing one the second, and each
  // failure shows one dialog. With one bit set, the name that suits it passes in silence.
  struct Case {
    const char* what;
    std::string typed;
    int flags;
    std::string accepted;
    std::string dialog;  // text of the one dialog, "" when none
  } cases[] = {
      {"must exist, missing", missing, 2 | 1, "", "'" + missing + "' File does not exist:"},
      {"must be new, exists", existing, 2 | 1, "", "'" + existing + "' File already exist."},
      {"must exist, exists", existing, 2, existing, ""},
      {"must be new, missing", missing, 1, missing, ""},
      {"no checks", existing, 0, existing, ""},
  };
  for (const Case& c : cases) {
    // The list of dialogs is shared by all calls, so it is emptied to count those of this case
    // alone.
    Dialogs().clear();
    EXPECT_EQ(Accept(c.typed, c.flags), c.accepted) << c.what;
    if (c.dialog.empty()) {
      EXPECT_TRUE(Dialogs().empty()) << c.what;
    } else {
      ASSERT_EQ(Dialogs().size(), 1u) << c.what;
      EXPECT_EQ(Dialogs()[0].text, c.dialog) << c.what;
      EXPECT_EQ(Dialogs()[0].buttons, "OK") << c.what;
    }
  }
}

TEST_F(SelectFilePanelTest, TheDefaultExtensionIsAddedOnlyToANameWithout) {
  const std::string bare = dir.file("new");
  const std::string own = dir.file("new.tif");
  // "new" with "pix" becomes "new.pix", while "new.tif" keeps its own extension. The bare name
  // also stays as it is when keepAsTyped is set, when no extension is given, or when the selector
  // reports that "other" was used.
  struct Case {
    std::string typed;
    const char* extension;
    int keepAsTyped;
    int usedOther;
    std::string accepted;
  } cases[] = {
      {bare, "pix", 0, 0, bare + ".pix"}, {own, "pix", 0, 0, own},   {bare, "pix", 1, 0, bare},
      {bare, nullptr, 0, 0, bare},        {bare, "pix", 0, 1, bare},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Accept(c.typed, 0, c.extension, c.keepAsTyped, c.usedOther), c.accepted) << c.typed;
}

TEST_F(SelectFilePanelTest, NothingTypedAcceptsNothing) {
  // Accept still expects the apply event here: an empty name is handled quietly, with no path and
  // no dialog.
  EXPECT_EQ(Accept("", 0), "");
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SelectFilePanelTest, OverwritingAsksAndDeletesOnlyAfterYes) {
  // The fixture starts with 1, the first button, so a refusal has to be set before the panel asks.
  Answer() = 0;  // No
  EXPECT_EQ(Accept(existing, 8), "");
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].title, "Warning: File exists!");
  EXPECT_EQ(Dialogs()[0].text, "OverWrite '" + existing + "'?");
  EXPECT_EQ(Dialogs()[0].buttons, "Yes|No");
  // Flag 8 makes the panel ask about an existing file; after No the file must still be on disk.
  EXPECT_EQ(DKCheck(existing.c_str()), 1);

  Answer() = 1;  // Yes
  EXPECT_EQ(Accept(existing, 8), existing);
  // After Yes the panel itself deletes the old file, before Accept returns. The last case below
  // relies on the file being gone.
  EXPECT_EQ(DKCheck(existing.c_str()), 0);

  // A path that does not exist is taken without a question.
  Dialogs().clear();
  EXPECT_EQ(Accept(existing, 8), existing);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SelectFilePanelTest, AFileTheProjectHasOpenIsNeverOverwritten) {
  // The file formats are registered first, so that the database file can be created and then
  // opened by the project.
  ALLRegister();
  const std::string path = dir.file("open.zyq");
  FILE* fp = GDBCreate(3, path.c_str(), 4, 4, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBClose(fp);
  auto* app = new TKVApp("Test", 1, gArgv);
  // The application is made the current one before Accept runs, so that the panel can find the
  // project's open files through it.
  TKVApp* formerApp = SetTKVApp(app);
  TYRNProject* project = app->GetProject(1);
  ASSERT_NE(project, nullptr);
  ASSERT_NE(project->GetFileManager()->OpenFile(path.c_str(), "r"), -1);

  // Flag 8 would normally lead to the overwrite question, and the prepared answer is Yes. The
  // single dialog about the file in use shows that this check comes first and ends the matter.
  EXPECT_EQ(Accept(path, 8), "");
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].title, "File in Use");
  EXPECT_EQ(Dialogs()[0].text, "File already in use.");
  EXPECT_EQ(DKCheck(path.c_str()), 1);

  // The former application is put back before this one is destroyed, so the current one never
  // points to a destroyed object.
  SetTKVApp(formerApp);
  app->DestroyNow();
}

// -------------------------------------------------------- help topics

TEST(HelpTopicTableTest, RowsAreFoundInAnyCaseAndTheTableGrowsBy32) {
  HelpTopicTable table;
  // Add answers the number of rows held so far. A null tab name files the row under "generic", so
  // a lookup finds it by that word or by null.
  EXPECT_EQ(table.Add(nullptr, "Colours", "Book|Colours"), 1);
  EXPECT_EQ(table.Add("Layer", "Colours", "Book|LayerColours"), 2);
  EXPECT_EQ(table.GetCapacity(), 32);
  EXPECT_EQ(table.Lookup("generic", "COLOURS"), "Book|Colours");
  EXPECT_EQ(table.Lookup(nullptr, "colours"), "Book|Colours");
  EXPECT_EQ(table.Lookup("LAYER", "Colours"), "Book|LayerColours");
  // A miss answers a readable text that names the tab and the control, not an empty result.
  EXPECT_EQ(table.Lookup("Map", "Extents"), "Cannot find registered help for tab name: Map\n tab control Extents\n");
  // Two rows are present, and 31 more make 33, one beyond the first 32, so the capacity becomes
  // 64. The last lookup shows that the early rows survive the growth.
  for (int i = 2; i < 33; ++i) table.Add("More", "Tab", "Book|More");
  EXPECT_EQ(table.GetCount(), 33);
  EXPECT_EQ(table.GetCapacity(), 64);
  EXPECT_EQ(table.Lookup("Layer", "Colours"), "Book|LayerColours");
}

}  // namespace

namespace {

// ----------------------------------------------------- property sheets

class SheetPanel : public PropertiesPanel {
 public:
  SheetPanel(WUXParent* parent, int withApply, TYRNObject* watched)
      : PropertiesPanel(parent, "Layer", 0, "Book|Layer_Panel", withApply, watched) {}
  // A refresh without an event is noted as 0, which tells it apart from one caused by the watched
  // object.
  void Update(XOMEvent* event) override { updates.push_back(event ? event->GetCode() : 0); }
  void BuildPages() override { ++built; }
  std::vector<int> updates;
  int built = 0;
};

// Keeps the order in which the window holds its buttons, so that the comparisons check order as
// well as presence.
std::vector<std::string> ActionNames(const WUXWindow* window) {
  std::vector<std::string> names;
  for (int i = 0; i < window->GetActionElements().GetCount(); ++i)
    names.push_back(static_cast<WUXElement*>(window->GetActionElements()[i])->GetName());
  return names;
}

using PropertiesPanelTest = PanelTestBase;

TEST_F(PropertiesPanelTest, TheHelpButtonShowsThePanelsTopicInTheHelpViewer) {
  TYRNOwned<SheetPanel> panel(new SheetPanel(display, 1, nullptr));
  const WUXArray& actions = panel->GetWindow()->GetActionElements();
  WUXElement* help = nullptr;
  // The button is found by name, not position, so the search holds when the Apply button is left
  // out.
  for (int i = 0; i < actions.GetCount(); ++i)
    if (std::string(actions[i]->GetName()) == "PropHelpB") help = actions[i];
  ASSERT_NE(help, nullptr);
  help->SendEvent(new WUXSelectEvent);
  WUXHelp* viewer = WUXGetHelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->GetName(), "MainHLP");
  EXPECT_EQ(viewer->GetDisplay(), display);
  EXPECT_TRUE(viewer->IsShowing());
  // The test has no help documents: the viewer names the topic it missed.
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs().back().text, "Requested help topic not found: Book|Layer_Panel");
}

TEST_F(PropertiesPanelTest, TheWindowHoldsTheTabsAndTheButtonsInOrder) {
  TYRNOwned<SheetPanel> with(new SheetPanel(display, 1, nullptr));
  ASSERT_NE(with->GetWindow(), nullptr);
  EXPECT_STREQ(with->GetWindow()->GetName(), "LayerW");
  ASSERT_NE(with->GetTabs(), nullptr);
  EXPECT_EQ(with->GetWindow()->FindElement("GeneralTC"), static_cast<WUXElement*>(with->GetTabs()));
  EXPECT_EQ(ActionNames(with->GetWindow()),
            (std::vector<std::string>{"PropOkB", "PropCancelB", "PropApplyB", "PropHelpB"}));
  EXPECT_STREQ(with->GetHelpTopic(), "Book|Layer_Panel");

  // Without the apply option the Apply button alone is missing; the others keep their order.
  TYRNOwned<SheetPanel> without(new SheetPanel(display, 0, nullptr));
  EXPECT_EQ(ActionNames(without->GetWindow()), (std::vector<std::string>{"PropOkB", "PropCancelB", "PropHelpB"}));

  // A topic longer than the field is cut, never written past it.
  without->SetHelpTopic(std::string(400, 'h').c_str());
  // One place of the field is kept for the closing zero, so kHelpTopicSize - 1 of the 400
  // characters remain.
  EXPECT_EQ(std::string(without->GetHelpTopic()), std::string(PropertiesPanel::kHelpTopicSize - 1, 'h'));
}

TEST_F(PropertiesPanelTest, PagesAreBuiltOnceAndRefreshedAtEachPopup) {
  TYRNOwned<SheetPanel> panel(new SheetPanel(display, 1, nullptr));
  EventCount applied(panel.get(), PANApplyEvent::Code);
  panel->Popup();
  panel->Popdown();
  panel->Popup();
  EXPECT_EQ(panel->built, 1);
  // Both popups refresh without an event, hence two zeros, while the pages built for the first are
  // still there for the second.
  EXPECT_EQ(panel->updates, (std::vector<int>{0, 0}));
  // The buttons reach the panel.
  static_cast<WUXElement*>(panel->GetWindow()->FindElement("PropApplyB"))->SendEvent(new WUXSelectEvent);
  EXPECT_EQ(applied.count, 1);
}

TEST_F(PropertiesPanelTest, TheWatchedObjectsEndPopsThePanelDownAndDropsItsQueuedEvents) {
  // The object goes in both possible ways: destroyed at once in the first round, by a deferred
  // request in the second.
  for (int goodbye = 0; goodbye < 2; ++goodbye) {
    auto* watched = new TYRNObject(nullptr, "Watched");
    TYRNOwned<SheetPanel> panel(new SheetPanel(display, 1, watched));
    EventCount down(panel.get(), WUXPopdownEvent::Code);
    watched->SendEvent(new WUXValueChangedEvent);
    // Events of the watched object reach Update through the dispatcher's queue, so nothing arrives
    // until it is drained.
    Drain();
    EXPECT_EQ(panel->updates, std::vector<int>{WUXValueChangedEvent::Code});

    // Queued but not yet delivered when the object goes.
    watched->SendEvent(new WUXValueChangedEvent);
    if (goodbye)
      watched->RequestDeferredDelete();
    else
      watched->DestroyNow();
    // The popdown is counted before the queue is drained, so even a deferred deletion closes the
    // panel at the request itself.
    EXPECT_EQ(down.count, 1) << goodbye;
    EXPECT_EQ(panel->GetWatched(), nullptr);
    Drain();
    // The list still holds the one code from the first event; the second was dropped from the
    // queue, although the panel itself lives on.
    EXPECT_EQ(panel->updates, std::vector<int>{WUXValueChangedEvent::Code}) << goodbye;
  }
}

TEST_F(PropertiesPanelTest, TheOlderPanelClosesItselfFromItsButtons) {
  struct Counting : TYRNPropertiesPanel {
    Counting() : TYRNPropertiesPanel(nullptr, nullptr) {}
    void Apply() override { ++applied; }
    void Revert() override { ++reverted; }
    int applied = 0;
    int reverted = 0;
  };
  for (const char* button : {"OkB", "CancelB"}) {
    // No owner holds this panel, as it destroys itself when Ok or Cancel is pressed.
    auto* panel = new Counting;
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetName(), "PropW");
    EXPECT_EQ(ActionNames(panel->GetWindow()), (std::vector<std::string>{"OkB", "CancelB", "ApplyB", "HelpB"}));
    int gone = 0;
    // The counter lies outside the panel and is reached through the user data, so it can be read
    // once the panel has gone.
    panel->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
        &gone);
    // Apply leaves the panel open, which allows the second button to be pressed on it.
    static_cast<WUXElement*>(panel->GetWindow()->FindElement("ApplyB"))->SendEvent(new WUXSelectEvent);
    EXPECT_EQ(panel->applied, 1);
    static_cast<WUXElement*>(panel->GetWindow()->FindElement(button))->SendEvent(new WUXSelectEvent);
    // OkB applies a second time and CancelB reverts once, so the sum is 2 either way. It is read
    // before Drain, where deferred deletions are carried out.
    EXPECT_EQ(panel->applied + panel->reverted, 2) << button;
    EXPECT_EQ(gone, 1) << button;
    Drain();
  }
}

}  // namespace

}  // namespace panel_test
