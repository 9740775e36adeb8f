// The File Utility opened from the program's FileUtility command on the X
// server: the title the server shows with and without a file, a second
// opening that only raises the one window, and a new native file made
// from its File > New... through the type selector and the creation
// panel, clicked through the server.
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
#include "cv/viewer/dbcreate.h"
#include "cv/viewer/fbadd.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/fbimport.h"
#include "cv/viewer/fbpyramid.h"
#include "cv/viewer/fbtransfer.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "screenperson.h"
// After screenperson.h, as it asks.
#include "../../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"
#include "gearkit/legacygeoref.h"
#include "screenmenus.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/window.h"

namespace filebrowseronx_test {

namespace {

using screenperson::Person;

// Drives the File Utility through a real X server, in a fresh process for each test. StartShown
// brings up the viewer on a new image, then WithPerson runs the test's steps: they click, choose
// from menus and wait for windows by title. The person's side sees only what the server shows;
// program objects are reached through OnProgram, or OnProgramOr when a value has to come back. A
// click or command is therefore followed by a wait for the window it should open before the next
// step relies on it.
void StartShown() {
  TempDir* dir = new TempDir();  // the program keeps its files for the process
  ASSERT_NE(programstart::StartOnNewImage(*dir, 40, 30, 3), nullptr);
  // Having a viewer object is not enough: the tests need its native window to exist, so events are
  // pumped until it does.
  ASSERT_TRUE(programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0;
  }));
  programstart::Settle();
  // Installed once the start-up events have settled and before a person begins to click.
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
}

void RunFileUtility() {
  // The command is looked up in the action registry and invoked there, so its registration is
  // tested along with the window it opens.
  screenperson::OnProgram([] { FindAction("FileUtility")->Invoke(nullptr, 0, nullptr); });
}

TEST(FileBrowserOnX, TheCommandOpensOneWindowTitledWithTheFile) {
  // The check comes before the fresh process, so nothing is started where there is no server.
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    TempDir files;
    const std::string path = files.file("shown.zyq");
    // Made and closed at once; the browser is given its own handle further down.
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 8, 3, 1, "BAND")) GDBClose(made);
    screenperson::WithPerson([&](const Person& p) {
      RunFileUtility();
      // A window that does not appear in time comes back with an xid of 0.
      const auto empty = p.WaitForWindow("File Utility: (No file selected)");
      ASSERT_NE(empty.xid, 0u) << "no File Utility window without a file";
      // The pointer is kept only to be compared with the one after the second command; it is not
      // followed on this side. The null fallback makes the assertion below fail if the program
      // gives no answer.
      const WUXWindow* first = screenperson::OnProgramOr(
          [] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; }, static_cast<WUXWindow*>(nullptr));
      ASSERT_NE(first, nullptr);
      RunFileUtility();
      EXPECT_EQ(screenperson::OnProgramOr([] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; },
                                          static_cast<WUXWindow*>(nullptr)),
                first)
          << "a second opening only raises the window";

      // The name comes from fp2name on the attached file, so the title is compared with what the
      // program calls the file. An empty string stands for a failed open.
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
      // -1 means the tree has no file item and -2 that the program gave no answer; both fall below
      // the 2 groups expected.
      const int groups = screenperson::OnProgramOr(
          [] {
            YXTTreeItem* root = GetFileBrowser()->GetTree()->GetRoot();
            return root->GetCount() ? root->GetItem(0)->GetCount() : -1;
          },
          -2);
      EXPECT_GE(groups, 2) << "the file's groups are in the tree";
      // The browser is destroyed on the program's side while the person's session is still
      // running.
      screenperson::OnProgram([] { GetFileBrowser()->DestroyNow(); });
    });
  });
}

