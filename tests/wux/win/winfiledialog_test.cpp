/*
 * Drives the native file and folder dialogs of a file selector with scripted clicks and checks
 * what the selector holds afterwards. A test makes a selector, installs a script whose steps act
 * on the open dialog in turn, and calls Pop(). It then compares the text, the file list, the event
 * codes and the static state of the selector class. Real folders and files in a scratch directory
 * give the dialogs something to list.
 */
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogdriver.h"
#include "widgetfixture.h"
#include "wux/fileselector.h"
#include "wux/win/winfiledialog.h"

namespace winfiledialog_test {

namespace {

class NativeDialogTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A skip in the base class merely leaves its own SetUp(), so this one has to stop by itself.
    // TearDown() runs even then and needs the same test.
    if (IsSkipped()) return;
    Show();
    for (const char* d : {"d", "d/sub", "v.1"}) mkdir(scratch_.file(d).c_str(), 0755);
    for (const char* f : {"d/a.tif", "d/b.tif", "d/c.tif", "d/x.zyq"}) WriteFile(scratch_.file(f), "x");
    // The last directory and the two flags are static and would carry over from one test to the
    // next.
    WUXFileSelector::FreeLastDirectory();
    WUXFileSelector::SetUsedOther(0);
    WUXFileSelector::SetUsedDirectory(0);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    log_.reset();
    if (selector_) selector_->DestroyNow();
    WidgetTest::TearDown();
  }
  // Replaces the current selector, dropping the log before the selector it watches. The new log is
  // attached after construction, so it holds events from then on. The arguments go on unchanged as
  // the selector's option list, closed by wuxEnd.
  template <class... A>
  WUXFileSelector* Make(A... args) {
    log_.reset();
    if (selector_) selector_->DestroyNow();
    selector_ = new WUXFileSelector(window_, "FS", wuxFileSelectorOption, 1, args..., wuxEnd);
    log_ = std::make_unique<EventLog>();
    log_->Watch(selector_);
    return selector_;
  }
  // The events other than the text's own changes.
  std::vector<int> Outcome() const {
    std::vector<int> out;
    for (int c : log_->codes)
      if (c != WUXValueChangedEvent::Code) out.push_back(c);
    return out;
  }
  void Pop() { selector_->Popup(1, static_cast<const WUXArray*>(nullptr)); }
  static std::vector<std::string> Names(StringList list) {
    std::vector<std::string> out;
    for (char** p = list; p && *p; ++p) out.push_back(*p);
    return out;
  }
  std::string D(const std::string& name) const { return scratch_.file(name); }

  WUXFileSelector* selector_ = nullptr;
  std::unique_ptr<EventLog> log_;
  DialogScript script_;
};

TEST_F(NativeDialogTest, AFolderSelectorShowsOnlyTheBrowserAndTypeThreeNothing) {
  Make(wuxFileSelectorType, 2);
  bool fileDialog = true;
  script_.steps = {[&](NWHWND d) {
                     // A name box exists in the file dialog but not in the folder browser, so its
                     // absence tells which one opened.
                     fileDialog = NWGetDlgItem(d, NW_FD_NAME) != nullptr;
                     ClickEntry(d, "[d]");
                   },
                   [&](NWHWND d) { ClickControl(d, NW_IDOK); }};
  script_.Install();
  Pop();
  EXPECT_FALSE(fileDialog);
  EXPECT_EQ(script_.dialogs.size(), 2u);
  EXPECT_EQ(std::string(selector_->GetText()), D("d"));
  EXPECT_EQ(WUXFileSelector::UsedDirectory(), 1);
  // The last directory is kept with a closing slash, while the selector's text has none.
  EXPECT_EQ(std::string(WUXFileSelector::GetLastDirectory()), D("d") + "/");
  // 213 is the Select event and comes when a choice was made. 215 and 210 follow a cancelled
  // dialog as well.
  EXPECT_EQ(Outcome(), (std::vector<int>{213, 215, 210}));

  Make(wuxFileSelectorType, 3);
  selector_->SetText("kept", 0);
  DialogScript none;
  none.steps = {[&](NWHWND) { ADD_FAILURE() << "a dialog opened"; }};
  none.Install();
  Pop();
  EXPECT_STREQ(selector_->GetText(), "kept");
  EXPECT_EQ(Outcome(), (std::vector<int>{215, 210}));
}

