// The File Utility's recent files list on the headless screen: newest
// first, five at most, matched without regard to case, shortened for the
// menu, reopened into the context and kept across a restart.
#include "cv/viewer/recentfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"

namespace recentfiles_test {

class RecentFileListTest : public PixmapTest {
 protected:
  // Everything a run of the program needs, in the case's process: the
  // drivers, the preferences of a home of its own, a window with a File
  // menu and a context.
  void Start() {
    ALLRegister();
    const std::string own = homePath.empty() ? home.path() : homePath;
    setenv("HOME", own.c_str(), 1);
    setenv("ZYQUSER", own.c_str(), 1);
    // The preferences are read again from this home, as at the start.
    WPrefFree();
    WPrefLoad("brisel", 0, nullptr);
    if (!XOMGetDispatcher()) {
      dispatcher = std::make_unique<XOMDispatcher>();
      dispatcher->InstallAppDispatcher([](int) { return 0; });
    }
    OpenDisplay();
    window_ = new WUXWindow(display_, "FileUtilityW", wuxEnd);
    menu = new WUXMenuItem(window_, "FileM", wuxText, "File", wuxEnd);
    context = CreateContext();
    manager = RFLManager::Create(menu, context);
  }
  void Pump() {
    for (int i = 0; i < 3; ++i) XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
  }
  std::string File(const std::string& name) {
    const std::string path = dir.file(name);
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 4, 4, 1, 1, "BAND")) GDBClose(made);
    return path;
  }
  void Show(const std::string& path) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << path;
    context->AttachFile(fp, 1);
    Pump();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < RFLManager::kSize; ++i) out.push_back(manager->GetName(i));
    return out;
  }
  std::vector<std::string> Stored() const {
    std::vector<std::string> out;
    for (int i = 1; i <= RFLManager::kSize; ++i) {
      const char* v = WPrefFetch(("RecentFile-" + std::to_string(i)).c_str());
      out.push_back(v ? v : "");
    }
    return out;
  }

  TempDir home, dir;
  std::string homePath;
  std::unique_ptr<XOMDispatcher> dispatcher;
  WUXMenuItem* menu = nullptr;
  Context_t* context = nullptr;
  RFLManager* manager = nullptr;
};

TEST_F(RecentFileListTest, SixFilesLeaveTheLastFiveNewestFirst) {
  IN_FRESH_PROCESS([this] {
    Start();
    std::vector<std::string> files;
    for (int i = 1; i <= 6; ++i) files.push_back(File("f" + std::to_string(i) + ".zyq"));
    for (const std::string& f : files) Show(f);
    const std::vector<std::string> newest{files[5], files[4], files[3], files[2], files[1]};
    EXPECT_EQ(Names(), newest);
    EXPECT_EQ(Stored(), newest);

    // Showing entry 3 again keeps the order; so does its name in other
    // letter case.
    Show(files[3]);
    EXPECT_EQ(Names(), newest);
    Show(File("F4.ZYQ"));
    EXPECT_EQ(Names(), newest) << "F4.ZYQ is f4.zyq";

    // Choosing entry 2 opens it into the context.
    manager->GetItem(1)->SendEvent(new WUXSelectEvent(manager->GetItem(1)));
    Pump();
    ASSERT_NE(context->file, nullptr);
    EXPECT_EQ(std::string(fp2filename(context->file)), files[4]);
  });
}

TEST_F(RecentFileListTest, ALongPathShowsAs32CharactersAndOpensWhole) {
  IN_FRESH_PROCESS([this] {
    Start();
    const std::string sub = dir.file("a-folder-with-a-rather-long-name-for-the-test");
    ASSERT_EQ(system(("mkdir -p '" + sub + "'").c_str()), 0);
    const std::string path = sub + "/image.zyq";
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 4, 4, 1, 1, "BAND")) GDBClose(made);
    Show(path);
    const std::string text = manager->GetItem(0)->GetText();
    ASSERT_EQ(text.substr(0, 3), "1. ");
    const std::string shown = text.substr(3);
    EXPECT_EQ(shown.size(), 32u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 12), "...image.zyq");
    EXPECT_EQ(shown.substr(0, 19), path.substr(0, 19));
    EXPECT_EQ(manager->GetName(0), path) << "the full name is kept";

    // A file name of 30 characters in a long folder is shown alone.
    const std::string thirty = sub + "/" + std::string(26, 'n') + ".zyq";
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, thirty.c_str(), 4, 4, 1, 1, "BAND")) GDBClose(made);
    Show(thirty);
    EXPECT_EQ(std::string(manager->GetItem(0)->GetText()), "1. " + std::string(26, 'n') + ".zyq");

    // A file that is gone stays listed; choosing it only warns.
    context->AttachFile(nullptr, 0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    manager->GetItem(1)->SendEvent(new WUXSelectEvent(manager->GetItem(1)));
    Pump();
    EXPECT_EQ(context->file, nullptr);
    EXPECT_EQ(manager->GetName(1), path);
  });
}

// What one run stores, the next run of the program reads back.
TEST_F(RecentFileListTest, TheListSurvivesARestart) {
  // Each fresh process runs the case anew: the home and the files lie
  // where both runs find them.
  const std::string fixed = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/rfl-restart-case";
  IN_FRESH_PROCESS([&] {
    // Here, not before: a fresh process runs the case from its start.
    ASSERT_EQ(system(("rm -rf '" + fixed + "' && mkdir -p '" + fixed + "/home'").c_str()), 0);
    ALLRegister();
    const std::string first = fixed + "/first.zyq", second = fixed + "/second.zyq";
    for (const std::string& f : {first, second})
      if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, f.c_str(), 4, 4, 1, 1, "BAND")) GDBClose(made);
    homePath = fixed + "/home";
    Start();
    Show(first);
    Show(second);
    WPrefSave();
  });
  IN_FRESH_PROCESS([&] {
    homePath = fixed + "/home";
    Start();
    EXPECT_EQ(manager->GetName(0), fixed + "/second.zyq");
    EXPECT_EQ(manager->GetName(1), fixed + "/first.zyq");
    EXPECT_EQ(manager->GetName(2), "");
    EXPECT_EQ(std::string(manager->GetItem(2)->GetText()), "3. ");
  });
  ASSERT_EQ(system(("rm -rf '" + fixed + "'").c_str()), 0);
}

}  // namespace recentfiles_test