// Clicks the middle of a button of the window, as the server shows it.
bool ClickButton(const Person& p, const std::function<WUXWindow*()>& window, const char* name) {
  NWRect at{};
  const bool placed = screenperson::OnProgramOr(
      [&] {
        // The window is asked for inside the program call, because the caller may name one that
        // was created only a moment ago.
        WUXWindow* w = window();
        WUXElement* button = w ? w->FindElement(name) : nullptr;
        return button && NWGetWindowRect(static_cast<NWHWND>(button->GetNTVElement()), &at) != 0;
      },
      false);
  // The click is made outside the program call, at the centre of the rectangle: edges at 100 and
  // 160 give 130. A missing button gives false and no click, and the caller asserts on that.
  if (placed) p.Click((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  return placed;
}

// Every question is answered Yes and kept.
std::vector<std::string> gAsked;
int AnswerYes(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  // The array ends with a null pointer. Its lines are joined by newlines, so "a" and "b" are kept
  // as "a\nb" and a phrase can be searched for in the whole question.
  for (char** line = lines; line && *line; ++line) text += std::string(text.empty() ? "" : "\n") + *line;
  gAsked.push_back(text);
  return 1;
}

TEST(FileBrowserOnX, NewMakesANativeFileThroughTheTypeSelectorAndItsPanel) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    // Set before the panel can ask anything; the answer comes from the function, so no question
    // waits for a click.
    WUXSetDialogShower(AnswerYes);
    TempDir files;
    const std::string path = files.file("made.zyq");
    screenperson::WithPerson([&](const Person& p) {
      RunFileUtility();
      ASSERT_NE(p.WaitForWindow("File Utility: (No file selected)").xid, 0u);
      // A function and not a pointer, so the window is looked up at the moment the menu is used.
      auto browserWindow = [] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; };
      ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, browserWindow, "FBMainFileMI", {"New..."}));
      ASSERT_NE(p.WaitForWindow("New File Type Selector").xid, 0u) << "File > New... shows the type selector";
      // The manager belongs to the browser's context and is looked up again for each use.
      auto manager = [] { return FindCreationManager(GetFileBrowser() ? GetFileBrowser()->GetContext() : nullptr); };
      EXPECT_EQ(screenperson::OnProgramOr([&] { return std::string(manager()->nameField->GetText()); }, std::string()),
                "untitled.zyq");
      // The full path replaces the offered name, so the file is made in the test's own directory.
      screenperson::OnProgram([&] { manager()->nameField->SetText(path.c_str(), 1); });
      // The button is searched for in the type selector; the creation panel is a separate window,
      // reached below through panels.
      ASSERT_TRUE(ClickButton(
          p, [&] { return manager()->typeSelector; }, "NewB"));
      ASSERT_NE(p.WaitForWindow("ZYQDSK File Creation").xid, 0u) << "ZYQDSK (.zyq) opens its panel";
      // The fields are filled in one program call. Width and height are not touched, so the size
      // checked at the end is the panel's default.
      screenperson::OnProgram([&] {
        DBCreate_t* m = manager();
        // This field is the count of the first channel type, which is read back below as
        // counts[0].
        m->channelFields[0]->SetText("2", 1);
        SetGeorefUnits(m->georef, "UTM    11 S D000", nullptr);
        // The two steps of 30 have opposite signs, because ground y falls as the rows go down.
        GeorefSetTransform(m->georef, 500000, 30, 4000000, -30, 0, 0, 1);
      });
      // Index 3 is the panel whose title was awaited just above.
      ASSERT_TRUE(ClickButton(
          p, [&] { return manager()->panels[3]; }, "CreateB"));
      // The title is expected to carry the full path that was typed into the name field.
      const auto shown = p.WaitForWindow("File Utility: " + path);
      EXPECT_NE(shown.xid, 0u) << "the browser shows the new file";
      EXPECT_FALSE(p.Showing("ZYQDSK File Creation"));
      const int groups = screenperson::OnProgramOr(
          [] {
            YXTTreeItem* root = GetFileBrowser()->GetTree()->GetRoot();
            return root->GetCount() ? root->GetItem(0)->GetCount() : -1;
          },
          -2);
      EXPECT_GE(groups, 2) << "the tree holds the new file's groups";
      screenperson::OnProgram([] { GetFileBrowser()->DestroyNow(); });
    });
    // Read after the person's session has ended, when the questions have been collected. The
    // assertion guards back(), which must not be called on an empty vector.
    ASSERT_FALSE(gAsked.empty());
    // The two channels take 512 x 512 x 2 = 524288 bytes, about half a Mbyte, so the estimate
    // covers more than the pixels.
    EXPECT_NE(gAsked.back().find("about 0.81 Mbytes"), std::string::npos) << gAsked.back();
    // The file is read with the test's own reader and not through the library that wrote it, so an
    // error shared by writing and reading cannot hide.
    zyqtest::File file(path);
    EXPECT_EQ(file.h.width, 512);
    EXPECT_EQ(file.h.height, 512);
    EXPECT_EQ(file.h.channels, 2);
    EXPECT_EQ(file.h.counts[0], 2);
  });
}

