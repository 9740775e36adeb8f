// The "All Open Models" window on the headless screen, reached from the
// canvas's Edit menu: the open models listed without the single-model
// buffer, switching by arrows, double click and closing, batch runs, and
// model lists saved and loaded.
#include "modelgui/mrecentbuffers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "gearkit/wpref.h"
#include "model/m_model.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

namespace mrecentbuffers_test {
namespace {

WUXElement* MakeActionButton(WUXWindow* window, const char* name, const WUXResList& resources) {
  return new WUXButton(window, name, resources);
}

int gQuestions = 0;
int AnswerNo(WUXDisplay*, WUXDialogType, const char*, char**, char**, int) {
  ++gQuestions;
  return 0;
}

class OpenModelsTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    if (!XOMGetDispatcher()) {
      dispatcher_ = std::make_unique<XOMDispatcher>();
      dispatcher_->InstallAppDispatcher([](int) { return 0; });
    }
    OpenDisplay();
    former_ = WUXSetDialogShower(AnswerNo);
    formerButtons_ = WUXSetActionButtonFactory(MakeActionButton);
    gQuestions = 0;
    app_ = GetModelApp();
    app_->SetDisplay(display_);
    canvas_ = new MCanvas(app_);
    canvas_->OpenWindow();
    // As the editor starts: the single-model buffer, then a model of its own.
    canvas_->FileNewModel("__single.mod");
    canvas_->FileNewModel("first.mod");
    Pump();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      WUXSetDialogShower(former_);
      WUXSetActionButtonFactory(formerButtons_);
      if (FindModelApp()) FindModelApp()->DestroyNow();
      Pump();
    }
    PixmapTest::TearDown();
    dispatcher_.reset();
  }
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      if (XOMGetDispatcher()) XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
      NWTestPumpUntilIdle(1000);
    }
  }
  // Model files a.mod, b.mod, ... copies of one saved model, opened in turn.
  std::vector<std::string> OpenModels(int count) {
    const std::string seed = dir_.file("seed.mod");
    canvas_->FileNewModel("seed.mod");
    EXPECT_TRUE(canvas_->SaveModel(seed.c_str()));
    Close(seed);
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n) {
      files.push_back(dir_.file(std::string(1, char('a' + n)) + ".mod"));
      std::filesystem::copy_file(seed, files.back(), std::filesystem::copy_options::overwrite_existing);
      EXPECT_TRUE(canvas_->OpenModel(files.back().c_str())) << files.back();
    }
    Pump();
    return files;
  }
  // Closes the model as the File menu does.
  void Close(const std::string& name) {
    MModel* model = app_->GetModelViaName(name.c_str());
    ASSERT_NE(model, nullptr) << name;
    app_->SetCurrentModel(model);
    canvas_->AttachModel(model);
    ASSERT_TRUE(canvas_->FileCloseModel()) << name;
    Pump();
  }
  // The window as the Edit menu's entry opens it.
  RBLShowList* OpenWindow() {
    WUXElement* entry = canvas_->FindEntry("ListAllBuffersMI");
    EXPECT_NE(entry, nullptr);
    if (!entry) return nullptr;
    EXPECT_STREQ(entry->GetText(), "All Open Models ...");
    entry->SendEvent(new WUXSelectEvent(entry));
    Pump();
    return canvas_->GetBufferList();
  }
  void Choose(RBLShowList* shown, std::vector<int> positions) {
    positions.push_back(-1);
    shown->GetList()->SetMultiSelection(positions.data(), 1, 1);
    Pump();
  }
  void Press(RBLShowList* shown, const char* name) {
    WUXElement* button = shown->GetElement(name);
    ASSERT_NE(button, nullptr) << name;
    button->SendEvent(new WUXSelectEvent(button));
    Pump();
  }
  std::vector<std::string> Rows(RBLShowList* shown) const {
    std::vector<std::string> rows;
    for (char** row = shown->GetList()->GetList(); row && *row; ++row) rows.emplace_back(*row);
    return rows;
  }
  std::string Current() const { return app_->GetCurrentModel() ? app_->GetCurrentModel()->GetFileName() : ""; }

  TempDir dir_;
  std::unique_ptr<XOMDispatcher> dispatcher_;
  WUXDialogShower former_ = nullptr;
  WUXActionButtonFactory formerButtons_ = nullptr;
  ModelApp* app_ = nullptr;
  MCanvas* canvas_ = nullptr;
};