TEST_F(NativeDialogTest, ChooseDirectoryEndsTheDialogAndBrowsesWhereItWas) {
  Make(wuxShowDir, 1);
  std::string browserAt;
  int firstId = 0, secondId = 0;
  script_.steps = {[&](NWHWND d) { ClickEntry(d, "[d]", 0, true); },
                   [&](NWHWND d) {
                     // The button is looked up by its caption, because its id changes from one
                     // popup to the next.
                     NWHWND b = NWTestFindWindow("button", "Choose Directory ...", -1, nullptr);
                     ASSERT_NE(b, nullptr);
                     firstId = NWGetDlgCtrlID(b);
                     ClickWindow(b);
                   },
                   [&](NWHWND d) {
                     browserAt = ControlText(d, NW_FD_FOLDER);
                     ClickControl(d, NW_IDOK);
                   }};
  script_.Install();
  Pop();
  EXPECT_EQ(browserAt, D("d"));
  EXPECT_EQ(std::string(selector_->GetText()), D("d"));
  EXPECT_EQ(WUXFileSelector::UsedDirectory(), 1);
  // The next popup has buttons of its own.
  DialogScript again;
  again.steps = {[&](NWHWND d) {
    secondId = NWGetDlgCtrlID(NWTestFindWindow("button", "Choose Directory ...", -1, nullptr));
    // Control 2 is the Cancel button, the standard IDCANCEL.
    ClickControl(d, 2);
  }};
  again.Install();
  log_->codes.clear();
  Pop();
  // A button that was not found could leave 0 here, which would differ from firstId and pass the
  // next check unnoticed.
  EXPECT_NE(secondId, 0);
  EXPECT_NE(secondId, firstId);
  // Cancelled: no Select, nothing changed.
  EXPECT_EQ(Outcome(), (std::vector<int>{215, 210}));
  EXPECT_EQ(std::string(selector_->GetText()), D("d"));
}

TEST_F(NativeDialogTest, TheChosenFiltersExtensionIsAddedOnlyToAPlainName) {
  // A "." anywhere in the path keeps the name as typed: a folder of its own
  // without one.
  char made[] = "/tmp/wuxdlgXXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string base = made;
  for (const char* d : {"/d", "/v.1"}) mkdir((base + d).c_str(), 0755);
  // This hides the fixture's D(), so the paths below lie in the new folder.
  auto D = [&](const std::string& name) { return base + "/" + name; };
  struct Case {
    const char* typed;
    int filter;  // 0: the first filter, 1: the second
    int style;
    const char* text;
  } cases[] = {{"result", 0, 0, "d/result.zyq"},
               {"result", 1, 0, "d/result"},
               {"res.x", 0, 0, "d/res.x"},
               {"result", 0, 1, "d/result"},
               {"../v.1/result", 0, 0, "v.1/result"}};
  // The extension is added when four things meet: a filter that names one, style 0, a name without
  // a dot and a path without a dot. So "result" becomes "result.zyq" in the first row, while "All
  // *.*" has nothing to add and "../v.1/result" stays as typed because of its folder.
  for (const Case& c : cases) {
    Make(wuxFileSelectorType, 1, wuxFileSelectorStyle, c.style, wuxFileMask, "Raster *.zyq|All *.*");
    selector_->SetText(D("d/").c_str(), 0);
    DialogScript s;
    s.steps = {[&](NWHWND d) {
      NWHWND filter = NWGetDlgItem(d, NW_FD_FILTER);
      // Setting the selection from code sends no notice to the dialog, so the change message is
      // sent by hand. Without it the dialog would not learn of the new filter.
      NWSendMessage(filter, NW_CB_SETCURSEL, c.filter, 0);
      NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_FD_FILTER, NW_CBN_SELCHANGE), (NWLPARAM)filter);
      TypeName(d, c.typed);
      ClickControl(d, NW_IDOK);
    }};
    s.Install();
    Pop();
    EXPECT_EQ(std::string(selector_->GetText()), D(c.text)) << c.typed << " " << c.filter << " " << c.style;
  }
  std::filesystem::remove_all(base);
}

TEST_F(NativeDialogTest, SeveralFilesComeInTheOrderReturnedAndSetTheLastDirectory) {
  Make(wuxFileSelectorStyle, 1);
  selector_->SetText(D("d/").c_str(), 0);
  // The shift click extends the selection from a.tif to c.tif, which takes in b.tif although it
  // was not clicked.
  script_.steps = {[&](NWHWND d) { ClickEntry(d, "a.tif"); }, [&](NWHWND d) { ClickEntry(d, "c.tif", NW_VK_SHIFT); },
                   [&](NWHWND d) { ClickControl(d, NW_IDOK); }};
  script_.Install();
  Pop();
  EXPECT_EQ(Names(selector_->GetFilesPtr()), (std::vector<std::string>{D("d/a.tif"), D("d/b.tif"), D("d/c.tif")}));
  EXPECT_EQ(std::string(selector_->GetText()), D("d/a.tif"));
  EXPECT_EQ(std::string(WUXFileSelector::GetLastDirectory()), D("d/"));
  EXPECT_EQ(Outcome(), (std::vector<int>{213, 215, 210}));
}