// The File menu's utilities open their panels on the browsed file, each
// window titled as the server shows it.
TEST(FileBrowserOnX, TheFileMenuOpensTheExportImportAndLinkPanels) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    TempDir files;
    const std::string path = files.file("utility.zyq");
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 8, 3, 1, "BAND")) GDBClose(made);
    screenperson::WithPerson([&](const Person& p) {
      RunFileUtility();
      ASSERT_NE(p.WaitForWindow("File Utility: (No file selected)").xid, 0u);
      const std::string name = screenperson::OnProgramOr(
          [&]() -> std::string {
            // Opening for reading is enough, since the panels are opened and closed without being
            // run.
            FILE* fp = GDBOpen(path.c_str(), "r");
            if (!fp) return "";
            GetFileBrowser()->GetContext()->AttachFile(fp, 1);
            return fp2name(fp);
          },
          std::string());
      ASSERT_NE(p.WaitForWindow("File Utility: " + name).xid, 0u);
      auto browserWindow = [] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; };
      // The menu text and the window title differ, so both are listed; a panel opened by the wrong
      // item would show the wrong title.
      const struct {
        const char* item;
        const char* title;
      } roads[] = {{"Export to...", "Translate (Export) File"},
                   {"Import to ZYQDSK...", "Import File"},
                   {"Create ZYQDSK Link...", "Create ZYQDSK Link"}};
      for (const auto& road : roads) {
        // A menu item that cannot be chosen ends the steps, while a missing window is reported and
        // the loop goes on. Panels already opened stay up meanwhile, so the menu must keep working
        // beside them.
        ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, browserWindow, "FBMainFileMI", {road.item})) << road.item;
        EXPECT_NE(p.WaitForWindow(road.title).xid, 0u) << road.item;
      }
      // The panels are closed before the browser they were opened from. Import and link are
      // checked for null, since either may have failed to open.
      screenperson::OnProgram([] {
        CloseExportPanel();
        if (FBImport* import = GetImportPanel()) import->Close();
        if (FBLink* link = GetLinkPanel()) link->Close();
        GetFileBrowser()->DestroyNow();
      });
    });
  });
}

// The Edit and Tools menus open the overview, add channels and transfer
// panels on the browsed file, each titled as the server shows it.
TEST(FileBrowserOnX, TheEditAndToolsMenusOpenTheOverviewChannelAndTransferPanels) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    TempDir files;
    const std::string path = files.file("tools.zyq");
    if (FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 8, 3, 1, "BAND")) GDBClose(made);
    screenperson::WithPerson([&](const Person& p) {
      RunFileUtility();
      ASSERT_NE(p.WaitForWindow("File Utility: (No file selected)").xid, 0u);
      const std::string name = screenperson::OnProgramOr(
          [&]() -> std::string {
            FILE* fp = GDBOpen(path.c_str(), "r");
            if (!fp) return "";
            GetFileBrowser()->GetContext()->AttachFile(fp, 1);
            return fp2name(fp);
          },
          std::string());
      ASSERT_NE(p.WaitForWindow("File Utility: " + name).xid, 0u);
      auto browserWindow = [] { return GetFileBrowser() ? GetFileBrowser()->GetWindow() : nullptr; };
      // The menu is listed as well here, because the items are spread over Edit and Tools.
      const struct {
        const char* menu;
        const char* item;
        // The title for Add Channels holds the bare file name and not the path, so it has to match
        // the name given to the file above.
        const char* title;
      } roads[] = {{"FBMainEditMI", "Build Overviews...", "Build Image Overviews"},
                   {"FBMainEditMI", "Add Channels...", "Add Image Channels to: tools.zyq"},
                   {"FBMainToolsMI", "Transfer Layers...", "Transfer Layers"}};
      for (const auto& road : roads) {
        ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, browserWindow, road.menu, {road.item})) << road.item;
        EXPECT_NE(p.WaitForWindow(road.title).xid, 0u) << road.item;
      }
      // As with the other utilities, the panels go first and the browser last, and one that did
      // not open is passed over.
      screenperson::OnProgram([] {
        if (FBPyramid* pyramid = GetPyramidPanel()) pyramid->ClosePyramidPanel();
        if (FBAdd* add = GetAddChannelsPanel()) add->Close();
        if (FBTransferLayersPanel* transfer = GetTransferLayersPanel()) transfer->Close();
        GetFileBrowser()->DestroyNow();
      });
    });
  });
}

}  // namespace

}  // namespace filebrowseronx_test
