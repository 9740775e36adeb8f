// nw's file dialog and folder browser on the headless screen, driven by
// clicks and typing from the dialog's idle callback.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogdriver.h"
#include "nwfixture.h"

namespace filedialog_test {

namespace {

// A scratch folder of its own: the window layer's tests link nothing but
// the window layer.
class Folder {
 public:
  Folder() {
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char name[] = "/tmp/nwdialogXXXXXX";
    path_ = mkdtemp(name) ? name : "/tmp";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Makes an empty file, or empties an existing one. The folder it lies in must exist already.
  void Touch(const std::string& name) const {
    if (FILE* f = std::fopen(file(name).c_str(), "w")) std::fclose(f);
  }

 private:
  std::string path_;
};

class FileDialogTest : public NwTest {
 protected:
  // The base decides whether the test can run; when it skips, no entries are made.
  void SetUp() override {
    NwTest::SetUp();
    if (IsSkipped()) return;
    // The parent comes first, since mkdir makes one level only.
    for (const char* d : {"sub", "sub/deeper"}) mkdir(dir_.file(d).c_str(), 0755);
    for (const char* f : {"a.tif", "B.TIF", "c.png", "sub/in.tif"}) dir_.Touch(f);
  }
  // The result only points at the buffer, the filter and the folder's path, so these must outlive
  // the dialog call. The path belongs to dir_, which lives as long as the test.
  NWOpenFileName Options(char* buffer, uint32_t size, const char* filter) {
    NWOpenFileName o{};
    o.file = buffer;
    o.maxFile = size;
    o.initialDir = dir_.path().c_str();
    o.filter = filter;
    o.flags = NW_OFN_PATHMUSTEXIST;
    return o;
  }
  // Pairs of label and pattern, each ended by a zero. The literal's own last zero adds the empty
  // string that ends the list.
  static constexpr const char kFilter[] = "Images (tif)\0*.tif\0All\0*.*\0";
  Folder dir_;
  DialogScript script_;
};

TEST_F(FileDialogTest, TheDialogListsWhatTheFilterAdmitsAndAnswersTheChosenPath) {
  NWHWND other = TopLevel(0, 0, 50, 50, NW_WS_POPUP | NW_WS_VISIBLE);
  // Fires every 100 ms, so the 150 ms the first step advances are enough for one tick.
  NWSetTimer(other, 9, 100, nullptr);
  std::vector<std::string> shown, allShown;
  std::string folder, nameClass;
  static const NWFileDialogButton extra[] = {{901, "Extra"}};
  // The steps run from inside the dialog call, so they store what they see in locals that are
  // compared after it returns.
  script_.steps = {[&](NWHWND d) {
                     shown = DialogEntries(d);
                     folder = ControlText(d, NW_FD_FOLDER);
                     char cls[32] = "";
                     NWGetClassName(NWGetDlgItem(d, NW_FD_NAME), cls, sizeof cls);
                     nameClass = cls;
                     EXPECT_NE(NWGetDlgItem(d, NW_FD_HELP), nullptr);
                     EXPECT_NE(NWGetDlgItem(d, 901), nullptr);
                     EXPECT_NE(NWGetDlgItem(d, NW_FD_UP), nullptr);
                     // Another window's timer keeps firing while the dialog waits.
                     Advance(150);
                   },
                   [&](NWHWND d) {
                     // The second filter admits everything.
                     NWHWND filter = NWGetDlgItem(d, NW_FD_FILTER);
                     NWSendMessage(filter, NW_CB_SETCURSEL, 1, 0);
                     // Setting the selection by message sends no notification, so the step sends
                     // the one a user's choice would.
                     NWSendMessage(d, NW_WM_COMMAND, NW_MAKELONG(NW_FD_FILTER, NW_CBN_SELCHANGE), (NWLPARAM)filter);
                     allShown = DialogEntries(d);
                     ClickEntry(d, "B.TIF");
                   },
                   [&](NWHWND d) {
                     EXPECT_EQ(ControlText(d, NW_FD_NAME), "B.TIF");
                     ClickControl(d, NW_IDOK);
                   }};
  // Installed before the call, which doesn't return until a step has closed the dialog.
  script_.Install();
  char buffer[512] = "";
  NWOpenFileName o = Options(buffer, sizeof buffer, kFilter);
  o.owner = other;
  o.flags |= NW_OFN_SHOWHELP;
  o.buttons = extra;
  o.buttonCount = 1;
  // Only timer messages that arrive during the dialog are to count.
  seen.clear();
  ASSERT_EQ(NWGetOpenFileName(&o), 1);
  EXPECT_GE(Count(NW_WM_TIMER, other), 1);
  // The pattern ignores case, so "B.TIF" passes "*.tif" while "c.png" does not. Folders come
  // first, in brackets, and names sort without regard to case.
  EXPECT_EQ(shown, (std::vector<std::string>{"[sub]", "a.tif", "B.TIF"}));
  EXPECT_EQ(allShown, (std::vector<std::string>{"[sub]", "a.tif", "B.TIF", "c.png"}));
  EXPECT_EQ(folder, dir_.path());
  EXPECT_EQ(nameClass, "Edit");
  EXPECT_EQ(std::string(buffer), dir_.file("B.TIF"));
  // The filter index counts from 1, while the combo box entry chosen above counts from 0.
  EXPECT_EQ(o.filterIndex, 2u);
  EXPECT_EQ(NWTestOpenDialog(), nullptr);
  // The owner must take input again once the dialog has gone.
  EXPECT_TRUE(NWIsWindowEnabled(other));
}

// The initial name is offered selected: a name typed replaces it, and
// Return in the name field accepts the dialog as its OK button does.
TEST_F(FileDialogTest, ATypedNameReplacesTheInitialOneAndReturnAccepts) {
  script_.steps = {[](NWHWND) {
    // No Shift is held, so the keys type "map" in small letters.
    for (int vk : {(int)'M', (int)'A', (int)'P', (int)NW_VK_RETURN}) {
      NWTestKey(vk, 1);
      NWTestKey(vk, 0);
    }
  }};
  script_.Install();
  char buffer[512] = "FileName.prn";
  NWOpenFileName o = Options(buffer, sizeof buffer, nullptr);
  ASSERT_EQ(NWGetSaveFileName(&o), 1);
  // Nothing of "FileName.prn" is left, not even its extension, and the folder is put before the
  // name.
  EXPECT_EQ(std::string(buffer), dir_.file("map"));
  EXPECT_EQ(NWTestOpenDialog(), nullptr);
}

TEST_F(FileDialogTest, FoldersAreEnteredAndLeftAndAMissingOneIsRefused) {
  std::vector<std::string> inSub;
  std::string afterUp, stillOpen;
  script_.steps = {[&](NWHWND d) { ClickEntry(d, "[sub]", 0, true); },
                   [&](NWHWND d) {
                     // The click of the step before has entered "sub", so its entries are listed
                     // here.
                     inSub = DialogEntries(d);
                     ClickControl(d, NW_FD_UP);
                   },
                   [&](NWHWND d) {
                     afterUp = ControlText(d, NW_FD_FOLDER);
                     // The folder "missing" doesn't exist and the options ask for an existing
                     // path, so OK must leave the dialog open. That the next step finds it open is
                     // the proof.
                     TypeName(d, "missing/x.tif");
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     stillOpen = ControlText(d, NW_FD_FOLDER);
                     // Typed with "\": built with "/".
                     TypeName(d, "sub\\deeper\\new.tif");
                     ClickControl(d, NW_IDOK);
                   }};
  script_.Install();
  char buffer[512] = "";
  NWOpenFileName o = Options(buffer, sizeof buffer, kFilter);
  ASSERT_EQ(NWGetSaveFileName(&o), 1);
  EXPECT_EQ(inSub, (std::vector<std::string>{"[deeper]", "in.tif"}));
  EXPECT_EQ(afterUp, dir_.path());
  EXPECT_EQ(stillOpen, dir_.path());
  // A name to save under needs an existing folder but not an existing file.
  EXPECT_EQ(std::string(buffer), dir_.file("sub/deeper/new.tif"));
}

TEST_F(FileDialogTest, SeveralFilesComeAsFolderAndNamesAndTooLongAnAnswerFails) {
  script_.steps = {[&](NWHWND d) { ClickEntry(d, "a.tif"); }, [&](NWHWND d) { ClickEntry(d, "B.TIF", NW_VK_SHIFT); },
                   [&](NWHWND d) {
                     // The latest pick first.
                     EXPECT_EQ(ControlText(d, NW_FD_NAME), "\"B.TIF\" \"a.tif\"");
                     ClickControl(d, NW_IDOK);
                   }};
  script_.Install();
  char buffer[512];
  // Filled with a letter, so a terminator the dialog failed to write would show.
  std::memset(buffer, 'z', sizeof buffer);
  NWOpenFileName o = Options(buffer, sizeof buffer, kFilter);
  o.flags |= NW_OFN_ALLOWMULTISELECT;
  ASSERT_EQ(NWGetOpenFileName(&o), 1);
  // The folder is followed by 14 bytes: a zero, "B.TIF", a zero, "a.tif" and the two zeros that
  // end the list.
  const std::string answer(buffer, dir_.path().size() + 14);
  EXPECT_EQ(answer, dir_.path() + std::string("\0B.TIF\0a.tif\0", 14));

  // An answer longer than the buffer is no answer, not a cut one.
  DialogScript again;
  again.steps = {[&](NWHWND d) {
    TypeName(d, "a.tif");
    ClickControl(d, NW_IDOK);
  }};
  again.Install();
  // Eight bytes can't hold the folder's path, let alone the file name.
  char small[8] = "";
  NWOpenFileName tight = Options(small, sizeof small, kFilter);
  EXPECT_EQ(NWGetOpenFileName(&tight), 0);
  EXPECT_STREQ(small, "");
}

TEST_F(FileDialogTest, TheBrowserOpensWhereItsCallbackSaysAndAnswersAFolder) {
  std::string start;
  script_.steps = {[&](NWHWND d) {
    start = ControlText(d, NW_FD_FOLDER);
    EXPECT_EQ(NWGetDlgItem(d, NW_FD_NAME), nullptr);
    // The file in.tif lies in this folder too, but the browser lists folders only.
    EXPECT_EQ(DialogEntries(d), std::vector<std::string>{"[deeper]"});
    ClickEntry(d, "[deeper]");
    ClickControl(d, NW_IDOK);
  }};
  script_.Install();
  // Static, so that the callback can read it without capturing anything.
  static std::string where;
  where = dir_.file("sub");
  char display[300] = "", path[512] = "";
  NWBrowseInfo info{};
  info.displayName = display;
  info.callback = [](NWHWND w, uint32_t msg, NWLPARAM, NWLPARAM) {
    // The 1 says that the last argument is a path. It is sent once the dialog reports itself
    // ready, before the first step reads the folder.
    if (msg == NW_BFFM_INITIALIZED) NWSendMessage(w, NW_BFFM_SETSELECTIONA, 1, (NWLPARAM)where.c_str());
    return 0;
  };
  ASSERT_EQ(NWBrowseForFolder(&info, path, sizeof path), 1);
  EXPECT_EQ(start, dir_.file("sub"));
  EXPECT_EQ(std::string(path), dir_.file("sub/deeper"));
  // The display name is the last part of the path alone.
  EXPECT_STREQ(display, "deeper");
  // Nobody answers on the headless screen: cancelled.
  NWTestOnDialogIdle(nullptr, nullptr);
  EXPECT_EQ(NWBrowseForFolder(&info, path, sizeof path), 0);
}

}  // namespace

}  // namespace filedialog_test
