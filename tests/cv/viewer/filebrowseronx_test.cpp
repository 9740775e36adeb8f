// The File Utility opened from the program's FileUtility command on the X
// server: the title the server shows with and without a file, and a second
// opening that only raises the one window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/window.h"

namespace filebrowseronx_test {

namespace {

using screenperson::Person;

void StartShown() {
  TempDir* dir = new TempDir();  // the program keeps its files for the process
  ASSERT_NE(programstart::StartOnNewImage(*dir, 40, 30, 3), nullptr);
  ASSERT_TRUE(programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0;
  }));
  programstart::Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
}

void RunFileUtility() {
  screenperson::OnProgram([] { FindAction("FileUtility")->Invoke(nullptr, 0, nullptr); });
}

TEST(FileBrowserOnX, TheCommandOpensOneWindowTitledWithTheFile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    TempDir files;
    const std::string path = files.file("shown.zyq");
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 8, 3, 1, "BAND")) GDBClose(made);
    screenperson::WithPerson([&](const Person& p) {
      RunFileUtility();
      const auto empty = p.WaitForWindow("File Utility: (No file selected)");
      ASSERT_NE(empty.xid, 0u) << "no File Utility window without a file";
      const WUXWindow* first = screenperson::OnProgramOr(
          [] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; }, static_cast<WUXWindow*>(nullptr));
      ASSERT_NE(first, nullptr);
      RunFileUtility();
      EXPECT_EQ(screenperson::OnProgramOr([] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; },
                                          static_cast<WUXWindow*>(nullptr)),
                first)
          << "a second opening only raises the window";

      const std::string name = screenperson::OnProgramOr(
          [&]() -> std::string {
            FILE* fp = GDBOpen(path.c_str(), "r+");
            if (!fp) return "";
            GetFileBrowser()->GetContext()->AttachFile(fp, 1);
            return fp2name(fp);
          },
          std::string());
      ASSERT_FALSE(name.empty());
      EXPECT_NE(p.WaitForWindow("File Utility: " + name).xid, 0u) << "the title does not name the file";
      const int groups = screenperson::OnProgramOr(
          [] {
            YXTTreeItem* root = GetFileBrowser()->GetTree()->GetRoot();
            return root->GetCount() ? root->GetItem(0)->GetCount() : -1;
          },
          -2);
      EXPECT_GE(groups, 2) << "the file's groups are in the tree";
      screenperson::OnProgram([] { GetFileBrowser()->DestroyNow(); });
    });
  });
}

}  // namespace

}  // namespace filebrowseronx_test
