/*
 * Exercises the dialogue that offers to save a modified project before a new one is made, another
 * is loaded or the program exits. The file selector, the list of things to save and the panel are
 * replaced by Seams, which counts and answers as a test tells it to. The coordinator's outcome is
 * seen as action requests, which the application sends to Record, and as files in a temporary
 * folder. A test asks through Coordinator, presses a button with Answer, and then looks at the
 * requests, the files and the modified flag.
 */
#include "cv/mapmodel/projectsave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/registration.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnfile.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/questionpanel.h"
#include "fmtestsupport.h"
#include "paneltestsupport.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "wux/parent.h"

namespace projectsave_test {

namespace {

using styletabletest::gArgv;
using styletabletest::gCurrent;
using styletabletest::kAppLinks;

// What the save lists and the file selector of the test were asked.
struct Seams {
  static inline std::string chosen;
  // One text per call in the form mode|filter|panel, with an empty last part for a null panel.
  static inline std::vector<std::string> selectorCalls;
  // How many things the save finds to list. At 0 the project is written at once; above 0 the save
  // waits until the panel is closed.
  static inline int collected = 0;
  static inline int saveAsShown = 0;
  // An empty chosen name plays a selector closed without a choice and answers null. Otherwise a
  // new copy is handed out, not the buffer of chosen.
  static char* Choose(int mode, const char* filter, const char* panel) {
    selectorCalls.push_back(std::to_string(mode) + "|" + filter + "|" + (panel ? panel : ""));
    return chosen.empty() ? nullptr : _HString(chosen.c_str());
  }
  static int Collect(TYRNProject*) { return collected; }
  // No panel opens here, so a test plays its closing by calling SaveAsClosed itself.
  static void ShowSaveAs(TYRNProject*) { ++saveAsShown; }
};

class ProjectSaveTest : public PanelTestBase {
 protected:
  // The application hooks must be in place before the project is made. The static answers of Seams
  // are reset because they outlive a test.
  void SetUp() override {
    PanelTestBase::SetUp();
    formerAppLinks = TYRNSetProjectAppHooks(&kAppLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    gCurrent = new TYRNProject(app, "<unnamed project>");
    // Record is static, so the fixture travels as user data.
    app->AddCallback(JActionRequestEvent::Code, Record, EvImmediate, nullptr, this);
    // Static because the installed pointer is used long after SetUp returns. The last four steps
    // are null; the layer test fills one of them in a copy.
    static const TYRNProjectSaveHooks hooks = {Seams::Choose, Seams::Collect, Seams::ShowSaveAs, nullptr, nullptr,
                                               nullptr,       nullptr};
    formerHooks = TYRNSetProjectSaveHooks(&hooks);
    Seams::chosen.clear();
    Seams::selectorCalls.clear();
    Seams::collected = 0;
    Seams::saveAsShown = 0;
  }
  // Asks Current, which may be null, and ends a coordinator left waiting by a test while its hooks
  // and project still exist.
  void TearDown() override {
    if (TYRNProjectSaveCoordinator* left = TYRNProjectSaveCoordinator::Current()) left->DestroyNow();
    TYRNSetProjectSaveHooks(formerHooks);
    gCurrent->DestroyNow();
    gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
    PanelTestBase::TearDown();
  }
  // A null argument leaves the name alone, as in "StartShutdown", while an empty one still adds
  // the colon, as in "LoadProject:".
  static void Record(XOMEvent* e) {
    auto* self = static_cast<ProjectSaveTest*>(e->GetUserData());
    auto* request = static_cast<JActionRequestEvent*>(e);
    self->requests.push_back(std::string(request->request) +
                             (request->GetArgument() ? std::string(":") + request->GetArgument() : ""));
  }
  void Modify() { SetModifiedAndNotify(gCurrent, 1); }
  // The question window shown last, or null.
  WUXWindow* Question() const {
    // A question is known by its three action buttons. The search runs from the end, so the window
    // added last is found first.
    const WUXArray& children = display->GetChildren();
    for (int i = children.GetCount() - 1; i >= 0; --i)
      if (auto* window = dynamic_cast<WUXWindow*>(children[i]))
        if (window->GetActionElements().GetCount() == 3) return window;
    return nullptr;
  }
  int Questions() const {
    int count = 0;
    const WUXArray& children = display->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
      if (auto* window = dynamic_cast<WUXWindow*>(children[i])) count += window->GetActionElements().GetCount() == 3;
    return count;
  }
  // Needs an open question: the window is used without a check, so assert that Question is not
  // null first.
  std::string QuestionText() const {
    auto* area = static_cast<WUXParent*>(Question()->FindElement("QuestionA"));
    WUXElement* label = area ? area->FindElement("QuestionL") : nullptr;
    return label && label->GetText() ? label->GetText() : "";
  }
  // Presses Yes (0), No (1) or Cancel (2) of the question.
  void Answer(int button) {
    WUXWindow* window = Question();
    // A fatal assertion leaves just this helper, so the calling test goes on after it.
    ASSERT_NE(window, nullptr) << "no question was asked";
    static_cast<WUXElement*>(window->GetActionElements()[button])->SendEvent(new WUXSelectEvent);
    Drain();
  }
  // Makes a coordinator when none is there, since a finished save ends the last one. To check that
  // none is left, ask Current instead.
  TYRNProjectSaveCoordinator* Coordinator() { return TYRNProjectSaveCoordinator::Instance(); }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  const TYRNProjectSaveHooks* formerHooks = nullptr;
  std::vector<std::string> requests;
};

TEST_F(ProjectSaveTest, AnUnmodifiedProjectGoesOnAtOnceAndAModifiedOneIsAskedInItsOwnWords) {
  Coordinator()->AskSaveBeforeExit(nullptr);
  Drain();
  EXPECT_EQ(requests, std::vector<std::string>{"StartShutdown"});
  EXPECT_EQ(Question(), nullptr);

  Modify();
  struct Case {
    void (*ask)(TYRNProjectSaveCoordinator*);
    std::string text;
  } cases[] = {
      {[](TYRNProjectSaveCoordinator* c) { c->AskSaveBeforeNew(nullptr); },
       "You have modified your current project:\n\n<unnamed project>\n\nSave it before creating a new project ?"},
      {[](TYRNProjectSaveCoordinator* c) { c->AskSaveBeforeLoad(nullptr, "other"); },
       "You have modified your current project:\n\n<unnamed project>\n\nSave it before loading another project ?"},
      {[](TYRNProjectSaveCoordinator* c) { c->AskSaveBeforeExit(nullptr); },
       "\nYou have modified your project:\n\n<unnamed project>\n\nDo you want to save it before exiting ?"},
  };
  for (const Case& c : cases) {
    requests.clear();
    c.ask(Coordinator());
    ASSERT_NE(Question(), nullptr) << c.text;
    EXPECT_EQ(QuestionText(), c.text);
    // A second request while the user is asked leaves the first alone.
    Coordinator()->AskSaveBeforeExit(nullptr);
    // The refused second request must not open a window beside the first.
    EXPECT_EQ(Questions(), 1);
    // Cancel must also free the coordinator, or the next case in the loop could not ask.
    Answer(2);
    EXPECT_EQ(requests, std::vector<std::string>{}) << "Cancel neither saves nor acts";
    EXPECT_TRUE(gCurrent->IsModified());
    EXPECT_TRUE(Seams::selectorCalls.empty());
  }
}

TEST_F(ProjectSaveTest, LayersAreAskedAboutFirstAndTheirCancelKeepsTheProject) {
  static int asked = 0, answer = 0;
  asked = 0;
  // Setting null hands back the installed table, which is copied so that one step can be added
  // without touching the shared one.
  TYRNProjectSaveHooks steps = *TYRNSetProjectSaveHooks(nullptr);
  // The comma expression counts the call and then answers: 0 stops the action, 1 lets it go on.
  steps.askAboutLayers = [](TYRNProject*) { return ++asked, answer; };
  TYRNSetProjectSaveHooks(&steps);
  answer = 0;
  // The project is unmodified, so the layer step is what holds back the exit here.
  Coordinator()->AskSaveBeforeExit(nullptr);
  Drain();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(requests, std::vector<std::string>{}) << "a cancelled layer question stops the exit";
  answer = 1;
  Coordinator()->AskSaveBeforeNew(nullptr);
  Drain();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(requests, std::vector<std::string>{"LoadProject:"});
  // The copied table is a local of this test, so it must be taken out before the test returns.
  TYRNSetProjectSaveHooks(formerHooks);
}

TEST_F(ProjectSaveTest, NoToTheLoadQuestionDiscardsTheOpenFilesChangesAndLoadsThePathAsAProject) {
  ALLRegister();
  const int id = gCurrent->GetFileManager()->OpenFile(WriteNativeFile(dir, "edited.zyq").c_str(), "r+");
  TYRNFile* file = gCurrent->GetFileManager()->GetTYRNFile(id);
  ASSERT_NE(file, nullptr);
  file->SetMetaDataEntry("Edited", "yes");
  // Makes sure there is a change to discard; otherwise the checks at the end would pass without
  // proof.
  ASSERT_TRUE(file->GetModified());
  Modify();
  // Given without an extension; the request must carry it with ".gpr" added.
  const std::string other = dir.file("other");
  Coordinator()->AskSaveBeforeLoad(nullptr, other.c_str());
  Answer(1);
  EXPECT_EQ(requests, std::vector<std::string>{"LoadProject:" + other + ".gpr"});
  EXPECT_TRUE(Seams::selectorCalls.empty()) << "nothing was saved";
  // The load request is merely recorded, not carried out, so the project and this file still exist
  // and can be looked at.
  EXPECT_FALSE(file->GetModified());
  EXPECT_EQ(file->GetMetaDataEntryRef("Edited"), nullptr);
}

// The project asked about goes while the question stands (another
// replaced it): the answer then neither saves, discards nor acts.
TEST_F(ProjectSaveTest, AnAnswerAboutAProjectThatHasGoneDoesNothing) {
  // Yes (0) would save and No (1) would discard and go on, so both have to notice that their
  // project is gone.
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    requests.clear();
    Modify();
    Coordinator()->AskSaveBeforeNew(nullptr);
    ASSERT_NE(Question(), nullptr);
    gCurrent->DestroyNow();
    // The replacement has the same name, so the name cannot tell the two projects apart.
    gCurrent = new TYRNProject(app, "<unnamed project>");
    Answer(answer);
    EXPECT_EQ(requests, std::vector<std::string>{});
    EXPECT_TRUE(Seams::selectorCalls.empty());
    // The coordinator must be free again, or the second round could not ask its question.
    EXPECT_FALSE(Coordinator()->IsBusy());
  }
}

TEST_F(ProjectSaveTest, ANeverNamedProjectIsNamedFirstAndWrittenWithoutThePanelWhenNothingIsCollected) {
  Modify();
  // Chosen without an extension; the file and the project's new name both end in ".gpr".
  Seams::chosen = dir.file("fresh");
  Coordinator()->AskSaveBeforeNew(nullptr);
  Answer(0);
  ASSERT_EQ(Seams::selectorCalls.size(), 1u);
  EXPECT_EQ(Seams::selectorCalls[0], "104| Centrix Project Files (gpr) *.gpr|Vezide_Rozezi|Save_Project_Panel");
  // With nothing collected the panel is skipped and the file is written straight away.
  EXPECT_EQ(Seams::saveAsShown, 0);
  EXPECT_EQ(ReadFile(dir.file("fresh.gpr")).empty(), false);
  EXPECT_STREQ(gCurrent->GetNameRef(), dir.file("fresh.gpr").c_str());
  EXPECT_EQ(requests, std::vector<std::string>{"LoadProject:"});
  EXPECT_FALSE(gCurrent->IsModified());
  EXPECT_EQ(TYRNProjectSaveCoordinator::Current(), nullptr) << "a finished save ends the coordinator";

  // A selector closed without a name ends the dialogue.
  requests.clear();
  Modify();
  // SaveProjectAs asks for a name although the project now has one, and a null answer must leave
  // it modified.
  Seams::chosen.clear();
  Coordinator()->SaveProjectAs(gCurrent);
  EXPECT_TRUE(gCurrent->IsModified());
  EXPECT_TRUE(requests.empty());
}

TEST_F(ProjectSaveTest, ANamedProjectKeepsItsOldFileAsBakAndWaitsForThePanelWhenSomethingIsCollected) {
  const std::string path = dir.file("named.gpr");
  gCurrent->SetName(path.c_str());
  // No old file yet: the failed copy does not stop the save.
  Modify();
  Coordinator()->SaveProject(gCurrent);
  Drain();
  // Kept as the expected text of the last save: the project's content does not change in between,
  // so both files must be equal.
  const std::string first = ReadFile(path);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(gCurrent->IsModified());

  // A text no save would write, which tells the old file from a new one in both the .bak and the
  // .gpr.
  WriteFile(path, "previous\n");
  Modify();
  Seams::collected = 2;
  Coordinator()->AskSaveBeforeExit(gCurrent);
  Answer(0);
  EXPECT_EQ(ReadFile(dir.file("named.bak")), "previous\n");
  EXPECT_EQ(Seams::saveAsShown, 1);
  EXPECT_EQ(ReadFile(path), "previous\n") << "nothing is written before the panel closes";
  // Closing with 1 cancels: nothing is written and the exit is not requested, though the .bak copy
  // has already been made.
  TYRNProjectSaveCoordinator::Current()->SaveAsClosed(1);
  Drain();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(ReadFile(path), "previous\n");

  // The cancelled round left the project modified, so the question comes again. Closing with 0
  // lets the write and then the shutdown go ahead.
  Coordinator()->AskSaveBeforeExit(gCurrent);
  Answer(0);
  TYRNProjectSaveCoordinator::Current()->SaveAsClosed(0);
  Drain();
  EXPECT_EQ(ReadFile(path), first);
  EXPECT_EQ(requests, std::vector<std::string>{"StartShutdown"});
}

TEST_F(ProjectSaveTest, AProjectThatCannotBeWrittenIsReportedStaysModifiedAndDoesNotExit) {
  // Neither folder exists, so the file cannot be created.
  gCurrent->SetName(dir.file("missing/dir/p.gpr").c_str());
  Modify();
  Coordinator()->AskSaveBeforeExit(gCurrent);
  // Without a primary display the warning goes to the error stream.
  testing::internal::CaptureStderr();
  Answer(0);
  std::string told = testing::internal::GetCapturedStderr();
  // The warning may arrive as a dialog or on the error stream, so both are gathered before the
  // text is searched.
  for (const ShownDialog& d : Dialogs()) told += d.text;
  EXPECT_TRUE(requests.empty()) << "the program must not end over an unsaved project";
  EXPECT_TRUE(gCurrent->IsModified());
  EXPECT_NE(told.find("Can't save project."), std::string::npos) << told;
}

}  // namespace

}  // namespace projectsave_test
