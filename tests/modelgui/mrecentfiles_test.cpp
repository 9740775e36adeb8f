// The recent model files of the canvas's File menu on the headless screen
// and the model list files: newest first, five at most, matched without
// regard to case, kept in the preferences, and list lines of any length.
#include "modelgui/mrecentfiles.h"

#include <gtest/gtest.h>

#include <cctype>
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
#include "wux/display.h"
#include "wux/events.h"

namespace mrecentfiles_test {
namespace {

class RecentFilesTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    if (!XOMGetDispatcher()) {
      dispatcher_ = std::make_unique<XOMDispatcher>();
      dispatcher_->InstallAppDispatcher([](int) { return 0; });
    }
    for (int n = 1; n <= 5; ++n) WPrefSet(("RecentModelFile-" + std::to_string(n)).c_str(), "");
    OpenDisplay();
    app_ = GetModelApp();
    app_->SetDisplay(display_);
    canvas_ = new MCanvas(app_);
    canvas_->OpenWindow();
    canvas_->FileNewModel(nullptr);
    Pump();
  }
  void TearDown() override {
    if (!IsSkipped()) {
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
  // Model files m1.mod ... mN.mod, all copies of one saved model.
  std::vector<std::string> ModelFiles(int count) {
    const std::string first = dir_.file("m1.mod");
    EXPECT_TRUE(canvas_->SaveModel(first.c_str()));
    std::vector<std::string> files{first};
    for (int n = 2; n <= count; ++n) {
      files.push_back(dir_.file("m" + std::to_string(n) + ".mod"));
      std::filesystem::copy_file(first, files.back(), std::filesystem::copy_options::overwrite_existing);
    }
    return files;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int n = 0; n < RMFLManager::kCount; ++n) out.push_back(canvas_->GetRecentFiles()->GetEntry(n));
    return out;
  }

  TempDir dir_;
  std::unique_ptr<XOMDispatcher> dispatcher_;
  ModelApp* app_ = nullptr;
  MCanvas* canvas_ = nullptr;
};

TEST_F(RecentFilesTest, OpenedFilesGoToTheFrontFiveAtMostAndReopeningMovesOne) {
  ASSERT_NE(canvas_->GetRecentFiles(), nullptr);
  const std::vector<std::string> f = ModelFiles(6);
  for (const std::string& file : f) ASSERT_TRUE(canvas_->OpenModel(file.c_str())) << file;
  Pump();
  // The sixth dropped the oldest.
  EXPECT_EQ(Entries(), (std::vector<std::string>{f[5], f[4], f[3], f[2], f[1]}));
  const std::string item = canvas_->GetRecentFiles()->GetItem(0)->GetText();
  EXPECT_EQ(item.rfind("1. ", 0), 0u) << item;
  EXPECT_NE(item.find("m6.mod"), std::string::npos) << item;
  ASSERT_NE(WPrefFetch("RecentModelFile-1"), nullptr);
  EXPECT_EQ(std::string(WPrefFetch("RecentModelFile-1")), f[5]);

  // Choosing the third entry, whose model is open, switches to it and
  // opens nothing.
  const int models = app_->GetModelCount();
  canvas_->GetRecentFiles()->GetItem(2)->SendEvent(new WUXSelectEvent);
  Pump();
  EXPECT_EQ(app_->GetModelCount(), models);
  EXPECT_EQ(canvas_->GetModel(), app_->GetModelViaName(f[3].c_str()));

  // Reopening the third file moves it to the front and shifts the first
  // two down.
  ASSERT_TRUE(canvas_->OpenModel(f[3].c_str()));
  Pump();
  EXPECT_EQ(Entries(), (std::vector<std::string>{f[3], f[5], f[4], f[2], f[1]}));
}

TEST_F(RecentFilesTest, AnEntryMatchesTheOpenedFileWithoutRegardToCase) {
  const std::vector<std::string> f = ModelFiles(2);
  std::string upper = f[0];
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  WPrefSet("RecentModelFile-1", f[1].c_str());
  WPrefSet("RecentModelFile-2", upper.c_str());
  RMFLManager* manager = AddRecentFileList(nullptr, app_);
  EXPECT_EQ(manager->GetEntry(1), upper);
  ASSERT_TRUE(canvas_->OpenModel(f[0].c_str()));
  Pump();
  EXPECT_EQ(manager->GetEntry(0), f[0]);
  EXPECT_EQ(manager->GetEntry(1), f[1]);
  EXPECT_EQ(manager->GetEntry(2), "");
}

TEST_F(RecentFilesTest, ModelListFilesKeepLongLinesAndAcceptALowerCaseHeaderAfterAComment) {
  const std::string list = dir_.file("models.lst");
  const std::string longName = "/data/" + std::string(90, 'd') + "/a model with a long name.mod";
  ASSERT_TRUE(WriteModelListFile(list.c_str(), {longName, "/data/short.mod"}));
  std::vector<std::string> names;
  ASSERT_TRUE(ReadModelListFile(list.c_str(), nullptr, &names));
  EXPECT_EQ(names, (std::vector<std::string>{longName, "/data/short.mod"}));

  WriteFile(list, "! made by hand\nmodel list\n\n/data/one.mod\n!skipped\n/data/two.mod\n");
  ASSERT_TRUE(ReadModelListFile(list.c_str(), nullptr, &names));
  EXPECT_EQ(names, (std::vector<std::string>{"/data/one.mod", "/data/two.mod"}));

  // A line before the header is asked about: No gives up, Yes reads on and
  // takes names only after a header.
  WriteFile(list, "/data/early.mod\nMODEL LIST\n/data/late.mod\n");
  names.clear();
  EXPECT_FALSE(ReadModelListFile(
      list.c_str(), [] { return 0; }, &names));
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(ReadModelListFile(
      list.c_str(), [] { return 1; }, &names));
  EXPECT_EQ(names, (std::vector<std::string>{"/data/late.mod"}));
  EXPECT_FALSE(ReadModelListFile(dir_.file("missing.lst").c_str(), nullptr, &names));
}

}  // namespace
}  // namespace mrecentfiles_test