TEST_F(NativeDialogTest, ADataSetNameOpensEmptyInTheLastDirectoryWithoutValidation) {
  Make();
  WUXFileSelector::SetLastDirectory(strdup(D("d/").c_str()));
  // The ":hdf4:3" ending makes this a data set name and not a file path. The dialog therefore
  // ignores "/far" and starts in the last directory with an empty box.
  selector_->SetText("/far/file.hdf:hdf4:3", 0);
  std::string name = "unset", folder;
  script_.steps = {[&](NWHWND d) {
    name = ControlText(d, NW_FD_NAME);
    folder = ControlText(d, NW_FD_FOLDER);
    TypeName(d, "/nowhere/at/all.hdf:hdf4:1");
    ClickControl(d, NW_IDOK);
  }};
  script_.Install();
  Pop();
  EXPECT_EQ(name, "");
  EXPECT_EQ(folder, D("d"));
  // Taken as typed, although no such folder exists.
  EXPECT_STREQ(selector_->GetText(), "/nowhere/at/all.hdf:hdf4:1");
}

// The data-source chooser behind "Choose Other ...": it answers one name.
std::string gOtherInitial = "unset";
int StandInChooser(WUXDisplay*, const char* initialName, char*, const char*, char* answer, size_t size) {
  gOtherInitial = initialName ? initialName : "(none)";
  std::snprintf(answer, size, "%s", "ORA:sales t=orders");
  return 1;
}

TEST_F(NativeDialogTest, ChooseOtherAnswersTheDataSourcesName) {
  static const WINChooseOther chooser = {StandInChooser};
  const WINChooseOther* former = WINSetChooseOther(&chooser);
  Make(wuxShowOth, 1);
  // One step is enough: the button closes the file dialog, and the answer comes from the chooser
  // without another dialog.
  script_.steps = {[&](NWHWND) { ClickWindow(NWTestFindWindow("button", "Choose Other ...", -1, nullptr)); }};
  script_.Install();
  Pop();
  EXPECT_STREQ(selector_->GetText(), "ORA:sales t=orders");
  EXPECT_EQ(WUXFileSelector::UsedOther(), 1);
  EXPECT_EQ(gOtherInitial, "(none)");
  // The answer is not a file, so the file list stays null although Select is reported.
  EXPECT_EQ(selector_->GetFilesPtr(), nullptr);
  EXPECT_EQ(Outcome(), (std::vector<int>{213, 215, 210}));
  WINSetChooseOther(former);
}

TEST_F(NativeDialogTest, TheHelpButtonReachesTheSelectorAsAHelpEvent) {
  Make(wuxCallbackCode, WUXHelpEvent::Code, wuxCallbackFunction, static_cast<XOMEventCallback>([](XOMEvent*) {}));
  script_.steps = {[&](NWHWND d) { ClickControl(d, NW_FD_HELP); }, [&](NWHWND d) { ClickControl(d, 2); }};
  script_.Install();
  Pop();
  // Help reports 207 and leaves the dialog open, so the second step has to cancel it. That adds
  // the closing pair without a Select.
  EXPECT_EQ(Outcome(), (std::vector<int>{207, 215, 210}));
  EXPECT_EQ(WINCurrentFileSelector(), nullptr);
}

TEST_F(NativeDialogTest, TheHookKeepsTheNameBoxInPickOrder) {
  Make(wuxShowDir, 1, wuxFileSelectorStyle, 1);
  selector_->SetText(D("d/").c_str(), 0);
  // What the dialog writes into its box at each change, and what the box
  // holds after the hook.
  const std::string longName = "\"" + std::string(300, 'q') + ".tif\"";
  // The expected texts follow a remembered list. With "a" "b" remembered, the new first name "c"
  // goes in front and gives "c" "a" "b". In the fourth step "a" is already known, so the box stays
  // as written and the memory is unchanged. That is why the last step puts the long name before
  // "c" "a" "b" and not before "a" "c".
  struct Step {
    std::string written;
    std::string held;
  } steps[] = {{"one.tif", "one.tif"},
               {"\"a.tif\" \"b.tif\"", "\"a.tif\" \"b.tif\""},
               {"\"c.tif\" \"a.tif\"", "\"c.tif\" \"a.tif\" \"b.tif\""},
               {"\"a.tif\" \"c.tif\"", "\"a.tif\" \"c.tif\""},
               {longName + " \"a.tif\"", longName + " \"c.tif\" \"a.tif\" \"b.tif\""}};
  std::vector<std::string> held;
  script_.steps = {[&](NWHWND d) {
                     NWHWND box = NWGetDlgItem(d, NW_FD_NAME);
                     for (const Step& s : steps) {
                       NWSetWindowText(box, s.written.c_str());
                       NWNMHDR header{d, 0, NW_CDN_SELCHANGE};
                       // The hook is called directly with the notice that the dialog sends when
                       // its selection changes. It has rewritten the box by the time it returns,
                       // so the text can be read at once.
                       WINFileDialogHook(d, NW_WM_NOTIFY, 0, reinterpret_cast<NWLPARAM>(&header));
                       held.push_back(ControlText(d, NW_FD_NAME));
                     }
                   },
                   [&](NWHWND d) { ClickControl(d, 2); }};
  script_.Install();
  Pop();
  // This stops the test if a step was missed, because the loop below indexes both lists together.
  ASSERT_EQ(held.size(), 5u);
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], steps[i].held) << i;
}

}  // namespace

}  // namespace winfiledialog_test