// The list shows the open models but the single-model buffer, the current
// one chosen; the arrows, a double click and closing with a choice switch
// the canvas, and the arrows stay put at the ends.
TEST_F(OpenModelsTest, TheListShowsTheOpenModelsAndSwitchesBetweenThem) {
  const std::vector<std::string> f = OpenModels(2);
  RBLShowList* shown = OpenWindow();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->GetWindow(), nullptr);
  EXPECT_STREQ(shown->GetWindow()->GetText(), "All Open Models");
  EXPECT_EQ(std::string(canvas_->GetStatusHint()), "List All Buffers");
  ASSERT_EQ(shown->GetShownCount(), 3);
  const std::vector<std::string> rows = Rows(shown);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "first.mod");
  EXPECT_NE(rows[2].find("b.mod"), std::string::npos) << rows[2];
  EXPECT_EQ(shown->Chosen(), std::vector<int>{2}) << "the current model is chosen";

  Press(shown, "UpB");
  EXPECT_EQ(Current(), f[0]);
  EXPECT_EQ(canvas_->GetModel(), app_->GetCurrentModel());
  EXPECT_NE(std::string(canvas_->GetTitle()).find("a.mod"), std::string::npos) << canvas_->GetTitle();
  Press(shown, "UpB");
  Press(shown, "UpB");
  EXPECT_EQ(Current(), "first.mod") << "Up on the first entry stays there";
  EXPECT_EQ(shown->Chosen(), std::vector<int>{0});
  EXPECT_FALSE(shown->GetElement("UpB")->IsSensitive());
  Choose(shown, {2});
  Press(shown, "DownB");
  EXPECT_EQ(Current(), f[1]) << "Down on the last entry switches to it again";

  Choose(shown, {1});
  shown->GetList()->SendEvent(new WUXDoubleButtonPressEvent(shown->GetList()));
  Pump();
  EXPECT_EQ(Current(), f[0]);
  ASSERT_NE(shown->GetWindow(), nullptr) << "a double click leaves the window up";

  Choose(shown, {0});
  Press(shown, "CancelB");
  EXPECT_EQ(shown->GetWindow(), nullptr);
  EXPECT_EQ(Current(), "first.mod");

  // The list follows the application: a model closed leaves it.
  ASSERT_NE(OpenWindow(), nullptr);
  Close(f[0]);
  EXPECT_EQ(shown->GetShownCount(), 2);
  EXPECT_EQ(canvas_->GetRecentBuffers()->GetNames(), (std::vector<std::string>{"first.mod", f[1]}));
}

// Run does nothing without a choice; with two models chosen each runs in
// list order, and the model current before is current again.
TEST_F(OpenModelsTest, RunRunsTheChosenModelsInTurn) {
  const std::vector<std::string> f = OpenModels(2);
  RBLShowList* shown = OpenWindow();
  ASSERT_NE(shown, nullptr);
  Choose(shown, {});
  const std::string before = canvas_->GetConsole()->GetText() ? canvas_->GetConsole()->GetText() : "";
  Press(shown, "RunB");
  EXPECT_EQ(std::string(canvas_->GetConsole()->GetText() ? canvas_->GetConsole()->GetText() : ""), before);

  Choose(shown, {2, 1});
  Press(shown, "RunB");
  const std::string log = canvas_->GetConsole()->GetText() ? canvas_->GetConsole()->GetText() : "";
  const size_t a = log.find("a.mod"), b = log.find("b.mod");
  ASSERT_NE(a, std::string::npos) << log;
  ASSERT_NE(b, std::string::npos) << log;
  EXPECT_LT(a, b) << "the list's order, not the order of choosing";
  EXPECT_EQ(Current(), f[1]) << "the model current when the run began";
  EXPECT_STREQ(shown->GetElement("RunB")->GetText(), " Run ");
  for (const char* name : {"LoadB", "SaveB", "SelectAllB", "CancelB"})
    EXPECT_TRUE(shown->GetElement(name)->IsSensitive()) << name;
  EXPECT_TRUE(canvas_->FindEntry("ActivateMI")->IsSensitive());
}

// Save writes the header and the models from the last one up, the
// single-model buffer left out; Load opens the models a list names (its
// header in any case, after a comment), and a list without its header
// loads nothing when the question is answered No.
TEST_F(OpenModelsTest, ModelListsAreSavedAndLoaded) {
  const std::vector<std::string> f = OpenModels(2);
  RBLShowList* shown = OpenWindow();
  ASSERT_NE(shown, nullptr);
  const std::string list = dir_.file("models.lst");
  shown->Save(list.c_str());
  EXPECT_EQ(ReadFile(list), "MODEL LIST\n" + f[1] + "\n" + f[0] + "\nfirst.mod\n");

  for (const std::string& file : f) Close(file);
  EXPECT_EQ(shown->GetShownCount(), 1);
  WriteFile(list, "! saved by hand\nmodel list\n" + f[1] + "\n\n" + f[0] + "\n");
  shown->Load(list.c_str());
  Pump();
  EXPECT_EQ(canvas_->GetRecentBuffers()->GetNames(), (std::vector<std::string>{"first.mod", f[1], f[0]}));
  EXPECT_EQ(shown->GetShownCount(), 3);
  EXPECT_EQ(gQuestions, 0);

  const std::string bad = dir_.file("bad.lst");
  WriteFile(bad, dir_.file("c.mod") + "\n");
  shown->Load(bad.c_str());
  EXPECT_EQ(gQuestions, 1);
  EXPECT_EQ(shown->GetShownCount(), 3) << "No loads nothing";
  shown->Load(dir_.file("missing.lst").c_str());
  EXPECT_EQ(gQuestions, 1) << "a missing list does nothing";
}

}  // namespace
}  // namespace mrecentbuffers_test
